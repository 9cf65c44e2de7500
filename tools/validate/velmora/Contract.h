#pragma once

// Velmora's contract with its hosts, as the checks hold it to it: the twenty parameters and
// their plain ranges, and the product's own document inside a saved host state.
#include "tools/validate/harness/Battery.h"

#include <map>
#include <memory>
#include <vector>

namespace Validate
{
/** The product's parameters as a host sees them, by the product's IDs (the display names
    without spaces; the describe checks confirm both formats agree on that). */
class Parameters
{
public:
    explicit Parameters (juce::AudioPluginInstance&);

    juce::AudioProcessorParameter& operator[] (const juce::String& id) const;
    const std::vector<juce::AudioProcessorParameter*>& all() const noexcept { return list; }
    juce::String idOf (const juce::AudioProcessorParameter&) const;

    /** Sets a parameter whose range is linear (all but the two filter frequencies) by its
        plain value; both formats then mean the same by the normalised value. */
    void setPlain (const juce::String& id, float plain) const;

private:
    std::vector<juce::AudioProcessorParameter*> list;
};

/** The twenty IDs in the order a VST3 host lists them, with their plain ranges. */
struct ParameterInfo
{
    const char* id;
    float start, end;
};
extern const ParameterInfo parameterTable[20];
const ParameterInfo& infoFor (const juce::String& id);

/** The product's own document inside a saved host state, or nullptr. */
std::unique_ptr<juce::XmlElement> productDocument (Format, const juce::MemoryBlock& state);

/** The product's stored plain value of each parameter, from its saved document. */
std::map<juce::String, double> storedValues (Format, juce::AudioPluginInstance&);
} // namespace Validate
