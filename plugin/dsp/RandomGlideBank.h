#pragma once

#include "plugin/dsp/RandomGlide.h"

#include <cstdint>
#include <cstring>

/** Eight RandomGlide side by side: lane k gives, sample for sample, the same values as a
    RandomGlide built from the k-th seed and set up the same way. Each lane's glide step
    runs as one lane of a vector (one AVX register in an AVX2 build, two SSE ones
    otherwise) with RandomGlide::next's float operations in the same order; only a lane that
    draws a new value this sample takes the scalar path. Audio thread only (after
    construction). */
class RandomGlideBank
{
public:
    static constexpr int size = 8;

    /** Takes the next eight seeds, for lanes 0 to 7. */
    explicit RandomGlideBank (SeedSequence& seeds) : random (makeRandoms (seeds, std::make_index_sequence<size>())) {}

    void setSampleRate (float fs) noexcept
    {
        rateScale = fs;
        timeStep = 1.0f / fs;
    }

    void setFrequency (int k, float hz) noexcept
    {
        if (hz != frequency[k])
        {
            frequency[k] = hz;
            if (hz != 0.0f)
                period[k] = 1.0f / hz;
        }
    }

    /** Every lane's next value, into out[0..7]. */
    inline void next (float* out) noexcept;

    float getFrequency (int k) const noexcept { return frequency[k]; }
    float getPeriod (int k) const noexcept { return period[k]; }
    float getLastValue (int k) const noexcept { return lastValue[k]; }

private:
    template<size_t... I>
    static std::array<juce::Random, size> makeRandoms (SeedSequence& seeds, std::index_sequence<I...>)
    {
        // A braced list is evaluated left to right: lane k takes the k-th seed.
        return { { ((void) I, juce::Random (seeds.next()))... } };
    }

    /** RandomGlide::next's draw, for a lane whose period has run out. */
    void draw (int k) noexcept
    {
        float r = random[(size_t) k].nextFloat();
        if (r >= 1.0f)
            r = 0.9999999f;
        lastValue[k] = r;
        elapsed[k] = 0.0f;
        if (r != target[k])
            aim (k, r);
    }

    void aim (int k, float r) noexcept
    {
        const int steps = (int) std::nearbyint (period[k] * rateScale);
        const float oldTarget = target[k];
        target[k] = r;
        float& c = current[k];
        float& s = step[k];
        if (std::abs (r - oldTarget) <= epsilon)
        {
            c = r;
            s = 0.0f;
            done[k] = -1;
            return;
        }
        s = (r - c) / (float) juce::jmax (1, steps);
        if (std::abs (s) < epsilon)
            s = r > c ? epsilon : -epsilon;
        const bool landed = std::abs (r - c) <= epsilon;
        done[k] = landed ? -1 : 0;
        if (landed)
        {
            c = r;
            s = 0.0f;
        }
    }

    static constexpr float epsilon = 1.0e-5f;

    // RandomGlide's state, one array element per lane; done is 0 or -1 (all bits), a lane mask.
    alignas (32) float frequency[size] = { 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f };
    alignas (32) float period[size] = { 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f };
    alignas (32) float elapsed[size] = {};
    alignas (32) float current[size] = {};
    alignas (32) float target[size] = {};
    alignas (32) float step[size] = {};
    alignas (32) int done[size] = { -1, -1, -1, -1, -1, -1, -1, -1 };
    float lastValue[size] = {};
    float rateScale = 44100.0f, timeStep = 1.0f / 44100.0f;
    std::array<juce::Random, size> random;
};

#if defined(__GNUC__)
// GCC's generic vectors: each function they are inlined into builds them for its own
// target, so the AVX2 builds of the chorus loops get one register where SSE2 takes two.
inline void RandomGlideBank::next (float* out) noexcept
{
    // Locals only, filled and emptied with memcpy: a 32-byte vector passed by value would
    // change the calling convention between the two builds.
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef int Ints __attribute__ ((vector_size (32)));
    static_assert (sizeof (Floats) == sizeof (float) * size);

    Floats f, e, p;
    std::memcpy (&f, frequency, sizeof (f));
    std::memcpy (&e, elapsed, sizeof (e));
    std::memcpy (&p, period, sizeof (p));
    const Ints idle = f == 0.0f; // returns 1 and keeps its state, as RandomGlide does
    const Ints due = (e >= p) & ~idle;

    // A lane draws a few times a second at most: test all eight at once first.
    std::uint64_t dueBits[4];
    std::memcpy (dueBits, &due, sizeof (due));
    if ((dueBits[0] | dueBits[1] | dueBits[2] | dueBits[3]) != 0)
    {
        for (int k = 0; k < size; ++k)
            if (due[k] != 0)
                draw (k);
        std::memcpy (&e, elapsed, sizeof (e));
    }

    e = idle ? e : e + timeStep;
    std::memcpy (elapsed, &e, sizeof (e));

    Floats t, c, s;
    Ints wasDone;
    std::memcpy (&t, target, sizeof (t));
    std::memcpy (&c, current, sizeof (c));
    std::memcpy (&s, step, sizeof (s));
    std::memcpy (&wasDone, done, sizeof (wasDone));

    // |x| by clearing the sign bit, as std::abs does.
    Ints gap, reach;
    const Floats d = t - c;
    std::memcpy (&gap, &d, sizeof (d));
    std::memcpy (&reach, &s, sizeof (s));
    gap &= 0x7fffffff;
    reach &= 0x7fffffff;
    Floats gapSize, reachSize;
    std::memcpy (&gapSize, &gap, sizeof (gap));
    std::memcpy (&reachSize, &reach, sizeof (reach));

    // Checked before stepping, so a glide of s steps lands on its s-th sample.
    const Ints lands = gapSize <= reachSize;
    const Ints moves = ~wasDone & ~idle;
    const Floats stepped = moves ? (lands ? t : c + s) : c;
    const Ints nowDone = wasDone | (lands & moves);
    std::memcpy (current, &stepped, sizeof (stepped));
    std::memcpy (done, &nowDone, sizeof (nowDone));

    const Floats one = Floats {} + 1.0f;
    const Floats value = idle ? one : (wasDone ? t : stepped);
    std::memcpy (out, &value, sizeof (value));
}
#else
inline void RandomGlideBank::next (float* out) noexcept
{
    for (int k = 0; k < size; ++k)
    {
        if (frequency[k] == 0.0f)
        {
            out[k] = 1.0f;
            continue;
        }
        if (elapsed[k] >= period[k])
            draw (k);
        elapsed[k] += timeStep;
        if (done[k] != 0)
        {
            out[k] = target[k];
            continue;
        }
        if (std::abs (target[k] - current[k]) <= std::abs (step[k]))
        {
            current[k] = target[k];
            done[k] = -1;
        }
        else
        {
            current[k] += step[k];
        }
        out[k] = current[k];
    }
}
#endif
