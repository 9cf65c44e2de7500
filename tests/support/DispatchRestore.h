#pragma once

#include "plugin/dsp/CpuDispatch.h"

/** For tests that switch between the AVX2 and portable builds: lets AVX2 back in when the
    test ends, however it ends, so the tests after it run the build a host would. */
struct DispatchRestore
{
    DispatchRestore() = default;
    DispatchRestore (const DispatchRestore&) = delete;
    DispatchRestore& operator= (const DispatchRestore&) = delete;
    ~DispatchRestore() { CpuDispatch::avx2Allowed() = true; }
};
