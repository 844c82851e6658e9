#include "game/ui/ScrollPageTool.h"

#include <algorithm>
#include <string>

#include "host/content/template.h"
#include "host/core/log.h"
#include "host/core/node.h"
#include "host/ui/layout.h"
#include "host/ui/rect.h"
#include "host/ui/scroll_area.h"

void ScrollPageItem::Init() { rect = host::Weak<host::ui::Rect>(&host::ui::rectOf(*node())); }

host::ui::ScrollArea* ScrollPageTool::Area() const { return node()->getComponent<host::ui::ScrollArea>(); }

float ScrollPageTool::PageX(int index) const {
  const float spacing = layoutGroup ? layoutGroup->spacing : 0;
  return -(itemSize.x + spacing) * static_cast<float>(index);
}

void ScrollPageTool::SetCount(int count) {
  host::ui::Rect* content = contant.get();
  if (!content) {
    host::logError("ScrollPageTool on \"" + node()->name() + "\": it has no content node");
    return;
  }
  moveTween.kill();
  for (const auto& child : content->node()->children()) {
    child->setActive(false);  // gone at the end of the frame; hidden now, so no layout places it meanwhile
    child->destroy();
  }
  rectTransforms.clear();
  curIndex = 0;
  if (count <= 0) return;
  auto page = host::content::findLoadedTemplate(item);
  if (!page) {
    host::logError("ScrollPageTool on \"" + node()->name() + "\": the page template \"" + item +
                   "\" is not loaded; include it in the page's template so its pack loads with the page");
    return;
  }
  if (std::unique_ptr<host::Node> probe = page->build())
    if (const host::ui::Rect* r = probe->getComponent<host::ui::Rect>()) itemSize = r->size();
  const float spacing = layoutGroup ? layoutGroup->spacing : 0;
  const float left = layoutGroup ? layoutGroup->padding.left : 0;
  content->setSize({(itemSize.x + spacing) * static_cast<float>(count) + left, content->size().y});
  content->setAnchoredPosition({0, content->anchoredPosition().y});
  for (int i = 0; i < count; ++i) {
    host::Node* made = page->instantiate(content->node());
    made->setName(std::to_string(i));
    made->setLocalScale(host::Vec3(1));
    made->setLocalPosition(host::Vec3(0));
    auto* pageItem = made->getComponent<ScrollPageItem>();
    if (!pageItem) pageItem = made->addComponent<ScrollPageItem>();
    pageItem->Init();
    rectTransforms.emplace_back(pageItem);
  }
  if (host::ui::HorizontalLayout* layout = layoutGroup.get()) layout->layoutNow();
  Render(0);
}

void ScrollPageTool::ScrollTo(int index) {
  host::ui::Rect* content = contant.get();
  if (!content || rectTransforms.empty()) return;
  index = std::clamp(index, 0, PageCount() - 1);
  moveTween.kill();
  StopScrollMotion();
  content->setAnchoredPosition({PageX(index), content->anchoredPosition().y});
  curIndex = index;
  Render(curIndex);
}

void ScrollPageTool::ToLeft() {
  if (rectTransforms.empty()) return;
  if (curIndex < PageCount() - 1) ++curIndex;
  TweenToPage(curIndex);
  Render(curIndex);
}

void ScrollPageTool::ToRight() {
  if (rectTransforms.empty()) return;
  if (curIndex > 0) --curIndex;
  TweenToPage(curIndex);
  Render(curIndex);
}

void ScrollPageTool::Refersh() {
  if (curIndex >= 0 && curIndex < PageCount()) Render(curIndex);
}

void ScrollPageTool::Render(int index) {
  if (index < 0 || index >= PageCount() || !renderCell) return;
  if (ScrollPageItem* page = rectTransforms[static_cast<size_t>(index)].get()) renderCell(page->node(), index);
}

void ScrollPageTool::StopScrollMotion() {
  if (host::ui::ScrollArea* area = Area()) area->stopMovement();
}

void ScrollPageTool::TweenToPage(int index) {
  host::ui::Rect* content = contant.get();
  if (!content) return;
  moveTween.kill();
  StopScrollMotion();
  // The scroll area keeps no speed of its own while the page moves (its spring would set one past an edge), so
  // nothing glides on once the tween is over.
  host::Weak<ScrollPageTool> self(this);
  auto still = [self] {
    if (ScrollPageTool* tool = self.get()) tool->StopScrollMotion();
  };
  moveTween = host::tween::anchoredXTo(content, PageX(index), kPageSeconds).onUpdate(still).onComplete(still);
}

void ScrollPageTool::onBeginDrag(host::ui::PointerEvent& e) {
  beginDragX = e.position.x;
  moveTween.kill();  // the finger holds the page where it is
  // The pages beside the one shown come into view under the finger: show them as they are now.
  Render(curIndex - 1);
  Render(curIndex + 1);
}

void ScrollPageTool::onEndDrag(host::ui::PointerEvent& e) {
  if (e.position.x - beginDragX < 0)
    ToLeft();
  else
    ToRight();
}
