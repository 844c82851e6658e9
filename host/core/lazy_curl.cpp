// libcurl and its TLS stack, opened when the game first makes an HTTP request.
#include "host/core/lazy_library.h"

// Every function of the library the game, its tools and tests call.
#define INKWAY_CURL_FUNCTIONS(X) \
  X(curl, curl_easy_cleanup) \
  X(curl, curl_easy_getinfo) \
  X(curl, curl_easy_init) \
  X(curl, curl_easy_setopt) \
  X(curl, curl_easy_strerror) \
  X(curl, curl_global_init) \
  X(curl, curl_multi_add_handle) \
  X(curl, curl_multi_cleanup) \
  X(curl, curl_multi_info_read) \
  X(curl, curl_multi_init) \
  X(curl, curl_multi_perform) \
  X(curl, curl_multi_poll) \
  X(curl, curl_multi_remove_handle) \
  X(curl, curl_multi_setopt) \
  X(curl, curl_slist_append) \
  X(curl, curl_slist_free_all)

INKWAY_LAZY_LIBRARY(curl, "libcurl.so.4", INKWAY_CURL_FUNCTIONS)
