#pragma once
// The real-name page: the player accepts the privacy policy and the user agreement, then types their legal name
// and identity card number, which are checked on the device (format, region, birth date, check character and the
// minimum age PlatHelper::minyear). Only the outcome is kept, in two preferences: "yinsi" 1 once the terms are
// accepted, "real-name-code" "true" once a name and number have passed. What the player types is never stored,
// sent or logged.
//
// The boot's real-name step is one call; it runs `mayPlay` once the player may play (at once when the constants
// table's realName switch is off, or when this device has passed before):
//
//   PageRealnameios::Verify([] { /* the boot goes on */ });
//
// Buttons reach the page by PageAction: "onyinsiclick" and "onuserclick" open the two documents in the web view,
// "accessclick" agrees, "exit" quits, "onBtnCommit" checks what was typed.

#include <functional>
#include <string>
#include <string_view>

#include "game/ui/PageBase.h"
#include "host/core/node.h"
#include "host/core/object.h"
#include "host/core/context.h"

namespace host::ui {
class InputField;
class Text;
}  // namespace host::ui

class PageRealnameios : public PageBase {
 public:
  PageRealnameios();

  static inline const std::string yinsiKey = "yinsi";
  const std::string JSON_KEY = "real-name-code";
  /// Runs after a successful verification (nothing by default).
  static inline host::PerEngine<CallBack> m_commitSuccess;
  /// The opener's continuation, run once when the page closes.
  CallBack endFun;
  /// The calendar year now (a setting for tests; the device's local year by default).
  static inline host::PerEngine<std::function<int()>> currentYear;

  host::Weak<host::Node> yinsi;
  host::Weak<host::Node> realname;
  host::Weak<host::ui::Text> companynametext;
  host::Weak<host::ui::InputField> editName;
  host::Weak<host::ui::InputField> editCode;
  host::Weak<host::ui::Text> tiptext;

  /// The boot's real-name step (see above).
  static void Verify(CallBack mayPlay);

  void PageInit() override;
  void PageOpenTweenOver(const PageParams& args) override;
  void PageClose() override;

  bool isyinsi();
  bool isRealNameEd();
  void onyinsiclick();
  void onuserclick();
  void accessclick();
  void exit();
  void onBtnCommit();
  void ShowMsg(const std::string& str) { (void)str; }

  /// Whether `name` passes: 2 to 5 UTF-16 units with at least one character of U+4E00..U+9FBB.
  static bool NameAccepted(std::string_view name);
  /// Whether `idCardNumber` is a well-formed 18-character resident identity number; logs the rule that failed
  /// (never the number).
  static bool CheckChinaIDCardNumberFormat(std::string_view idCardNumber);

 private:
  void setTip(const std::string& text);
  static int yearNow();
};
