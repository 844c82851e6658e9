#pragma once
// The base of the items a page makes from templates at run time (a page of levels, a level): its one operation is
// Init, called once when the item is first used.

#include "host/core/component.h"

class ItemBase : public host::Component {
 public:
  /// Once, before the item is first filled: find its parts, bind its buttons.
  virtual void Init() {}
};
