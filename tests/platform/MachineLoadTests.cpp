/*
 * Checks how MachineLoad turns processor counters into a thread count for this process. Two Sample
 * values taken an interval apart feed threadsFor, whose answer stays between 1 and
 * options.maxThreads and falls back to the maximum when counters went back, the interval is very
 * short or the samples are out of order. busySeconds reads the whole-machine cpu line in the
 * layout of Linux's /proc/stat, and now() samples the running machine.
 */
#include "platform/MachineLoad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using ce::MachineLoad::Sample;

struct ThreadsCase {
    std::string name;
    std::chrono::milliseconds interval;
    double machineBusy;  // seconds of the whole machine over the interval
    double processBusy;  // seconds of this process over the interval
    int expected;
};

class MachineLoadThreads : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(MachineLoadThreads, FollowTheCoresOtherProgramsLeaveIdle) {
    const ThreadsCase& c = GetParam();
    // Starting 10 s past the clock's epoch leaves room for the negative interval of
    // SamplesOutOfOrder.
    const auto start = std::chrono::steady_clock::time_point{} + 10s;
    const Sample earlier{start, 1000.0, 20.0};
    // Both samples share base counters, so later minus earlier is exactly machineBusy and
    // processBusy.
    const Sample later{start + c.interval, 1000.0 + c.machineBusy, 20.0 + c.processBusy};
    ce::MachineLoad::Options options;
    // Eight cores and a cap of four threads: every expected count lies between 1 and 4.
    options.cores = 8;
    options.maxThreads = 4;
    EXPECT_EQ(ce::MachineLoad::threadsFor(earlier, later, options), c.expected);
}

// Over one second of an 8-core machine.
INSTANTIATE_TEST_SUITE_P(
    Intervals, MachineLoadThreads,
    ::testing::Values(ThreadsCase{"QuietMachine", 1000ms, 0.2, 0.0, 4},
                      ThreadsCase{"OnlyThisProcessBusy", 1000ms, 6.0, 6.0, 4},
                      ThreadsCase{"HalfTheCoresTakenElsewhere", 1000ms, 4.5, 0.5, 2},
                      ThreadsCase{"EveryCoreTakenElsewhere", 1000ms, 8.0, 0.0, 1},
                      ThreadsCase{"MoreBusyThanTheMachineHas", 1000ms, 9.0, 0.5, 1},
                      ThreadsCase{"CountersThatWentBack", 1000ms, -3.0, 0.0, 4},
                      ThreadsCase{"TooShortAnIntervalToTell", 20ms, 0.16, 0.0, 4},
                      ThreadsCase{"SamplesOutOfOrder", -1000ms, 8.0, 0.0, 4}),
    [](const auto& info) { return info.param.name; });

// User 100, nice 20, system 30, irq 5, softirq 5 and steal 40 make 200 busy ticks; at 100 ticks a
// second that is 2.0 seconds.
TEST(MachineLoad, ReadsTheBusyTimeOfTheWholeMachine) {
    // user nice system idle iowait irq softirq steal guest guest_nice: idle and iowait are
    // not busy, guest time is already part of user time.
    EXPECT_EQ(ce::MachineLoad::busySeconds("cpu  100 20 30 5000 40 5 5 40 70 0\ncpu0 1 2 3 4 5 6 7 8 9 0\n", 100),
              std::optional<double>(2.0));
    EXPECT_EQ(ce::MachineLoad::busySeconds("cpu 200 0 0 1 1 0 0 0\n", 100), std::optional<double>(2.0));
    // A per-core line alone, fewer than eight fields, letters, or no cpu line at all give no
    // reading.
    for (const char* unreadable : {"", "cpu0 1 2 3 4 5 6 7 8\n", "cpu  1 2 3\n", "cpu  a b c d e f g h\n", "intr 5\n"}) {
        EXPECT_EQ(ce::MachineLoad::busySeconds(unreadable, 100), std::nullopt) << unreadable;
    }
    // Zero ticks per second gives no reading instead of a division by zero.
    EXPECT_EQ(ce::MachineLoad::busySeconds("cpu  100 20 30 5000 40 5 5 40\n", 0), std::nullopt);
}

// Reads the live machine, so only the signs of its counters can be checked.
TEST(MachineLoad, ThisMachineCanBeSampled) {
    const std::optional<Sample> sample = ce::MachineLoad::now();
    ASSERT_TRUE(sample.has_value());
    EXPECT_GT(sample->machineBusySeconds, 0);
    EXPECT_GE(sample->processSeconds, 0);
}

}  // namespace
