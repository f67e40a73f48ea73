// Resident and anonymous resident memory of this process in MB, from /proc/self/status.
#pragma once

#include <fstream>
#include <string>

struct Resident {
    double total = 0;
    double anonymous = 0;

    static Resident now() {
        Resident r;
        std::ifstream status("/proc/self/status");
        std::string key;
        double kilobytes = 0;
        std::string unit;
        while (status >> key) {
            if (key == "VmRSS:" && status >> kilobytes >> unit) r.total = kilobytes / 1024.0;
            if (key == "RssAnon:" && status >> kilobytes >> unit) r.anonymous = kilobytes / 1024.0;
        }
        return r;
    }
};
