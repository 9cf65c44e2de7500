/*
 * Builds the twenty host parameter rows once and looks rows up by ID. Rows go in host order: the
 * mode, then rate, depth and width for each chorus mode, then echo, output gain, the two cutoffs
 * and mix. Each conversion lambda captures its own copy of a text helper, so every row's
 * conversions hold their own state. table() keeps the rows in a function-local static, and find
 * scans those same rows.
 */
#include "plugin/processor/VelmoraParameters.h"

#include "plugin/processor/VelmoraParameterTexts.h"

namespace
{
// The skew that puts 3000 Hz at the middle of the cutoffs' travel.
constexpr float frequencySkew = 0.36427587f;

std::array<VelmoraParameterInfo, VelmoraParameters::count> buildTable()
{
    const Param100TextHelper percent;
    const DelayTextHelper delayText (minimumEchoSeconds);
    auto percentToText = [percent] (float v) { return percent.toText (v); };
    auto percentFromText = [percent] (const juce::String& t) { return percent.fromText (t); };
    const juce::NormalisableRange<float> hundred { 0.0f, 100.0f };
    const juce::NormalisableRange<float> frequency { 20.0f, 20000.0f, 0.0f, frequencySkew };

    std::array<VelmoraParameterInfo, VelmoraParameters::count> rows;
    size_t next = 0;
    // Each add fills the next slot, so next must end equal to the array size; the jassert checks
    // this in debug builds.
    auto add = [&rows, &next] (VelmoraParameterInfo info) { rows[next++] = std::move (info); };

    // The range runs 0..15 in steps of 1 although there are four modes; modeToText clamps, so 3
    // through 15 all show "Rand".
    add ({ "Mode", "Mode", {}, { 0.0f, 15.0f, 1.0f }, 0.0f, VelmoraTexts::modeToText, VelmoraTexts::modeFromText, VelmoraField::mode });

    for (int i = 0; i < numChorusModes; ++i)
    {
        const juce::String mode = chorusModeName (i);
        // IDs are made from the mode names, such as "RetroRate" or "DetuneDepth", so renaming a
        // mode in chorusModeNames renames its three IDs.
        add ({ mode + "Rate", mode + " Rate", "%", hundred, 50.0f, percentToText, percentFromText, VelmoraField::rate, i });
        // Only the Detune depth differs from its siblings: it shows cents.
        if (i == detuneModeIndex)
            add ({ mode + "Depth", mode + " Depth", "cents", hundred, 50.0f, PitchTextHelper::toText, PitchTextHelper::fromText,
                   VelmoraField::depth, i });
        else
            add ({ mode + "Depth", mode + " Depth", "%", hundred, 50.0f, percentToText, percentFromText, VelmoraField::depth, i });
        add ({ mode + "Width", mode + " Width", "%", hundred, 50.0f, percentToText, percentFromText, VelmoraField::width, i });
    }

    add ({ "EchoFeedback", "Echo Feedback", "%", hundred, 0.0f, percentToText, percentFromText, VelmoraField::echoFeedback });
    // Value 0 maps to the minimum echo time, shown as "0.1" ms; value 100 shows about 1000 ms.
    add ({ "EchoDelay", "Echo Delay", "ms", hundred, 0.0f, [delayText] (float v) { return delayText.toText (v); },
           [delayText] (const juce::String& t) { return delayText.fromText (t); }, VelmoraField::echoDelay });
    add ({ "EchoEnable",
           "Echo Enable",
           {},
           { 0.0f, 1.0f },
           1.0f,
           VelmoraTexts::echoEnableToText,
           VelmoraTexts::echoEnableFromText,
           VelmoraField::echoEnable });
    // Output gain is stored directly in decibels from -12 to 12, shown with two decimals and
    // parsed as a plain number.
    add ({ "OutputGain",
           "Output Gain",
           "dB",
           { -12.0f, 12.0f },
           0.0f,
           VelmoraTexts::twoDecimals,
           VelmoraTexts::parseNumber,
           VelmoraField::outputGain });
    // The cutoffs share one shape; their ID and display name are the same string.
    add ({ "Hipass", "Hipass", "Hz", frequency, 20.0f, VelmoraTexts::twoDecimals, VelmoraTexts::parseNumber, VelmoraField::hipass });
    // The defaults are the two ends of the frequency range: the high-pass sits at 20 Hz and the
    // low-pass at 20000 Hz.
    add ({ "Lowpass", "Lowpass", "Hz", frequency, 20000.0f, VelmoraTexts::twoDecimals, VelmoraTexts::parseNumber, VelmoraField::lowpass });
    add ({ "Mix", "Mix", "%", hundred, 50.0f, percentToText, percentFromText, VelmoraField::mix });

    jassert (next == rows.size());
    return rows;
}
} // namespace

const std::array<VelmoraParameterInfo, VelmoraParameters::count>& VelmoraParameters::table()
{
    // The first call builds the rows, C++ makes that initialisation happen once even across
    // threads, and every later call returns the same array.
    static const auto rows = buildTable();
    return rows;
}

const VelmoraParameterInfo* VelmoraParameters::find (const juce::String& id)
{
    // The search compares strings linearly across the twenty rows. It returns a pointer into the
    // static table, which stays valid for the rest of the process, or nullptr for an unknown ID.
    for (const auto& row : table())
        if (row.id == id)
            return &row;
    return nullptr;
}
