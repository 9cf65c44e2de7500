// The pitch shifter's faster form is held to a double-precision model of the same algorithm:
// over a minute of music-like input its error must be no larger than that of the plain form
// (the C library's atan2, cos and sin on a phase summed in float). Bit-identity with the plain
// form is the wrong bar here: its phases reach 1024 pi, where one float step is 2.4e-4 rad.
// Detune runs its channels as a pair of shifters, bit for bit the single one measured here
// (DetuneFastPathTests pins that), so these figures are the product's.
#include "plugin/dsp/PitchShifter.h"
#include "plugin/dsp/VectorPhase.h"
#include "plugin/dsp/VelmoraDetuneProcessor.h"

#include <gtest/gtest.h>
#include <kissfft/kissfft.hh>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

/** PitchShifter's algorithm step for step, in double; the random tables are the shifter's own. */
class DoubleShifter
{
public:
    // Takes its frame size and random tables from the shipped shifter and derives the rest from N.
    // At 48 kHz with N = 640: half 320, bins 321, hop 160, latency 480, binWidth 75 Hz, and
    // expected = 2π·160/640 = π/2, the phase a bin-centred tone advances per hop for each bin
    // index.
    DoubleShifter (const PitchShifter& shipped, double fs, float pitchRatio, float jitterHz, float spread)
        : N (shipped.getFrameSize()),
          half (N / 2),
          bins (half + 1),
          hop (N / 4),
          latency (N - hop),
          position (latency),
          pitchF (pitchRatio),
          pitch (pitchRatio),
          jitter (jitterHz),
          spread (spread),
          binWidth (fs / N),
          expected (2.0 * pi * hop / N),
          forward ((size_t) N, false),
          inverse ((size_t) N, true),
          in ((size_t) N),
          out ((size_t) N),
          window ((size_t) N),
          synthesisWindow ((size_t) N),
          accumulator ((size_t) (2 * N)),
          lastPhase ((size_t) bins),
          sum ((size_t) bins),
          magnitude ((size_t) bins),
          frequency ((size_t) bins),
          outMagnitude ((size_t) bins),
          outFrequency ((size_t) bins),
          time ((size_t) N),
          spectrum ((size_t) N)
    {
        for (int i = 0; i < N; ++i)
        {
            // A Hann window that divides by N - 1 rather than N, so both window[0] and window[N -
            // 1] are 0.
            window[(size_t) i] = (1.0 - std::cos (2.0 * pi * i / (N - 1))) * 0.5;
            // The synthesis window is the analysis window times 1.33 / (4·half); for N = 640 that
            // is 1.33 / 1280. Kissfft's inverse is unnormalised, so this factor carries all of the
            // output scaling.
            synthesisWindow[(size_t) i] = window[(size_t) i] * 1.33 / (4.0 * half);
        }
        for (int k = 0; k < bins; ++k)
        {
            // Both tables must hold at least `bins` entries. Copying them means the jitter and
            // phase spread below use the same per-bin numbers as the shifter, so any difference
            // comes from precision alone.
            randomPhase.push_back (shipped.getRandomPhases()[(size_t) k]);
            randomAmount.push_back (shipped.getRandomAmounts()[(size_t) k]);
        }
    }

    // Each input lands at in[position], and the output comes from out[position - latency], which
    // walks 0 to hop - 1 while position runs from latency to N - 1. When position reaches N, it
    // falls back to latency and one frame runs. Input therefore moves in hops of N/4 samples, and
    // the input buffer's first `latency` samples are history kept by the frame's final shift.
    double process (double x)
    {
        in[(size_t) position] = x;
        const double y = out[(size_t) (position - latency)];
        if (++position >= N)
        {
            position = latency;
            frame();
        }
        return y;
    }

private:
    void frame()
    {
        for (int i = 0; i < N; ++i)
            time[(size_t) i] = in[(size_t) i] * window[(size_t) i];
        forward.transform (time.data(), spectrum.data());

        // With a hop of N/4 there are 4 hops per frame. Multiplying a per-hop phase deviation in
        // radians by 4/(2π) gives the deviation in bins.
        const double oversamplingFactor = 4.0 / (2.0 * pi);
        for (int k = 0; k < bins; ++k)
        {
            const auto X = spectrum[(size_t) k];
            magnitude[(size_t) k] = std::abs (X);
            const double phi = std::atan2 (X.imag(), X.real());
            double t = phi - lastPhase[(size_t) k];
            lastPhase[(size_t) k] = phi;
            // Removes the phase a bin-centred tone would gain over one hop. What remains is the
            // deviation to be wrapped.
            t -= k * expected;
            // Wraps t into [-π, π] by subtracting an even multiple of π. q is t/π truncated toward
            // zero, and an odd q is pushed one step away from zero. Example: t = 4 gives q = 1,
            // which becomes 2, so t = 4 - 2π ≈ -2.28.
            int q = (int) (t / pi);
            if (q & 1)
                q += q >= 0 ? 1 : -1;
            t -= pi * q;
            // The true frequency is the bin index plus the deviation in bins, times binWidth. With
            // t = 0, bin 10 at 75 Hz per bin gives 750 Hz.
            frequency[(size_t) k] = (t * oversamplingFactor + k) * binWidth;
        }

        // The float ratio is compared exactly with 1. Only a ratio of exactly 1.0f with no jitter
        // copies the analysis through unchanged.
        if (pitchF == 1.0f && jitter == 0.0)
        {
            outMagnitude = magnitude;
            outFrequency = frequency;
        }
        else
        {
            std::fill (outMagnitude.begin(), outMagnitude.end(), 0.0);
            std::fill (outFrequency.begin(), outFrequency.end(), 0.0);
            for (int k = 0; k < bins; ++k)
            {
                // Bin k moves to bin j = floor(k · ratio), computed in float so the mapping
                // matches the shifter's. At +30 cents (ratio ≈ 1.01748), bin 57 maps to 57 and bin
                // 58 maps to 59, so bin 58 ends up with zero magnitude. Targets above `half` are
                // dropped.
                const int j = (int) ((float) k * pitchF); // the bin map is structure, not precision
                if (j <= half)
                {
                    outMagnitude[(size_t) j] += magnitude[(size_t) k];
                    // When two bins land on the same target, their magnitudes add but the later
                    // bin's frequency overwrites the earlier one.
                    outFrequency[(size_t) j] = randomAmount[(size_t) k] * jitter + frequency[(size_t) k] * pitch;
                }
            }
        }

        for (int k = 0; k < bins; ++k)
        {
            double& s = sum[(size_t) k];
            // Turns each output frequency back into a phase advance per hop, the reverse of the
            // analysis step. A frequency of exactly k·binWidth adds k·expected. The sum is kept
            // per bin across frames.
            s += (outFrequency[(size_t) k] - k * binWidth) / binWidth / oversamplingFactor + k * expected;
            // Once |s| passes 1024π, it is folded into [-π, π] with remainder, at the same
            // threshold the shifter uses. This keeps the running sum bounded.
            if (std::abs (s) > 1024.0 * pi)
                s = std::remainder (s, 2.0 * pi);
            // The phase spread offsets each bin by a fixed random phase scaled by `spread`; the
            // running sum `s` itself is unchanged.
            const double angle = spread * randomPhase[(size_t) k] + s;
            spectrum[(size_t) k] = std::polar (outMagnitude[(size_t) k], angle);
        }
        // Fills the upper half with conjugates of the lower half, so the complex inverse transform
        // gives a real signal.
        for (int k = 1; k < half; ++k)
            spectrum[(size_t) (N - k)] = std::conj (spectrum[(size_t) k]);
        // The real inverse reads only the real parts of the two self-mirrored bins.
        spectrum[0] = spectrum[0].real();
        spectrum[(size_t) half] = spectrum[(size_t) half].real();
        inverse.transform (spectrum.data(), time.data());

        // Overlap-add. The first hop of the accumulator is complete and is copied out. The
        // accumulator then shifts down by one hop. Nothing is ever added to its upper N entries,
        // so each shift brings zeros into the last hop.
        for (int i = 0; i < N; ++i)
            accumulator[(size_t) i] += time[(size_t) i].real() * synthesisWindow[(size_t) i];
        std::copy (accumulator.begin(), accumulator.begin() + hop, out.begin());
        std::copy (accumulator.begin() + hop, accumulator.begin() + hop + N, accumulator.begin());
        // Keeps the newest N - hop input samples at the front, which is why process() restarts at
        // position `latency`.
        std::copy (in.begin() + hop, in.end(), in.begin());
    }

    const int N, half, bins, hop, latency;
    int position;
    // pitchF keeps the float ratio for the bin map and the identity check. `pitch` carries the
    // same value in double for scaling frequencies.
    const float pitchF;
    const double pitch, jitter, spread, binWidth, expected;
    kissfft<double> forward, inverse;
    std::vector<double> in, out, window, synthesisWindow, accumulator, lastPhase, sum, magnitude, frequency, outMagnitude, outFrequency,
        randomPhase, randomAmount;
    std::vector<std::complex<double>> time, spectrum;
};

/** Chords of harmonic notes with vibrato and plucked envelopes, a bass line and a little
    noise. Oscillators are rotating phasors, retuned every 32 samples for the vibrato. */
std::vector<float> music (double fs, double seconds)
{
    const int n = (int) (fs * seconds);
    std::vector<float> x ((size_t) n);
    const double roots[] = { 220.0, 261.63, 196.0, 174.61, 246.94, 293.66 };
    const double intervals[] = { 1.0, 1.2599, 1.4983, 0.5 }; // a triad and the bass
    constexpr int harmonics = 6;
    std::complex<double> phasor[4][harmonics], rotation[4][harmonics];
    for (int v = 0; v < 4; ++v)
        for (int h = 0; h < harmonics; ++h)
            phasor[v][h] = std::polar (1.0, (double) h);
    // A fixed seed, so every run and every phase-maths form gets the same input.
    juce::Random noise (17);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        if (i % 32 == 0)
        {
            // The chord root steps through the six roots every 2 seconds. A 5.5 Hz vibrato moves
            // it by up to ±0.4 %. The rotations are recomputed only every 32 samples.
            const double root = roots[(int) (t / 2.0) % 6] * (1.0 + 0.004 * std::sin (2.0 * pi * 5.5 * t));
            for (int v = 0; v < 4; ++v)
                for (int h = 0; h < harmonics; ++h)
                    rotation[v][h] = std::polar (1.0, 2.0 * pi * root * intervals[v] * (h + 1) / fs);
        }
        // The pluck envelope restarts every 0.5 s and decays as e^(-2.5t). The bass envelope
        // restarts every second and decays as e^(-t).
        const double pluck = std::exp (-2.5 * std::fmod (t, 0.5)), bass = std::exp (-1.0 * std::fmod (t, 1.0));
        double sample = 0.01 * (2.0 * noise.nextDouble() - 1.0);
        for (int v = 0; v < 4; ++v)
            for (int h = 0; h < harmonics; ++h)
            {
                phasor[v][h] *= rotation[v][h];
                // The three triad voices sum six harmonics at 0.08·pluck/(h + 1). The bass voice
                // contributes only its fundamental, at 0.15·bass.
                sample += (v < 3 ? 0.08 * pluck / (h + 1) : (h == 0 ? 0.15 * bass : 0.0)) * phasor[v][h].imag();
            }
        x[(size_t) i] = (float) sample;
    }
    return x;
}

struct Error
{
    double rms, peak;
};

// Returns the RMS and the peak of the absolute difference. It walks model.size() samples, so
// `shipped` must be at least that long.
Error errorAgainst (const std::vector<double>& model, const std::vector<float>& shipped)
{
    double sum = 0.0, peak = 0.0;
    for (size_t i = 0; i < model.size(); ++i)
    {
        const double e = std::abs ((double) shipped[i] - model[i]);
        sum += e * e;
        peak = std::max (peak, e);
    }
    return { std::sqrt (sum / (double) model.size()), peak };
}
} // namespace

TEST (DetuneAccuracy, FastFormIsNoFurtherFromTheDoubleModelThanThePlainForm)
{
    struct Case
    {
        double fs;
        float cents, jitterHz, spread;
    };
    // The depth, rate and width extremes and a middle setting, one per rate.
    const Case cases[] = { { 44100.0, 30.0f, 10.0f, 1.0f }, { 48000.0, -15.0f, 5.0f, 0.5f } };
    for (const auto& c : cases)
    {
        const auto input = music (c.fs, 60.0);
        // 30 cents gives 2^(30/1200) ≈ 1.0175; -15 cents gives about 0.9914.
        const float ratio = std::pow (2.0f, c.cents / 1200.0f);
        const int N = VelmoraDetuneProcessor::frameSizeFor (c.fs);

        std::vector<float> outputs[2];
        const PitchShifter::PhaseMaths forms[2] = { PitchShifter::PhaseMaths::library, PitchShifter::PhaseMaths::vectorised };
        std::unique_ptr<PitchShifter> last;
        for (int f = 0; f < 2; ++f)
        {
            // Both forms get a fresh shifter with the same constructor arguments and settings,
            // differing only in the phase maths.
            auto shifter = std::make_unique<PitchShifter> (4142, 8284);
            shifter->setFrameSize (N);
            shifter->setSampleRate ((float) c.fs);
            shifter->setPitch (ratio);
            shifter->setJitter (c.jitterHz);
            shifter->setPhaseSpread (c.spread);
            shifter->setPhaseMaths (forms[f]);
            outputs[f].reserve (input.size());
            for (float x : input)
                outputs[f].push_back (shifter->processSample (x));
            // The last shifter is kept so the model can copy its frame size and random tables.
            last = std::move (shifter);
        }

        DoubleShifter model (*last, c.fs, ratio, c.jitterHz, c.spread);
        std::vector<double> exact;
        exact.reserve (input.size());
        double power = 0.0;
        for (float x : input)
        {
            exact.push_back (model.process (x));
            power += exact.back() * exact.back();
        }
        // The RMS of the model's output. It sets the scale for the 1 % bound.
        const double level = std::sqrt (power / (double) exact.size());

        const auto plain = errorAgainst (exact, outputs[0]);
        const auto fast = errorAgainst (exact, outputs[1]);
        std::printf ("[ figures  ] %.0f Hz: output RMS %.4g; error RMS plain %.3g, fast %.3g; peak plain %.3g, fast %.3g\n", c.fs, level,
                     plain.rms, fast.rms, plain.peak, fast.peak);
        const auto rate = juce::String ((int) c.fs);
        // Also stores the figures as test properties, so they appear in gtest's XML report.
        RecordProperty (("plainRms" + rate).toStdString(), juce::String (plain.rms).toStdString());
        RecordProperty (("fastRms" + rate).toStdString(), juce::String (fast.rms).toStdString());
        RecordProperty (("plainPeak" + rate).toStdString(), juce::String (plain.peak).toStdString());
        RecordProperty (("fastPeak" + rate).toStdString(), juce::String (fast.peak).toStdString());

        SCOPED_TRACE (testing::Message() << c.fs << " Hz");
        // The model is the same algorithm: the fast form lies within 1 % of it. (The plain
        // form drifts further, a few per cent by the end of the minute.)
        EXPECT_GT (level, 0.02);
        // The fast form's RMS error must stay under 1 % of the output's RMS level.
        EXPECT_LT (fast.rms, 0.01 * level);
        EXPECT_LE (fast.rms, plain.rms);
        EXPECT_LE (fast.peak, plain.peak);
    }
}

TEST (DetuneAccuracy, VectorAnglesMatchTheLibraryWithinAFewUlps)
{
    // Every octant, both axes and signed zeros, tiny and huge values.
    const float values[] = {
        0.0f, -0.0f, 1.0f, -1.0f, 0.3f, -0.7f, 2.5f, -1.0e-20f, 3.0e-38f, 1.0e30f, -4.0e12f, 0.41421354f, 0.41421357f
    };
    std::vector<std::complex<float>> bins;
    for (float re : values)
        for (float im : values)
            bins.emplace_back (re, im);
    juce::Random r (5);
    for (int i = 0; i < 4000; ++i)
        bins.emplace_back (2.0f * r.nextFloat() - 1.0f, 2.0f * r.nextFloat() - 1.0f);
    // NaN inputs, where std::atan2 also gives NaN; the loop only checks that the result is NaN
    // too.
    bins.emplace_back (std::nanf (""), 1.0f);
    bins.emplace_back (1.0f, std::nanf (""));

    std::vector<float> phases (bins.size());
    VectorPhase::phases (bins.data(), phases.data(), (int) bins.size());
    for (size_t k = 0; k < bins.size(); ++k)
    {
        const float expected = std::atan2 (bins[k].imag(), bins[k].real());
        if (std::isnan (expected))
        {
            EXPECT_TRUE (std::isnan (phases[k])) << k;
            continue;
        }
        // One ulp at |expected|, measured upward. At π it is about 2.4e-7, so the bound is about
        // 7e-7. At 0 it is the smallest denormal, which makes the check effectively exact.
        const float ulp = std::nextafter (std::abs (expected), 4.0f) - std::abs (expected);
        ASSERT_LE (std::abs (phases[k] - expected), 3.0f * ulp) << bins[k].real() << ", " << bins[k].imag();
        // At zero and ±π, atan2's sign depends on the signs of the inputs, so only there is the
        // sign bit compared.
        if (expected == 0.0f || std::abs (expected) == juce::MathConstants<float>::pi)
        {
            EXPECT_EQ (std::signbit (phases[k]), std::signbit (expected)) << k;
        }
    }

    // Angles as the shifter hands them over: a phase sum up to 1024 pi plus a spread.
    std::vector<double> angles;
    for (int i = 0; i < 4000; ++i)
        angles.push_back ((2.0 * r.nextDouble() - 1.0) * (i < 2000 ? 4.0 : 1025.0 * pi));
    // Exact multiples of π/4 from -2π to 2π, where cosine or sine is 0 or ±1.
    for (int q = -8; q <= 8; ++q)
        angles.push_back (q * pi / 4.0);
    std::vector<float> magnitudes (angles.size(), 1.0f);
    // One bin with magnitude 3 checks that the magnitude scales the result; the tolerance scales
    // with it.
    magnitudes[1] = 3.0f;
    std::vector<std::complex<float>> rebuilt (angles.size());
    VectorPhase::toBins (magnitudes.data(), angles.data(), rebuilt.data(), (int) angles.size());
    for (size_t k = 0; k < angles.size(); ++k)
    {
        ASSERT_NEAR (rebuilt[k].real(), magnitudes[k] * std::cos (angles[k]), 3.0e-7 * magnitudes[k]) << angles[k];
        ASSERT_NEAR (rebuilt[k].imag(), magnitudes[k] * std::sin (angles[k]), 3.0e-7 * magnitudes[k]) << angles[k];
    }
}
