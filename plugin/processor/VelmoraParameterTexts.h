#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The chorus modes by index; the index is what is stored, compared and used to pick an
    algorithm everywhere. */
inline constexpr std::array<const char*, 4> chorusModeNames { "Retro", "Multi", "Detune", "Rand" };
inline constexpr int numChorusModes = (int) chorusModeNames.size();
inline constexpr int detuneModeIndex = 2;

/** The shortest echo time, in seconds: Echo Delay 0. */
inline constexpr float minimumEchoSeconds = 0.0001f;

/** Mode index 0..3 to its name; "None" for anything else. */
juce::String chorusModeName (int index);

namespace VelmoraTexts
{
/** The leading decimal number of a text (leading blanks skipped); 0 when there is none. */
float parseNumber (const juce::String& text);

/** Two digits after the point, no unit. */
juce::String twoDecimals (float value);

juce::String modeToText (float value);
float modeFromText (const juce::String& text);

juce::String echoEnableToText (float value);
float echoEnableFromText (const juce::String& text);
} // namespace VelmoraTexts

/** Percent-style parameters shown through a display range. */
class Param100TextHelper
{
public:
    explicit Param100TextHelper (juce::NormalisableRange<float> displayRange = { 0.0f, 100.0f });
    juce::String toText (float value) const;
    float fromText (const juce::String& text) const;

private:
    juce::NormalisableRange<float> range;
};

/** Detune depth shown in cents: 0..100 maps to -30..+30. */
struct PitchTextHelper
{
    static juce::String toText (float value);
    static float fromText (const juce::String& text);
};

/** Echo delay shown in milliseconds on a square-law travel from the minimum delay. */
class DelayTextHelper
{
public:
    explicit DelayTextHelper (float minimumSeconds = 0.0001f) : minimum (minimumSeconds) {}
    juce::String toText (float value) const;
    float fromText (const juce::String& text) const;

private:
    float minimum;
};
