#pragma once
// Text forms of records: JSON through nlohmann::json (members in their listed order, compact, UTF-8) and XML
// through pugixml. Records list their stored members in a `Fields` tuple (see StoredFields.h).
//
//   std::string text = SerializationHelper::ToJson(record);
//   auto back = SerializationHelper::FromJson<PlayerData>(text);     // throws SerializationError on bad text
//
// Supported member kinds: std::string, bool, integers, float and double, records with Fields, std::vector of any
// supported kind, std::map with std::string keys, std::optional (absent writes null).

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/core/StoredFields.h"
#include "host/core/json.h"

/// A text that could not be read as the record asked for.
class SerializationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace serialization_detail {

using Json = nlohmann::ordered_json;

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

/// The shortest decimal form that reads back as the same float, as a double (0.1f is written 0.1).
inline double ShortestDouble(float value) {
  if (!std::isfinite(value)) return 0.0;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  double d = value;
  if (ec == std::errc()) std::from_chars(buf, end, d);
  return d;
}

template <class T>
Json Write(const T& value) {
  if constexpr (HasStoredFields<T>) {
    Json j = Json::object();
    ForEachStoredField<T>([&](const auto& field) { j[field.name] = Write(value.*(field.member)); });
    return j;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_same_v<T, bool>) {
    return value;
  } else if constexpr (std::is_same_v<T, float>) {
    return ShortestDouble(value);
  } else if constexpr (std::is_arithmetic_v<T>) {
    return value;
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<std::underlying_type_t<T>>(value);
  } else if constexpr (IsOptional<T>::value) {
    return value ? Write(*value) : Json(nullptr);
  } else if constexpr (IsVector<T>::value) {
    Json j = Json::array();
    for (const auto& item : value) j.push_back(Write(item));
    return j;
  } else if constexpr (IsStringMap<T>::value) {
    Json j = Json::object();
    for (const auto& [k, v] : value) j[k] = Write(v);
    return j;
  } else {
    static_assert(sizeof(T) == 0, "this member kind cannot be written as JSON");
  }
}

/// Where reading problems go: thrown (strict) or collected (lenient, the member keeps its value).
struct ReadProblems {
  std::vector<std::string>* wrongType = nullptr;  // lenient when set
  std::vector<std::string>* missing = nullptr;    // names of members absent from the text (optional)

  void wrong(const std::string& path, const Json& j) const {
    const std::string what = path + " has a JSON " + std::string(j.type_name()) + " where another kind belongs";
    if (!wrongType) throw SerializationError(what);
    wrongType->push_back(path);
  }
};

template <class T>
void Read(const Json& j, T& out, const ReadProblems& problems, const std::string& path) {
  if constexpr (HasStoredFields<T>) {
    if (!j.is_object()) return problems.wrong(path, j);
    ForEachStoredField<T>([&](const auto& field) {
      const std::string sub = path.empty() ? field.name : path + "." + field.name;
      auto it = j.find(field.name);
      if (it == j.end()) {
        if (problems.missing) problems.missing->push_back(sub);
        return;
      }
      Read(*it, out.*(field.member), problems, sub);
    });
    if constexpr (requires { out.AfterRead(); }) out.AfterRead();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (j.is_null()) {
      out.clear();  // an absent text
    } else if (j.is_string()) {
      out = j.get<std::string>();
    } else {
      problems.wrong(path, j);
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return problems.wrong(path, j);
    out = j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (!j.is_number_integer()) return problems.wrong(path, j);
    if (j.is_number_unsigned()) {
      const auto v = j.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return problems.wrong(path, j);
      out = static_cast<T>(v);
    } else {
      const auto v = j.get<int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
          return problems.wrong(path, j);
      } else {
        if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<int64_t>(std::numeric_limits<T>::max()))
          return problems.wrong(path, j);
      }
      out = static_cast<T>(v);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return problems.wrong(path, j);
    out = static_cast<T>(j.get<double>());
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    Read(j, raw, problems, path);
    out = static_cast<T>(raw);
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
    } else {
      typename T::value_type v{};
      Read(j, v, problems, path);
      out = std::move(v);
    }
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) return problems.wrong(path, j);
    T items;
    for (size_t i = 0; i < j.size(); ++i) {
      typename T::value_type item{};
      Read(j[i], item, problems, path + "[" + std::to_string(i) + "]");
      items.push_back(std::move(item));
    }
    out = std::move(items);
  } else if constexpr (IsStringMap<T>::value) {
    if (!j.is_object()) return problems.wrong(path, j);
    T items;
    for (const auto& [k, v] : j.items()) {
      typename T::mapped_type item{};
      Read(v, item, problems, path + "." + k);
      items.emplace(k, std::move(item));
    }
    out = std::move(items);
  } else {
    static_assert(sizeof(T) == 0, "this member kind cannot be read from JSON");
  }
}

/// Parses JSON text, throwing SerializationError with the reader's message.
inline Json Parse(std::string_view text) {
  std::string error;
  Json doc = host::json::parseOrdered(text, &error);  // read straight into the ordered form: no copy across
  if (doc.is_discarded()) throw SerializationError(error);
  return doc;
}

}  // namespace serialization_detail

class SerializationHelper {
 public:
  /// The compact JSON text of `obj`'s stored members, in their listed order.
  template <class T>
  static std::string ToJson(const T& obj) {
    if constexpr (requires(T t) { t.BeforeWrite(); }) {
      T copy = obj;
      copy.BeforeWrite();
      return Dump(serialization_detail::Write(copy));
    } else {
      return Dump(serialization_detail::Write(obj));
    }
  }
  /// The empty text for an absent object.
  template <class T>
  static std::string ToJson(const T* obj) {
    return obj ? ToJson(*obj) : std::string();
  }
  template <class T>
  static std::string ToJson(const std::optional<T>& obj) {
    return obj ? ToJson(*obj) : std::string();
  }

  /// `json` read as T, members matched by name (members absent from the text keep T's defaults). The type's
  /// default for an empty text. Throws SerializationError when the text is not JSON or a member has the wrong kind.
  template <class T>
  static T FromJson(std::string_view json) {
    T out{};
    if (json.empty()) return out;
    serialization_detail::Read(serialization_detail::Parse(json), out, {}, "");
    return out;
  }

  /// Reads `json` into the record `out` member by member: a member that is missing or of the wrong kind keeps the
  /// value it had, and its name is added to `missing` or `wrongType`. Throws SerializationError only when the text
  /// is not JSON or not a JSON object.
  template <class T>
  static void FromJsonLenient(std::string_view json, T& out, std::vector<std::string>& wrongType,
                              std::vector<std::string>& missing) {
    const serialization_detail::Json j = serialization_detail::Parse(json);
    if (!j.is_object()) throw SerializationError("not a JSON object");
    serialization_detail::Read(j, out, {&wrongType, &missing}, "");
  }

  /// Reads an XML document into a T: child elements of the root are matched to members by name; a record member
  /// reads its own child elements, a list member reads every child element of its element as one item. Throws
  /// SerializationError when the text is not XML or a value does not fit its member.
  template <class T>
  static T XmlDeserialize(const std::string& xmlStr);

  /// Compact JSON text (invalid UTF-8 in texts is replaced, never refused).
  static std::string Dump(const serialization_detail::Json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
};

#include "game/core/SerializationXml.h"
