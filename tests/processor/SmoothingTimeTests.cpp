// How long each parameter glides after a change. At 44.1 kHz: 441 samples (10 ms) for rate,
// width, echo time and feedback, 8820 (200 ms) for depth, 512 for the cutoffs, 256 for the
// output gain; 441 also for the dry and wet gains.
#include "plugin/dsp/VelmoraMultiProcessor.h"
#include "tests/support/ImpulseSession.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ProcessorHarness;

namespace
{
constexpr double fs = 44100.0;
constexpr int warmUp = 16384; // every glide from the construction-time values is over

// Multi at depth 0 reads every voice 14.7 samples back (0.333 ms): an impulse reaches the
// wet output 14 samples later, and with echo time 0 (4 samples) it is back in the loop 18
// samples later.
Settings multiAtDepthZero() { return { { "Mode", 1 }, { "Mix", 100 }, { "MultiDepth", 0 } }; }
} // namespace

TEST (SmoothingTimes, ParametersReachTheirTargetAfterTheirGlide)
{
    // A processor that changes the parameter after the warm-up, and one that had the new
    // value all along, hear one impulse T samples after the change. Their outputs are the
    // same exactly when everything from the impulse's arrival on used the final value: with
    // `equal` but not with `differ`, a few samples before the glide's end.
    struct Case
    {
        const char* id;
        float from, to;
        int differ, equal;
    };
    // Where each glide lands (its first sample at the final value), and when the impulse
    // first meets the parameter; Mix and the output gain are gain ramps.
    const Case cases[] = {
        { "MultiWidth", 0, 100, 421, 430 },         // lands on 440; heard at T + 14
        { "MultiDepth", 0, 100, 8819 - 900, 8819 }, // lands on 8819; voices read up to 824 back
        { "EchoFeedback", 0, 50, 417, 425 },        // lands on 440; loops back at T + 18
        { "Hipass", 20, 2000, 492, 500 },           // lands on 511; heard at T + 14
        { "Lowpass", 20000, 2000, 492, 500 },       // the same
        { "Mix", 100, 50, 435, 441 },               // the dry ramp lands on 441, at T
        { "OutputGain", 0, -12, 236, 245 },         // lands on 256; heard at T + 14
    };
    for (const auto& c : cases)
        for (int T : { c.differ, c.equal })
        {
            auto settings = multiAtDepthZero();
            settings.push_back ({ c.id, c.from });
            ImpulseSession changed (make (settings, fs));
            settings.back().second = c.to;
            ImpulseSession settled (make (settings, fs));

            changed.run (warmUp);
            set (changed.processor(), c.id, c.to);
            settled.run (warmUp);
            for (auto* s : { &changed, &settled })
                s->run (T + 3000, { warmUp + T });

            float largest = 0.0f, heard = 0.0f;
            for (size_t i = 0; i < changed.left().size(); ++i)
            {
                largest = std::max (largest, std::abs (changed.left()[i] - settled.left()[i]));
                heard = std::max (heard, std::abs (settled.left()[i]));
            }
            SCOPED_TRACE (testing::Message() << c.id << ", impulse " << T << " samples after the change");
            ASSERT_GT (heard, 0.1f);
            if (T == c.equal)
                EXPECT_EQ (largest, 0.0f);
            else
                EXPECT_GT (largest, 0.0f);
        }
}

TEST (SmoothingTimes, RateAndEchoTimeReachTheAlgorithmAfterTenMilliseconds)
{
    // These two change state as they glide (oscillator phase, echo crossfades), so the
    // outputs never meet again; the algorithm shows the values it was last handed.
    struct Case
    {
        const char* id;
        std::function<float (VelmoraMultiProcessor&)> seen;
    };
    const Case cases[] = {
        { "MultiRate", [] (VelmoraMultiProcessor& m) { return m.getLfo (0).getFrequency(); } },
        { "EchoDelay",
          [] (VelmoraMultiProcessor& m)
          {
              const auto& echo = m.getEcho().getState (0);
              return echo.hasPending ? echo.pendingDelay : echo.targetDelay;
          } },
    };
    for (const auto& c : cases)
    {
        auto settings = multiAtDepthZero();
        settings.push_back ({ c.id, 0 });
        ImpulseSession s (make (settings, fs));
        auto& multi = dynamic_cast<VelmoraMultiProcessor&> (s.processor().getAlgorithm (1));
        s.run (warmUp);
        set (s.processor(), c.id, 100);
        s.run (440);
        const float before = c.seen (multi);
        s.run (1);
        const float reached = c.seen (multi);
        s.run (2000);
        EXPECT_NE (before, c.seen (multi)) << c.id;
        EXPECT_EQ (reached, c.seen (multi)) << c.id;
    }
}
