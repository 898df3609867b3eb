// CpuCheck: whether this processor has the vector instructions the program
// needs, and how the refusal to run without them reaches the user.
#pragma once

namespace tarnwick {

// CPUID leaf 0 must offer leaf 1, and leaf 1 must report both SSE (EDX bit
// 25) and SSE2 (EDX bit 26).
bool cpuHasSse2();

// "Sorry, your cpu is not cappable to run this demo." on stderr and in an
// error message box captioned "Error", which waits for the user. Without a
// display there is no box, and only stderr says it.
void reportCpuNotCapable();

}  // namespace tarnwick
