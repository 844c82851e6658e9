# The browser build (the "web" preset: emscripten's toolchain, ./web). Included by the top-level CMakeLists.txt
# before the libraries. The libraries Debian ships only natively come from build/web/deps (scripts/web-libs, from
# Debian's source packages); the header-only ones from their Debian -dev packages, through a folder of links so
# that /usr/include itself, with the host's C library headers, stays out of the WebAssembly build.

set(INKWAY_WEB ON)
set(INKWAY_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web/deps" CACHE PATH "the WebAssembly libraries (scripts/web-libs)")
if(NOT EXISTS "${INKWAY_WEB_DEPS}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "no WebAssembly libraries in ${INKWAY_WEB_DEPS}: run scripts/web-libs (./web does)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${INKWAY_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${INKWAY_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${INKWAY_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

set(inkway_debian_headers "${CMAKE_BINARY_DIR}/include-debian")
file(MAKE_DIRECTORY "${inkway_debian_headers}")
foreach(d nlohmann glm utf8cpp utf8 utf8.h CLI fast_float)
  if(NOT EXISTS "/usr/include/${d}")
    message(FATAL_ERROR "/usr/include/${d} is missing: scripts/install-deps installs its -dev package")
  endif()
  file(CREATE_LINK "/usr/include/${d}" "${inkway_debian_headers}/${d}" SYMBOLIC)
endforeach()
set(UTF8CPP_INCLUDE_DIR "${inkway_debian_headers}/utf8cpp" CACHE PATH "" FORCE)

# Header-only packages as the targets their CMake files would make: a package file of our own for each, so that
# the libraries' find_package() calls find them.
foreach(pkg nlohmann_json CLI11)
  set(cfg "${CMAKE_BINARY_DIR}/web-packages/${pkg}")
  file(WRITE "${cfg}/${pkg}Config.cmake" "if(NOT TARGET ${pkg}::${pkg})
  add_library(${pkg}::${pkg} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${pkg}::${pkg} SYSTEM INTERFACE \"${inkway_debian_headers}\")
endif()
")
  set(${pkg}_DIR "${cfg}" CACHE PATH "" FORCE)
endforeach()
set(OPENSSL_ROOT_DIR "${INKWAY_WEB_DEPS}")
set(OPENSSL_USE_STATIC_LIBS ON)

# Every source: C++ exceptions on (the JSON reader and the command line report through them), what the compiler
# lacks of C++20 (host/core/web_compat.h), glm and fast_float on the include path.
add_compile_options(-fexceptions "SHELL:-include ${PROJECT_SOURCE_DIR}/host/core/web_compat.h")
include_directories(SYSTEM "${inkway_debian_headers}")
add_link_options(-fexceptions)
