#include "platform/LibraryMessages.h"

#include <mutex>
#include <string>

#include <glib.h>
#include <leptonica/allheaders.h>

#include "core/Log.h"

namespace ce::LibraryMessages {

namespace {

void logLine(const char* library, const char* text) {
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) Log::info(Log::Category::engine, {library, ": ", Log::privateValue(std::move(line))});
}

void fromLeptonica(const char* text) { logLine("Leptonica", text); }

void fromGLib(const gchar* domain, GLogLevelFlags, const gchar* text, gpointer) {
    logLine(domain ? domain : "GLib", text);
}

}  // namespace

void routeToLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        leptSetStderrHandler(&fromLeptonica);
        // libvips warns in its own domain; GLib and GObject report misuse in theirs. Debug
        // and info messages stay with GLib, which prints them only when asked to.
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                                        G_LOG_LEVEL_MESSAGE | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        for (const char* domain : {"VIPS", "GLib", "GLib-GObject", "GModule"})
            g_log_set_handler(domain, levels, &fromGLib, nullptr);
    });
}

}  // namespace ce::LibraryMessages
