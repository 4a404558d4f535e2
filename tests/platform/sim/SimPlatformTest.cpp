// SPDX-License-Identifier: GPL-2.0-or-later
// The simulated platform keeps the promise of every platform: a wait never
// throws. A script that fails (the game waits for a key none will press,
// virtual time runs past the limit) ends the game as a display that went
// away would, and the failure is kept for the test and reported unless the
// test expects it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimPlatform.h"

namespace kavrek {
namespace {

std::vector<std::string> reports;

// While it lives, failures go to `reports` instead of failing the test.
struct CatchReports {
  CatchReports() {
    reports.clear();
    SimPlatform::setReporter([](const std::string& r) { reports.push_back(r); });
  }
  ~CatchReports() {
    SimPlatform::setReporter([](const std::string& r) { ADD_FAILURE() << r; });
  }
};

struct FailureCase {
  const char* name;
  Nanos deadline;   // of the wait (from the start; kForever: no deadline)
  Nanos timeLimit;  // from the start
  SimFailure expected;
  SimFailure failure;
  bool reported;
  const char* report;  // the start of the report
};

class SimFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SimFailures, AFailedScriptEndsTheWaitAndIsKept) {
  const FailureCase& c = GetParam();
  CatchReports caught;
  SimPlatform sim;
  const Nanos start = sim.now();
  sim.setTimeLimit(start + c.timeLimit);
  sim.expectFailure(c.expected);
  std::vector<KeyEvent> keys;
  const Nanos deadline = c.deadline == kForever ? kForever : start + c.deadline;
  EXPECT_FALSE(sim.wait(deadline, keys));
  EXPECT_EQ(sim.failure(), c.failure);
  EXPECT_EQ(sim.failureReport().rfind(c.report, 0), 0u) << sim.failureReport();
  EXPECT_EQ(reports.size(), c.reported ? 1u : 0u);
  // Every later wait reports the end too, even one that would return at once.
  EXPECT_FALSE(sim.wait(sim.now(), keys));
  EXPECT_TRUE(keys.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, SimFailures,
                         ::testing::Values(FailureCase{"StallNobodyExpected", kForever, kSecond,
                                                       SimFailure::kNone, SimFailure::kStalled, true,
                                                       "the game waits for a key and none is scheduled"},
                                           FailureCase{"StallExpected", kForever, kSecond,
                                                       SimFailure::kStalled, SimFailure::kStalled, false,
                                                       "the game waits for a key and none is scheduled"},
                                           FailureCase{"TimeLimitNobodyExpected", 2 * kSecond, kSecond,
                                                       SimFailure::kNone, SimFailure::kTimeLimit, true,
                                                       "virtual time limit passed"},
                                           FailureCase{"TimeLimitWhileAStallWasExpected", 2 * kSecond,
                                                       kSecond, SimFailure::kStalled, SimFailure::kTimeLimit,
                                                       true, "virtual time limit passed"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SimWait, AWaitWithinTheScriptReturnsTheKeys) {
  CatchReports caught;
  SimPlatform sim;
  sim.press("a", 5 * kMillis);
  std::vector<KeyEvent> keys;
  EXPECT_TRUE(sim.wait(kForever, keys));
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].code, "a");
  EXPECT_EQ(sim.failure(), SimFailure::kNone);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace kavrek
