#pragma once
// XML half of SerializationHelper (included by SerializationHelper.h): elements matched to stored members by name.
//
//   <FontInfo><name>digits</name><size><w>512</w><h>256</h></size><codes><int>48</int><int>49</int></codes></FontInfo>

#include <charconv>
#include <pugixml.hpp>

#include "game/core/SerializationHelper.h"

namespace serialization_detail {

template <class T>
void ReadXml(const pugi::xml_node& node, T& out, const std::string& path) {
  auto bad = [&](const char* kind) {
    throw SerializationError(path + " holds \"" + std::string(node.text().get()) + "\", not " + kind);
  };
  if constexpr (HasStoredFields<T>) {
    ForEachStoredField<T>([&](const auto& field) {
      if (pugi::xml_node child = node.child(field.name)) ReadXml(child, out.*(field.member), path + "/" + field.name);
    });
    if constexpr (requires { out.AfterRead(); }) out.AfterRead();
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = node.text().get();
  } else if constexpr (std::is_same_v<T, bool>) {
    const std::string_view t = node.text().get();
    if (t == "true" || t == "1")
      out = true;
    else if (t == "false" || t == "0")
      out = false;
    else
      bad("a boolean");
  } else if constexpr (std::is_arithmetic_v<T>) {
    std::string_view t = node.text().get();
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    T v{};
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
      r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    else
      r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) bad("a number that fits");
    out = v;
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    ReadXml(node, raw, path);
    out = static_cast<T>(raw);
  } else if constexpr (IsOptional<T>::value) {
    typename T::value_type v{};
    ReadXml(node, v, path);
    out = std::move(v);
  } else if constexpr (IsVector<T>::value) {
    T items;
    size_t i = 0;
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      typename T::value_type item{};
      ReadXml(child, item, path + "[" + std::to_string(i++) + "]");
      items.push_back(std::move(item));
    }
    out = std::move(items);
  } else {
    static_assert(sizeof(T) == 0, "this member kind cannot be read from XML");
  }
}

}  // namespace serialization_detail

template <class T>
T SerializationHelper::XmlDeserialize(const std::string& xmlStr) {
  T out{};
  std::string error;
  {
    // The document (the reader) is closed at the end of this scope, before any failure reaches the caller.
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xmlStr.data(), xmlStr.size());
    if (!parsed) {
      error =
          std::string("not an XML document: ") + parsed.description() + " at offset " + std::to_string(parsed.offset);
    } else if (pugi::xml_node root = doc.document_element()) {
      try {
        serialization_detail::ReadXml(root, out, root.name());
      } catch (const SerializationError& e) {
        error = e.what();
      }
    } else {
      error = "the XML document has no root element";
    }
  }
  if (!error.empty()) throw SerializationError(error);
  return out;
}
