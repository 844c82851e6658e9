// Sanitizer settings every sanitized test program starts with. LSAN_OPTIONS and ASAN_OPTIONS set in the
// environment still apply on top of these.
extern "C" {
// A global whose initialiser reads a global of another file that is not made yet is reported, in whichever order
// the linker happened to put the files.
const char* __asan_default_options() { return "check_initialization_order=1:strict_init_order=1"; }
// Leaks inside system libraries that the game cannot free (see lsan.supp).
const char* __lsan_default_options() { return "suppressions=" INKWAY_LSAN_SUPPRESSIONS ":print_suppressions=0"; }
}
