// Host calls from several threads at once: automation from two, state saves and restores
// from the message thread (and, on VST3, another), while the audio thread runs.
#include "tools/validate/harness/Background.h"
#include "tools/validate/harness/Battery.h"
#include "tools/validate/harness/Registry.h"
#include "tools/validate/velmora/Contract.h"

#include <atomic>
#include <thread>

namespace Validate
{
namespace
{
    Outcome concurrency (Battery& battery, Format f)
    {
        auto instance = battery.createPrepared (f, 48000.0, 256);
        auto& plugin = *instance;

        // States to restore: two random settings, saved up front.
        juce::MemoryBlock states[2];
        {
            juce::Random random (61);
            for (auto& s : states)
            {
                for (auto* p : HostedPlugin::productParameters (plugin))
                    p->setValue (random.nextFloat());
                juce::Random noise (1);
                run (plugin, noise, 512, 256);
                s = saveState (plugin);
            }
        }

        const double seconds = battery.quick() ? 0.5 : 1.5;
        std::atomic<bool> stop { false };
        std::atomic<long> stateCalls { 0 }, unreadable { 0 };
        NoiseProcessing audio (plugin, 256, 67);

        // VST3 lets any thread save and restore (JUCE's host takes the message manager's lock
        // for it); JUCE's LV2 host wants those calls on the message thread only.
        std::atomic<bool> stateThreadDone { f != Format::vst3 };
        std::thread stateThread;
        if (f == Format::vst3)
            stateThread = std::thread (
                [&]
                {
                    for (int i = 0; ! stop; ++i)
                    {
                        const auto saved = saveState (plugin);
                        unreadable += productDocument (f, saved) == nullptr ? 1 : 0;
                        plugin.setStateInformation (states[i % 2].getData(), (int) states[i % 2].getSize());
                        stateCalls += 2;
                    }
                    stateThreadDone = true;
                });

        {
            Automation automation (plugin, 71);
            juce::Random random (73);
            const auto params = HostedPlugin::productParameters (plugin);
            const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
            for (int i = 0; juce::Time::getMillisecondCounterHiRes() < end; ++i)
            {
                // The message thread: what an editor and the host's own calls do.
                auto* p = params[(size_t) random.nextInt ((int) params.size())];
                p->setValue (random.nextFloat());
                (void) p->getCurrentValueAsText();
                if (i % 4 == 0)
                {
                    const auto saved = saveState (plugin);
                    unreadable += productDocument (f, saved) == nullptr ? 1 : 0;
                    plugin.setStateInformation (states[i % 2].getData(), (int) states[i % 2].getSize());
                    stateCalls += 2;
                }
                pumpMessages (1);
            }
            stop = true;
            while (! stateThreadDone)
                pumpMessages (1);
        }
        audio.stop();
        if (stateThread.joinable())
            stateThread.join();

        // At rest again: a restored state is the state. Changes the hosts still hold for the
        // next block go first, or they would land on top of the restored values.
        juce::Random noise (2);
        run (plugin, noise, 512, 256);
        pumpMessages (50);
        run (plugin, noise, 512, 256);
        plugin.setStateInformation (states[0].getData(), (int) states[0].getSize());
        run (plugin, noise, 512, 256);
        const bool settled = storedValues (f, plugin) ==
                             [&]
        {
            auto fresh = battery.createPrepared (f, 48000.0, 256);
            fresh->setStateInformation (states[0].getData(), (int) states[0].getSize());
            run (*fresh, noise, 512, 256);
            return storedValues (f, *fresh);
        }();

        Findings findings;
        findings.expect (audio.output().clean(), audio.output().describe());
        findings.expect (unreadable == 0, juce::String (unreadable.load()) + " saved states without a readable product document");
        findings.expect (settled, "after the storm, restoring a state does not give what a fresh instance gets from it");
        findings.expect (audio.blocks() > 0 && stateCalls > 0, "nothing ran");
        return findings.outcome (juce::String (audio.blocks()) + " blocks while two threads automated and "
                                 + juce::String (stateCalls.load()) + " state saves and restores ran"
                                 + (f == Format::vst3 ? " (message thread and another)" : " (message thread)") + "; output finite");
    }
} // namespace

const Checks concurrencyChecks { 510, "concurrency",
                                 [] (Battery& battery)
                                 {
                                     for (const auto f : bothFormats)
                                         battery.check (f, "concurrency", [&battery, f] { return concurrency (battery, f); });
                                 } };
} // namespace Validate
