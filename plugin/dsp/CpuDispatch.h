#pragma once

/** Two builds of a hot function, one chosen at run time: the portable x86-64 one (SSE2)
    and one for AVX2. AVX2 alone brings no FMA, and the compiler never fuses a multiply and
    an add without it, so both builds round every operation alike and give the same bits:
    the choice is about speed only. Elsewhere there is one build. */
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && ! defined(__AVX2__)
#define VELMORA_CPU_DISPATCH 1
#define VELMORA_TARGET_AVX2 __attribute__ ((target ("avx2")))
#else
#define VELMORA_CPU_DISPATCH 0
#define VELMORA_TARGET_AVX2
#endif

#include <atomic>

namespace CpuDispatch
{
/** Tests turn the AVX2 builds off to pin the portable ones too. Any thread. */
inline std::atomic<bool>& avx2Allowed() noexcept
{
    static std::atomic<bool> allowed { true };
    return allowed;
}

/** True where the AVX2 builds run. Any thread; a load and a test, no lock (the processor's
    features are read once, when the library loads). */
inline bool useAvx2() noexcept
{
#if VELMORA_CPU_DISPATCH
    return __builtin_cpu_supports ("avx2") && avx2Allowed().load (std::memory_order_relaxed);
#else
    return false;
#endif
}
} // namespace CpuDispatch
