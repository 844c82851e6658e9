#include "game/ui/PageRealnameios.h"

#include <utf8.h>

#include <charconv>
#include <ctime>

#include "game/platform/PlatHelper.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/io/prefs.h"
#include "host/ui/controls.h"
#include "host/ui/text.h"

namespace {

// UTF-16 units of a UTF-8 text; -1 when it is not valid UTF-8.
int utf16Length(std::string_view text) {
  if (!utf8::is_valid(text.begin(), text.end())) return -1;
  int units = 0;
  for (auto it = text.begin(); it != text.end();) units += utf8::next(it, text.end()) > 0xFFFF ? 2 : 1;
  return units;
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "yyyymmdd" names a day of the calendar (years 1 to 9999).
bool realDate(std::string_view d) {
  if (d.size() != 8 || !allDigits(d)) return false;
  int y = 0, m = 0, day = 0;
  std::from_chars(d.data(), d.data() + 4, y);
  std::from_chars(d.data() + 4, d.data() + 6, m);
  std::from_chars(d.data() + 6, d.data() + 8, day);
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || day < 1) return false;
  const int last = m == 2 && leapYear(y) ? 29 : days[m - 1];
  return day <= last;
}

}  // namespace

PageRealnameios::PageRealnameios() {
  AddAction("onyinsiclick", [this] { onyinsiclick(); });
  AddAction("onuserclick", [this] { onuserclick(); });
  AddAction("accessclick", [this] { accessclick(); });
  AddAction("exit", [this] { exit(); });
  AddAction("onBtnCommit", [this] { onBtnCommit(); });
}

void PageRealnameios::Verify(CallBack mayPlay) {
  if (ConstantDataMgr::realName == 0) {
    if (mayPlay) mayPlay();
    return;
  }
  MainGuiMgr* gui = MainGuiMgr::Ins();
  if (!gui) {
    host::logError("实名认证: 没有界面管理器, 无法打开实名认证页");
    return;
  }
  gui->OpenUI(UIType::PageRealnameios, {}, {CallBack(std::move(mayPlay))});
}

void PageRealnameios::PageInit() {
  PlatHelper::ins();  // reads the build's names on first use
  if (host::ui::Text* company = companynametext.get()) company->setText(PlatHelper::companyname);
}

void PageRealnameios::PageOpenTweenOver(const PageParams& args) {
  PageBase::PageOpenTweenOver(args);
  endFun = ParamAt<CallBack>(args, 0);
  const bool accepted = isyinsi();
  if (accepted && isRealNameEd()) {
    if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageRealnameios);
    return;
  }
  if (host::Node* n = yinsi.get()) n->setActive(!accepted);
  if (host::Node* n = realname.get()) n->setActive(accepted);
}

void PageRealnameios::PageClose() {
  PageBase::PageClose();
  if (endFun) {
    const CallBack fn = std::move(endFun);
    endFun = nullptr;
    fn();
  }
}

bool PageRealnameios::isyinsi() {
  const int value = host::io::prefs().getInt(yinsiKey, 0);
  host::logInfo("isyinsi:" + std::to_string(value));
  return value == 1;
}

bool PageRealnameios::isRealNameEd() {
  const std::string value = host::io::prefs().getString(JSON_KEY, "");
  host::logInfo("是否实名" + value);
  return value == "true";
}

void PageRealnameios::onyinsiclick() { PlatHelper::ins()->OnYinSiClick(); }

void PageRealnameios::onuserclick() { PlatHelper::ins()->OnUserClick(); }

void PageRealnameios::accessclick() {
  if (isRealNameEd()) {
    if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageRealnameios);
  } else {
    if (host::Node* n = yinsi.get()) n->setActive(false);
    if (host::Node* n = realname.get()) n->setActive(true);
  }
  host::io::prefs().setInt(yinsiKey, 1);
}

void PageRealnameios::exit() {
  if (host::Engine* e = host::Engine::current()) e->quit(0);
}

void PageRealnameios::setTip(const std::string& text) {
  if (host::ui::Text* tip = tiptext.get()) tip->setText(text);
}

int PageRealnameios::yearNow() {
  if (currentYear) return currentYear();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

bool PageRealnameios::NameAccepted(std::string_view name) {
  const int units = utf16Length(name);
  if (units < 2 || units > 5) return false;
  for (auto it = name.begin(); it != name.end();) {
    const uint32_t c = utf8::next(it, name.end());
    if (c >= 0x4E00 && c <= 0x9FBB) return true;
  }
  return false;
}

void PageRealnameios::onBtnCommit() {
  const std::string name = editName ? editName->text() : "";
  const std::string code = editCode ? editCode->text() : "";
  if (!NameAccepted(name)) {
    setTip("请输入正确的姓名");
    return;
  }
  const int codeUnits = utf16Length(code);
  if (codeUnits >= 0 && codeUnits <= 17) {
    setTip("请输入正确的身份证号码");
    return;
  }
  if (!CheckChinaIDCardNumberFormat(code)) {
    setTip("实名认证失败，请检查你的输入");
    return;
  }
  int birthYear = 0;
  std::from_chars(code.data() + 6, code.data() + 10, birthYear);
  // Only the years count, not the month and day.
  if (yearNow() - birthYear < PlatHelper::minyear) {
    setTip("您未满" + std::to_string(PlatHelper::minyear) + "岁标准，请核实身份信息");
    return;
  }
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageRealnameios);
  host::io::prefs().setString(JSON_KEY, "true");
  setTip("实名认证成功");
  if (m_commitSuccess) m_commitSuccess();
}

bool PageRealnameios::CheckChinaIDCardNumberFormat(std::string_view id) {
  if (id.size() != 18) {
    host::logInfo("长度不对");
    return false;
  }
  // Plain digits: no sign, no spaces; the first 17 make a number of 17 digits, the last is a digit, x or X.
  const char last = id[17];
  if (!allDigits(id.substr(0, 17)) || id[0] == '0' || !((last >= '0' && last <= '9') || last == 'x' || last == 'X')) {
    host::logInfo("数字验证不对");
    return false;
  }
  static const std::string_view provinces =
      "11x22x35x44x53x12x23x36x45x54x13x31x37x46x61x14x32x41x50x62x15x33x42x51x63x21x34x43x52x64x65x71x81x82x91";
  if (provinces.find(id.substr(0, 2)) == std::string_view::npos) {
    host::logInfo("省份验证不对");
    return false;
  }
  if (!realDate(id.substr(6, 8))) {
    host::logInfo("生日不对");
    return false;
  }
  static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static const char checks[] = "10x98765432";
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (id[size_t(i)] - '0') * weights[i];
  const char expected = checks[sum % 11];
  const char given = last == 'X' ? 'x' : last;
  if (given != expected) {
    host::logInfo("校验码不对");
    return false;
  }
  return true;
}
