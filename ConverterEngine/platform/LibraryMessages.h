// The messages libvips (through GLib) and Leptonica print on their own: warnings such as
// "Corrupt JPEG data" or Leptonica's "Error in ..." lines. They go to the engine's log
// (as private text, since they may name files), never to the terminal; what a user sees
// of a failure is the engine's own error. Safe from any thread.
#pragma once

namespace ce::LibraryMessages {

// Routes both libraries' messages into the log from now on (once; later calls do nothing).
// The platform code that starts either library calls it first.
void routeToLog();

}  // namespace ce::LibraryMessages
