#include "host/core/object.h"

namespace host {
Object::Object() : m_anchor(std::make_shared<detail::Anchor>()) { m_anchor->object = this; }
Object::~Object() { m_anchor->object = nullptr; }
}  // namespace host
