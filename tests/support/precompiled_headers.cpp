// The unit the test programs' shared precompiled header is built for (tests/CMakeLists.txt); it has no code.
