#pragma once
// The one JSON reader for outside data (saves, preferences, tables, templates, packs, scripts, settings). It is the
// library's own parser with a bound on nesting: a document nested deeper than kMaxJsonDepth arrays and objects is
// refused as a whole before the reader (or anything that walks or copies the document) runs out of stack.
//
// This is also the header for the library's document types: include it rather than <nlohmann/json.hpp>. The two
// document types are compiled once, in json_instances.cpp, instead of in every file that uses them (their code was
// a large part of the build of every file that read or wrote a document).

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Made in json_instances.cpp (host_core): a program that uses the document types links host_core.
extern template class nlohmann::basic_json<>;
extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace host::json {

/// The deepest nesting of arrays and objects a document may have. Game data nests a few dozen levels at most.
inline constexpr int kMaxJsonDepth = 256;

/// Parses JSON text (with // and /* */ comments when `allowComments`). Any error (bad syntax, nesting deeper than
/// `maxDepth`) gives a discarded value (is_discarded()) and, when `error` is given, the reason.
nlohmann::json parse(std::string_view text, std::string* error = nullptr, bool allowComments = false,
                     int maxDepth = kMaxJsonDepth);

/// The same, keeping the members of each object in the order they came in.
nlohmann::ordered_json parseOrdered(std::string_view text, std::string* error = nullptr, bool allowComments = false,
                                    int maxDepth = kMaxJsonDepth);

/// Parses CBOR bytes the same way.
nlohmann::json parseCbor(std::string_view bytes, std::string* error = nullptr, int maxDepth = kMaxJsonDepth);

}  // namespace host::json
