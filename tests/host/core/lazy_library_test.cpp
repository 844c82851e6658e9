#include "host/core/lazy_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

extern "C" double lazy_fixture_mix(int a, int b, int c, int d, int e, int f, int g, int h, double x0, double x1,
                                   double x2, double x3, double x4, double x5, double x6, double x7, double x8);
extern "C" double lazy_fixture_sum(int count, ...);
extern "C" int lazy_missing_function(int);

#define LAZY_FIXTURE_FUNCTIONS(X) X(fixture, lazy_fixture_mix) X(fixture, lazy_fixture_sum)
INKWAY_LAZY_LIBRARY(fixture, INKWAY_LAZY_FIXTURE, LAZY_FIXTURE_FUNCTIONS)

#define LAZY_ABSENT_FUNCTIONS(X) X(absent, lazy_missing_function)
INKWAY_LAZY_LIBRARY(absent, "libinkway-no-such-library.so.7", LAZY_ABSENT_FUNCTIONS)

namespace {

bool fixtureMapped() {
  void* h = dlopen(INKWAY_LAZY_FIXTURE, RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// The library is mapped by the first call, not at start, and every argument reaches it as passed: the opening
// stub keeps the argument registers, the stack arguments and the variadic register count.
TEST(LazyLibrary, OpensOnTheFirstCallAndPassesEveryArgument) {
  EXPECT_FALSE(fixtureMapped());
  const double expected = 1 + 2.0 * 2 + 3.0 * 3 + 4.0 * 4 + 5.0 * 5 + 6.0 * 6 + 7.0 * 7 + 8.0 * 8 + 0.5 * 1.5 +
                          0.25 * 2.5 + 0.125 * 3.5 + 4.5 * 10 + 5.5 * 100 + 6.5 * 1000 + 7.5 * 10000 + 8.5 * 100000 +
                          9.5 * 1000000;
  EXPECT_DOUBLE_EQ(lazy_fixture_mix(1, 2, 3, 4, 5, 6, 7, 8, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5), expected);
  EXPECT_TRUE(fixtureMapped());
  EXPECT_DOUBLE_EQ(lazy_fixture_sum(3, 0.5, 1.25, 2.0), 3.75);
  EXPECT_DOUBLE_EQ(lazy_fixture_mix(1, 2, 3, 4, 5, 6, 7, 8, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5), expected);
}

TEST(LazyLibraryDeathTest, ALibraryThatCannotBeOpenedEndsTheProgramNamingIt) {
  EXPECT_DEATH(lazy_missing_function(1), "cannot use libinkway-no-such-library.so.7");
}

}  // namespace
