#pragma once

#include <juce_core/juce_core.h>

/** Where Width puts each side of an algorithm's wet output. A side at angle θ reaches the
    left output with cos θ and the right one with sin θ: at width 0 both sides sit in the
    centre (π/4), at width 1 each stays on its own channel. */
namespace PanAngle
{
/** The left side's angle; algorithms with one voice per side mirror it for the right side
    by swapping the two gains. */
inline float left (float width) noexcept { return (0.5f - 0.5f * width) * juce::MathConstants<float>::halfPi; }

inline float right (float width) noexcept { return (0.5f + 0.5f * width) * juce::MathConstants<float>::halfPi; }
} // namespace PanAngle
