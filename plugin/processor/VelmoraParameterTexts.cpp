/*
 * Converts chorus parameter values to the texts hosts and editors show, and back again, for mode
 * names, the echo switch, and percent, cent and millisecond readouts. Each helper pairs a toText
 * with a fromText. Every fromText that reads numbers goes through parseNumber, which gives 0 for
 * text that doesn't start like a number and limits results to the float range.
 */
#include "plugin/processor/VelmoraParameterTexts.h"

#include "halvex/state/UntrustedNumber.h"

#include <cmath>

juce::String chorusModeName (int index)
{
    // Indices outside 0..3, such as -1 or 4, give "None" instead of reading outside the name
    // array.
    return juce::isPositiveAndBelow (index, numChorusModes) ? chorusModeNames[(size_t) index] : "None";
}

namespace VelmoraTexts
{
float parseNumber (const juce::String& text)
{
    const auto t = text.trimStart();
    const auto p = t.getCharPointer();
    // Only a text that starts like a number is read; getFloatValue would also read "inf"/"nan".
    const auto first = *p;
    const auto second = *(p + 1);
    const bool startsNumeric =
        juce::CharacterFunctions::isDigit (first)
        || ((first == '-' || first == '+' || first == '.') && (juce::CharacterFunctions::isDigit (second) || second == '.'));
    if (! startsNumeric)
        return 0.0f;
    // Not JUCE's reader: its exponent overflows on hosts' texts like "1e99999999999".
    const double v = halvex::UntrustedNumber::read (t);
    if (std::isnan (v))
        return 0.0f;
    // NaN has already become 0; magnitudes beyond float range saturate to plus or minus the
    // largest float instead of turning into infinity.
    return (float) juce::jlimit ((double) -std::numeric_limits<float>::max(), (double) std::numeric_limits<float>::max(), v);
}

juce::String twoDecimals (float value) { return juce::String (value, 2); }

// The value is rounded to the nearest index and clamped, so 2.6 shows "Detune" and 15 shows
// "Rand".
juce::String modeToText (float value) { return chorusModeName (juce::jlimit (0, numChorusModes - 1, (int) std::nearbyint (value))); }

float modeFromText (const juce::String& text)
{
    // Exact and case-sensitive; any other text, "Rand" included, is the last mode.
    for (int i = 0; i < numChorusModes - 1; ++i)
        if (text == chorusModeNames[(size_t) i])
            return (float) i;
    return (float) (numChorusModes - 1);
}

juce::String echoEnableToText (float value) { return value < 0.5f ? "Disabled" : "Enabled"; }

float echoEnableFromText (const juce::String& text) { return text == "Enabled" ? 1.0f : 0.0f; }
} // namespace VelmoraTexts

Param100TextHelper::Param100TextHelper (juce::NormalisableRange<float> displayRange) : range (displayRange) {}

juce::String Param100TextHelper::toText (float value) const
{
    // The stored 0..100 value is read as a proportion of the display range: 50 with the default
    // 0..100 range shows "50.00".
    return VelmoraTexts::twoDecimals (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value / 100.0f)));
}

float Param100TextHelper::fromText (const juce::String& text) const
{
    const float number = VelmoraTexts::parseNumber (text);
    // Typed numbers are clamped to the display range before conversion, so an entry above the
    // range lands on the top end, stored as 100.
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (juce::jlimit (range.start, range.end, number))) * 100.0f;
}

// A value of 0 shows -30.00, 50 shows 0.00 and 100 shows 30.00 cents; fromText inverts this
// without clamping.
juce::String PitchTextHelper::toText (float value) { return VelmoraTexts::twoDecimals ((value / 50.0f - 1.0f) * 30.0f); }

float PitchTextHelper::fromText (const juce::String& text) { return (VelmoraTexts::parseNumber (text) / 30.0f + 1.0f) * 50.0f; }

juce::String DelayTextHelper::toText (float value) const
{
    const float proportion = value / 100.0f;
    // A square law: with the default minimum, value 50 gives (0.25 + 0.0001) * 1000 = 250.1 ms,
    // shown as "250", and value 5 gives 2.6 ms, shown with one decimal.
    const float ms = (proportion * proportion + minimum) * 1000.0f;
    if (ms < 100.0f)
        return juce::String (ms, 1);
    return juce::String ((int) std::nearbyint (ms));
}

float DelayTextHelper::fromText (const juce::String& text) const
{
    const float argument = VelmoraTexts::parseNumber (text) * 0.001f - minimum;
    // Below the minimum delay there is no square root: the travel's start.
    if (! (argument > 0.0f))
        return 0.0f;
    // Inverts toText: "250.1" gives sqrt(0.2501 - 0.0001) * 100 = 50.
    return std::sqrt (argument) * 100.0f;
}
