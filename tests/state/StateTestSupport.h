/*
 * Shared fixture for state tests: each test gets its own folder root, and helpers round-trip a
 * processor's state through the binary block a host would store. The helpers save the state, read
 * it back as XML and feed XML in again through setStateInformation. Preset helpers point at the
 * presets folders under the user and shared roots and write minimal preset files with a PARAMS
 * element, so a test can stage files before a manager scans them. RecordingPresetListener turns
 * each preset manager callback into a short string, so a test can compare the whole sequence of
 * notifications as one StringArray.
 */
#pragma once

#include "halvex/state/SafeXml.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

/** A fresh folder root per test, and product instances made the way the plug-in entry
    point makes them. */
class StateTest : public ::testing::Test
{
protected:
    /* As a member it lives exactly as long as the fixture object, which gtest creates anew for
       each test. */
    ScopedFolderRoot folders;

    static std::unique_ptr<VelmoraProcessor> makeInstance() { return VelmoraProcessor::create(); }

    /* Returns the value in the parameter's own range: getValue() is normalised to 0..1 and
       convertFrom0to1 maps it back, e.g. a 0..100 parameter stored at 0.7 reads 70. The id must
       name a parameter of the tree state. */
    static float plain (VelmoraProcessor& p, const char* id)
    {
        auto* param = p.getValueTreeState().getParameter (id);
        return param->convertFrom0to1 (param->getValue());
    }

    static juce::MemoryBlock saveState (VelmoraProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    /* Goes through the same binary block a host stores, so a test sees the real saved form;
       getXmlFromBinary gives null if the block does not hold XML in JUCE's binary wrapper. */
    static std::unique_ptr<juce::XmlElement> stateXml (VelmoraProcessor& p)
    {
        const auto block = saveState (p);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    /* Mirror of stateXml: copyXmlToBinary wraps the XML so setStateInformation receives exactly
       what a host would pass. */
    static void restoreXml (VelmoraProcessor& p, const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    /* User presets sit under the user root, factory presets under the shared root. */
    juce::File userPresets() const { return folders.user().getChildFile ("presets"); }
    juce::File factoryPresets() const { return folders.shared().getChildFile ("presets"); }

    /** A parameter preset with the given PARAMS attributes ("Mix=70 Mode=2"). */
    static juce::File writePreset (const juce::File& file, const juce::String& assignments, const juce::String& rootTag = "Velmora")
    {
        /* The root tag is a parameter so a test can write a file with some other root element. */
        juce::XmlElement root (rootTag);
        root.setAttribute ("company", "Quarno");
        auto* params = root.createNewChildElement ("PARAMS");

        /* Each space-separated token becomes one attribute, so "Mix=70 Mode=2" gives Mix="70" and
           Mode="2". A token without '=' becomes a name with an empty value, because
           upToFirstOccurrenceOf returns the whole text and fromFirstOccurrenceOf returns nothing
           when '=' is absent. */
        for (const auto& pair : juce::StringArray::fromTokens (assignments, " ", {}))
            params->setAttribute (pair.upToFirstOccurrenceOf ("=", false, false), pair.fromFirstOccurrenceOf ("=", false, false));

        /* Creates the presets folder on demand so a test can write into a root that has none yet. */
        file.getParentDirectory().createDirectory();
        /* The write result is checked only by jassert, which release builds drop; maybe_unused
           keeps those builds quiet. */
        [[maybe_unused]] const auto written = root.writeTo (file);
        jassert (written);
        return file;
    }
};

/** Records what a preset file manager tells its listeners. */
struct RecordingPresetListener : halvex::PresetFileManagerListener
{
    /* One entry per callback in arrival order, e.g. "saved Warm", "renamed Old New", "modified" or
       "clean". */
    juce::StringArray events;

    void presetSaved (halvex::PresetFileManager&, const juce::File&, const juce::String& name) override { events.add ("saved " + name); }
    void presetLoaded (halvex::PresetFileManager&, const juce::File&, const juce::String& name) override { events.add ("loaded " + name); }
    void userPresetsRescanned (halvex::PresetFileManager&) override { events.add ("rescanned"); }
    void presetNameChanged (halvex::PresetFileManager&, const juce::File& o, const juce::File& n) override
    {
        /* Both names are recorded without extensions, old name first. */
        events.add ("renamed " + o.getFileNameWithoutExtension() + " " + n.getFileNameWithoutExtension());
    }
    void presetDeleted (halvex::PresetFileManager&, const juce::File&, const juce::String& name) override
    {
        events.add ("deleted " + name);
    }
    void recentFilesChanged (halvex::PresetFileManager&, const juce::StringArray&) override { events.add ("recent"); }
    void presetModifiedChanged (halvex::PresetFileManager&, const juce::File&, bool modified) override
    {
        events.add (modified ? "modified" : "clean");
    }
};
