#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The factory bank as LV2 presets. JUCE's Turtle step lists the host programs as presets
    that hold only a program number, and a program number names whatever file sits at that
    place in the list on the user's machine (user presets come first), so those entries are
    dropped; each factory preset is described instead with the whole plug-in state that
    loading it gives, which a host restores through the plug-in's state interface. */
namespace Lv2Presets
{
struct Preset
{
    juce::String bank; // empty for presets outside any bank (Init)
    juce::String name, description;
    juce::String state; // JUCE's LV2 state string: the host state in MemoryBlock base-64 form
};

/** A fresh plug-in instance, as the plug-in's entry point makes one, after loading the preset
    file: its description and host state. The file must lie in the instance's factory folder.
    False when the file does not load. Message thread. */
bool capture (const juce::File& presetFile, Preset& preset);

/** Writes the factory bank from its tables (see FactoryBank) into the shared product folder
    below the current data-folder root, which should be a scratch one (AppFolders), and
    captures every parameter preset in table order. Returns an empty string or a one-line
    reason. Message thread. */
juce::String captureFactoryBank (const juce::File& presetsTable, const juce::File& mappingsTable, std::vector<Preset>& presets);

/** Rewrites manifest.ttl without the presets in it and writes presets.ttl: the banks, one
    preset per entry (in that order) and the state property JUCE's wrapper stores under.
    Running it again on its own output gives the same files. Returns an empty string or a
    one-line reason. */
juce::String writeBundle (const juce::File& bundle, const juce::String& pluginUri, const std::vector<Preset>& presets);

/** The URI a preset is known by in hosts' sessions: it follows the bank and name only. */
juce::String presetUri (const juce::String& pluginUri, const Preset& preset);
} // namespace Lv2Presets
