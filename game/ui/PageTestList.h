#pragma once
// The list test page (opened from the tools page): a ScrollView of 100,000 numbered cells, to see that a list of
// any length costs a fixed handful of cell nodes and scrolls smoothly end to end.

#include "game/ui/PageBase.h"
#include "host/core/object.h"

namespace host::ui {
class Button;
}
class ScrollView;

class PageTestList : public PageBase {
 public:
  /// Items the test list shows.
  static constexpr int kItemCount = 100000;

  host::Weak<ScrollView> scrollView;
  /// Closes the page.
  host::Weak<host::ui::Button> m_close;

  /// Binds m_close, makes each cell show its data index in decimal and shows kItemCount items.
  void PageInit() override;
};
