#include "platform/Vips.h"

#include <mutex>

#include "platform/LibraryMessages.h"

namespace ce::vips {

bool ready() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        LibraryMessages::routeToLog();
        started = vips_init("ConverterEngine") == 0;
        if (started) {
            // Decoded frames are used once; libvips' operation cache would only hold memory.
            vips_cache_set_max(0);
            vips_cache_set_max_mem(0);
            vips_cache_set_max_files(0);
            // Each pipeline runs on the thread that asks for its pixels. With worker
            // threads, whether a decoding error reached the result depended on timing: a
            // damaged file converted in some runs and not in others. Pages and documents
            // are converted in parallel already.
            vips_concurrency_set(1);
        }
    });
    return started;
}

}  // namespace ce::vips
