// The table reader: members read as text and converted by each field's kind; a bad number ends the table there.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/resources/ConstantData.h"
#include "game/resources/DataConfigBase.h"
#include "host/core/log.h"
#include "tests/support/quiet_log.h"

namespace {

class LevelRow : public DataConfigBase<int32_t> {
 public:
  std::string title;
  int32_t stars = -1;
  float speed = -1;
  bool locked = true;  // not a table kind: left alone

  void DeclareFields(RowFields& f) override {
    DataConfigBase::DeclareFields(f);
    f.Field("title", title);
    f.Field("stars", stars);
    f.Field("speed", speed);
    f.Field("locked", locked);
  }
};

std::vector<LevelRow> read(const char* text) { return Tools::SerializeData<LevelRow>(nlohmann::json::parse(text)); }

TEST(TableReader, StringsAndNumbersReadTheSameAndExtraMembersAreIgnored) {
  auto rows = read(R"([{"Id": 1, "title": "Bridge", "stars": "3", "speed": 1.5, "locked": false, "extra": 9},
                       {"Id": "2", "title": 7, "stars": 0, "speed": "-0.25"}])");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Id, 1);
  EXPECT_EQ(rows[0].title, "Bridge");
  EXPECT_EQ(rows[0].stars, 3);
  EXPECT_FLOAT_EQ(rows[0].speed, 1.5f);
  EXPECT_TRUE(rows[0].locked);
  EXPECT_EQ(rows[1].Id, 2);
  EXPECT_EQ(rows[1].title, "7");
  EXPECT_FLOAT_EQ(rows[1].speed, -0.25f);
}

TEST(TableReader, MissingTextStaysEmpty) {
  auto rows = read(R"([{"Id": 4, "stars": 1, "speed": 2}])");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].title, "");
}

// A row whose number does not parse ends the table: the rows before it stay, it and all later rows are dropped.
struct BadNumberCase {
  const char* table;
  const char* logged;
};

void PrintTo(const BadNumberCase& c, std::ostream* os) { *os << c.logged; }

class TableReaderBadNumber : public ::testing::TestWithParam<BadNumberCase> {};

TEST_P(TableReaderBadNumber, KeepsOnlyTheRowsBeforeIt) {
  inkway_test::QuietLog log;
  auto rows = read(GetParam().table);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Id, 1);
  EXPECT_TRUE(log.contains(GetParam().logged)) << GetParam().logged;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableReaderBadNumber,
    ::testing::Values(
        BadNumberCase{R"([{"Id":1,"stars":1,"speed":1},{"Id":2,"stars":"abc","speed":1},{"Id":3,"stars":1,"speed":1}])",
                      "不合法整形:stars-->val:abc"},
        BadNumberCase{R"([{"Id":1,"stars":1,"speed":1},{"Id":2,"stars":"1.5","speed":1}])",
                      "不合法整形:stars-->val:1.5"},
        BadNumberCase{R"([{"Id":1,"stars":1,"speed":1},{"Id":2,"speed":1}])", "不合法整形:stars-->val:"},
        BadNumberCase{R"([{"Id":1,"stars":1,"speed":1},{"Id":2,"stars":1,"speed":"fast"}])",
                      "不合法浮点型:speed-->val:fast"},
        BadNumberCase{R"([{"Id":1,"stars":1,"speed":1},{"Id":"x2","stars":1,"speed":1}])", "不合法整形:Id-->val:x2"}));

TEST(TableReader, DocumentWithoutRowsGivesNoRows) {
  EXPECT_TRUE(read("[]").empty());
  EXPECT_TRUE(read(R"({"Id": 1})").empty());
}

TEST(TableReader, ConstantRowsNeverFailSinceTheirFieldsAreText) {
  auto rows = Tools::SerializeData<ConstantData>(
      nlohmann::json::parse(R"([{"Id":"insertAdvCd","value":60.5},{"Id":"tlRecover","value":"abc"}])"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].value, "60.5");
  EXPECT_EQ(rows[1].value, "abc");
}

}  // namespace
