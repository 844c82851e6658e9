#pragma once
// The loading page: the first page of every start, built into the game (it shows before any pack is on the device).
// It drives the boot, each step starting when the previous one calls back:
//
//   1. "正在加载配置表...": the configuration tables and the player's save (GameEnter::LoadingEnd);
//   2. real-name verification when the constants table's realName is on (PageRealnameios::Verify);
//   3. the ad preload, then the hot update (ABUpdateMgr::CheckUpdate), which shows its own progress here;
//   4. "正在进入游戏...", the bar towards half, and the menu scene (GameMgr::ToMenuScene);
//   5. once the scene is in, the bar fills to the end and the page closes and opens the home page PageReady.
//
// The bar fills by addVal a frame towards its target and never moves back by itself.

#include <string>

#include "game/resources/ABUpdateMgr.h"
#include "game/ui/PageBase.h"
#include "host/core/object.h"

namespace host::ui {
class Image;
class Text;
}  // namespace host::ui

class PageLoading : public PageBase, public UpdateView {
 public:
  /// Boot stages counted for the bar, and those finished.
  float loadCount = 2;
  float curLoadCount = 0;
  /// Set once the menu scene has loaded; the page ends when the bar is full and this is set.
  bool isCanOver = false;
  /// How much the bar fills per frame.
  float addVal = 0.02f;
  /// The target fill, 0..1.
  float curVal = 0;
  host::Weak<host::ui::Image> m_bar;
  host::Weak<host::ui::Text> m_loadTips;
  host::Weak<host::ui::Text> m_loadSize;

  PageLoading();

  void PageOpen(const PageParams& params) override;
  void update() override;
  /// Status line `left` + "   " + `size`, second line `right`, target fill `val`.
  void ShowTips(const std::string& left, const std::string& right, const std::string& size, float val) override;
  /// Opens the age-rating notice PageAge.
  void ShiLing();

 private:
  void ToLoad();
  void ShowShiming();
  void StartUpdate();
  void EnterGame();
  void LoadEnd();
  void SetBar(float fill);
};
