// MIDI: the controller mapping and its persistence, the channel filter, learning, program
// changes from the "MIDI Programs" bank, host programs, and the mapping read on the audio
// thread while state loads rewrite it.
#include "tests/state/StateTestSupport.h"
#include "tests/support/AllocationGuard.h"

#include <thread>

namespace
{
// One controller event at sample 0. JUCE numbers channels from 1 to 16.
juce::MidiBuffer controller (int channel, int number, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), 0);
    return midi;
}

// Program changes always go out on channel 3.
juce::MidiBuffer programChange (int number)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (3, number), 0);
    return midi;
}

class Midi : public StateTest
{
protected:
    std::unique_ptr<VelmoraProcessor> p;
    halvex::Param* knob = nullptr;

    // The added parameter runs from 0 to 127 in steps of 1, so a controller value lands unchanged
    // as its plain value: CC value 100 gives 100.0.
    void SetUp() override
    {
        p = makeInstance();
        // The product declares no native parameter; one is added here to watch controllers land.
        knob = &p->addNativeParam (std::make_unique<halvex::Param> ("Knob", "Knob", "", 0.0, 127.0, 1.0, 0.0));
        // Prepared with a block size of 64, which matches the buffer that process() fills.
        p->prepareToPlay (48000.0, 64);
    }

    juce::AudioBuffer<float> audio { 2, 64 };

    // Takes an rvalue because processBlock needs a non-const MidiBuffer.
    void process (juce::MidiBuffer&& midi)
    {
        // Cleared every block so no audio carries over from the previous call.
        audio.clear();
        p->processBlock (audio, midi);
    }

    halvex::ParamsMidiMapper& mapper() { return p->getMidiMapper(); }
};

// A parameter follows at most one controller; binding it again moves it. A controller can drive
// several parameters, listed in the order they were bound.
TEST_F (Midi, BindingsMoveBetweenControllersAndShareThemInOrder)
{
    mapper().mapControllerToParam (7, "Mix");
    mapper().mapControllerToParam (7, "OutputGain");
    // Moving Mix to 9 leaves controller 7 with OutputGain alone.
    mapper().mapControllerToParam (9, "Mix");
    EXPECT_EQ (mapper().paramsForController (7), juce::StringArray ("OutputGain"));
    EXPECT_EQ (mapper().controllerForParam ("Mix"), 9);

    mapper().mapControllerToParam (9, "Knob");
    EXPECT_EQ (mapper().paramsForController (9), juce::StringArray ("Mix", "Knob"));

    juce::XmlElement element ("MIDImapping");
    // One attribute is written per bound parameter, holding the controller number as text.
    mapper().getState (element);
    EXPECT_EQ (element.getAttributeName (0), "Knob"); // written from the last parameter to the first
    EXPECT_EQ (element.getStringAttribute ("OutputGain"), "7");

    juce::XmlElement loaded ("MIDImapping");
    // An explicit -1 unbinds Mix.
    loaded.setAttribute ("Mix", -1);
    // Hipass was unbound before, so setState can add new bindings as well as remove them.
    loaded.setAttribute ("Hipass", 3);
    mapper().setState (loaded); // -1 and absent attributes both unbind
    EXPECT_EQ (mapper().controllerForParam ("Mix"), -1);
    EXPECT_EQ (mapper().controllerForParam ("OutputGain"), -1);
    EXPECT_EQ (mapper().controllerForParam ("Hipass"), 3);
    // Both Mix and Knob left controller 9, so setState replaces the whole mapping rather than
    // merging into it.
    EXPECT_TRUE (mapper().paramsForController (9).isEmpty());
}

TEST_F (Midi, ControllersPassTheChannelFilterOnlyWhileMidiIsOn)
{
    mapper().mapControllerToParam (20, "Knob");
    // Controllers are accepted only from channel 5 once MIDI is on.
    p->setCcMidiChannel (5);

    process (controller (5, 20, 100));
    EXPECT_EQ (knob->getValue(), 0.0) << "MIDI is off: nothing is looked at";

    p->setMidiEnabled (true);
    // Wrong channel: the controller is dropped.
    process (controller (6, 20, 100));
    EXPECT_EQ (knob->getValue(), 0.0);
    process (controller (5, 20, 100));
    EXPECT_EQ (knob->getValue(), 100.0);
    process (controller (5, 21, 10)); // unbound controller
    EXPECT_EQ (knob->getValue(), 100.0);

    // Channel 0 lets every channel through; channel 16 reaches the knob.
    p->setCcMidiChannel (0);
    process (controller (16, 20, 64));
    EXPECT_EQ (knob->getValue(), 64.0);
}

TEST_F (Midi, LearningBindsTheLastControllerOnTheMessageThread)
{
    p->setMidiEnabled (true);
    p->setMidiLearnTarget (knob);
    // Two controllers arrive while learning; only the later one, 31, gets bound.
    process (controller (1, 30, 5));
    process (controller (1, 31, 5));
    // The binding is made only here, when message-thread work runs.
    p->dispatchMessageThreadWork();
    // Clearing the target stops later controllers from rebinding the knob.
    p->setMidiLearnTarget (nullptr);

    EXPECT_EQ (mapper().controllerForParam ("Knob"), 31);
    // Controller 31 now drives the knob directly.
    process (controller (1, 31, 42));
    EXPECT_EQ (knob->getValue(), 42.0);
}

TEST_F (Midi, ProgramChangesLoadTheMidiProgramsBankOnTheMessageThread)
{
    const auto bank = userPresets().getChildFile ("MIDI Programs");
    // The bank's files are ordered naturally: "1 Clean", "2 Wide", "10 Echo".
    writePreset (presetFile (bank, "1 Clean"), "Mix=11");
    writePreset (presetFile (bank, "2 Wide"), "Mix=22");
    writePreset (presetFile (bank, "10 Echo"), "Mix=33");
    p.reset();
    SetUp(); // the bank is read once, when the first instance starts

    p->setMidiEnabled (true);
    // MIDI is on but program changes are still off.
    process (programChange (1));
    p->dispatchMessageThreadWork();
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 50.0f) << "program changes are off";

    p->setMidiProgramChangeEnabled (true);
    {
        auto midi = programChange (2);
        // Queuing the program change in processBlock must not allocate.
        const AllocationGuard guard;
        p->processBlock (audio, midi);
        EXPECT_EQ (guard.count(), 0);
    }
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 50.0f) << "nothing is loaded on the audio thread";
    p->dispatchMessageThreadWork();
    // Program 2 is the third file in natural order ("10 Echo"), not the file whose name starts
    // with 2: program numbers index the list from zero.
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 33.0f);
    EXPECT_EQ (p->getPresetManager()->getCurrentPresetName(), "10 Echo");

    // Program 3 would be a fourth file; there is none, so nothing loads.
    process (programChange (3)); // beyond the bank
    p->dispatchMessageThreadWork();
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 33.0f);
}

TEST_F (Midi, ControllerHandlingNeverAllocates)
{
    mapper().mapControllerToParam (20, "Knob");
    p->setMidiEnabled (true);
    auto midi = controller (1, 20, 99);
    // A note-on at sample 1 shows that non-controller events also pass without allocating.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 1);
    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();

    const AllocationGuard guard;
    p->processBlock (audio, midi);
    EXPECT_EQ (guard.count(), 0);
    EXPECT_EQ (knob->getValue(), 99.0);
}

TEST_F (Midi, HostProgramsIgnoreTheFirstSecondAndRepeats)
{
    // The new instance below lists these files, so program 0 is A and program 1 is B.
    writePreset (presetFile (userPresets(), "A"), "Mix=11");
    writePreset (presetFile (userPresets(), "B"), "Mix=22");
    p = makeInstance();
    RecordingPresetListener listener;
    p->getPresetManager()->addListener (&listener);

    p->setCurrentProgram (1);
    // A program change within the instance's first second is ignored, and Mix keeps its default of
    // 50.
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 50.0f);

    // Waiting just over a second lets the next request through.
    std::this_thread::sleep_for (std::chrono::milliseconds (1050));
    p->setCurrentProgram (1);
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 22.0f);
    EXPECT_EQ (p->getCurrentProgram(), 1);

    ProcessorHarness::set (*p, "Mix", 70.0f);
    listener.events.clear();
    // Asking again for the current program loads nothing: there is no listener event and the edit
    // to 70 survives.
    p->setCurrentProgram (1);
    EXPECT_TRUE (listener.events.isEmpty());
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 70.0f);

    p->setCurrentProgram (0);
    // Program 0 is reported by name as A.
    EXPECT_EQ (p->getProgramName (p->getCurrentProgram()), "A");
    p->getPresetManager()->removeListener (&listener);
}

// Run under ThreadSanitizer in CI: the audio thread reads the bindings for every controller
// while another thread rewrites them through state loads.
TEST_F (Midi, ConcurrentStateLoadsNeverDisturbTheAudioThread)
{
    // MIDI must be on, or processBlock never reads the bindings.
    p->setMidiEnabled (true);
    std::atomic<bool> running { true };
    std::atomic<long> allocations { 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            // Controllers 0, 3, 6 … 126 (43 events), each with a value equal to its number, so
            // every block looks up many bindings.
            for (int cc = 0; cc < 128; cc += 3)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, cc), 0);

            while (running.load())
            {
                buffer.clear();
                const AllocationGuard guard;
                p->processBlock (buffer, midi);
                // The allocation counts of all blocks are summed; any single allocation fails the
                // test.
                allocations += guard.count();
            }
        });

    // Each load rebinds Knob. Mix is bound on even passes only and is absent, and so unbound, on
    // odd ones. For example, i=2 gives Knob 2 and Mix 14, while i=3 gives Knob 3 and no Mix.
    for (int i = 0; i < 2000; ++i)
    {
        juce::XmlElement element ("MIDImapping");
        element.setAttribute ("Knob", i % 128);
        if (i % 2 == 0)
            element.setAttribute ("Mix", (i * 7) % 128);
        mapper().setState (element);
        // The new binding must be readable as soon as setState returns.
        ASSERT_EQ (mapper().controllerForParam ("Knob"), i % 128);
    }

    // The audio thread is stopped and joined before any result is read.
    running = false;
    audio.join();
    EXPECT_EQ (allocations.load(), 0);

    // The two views still agree.
    for (auto id : { "Knob", "Mix" })
    {
        // Only bound parameters are checked. The last pass is i=1999, which is odd: Knob sits on
        // 79 and Mix is unbound.
        if (const auto cc = mapper().controllerForParam (id); cc >= 0)
        {
            EXPECT_TRUE (mapper().paramsForController (cc).contains (id));
        }
    }
}

} // namespace
