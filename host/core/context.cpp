#include "host/core/context.h"

#include "host/core/engine.h"

namespace host {
namespace {
thread_local Context* t_scope = nullptr;
std::atomic<size_t> g_nextSlot{0};  // slot numbers: one per PerEngine declared, the same in every context
}  // namespace

size_t detail::nextContextSlot() { return g_nextSlot++; }

Context::~Context() { clear(); }

std::shared_ptr<Context> Context::threadContext() {
  thread_local std::shared_ptr<Context> own = std::make_shared<Context>();
  return own;
}

Context& Context::current() {
  if (t_scope) return *t_scope;
  if (Engine* e = Engine::current()) return e->context();
  thread_local Context* own = threadContext().get();
  return *own;
}

void Context::fill(size_t index, void* value, void (*destroy)(void*)) {
  if (index >= m_slots.size()) m_slots.resize(index + 1);
  m_slots[index] = {value, destroy};
  m_made.push_back(index);
}

void Context::clear() {
  // One at a time, the last made first: a destructor may look up (or even make) another value meanwhile.
  while (!m_made.empty()) {
    const size_t index = m_made.back();
    m_made.pop_back();
    Slot slot = m_slots[index];
    m_slots[index] = {};
    if (slot.value) slot.destroy(slot.value);
  }
}

ContextScope::ContextScope(Context& context) : m_previous(t_scope) { t_scope = &context; }
ContextScope::~ContextScope() { t_scope = m_previous; }

}  // namespace host
