#pragma once
// Table rows and the table reader.
//
// A row class derives from DataConfigBase<K> (K: the key type, std::string or int32_t) and names the fields the
// reader fills by overriding DeclareFields, calling its base first:
//
//   class ConstantData : public DataConfigBase<std::string> {
//    public:
//     std::string value;
//     void DeclareFields(RowFields& f) override {
//       DataConfigBase::DeclareFields(f);   // "Id"
//       f.Field("value", value);
//     }
//   };
//
//   std::vector<ConstantData> rows = Tools::SerializeData<ConstantData>(nlohmann::json::parse(text));
//
// A table document is a JSON array of row objects; each member is read as text (a JSON string or a JSON number
// give the same result) and converted to the field's kind: texts as they are, 32-bit integers as decimal
// integers, 32-bit floats as decimal numbers; fields of other kinds are left alone and undeclared members are
// ignored. A number that does not parse (a missing member does not parse) logs "不合法整形:" or "不合法浮点型:"
// with the field name and the text, and the rows read before that row are all that is returned.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "game/core/Tools.h"
#include "host/core/json.h"
#include "host/core/log.h"

/// The fields a row offers to the table reader, by name and kind.
class RowFields {
 public:
  virtual ~RowFields() = default;
  virtual void Field(const char* name, std::string& field) = 0;
  virtual void Field(const char* name, int32_t& field) = 0;
  virtual void Field(const char* name, float& field) = 0;
  /// Fields of any other kind are not read from tables.
  template <class T>
  void Field(const char*, T&) {}
};

template <class K>
class DataConfigBase {
 public:
  virtual ~DataConfigBase() = default;

  /// The row's key.
  K Id{};

  /// Runs once per row after every row of the table has been read; the base does nothing.
  virtual void Init() {}
  /// Names the fields the table reader fills; an override calls its base first.
  virtual void DeclareFields(RowFields& fields) { fields.Field("Id", Id); }
};

namespace table_text {

/// The text of a member: a string as it is, a number in decimal, a boolean as true/false; nothing when absent.
inline std::optional<std::string> MemberText(const nlohmann::json& row, const char* name) {
  if (!row.is_object()) return std::nullopt;
  auto it = row.find(name);
  if (it == row.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  if (it->is_number_unsigned()) return std::to_string(it->get<uint64_t>());
  return it->dump();  // floats (shortest form that reads back) and booleans
}

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

/// A whole decimal integer that fits 32 bits ("12", " -3 ", "+4"); nothing otherwise ("1.5", "abc", "").
inline std::optional<int32_t> ParseInt(std::string_view text) {
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

/// A whole decimal number ("60", "0.5", "-2.25", "1e3"); nothing otherwise.
inline std::optional<float> ParseFloat(std::string_view text) {
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

/// Fills one row from one row object; remembers the first field that did not parse.
class RowReader final : public RowFields {
 public:
  explicit RowReader(const nlohmann::json& row) : m_row(row) {}
  using RowFields::Field;
  void Field(const char* name, std::string& field) override {
    if (auto t = MemberText(m_row, name)) field = *t;
  }
  void Field(const char* name, int32_t& field) override {
    if (m_failed) return;
    std::string t = MemberText(m_row, name).value_or("");
    if (auto v = ParseInt(t))
      field = *v;
    else
      fail("不合法整形:", name, t);
  }
  void Field(const char* name, float& field) override {
    if (m_failed) return;
    std::string t = MemberText(m_row, name).value_or("");
    if (auto v = ParseFloat(t))
      field = *v;
    else
      fail("不合法浮点型:", name, t);
  }
  bool failed() const { return m_failed; }

 private:
  void fail(const char* what, const char* name, const std::string& text) {
    m_failed = true;
    host::logError(std::string(what) + name + "-->val:" + text);
  }
  const nlohmann::json& m_row;
  bool m_failed = false;
};

}  // namespace table_text

template <class T, class Json>
std::vector<T> Tools::SerializeData(const Json& jsonData) {
  std::vector<T> rows;
  if (!jsonData.is_array()) return rows;
  for (const auto& element : jsonData) {
    T row{};
    table_text::RowReader reader(element);
    row.DeclareFields(reader);
    if (reader.failed()) return rows;
    rows.push_back(std::move(row));
  }
  return rows;
}
