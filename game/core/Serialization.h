#pragma once
// A map in a stored form that the field-based JSON writer can keep: {"keys":[...],"values":[...]}.
// The pack catalogue (UpdateData.json) is written and read through it.
//
//   Serialization<std::string, ABConfig> s(catalogue);
//   std::string text = SerializationHelper::ToJson(s);
//   auto back = SerializationHelper::FromJson<Serialization<std::string, ABConfig>>(text).ToDictionary();

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "game/core/SerializationHelper.h"
#include "game/core/StoredFields.h"
#include "host/core/json.h"

/// A map that iterates in insertion order, so a stored map reads back in the order of its text.
template <class K, class V>
using InsertionOrderedMap = nlohmann::ordered_map<K, V>;

template <class TKey, class TValue>
class Serialization {
 public:
  /// The stored form: the i-th key belongs to the i-th value.
  std::vector<TKey> keys;
  std::vector<TValue> values;
  /// The live form (not stored), in insertion order.
  InsertionOrderedMap<TKey, TValue> target;

  Serialization() = default;
  explicit Serialization(InsertionOrderedMap<TKey, TValue> target) : target(std::move(target)) {}
  explicit Serialization(const std::map<TKey, TValue>& sorted) {
    for (const auto& [k, v] : sorted) target.emplace(k, TValue(v));
  }

  /// The live map.
  InsertionOrderedMap<TKey, TValue>& ToDictionary() { return target; }
  const InsertionOrderedMap<TKey, TValue>& ToDictionary() const { return target; }

  /// Before it is written: the stored lists become the map's keys and values, in the map's order.
  void BeforeWrite() {
    keys.clear();
    values.clear();
    for (const auto& [k, v] : target) {
      keys.push_back(k);
      values.push_back(v);
    }
  }

  /// After it is read: the map holds the first n pairs, n the shorter list's length. A key that occurs twice makes
  /// the read fail.
  void AfterRead() {
    target.clear();
    const size_t n = std::min(keys.size(), values.size());
    for (size_t i = 0; i < n; ++i)
      if (!target.emplace(keys[i], TValue(values[i])).second)
        throw SerializationError("the same key occurs twice in a stored map");
  }

  static constexpr auto Fields =
      std::make_tuple(Stored("keys", &Serialization::keys), Stored("values", &Serialization::values));
};
