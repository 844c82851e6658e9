#include "game/core/Serialization.h"

#include <gtest/gtest.h>

#include "game/core/FontCfg.h"
#include "game/core/Models.h"
#include "game/core/SerializationHelper.h"

namespace {

struct PackEntry {
  std::string abName;
  std::string path;
  uint32_t crc = 0;
  float size = 0;
  static constexpr auto Fields = std::make_tuple(Stored("abName", &PackEntry::abName), Stored("path", &PackEntry::path),
                                                 Stored("crc", &PackEntry::crc), Stored("size", &PackEntry::size));
};

}  // namespace

TEST(SerializationHelper, WritesMembersInTheirListedOrderCompactly) {
  const PackEntry e{"pagegame.ab", "ui/pagegame.ab", 4294967295u, 0.25f};
  EXPECT_EQ(SerializationHelper::ToJson(e),
            R"({"abName":"pagegame.ab","path":"ui/pagegame.ab","crc":4294967295,"size":0.25})");
  const PackEntry* absent = nullptr;
  EXPECT_EQ(SerializationHelper::ToJson(absent), "");
}

TEST(SerializationHelper, ReadsMembersByNameAndRefusesBadText) {
  const auto e = SerializationHelper::FromJson<PackEntry>(R"({"size":1.5,"crc":7,"abName":"a","extra":[1]})");
  EXPECT_EQ(e.abName, "a");
  EXPECT_EQ(e.crc, 7u);
  EXPECT_EQ(e.size, 1.5f);
  EXPECT_EQ(e.path, "");  // missing member keeps its default
  EXPECT_EQ(SerializationHelper::FromJson<PackEntry>("").crc, 0u);
  EXPECT_FALSE(Models::FromJson<PackEntry>("").has_value());
  EXPECT_EQ(Models::FromJson<PackEntry>(R"({"crc":9})")->crc, 9u);
  const char* bad[] = {"{", "[1,2]", R"({"crc":"seven"})", R"({"crc":-1})", R"({"abName":5})"};
  for (const char* text : bad) EXPECT_THROW(SerializationHelper::FromJson<PackEntry>(text), SerializationError) << text;
}

TEST(Serialization, StoredFormIsKeysThenValuesInMapOrder) {
  InsertionOrderedMap<std::string, PackEntry> catalogue;
  catalogue.emplace("ui/pagegame.ab", PackEntry{"pagegame.ab", "ui/pagegame.ab", 11, 0.5f});
  catalogue.emplace("levels/level1.ab", PackEntry{"level1.ab", "levels/level1.ab", 22, 1.0f});
  const std::string text = SerializationHelper::ToJson(Serialization<std::string, PackEntry>(catalogue));
  EXPECT_EQ(text, R"({"keys":["ui/pagegame.ab","levels/level1.ab"],"values":[)"
                  R"({"abName":"pagegame.ab","path":"ui/pagegame.ab","crc":11,"size":0.5},)"
                  R"({"abName":"level1.ab","path":"levels/level1.ab","crc":22,"size":1.0}]})");
  auto back = SerializationHelper::FromJson<Serialization<std::string, PackEntry>>(text).ToDictionary();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.begin()->first, "ui/pagegame.ab");  // the text's order
  EXPECT_EQ(back.at("levels/level1.ab").crc, 22u);
}

TEST(Serialization, ReadingPairsUpToTheShorterListAndRefusingRepeatedKeys) {
  auto s = SerializationHelper::FromJson<Serialization<std::string, int>>(R"({"keys":["a","b"],"values":[7]})");
  ASSERT_EQ(s.ToDictionary().size(), 1u);
  EXPECT_EQ(s.ToDictionary().at("a"), 7);
  EXPECT_THROW((SerializationHelper::FromJson<Serialization<std::string, int>>(R"({"keys":["a","a"],"values":[1,2]})")),
               SerializationError);
}

TEST(FontCfg, GlyphOfAFrameOnTheSheet) {
  const char* sheet = R"({"frames":{"0.png":{"frame":{"x":0,"y":0,"w":64,"h":32},"rotated":false,"trimmed":true,
      "spriteSourceSize":{"x":2,"y":1,"w":60,"h":30},"sourceSize":{"w":64,"h":32}}},
      "meta":{"app":"packer","version":"1.0","image":"digits.png","format":"RGBA8888",
      "size":{"w":512,"h":256},"scale":"1","smartupdate":""}})";
  // "scale" is a text in some packers' output: a wrong kind is refused.
  EXPECT_THROW(SerializationHelper::FromJson<FontCfg>(sheet), SerializationError);
  std::string fixed = sheet;
  fixed.replace(fixed.find("\"1\""), 3, "1");
  const FontCfg cfg = SerializationHelper::FromJson<FontCfg>(fixed);
  EXPECT_EQ(cfg.meta.image, "digits.png");
  ASSERT_EQ(cfg.frames.count("0.png"), 1u);
  const FontGlyph g = cfg.frames.at("0.png").GetUv(cfg.meta.size);

  FontGlyph expected;
  expected.uv = {0.0f, 0.875f, 0.125f, 0.125f};
  expected.vert = {2.0f / 512.0f, 15.0f, 60.0f, -30.0f};
  expected.advance = 60.0f;
  EXPECT_EQ(g, expected);
}

namespace {
struct Size2Xml {
  std::string name;
  Size2 size;
  std::vector<int> codes;
  bool bold = false;
  static constexpr auto Fields = std::make_tuple(Stored("name", &Size2Xml::name), Stored("size", &Size2Xml::size),
                                                 Stored("codes", &Size2Xml::codes), Stored("bold", &Size2Xml::bold));
};
}  // namespace

TEST(SerializationHelper, XmlElementsAreMatchedToMembersByName) {
  const auto v = SerializationHelper::XmlDeserialize<Size2Xml>(
      "<Font><name>数字</name><size><w>512</w><h>256.5</h></size><codes><int>48</int><int>49</int></codes>"
      "<unknown/><bold>true</bold></Font>");
  EXPECT_EQ(v.name, "数字");
  EXPECT_EQ(v.size.w, 512.0f);
  EXPECT_EQ(v.size.h, 256.5f);
  EXPECT_EQ(v.codes, (std::vector<int>{48, 49}));
  EXPECT_TRUE(v.bold);
  EXPECT_THROW(SerializationHelper::XmlDeserialize<Size2Xml>("<Font><name>x</name>"), SerializationError);
  EXPECT_THROW(SerializationHelper::XmlDeserialize<Size2Xml>("<Font><size><w>wide</w></size></Font>"),
               SerializationError);
}
