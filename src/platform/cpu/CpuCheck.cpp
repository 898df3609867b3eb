/*
 * Reports whether the processor has SSE and SSE2, and tells the user on stderr and in an SDL
 * message box when it does not.
 */
#include "platform/cpu/CpuCheck.h"

#include <SDL2/SDL.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cstdio>

namespace tarnwick {

bool cpuHasSse2() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned int highestLeaf = 0;
    unsigned int ebx = 0;
    unsigned int ecx = 0;
    unsigned int edx = 0;
    // Leaf 1 holds the feature bits, so the highest leaf that leaf 0 reports must be at least 1.
    if (!__get_cpuid(0, &highestLeaf, &ebx, &ecx, &edx) || highestLeaf < 1) return false;
    unsigned int eax = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (edx & bit_SSE) != 0 && (edx & bit_SSE2) != 0;
#else
    // SSE is an x86 matter; a build for another processor has what it needs.
    return true;
#endif
}

void reportCpuNotCapable() {
    const char* message = "Sorry, your cpu is not cappable to run this demo.";
    std::fprintf(stderr, "%s\n", message);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message, nullptr);
}

}  // namespace tarnwick
