#include "game/ui/ScrollDataItem.h"

#include "host/core/node.h"
#include "host/ui/rect.h"

void ScrollDataItem::Init() { rect = host::Weak<host::ui::Rect>(&host::ui::rectOf(*node())); }
