# Every library the project builds against, found once, here: the Debian packages scripts/install-deps installs
# (scripts/packages.txt). The folders below only link the imported targets.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(pugixml REQUIRED)
find_package(Freetype REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
if(NOT INKWAY_WEB)  # the browser build has Web Audio, WebGL 2 and Fetch instead (cmake/web.cmake)
  pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer sdl2)
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
endif()
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(UNIBREAK REQUIRED IMPORTED_TARGET libunibreak)
if(NOT INKWAY_WEB)
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0 gdk-x11-3.0)
endif()
# SDL, SDL_mixer and libcurl are opened the first time the game calls them rather than mapped at every start
# (host/core/lazy_library.h): the game's targets link host_sdl2, host_sdl2_mixer and host_curl
# (host/core/CMakeLists.txt), which are the libraries themselves where this is off.
if(NOT INKWAY_WEB AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(INKWAY_LAZY_DEFAULT ON)
else()
  set(INKWAY_LAZY_DEFAULT OFF)
endif()
option(INKWAY_LAZY_LIBRARIES "Open SDL, SDL_mixer and libcurl when first used (x86-64 Linux)" ${INKWAY_LAZY_DEFAULT})
# utfcpp (libutfcpp-dev) is header-only and ships no pkg-config file.
find_path(UTF8CPP_INCLUDE_DIR utf8.h PATH_SUFFIXES utf8cpp REQUIRED)

if(INKWAY_TESTS)
  find_package(GTest REQUIRED)
  find_program(XVFB_RUN xvfb-run REQUIRED)  # the tests that open a window run under a virtual X server
endif()
if(INKWAY_BENCH)
  find_package(benchmark REQUIRED)
endif()
