#pragma once
// The members a record stores, in order, for the field-based JSON and XML readers and writers
// (SerializationHelper, Models, the save file, the pack catalogue, telemetry records).
//
//   struct Size2 {
//     float w = 0;
//     float h = 0;
//     static constexpr auto Fields = std::make_tuple(Stored("w", &Size2::w), Stored("h", &Size2::h));
//   };
//
// Writers emit the members in the order listed; readers match them by name. A record may also have
//   void BeforeWrite()   run on a copy just before it is written, and
//   void AfterRead()     run right after it was read (it may throw to make the read fail).

#include <cstddef>
#include <tuple>
#include <utility>

/// One stored member: its name in the text form and the member it lives in.
template <class C, class M>
struct StoredField {
  const char* name;
  M C::*member;
};

/// Names a stored member for a record's `Fields` list.
template <class C, class M>
constexpr StoredField<C, M> Stored(const char* name, M C::*member) {
  return {name, member};
}

/// A record that lists its stored members.
template <class T>
concept HasStoredFields = requires {
  T::Fields;
};

/// Calls `fn(field)` for every stored member of T, in order.
template <class T, class Fn>
constexpr void ForEachStoredField(Fn&& fn) {
  std::apply([&](const auto&... field) { (fn(field), ...); }, T::Fields);
}
