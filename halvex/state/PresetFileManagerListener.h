#pragma once

#include <juce_core/juce_core.h>

namespace halvex
{

class PresetFileManager;

/** What a preset file manager tells the components that show its files. Kept apart from the
    manager so that GUI headers can name it without pulling in the processor headers. */
class PresetFileManagerListener
{
public:
    virtual ~PresetFileManagerListener() = default;

    virtual void presetSaved (PresetFileManager&, const juce::File&, const juce::String& name) = 0;
    virtual void presetLoaded (PresetFileManager&, const juce::File&, const juce::String& name) = 0;
    // Raised only while the manager scans its folders during construction.
    virtual void scanStarted (PresetFileManager&) {}
    virtual void factoryPresetsScanned (PresetFileManager&) {}
    virtual void designersPresetsScanned (PresetFileManager&) {}
    virtual void userPresetsScanned (PresetFileManager&) {}
    virtual void scanFinished (PresetFileManager&) {}
    virtual void userPresetsRescanned (PresetFileManager&) = 0;
    virtual void presetNameChanged (PresetFileManager&, const juce::File& oldFile, const juce::File& newFile) = 0;
    virtual void presetDeleted (PresetFileManager&, const juce::File&, const juce::String& name) = 0;
    virtual void recentFilesChanged (PresetFileManager&, const juce::StringArray& recentPaths) = 0;
    virtual void bankCreated (PresetFileManager&, const juce::File&) {}
    virtual void presetModifiedChanged (PresetFileManager&, const juce::File& current, bool modified) = 0;
};

} // namespace halvex
