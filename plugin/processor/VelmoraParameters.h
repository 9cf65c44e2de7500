#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

/** The processor field a parameter feeds. */
enum class VelmoraField
{
    mode,
    rate,
    depth,
    width,
    echoFeedback,
    echoDelay,
    echoEnable,
    outputGain,
    hipass,
    lowpass,
    mix
};

/** One host parameter, declared once: the processor creates it from this row, binds its
    field from it, and the renderer and the editor describe it from it. */
struct VelmoraParameterInfo
{
    juce::String id, name, label;
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;
    std::function<juce::String (float)> toText;
    std::function<float (const juce::String&)> fromText;
    VelmoraField field = VelmoraField::mode;
    /** The chorus mode a per-mode row belongs to; -1 for the shared rows. */
    int modeSlot = -1;
};

namespace VelmoraParameters
{
constexpr int count = 20;
/** Every parameter carries this version hint; IDs and their order never change once released. */
constexpr int versionHint = 1;

/** The twenty rows in host order. Built once; any thread after that. */
const std::array<VelmoraParameterInfo, count>& table();

/** The row of an ID, or null. */
const VelmoraParameterInfo* find (const juce::String& id);
} // namespace VelmoraParameters
