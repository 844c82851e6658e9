// Reading the constants table into ConstantDataMgr, and the end-of-level video it configures.
#include <limits>
#include <optional>

#include "game/ads/AdMgr.h"
#include "game/resources/ConstantDataMgr.h"
#include "host/content/library.h"
#include "host/core/json.h"
#include "host/core/log.h"

namespace {

/// The build's own constants table (the built-in "Json/constant"), read once; empty when the build has none.
const std::vector<ConstantData>& builtInRows() {
  static const std::vector<ConstantData> rows = [] {
    std::optional<std::string> text = host::content::resources().text("Json/constant");
    nlohmann::json doc = text ? host::json::parse(*text) : nlohmann::json::array();
    return doc.is_discarded() ? std::vector<ConstantData>{} : Tools::SerializeData<ConstantData>(doc);
  }();
  return rows;
}

std::optional<std::string> builtInValue(const std::string& id) {
  for (const ConstantData& row : builtInRows())
    if (row.Id == id) return row.value;
  return std::nullopt;
}

/// The range a constant must be in to make sense; a value outside it is refused like one that is not a number.
template <class T>
struct Range {
  T least, most;
};

/// Sets `field` from the row `id`. A missing row, a value that is not a number or one outside `range` is logged and
/// the build's own value is kept, so the game starts with sound settings rather than stopping at boot (or showing
/// "-5/-1" stamina, refilling never, or listing no levels).
template <class T, class Parse>
void readConstant(const ConstantDataMgr& mgr, const char* id, T& field, Parse parse, Range<T> range) {
  auto sane = [&](const std::string& text) -> std::optional<T> {
    std::optional<T> v = parse(text);
    if (v && *v >= range.least && *v <= range.most) return v;  // NaN fails both comparisons
    return std::nullopt;
  };
  const ConstantData* row = mgr.GetDataById(id);
  if (row) {
    if (std::optional<T> v = sane(row->value)) {
      field = *v;
      return;
    }
  }
  std::optional<std::string> fallback = builtInValue(id);
  std::optional<T> v = fallback ? sane(*fallback) : std::nullopt;
  if (v) field = *v;
  host::logError(std::string("常量表数据不合法:") + id + "-->val:" + (row ? row->value : std::string("(缺少)")) +
                 " 使用内置值:" + (v ? *fallback : std::to_string(field)));
}

}  // namespace

void ConstantDataMgr::InitJson(const nlohmann::json& jsonData) {
  DataSingleton::InitJson(jsonData);
  constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max(), kIntMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMostStamina = 1000000;     // points; far beyond any shop, well inside the arithmetic
  constexpr int32_t kLongestRefill = 31536000;  // seconds per point: a year
  readConstant(*this, "palyEnergyCs", *palyEnergyCs, table_text::ParseInt, Range<int32_t>{0, kMostStamina});
  readConstant(*this, "palyEnergyMax", *palyEnergyMax, table_text::ParseInt, Range<int32_t>{1, kMostStamina});
  readConstant(*this, "tlRecover", *tlRecover, table_text::ParseInt, Range<int32_t>{0, kLongestRefill});
  readConstant(*this, "realName", *realName, table_text::ParseInt, Range<int32_t>{kIntMin, kIntMax});
  readConstant(*this, "infiniteEnergyVideo", *infiniteEnergyVideo, table_text::ParseInt, Range<int32_t>{1, 10000});
  readConstant(*this, "endAdv", *endAdv, table_text::ParseInt, Range<int32_t>{kIntMin, kIntMax});
  readConstant(*this, "insertAdvCd", *insertAdvCd, table_text::ParseFloat, Range<float>{0.0f, 31536000.0f});
  readConstant(*this, "MaxLeave", *MaxLeave, table_text::ParseInt, Range<int32_t>{1, kMostLevels});
}

void ConstantDataMgr::ShowEndAdv(std::function<void()> action) {
  auto done = [action] {
    if (action) action();
  };
  if (endAdv == 2)
    AdMgr::instance().ShowFullscreenAd([done](bool) { done(); }, done);
  else if (endAdv == 1)
    AdMgr::instance().ShowRewardAd([done](bool) { done(); }, [done](int, std::string) { done(); },
                                   VideoADType::EndForceAD);
  else
    done();
}
