#pragma once
// The floating tips widget: short messages that rise over the pages and disappear. The page manager holds it
// (MainGuiMgr::tipView).
//
//   MainGuiMgr::Ins()->tipView->ShowTips("广告获取失败", 1, 0);
//
// Each tip type has its template, a hidden node under the widget: 1 `error`, 2 `log`, 3 `wanted`. A tip is a
// copy of its type's template: a background pill (an Image on the tip's node, sized to the text) with a Text under
// it. Finished tips go back to an idle list per type (at most maxTipsCount each) and are reused.

#include <map>
#include <string>
#include <vector>

#include "host/core/component.h"
#include "host/core/node.h"
#include "host/core/object.h"

namespace host::ui {
class Rect;
}

class TipView : public host::Component {
 public:
  /// Templates of tip types 1, 2 and 3 (hidden when the widget starts).
  host::Weak<host::Node> error;
  host::Weak<host::Node> log;
  host::Weak<host::Node> wanted;
  /// The widget's own rectangle.
  host::Weak<host::ui::Rect> rect;
  /// Idle tips of each type, ready for reuse.
  std::map<int, std::vector<host::Weak<host::Node>>> textDic;
  /// Idle tips kept per type; more are destroyed when they finish.
  static constexpr int maxTipsCount = 5;

  /// How far a tip rises, UI units, and in how many seconds of real time.
  static constexpr float kRise = 200;
  static constexpr float kRiseSeconds = 1;

  /// Shows `text` as a rising tip of `type` (1 error, 2 log, 3 wanted) from height `startY` (UI units, anchored to
  /// the widget's centre). It keeps moving while the game's time scale is 0.
  void ShowTips(const std::string& text, int type, float startY);

  void start() override;

 private:
  void Prepare();
  host::Node* MakeTip(int type);
  void Recycle(int type, host::Node* tip);
  bool m_prepared = false;
};
