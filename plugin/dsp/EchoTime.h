#pragma once

#include "plugin/dsp/EchoDelayLine.h"

#include <cmath>

/** The echo time for the 0..1 Echo Delay control: a square law from 0.1 ms at 0 to
    1000.1 ms at 1, so the short slap-backs get most of the travel. */
namespace EchoTime
{
/** Seconds. Float on the audio path; the renderer asks in double. */
template<typename Float>
constexpr Float seconds (Float control) noexcept
{
    return control * control + Float (0.0001);
}

/** Whole samples (halves to even), limited to what the echo line holds. */
inline float samples (float control, float sampleRate) noexcept
{
    return juce::jlimit (0.0f, (float) EchoDelayLine::capacity, std::nearbyint (seconds (control) * sampleRate));
}
} // namespace EchoTime
