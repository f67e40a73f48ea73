// The application's side of batch-memory-benchmark: the real window (on Qt's offscreen
// platform) over the engine, the way a user works through a batch. Each round adds the files,
// converts them, selects every document in turn and shows each of its pages until its image is
// drawn, then clears the list; it prints resident memory after converting, after viewing and
// after Clear (right away and a second later).
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace ViewRounds {

struct Options {
    int rounds = 10;
    std::optional<std::filesystem::path> models;  // the models folder; the automatic one when none
};

// Runs the rounds; returns the process's exit code.
int run(int argc, char** argv, const std::vector<std::filesystem::path>& files, const Options& options);

}  // namespace ViewRounds
