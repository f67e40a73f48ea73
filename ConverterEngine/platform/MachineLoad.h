// How many threads a model run may use, from how busy other programs keep the machine.
// A model run splits its work over intra-op threads and meets at a barrier after every
// operation: on a quiet machine half the cores (two conversions at once fill it) make a
// run fastest, but beside other busy programs every barrier waits for the slowest of its
// threads to get a core, and a run on four threads took longer than one on a single
// thread. So the count follows the cores the rest of the machine leaves free, measured
// over the last tenth of a second or more: the machine's busy time from /proc/stat less
// this process's own CPU time.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace ce::MachineLoad {

// CPU seconds the whole machine and this process had spent busy at one moment.
struct Sample {
    std::chrono::steady_clock::time_point taken;
    double machineBusySeconds = 0;  // every core's user, system, interrupt and stolen time
    double processSeconds = 0;      // this process's user and system time
};

struct Options {
    int cores = 1;                          // processors of the machine
    int maxThreads = 1;                     // threads of a run on a quiet machine
    std::chrono::milliseconds minInterval{100};  // between two samples a count is measured over
};

// The machine's busy seconds from the text of /proc/stat (its first, "cpu" line), with
// the given clock ticks a second; nothing when that line cannot be read.
std::optional<double> busySeconds(std::string_view procStat, long ticksPerSecond);

// Threads for a run, from two samples: half the cores that other programs left idle
// between them, rounded, at least 1 and at most maxThreads. Samples closer than minInterval, or
// out of order, give maxThreads.
int threadsFor(const Sample& earlier, const Sample& later, const Options& options);

// The sample of this moment; nothing when /proc/stat cannot be read.
std::optional<Sample> now();

// Threads for a run starting now. Samples the machine at most every minInterval and
// keeps the count measured over the last interval in between; maxThreads until the
// first interval has passed or when the machine cannot be sampled. Safe from any
// thread: one mutex guards the last sample and count.
int threadsNow(const Options& options);

}  // namespace ce::MachineLoad
