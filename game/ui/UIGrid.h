#pragma once
// A row or grid of items made from one template: the grid's children are its items, the first `count` shown and
// the rest kept hidden for later, and a callback fills each shown item.
//
//   grid->refershItemFun = [](host::Node* item, int index) { ... };
//   grid->SetCount(8);   // 8 items shown (made from `source` as needed), each filled with its index 0..7
//
// A layout group on the same node (a GridLayout, a HorizontalLayout) places the shown items.

#include <functional>
#include <string>

#include "host/core/component.h"

class UIGrid : public host::Component {
 public:
  /// Asset path of the item template (loaded: an include of the page's template).
  std::string source;
  /// Fills a shown item: its node and its index among the shown items.
  std::function<void(host::Node*, int)> refershItemFun;

  /// Afterwards exactly the first `count` children are shown: missing ones are made from `source` (local scale 1,
  /// named after their place among the children: "0", "1" ...), surplus ones hidden, not destroyed. Then Refersh.
  void SetCount(int count);
  /// Calls refershItemFun for every shown child in child order, with indexes 0, 1, 2 ... counting shown ones only.
  void Refersh();
};
