#pragma once

// Preset files written before the processor scans its folders, for the browser and the save
// window; HOME can be pointed into the temporary root so that the trash is the test's own.
#include "tests/editor/EditorFixture.h"

#include "halvex/state/PresetFileManager.h"

#include <cstdlib>
#include <functional>

struct PresetWindowsFixture : ::testing::Test
{
    ScopedFolderRoot folders;
    std::unique_ptr<VelmoraProcessor> processor;

    juce::File factoryPresets() const { return folders.shared().getChildFile ("presets"); }
    juce::File designersPresets() const { return folders.shared().getChildFile ("DesignersPresets"); }
    juce::File userPresets() const { return folders.user().getChildFile ("presets"); }

    static juce::File writePreset (const juce::File& file, const juce::String& author = {})
    {
        juce::XmlElement root ("Velmora");
        root.setAttribute ("company", "Quarno");
        if (author.isNotEmpty())
            root.setAttribute ("author", author);
        root.createNewChildElement ("PARAMS")->setAttribute ("Mix", juce::String (file.getFileName().hashCode() % 100));
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (root.writeTo (file)) << file.getFullPathName();
        return file;
    }

    halvex::PresetFileManager& manager()
    {
        if (processor == nullptr)
            processor = VelmoraProcessor::create (loopbackOnly (1));
        return *processor->getPresetManager();
    }

    void TearDown() override
    {
        processor.reset();
        restoreHome();
    }

    /** Points HOME into the temporary root, with or without the trash folder JUCE moves to. */
    void useHome (bool withTrash)
    {
        if (savedHome.isEmpty())
            savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", "/") + "\n";

        const auto home = folders.getRoot().getChildFile ("home");
        home.createDirectory();
        if (withTrash)
            home.getChildFile (".local/share/Trash/files").createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    juce::File trashFolder() const { return folders.getRoot().getChildFile ("home/.local/share/Trash/files"); }

    void restoreHome()
    {
        if (savedHome.isNotEmpty())
            ::setenv ("HOME", savedHome.trimCharactersAtEnd ("\n").toRawUTF8(), 1);
        savedHome = {};
    }

    /** Runs the message loop until the condition holds (or a few seconds pass). */
    static bool pumpUntil (const std::function<bool()>& condition, int milliseconds = 4000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            pumpMessages (5);
        }
        return true;
    }

private:
    juce::String savedHome;
};

/** Counts what a file manager tells its listeners about deletions. */
struct DeletionRecorder : halvex::PresetFileManagerListener
{
    juce::Array<juce::File> deleted;
    void presetDeleted (halvex::PresetFileManager&, const juce::File& f, const juce::String&) override { deleted.add (f); }
    void presetSaved (halvex::PresetFileManager&, const juce::File&, const juce::String&) override {}
    void presetLoaded (halvex::PresetFileManager&, const juce::File&, const juce::String&) override {}
    void userPresetsRescanned (halvex::PresetFileManager&) override {}
    void presetNameChanged (halvex::PresetFileManager&, const juce::File&, const juce::File&) override {}
    void recentFilesChanged (halvex::PresetFileManager&, const juce::StringArray&) override {}
    void presetModifiedChanged (halvex::PresetFileManager&, const juce::File&, bool) override {}
};
