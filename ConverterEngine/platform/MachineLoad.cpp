/*
 * Works out how many threads a model run may use from how busy the rest of the machine is.
 * busySeconds reads the machine's busy CPU seconds from the first line of /proc/stat, now pairs
 * that with this process's CPU time and a steady-clock stamp, and threadsFor turns two such
 * samples into a count. threadsNow keeps the last sample and count in statics under one mutex and
 * takes a fresh sample at most once per minInterval.
 */
#include "platform/MachineLoad.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>

#include <unistd.h>

namespace ce::MachineLoad {

std::optional<double> busySeconds(std::string_view procStat, long ticksPerSecond) {
    if (ticksPerSecond <= 0) return std::nullopt;
    const std::string_view line = procStat.substr(0, procStat.find('\n'));
    if (!line.starts_with("cpu ")) return std::nullopt;
    // user nice system idle iowait irq softirq steal [guest guest_nice]: guest time is
    // already counted in user time, idle and iowait are not busy.
    std::array<unsigned long long, 8> fields{};
    // Starts just past "cpu"; the loop skips the spaces before each number.
    std::size_t position = 3;
    for (auto& field : fields) {
        while (position < line.size() && line[position] == ' ') ++position;
        // A line with fewer than eight numbers fails here, so the whole line is rejected.
        const auto [end, error] = std::from_chars(line.data() + position, line.data() + line.size(), field);
        if (error != std::errc()) return std::nullopt;
        position = static_cast<std::size_t>(end - line.data());
    }
    const unsigned long long busy = fields[0] + fields[1] + fields[2] + fields[5] + fields[6] + fields[7];
    return static_cast<double>(busy) / static_cast<double>(ticksPerSecond);
}

int threadsFor(const Sample& earlier, const Sample& later, const Options& options) {
    const int maxThreads = std::max(1, options.maxThreads);
    const double wall = std::chrono::duration<double>(later.taken - earlier.taken).count();
    // The negated comparison also catches a NaN wall time.
    if (!(wall > 0) || later.taken - earlier.taken < options.minInterval) return maxThreads;
    const double others = (later.machineBusySeconds - earlier.machineBusySeconds) -
                          (later.processSeconds - earlier.processSeconds);
    const double busyCores = std::max(0.0, others / wall);
    const double idleCores = std::max(0.0, options.cores - busyCores);
    // Example: 8 cores, 4 busy seconds of others over 1 s of wall time gives 4 idle cores and 2
    // threads.
    const auto half = static_cast<int>(std::lround(idleCores / 2));
    return std::clamp(half, 1, maxThreads);
}

std::optional<Sample> now() {
    std::ifstream file("/proc/stat");
    if (!file) return std::nullopt;
    std::string first;
    std::getline(file, first);
    // sysconf returns -1 on failure, which busySeconds rejects as a tick rate of zero or less.
    const std::optional<double> machine = busySeconds(first, sysconf(_SC_CLK_TCK));
    if (!machine) return std::nullopt;
    timespec process{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process) != 0) return std::nullopt;
    return Sample{std::chrono::steady_clock::now(), *machine,
                  static_cast<double>(process.tv_sec) + static_cast<double>(process.tv_nsec) * 1e-9};
}

int threadsNow(const Options& options) {
    static std::mutex mutex;
    static std::optional<Sample> last;  // guarded by mutex
    static std::optional<int> threads;  // guarded by mutex; measured over the interval before last
    const int quiet = std::max(1, options.maxThreads);
    const auto taken = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex);
    // Inside the interval the stored count is reused and /proc/stat is not read.
    if (last && taken - last->taken < options.minInterval) return threads.value_or(quiet);
    const std::optional<Sample> sample = now();
    // A failed sample leaves the last sample in place and gives maxThreads, not the stored count.
    if (!sample) return quiet;
    // The first sample only sets the baseline, so a count exists from the second one on.
    if (last) threads = threadsFor(*last, *sample, options);
    last = sample;
    return threads.value_or(quiet);
}

}  // namespace ce::MachineLoad
