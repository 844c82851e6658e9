#pragma once
// The home page: start the current level (one stamina point), level selection, settings and the tools page, and the
// age-rating mark (the template binds it to ShiLing). Plays the background music while it opens; shows the top
// stamina bar.
//
// The boot opens it once the menu scene is in; the home buttons of the pause and result pages open it again after
// the menu scene has been reloaded.

#include "game/ui/PageBase.h"
#include "host/core/object.h"

namespace host::ui {
class Button;
class Image;
}  // namespace host::ui

class PageReady : public PageBase {
 public:
  PageReady();

  host::Weak<host::ui::Button> m_start;
  host::Weak<host::ui::Button> m_btnselect;
  host::Weak<host::ui::Button> m_setting;
  host::Weak<host::ui::Button> m_tools;
  /// The age-rating mark.
  host::Weak<host::ui::Image> m_shilin;

  void PageInit() override;
  /// Then plays the background music, looping.
  void PageOpen(const PageParams& params) override;
  void PageClose() override;

  /// Spends a stamina point (or opens the stamina page and stops) and starts the player's current level.
  void ClickToStart();
  /// Opens level selection.
  void ClicktoSelect();
  /// Opens the age-rating notice.
  void ShiLing();
};
