#include "game/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "host/content/template.h"
#include "host/core/log.h"
#include "host/core/node.h"
#include "host/ui/scroll_area.h"

namespace {

// Lines a viewport is measured in at most: a template far smaller than the viewport is a content error, and the
// window must stay a handful of nodes.
constexpr double kMaxLines = 1000;

}  // namespace

bool ScrollView::Horizontal() const {
  const host::ui::ScrollArea* area = scrollRect.get();
  return area && area->horizontal;
}

host::ui::Rect* ScrollView::Viewport() const {
  host::ui::ScrollArea* area = scrollRect.get();
  if (!area) return nullptr;
  if (host::ui::Rect* v = area->viewport.get()) return v;
  return area->node()->getComponent<host::ui::Rect>();
}

host::ui::Rect* ScrollView::Content() const {
  const host::ui::ScrollArea* area = scrollRect.get();
  return area ? area->content.get() : nullptr;
}

int ScrollView::Lines() const { return std::max(1, Horizontal() ? cellColumn : cellLine); }

float ScrollView::Step() const { return Horizontal() ? cellRect.w + pading.x : cellRect.h + pading.y; }

host::Vec2 ScrollView::CellPosition(int i) const {
  // Column by column in a horizontal grid, row by row in a vertical one.
  const int lines = Lines();
  const int along = i / lines, across = i % lines;
  const int column = Horizontal() ? along : across;
  const int row = Horizontal() ? across : along;
  return {firstPading.x + (cellRect.w + pading.x) * static_cast<float>(column),
          -(firstPading.y + (cellRect.h + pading.y) * static_cast<float>(row))};
}

float ScrollView::AxisPosition() const {
  const host::ui::Rect* content = Content();
  if (!content) return 0;
  return Horizontal() ? content->anchoredPosition().x : content->anchoredPosition().y;
}

void ScrollView::start() { Init(); }

void ScrollView::Init() {
  if (isInit) return;
  isInit = true;
  m_template = host::content::findLoadedTemplate(sourceItem);
  if (!m_template) {
    host::logError("ScrollView on \"" + node()->name() + "\": the cell template \"" + sourceItem +
                   "\" is not loaded; include it in the page's template so its pack loads with the page");
  } else if (std::unique_ptr<host::Node> probe = m_template->build()) {
    if (const host::ui::Rect* r = probe->getComponent<host::ui::Rect>()) cellRect = r->localRect();
  }
  host::ui::Rect* content = Content();
  host::ui::Rect* viewport = Viewport();
  if (!content || !viewport) {
    host::logError("ScrollView on \"" + node()->name() + "\": it needs a scroll area with a content");
  } else {
    content->setAnchors({0, 1}, {0, 1});
    content->setPivot({0, 1});
    content->setSizeDelta(viewport->size());
    content->setAnchoredPosition({0, 0});
  }
  minMoveDis = Horizontal() ? cellRect.w * 0.5f + pading.x : cellRect.h * 0.5f + pading.y;
  isMove = false;
  lastMoveVal = 0;
  curMoveDis = 0;
}

void ScrollView::SetData(int count) {
  Init();
  cellCount = std::max(0, count);
  RecycleAll();
  rightIndex = 0;
  leftIndex = 1;
  viewMaxCount = 0;
  host::ui::Rect* content = Content();
  host::ui::Rect* viewport = Viewport();
  if (!content || !viewport || !m_template) return;
  const float step = Step();
  if (!(step > 0)) {
    host::logError("ScrollView on \"" + node()->name() + "\": the cell template \"" + sourceItem +
                   "\" plus the gap is " + std::to_string(step) +
                   " units along the scroll axis; give the cell a size so the list can lay it out");
    return;
  }
  const float viewLength = Horizontal() ? viewport->size().x : viewport->size().y;
  const int lines = static_cast<int>(std::clamp(std::ceil(static_cast<double>(viewLength) / step), 0.0, kMaxLines));
  content->setAnchoredPosition({0, 0});
  lastMoveVal = 0;
  curMoveDis = 0;
  viewMaxCount = Lines() * (lines + 2);
  const int first = std::min(cellCount, viewMaxCount);
  for (int i = 0; i < first; ++i) Append();
}

ScrollDataItem* ScrollView::GetCell() {
  while (!notUseItem.empty()) {
    ScrollDataItem* cell = notUseItem.front().get();
    notUseItem.pop_front();
    if (!cell || cell->destroyRequested() || cell->node()->destroyRequested()) continue;  // destroyed meanwhile
    cell->node()->setActive(true);
    return cell;
  }
  host::ui::Rect* content = Content();
  if (!m_template || !content) return nullptr;
  host::Node* made = m_template->instantiate(content->node());
  auto* cell = made->getComponent<ScrollDataItem>();
  if (!cell) cell = made->addComponent<ScrollDataItem>();
  cell->Init();
  host::ui::Rect& r = host::ui::rectOf(*made);
  r.setAnchoredPosition({0, 0});
  made->setLocalScale(host::Vec3(1));
  made->setName(std::to_string(rightIndex));
  r.setAnchors({0, 1}, {0, 1});
  r.setPivot({0, 1});
  cell->index = cretaeIndex++;
  return cell;
}

void ScrollView::Recycle(ScrollDataItem* cell) {
  if (!cell) return;
  cell->node()->setActive(false);
  const bool idle = std::any_of(notUseItem.begin(), notUseItem.end(),
                                [cell](const host::Weak<ScrollDataItem>& w) { return w.get() == cell; });
  if (!idle) notUseItem.emplace_back(cell);
}

void ScrollView::RecycleAll() {
  for (auto& w : curUseItem) Recycle(w.get());
  curUseItem.clear();
}

void ScrollView::Show(ScrollDataItem* cell, int i) {
  host::ui::rectOf(*cell->node()).setAnchoredPosition(CellPosition(i));
  GrowContent();
  if (renderCall) renderCall(cell->node(), i);
}

void ScrollView::GrowContent() {
  host::ui::Rect* content = Content();
  if (!content || curUseItem.empty()) return;
  ScrollDataItem* last = curUseItem.back().get();
  if (!last) return;
  const host::Vec2 p = host::ui::rectOf(*last->node()).anchoredPosition();
  host::Vec2 size = content->size();
  if (Horizontal()) {
    const float need = p.x + cellRect.w + pading.x;
    if (size.x >= need) return;
    size.x = need;
  } else {
    const float need = std::abs(p.y - (cellRect.h + pading.y));
    if (size.y >= need) return;
    size.y = need;
  }
  content->setSize(size);
}

bool ScrollView::Append() {
  const int next = rightIndex + 1;
  if (next > cellCount || viewMaxCount <= 0) return false;
  if (static_cast<int>(curUseItem.size()) >= viewMaxCount) {
    Recycle(curUseItem.front().get());
    curUseItem.pop_front();
    ++leftIndex;
  }
  ScrollDataItem* cell = GetCell();
  if (!cell) return false;
  curUseItem.emplace_back(cell);
  ++rightIndex;
  Show(cell, next - 1);
  return true;
}

bool ScrollView::Prepend() {
  const int previous = leftIndex - 1;
  if (previous <= 0 || viewMaxCount <= 0) return false;
  if (static_cast<int>(curUseItem.size()) >= viewMaxCount) {
    Recycle(curUseItem.back().get());
    curUseItem.pop_back();
    --rightIndex;
  }
  ScrollDataItem* cell = GetCell();
  if (!cell) return false;
  curUseItem.emplace_front(cell);
  --leftIndex;
  Show(cell, previous - 1);
  return true;
}

void ScrollView::ShowWindowFrom(int first) {
  first = std::clamp(first, 0, std::max(0, cellCount - 1));
  if (first + viewMaxCount >= cellCount) first = std::max(0, cellCount - viewMaxCount);  // the last window
  RecycleAll();
  leftIndex = first + 1;
  rightIndex = first;
  const int last = std::min(cellCount, first + viewMaxCount);
  for (int i = first; i < last; ++i) {
    ScrollDataItem* cell = GetCell();
    if (!cell) break;
    curUseItem.emplace_back(cell);
    ++rightIndex;
    Show(cell, i);
  }
}

void ScrollView::MoveTo(int index) {
  if (viewMaxCount >= cellCount) {
    rightIndex = cellCount;
    leftIndex = 1;
    return;
  }
  host::ui::Rect* content = Content();
  if (!content) return;
  index = std::clamp(index, 0, cellCount - 1);
  ShowWindowFrom(index);
  const host::Vec2 at = CellPosition(index);
  host::Vec2 pos = content->anchoredPosition();
  if (Horizontal())
    pos.x = firstPading.x - at.x;
  else
    pos.y = std::abs(at.y) - firstPading.y;
  content->setAnchoredPosition(pos);
  if (host::ui::ScrollArea* area = scrollRect.get()) area->stopMovement();
  RefershHideItem(1);
  RefershHideItem(-1);
  lastMoveVal = AxisPosition();
  curMoveDis = 0;
}

void ScrollView::RebuildAtContentPosition() {
  const float step = Step();
  if (!(step > 0)) return;
  const float scrolled = Horizontal() ? -AxisPosition() - firstPading.x : AxisPosition() - firstPading.y;
  const double line = std::floor(static_cast<double>(scrolled) / step);
  const double first = std::clamp(line, 0.0, static_cast<double>(cellCount)) * Lines();
  ShowWindowFrom(static_cast<int>(std::min(first, static_cast<double>(cellCount))));
}

void ScrollView::OnMoveScroll(float distance) { RefershHideItem(distance); }

void ScrollView::RefershHideItem(float distance) {
  host::ui::Rect* content = Content();
  host::ui::Rect* viewport = Viewport();
  if (!content || !viewport || curUseItem.empty()) return;
  const host::Vec2 c = content->anchoredPosition();
  const host::Vec2 view = viewport->size();
  auto cellBox = [](const host::Weak<ScrollDataItem>& w, host::Vec2& pos, host::Vec2& size) {
    const ScrollDataItem* cell = w.get();
    if (!cell) return false;
    const host::ui::Rect& r = host::ui::rectOf(*cell->node());
    pos = r.anchoredPosition();
    size = r.size();
    return true;
  };
  // Leading cells that lie wholly before the viewport (left of it, or above it), or trailing cells wholly after it.
  auto leadingOut = [&](const host::Weak<ScrollDataItem>& w) {
    host::Vec2 p, s;
    if (!cellBox(w, p, s)) return true;
    return Horizontal() ? -c.x - p.x >= s.x : c.y + p.y >= s.y;
  };
  auto trailingOut = [&](const host::Weak<ScrollDataItem>& w) {
    host::Vec2 p, s;
    if (!cellBox(w, p, s)) return true;
    return Horizontal() ? p.x >= view.x - c.x : -p.y - s.y >= c.y + view.y;
  };
  const bool forward = Horizontal() ? distance < 0 : distance > 0;
  size_t out = 0;
  if (forward) {
    while (out < curUseItem.size() && leadingOut(curUseItem[out])) ++out;
  } else {
    while (out < curUseItem.size() && trailingOut(curUseItem[curUseItem.size() - 1 - out])) ++out;
  }
  if (out == 0) return;
  if (out == curUseItem.size()) {
    // Moved past the whole window at once: stepping cell by cell would still leave the viewport empty.
    RebuildAtContentPosition();
    return;
  }
  for (size_t i = 0; i < out; ++i)
    if (!(forward ? Append() : Prepend())) break;
}

void ScrollView::update() {
  if (!isInit || !Content()) return;
  const float pos = AxisPosition();
  curMoveDis += pos - lastMoveVal;
  lastMoveVal = pos;
  isMove = std::abs(curMoveDis) > minMoveDis;
  if (isMove) {
    RefershHideItem(curMoveDis);
    curMoveDis = 0;
  }
}

void ScrollView::Refersh() {
  if (!renderCall) return;
  int i = leftIndex - 1;
  for (auto& w : curUseItem) {
    if (ScrollDataItem* cell = w.get()) renderCall(cell->node(), i);
    ++i;
  }
}

void ScrollView::RefershItem(int index) {
  if (host::Node* cell = CellOf(index); cell && renderCall) renderCall(cell, index);
}

host::Node* ScrollView::CellOf(int index) const {
  const int at = index - (leftIndex - 1);
  if (index < 0 || at < 0 || at >= static_cast<int>(curUseItem.size())) return nullptr;
  const ScrollDataItem* cell = curUseItem[static_cast<size_t>(at)].get();
  return cell ? cell->node() : nullptr;
}

void ScrollView::TweenTo(int index, float time) {
  (void)index;
  (void)time;
}

void ScrollView::ViewTest() {
  for (auto& w : curUseItem)
    if (ScrollDataItem* cell = w.get()) {
      cell->node()->setActive(false);
      cell->node()->destroy();
    }
  curUseItem.clear();
  isInit = false;
  Init();
  SetData(10);
}

void ScrollView::TestMoveTo() { MoveTo(moveToIndex); }
