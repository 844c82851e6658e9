#pragma once
// Shared libraries opened the first time the game calls one of their functions, not when the process starts.
//
// Mapping a shared library and the ones it needs costs the start of every process: the sound mixer brings its
// codecs and synthesiser (about thirty objects), the HTTP client its TLS, Kerberos and LDAP stacks (about twenty),
// SDL the X11, Wayland and sound-server libraries (about forty). A run that never opens a window, a sound device
// or a connection (a headless check, a level run from a script) needs none of them.
//
// A lazy library gives the program a function of each listed name (hidden: it never answers another library's
// lookups). Each is one indirect jump through a slot; until the library is open the slot leads to a stub that opens
// it (dlopen), fills every slot of the library with dlsym and goes on to the real function with the caller's
// arguments untouched. From then on a call costs one indirect jump. A library that cannot be opened, or lacks a
// listed function, ends the program with a message naming it, as the dynamic loader would have at start.
//
// One source file per library lists its functions (host/core/lazy_*.cpp):
//
//   #define INKWAY_CURL_FUNCTIONS(X) X(curl, curl_easy_init) X(curl, curl_easy_perform)
//   INKWAY_LAZY_LIBRARY(curl, "libcurl.so.4", INKWAY_CURL_FUNCTIONS)
//
// The jump stubs are x86-64 (System V) assembly; elsewhere the build links the libraries as usual
// (cmake/dependencies.cmake).
#include <cstddef>
#include <mutex>

namespace host::core {

struct LazyLibrary {
  const char* soname;          // what dlopen is given: the library's ABI name, "libcurl.so.4"
  const char* const* names;    // the functions the program calls
  void** const* slots;         // where each function's address goes, in the order of `names`
  std::size_t count;
  std::once_flag opened;
  void* handle = nullptr;
};

// Opens `library` and fills its slots; the first call does it, later ones (from any thread) wait for it and return.
void OpenLazyLibrary(LazyLibrary& library);

}  // namespace host::core

#define INKWAY_LAZY_STRING(x) #x

// The slot of one function: starts at its opening stub.
#define INKWAY_LAZY_DECLARE_SLOT(lib, name) \
  extern "C" __attribute__((visibility("hidden"))) void* inkway_lazy_slot_##name;
#define INKWAY_LAZY_NAME(lib, name) INKWAY_LAZY_STRING(name),
#define INKWAY_LAZY_SLOT_ADDRESS(lib, name) &inkway_lazy_slot_##name,

// The function itself (a jump through its slot), its slot, and its stub (which passes the slot and the library to
// the opener in lazy_library.cpp, in r11 and r10: registers no argument is passed in).
#define INKWAY_LAZY_ASM(lib, name)                                                                 \
  ".text\n"                                                                                        \
  ".globl " INKWAY_LAZY_STRING(name) "\n"                                                          \
  ".hidden " INKWAY_LAZY_STRING(name) "\n"                                                         \
  ".type " INKWAY_LAZY_STRING(name) ", @function\n"                                                \
  INKWAY_LAZY_STRING(name) ":\n"                                                                   \
  "  jmp *inkway_lazy_slot_" INKWAY_LAZY_STRING(name) "(%rip)\n"                                    \
  ".size " INKWAY_LAZY_STRING(name) ", . - " INKWAY_LAZY_STRING(name) "\n"                         \
  "inkway_lazy_stub_" INKWAY_LAZY_STRING(name) ":\n"                                               \
  "  lea inkway_lazy_slot_" INKWAY_LAZY_STRING(name) "(%rip), %r11\n"                               \
  "  lea inkway_lazy_library_" INKWAY_LAZY_STRING(lib) "(%rip), %r10\n"                             \
  "  jmp inkway_lazy_enter\n"                                                                      \
  ".data\n"                                                                                        \
  ".balign 8\n"                                                                                    \
  ".globl inkway_lazy_slot_" INKWAY_LAZY_STRING(name) "\n"                                         \
  ".hidden inkway_lazy_slot_" INKWAY_LAZY_STRING(name) "\n"                                        \
  "inkway_lazy_slot_" INKWAY_LAZY_STRING(name) ":\n"                                               \
  "  .quad inkway_lazy_stub_" INKWAY_LAZY_STRING(name) "\n"

#define INKWAY_LAZY_LIBRARY(lib, soname, LIST)                                                     \
  LIST(INKWAY_LAZY_DECLARE_SLOT)                                                                   \
  namespace {                                                                                      \
  const char* const inkway_lazy_names_##lib[] = {LIST(INKWAY_LAZY_NAME)};                          \
  void** const inkway_lazy_slots_##lib[] = {LIST(INKWAY_LAZY_SLOT_ADDRESS)};                      \
  }                                                                                                \
  extern "C" __attribute__((visibility("hidden"))) host::core::LazyLibrary inkway_lazy_library_##lib; \
  host::core::LazyLibrary inkway_lazy_library_##lib{soname, inkway_lazy_names_##lib, inkway_lazy_slots_##lib, \
                                                    sizeof(inkway_lazy_names_##lib) / sizeof(const char*), {}}; \
  asm(LIST(INKWAY_LAZY_ASM) ".text\n");
