#include "host/core/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace host::core {

namespace {

[[noreturn]] void cannotOpen(const LazyLibrary& library, const char* what) {
  std::fprintf(stderr, "inkway: cannot use %s: %s\n", library.soname, what ? what : "unknown error");
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void OpenLazyLibrary(LazyLibrary& library) {
  std::call_once(library.opened, [&] {
    void* handle = dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) cannotOpen(library, dlerror());
    for (std::size_t i = 0; i < library.count; ++i) {
      void* address = dlsym(handle, library.names[i]);
      if (!address) cannotOpen(library, dlerror());
      *library.slots[i] = address;
    }
    library.handle = handle;
  });
}

}  // namespace host::core

// Called by a stub with the library in r10 and the slot of the function called in r11: keeps every register an
// argument may be in (rdi, rsi, rdx, rcx, r8, r9; xmm0-7; al, the vector-register count of a variadic call), opens
// the library and jumps to the function through its slot, now filled. The stack is as the caller left it, so
// arguments passed on it are where the function looks for them.
extern "C" __attribute__((used, visibility("hidden"))) void inkway_lazy_open(host::core::LazyLibrary* library) {
  host::core::OpenLazyLibrary(*library);
}

asm(R"(
.text
.globl inkway_lazy_enter
.hidden inkway_lazy_enter
.type inkway_lazy_enter, @function
inkway_lazy_enter:
  push %rbp
  mov %rsp, %rbp
  push %rdi
  push %rsi
  push %rdx
  push %rcx
  push %r8
  push %r9
  push %rax
  push %r11
  sub $128, %rsp
  movdqu %xmm0, 0(%rsp)
  movdqu %xmm1, 16(%rsp)
  movdqu %xmm2, 32(%rsp)
  movdqu %xmm3, 48(%rsp)
  movdqu %xmm4, 64(%rsp)
  movdqu %xmm5, 80(%rsp)
  movdqu %xmm6, 96(%rsp)
  movdqu %xmm7, 112(%rsp)
  mov %r10, %rdi
  call inkway_lazy_open
  movdqu 0(%rsp), %xmm0
  movdqu 16(%rsp), %xmm1
  movdqu 32(%rsp), %xmm2
  movdqu 48(%rsp), %xmm3
  movdqu 64(%rsp), %xmm4
  movdqu 80(%rsp), %xmm5
  movdqu 96(%rsp), %xmm6
  movdqu 112(%rsp), %xmm7
  add $128, %rsp
  pop %r11
  pop %rax
  pop %r9
  pop %r8
  pop %rcx
  pop %rdx
  pop %rsi
  pop %rdi
  pop %rbp
  jmp *(%r11)
.size inkway_lazy_enter, . - inkway_lazy_enter
)");
