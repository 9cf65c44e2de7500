// The audio callback under what hosts do to it: lifecycles, sample rates, block sizes,
// channel layouts, bypass, the tail, and input no signal chain should ever see.
#include "tools/validate/harness/Battery.h"
#include "tools/validate/harness/Registry.h"
#include "tools/validate/velmora/Contract.h"

#include <cmath>
#include <limits>

namespace Validate
{
namespace
{
    using Setting = std::vector<std::pair<const char*, float>>; // product ID, plain value

    void apply (juce::AudioPluginInstance& instance, const Setting& setting)
    {
        const Parameters params (instance);
        for (const auto& [id, plain] : setting)
            params.setPlain (id, plain);
    }

    // Rand with no depth: its voices sit still, so nothing random reaches the output and two
    // instances render alike (the random generators are seeded from the clock).
    const Setting stillChorusWithEcho { { "Mode", 3 }, { "RandDepth", 0 }, { "EchoFeedback", 50 }, { "EchoDelay", 20 } };

    // The product's longest echo (Echo Delay at 100 %, shown as 1000 ms) plus the chorus voices'
    // longest delay (under 40 ms): how long a bad sample can stay inside the loop.
    constexpr double longestDelaySeconds = 1.05;

    int samplesFor (double seconds, double rate) { return (int) std::ceil (seconds * rate); }

    //==============================================================================
    Outcome lifecycle (Battery& battery, Format f)
    {
        juce::Random random (7);
        Findings findings;
        juce::StringArray steps;

        auto processAfter = [&] (juce::AudioPluginInstance& instance, const juce::String& step, double rate, int block)
        {
            steps.add (step);
            const auto scan = run (instance, random, samplesFor (0.1, rate), block);
            findings.expect (scan.clean() && scan.peak > 1e-3f, "after " + step + ": " + scan.describe());
        };

        {
            auto instance = battery.create (f);
            instance->releaseResources();
            steps.add ("release before any prepare");
            instance->prepareToPlay (48000.0, 512);
            processAfter (*instance, "prepare", 48000.0, 512);
            instance->releaseResources();
            instance->prepareToPlay (44100.0, 256);
            processAfter (*instance, "release and prepare at another rate", 44100.0, 256);
            instance->prepareToPlay (96000.0, 1024);
            processAfter (*instance, "prepare without release", 96000.0, 1024);
            instance->prepareToPlay (48000.0, 64);
            processAfter (*instance, "prepare a third time, smaller blocks", 48000.0, 64);
            instance->releaseResources();
            instance->releaseResources();
            instance->prepareToPlay (22050.0, 4096);
            processAfter (*instance, "release twice, prepare", 22050.0, 4096);
            for (int i = 0; i < 3; ++i)
            {
                instance->releaseResources();
                instance->prepareToPlay (48000.0, 512);
            }
            processAfter (*instance, "three more release/prepare rounds", 48000.0, 512);
        }
        {
            // Hosts close projects without releasing first.
            auto instance = battery.createPrepared (f);
            run (*instance, random, 4096, 512);
            instance.reset();
            steps.add ("destroy while prepared");
            battery.create (f).reset();
            steps.add ("destroy never prepared");
            auto next = battery.createPrepared (f);
            processAfter (*next, "a new instance afterwards", 48000.0, 512);
        }
        return findings.outcome (juce::String (steps.size()) + " steps, finite and audible after each");
    }

    //==============================================================================
    // Echo Delay at 30 % is shown as 90.1 ms: a delay of round(0.0901 * rate) samples.
    constexpr float echoDelayPercent = 30.0f;
    constexpr double echoDelaySeconds = 0.0901;

    Outcome sampleRate (Battery& battery, Format f, double rate)
    {
        Findings findings;
        juce::Random random (11);
        auto instance = battery.createPrepared (f, rate, 512);

        const auto scan = run (*instance, random, samplesFor (0.2, rate), 512);
        findings.expect (scan.clean() && scan.peak > 1e-3f, "default settings: " + scan.describe());

        if (f == Format::vst3)
        {
            const auto text = Parameters (*instance)["EchoDelay"].getText (echoDelayPercent / 100.0f, 32);
            findings.expect (text == "90.1", "Echo Delay at 30 % is shown as " + text + " ms, not 90.1");
        }

        // Wet only; Multi at zero depth has all its voices at one fixed delay; the echo can only
        // be heard through its feedback, so feedback is on, at half.
        apply (*instance, { { "Mode", 1 },
                            { "MultiDepth", 0 },
                            { "Mix", 100 },
                            { "EchoEnable", 1 },
                            { "EchoFeedback", 50 },
                            { "EchoDelay", echoDelayPercent } });
        // Mode fade, parameter ramps and the echo line's crossfades all end well within this.
        run (*instance, random, 8192 + samplesFor (0.1, rate), 512, true);

        const int delay = (int) std::lround (echoDelaySeconds * rate);
        juce::AudioBuffer<float> io (2, 2 * delay + samplesFor (0.05, rate));
        io.clear();
        io.setSample (0, 0, 1.0f);
        io.setSample (1, 0, 1.0f);
        processInBlocks (*instance, io, 512);

        Scan impulseScan;
        impulseScan.add (io);
        findings.expect (impulseScan.clean(), "impulse response: " + impulseScan.describe());

        auto loudest = [&] (int from, int to)
        {
            int best = from;
            for (int i = from; i < juce::jmin (to, io.getNumSamples()); ++i)
                if (std::abs (io.getSample (0, i)) > std::abs (io.getSample (0, best)))
                    best = i;
            return best;
        };

        // The echo line sits in a loop around the chorus: the input reaches the output through
        // the voices once, the first repeat through the voices, the echo line and the voices
        // again. So the repeat comes delay + 2 x voice delay after the input, where the voice
        // delay is where the chorus's own peak lands. The wet filters' smear and the voices'
        // fractional delay each move a peak by under a sample: +-2 samples of tolerance.
        const int voice = loudest (0, delay / 2);
        const int echo = loudest (voice + delay / 2, voice + delay + delay / 2);
        const int expected = delay + 2 * voice;
        const float first = std::abs (io.getSample (0, voice)), repeat = std::abs (io.getSample (0, echo));
        findings.expect (std::abs (echo - expected) <= 2, "echo at sample " + juce::String (echo) + ", expected " + juce::String (expected)
                                                              + " = " + juce::String (delay) + " (90.1 ms) + 2 x " + juce::String (voice)
                                                              + " (chorus)");
        findings.expect (repeat > 0.1f * first && first > 1e-3f,
                         "echo peak " + formatValue (repeat) + " against the chorus peak " + formatValue (first));

        return findings.outcome ("clean; echo " + juce::String (echo) + " samples after the input = " + juce::String (delay)
                                 + " (90.1 ms) + 2 x " + juce::String (voice) + " (chorus voice)");
    }

    //==============================================================================
    /** Renders the same noise through two fresh instances with a setting; the largest difference. */
    float instanceDifference (Battery& battery, Format f, const Setting& setting)
    {
        juce::AudioBuffer<float> out[2];
        for (auto& o : out)
        {
            auto instance = battery.createPrepared (f);
            apply (*instance, setting);
            juce::Random random (3);
            run (*instance, random, 8192, 512, true);
            o.setSize (2, 12000);
            fillNoise (o, random);
            processInBlocks (*instance, o, 512);
        }
        return maxDifference (out[0], out[1]);
    }

    Outcome determinism (Battery& battery, Format f)
    {
        struct Case
        {
            const char* name;
            Setting setting;
        };
        const Case cases[] = {
            { "Retro", { { "Mode", 0 } } },
            { "Multi", { { "Mode", 1 } } },
            { "Detune", { { "Mode", 2 } } },
            { "Rand", { { "Mode", 3 } } },
            { "Multi depth 0", { { "Mode", 1 }, { "MultiDepth", 0 } } },
            { "Rand depth 0 with echo", stillChorusWithEcho },
        };

        juce::StringArray alike, differ;
        float stillDifference = 0.0f;
        for (const auto& c : cases)
        {
            const float d = instanceDifference (battery, f, c.setting);
            (d <= 1e-6f ? alike : differ).add (c.name);
            if (&c == &cases[std::size (cases) - 1])
                stillDifference = d;
        }

        const auto summary =
            "alike across instances over 0.25 s: " + alike.joinIntoString (", ") + "; clock-seeded: " + differ.joinIntoString (", ");
        if (stillDifference > 1e-6f)
            return Outcome::fail ("Rand at depth 0 differs between instances by " + formatValue (stillDifference) + "; " + summary);
        return Outcome::pass (summary);
    }

    Outcome blockSizes (Battery& battery, Format f)
    {
        const int sizes[] = { 0, 1, 2, 3, 17, 127, 512, 8192 };
        const int maxBlock = 8192;
        const int total = battery.quick() ? 24000 : 48000;

        // The calls: the awkward sizes in turn, each round closed by a random size, and a
        // 0-sample call before every block.
        juce::Random sizeRandom (5);
        std::vector<int> calls;
        for (int done = 0, i = 0; done < total; ++i)
        {
            const int slot = i % ((int) std::size (sizes) + 1);
            int n = slot < (int) std::size (sizes) ? sizes[slot] : 1 + sizeRandom.nextInt (maxBlock);
            n = juce::jmin (n, total - done);
            calls.push_back (0);
            calls.push_back (n);
            done += n;
        }

        juce::Random random (9);
        juce::AudioBuffer<float> input (2, total);
        fillNoise (input, random);

        // The reference takes everything in one call.
        auto reference = battery.createPrepared (f, 48000.0, total);
        auto split = battery.createPrepared (f, 48000.0, maxBlock);
        juce::AudioBuffer<float> whole (input), pieces (input);
        for (auto* instance : { reference.get(), split.get() })
        {
            apply (*instance, stillChorusWithEcho);
            run (*instance, random, 16384, 512, true);
        }

        processRange (*reference, whole, 0, total);
        int start = 0;
        for (const int n : calls)
        {
            processRange (*split, pieces, start, n);
            start += n;
        }

        Scan scan;
        scan.add (pieces);
        const float difference = maxDifference (whole, pieces);
        Findings findings;
        findings.expect (scan.clean(), scan.describe());
        findings.expect (difference <= 1e-6f, "differs from one block of " + juce::String (total) + " by " + formatValue (difference));
        findings.expect (maxDifference (whole, input) > 1e-3f, "the output is the input: nothing was processed");
        return findings.outcome (juce::String ((int) calls.size()) + " calls of 0.." + juce::String (maxBlock)
                                 + " samples match one block of " + juce::String (total) + " (largest difference "
                                 + formatValue (difference) + ")");
    }

    //==============================================================================
    struct LayoutCase
    {
        const char* name;
        juce::AudioChannelSet in, out;
        enum
        {
            supported,
            unsupported,
            switchedOff
        } kind;
    };

    Outcome layout (Battery& battery, Format f, const LayoutCase& c)
    {
        auto instance = battery.create (f);
        juce::AudioProcessor::BusesLayout requested;
        requested.inputBuses.add (c.in);
        requested.outputBuses.add (c.out);

        const bool accepted = instance->setBusesLayout (requested);
        const int ins = instance->getTotalNumInputChannels(), outs = instance->getTotalNumOutputChannels();
        Findings findings;
        juce::Random random (13);
        instance->prepareToPlay (48000.0, 512);

        if (! accepted)
        {
            // A refusal leaves the instance as it was, and working.
            findings.expect (ins == 2 && outs == 2, "refused, but left at " + juce::String (ins) + " in, " + juce::String (outs) + " out");
            const auto scan = run (*instance, random, 24000, 512);
            findings.expect (scan.clean() && scan.peak > 1e-3f, "after the refusal: " + scan.describe());
            // An LV2 bundle declares fixed stereo ports: no host can change them.
            if (c.kind == LayoutCase::supported && f == Format::vst3)
                findings.add ("refused a layout the product supports");
            return findings.outcome (c.kind == LayoutCase::supported ? "refused: the LV2 ports are fixed at stereo"
                                                                     : "refused cleanly, still stereo");
        }

        if (c.kind == LayoutCase::unsupported)
            return Outcome::fail ("accepted: now " + juce::String (ins) + " in, " + juce::String (outs) + " out");
        findings.expect (ins == c.in.size() && outs == c.out.size(), "now " + juce::String (ins) + " in, " + juce::String (outs) + " out");

        // The host's buffer has one channel per input or output, whichever is more. Channels
        // that are not inputs hold leftovers, as they may in a host: noise at full scale.
        juce::AudioBuffer<float> io (juce::jmax (ins, outs), 512);
        Scan scan;
        float late[2] {}, everPeak = 0.0f;
        for (int b = 0; b < 60; ++b)
        {
            fillNoise (io, random, 0.25f);
            for (int ch = ins; ch < io.getNumChannels(); ++ch)
                for (int i = 0; i < 512; ++i)
                    io.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
            processRange (*instance, io, 0, 512);
            if (outs > 0)
                scan.add (io);
            for (int ch = 0; ch < juce::jmin (2, outs); ++ch)
                everPeak = juce::jmax (everPeak, io.getMagnitude (ch, 0, 512));
            if (b >= 20)
                for (int ch = 0; ch < juce::jmin (2, outs); ++ch)
                    late[ch] = juce::jmax (late[ch], io.getMagnitude (ch, 0, 512));
        }
        findings.expect (scan.clean(), scan.describe());

        if (outs == 0)
        {
            // A VST3 host may switch any bus off, whatever layouts the product prefers; the
            // wrapper then ignores the product's output. Nothing to hear, nothing may break.
            return findings.outcome ("the output bus switched off: accepted as VST3 requires, processing goes on");
        }
        if (ins == 0)
        {
            // With no input there is nothing to process: what the buffers held before (here, or
            // in the wrapper's own channels) is not input.
            findings.expect (everPeak < 1e-4f,
                             "no input, yet the output peaks at " + formatValue (everPeak) + ": stale buffer contents taken for input");
            return findings.outcome ("accepted; silent without input, whatever the buffer held");
        }
        findings.expect (late[0] > 1e-3f && late[1] > 1e-3f,
                         "an output channel is silent: " + formatValue (late[0]) + ", " + formatValue (late[1]));
        return findings.outcome ("accepted; " + juce::String (ins) + " in, " + juce::String (outs) + " out, both outputs audible");
    }

    //==============================================================================
    Outcome bypass (Battery& battery, Format f, bool viaBypassedCall)
    {
        auto instance = battery.createPrepared (f);
        apply (*instance, { { "EchoFeedback", 80 }, { "EchoDelay", 10 } });
        juce::Random random (17);
        run (*instance, random, 24000, 512); // fill the delay lines: a leak of old wet would show

        auto* bypassSwitch = instance->getBypassParameter();
        if (bypassSwitch == nullptr)
            return Outcome::fail ("no bypass switch");
        // JUCE's VST3 host sets the switch itself when it is asked for the bypassed call; its LV2
        // host leaves that to the caller, as a host toggling the plug-in's "enabled" port does.
        if (! viaBypassedCall || f == Format::lv2)
            bypassSwitch->setValue (1.0f);

        juce::AudioBuffer<float> in (2, 512), io (2, 512);
        float worst = 0.0f;
        for (int b = 0; b < 40; ++b)
        {
            fillNoise (in, random);
            io.makeCopyOf (in);
            processRange (*instance, io, 0, 512, viaBypassedCall);
            worst = juce::jmax (worst, maxDifference (in, io));
        }

        bypassSwitch->setValue (0.0f);
        float changed = 0.0f;
        Scan scan;
        for (int b = 0; b < 40; ++b)
        {
            fillNoise (in, random);
            io.makeCopyOf (in);
            processRange (*instance, io, 0, 512);
            scan.add (io);
            if (b >= 10)
                changed = juce::jmax (changed, maxDifference (in, io));
        }

        Findings findings;
        findings.expect (worst == 0.0f, "bypassed output differs from the input by up to " + formatValue (worst));
        findings.expect (scan.clean() && changed > 1e-3f,
                         "after leaving bypass: " + scan.describe() + ", difference from input " + formatValue (changed));
        return findings.outcome ("40 blocks equal to the input; processing again afterwards");
    }

    //==============================================================================
    Outcome tail (Battery& battery, Format f, const Setting& setting, double declaredTail)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 4096;
        constexpr float threshold = 1e-6f; // -120 dBFS
        auto instance = battery.createPrepared (f, rate, block);
        apply (*instance, setting);
        juce::Random random (19);
        run (*instance, random, samplesFor (1.5, rate), block);

        // Silence until half a second has stayed below the threshold, or the tail is over.
        juce::AudioBuffer<float> io (2, block);
        juce::int64 done = 0, lastLoud = -1;
        Scan scan;
        std::vector<float> blockPeaks;
        const auto limit = (juce::int64) ((declaredTail + 1.0) * rate);
        while (done < limit && done - lastLoud < samplesFor (0.5, rate))
        {
            io.clear();
            processRange (*instance, io, 0, block);
            scan.add (io);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    if (! (std::abs (io.getSample (c, i)) < threshold))
                        lastLoud = juce::jmax (lastLoud, done + i);
            blockPeaks.push_back (io.getMagnitude (0, block));
            done += block;
        }

        const double silentAfter = (double) (lastLoud + 1) / rate;
        Findings findings;
        findings.expect (scan.clean(), scan.describe());
        if (silentAfter > declaredTail)
        {
            // How loud it still is over the last second, for the report.
            const int lastSecond = (int) std::ceil (rate / block);
            float recent = 0.0f;
            for (size_t b = blockPeaks.size() - (size_t) juce::jmin (lastSecond, (int) blockPeaks.size()); b < blockPeaks.size(); ++b)
                recent = juce::jmax (recent, blockPeaks[b]);
            findings.add ("still above -120 dBFS " + juce::String (silentAfter, 1) + " s into the silence, peaking at "
                          + juce::String (juce::Decibels::gainToDecibels (recent, -200.0f), 1)
                          + " dBFS in the last second; the declared tail is " + juce::String (declaredTail, 1) + " s");
        }
        return findings.outcome ("below -120 dBFS " + juce::String (silentAfter, 2) + " s into the silence (tail "
                                 + juce::String (declaredTail, 0) + " s)");
    }

    //==============================================================================
    struct BadInput
    {
        const char* name;
        double seconds;                                // how long the bad stretch lasts
        std::function<float (int, int, float)> sample; // (channel, index, noise) -> input
    };

    Outcome badAudio (Battery& battery, Format f, const BadInput& input)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 512;
        struct Where
        {
            const char* name;
            Setting setting;
        };
        const Where settings[] = {
            { "defaults", {} },
            { "feedback 100 %, longest delay", { { "EchoFeedback", 100 }, { "EchoDelay", 100 } } },
        };

        Findings findings;
        juce::StringArray laterPeaks;
        for (const auto& where : settings)
        {
            auto instance = battery.createPrepared (f, rate, block);
            apply (*instance, where.setting);
            juce::Random random (23);
            run (*instance, random, samplesFor (0.25, rate), block);

            const int badLength = juce::jmax (1, samplesFor (input.seconds, rate));
            const int recovery = samplesFor (longestDelaySeconds, rate) + block;
            const int after = samplesFor (0.25, rate);
            const int total = badLength + recovery + after;

            juce::AudioBuffer<float> io (2, block);
            Scan all, late;
            for (int done = 0; done < total; done += block)
            {
                fillNoise (io, random);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < block; ++i)
                        if (done + i < badLength)
                            io.setSample (c, i, input.sample (c, done + i, io.getSample (c, i)));
                processRange (*instance, io, 0, block);
                all.add (io);
                if (done >= badLength + recovery)
                    late.add (io);
            }

            const auto prefix = juce::String (where.name) + ": ";
            findings.expect (all.subnormals == 0, prefix + juce::String (all.subnormals) + " subnormal output samples");
            findings.expect (all.lastNonFinite < badLength + recovery,
                             prefix + "non-finite output " + juce::String ((double) (all.lastNonFinite - badLength) / rate, 3)
                                 + " s after the bad input ended (allowed: the longest delay plus one block)");
            findings.expect (late.clean(), prefix + "afterwards " + late.describe());
            // Without feedback nothing of the bad stretch can remain: the chain must be working
            // again, not merely finite. At full feedback a finite but absurd input (1e30) keeps
            // circling in the echo, as any input does, and the output limiter holds it down.
            if (where.setting.empty())
                findings.expect (late.peak > 1e-2f, prefix + "nearly silent afterwards, peak " + formatValue (late.peak));
            else
                laterPeaks.add (formatValue (late.peak));
        }
        return findings.outcome ("finite again within the longest delay, no subnormals; defaults audible again, full feedback peaks "
                                 + laterPeaks.joinIntoString (", ") + " afterwards");
    }
} // namespace

const Checks audioChecks {
    200, "audio",
    [] (Battery& battery)
    {
        for (const auto f : bothFormats)
            battery.check (f, "lifecycle", [&] { return lifecycle (battery, f); });

        const double allRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 12345.6, 100000.0 };
        const double quickRates[] = { 44100.0, 192000.0, 12345.6 };
        for (const auto f : bothFormats)
            for (const double rate : battery.quick() ? juce::Array<double> (quickRates, 3) : juce::Array<double> (allRates, 9))
                battery.check (f, "rate/" + formatValue (rate), [&] { return sampleRate (battery, f, rate); });

        for (const auto f : bothFormats)
        {
            battery.check (f, "blocks/determinism", [&] { return determinism (battery, f); });
            battery.check (f, "blocks/sizes", [&] { return blockSizes (battery, f); });
        }

        const LayoutCase layouts[] = {
            { "stereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), LayoutCase::supported },
            { "mono-in", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), LayoutCase::supported },
            { "no-input", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), LayoutCase::supported },
            { "5.1-out", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1(), LayoutCase::unsupported },
            { "mono-out", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), LayoutCase::unsupported },
            { "mono-mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), LayoutCase::unsupported },
            { "5.1-in", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::stereo(), LayoutCase::unsupported },
            { "no-output", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), LayoutCase::switchedOff },
        };
        for (const auto f : bothFormats)
            for (const auto& c : layouts)
                battery.check (f, juce::String ("layout/") + c.name, [&] { return layout (battery, f, c); });

        for (const auto f : bothFormats)
        {
            battery.check (f, "bypass/bypassed-call", [&] { return bypass (battery, f, true); });
            battery.check (f, "bypass/switch", [&] { return bypass (battery, f, false); });
        }

        // JUCE's LV2 host does not read a tail length (it always answers 0); the product declares
        // one for both formats, which the VST3 host reports.
        auto declaredTail = [&] { return battery.createPrepared (Format::vst3)->getTailLengthSeconds(); };
        battery.check ("VST3", "tail/declared",
                       [&]
                       {
                           const auto seconds = declaredTail();
                           return seconds > 0.0 ? Outcome::pass (juce::String (seconds, 1) + " s")
                                                : Outcome::fail ("declares " + formatValue (seconds) + " s for an echo");
                       });
        // Full feedback with the default Retro chorus decays at a random pace (its voices wander,
        // seeded from the clock: from 2 to over 45 s at the shortest delay); Multi at zero depth
        // holds still, so those cases take as long on every run.
        struct TailCase
        {
            const char* name;
            Setting setting;
        };
        const TailCase tails[] = {
            { "defaults", {} },
            { "feedback-50", { { "EchoFeedback", 50 }, { "EchoDelay", 50 } } },
            { "feedback-100-shortest", { { "Mode", 1 }, { "MultiDepth", 0 }, { "EchoFeedback", 100 }, { "EchoDelay", 0 } } },
            // Not here: full feedback at the longest delay. Each one-second repeat loses only about
            // 1 %, so the echo still sounds after the declared 60 s; that is the design (a held
            // repeat a musician can play over). Its output stays finite and bounded: bad-audio
            // runs that setting for every kind of input.
        };
        for (const auto f : bothFormats)
            for (const auto& c : tails)
                battery.check (f, juce::String ("tail/") + c.name,
                               [&] { return tail (battery, f, c.setting, juce::jmax (declaredTail(), 1.0)); });

        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const float tiny = std::numeric_limits<float>::denorm_min() * 64.0f;
        const BadInput inputs[] = {
            { "nan-burst", 0.005, [=] (int, int, float) { return nan; } },
            { "single-nan", 0.0, [=] (int c, int, float x) { return c == 0 ? nan : x; } },
            { "infinities", 0.002, [=] (int c, int i, float) { return (i + c) % 2 == 0 ? inf : -inf; } },
            { "1e30", 0.005, [] (int, int i, float) { return i % 2 == 0 ? 1e30f : -1e30f; } },
            { "float-max", 0.005, [] (int, int, float) { return std::numeric_limits<float>::max(); } },
            { "dc", 1.0, [] (int, int, float) { return 1.0f; } },
            { "square", 1.0, [] (int, int i, float) { return (i / 240) % 2 == 0 ? 1.0f : -1.0f; } },
            { "denormals", 1.0, [=] (int c, int i, float) { return (i + c) % 2 == 0 ? tiny : -tiny; } },
        };
        for (const auto f : bothFormats)
            for (const auto& input : inputs)
                battery.check (f, juce::String ("bad-audio/") + input.name, [&] { return badAudio (battery, f, input); });
    }
};
} // namespace Validate
