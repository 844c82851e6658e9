#include "host/core/json.h"

namespace host::json {
namespace {

/// The library's document builder, refusing to open an array or object beyond the depth bound. Refusing stops the
/// parser at once, so its own recursion (the CBOR reader recurses per level) never goes deeper than the bound.
template <class Json>
class BoundedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;

 public:
  BoundedBuilder(Json& result, int maxDepth, std::string& error)
      : Base(result, /*allow_exceptions=*/false), m_maxDepth(maxDepth), m_error(error) {}

  bool start_object(std::size_t n) { return deeper() && Base::start_object(n); }
  bool start_array(std::size_t n) { return deeper() && Base::start_array(n); }
  bool end_object() {
    --m_depth;
    return Base::end_object();
  }
  bool end_array() {
    --m_depth;
    return Base::end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
    if (m_error.empty()) m_error = e.what();
    return Base::parse_error(position, token, e);
  }

 private:
  bool deeper() {
    if (++m_depth <= m_maxDepth) return true;
    m_error = "nested deeper than " + std::to_string(m_maxDepth) + " levels";
    return false;
  }

  int m_depth = 0;
  const int m_maxDepth;
  std::string& m_error;
};

template <class Json, class Run>
Json bounded(int maxDepth, std::string* error, Run run) {
  Json result;
  std::string why;
  BoundedBuilder<Json> builder(result, maxDepth, why);
  bool ok = false;
  try {
    ok = run(builder);
  } catch (const nlohmann::json::exception& e) {  // the readers report through the builder; this is a safety net
    why = e.what();
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  }
  if (ok && !builder.is_errored()) return result;
  if (error) *error = why.empty() ? "not a valid document" : why;
  return Json(Json::value_t::discarded);
}

template <class Json>
Json parseText(std::string_view text, std::string* error, bool allowComments, int maxDepth) {
  return bounded<Json>(maxDepth, error, [&](BoundedBuilder<Json>& b) {
    return Json::sax_parse(text.begin(), text.end(), &b, nlohmann::json::input_format_t::json, true, allowComments);
  });
}

}  // namespace

nlohmann::json parse(std::string_view text, std::string* error, bool allowComments, int maxDepth) {
  return parseText<nlohmann::json>(text, error, allowComments, maxDepth);
}

nlohmann::ordered_json parseOrdered(std::string_view text, std::string* error, bool allowComments, int maxDepth) {
  return parseText<nlohmann::ordered_json>(text, error, allowComments, maxDepth);
}

nlohmann::json parseCbor(std::string_view bytes, std::string* error, int maxDepth) {
  using Json = nlohmann::json;
  return bounded<Json>(maxDepth, error, [&](BoundedBuilder<Json>& b) {
    return Json::sax_parse(bytes.begin(), bytes.end(), &b, nlohmann::json::input_format_t::cbor, true);
  });
}

}  // namespace host::json
