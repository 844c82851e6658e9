// The shared test helpers: a quiet log gives standard error back however the test ends, and started programs get
// their arguments exactly as given (no shell in between).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "host/core/log.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/process.h"
#include "tests/support/quiet_log.h"

namespace {

void failWhileQuiet() {
  inkway_test::QuietLog log;
  host::logError("said while quiet");
  ASSERT_TRUE(log.contains("said while quiet"));
  FAIL() << "failing on purpose";
}

TEST(QuietLog, StandardErrorComesBackWhenAnAssertionEndsTheTestEarly) {
  testing::internal::CaptureStderr();
  EXPECT_FATAL_FAILURE(failWhileQuiet(), "failing on purpose");
  host::logError("said afterwards");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("said while quiet"), std::string::npos) << err;
  EXPECT_NE(err.find("said afterwards"), std::string::npos) << err;
}

TEST(QuietLog, NestedGuardsStayQuietUntilTheOuterOneGoes) {
  testing::internal::CaptureStderr();
  {
    inkway_test::QuietLog outer;
    { inkway_test::QuietLog inner; }
    host::logError("after the inner guard");
    EXPECT_TRUE(outer.contains("after the inner guard"));
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("after the inner guard"), std::string::npos) << err;
}

TEST(RunProgram, ArgumentsArriveAsGivenAndTheExitStatusComesBack) {
  inkway_test::TempDir dir;
  const std::string odd = dir / "it's a \"file\" with $HOME; `and` spaces";
  std::string out;
  EXPECT_EQ(inkway_test::runProgramCapturing({"sh", "-c", "printf '%s|' \"$@\"; exit 3", "sh", odd, ""}, out), 3);
  EXPECT_EQ(out, odd + "||");
  EXPECT_EQ(inkway_test::runProgram({"sh", "-c", "kill -9 $$"}), -1);  // killed: no exit status
  EXPECT_EQ(inkway_test::runProgram({dir / "no-such-program"}), -1);   // cannot start
  EXPECT_EQ(inkway_test::runProgram({"sh", "-c", "echo to-file; echo to-err >&2"}, {dir / "o", dir / "e"}), 0);
  EXPECT_EQ(inkway_test::readText(dir / "o"), "to-file\n");
  EXPECT_EQ(inkway_test::readText(dir / "e"), "to-err\n");
}

}  // namespace
