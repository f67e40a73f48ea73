/*
 * Finds the model folders named by environment variables and loads a model by name through a
 * ModelRuntime. A compiled .mlmodelc in the directory is loaded as it stands; otherwise the
 * .mlpackage is compiled into a per-user cache. The cache entry's name carries a fingerprint of
 * the package's path and of each entry's relative name, size and time, so a changed package gets a
 * new entry. Compilation writes into a uniquely named temporary folder that is then renamed onto
 * the target, so a process never loads a half-written compilation.
 */
#include "models/ModelStore.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/EngineError.h"

namespace ce::ModelStore {

namespace {

// An unset variable and an empty one both give an empty string.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// HOME first, then the password database, then the temporary directory, so some folder is always
// returned.
std::filesystem::path homeFolder() {
    if (std::string home = environment("HOME"); !home.empty()) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return std::filesystem::temp_directory_path();
}

// Only "~" alone or a leading "~/" is expanded; "~user" and other paths pass through unchanged.
std::filesystem::path expandingTilde(const std::string& path) {
    if (path == "~") return homeFolder();
    if (path.starts_with("~/")) return homeFolder() / path.substr(2);
    return path;
}

std::filesystem::path uniqueTemporaryFolder(const std::filesystem::path& cacheFolder, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    // The process id, the per-process counter and a random number together keep concurrent threads
    // and processes from picking the same temporary folder in the shared cache.
    return cacheFolder / ("." + name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                          std::to_string(random()) + ".tmp");
}

std::filesystem::path compileIntoCache(const std::string& name, const std::filesystem::path& package,
                                       const std::filesystem::path& cacheFolder,
                                       const std::filesystem::path& target, const ModelRuntime& runtime) {
    std::filesystem::create_directories(cacheFolder);
    const std::filesystem::path temporary = uniqueTemporaryFolder(cacheFolder, name);
    std::error_code ignored;
    try {
        // If compilation throws, its partial output is removed and the exception is passed on.
        runtime.compile(package, temporary);
    } catch (...) {
        std::filesystem::remove_all(temporary, ignored);
        throw;
    }
    std::error_code renameError;
    // The rename fails when the target already exists as a non-empty folder, so losing a race ends
    // with the other process's compilation kept.
    std::filesystem::rename(temporary, target, renameError);
    if (renameError) {
        std::filesystem::remove_all(temporary, ignored);
        // Another process may have put its compilation of the same package in place first.
        if (!std::filesystem::exists(target, ignored)) {
            throw std::filesystem::filesystem_error("cannot move the compiled model into the cache", temporary,
                                                    target, renameError);
        }
    }
    return target;
}

// 64-bit FNV-1a, fed piece by piece: small, stable across builds and platforms.
class Fingerprint {
public:
    void add(std::string_view bytes) {
        for (const char c : bytes) {
            hash_ ^= static_cast<unsigned char>(c);
            hash_ *= 0x100000001b3ULL;
        }
        hash_ ^= 0xff;  // ends the piece, so "ab" + "c" and "a" + "bc" differ
        hash_ *= 0x100000001b3ULL;
    }
    // Numbers are added as decimal text, each as its own piece.
    void add(long long value) { add(std::to_string(value)); }
    std::string hex() const {
        char text[17];
        // Sixteen hex digits and the terminator fill the 17-character buffer.
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Size and modification time in nanoseconds; zeros when the entry cannot be read.
std::pair<long long, long long> sizeAndTime(const std::filesystem::path& path) {
    struct stat status {};
    // An unreadable entry still adds its name, with size and time zero.
    if (::stat(path.c_str(), &status) != 0) return {0, 0};
    return {static_cast<long long>(status.st_size),
            static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000LL + status.st_mtim.tv_nsec};
}

}  // namespace

std::string compiledName(const std::string& name, const std::filesystem::path& package) {
    std::error_code ignored;
    // A canonical path makes the same package reached by different relative paths give the same
    // name; an absolute path is used if that fails.
    std::filesystem::path absolute = std::filesystem::weakly_canonical(package, ignored);
    if (absolute.empty()) absolute = std::filesystem::absolute(package, ignored);
    Fingerprint fingerprint;
    fingerprint.add(absolute.string());
    std::vector<std::filesystem::path> entries{package};
    std::error_code walkError;
    // The walk stops at its first error, and the entries gathered so far are still fingerprinted.
    for (std::filesystem::recursive_directory_iterator it(package, walkError), end; !walkError && it != end;
         it.increment(walkError)) {
        entries.push_back(it->path());
    }
    // Sorting makes the fingerprint independent of directory iteration order.
    std::sort(entries.begin(), entries.end());
    for (const std::filesystem::path& entry : entries) {
        const auto [size, time] = sizeAndTime(entry);
        // The package itself appears as ".", its entries by paths relative to it.
        fingerprint.add(entry.lexically_relative(package).generic_string());
        fingerprint.add(size);
        fingerprint.add(time);
    }
    // For a model "layout" whose package time is 1234 seconds, this gives "layout-1234-" followed
    // by sixteen hex digits and ".mlmodelc".
    return name + "-" + std::to_string(modificationTime(package)) + "-" + fingerprint.hex() + ".mlmodelc";
}

std::filesystem::path defaultDirectory() {
    // Set, even to an empty value, either variable is used as it stands: CONVERTER_MODELS
    // names the models folder, RODUZEZ_AZED the folder that holds "models".
    if (const char* models = std::getenv("CONVERTER_MODELS")) return expandingTilde(models);
    const char* base = std::getenv("RODUZEZ_AZED");
    return expandingTilde(base ? base : "~/roduzez-azed") / "models";
}

std::filesystem::path cacheDirectory() {
    // A relative XDG_CACHE_HOME is ignored in favour of the home folder's ".cache".
    std::filesystem::path base = environment("XDG_CACHE_HOME");
    if (base.empty() || !base.is_absolute()) base = homeFolder() / ".cache";
    return base / "ConverterEngine" / "models";
}

long long modificationTime(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    const double seconds = static_cast<double>(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec / 1e9;
    // Truncated to whole seconds; a path that cannot be read gives 0.
    return static_cast<long long>(std::trunc(seconds));
}

std::shared_ptr<const Model> load(const std::string& name, const std::filesystem::path& directory,
                                  ComputeUnits computeUnits, const ModelRuntime& runtime) {
    std::error_code ignored;
    const std::filesystem::path compiled = directory / (name + ".mlmodelc");
    // A compiled model beside the package takes precedence and is never copied into the cache.
    if (std::filesystem::exists(compiled, ignored)) return runtime.load(name, compiled, computeUnits);

    const std::filesystem::path package = directory / (name + ".mlpackage");
    if (!std::filesystem::exists(package, ignored)) throw EngineError::modelMissing(package.string());

    const std::filesystem::path cacheFolder = cacheDirectory();
    const std::filesystem::path target = cacheFolder / compiledName(name, package);
    // A compilation cached by an earlier run of the same package is reused.
    if (std::filesystem::exists(target, ignored)) {
        try {
            return runtime.load(name, target, computeUnits);
        } catch (const ModelRuntimeError&) {
            // A broken cached compilation: drop it and compile the package once more.
            std::filesystem::remove_all(target, ignored);
        }
    }
    // Errors from compiling, moving, or loading the fresh compilation reach the caller.
    return runtime.load(name, compileIntoCache(name, package, cacheFolder, target, runtime), computeUnits);
}

}  // namespace ce::ModelStore
