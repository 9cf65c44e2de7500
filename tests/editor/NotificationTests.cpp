// What the editor attaches to: changes made on any thread reach components on the message
// thread only, coalesced, and the thread that made them does nothing but atomic stores.
#include "halvex/editor/ParamAttachments.h"
#include "plugin/processor/VelmoraProcessor.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Collects what an attachment reports: how many callbacks, the last value, and whether every one
// of them ran on the message thread.
struct Calls
{
    int count = 0;
    double last = 0.0;
    bool onMessageThread = true;

    template <typename T>
    std::function<void (T)> recorder()
    {
        // The lambda captures this, so the Calls object must outlive any attachment holding the
        // recorder; both float and double values are widened to double so one recorder type serves
        // host and native parameters.
        return [this] (T v)
        {
            ++count;
            last = (double) v;
            // Anded rather than assigned, so a single callback off the message thread leaves the
            // flag false for good.
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        };
    }
};

// Turns each processor settings notification into a short text such as "channel 3" so that the
// order and final values can be compared as one joined string.
struct SettingsListener : halvex::PluginProcessor::Listener
{
    juce::StringArray events;
    bool onMessageThread = true;

    void note (const juce::String& e)
    {
        events.add (e);
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    }
    void midiEnabledChanged (halvex::PluginProcessor&, bool on) override { note ("midi " + juce::String ((int) on)); }
    void midiProgramChangeEnabledChanged (halvex::PluginProcessor&, bool on) override { note ("programs " + juce::String ((int) on)); }
    void ccMidiChannelChanged (halvex::PluginProcessor&, int channel) override { note ("channel " + juce::String (channel)); }
};
} // namespace

// Both halves of the guarantee are checked here: the automating thread must not allocate, and the
// component must see one coalesced update only when the message thread polls.
TEST (Notifications, HostParameterChangesFromAnotherThreadArriveOnceOnTheMessageThread)
{
    auto processor = VelmoraProcessor::create();
    auto& mix = *processor->getValueTreeState().getParameter ("Mix");
    // This watcher is only ever driven through pollNow, so callbacks arrive exactly where the test
    // calls it and nowhere else.
    halvex::ChangeWatcher watcher (1000000); // polled by hand
    Calls calls;
    halvex::HostParamAttachment attachment (mix, watcher, calls.recorder<float>());

    // Read from inside the thread before the guard is destroyed, so only allocations made by the
    // automating thread are counted.
    long allocations = 0;
    std::thread automation ([&]
    {
        const AllocationGuard guard;
        // Normalised values 0.01 to 1.00; the final 1.0 is what the single notification must
        // carry, read back as plain 100.
        for (int i = 1; i <= 100; ++i)
            mix.setValueNotifyingHost ((float) i / 100.0f);
        allocations = guard.count();
    });
    // Joined before any check, so every store from the automating thread has happened before the
    // test looks.
    automation.join();

    EXPECT_EQ (allocations, 0) << "the automating thread allocated";
    EXPECT_EQ (calls.count, 0) << "nothing reaches the component before the message thread looks";

    watcher.pollNow();
    EXPECT_EQ (calls.count, 1) << "a hundred changes, one notification";
    EXPECT_FLOAT_EQ ((float) calls.last, 100.0f);
    EXPECT_TRUE (calls.onMessageThread);

    // A second poll with no new store must not report the same value again.
    watcher.pollNow();
    EXPECT_EQ (calls.count, 1) << "nothing changed since";
}

// Values set by the control itself must reach the parameter and the processor but never come back
// through the attachment's own callback.
TEST (Notifications, ControlsDriveTheirParameterWithoutHearingThemselvesBack)
{
    auto processor = VelmoraProcessor::create();
    auto& echo = *processor->getValueTreeState().getParameter ("EchoFeedback");
    halvex::ChangeWatcher watcher (1000000);
    Calls calls;
    halvex::HostParamAttachment attachment (echo, watcher, calls.recorder<float>());

    attachment.beginGesture();
    attachment.setValueAsPartOfGesture (20.0f);
    attachment.setValueAsPartOfGesture (40.0f);
    attachment.endGesture();
    watcher.pollNow();

    EXPECT_FLOAT_EQ (echo.convertFrom0to1 (echo.getValue()), 40.0f);
    // The processor holds the plain value 40 as 0.4, a hundredth of the plain value.
    EXPECT_FLOAT_EQ (processor->getEchoFeedback(), 0.4f);
    EXPECT_EQ (calls.count, 0);

    // sendInitialUpdate pushes the current value even though nothing changed from outside, which
    // is how a control is filled when first shown.
    attachment.sendInitialUpdate();
    EXPECT_EQ (calls.count, 1);
    EXPECT_FLOAT_EQ ((float) calls.last, 40.0f);
}

TEST (Notifications, NativeParameterGestureIsOneUndoStep)
{
    halvex::Param param ("Learnable", "Learnable", {}, 0.0, 10.0, 0.0, 0.0);
    juce::UndoManager undo;
    halvex::ChangeWatcher watcher (1000000);
    Calls calls;
    halvex::NativeParamAttachment attachment (param, watcher, calls.recorder<double>(), &undo);

    // Three sets inside one begin/end pair form one undo transaction ending at 3.0; the complete
    // gesture to 7.0 after it is a second one.
    attachment.beginGesture();
    for (double v : { 1.0, 2.0, 3.0 })
        attachment.setValueAsPartOfGesture (v);
    attachment.endGesture();
    attachment.setValueAsCompleteGesture (7.0);

    EXPECT_DOUBLE_EQ (param.getValue(), 7.0);
    // Undo steps back 7.0 to 3.0, then 3.0 to the starting 0.0, proving the three gesture values
    // were grouped.
    ASSERT_TRUE (undo.undo());
    EXPECT_DOUBLE_EQ (param.getValue(), 3.0);
    ASSERT_TRUE (undo.undo());
    EXPECT_DOUBLE_EQ (param.getValue(), 0.0);

    // The attachment's own sets are not echoed, but undo changes the value from outside, so one
    // poll reports only the final 0.0.
    watcher.pollNow();
    EXPECT_EQ (calls.count, 1) << "undo from elsewhere is shown once";
    EXPECT_DOUBLE_EQ (calls.last, 0.0);
}

TEST (Notifications, ProcessorSettingsChangedOnAHostThreadAreAnnouncedOnTheMessageThread)
{
    auto processor = VelmoraProcessor::create();
    SettingsListener listener;
    processor->addProcessorListener (&listener);
    // A snapshot of the settings change counter, compared later to prove the host thread bumped
    // it.
    const auto before = processor->getSettingsChanges().get();

    // A host restoring state on a worker thread turns MIDI on and picks a channel.
    std::thread host ([&]
    {
        processor->setMidiEnabled (true);
        processor->setCcMidiChannel (5);
        // Setting channel 5 and then 3 before dispatch must announce only the final 3; the editor
        // size produces no listener event at all.
        processor->setCcMidiChannel (3);
        processor->setEditorSize (900, 300);
    });
    host.join();

    // Nothing is delivered on the host thread; only the counter moves.
    EXPECT_TRUE (listener.events.isEmpty());
    EXPECT_NE (processor->getSettingsChanges().get(), before);

    // Queued announcements are delivered here, in the order midi then channel.
    processor->dispatchMessageThreadWork();
    EXPECT_EQ (listener.events.joinIntoString (", "), "midi 1, channel 3");
    EXPECT_TRUE (listener.onMessageThread);

    // On the message thread itself the listeners hear at once.
    processor->setMidiProgramChangeEnabled (true);
    EXPECT_EQ (listener.events.joinIntoString (", "), "midi 1, channel 3, programs 1");

    // Removed before the listener, a local declared after the processor, is destroyed, so the
    // processor never keeps a dangling listener.
    processor->removeProcessorListener (&listener);
}

TEST (Notifications, PresetAndFreezerChangesAreCounted)
{
    auto processor = VelmoraProcessor::create();
    const auto presets = processor->getPresetChanges().get();
    const auto frozen = processor->getFreezerChanges().get();

    // The freezer counter changes at once, with no dispatch needed.
    processor->getFreezer()->setFrozen ("Mix", true);
    EXPECT_NE (processor->getFreezerChanges().get(), frozen);

    processor->getValueTreeState().getParameter ("Mix")->setValueNotifyingHost (0.9f);
    // Dispatched before saving so the Mix change has been handled on the message thread when the
    // preset is written.
    processor->dispatchMessageThreadWork();
    const auto file = processor->getPresetManager()->getUserFolder().getChildFile (juce::String ("Counted") + halvex::presetFileExtension);
    ASSERT_TRUE (processor->getPresetManager()->savePreset (file));
    EXPECT_NE (processor->getPresetChanges().get(), presets);
}
