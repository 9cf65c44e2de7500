// The mode crossfade: both algorithms run for 2048 samples, the new one fading in and the
// old one out; then the old one only records its input, and the new one starts without
// the echoes it had before. Measured through the whole processor with impulses: Multi and
// Rand at depth 0 read fixed delays (Multi 16 samples at 48 kHz, Rand 349.5 and more), so
// each algorithm's share of the output shows separately, and its gain is the ratio to the
// same response from a processor that stays in that mode.
#include "plugin/dsp/VelmoraMultiProcessor.h"
#include "tests/support/ImpulseSession.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProcessorHarness;

namespace
{
constexpr double fs = 48000.0;
constexpr int multiMode = 1, randMode = 3;
constexpr int warmUp = 8192; // past the first mode's own fade-in and the gain glides

Settings atDepthZero (int mode) { return { { "Mode", (float) mode }, { "Mix", 100 }, { "MultiDepth", 0 }, { "RandDepth", 0 } }; }

/** The gains the description gives k samples after the switch. */
double fadeIn (double k) { return std::min (1.0, (k + 1.0) / 2048.0); }
double fadeOut (double k) { return 1.0 - fadeIn (k); }

/** A processor that stays in one mode: its output for an impulse after the warm-up. */
std::vector<float> responseOf (int mode)
{
    ImpulseSession s (make (atDepthZero (mode), fs));
    s.run (warmUp + 2048, { warmUp });
    return { s.left().begin() + warmUp, s.left().end() };
}

/** Least-squares gain of out[at + j] against ref[j] over j in [from, to), after taking
    away `known` times another response. */
double gain (const std::vector<float>& out, juce::int64 at, const std::vector<float>& ref, int from, int to,
             const std::vector<float>* other = nullptr, double known = 0.0)
{
    double cross = 0.0, energy = 0.0;
    for (int j = from; j < to; ++j)
    {
        double x = out[(size_t) (at + j)];
        if (other != nullptr)
            x -= known * (*other)[(size_t) j];
        cross += x * ref[(size_t) j];
        energy += (double) ref[(size_t) j] * ref[(size_t) j];
    }
    return cross / energy;
}
} // namespace

TEST (Crossfade, NewModeFadesInAndOldOneOutOverExactly2048Samples)
{
    const auto multiResponse = responseOf (multiMode), randResponse = responseOf (randMode);

    // An impulse t samples after the switch from Rand to Multi reaches Multi's output at
    // t + 16 and Rand's first taps at t + 349.5.
    for (int t : { 0, 650, 1650, 1800, 2100 })
    {
        ImpulseSession s (make (atDepthZero (randMode), fs));
        s.run (warmUp);
        set (s.processor(), "Mode", multiMode);
        s.run (4096, { warmUp + t });

        const auto at = warmUp + t;
        const double newGain = gain (s.left(), at, multiResponse, 0, 300);
        const double oldGain = gain (s.left(), at, randResponse, 340, 520, &multiResponse, newGain);
        EXPECT_NEAR (newGain, fadeIn (t + 16), 1.0e-3) << "impulse " << t << " after the switch";
        EXPECT_NEAR (oldGain, std::max (0.0, fadeOut (t + 349.536)), 1.0e-3) << "impulse " << t << " after the switch";
    }
}

TEST (Crossfade, OldModeRunsOnlyDuringTheFadeThenOnlyRecordsItsInput)
{
    // Multi's oscillators move only while it runs: 2048 samples past the switch, then not
    // at all (blocks of 512 end exactly where the fade does).
    {
        ImpulseSession s (make ({ { "Mode", (float) multiMode }, { "MultiRate", 50 } }, fs));
        s.run (warmUp);
        const auto& lfo = dynamic_cast<VelmoraMultiProcessor&> (s.processor().getAlgorithm (multiMode)).getLfo (0);
        const double before = lfo.getPhase(), step = lfo.getIncrement();
        ASSERT_GT (step, 0.0);
        set (s.processor(), "Mode", randMode);
        s.run (2048);
        EXPECT_NEAR (lfo.getPhase(), std::fmod (before + 2048.0 * step, 1024.0), 1.0e-6);
        const double stopped = lfo.getPhase();
        s.run (4096);
        EXPECT_EQ (lfo.getPhase(), stopped);
    }

    // Yet its ring keeps recording: reselected, Rand plays an impulse that arrived while it
    // was idle. Its taps at 942.3 and 1402.7 samples land 342.3 and 802.7 samples into the
    // fade-in; those at 349.5 and 533.4 fell while it was silent.
    const auto multiResponse = responseOf (multiMode), randResponse = responseOf (randMode);
    ImpulseSession s (make (atDepthZero (randMode), fs));
    s.run (warmUp);
    set (s.processor(), "Mode", multiMode);
    const juce::int64 reselected = warmUp + 4096, at = reselected - 600;
    s.run (4096, { at });
    set (s.processor(), "Mode", randMode);
    s.run (2048);

    EXPECT_NEAR (gain (s.left(), at, randResponse, 340, 560, &multiResponse, 1.0), 0.0, 1.0e-4);
    EXPECT_NEAR (gain (s.left(), at, randResponse, 900, 1100, &multiResponse, 1.0), fadeIn (942.336 - 600), 1.0e-3);
    EXPECT_NEAR (gain (s.left(), at, randResponse, 1360, 1560, &multiResponse, 1.0), fadeIn (1402.704 - 600), 1.0e-3);
}

TEST (Crossfade, TheNewModeStartsWithAnEmptyEchoLine)
{
    // Multi records a burst into its echo line (echo time 12005 samples), hands over to
    // Rand before the repeat comes back, and is selected again. A line kept over the switch
    // would play the repeat about 14000 samples later; the switch clears it.
    auto echoAfterReturning = [] (bool switchAway)
    {
        ImpulseSession s (make ({ { "Mode", (float) multiMode },
                                  { "Mix", 100 },
                                  { "MultiDepth", 0 },
                                  { "RandDepth", 0 },
                                  { "EchoFeedback", 90 },
                                  { "EchoDelay", 50 } },
                                fs));
        s.run (warmUp);
        s.run (64, { warmUp, warmUp + 7, warmUp + 30 });
        s.run (4096 - 64);
        if (switchAway)
        {
            set (s.processor(), "Mode", randMode);
            s.run (4096);
            set (s.processor(), "Mode", multiMode);
        }
        const auto from = s.position();
        s.run (20000);
        float loudest = 0.0f;
        for (auto i = (size_t) from; i < s.left().size(); ++i)
            loudest = std::max (loudest, std::abs (s.left()[i]));
        return loudest;
    };
    EXPECT_GT (echoAfterReturning (false), 0.1f); // the repeat is there to be heard
    EXPECT_LT (echoAfterReturning (true), 1.0e-6f);
}
