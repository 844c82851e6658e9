#pragma once
// The paths of this build and checkout that test and benchmark programs ask for, each defined by a small generated
// file of the program that uses it (inkway_path_definitions in cmake/build_paths.cmake), which also defines the
// macro of the same name (INKWAY_PACK_EXE and so on) as the constant. Declared here, they are never in a compile
// line, so the objects read the same in every clone.

extern const char* const inkway_path_INKWAY_PACK_EXE;            // the pack builder, inkway-pack
extern const char* const inkway_path_INKWAY_SOURCE_DIR;          // the checkout
extern const char* const inkway_path_INKWAY_TEST_SOURCE_DIR;     // the checkout
extern const char* const inkway_path_INKWAY_CONTENT_DIR;         // content/ of the checkout
extern const char* const inkway_path_INKWAY_TEST_PAGES;          // tests/game/ui/pages
extern const char* const inkway_path_INKWAY_SOUND_DIR;           // the rendered sounds
extern const char* const inkway_path_INKWAY_MATERIALS_FILE;      // content/materials/materials.json
extern const char* const inkway_path_INKWAY_BENCH_RUNTIME_DIR;   // the runtime folder of the build
extern const char* const inkway_path_INKWAY_BENCH_GAME;          // the inkway program
