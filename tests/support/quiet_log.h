#pragma once
// A log capture that also keeps standard error quiet while it lives, for tests that expect errors:
//
//   inkway_test::QuietLog log;        // captures every message, prints none
//   ... code that logs errors ...
//   EXPECT_TRUE(log.contains("..."));
//
// Standard error is back on when the last QuietLog goes away, however the test ends (a failed ASSERT returns from
// the test body early, which left the hand-written setLogToStderr(false) ... (true) pairs switched off).

#include "host/core/log.h"

namespace inkway_test {

class QuietLog : public host::LogCapture {
 public:
  QuietLog() {
    if (depth()++ == 0) host::setLogToStderr(false);
  }
  ~QuietLog() {
    if (--depth() == 0) host::setLogToStderr(true);
  }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

 private:
  static int& depth() {
    static int d = 0;
    return d;
  }
};

}  // namespace inkway_test
