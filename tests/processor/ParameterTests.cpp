/*
 * Checks the parameter set both as a host sees it and as the processor reads it. Each check builds
 * its own instance. The helpers find a parameter by ID and set it from a plain value, converting
 * to the 0..1 range first, which is the path a host's automation takes. Tables drive the checks,
 * so a failure names the row's ID and value. The last check follows a change through to the
 * processor's atomic getters.
 */
#include "plugin/processor/VelmoraParameterTexts.h"
#include "plugin/processor/VelmoraProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Finds a parameter by ID in the value-tree state; the EXPECT prints the ID, so a mistyped row
// shows which one it was.
juce::RangedAudioParameter& param (VelmoraProcessor& p, const char* id)
{
    auto* r = p.getValueTreeState().getParameter (id);
    EXPECT_NE (r, nullptr) << id;
    return *r;
}

void setReal (VelmoraProcessor& p, const char* id, float value)
{
    auto& r = param (p, id);
    // Hosts work in normalised values, so the plain value goes through convertTo0to1 first;
    // setValueNotifyingHost then reaches the processor's listeners the way automation would.
    r.setValueNotifyingHost (r.convertTo0to1 (value));
}
} // namespace

TEST (Parameters, HostSeesTheTwentyInOrderWithRangesAndDefaults)
{
    struct Row
    {
        const char* id;
        const char* name;
        const char* label;
        float start, end, interval, skew, def;
        const char* defaultText;
    };
    // Rows follow the host-visible order, because the loop pairs rows[i] with params[i]; adding a
    // parameter shifts every later row. An interval of 0 means no snapping. The cutoffs' skew puts
    // 3000 Hz at the middle: log(0.5) / log((3000 - 20) / (20000 - 20)) = 0.3643.
    const Row rows[] = {
        { "Mode", "Mode", "", 0, 15, 1, 1, 0, "Retro" },
        { "RetroRate", "Retro Rate", "%", 0, 100, 0, 1, 50, "50.00" },
        { "RetroDepth", "Retro Depth", "%", 0, 100, 0, 1, 50, "50.00" },
        { "RetroWidth", "Retro Width", "%", 0, 100, 0, 1, 50, "50.00" },
        { "MultiRate", "Multi Rate", "%", 0, 100, 0, 1, 50, "50.00" },
        { "MultiDepth", "Multi Depth", "%", 0, 100, 0, 1, 50, "50.00" },
        { "MultiWidth", "Multi Width", "%", 0, 100, 0, 1, 50, "50.00" },
        { "DetuneRate", "Detune Rate", "%", 0, 100, 0, 1, 50, "50.00" },
        { "DetuneDepth", "Detune Depth", "cents", 0, 100, 0, 1, 50, "0.00" },
        { "DetuneWidth", "Detune Width", "%", 0, 100, 0, 1, 50, "50.00" },
        { "RandRate", "Rand Rate", "%", 0, 100, 0, 1, 50, "50.00" },
        { "RandDepth", "Rand Depth", "%", 0, 100, 0, 1, 50, "50.00" },
        { "RandWidth", "Rand Width", "%", 0, 100, 0, 1, 50, "50.00" },
        { "EchoFeedback", "Echo Feedback", "%", 0, 100, 0, 1, 0, "0.00" },
        { "EchoDelay", "Echo Delay", "ms", 0, 100, 0, 1, 0, "0.1" },
        { "EchoEnable", "Echo Enable", "", 0, 1, 0, 1, 1, "Enabled" },
        { "OutputGain", "Output Gain", "dB", -12, 12, 0, 1, 0, "0.00" },
        { "Hipass", "Hipass", "Hz", 20, 20000, 0, 0.36427587f, 20, "20.00" },
        { "Lowpass", "Lowpass", "Hz", 20, 20000, 0, 0.36427587f, 20000, "20000.00" },
        { "Mix", "Mix", "%", 0, 100, 0, 1, 50, "50.00" },
    };

    const auto pInstance = VelmoraProcessor::create();

    auto& p = *pInstance;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 20);

    for (int i = 0; i < 20; ++i)
    {
        const auto& row = rows[i];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (row.id);
        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getLabel(), row.label);
        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_EQ (range.interval, row.interval);
        EXPECT_FLOAT_EQ (range.skew, row.skew);
        // The default is stored normalised; converting it back compares it with the plain value in
        // the row.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.def);
        EXPECT_EQ (ranged->getCurrentValueAsText(), row.defaultText);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
    }
}

TEST (Parameters, ValueTexts)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Mode 7 and Mode 15 both read as Rand. DetuneDepth's 0..100 shows as -30..30 cents, so 25
    // reads -15.00. EchoDelay drops its decimal at 100 and above: 31.6 reads 100.0, 31.7 reads
    // 101.
    const Case cases[] = {
        { "Mode", 1, "Multi" },
        { "Mode", 2, "Detune" },
        { "Mode", 7, "Rand" },
        { "Mode", 15, "Rand" },
        { "DetuneDepth", 25, "-15.00" },
        { "DetuneDepth", 0, "-30.00" },
        { "DetuneDepth", 100, "30.00" },
        { "EchoDelay", 0, "0.1" },
        { "EchoDelay", 100, "1000" },
        { "EchoDelay", 31.6f, "100.0" },
        { "EchoDelay", 31.7f, "101" },
        { "EchoEnable", 0.5f, "Enabled" },
        { "EchoEnable", 0.49f, "Disabled" },
        { "OutputGain", -12, "-12.00" },
        { "Mix", 33.333f, "33.33" },
    };
    const auto pInstance = VelmoraProcessor::create();
    auto& p = *pInstance;
    for (const auto& c : cases)
    {
        auto& r = param (p, c.id);
        EXPECT_EQ (r.getText (r.convertTo0to1 (c.value), 100), c.text) << c.id << " " << c.value;
    }
}

TEST (Parameters, TextToValue)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    // Mode matches names by exact case: "retro" finds no name and, like "" and "rand", gives 3.
    // DetuneDepth takes cents: 10 cents is (10 + 30) / 60 of the range, 66.67. Out-of-range text
    // clamps ("150" and "1e999" give 100), text with no number gives 0, as "-nan" does, and a unit
    // after the number is skipped, so "1.5 kHz" reads as 1.5 Hz and clamps to Hipass's floor of
    // 20.
    const Case cases[] = {
        { "Mode", "Retro", 0 },
        { "Mode", "Multi", 1 },
        { "Mode", "Detune", 2 },
        { "Mode", "Rand", 3 },
        { "Mode", "rand", 3 },
        { "Mode", "retro", 3 },
        { "Mode", "", 3 },
        { "DetuneDepth", "10", 66.666664f },
        { "DetuneDepth", "-15cents", 25 },
        { "EchoDelay", "250ms", 49.99f },
        { "EchoDelay", "0.05", 0 },
        { "EchoDelay", "abc", 0 },
        { "EchoEnable", "Enabled", 1 },
        { "EchoEnable", "enabled", 0 },
        { "Mix", "70", 70 },
        { "Mix", "150", 100 },
        { "Mix", "  42.5 %", 42.5f },
        { "Mix", "abc", 0 },
        { "Mix", "1e999", 100 },
        { "Mix", "-nan", 0 },
        { "OutputGain", "-3.5dB", -3.5f },
        { "Hipass", "1.5 kHz", 20.0f },
    };
    const auto pInstance = VelmoraProcessor::create();
    auto& p = *pInstance;
    for (const auto& c : cases)
    {
        auto& r = param (p, c.id);
        EXPECT_NEAR (r.convertFrom0to1 (r.getValueForText (c.text)), c.value, 1.0e-3f) << c.id << " '" << c.text << "'";
    }

    // 3000 Hz sits at the middle of the frequency travel.
    auto& hipass = param (p, "Hipass");
    EXPECT_NEAR (hipass.convertTo0to1 (3000.0f), 0.5f, 1.0e-4f);
}

TEST (Parameters, ChangesReachTheAtomicFields)
{
    const auto pInstance = VelmoraProcessor::create();
    auto& p = *pInstance;
    // Defaults after registration.
    EXPECT_EQ (p.getModeIndex(), 0);
    EXPECT_TRUE (p.getEchoEnabled());
    // Mix 50 is an equal-power split: wet and dry are each sqrt(0.5), so their squares add to 1.
    EXPECT_FLOAT_EQ (p.getWetGain(), std::sqrt (0.5f));
    EXPECT_FLOAT_EQ (p.getDryGain(), std::sqrt (0.5f));
    EXPECT_FLOAT_EQ (p.getLowpassHz(), 20000.0f);
    // Rates and widths are read by algorithm index (Retro 0, Multi 1, Detune 2, Rand 3) as
    // fractions, so 50% reads 0.5.
    EXPECT_FLOAT_EQ (p.getRate (3), 0.5f);

    setReal (p, "Mode", 7);
    // A Mode value above 3 selects index 3, the same as its Rand text.
    EXPECT_EQ (p.getModeIndex(), 3);
    setReal (p, "Mix", 100);
    EXPECT_FLOAT_EQ (p.getWetGain(), 1.0f);
    EXPECT_FLOAT_EQ (p.getDryGain(), 0.0f);
    setReal (p, "Mix", 0);
    EXPECT_FLOAT_EQ (p.getWetGain(), 0.0f);
    EXPECT_FLOAT_EQ (p.getDryGain(), 1.0f);
    setReal (p, "OutputGain", -12);
    // -12 dB becomes the linear factor 10^(-12/20) = 0.25119.
    EXPECT_NEAR (p.getOutputGain(), 0.25119f, 1.0e-4f);
    setReal (p, "EchoEnable", 0.5f);
    EXPECT_FALSE (p.getEchoEnabled()); // needs more than 0.5
    setReal (p, "EchoDelay", 50);
    EXPECT_FLOAT_EQ (p.getEchoDelay(), 0.5f);
    setReal (p, "DetuneWidth", 20);
    EXPECT_FLOAT_EQ (p.getWidth (2), 0.2f);
    setReal (p, "Hipass", 3000);
    // The tolerance covers the float round trip through the skewed 0..1 range.
    EXPECT_NEAR (p.getHipassHz(), 3000.0f, 0.5f);
}
