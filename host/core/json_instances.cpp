// The library's two document types, compiled once for the whole program (host/core/json.h declares them).
#include "host/core/json.h"

template class nlohmann::basic_json<>;
template class nlohmann::basic_json<nlohmann::ordered_map>;
