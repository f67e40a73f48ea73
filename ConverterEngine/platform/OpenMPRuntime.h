// How the OpenMP runtime (libgomp, used by libtorch and its convolution library, by
// Tesseract and by libvips) treats idle worker threads. libgomp reads its settings once,
// when it is loaded, before main() runs. By default an idle worker spins for some
// milliseconds after every parallel region: on a busy machine the spinning workers take
// the cores that the working ones wait for (conversions 10 to 30 times slower). Sleeping
// at once costs the other way: a model run is thousands of short parallel regions a few
// microseconds apart, and waking the workers for each one took a fifth of a conversion's
// CPU in the kernel and a quarter of its time on a quiet machine. So idle workers spin
// briefly (a fifth of a millisecond, enough to bridge the gaps inside one model run) and then
// sleep.
#pragma once

namespace ce::OpenMPRuntime {

// libgomp's spin count for idle workers before they sleep (its own estimate is some
// 100,000 spins a millisecond).
inline constexpr const char* briefSpinCount = "20000";

// Call first in main(), before any other thread starts. When OMP_WAIT_POLICY is not set,
// sets it to PASSIVE, sets GOMP_SPINCOUNT to briefSpinCount unless it is set, and runs
// the program again in place (same process, same arguments) so that the runtime starts
// with them. Returns when the policy was already set (a user's own choice stands) or when
// the program cannot be run again; then nothing else changes.
void ensurePassiveWait(char** argv);

// Whether idle OpenMP workers of this process sleep rather than spin on (OMP_WAIT_POLICY
// is PASSIVE).
bool passiveWait();

}  // namespace ce::OpenMPRuntime
