#include "host/core/component.h"

#include <cxxabi.h>

#include <cstdlib>

#include "host/core/engine.h"
#include "host/core/node.h"

namespace host {

Component::~Component() = default;

bool Component::activeAndEnabled() const { return m_enabled && m_node && m_node->activeInHierarchy(); }

void Component::setEnabled(bool on) {
  if (m_enabled == on) return;
  const bool was = activeAndEnabled();
  m_enabled = on;
  const bool now = activeAndEnabled();
  if (!m_created || was == now) return;
  if (now)
    engine().enableComponent(this);
  else
    engine().disableComponent(this);
}

RoutineHandle Component::startRoutine(Routine routine) {
  if (!activeAndEnabled() || destroyRequested()) return {};
  return engine().routines().start(this, std::move(routine));
}

void Component::stopAllRoutines() {
  if (Engine* e = Engine::current()) e->routines().stopAll(this);
}

void Component::destroy() {
  if (Engine* e = Engine::current()) e->requestDestroy(this);
}

std::string demangle(const std::type_info& t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && d) ? d : t.name();
  std::free(d);
  return name;
}

std::string Component::className() const {
  std::string name = demangle(typeid(*this));
  // Drop namespaces of a plain class name ("game::GameMgr" -> "GameMgr"); keep template arguments whole.
  const size_t angle = name.find('<');
  const size_t cut = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  if (cut != std::string::npos) name = name.substr(cut + 2);
  return name;
}

}  // namespace host
