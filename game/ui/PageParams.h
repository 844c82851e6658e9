#pragma once
// The parameters of a page opening: an array of untyped values that the page manager hands unchanged to the
// page's PageOpen and PageOpenTweenOver. Each page fixes which positions it reads and their types; a page opened
// without parameters gets an empty array.
//
//   MainGuiMgr::Ins()->OpenUI(UIType::PageWanted, {},
//                             {std::string("提示"), std::string("网络问题,请检查网络!"), CallBack(retry), CallBack{}});

#include <any>
#include <functional>
#include <string>
#include <vector>

/// A parameterless callback; an empty one is skipped wherever it would run.
using CallBack = std::function<void()>;

using PageParams = std::vector<std::any>;

/// Parameter `i` as a T, or `fallback` when it is missing or holds another type. Texts may be given as
/// std::string or as a string literal.
template <class T>
T ParamAt(const PageParams& params, size_t i, T fallback = T{}) {
  if (i >= params.size()) return fallback;
  if (const T* v = std::any_cast<T>(&params[i])) return *v;
  if constexpr (std::is_same_v<T, std::string>) {
    if (const char* const* s = std::any_cast<const char*>(&params[i])) return *s ? std::string(*s) : fallback;
  }
  return fallback;
}
