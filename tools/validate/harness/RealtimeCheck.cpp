// The audio thread as a host runs it: nothing the plug-in's own code does on it may wait,
// allocate or touch files, while another thread automates parameters.
#include "tools/validate/harness/Background.h"
#include "tools/validate/harness/Battery.h"
#include "tools/validate/harness/CodeMap.h"
#include "tools/validate/harness/RealtimeWatch.h"
#include "tools/validate/harness/Registry.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Validate
{
namespace
{
    /** A host's audio thread: one thread for the whole run, given work by the message thread,
    which handles messages while it waits. */
    class AudioThread
    {
    public:
        AudioThread() : thread ([this] { loop(); }) {}

        ~AudioThread()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                quit = true;
            }
            wake.notify_all();
            thread.join();
        }

        void run (std::function<void()> work)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                job = std::move (work);
                finished = false;
            }
            wake.notify_all();
            while (! finished)
                pumpMessages (1);
        }

    private:
        void loop()
        {
            for (;;)
            {
                std::function<void()> work;
                {
                    std::unique_lock<std::mutex> lock (mutex);
                    wake.wait (lock, [this] { return quit || job != nullptr; });
                    if (quit)
                        return;
                    work = std::move (job);
                    job = nullptr;
                }
                work();
                finished = true;
            }
        }

        std::mutex mutex;
        std::condition_variable wake;
        std::function<void()> job;
        bool quit = false;
        std::atomic<bool> finished { true };
        std::thread thread;
    };

    const double rtRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 12345.6, 100000.0 };
    const double rtQuickRates[] = { 44100.0, 96000.0, 12345.6 };

    Outcome realtime (Battery& battery, Format f)
    {
        using RealtimeWatch::Source;
        if (! RealtimeWatch::isAvailable())
            return Outcome::fail ("not run: this is a sanitizer build, whose allocator replaces the watch; run a normal build");

        constexpr int maxBlock = 8192;
        // The awkward sizes, then random ones: any size, and the short blocks hosts split
        // periods into around automation points (negative: random up to that).
        const int sizes[] = { 1, 2, 3, 17, 127, 512, 8192, -maxBlock, -512, -512, -64, -64 };
        const int callsPerRate = battery.quick() ? 60 : 240;
        const auto rates = battery.quick() ? juce::Array<double> (rtQuickRates, 3) : juce::Array<double> (rtRates, 9);

        auto instance = battery.create (f, 48000.0, maxBlock);
        const auto& where = battery.options().location;
        const auto& code = RealtimeWatch::attributeToModulesUnder (f == Format::vst3 ? where.vst3Bundle : where.lv2Bundle);
        if (code.numBinaries() == 0)
            return Outcome::fail ("the plug-in binary is not among the loaded modules: " + code.describe());
        juce::AudioBuffer<float> io (2, maxBlock);
        Scan scan;
        juce::int64 samples = 0, calls = 0;
        long changes = 0;
        RealtimeWatch::Counts events[(int) Source::numSources];
        juce::StringArray eventCalls;
        AudioThread audioThread;

        for (const double rate : rates)
        {
            // prepareToPlay belongs to the message thread, with the audio thread stopped.
            instance->prepareToPlay (rate, maxBlock);
            RealtimeWatch::reset();
            {
                Automation automation (*instance, (int) rate);
                audioThread.run (
                    [&]
                    {
                        // Noise in, every size in turn, and now and then a bypassed block, as when a
                        // host bypasses the plug-in.
                        juce::Random blockRandom ((juce::int64) rate);
                        long seenBefore = 0;
                        for (int k = 0; k < callsPerRate; ++k)
                        {
                            const int slot = k % (int) std::size (sizes);
                            const int n = sizes[slot] > 0 ? sizes[slot] : 1 + blockRandom.nextInt (-sizes[slot]);
                            fillNoise (io, blockRandom, 0.25f, 0, n);
                            const bool bypassed = k % 50 == 49;
                            {
                                const RealtimeWatch::Scope audioCallback;
                                processRange (*instance, io, 0, n, bypassed);
                            }
                            // Which calls had events, for the evidence (counted outside the watch).
                            long seen = 0;
                            for (int s = 0; s < (int) Source::numSources; ++s)
                                seen += RealtimeWatch::countsFrom ((Source) s).total();
                            if (seen != seenBefore && eventCalls.size() < 12)
                                eventCalls.add (formatValue (rate) + " Hz call " + juce::String (k) + " (" + juce::String (n) + " samples"
                                                + (bypassed ? ", bypassed" : "") + "): " + juce::String (seen - seenBefore));
                            seenBefore = seen;
                            scan.add (io, 0, n);
                            samples += n;
                            ++calls;
                        }
                    });
                changes += automation.changes();
            }
            for (int s = 0; s < (int) Source::numSources; ++s)
                events[s].add (RealtimeWatch::countsFrom ((Source) s));
            if (RealtimeWatch::countsFrom (Source::product).total() > 0)
                break; // keep the recorded stacks of the first rate that showed events
        }

        const auto& product = events[(int) Source::product];
        const auto& wrapper = events[(int) Source::wrapper];
        const auto& host = events[(int) Source::host];
        const auto wrapperAllocations =
            wrapper.perKind[(int) RealtimeWatch::Kind::allocation] + wrapper.perKind[(int) RealtimeWatch::Kind::deallocation];

        Findings findings;
        findings.expect (scan.clean(), scan.describe());
        findings.expect (
            product.total() == 0,
            juce::String (product.total()) + " events in the product's code on the audio thread: " + product.describe()
                + (code.hasSymbols()
                       ? juce::String()
                       : " (" + code.describe() + ": JUCE's wrapper in it cannot be told from the product, so all it does counts)"));
        // Allocations are all JUCE's wrappers are known to force (see the report below the
        // line); anything else from them fails like the product's own.
        findings.expect (wrapper.total() == wrapperAllocations, "the JUCE wrapper in the plug-in: " + wrapper.describe());
        auto outcome = findings.outcome (
            juce::String (rates.size()) + " rates, " + juce::String (calls) + " calls of 1.." + juce::String (maxBlock) + " samples ("
            + juce::String (samples) + " in all), " + juce::String (changes)
            + " automation changes from another thread; in the product's code no allocation, lock wait, sleep, file access or thread start");

        // Shown on every run, not counted against the product: what JUCE 7.0.5's format wrappers
        // inside the plug-in binary do on the audio thread, and what JUCE's hosting code in this
        // executable does (no part of the plug-in). Known: the VST3 wrapper copies each input
        // bus's channel map, a std::vector, on every call (setUpInputChannels), and reaches its
        // thread_local flag through the loader, which allocates its storage on a thread's first
        // parameter change; the LV2 wrapper resizes its buffer keeping the content, which
        // reallocates whenever a block is longer than the one before.
        if (wrapper.total() > 0)
            outcome.detail << "; forced by JUCE's " << HostedPlugin::formatName (f) << " wrapper in the plug-in: " << wrapper.describe();
        if (host.total() > 0)
            outcome.detail << "; by JUCE's " << HostedPlugin::formatName (f) << " host here: " << host.describe();

        const bool trace = juce::SystemStats::getEnvironmentVariable ("VELMORA_TRACE_EVENTS", {}).isNotEmpty();
        const std::pair<Source, const char*> sources[] = { { Source::product, "in the product's code" },
                                                           { Source::wrapper, "in JUCE's wrapper, in the plug-in" },
                                                           { Source::host, "in JUCE's host, in this executable" } };
        for (const auto& [source, title] : sources)
            if (trace && events[(int) source].total() > 0)
                outcome.evidence << title << ":\n" << RealtimeWatch::describeRecordedStacks (source, 3);
        if (trace && eventCalls.size() > 0)
            outcome.evidence << "calls with events: " << eventCalls.joinIntoString ("; ") << "\n";
        if (! trace && product.total() + wrapper.total() + host.total() > 0)
            outcome.evidence = "(VELMORA_TRACE_EVENTS=1 prints their call stacks)";
        return outcome;
    }

} // namespace

const Checks realtimeChecks { 500, "realtime",
                              [] (Battery& battery)
                              {
                                  for (const auto f : bothFormats)
                                      battery.check (f, "realtime", [&battery, f] { return realtime (battery, f); });
                              } };
} // namespace Validate
