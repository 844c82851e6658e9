#include "host/content/schema.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "host/core/json.h"
#include "host/core/log.h"

namespace host::content {
namespace {
using Json = nlohmann::json;
const Json& J(const void* p) { return *static_cast<const Json*>(p); }
const Json& nullJson() {
  static const Json n;
  return n;
}
}  // namespace

const char* describe(FieldKind kind) {
  switch (kind) {
    case FieldKind::Number:
      return "a number";
    case FieldKind::Integer:
      return "an integer";
    case FieldKind::Boolean:
      return "true or false";
    case FieldKind::Text:
      return "a text";
    case FieldKind::Vector:
      return "a vector";
    case FieldKind::Rotation:
      return "Euler degrees [x, y, z]";
    case FieldKind::Color:
      return "a colour";
    case FieldKind::Enum:
      return "an enum name";
    case FieldKind::List:
      return "a list";
    case FieldKind::NodeRef:
      return "a node path";
    case FieldKind::ComponentRef:
      return "the path of a node holding the component";
    case FieldKind::Custom:
      return "a value";
  }
  return "a value";
}

// ---- FieldInput ------------------------------------------------------------------------------------------------

bool FieldInput::isNull() const { return J(m_json).is_null(); }
bool FieldInput::isBool() const { return J(m_json).is_boolean(); }
bool FieldInput::isNumber() const {  // finite only: NaN and infinities (CBOR can carry them) are not numbers here
  const Json& j = J(m_json);
  return j.is_number() && (!j.is_number_float() || std::isfinite(j.get<double>()));
}
bool FieldInput::isIntegral() const {
  const Json& j = J(m_json);
  if (j.is_number_integer()) return true;
  if (!j.is_number_float()) return false;
  double d = j.get<double>();
  return std::isfinite(d) && std::floor(d) == d;
}
bool FieldInput::isString() const { return J(m_json).is_string(); }
bool FieldInput::isArray() const { return J(m_json).is_array(); }
bool FieldInput::isObject() const { return J(m_json).is_object(); }
bool FieldInput::boolean() const { return J(m_json).is_boolean() && J(m_json).get<bool>(); }
double FieldInput::number() const { return J(m_json).is_number() ? J(m_json).get<double>() : 0.0; }
int64_t FieldInput::integer() const {
  const Json& j = J(m_json);
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                          : static_cast<int64_t>(u);
  }
  if (j.is_number_integer()) return j.get<int64_t>();
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (!std::isfinite(d)) return 0;
    if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
  }
  return 0;
}
std::string FieldInput::string() const { return J(m_json).is_string() ? J(m_json).get<std::string>() : std::string(); }
size_t FieldInput::size() const { return J(m_json).is_array() ? J(m_json).size() : 0; }
FieldInput FieldInput::operator[](size_t i) const {
  const Json& j = J(m_json);
  return FieldInput(j.is_array() && i < j.size() ? &j[i] : &nullJson());
}
FieldInput FieldInput::member(std::string_view name) const {
  const Json& j = J(m_json);
  if (!j.is_object()) return FieldInput(&nullJson());
  auto it = j.find(name);
  return FieldInput(it == j.end() ? &nullJson() : &*it);
}
std::string FieldInput::brief() const {
  std::string s = J(m_json).dump(-1, ' ', false, Json::error_handler_t::replace);
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

// ---- references ------------------------------------------------------------------------------------------------

namespace {
// Indexes the subtree below `n` the way Node::find walks it: the first child of a name wins, and nothing below a
// later child of the same name is reachable.
void indexBelow(Node* n, const std::string& prefix, std::unordered_map<std::string, Node*>& out) {
  for (auto& c : n->children()) {
    if (c->destroyRequested()) continue;
    std::string path = prefix.empty() ? c->name() : prefix + "/" + c->name();
    if (out.emplace(path, c.get()).second) indexBelow(c.get(), path, out);
  }
}
}  // namespace

void RefContext::index() const {
  m_indexed = true;
  if (m_scene) {
    for (auto& r : m_scene->roots())
      if (!r->destroyRequested() && m_paths.emplace(r->name(), r.get()).second) indexBelow(r.get(), r->name(), m_paths);
  } else if (m_root) {
    indexBelow(m_root, "", m_paths);
  }
}

Node* RefContext::node(std::string_view path) const {
  if (!m_scene && (path == "." || path.empty())) return m_root;
  if (!m_indexed) index();
  auto it = m_paths.find(std::string(path));
  return it == m_paths.end() ? nullptr : it->second;
}

// ---- value decoding --------------------------------------------------------------------------------------------

namespace detail {

bool decodeNumber(const FieldInput& in, double& out, std::string& error) {
  if (!in.isNumber() || std::abs(in.number()) > std::numeric_limits<float>::max()) {  // fields hold floats
    error = "a number";
    return false;
  }
  out = in.number();
  return true;
}

bool decodeIntegral(const FieldInput& in, int64_t& out, int64_t lo, int64_t hi, std::string& error) {
  if (!in.isIntegral()) {
    error = "an integer";
    return false;
  }
  int64_t v = in.integer();
  if (v < lo || v > hi) {
    error = "an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  }
  out = v;
  return true;
}

bool decodeVector(const FieldInput& in, float* out, size_t n, std::string& error) {
  bool ok = in.isArray() && in.size() == n;
  for (size_t i = 0; ok && i < n; ++i)
    ok = in[i].isNumber() && std::abs(in[i].number()) <= std::numeric_limits<float>::max();
  if (!ok) {
    error = "an array of " + std::to_string(n) + " numbers";
    return false;
  }
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(in[i].number());
  return true;
}

bool decodeColor(const FieldInput& in, Color& out, std::string& error) {
  error = "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1)";
  if (in.isString()) {
    const std::optional<Color> c = parseHexColor(in.string());
    if (c) out = *c;
    return c.has_value();
  }
  if (!in.isArray() || (in.size() != 3 && in.size() != 4)) return false;
  float ch[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < in.size(); ++i) {
    if (!in[i].isNumber()) return false;
    ch[i] = static_cast<float>(in[i].number());
  }
  out = Color{ch[0], ch[1], ch[2], ch[3]};
  return true;
}

bool decodePath(const FieldInput& in, std::string& out, std::string& error) {
  if (in.isNull()) {
    out.clear();
    return true;
  }
  if (!in.isString() || in.string().empty()) {
    error = "a node path inside the template (\".\" for its root, null for none)";
    return false;
  }
  out = in.string();
  return true;
}

namespace {
struct EnumStore {
  std::mutex mutex;
  std::map<std::type_index, EnumTable> tables;
};
EnumStore& enumStore() {
  static EnumStore s;
  return s;
}
}  // namespace

const EnumTable* findEnum(std::type_index type) {
  auto& s = enumStore();
  std::lock_guard lock(s.mutex);
  auto it = s.tables.find(type);
  return it == s.tables.end() ? nullptr : &it->second;
}

void storeEnum(std::type_index type, EnumTable table) {
  auto& s = enumStore();
  std::lock_guard lock(s.mutex);
  s.tables[type] = std::move(table);
}

bool decodeEnum(const FieldInput& in, const EnumTable* table, int64_t& out, std::string& error) {
  if (in.isIntegral()) {
    out = in.integer();
    return true;
  }
  if (in.isString() && table) {
    std::string s = in.string();
    for (auto& [name, v] : table->values)
      if (name == s) {
        out = v;
        return true;
      }
  }
  error = "one of";
  if (table)
    for (auto& [name, v] : table->values) error += " \"" + name + "\"";
  else
    error = "an integer (this enum has no registered names)";
  return false;
}

}  // namespace detail

bool FieldTraits<bool>::decode(const FieldInput& in, bool& out, std::string& error) {
  if (!in.isBool()) {
    error = "true or false";
    return false;
  }
  out = in.boolean();
  return true;
}

bool FieldTraits<std::string>::decode(const FieldInput& in, std::string& out, std::string& error) {
  if (!in.isString()) {
    error = "a text";
    return false;
  }
  out = in.string();
  return true;
}

bool FieldTraits<Quat>::decode(const FieldInput& in, Quat& out, std::string& error) {
  Vec3 e(0);
  if (!detail::decodeVector(in, &e.x, 3, error)) {
    error = "Euler degrees [x, y, z]";
    return false;
  }
  out = eulerToQuat(e);
  return true;
}

// ---- types and the registry ------------------------------------------------------------------------------------

const FieldSchema* ComponentType::field(std::string_view name) const {
  for (auto& f : m_fields)
    if (f->name() == name) return f.get();
  return nullptr;
}

void ComponentType::addField(std::shared_ptr<const FieldSchema> field) {
  for (auto& f : m_fields)
    if (f->name() == field->name()) {
      f = std::move(field);  // a later registration of the same name wins
      return;
    }
  m_fields.push_back(std::move(field));
}

ComponentType* SchemaRegistry::addType(std::string name, std::type_index type, ComponentType::Factory factory) {
  auto it = m_types.find(name);
  if (it != m_types.end()) {
    if (it->second->type() != type) {
      logError("component type \"" + name +
               "\" is already registered for another class; the second registration is ignored");
      return nullptr;
    }
    it->second->clearFields();
    return it->second.get();
  }
  auto t = std::make_unique<ComponentType>(name, type, std::move(factory));
  ComponentType* raw = t.get();
  m_types.emplace(std::move(name), std::move(t));
  return raw;
}

const ComponentType* SchemaRegistry::find(std::string_view name) const {
  auto it = m_types.find(name);
  return it == m_types.end() ? nullptr : it->second.get();
}

const ComponentType* SchemaRegistry::find(std::type_index type) const {
  for (auto& [n, t] : m_types)
    if (t->type() == type) return t.get();
  return nullptr;
}

std::vector<std::string> SchemaRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : m_types) out.push_back(n);
  return out;
}

SchemaRegistry& schemas() {
  static SchemaRegistry r;
  return r;
}

}  // namespace host::content
