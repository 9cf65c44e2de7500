// The host's state calls on threads of its own. A host may save or restore on a worker while
// its main thread (the plug-in's message thread) waits for that worker, so the calls must
// never wait for the message thread; and they must still never interleave with the message
// thread's own work on the same state (program loads, MIDI programs, the work timer).
// Run under ThreadSanitizer in CI.
#include "tests/state/StateTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
/** Handles this (message) thread's messages for a while: timers, async calls. */
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

class HostThreads : public StateTest
{
};

TEST_F (HostThreads, StateCallsOnAWorkerNeverWaitForTheBlockedMessageThread)
{
    auto p = makeInstance();
    ProcessorHarness::set (*p, "Mix", 70.0f);
    const auto saved = saveState (*p);

    std::atomic<bool> done { false };
    juce::MemoryBlock savedOnWorker;
    std::thread worker (
        [&]
        {
            p->getStateInformation (savedOnWorker);
            p->setStateInformation (saved.getData(), (int) saved.getSize());
            done = true;
        });

    // The host's main thread waits for its worker without handling any message.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 5000.0;
    while (! done && juce::Time::getMillisecondCounterHiRes() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    const bool finishedWhileBlocked = done;

    // A worker that waits for the message thread gets it now, so the test fails, not hangs.
    while (! done)
        pumpMessages (10);
    worker.join();

    EXPECT_TRUE (finishedWhileBlocked) << "the state calls waited for the message thread";
    EXPECT_EQ (savedOnWorker, saved);
}

// Saves and restores on a host thread while the message thread loads host programs and MIDI
// programs and runs its timers; the audio thread plays the program changes meanwhile. Every
// save is a whole document, and at rest a restore gives exactly what a fresh instance gets.
TEST_F (HostThreads, StateCallsAndMessageThreadWorkNeverInterleave)
{
    const auto bank = userPresets().getChildFile ("MIDI Programs");
    writePreset (presetFile (bank, "1 Low"), "Mix=11 Mode=1");
    writePreset (presetFile (bank, "2 High"), "Mix=88 Mode=2 EchoDelay=40");
    writePreset (presetFile (userPresets(), "A"), "Mix=20 RetroRate=5");
    writePreset (presetFile (userPresets(), "B"), "Mix=80 Lowpass=3000");

    auto p = makeInstance();
    p->setRateAndBufferSizeDetails (48000.0, 64);
    p->prepareToPlay (48000.0, 64);
    p->setMidiEnabled (true);
    p->setMidiProgramChangeEnabled (true);

    juce::MemoryBlock states[2];
    for (int i = 0; i < 2; ++i)
    {
        p->getPresetManager()->loadPresetFile (presetFile (userPresets(), i == 0 ? "A" : "B").getFullPathName(), nullptr);
        ProcessorHarness::set (*p, "Mix", 30.0f + 40.0f * (float) i);
        ProcessorHarness::set (*p, "Mode", (float) i * 3.0f);
        p->getInstancePreferences().setValue ("take", juce::String (i));
        states[i] = saveState (*p);
    }

    // Host program changes count only after the first second of an instance's life.
    pumpMessages (1100);

    std::atomic<bool> running { true };
    std::atomic<long> saves { 0 }, unreadable { 0 };
    std::thread host (
        [&]
        {
            for (int i = 0; running; ++i)
            {
                const auto xml = stateXml (*p);
                unreadable += xml == nullptr || xml->getChildByName ("PARAMS") == nullptr ? 1 : 0;
                p->setStateInformation (states[i % 2].getData(), (int) states[i % 2].getSize());
                ++saves;
            }
        });

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            for (int i = 0; running; ++i)
            {
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::programChange (1, i % 2), 0);
                buffer.clear();
                p->processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0;
    for (int i = 0; juce::Time::getMillisecondCounterHiRes() < end; ++i)
    {
        p->setCurrentProgram (i % 2);
        pumpMessages (3);
    }

    running = false;
    host.join();
    audio.join();

    EXPECT_GT (saves.load(), 10);
    EXPECT_EQ (unreadable.load(), 0);

    p->setMidiEnabled (false);
    pumpMessages (50);
    restoreXml (*p, *juce::AudioProcessor::getXmlFromBinary (states[1].getData(), (int) states[1].getSize()));
    const auto fresh = makeInstance();
    fresh->setStateInformation (states[1].getData(), (int) states[1].getSize());
    EXPECT_EQ (saveState (*p), saveState (*fresh));
}

} // namespace
