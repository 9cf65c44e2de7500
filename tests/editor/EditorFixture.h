#pragma once

// A whole product editor on a processor whose folders live in a temporary directory and whose
// update checks go nowhere; shared by the editor tests.
#include "halvex/state/UpdateChecker.h"
#include "plugin/editor/VelmoraEditor.h"
#include "plugin/editor/VelmoraEditorFactory.h"
#include "plugin/processor/VelmoraProcessor.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <memory>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Update checks go to a closed loopback port: refused at once, never the network.
inline VelmoraProcessor::Options loopbackOnly (juce::int64 seed)
{
    auto options = VelmoraProcessor::Options::withSeed (seed);
    options.updateServerAddress = juce::String ("http://127.0.0.1:1/velmora/");
    return options;
}

struct EditorFixture : ::testing::Test
{
    ScopedFolderRoot folders;
    std::unique_ptr<VelmoraProcessor> processor = VelmoraProcessor::create (loopbackOnly (1));
    std::unique_ptr<VelmoraEditor> editor;

    void open (bool checkUpdates = false)
    {
        prefs().setValue ("checkVersionOnStartup", checkUpdates ? "1" : "0");
        editor.reset (static_cast<VelmoraEditor*> (createVelmoraEditor (*processor)));
        // Tests pick the display; the machine's own stays out of the size rules.
        editor->userAreaFor = [this] (juce::Point<int>) { return userArea; };
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        // No request thread may outlive its test (nor the process's own statics at exit).
        for (int i = 0; i < 500 && halvex::UpdateChecker::getNumThreadsRunning() > 0; ++i)
            juce::Thread::sleep (10);
        EXPECT_EQ (halvex::UpdateChecker::getNumThreadsRunning(), 0);
    }

    juce::PropertiesFile& prefs() { return *processor->getGlobalPreferences(); }

    juce::Rectangle<int> userArea { 0, 0, 1280, 1024 };
};

// This JUCE build has no modal loops; the Linux message queue is run by hand instead.
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
