#pragma once
// Small utilities for texts, collections, random picks, node trees and vectors. All static.
//
// Texts that do not parse give a default (0, the zero vector) rather than failing. Random picks use the game's
// entropy-seeded generator (GameRandom.h) and are uniform over every element, the last one included.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/core/GameRandom.h"
#include "game/core/StrOperatType.h"
#include "host/core/log.h"
#include "host/core/math.h"
#include "host/core/node.h"

namespace host::content {
class Template;
}
namespace host::render {
class Material;
}

class Extensions {
 public:
  /// `str` as a decimal integer (surrounding spaces allowed); 0 when it is empty, not a number or out of range.
  static int ToInt32(const std::string& str);
  /// The code of the first character when it is ASCII; 63 ("?") for any other character; 0 for the empty text.
  static int ToASCII(const std::string& str);
};

class Extensions_String {
 public:
  /// The folder part of `path`, "/", and the file name without its extension ("a/b.png" -> "a/b").
  static std::string GetPathWithoutExtension(const std::string& path);
  /// "(x,y,z)" as a vector; a piece that is missing or does not parse reads as 0.
  static host::Vec3 StringToVector3(const std::string& strV3);
  /// "<color=#{color}>{txt}</color>".
  static std::string DrawColor(const std::string& txt, const std::string& color);
  static std::string GetColorRich(const std::string& _str, const std::string& _colorVal) {
    return DrawColor(_str, _colorVal);
  }
  static std::string GetcolorRich(const std::string& _str, const std::string& _colorVal) {
    return DrawColor(_str, _colorVal);
  }
  /// The last character (UTF-8) of `str`, twice; "" for the empty text.
  static std::string GetDoubleText(const std::string& str);
  static bool IsEmptyOrNull(const std::string* str) { return !str || str->empty(); }
  static bool IsEmptyOrNull(const std::string& str) { return str.empty(); }
  /// `_str` decorated as `_stp` says (None gives ""); `_size` is used by Size.
  static std::string GetRichStr(const std::string& _str, StrOperatType _stp, int _size = 0);
};

/// The error logged when a pick is asked of an empty collection.
inline constexpr const char* kRandomFromEmptyError = "get random from list error !!";

class Extensions_Array {
 public:
  template <class T>
  static std::vector<T> ToList(const std::vector<T>& arr) {
    return arr;
  }
  template <class T>
  static std::optional<T> FirstOrDefault(const std::vector<T>& arr) {
    if (arr.empty()) return std::nullopt;
    return arr.front();
  }
  /// One element, uniform over all of them; nothing (and the error) for an empty array.
  template <class T>
  static std::optional<T> GetRandomItemInArray(const std::vector<T>& array) {
    if (array.empty()) {
      host::logError(kRandomFromEmptyError);
      return std::nullopt;
    }
    return array[GameRandom::Index(array.size())];
  }
  template <class T>
  static std::optional<T> GetRandomItemInList(const std::vector<T>& list) {
    return GetRandomItemInArray(list);
  }
  /// `count` picks with repetition; nothing for an empty array.
  template <class T>
  static std::optional<std::vector<T>> GetRandomObjects(const std::vector<T>& arr, int count) {
    if (arr.empty()) return std::nullopt;
    std::vector<T> out;
    for (int i = 0; i < count; ++i) out.push_back(arr[GameRandom::Index(arr.size())]);
    return out;
  }
  /// The array cut into `count` blocks of size / count elements; one pick from each block, in order. The
  /// elements past the last whole block are never picked. Empty for count <= 0; nothing for an empty array.
  template <class T>
  static std::optional<std::vector<T>> GetRandomObjectsOnly(const std::vector<T>& arr, int count) {
    if (arr.empty()) return std::nullopt;
    std::vector<T> out;
    if (count <= 0) return out;
    const int block = static_cast<int>(arr.size()) / count;
    if (block == 0) return out;
    for (int i = 0; i < count; ++i)
      out.push_back(arr[static_cast<size_t>(GameRandom::Range(i * block, (i + 1) * block))]);
    return out;
  }
};

class Extensions_List {
 public:
  template <class T>
  static std::vector<T> CopyToList(const std::vector<T>* list) {
    return list ? *list : std::vector<T>{};
  }
  template <class T>
  static bool IsNullOrEmpty(const std::vector<T>* list) {
    return !list || list->empty();
  }
  /// For each index from 0 up, swaps its element with one at an index picked over the whole list.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    for (size_t i = 0; i < list.size(); ++i) std::swap(list[i], list[GameRandom::Index(list.size())]);
  }
};

class Extensions_IDictionary {
 public:
  template <class T, class M>
  static std::vector<T> KeyToList(const M* map) {
    std::vector<T> out;
    if (map)
      for (const auto& [k, v] : *map) out.push_back(k);
    return out;
  }
  template <class T, class M>
  static std::vector<T> ValuesToList(const M* map) {
    std::vector<T> out;
    if (map)
      for (const auto& [k, v] : *map) out.push_back(v);
    return out;
  }
};

class Extensions_Transform {
 public:
  /// The T of each direct child that has one, in child order; inactive children only with includeInactive.
  template <class T>
  static std::vector<T*> GetChildrenComponent(const host::Node* trans, bool includeInactive = false) {
    std::vector<T*> out;
    if (!trans) return out;
    for (const auto& c : trans->children()) {
      if (!includeInactive && !c->activeSelf()) continue;
      if (T* t = c->getComponent<T>()) out.push_back(t);
    }
    return out;
  }
  /// Records `mother` for `child`; GetMother reads it back (the child itself when none is recorded or the
  /// mother has gone).
  static void SetMother(host::Node* child, host::Node* mother);
  static host::Node* GetMother(host::Node* child);
  /// The first active node of `check`'s subtree (itself first, depth first) named `name`.
  static host::Node* GetTransformInChild(host::Node* check, const std::string& name);
  static void ResetLocal(host::Node* trans, host::Node* parent = nullptr);
  static void Reset(host::Node* trans, host::Node* parent = nullptr);
  /// Whether `t` is among the T of `trans`'s subtree, inactive nodes included.
  template <class T>
  static bool IsChild(const host::Node* trans, const T* t) {
    if (!trans || !t) return false;
    std::vector<T*> all;
    trans->getComponentsInChildren<T>(all, true);
    return std::find(all.begin(), all.end(), t) != all.end();
  }
  /// Makes sure `trans` has at least `count` children with a T (inactive ones count), instantiating `t` under it
  /// for the missing ones (local position 0, local scale 1, the template's own rotation); then, for every child
  /// with a T in order, resets its local position and scale when `isReset`, shows the first `count` and hides
  /// the rest. Answers the T of all those children.
  template <class T>
  static std::vector<T*> AddChild(host::Node* trans, const host::content::Template* t, int count, bool isReset) {
    if (!trans) return {};
    int have = static_cast<int>(GetChildrenComponent<T>(trans, true).size());
    for (; t && have < count; ++have) placeNew(trans, *t);
    std::vector<T*> all = GetChildrenComponent<T>(trans, true);
    for (size_t i = 0; i < all.size(); ++i) {
      host::Node* n = all[i]->node();
      if (isReset) {
        n->setLocalScale(host::Vec3(1));
        n->setLocalPosition(host::Vec3(0));
      }
      n->setActive(static_cast<int>(i) < count);
    }
    return GetChildrenComponent<T>(trans, true);
  }
  /// Instantiates `count` new children from `t` as AddChild does, shows them and answers their T.
  template <class T>
  static std::vector<T*> AddChild_JustAdd(host::Node* trans, const host::content::Template* t, int count,
                                          bool isReset) {
    std::vector<T*> out;
    if (!trans || !t) return out;
    for (int i = 0; i < count; ++i) {
      host::Node* n = placeNew(trans, *t);
      if (!n) continue;
      if (isReset) {
        n->setLocalScale(host::Vec3(1));
        n->setLocalPosition(host::Vec3(0));
      }
      n->setActive(true);
      if (T* c = n->getComponent<T>()) out.push_back(c);
    }
    return out;
  }
  /// Every mesh renderer below `parent` (not `parent` itself) gets `mat`; a child's subtree before the child.
  static void SetMaterialAllChild(host::Node* parent, const std::shared_ptr<host::render::Material>& mat);
  /// The same, `parent` itself first.
  static void SetMaterialAllChildAndSelf(host::Node* parent, const std::shared_ptr<host::render::Material>& mat);
  static void DesableAllChild(host::Node* parent);
  static void ChangeAllChildParent(host::Node* parent, host::Node* newParent);

 private:
  struct MotherEntry {
    host::Weak<host::Node> child;  // the key's node while it lives: a new node at a dead one's address is not it
    host::Weak<host::Node> mother;
  };
  static std::unordered_map<const host::Node*, MotherEntry>& motherOfBall();
  static host::Node* placeNew(host::Node* parent, const host::content::Template& t);
};

class Extensions_Vector {
 public:
  static host::Vec3 AddFloat(host::Vec3 v, float f) { return {v.x + f, v.y + f, v.z + f}; }
  static host::Vec3 AddToX(host::Vec3 v, float f) { return {v.x + f, v.y, v.z}; }
  static host::Vec3 AddToY(host::Vec3 v, float f) { return {v.x, v.y + f, v.z}; }
  static host::Vec3 AddToZ(host::Vec3 v, float f) { return {v.x, v.y, v.z + f}; }
  static host::Vec3 MultX(host::Vec3 v, float f) { return {v.x * f, v.y, v.z}; }
  static host::Vec3 MultY(host::Vec3 v, float f) { return {v.x, v.y * f, v.z}; }
  static host::Vec3 MultZ(host::Vec3 v, float f) { return {v.x, v.y, v.z * f}; }
  static host::Vec3 SetX(host::Vec3 v, float f) { return {f, v.y, v.z}; }
  static host::Vec3 SetY(host::Vec3 v, float f) { return {v.x, f, v.z}; }
  static host::Vec3 SetZ(host::Vec3 v, float f) { return {v.x, v.y, f}; }
  static host::Vec3 SetAll(host::Vec3, float f) { return {f, f, f}; }
  static host::Vec3 ToVector3(float f) { return {f, f, f}; }
  static host::Vec3 ToVector3(int i) { return ToVector3(static_cast<float>(i)); }
  static host::Vec3 Clamp(host::Vec3 v, float min, float max) {
    return {std::clamp(v.x, min, max), std::clamp(v.y, min, max), std::clamp(v.z, min, max)};
  }
};
