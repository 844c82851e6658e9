#pragma once
// Field schemas: how a component type says which of its settings templates may set.
//
// A component type registers once, under the name templates use for it, with a factory and its fields. The same
// schema loads templates (each value is checked and converted when the template is loaded, so an instantiation only
// assigns) and names the field in every error message. A host facility registers its own types from an init function
// of its own; host_content knows nothing of the facilities that use it.
//
//   // host/physics/schemas.cpp
//   #include "host/content/schema.h"
//   void host::physics::registerSchemas(const Layers& layers) {
//     using content::schemas;
//     schemas()
//         .add<WheelCollider>("WheelCollider")
//         .field("radius", &WheelCollider::radius)            // a public data member
//         .field("center", &WheelCollider::center);
//     schemas()
//         .add<BoxCollider>("BoxCollider")
//         .property("size", &BoxCollider::setSize)            // a setter: void setSize(const Vec3&)
//         .property("isTrigger", &BoxCollider::setTrigger);
//     schemas()
//         .add<RigidBody>("RigidBody")
//         .property<float>("angularDamping",                  // any callable taking the component and the value
//                          [](RigidBody& b, float d) { b.setDamping(b.linearDamping(), d); });
//     content::setLayerResolver([layers](std::string_view name) -> std::optional<int> {  // "layer": "BlackCar"
//       const int l = layers.nameToLayer(name);
//       return l < 0 ? std::nullopt : std::optional<int>(l);
//     });
//   }
//
// and an enum type takes names in templates once registered (host/ui/schemas.cpp):
//
//   content::registerEnum<TextAnchor>(
//       {{"UpperLeft", TextAnchor::UpperLeft}, {"MiddleCenter", TextAnchor::MiddleCenter}});
//
// and in a template (see docs/content.md):
//
//   {"type": "BoxCollider", "size": [1, 0.2, 1], "isTrigger": true}
//   {"type": "Text", "text": "开始游戏", "alignment": "MiddleCenter"}
//
// Field value types and how templates write them:
//   float, double                  a number                               1.5
//   int, int64_t, uint32_t, ...    an integral number                     3
//   bool                           true / false
//   std::string                    a text                                 "Start"
//   Vec2, Vec3, Vec4               an array of 2, 3 or 4 numbers          [0, 1, 0]
//   Quat                           Euler degrees, an array of 3 numbers   [0, 90, 0]
//   Color                          "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1
//   an enum E                      its registered name ("MiddleCenter"), or its integer value
//   std::vector<V>                 an array of V
//   Weak<Node>                     the path of a node inside the template, relative to its root: "Body/Wheel";
//                                  "." is the root itself, null is no node
//   Weak<C>, C a Component         the path of the node holding it (the first C on that node)
// References are resolved in each copy: a copy's fields point into that copy, never into the template or another
// copy. Other value types can be taught by specialising FieldTraits<V> (see "value traits" below).
//
// Registering a name again with the same C++ type replaces its fields (init functions may run more than once, in
// tests); registering it with another type is refused with a log line.

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/component.h"
#include "host/core/math.h"
#include "host/core/node.h"
#include "host/core/object.h"
#include "host/core/scene.h"

namespace host::content {

/// What kind of value a field holds (for messages and tools).
enum class FieldKind {
  Number,
  Integer,
  Boolean,
  Text,
  Vector,
  Rotation,
  Color,
  Enum,
  List,
  NodeRef,
  ComponentRef,
  Custom
};

/// The name of a kind as messages say it ("a number", "a node path" ...).
const char* describe(FieldKind kind);

/// A read-only view of one value written in a template: null, a boolean, a number, a text, an array or an object.
/// It refers into the document it came from and must not outlive it.
class FieldInput {
 public:
  explicit FieldInput(const void* json) : m_json(json) {}
  bool isNull() const;
  bool isBool() const;
  bool isNumber() const;
  /// A number without a fractional part (3, or 3.0).
  bool isIntegral() const;
  bool isString() const;
  bool isArray() const;
  bool isObject() const;
  bool boolean() const;
  double number() const;
  int64_t integer() const;
  std::string string() const;
  /// Elements of an array (0 for anything else).
  size_t size() const;
  FieldInput operator[](size_t i) const;
  /// A member of an object, or a null input when absent.
  FieldInput member(std::string_view name) const;
  /// The value as compact JSON text, for messages (cut to about 60 characters).
  std::string brief() const;

 private:
  const void* m_json;  // a nlohmann::json
};

/// Resolves reference paths inside one copy of a template.
/// The first lookup indexes the copy by path (so a copy with many references resolves each in constant time); the
/// copy must not change while the context is used.
class RefContext {
 public:
  /// Paths relative to the root of a template's copy.
  explicit RefContext(Node* root) : m_root(root) {}
  /// Paths of a scene's copy: they start with a root's name.
  explicit RefContext(const Scene* scene) : m_scene(scene) {}
  /// The node at `path` ("." is the template's root), or nullptr. Same answer as Node::find.
  Node* node(std::string_view path) const;

 private:
  void index() const;
  Node* m_root = nullptr;
  const Scene* m_scene = nullptr;
  mutable bool m_indexed = false;
  mutable std::unordered_map<std::string, Node*> m_paths;
};

// ---- value traits -----------------------------------------------------------------------------------------------

/// How a value type is read from a template. Specialise it for your own value types with:
///   using Stored = ...;                          // what the loaded template keeps (often V itself)
///   static constexpr FieldKind kind = ...;
///   static constexpr bool isReference = false;   // true when produce() needs the copy (node/component paths)
///   static bool decode(const FieldInput&, Stored&, std::string& error);   // error: what was expected
///   static V produce(const Stored&, const RefContext&);
///   static void paths(const Stored&, std::vector<std::string>&) {}       // reference paths, checked at load
template <class V, class Enable = void>
struct FieldTraits;

namespace detail {
template <class V>
struct PlainTraits {
  using Stored = V;
  static constexpr bool isReference = false;
  static V produce(const Stored& s, const RefContext&) { return s; }
  static void paths(const Stored&, std::vector<std::string>&) {}
};
bool decodeNumber(const FieldInput& in, double& out, std::string& error);
bool decodeIntegral(const FieldInput& in, int64_t& out, int64_t lo, int64_t hi, std::string& error);
bool decodeVector(const FieldInput& in, float* out, size_t n, std::string& error);
bool decodeColor(const FieldInput& in, Color& out, std::string& error);
bool decodePath(const FieldInput& in, std::string& out, std::string& error);

/// Name tables of registered enums, by type.
struct EnumTable {
  std::vector<std::pair<std::string, int64_t>> values;
};
const EnumTable* findEnum(std::type_index type);
void storeEnum(std::type_index type, EnumTable table);
bool decodeEnum(const FieldInput& in, const EnumTable* table, int64_t& out, std::string& error);
}  // namespace detail

template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_floating_point_v<V>>> : detail::PlainTraits<V> {
  static constexpr FieldKind kind = FieldKind::Number;
  static bool decode(const FieldInput& in, V& out, std::string& error) {
    double d = 0;
    if (!detail::decodeNumber(in, d, error)) return false;
    out = static_cast<V>(d);
    return true;
  }
};

template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> : detail::PlainTraits<V> {
  static constexpr FieldKind kind = FieldKind::Integer;
  static bool decode(const FieldInput& in, V& out, std::string& error) {
    int64_t i = 0;
    const int64_t lo = std::is_signed_v<V> ? static_cast<int64_t>(std::numeric_limits<V>::min()) : 0;
    const int64_t hi =
        sizeof(V) >= 8 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(std::numeric_limits<V>::max());
    if (!detail::decodeIntegral(in, i, lo, hi, error)) return false;
    out = static_cast<V>(i);
    return true;
  }
};

template <>
struct FieldTraits<bool> : detail::PlainTraits<bool> {
  static constexpr FieldKind kind = FieldKind::Boolean;
  static bool decode(const FieldInput& in, bool& out, std::string& error);
};

template <>
struct FieldTraits<std::string> : detail::PlainTraits<std::string> {
  static constexpr FieldKind kind = FieldKind::Text;
  static bool decode(const FieldInput& in, std::string& out, std::string& error);
};

template <>
struct FieldTraits<Vec2> : detail::PlainTraits<Vec2> {
  static constexpr FieldKind kind = FieldKind::Vector;
  static bool decode(const FieldInput& in, Vec2& out, std::string& error) {
    return detail::decodeVector(in, &out.x, 2, error);
  }
};
template <>
struct FieldTraits<Vec3> : detail::PlainTraits<Vec3> {
  static constexpr FieldKind kind = FieldKind::Vector;
  static bool decode(const FieldInput& in, Vec3& out, std::string& error) {
    return detail::decodeVector(in, &out.x, 3, error);
  }
};
template <>
struct FieldTraits<Vec4> : detail::PlainTraits<Vec4> {
  static constexpr FieldKind kind = FieldKind::Vector;
  static bool decode(const FieldInput& in, Vec4& out, std::string& error) {
    return detail::decodeVector(in, &out.x, 4, error);
  }
};
template <>
struct FieldTraits<Quat> : detail::PlainTraits<Quat> {
  static constexpr FieldKind kind = FieldKind::Rotation;
  static bool decode(const FieldInput& in, Quat& out, std::string& error);
};
template <>
struct FieldTraits<Color> : detail::PlainTraits<Color> {
  static constexpr FieldKind kind = FieldKind::Color;
  static bool decode(const FieldInput& in, Color& out, std::string& error) {
    return detail::decodeColor(in, out, error);
  }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : detail::PlainTraits<E> {
  static constexpr FieldKind kind = FieldKind::Enum;
  static bool decode(const FieldInput& in, E& out, std::string& error) {
    int64_t v = 0;
    if (!detail::decodeEnum(in, detail::findEnum(std::type_index(typeid(E))), v, error)) return false;
    out = static_cast<E>(v);
    return true;
  }
};

template <>
struct FieldTraits<Weak<Node>> {
  using Stored = std::string;
  static constexpr FieldKind kind = FieldKind::NodeRef;
  static constexpr bool isReference = true;
  static bool decode(const FieldInput& in, Stored& out, std::string& error) {
    return detail::decodePath(in, out, error);
  }
  static Weak<Node> produce(const Stored& path, const RefContext& ctx) {
    return path.empty() ? Weak<Node>() : Weak<Node>(ctx.node(path));
  }
  static void paths(const Stored& s, std::vector<std::string>& out) {
    if (!s.empty()) out.push_back(s);
  }
};

template <class C>
struct FieldTraits<Weak<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  using Stored = std::string;
  static constexpr FieldKind kind = FieldKind::ComponentRef;
  static constexpr bool isReference = true;
  static bool decode(const FieldInput& in, Stored& out, std::string& error) {
    return detail::decodePath(in, out, error);
  }
  static Weak<C> produce(const Stored& path, const RefContext& ctx) {
    if (path.empty()) return {};
    Node* n = ctx.node(path);
    return Weak<C>(n ? n->getComponent<C>() : nullptr);
  }
  static void paths(const Stored& s, std::vector<std::string>& out) {
    if (!s.empty()) out.push_back(s);
  }
};

template <class V>
struct FieldTraits<std::vector<V>> {
  using Element = FieldTraits<V>;
  using Stored = std::vector<typename Element::Stored>;
  static constexpr FieldKind kind = FieldKind::List;
  static constexpr bool isReference = Element::isReference;
  static bool decode(const FieldInput& in, Stored& out, std::string& error) {
    if (!in.isArray()) {
      error = "a list";
      return false;
    }
    out.resize(in.size());
    for (size_t i = 0; i < out.size(); ++i) {
      std::string inner;
      if (!Element::decode(in[i], out[i], inner)) {
        error = "a list whose element " + std::to_string(i) + " is " + inner;
        return false;
      }
    }
    return true;
  }
  static std::vector<V> produce(const Stored& s, const RefContext& ctx) {
    std::vector<V> out;
    out.reserve(s.size());
    for (auto& e : s) out.push_back(Element::produce(e, ctx));
    return out;
  }
  static void paths(const Stored& s, std::vector<std::string>& out) {
    for (auto& e : s) Element::paths(e, out);
  }
};

/// Gives an enum type its names in templates. Without it, an enum field takes integer values only.
template <class E>
void registerEnum(std::initializer_list<std::pair<const char*, E>> values) {
  detail::EnumTable t;
  for (auto& [name, v] : values) t.values.emplace_back(name, static_cast<int64_t>(v));
  detail::storeEnum(std::type_index(typeid(E)), std::move(t));
}
/// The same from a table built at run time (names kept by the type itself, such as easing curves).
template <class E>
void registerEnum(const std::vector<std::pair<std::string, E>>& values) {
  detail::EnumTable t;
  for (auto& [name, v] : values) t.values.emplace_back(name, static_cast<int64_t>(v));
  detail::storeEnum(std::type_index(typeid(E)), std::move(t));
}

// ---- fields and component types ---------------------------------------------------------------------------------

/// One field's value as a loaded template keeps it: already checked, ready to be assigned to a new component.
class FieldValue {
 public:
  virtual ~FieldValue() = default;
  /// Assigns the value to `component` (of the field's component type); references resolve through `ctx`.
  virtual void apply(Component& component, const RefContext& ctx) const = 0;
  /// Reference paths the value holds (checked against the template when it is loaded).
  virtual void paths(std::vector<std::string>& out) const = 0;
  /// True when the value needs the whole copy to exist first (it holds references).
  virtual bool deferred() const = 0;
};

/// One settable field of a component type.
class FieldSchema {
 public:
  FieldSchema(std::string name, FieldKind kind) : m_name(std::move(name)), m_kind(kind) {}
  virtual ~FieldSchema() = default;
  const std::string& name() const { return m_name; }
  FieldKind kind() const { return m_kind; }
  /// Checks and converts a template's value. On failure returns nullptr and sets `error` to what was expected.
  virtual std::unique_ptr<FieldValue> load(const FieldInput& in, std::string& error) const = 0;

 private:
  std::string m_name;
  FieldKind m_kind;
};

namespace detail {
template <class T, class V, class Assign>
class TypedValue final : public FieldValue {
 public:
  using Traits = FieldTraits<V>;
  TypedValue(typename Traits::Stored stored, std::shared_ptr<const Assign> assign)
      : m_stored(std::move(stored)), m_assign(std::move(assign)) {}
  void apply(Component& component, const RefContext& ctx) const override {
    (*m_assign)(static_cast<T&>(component), Traits::produce(m_stored, ctx));
  }
  void paths(std::vector<std::string>& out) const override { Traits::paths(m_stored, out); }
  bool deferred() const override { return Traits::isReference; }

 private:
  typename Traits::Stored m_stored;
  // Shared with the schema: a loaded template keeps its setters even when its type registers again.
  std::shared_ptr<const Assign> m_assign;
};

template <class T, class V, class Assign>
class TypedField final : public FieldSchema {
 public:
  TypedField(std::string name, Assign assign)
      : FieldSchema(std::move(name), FieldTraits<V>::kind),
        m_assign(std::make_shared<const Assign>(std::move(assign))) {}
  std::unique_ptr<FieldValue> load(const FieldInput& in, std::string& error) const override {
    typename FieldTraits<V>::Stored stored{};
    if (!FieldTraits<V>::decode(in, stored, error)) return nullptr;
    return std::make_unique<TypedValue<T, V, Assign>>(std::move(stored), m_assign);
  }

 private:
  std::shared_ptr<const Assign> m_assign;
};

template <class M>
struct SetterArg;
template <class T, class A>
struct SetterArg<void (T::*)(A)> {
  using type = std::remove_cvref_t<A>;
};
}  // namespace detail

/// A registered component type: its name, factory and fields.
class ComponentType {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  ComponentType(std::string name, std::type_index type, Factory factory)
      : m_name(std::move(name)), m_type(type), m_factory(std::move(factory)) {}

  const std::string& name() const { return m_name; }
  std::type_index type() const { return m_type; }
  std::unique_ptr<Component> create() const { return m_factory(); }
  /// The field called `name`, or nullptr.
  const FieldSchema* field(std::string_view name) const;
  const std::vector<std::shared_ptr<const FieldSchema>>& fields() const { return m_fields; }

  void addField(std::shared_ptr<const FieldSchema> field);
  void clearFields() { m_fields.clear(); }

 private:
  std::string m_name;
  std::type_index m_type;
  Factory m_factory;
  std::vector<std::shared_ptr<const FieldSchema>> m_fields;
};

/// Adds fields to a component type being registered; every call returns the builder for chaining.
template <class T>
class ComponentTypeBuilder {
 public:
  explicit ComponentTypeBuilder(ComponentType* type) : m_type(type) {}

  /// A data member set directly: .field("radius", &WheelCollider::radius) (a member of T or of a base of T)
  template <class V, class B>
    requires std::derived_from<T, B>
  ComponentTypeBuilder& field(std::string name, V B::*member) {
    auto assign = [member](T& c, V v) { c.*member = std::move(v); };
    return add<V>(std::move(name), std::move(assign));
  }
  /// A setter member function: .property("size", &BoxCollider::setSize)
  template <class M>
  requires std::is_member_function_pointer_v<M> ComponentTypeBuilder& property(std::string name, M setter) {
    using V = typename detail::SetterArg<M>::type;
    auto assign = [setter](T& c, V v) { (c.*setter)(std::move(v)); };
    return add<V>(std::move(name), std::move(assign));
  }
  /// Any callable taking (T&, V):
  /// .property<float>("angularDamping", [](RigidBody& b, float d) { b.setDamping(b.linearDamping(), d); })
  template <class V, class F>
  requires(!std::is_member_function_pointer_v<F>) ComponentTypeBuilder& property(std::string name, F fn) {
    auto assign = [fn = std::move(fn)](T& c, V v) { fn(c, std::move(v)); };
    return add<V>(std::move(name), std::move(assign));
  }
  /// Takes every field of an already registered base type of T (a base class of T).
  ComponentTypeBuilder& inherit(std::string_view baseName);

 private:
  template <class V, class Assign>
  ComponentTypeBuilder& add(std::string name, Assign assign) {
    if (m_type)
      m_type->addField(std::make_shared<detail::TypedField<T, V, Assign>>(std::move(name), std::move(assign)));
    return *this;
  }
  ComponentType* m_type;  // nullptr when the registration was refused
};

/// Every registered component type, by name.
class SchemaRegistry {
 public:
  /// Registers T under `name` with a default factory (T must be default-constructible).
  template <class T>
  ComponentTypeBuilder<T> add(std::string name) {
    return add<T>(std::move(name), [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
  }
  /// Registers T under `name` with its own factory.
  template <class T>
  ComponentTypeBuilder<T> add(std::string name, ComponentType::Factory factory) {
    static_assert(std::is_base_of_v<Component, T>, "only components have field schemas");
    return ComponentTypeBuilder<T>(addType(std::move(name), std::type_index(typeid(T)), std::move(factory)));
  }
  /// The type registered under `name`, or nullptr.
  const ComponentType* find(std::string_view name) const;
  /// The type registered for a C++ type, or nullptr.
  const ComponentType* find(std::type_index type) const;
  /// Names of every registered type, sorted.
  std::vector<std::string> names() const;

 private:
  ComponentType* addType(std::string name, std::type_index type, ComponentType::Factory factory);
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> m_types;
};

/// The process-wide registry that templates load through.
SchemaRegistry& schemas();

template <class T>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::inherit(std::string_view baseName) {
  if (!m_type) return *this;
  if (const ComponentType* base = schemas().find(baseName))
    for (auto& f : base->fields()) m_type->addField(f);
  return *this;
}

}  // namespace host::content
