#pragma once
// The result page, opened by the level controller 1 s after a win and 1.5 s after a loss with the parameters
// [0] won (bool) and [1] the level controller's clean-up (a CallBack: the strokes and the level go, drawing resets).
//
// The win panel m_win shows the stars the win earned (parameter [2], 1 to 3), the earned ones popping in one after
// another, and carries next and share, the fail panel m_fail carries retry; home is under both. Every button
// but share saves the player's record and runs the clean-up first, so the finished level is gone before anything
// else loads. Share shows only on the short-video platform build (Plat::douyin); elsewhere next sits centred.
//
// Each opening also asks for the end-of-level advert (constant endAdv) and runs the interstitial cool-down check,
// which keeps the time of the last passed check in the preference "insertAdvCd" as seconds since 1601-01-01 UTC.

#include <optional>
#include <string>

#include "game/ui/PageBase.h"
#include "host/core/node.h"
#include "host/core/object.h"

namespace host::ui {
class Button;
class Text;
}  // namespace host::ui

class PageGameOver : public PageBase {
 public:
  /// Parameter [1]: the level controller's clean-up, run before the page leads anywhere.
  CallBack callbackinit;
  /// Parameter [0]: the level was won.
  bool iswin = false;
  host::Weak<host::Node> m_win;
  host::Weak<host::Node> m_fail;
  host::Weak<host::ui::Button> m_next;
  host::Weak<host::ui::Button> m_restart;
  host::Weak<host::ui::Button> m_back_home;
  host::Weak<host::ui::Button> m_share;
  /// The win panel's three stars (children Star0 to Star2) and the line under them.
  host::Weak<host::Node> m_stars;
  host::Weak<host::ui::Text> m_star_text;
  /// Parameter [2]: the stars the win earned (1 to 3; a win opened without it shows one).
  int stars = 0;
  /// The fail panel's line under its text that names the cause of the loss.
  host::Weak<host::ui::Text> m_reason;
  /// Parameter [3]: the cause of a loss, an Id of the "lossReason" table (GamingManager::lossAt); "" for none.
  std::string reason;
  /// The "lossReason" table's text for `cause` (the build's own table), "" when it has none.
  static std::string ReasonText(const std::string& cause);
  /// The panel that pops in, and the dimmed backdrop under it.
  host::Weak<host::Node> m_bg;
  host::Weak<host::Node> m_mask;

  void PageInit() override;
  void PageOpen(const PageParams& params) override;

  /// Shows `stars`: the earned ones pop in (scale 0 to 1.3 to 1) kStarDelay s after the opening and kStarStep s
  /// apart, in real time; the others are grey.
  void ShowStars();
  static constexpr float kStarDelay = 0.35f;
  static constexpr float kStarStep = 0.3f;
  /// The line under the stars of a win with `stars` stars.
  static const char* StarText(int stars);
  /// Rebuilds the current level (after a win, the next one, as progress has moved on) and closes the result page.
  void Restart();
  /// Builds the current level, starts the screen recording and closes the result page.
  void ToNext();
  /// The menu scene, then only the home page.
  void BackHome();
  /// Shares the recorded video (short-video platform).
  void ToShare();

  /// The interstitial cool-down check: false right after the start of a play, or while less than the constant
  /// insertAdvCd seconds have gone by since the last passed check; a passed check stores the current time.
  static bool iscanshowintersitalAD();
  /// The preference that keeps the time of the last passed check.
  static constexpr const char* kInsertAdvCdKey = "insertAdvCd";
  /// Seconds since 1601-01-01 00:00 UTC as the preference stores them: decimal text with a point, whatever the
  /// device's number format.
  static std::string FormatSeconds(double seconds);
  /// The stored text as seconds; nothing for text that is not one finite number (a damaged value counts as absent).
  /// A decimal comma, as a device's number format may have written it, is read as a point.
  static std::optional<double> ParseSeconds(const std::string& text);
};
