#pragma once

#include "plugin/dsp/CpuDispatch.h"
#include "plugin/dsp/EchoDelayLine.h"
#include "plugin/dsp/EchoTime.h"
#include "plugin/dsp/GuardedBiquad.h"
#include "plugin/dsp/GuardedBiquadQuad.h"
#include "plugin/dsp/VelmoraRingBuffer.h"

#include "halvex/dsp/Filters12dB.h"

#include <algorithm>
#include <memory>
#include <type_traits>

/** Per-sample parameters handed to an algorithm (all 0..1). */
struct ChorusParams
{
    float rate = 0, depth = 0, width = 0;
    float echoDelay = 0, echoFeedback = 0;
    float fadeGain = 1;
};

/** The wet filters a staged block may run in its own loops (SSE2 builds): each output
    sample, times makeup, goes through two resonance-free high-pass/low-pass chains (left,
    right) with processStereo's arithmetic, inside the modulation pass of the stretch after
    it, whose work hides the filters' recurrences. Each sample is also kept as it was before
    the gain, in unfilteredLeft/Right, for a caller that finds the output not finite and
    redoes the gain and the filters from there. ran: the algorithm did all this. */
struct ChorusWetFilters
{
    halvex::QoDelayHPLPFiltersSerie12dB* left = nullptr;
    halvex::QoDelayHPLPFiltersSerie12dB* right = nullptr;
    float makeup = 1.0f;
    float* unfilteredLeft = nullptr;
    float* unfilteredRight = nullptr;
    bool ran = false;
};

/** The block's smoothed parameters, one value per sample each. */
struct ChorusBlockParams
{
    const float* rate;
    const float* depth;
    const float* width;
    const float* echoDelay;
    const float* echoFeedback;
    const float* fadeGain;
    /** The block's input, when it is not in the output buffers already (they then only
        receive the output): saves copying it there first. */
    const float* inputLeft = nullptr;
    const float* inputRight = nullptr;
    /** Set: the output leaves through these filters where the algorithm runs in stages. */
    ChorusWetFilters* wet = nullptr;
};

/** True for an algorithm that declares voicesInRuns true (see runStaged). */
template<class Algorithm, class = void>
inline constexpr bool voicesInRuns = false;
template<class Algorithm>
inline constexpr bool voicesInRuns<Algorithm, std::void_t<decltype (Algorithm::voicesInRuns)>> = Algorithm::voicesInRuns;

/** True for an algorithm that declares deferredVoices true (see runStaged). */
template<class Algorithm, class = void>
inline constexpr bool deferredVoices = false;
template<class Algorithm>
inline constexpr bool deferredVoices<Algorithm, std::void_t<decltype (Algorithm::deferredVoices)>> = Algorithm::deferredVoices;

/** What every chorus algorithm has around its voices: the ring of recent input, the echo
    line with a 40 Hz high-pass in each feedback path, and the sample rate. Derived classes
    decide how their voices read the ring and how they are panned.

    Threads: constructor and prepare() while no audio runs; everything else audio thread. */
class ChorusProcessorBase
{
public:
    explicit ChorusProcessorBase (int numVoices);
    virtual ~ChorusProcessorBase();

    virtual void prepare (int maximumBlockSize, double sampleRate);
    virtual void reset();
    virtual void feedIdle (const juce::AudioBuffer<float>& input);
    virtual float getMakeupGain (const ChorusParams& last) const;
    virtual juce::NormalisableRange<float> getRateRange() const;

    /** Overwrites io with the wet output and echoSend with what goes into the echo line.
        The chain has already written this sample's input into the ring. */
    virtual void processSample (float* io[2], float* echoSend[2], const ChorusParams& p) = 0;

    /** The chain's per-sample step (echo read, feedback high-pass, ring write, voices,
        fade gain, echo write) over a block, in place on left/right. */
    virtual void processBlock (float* left, float* right, const ChorusBlockParams& params, int numSamples) = 0;

    /** The chain's step one sample at a time, as processBlock was before its stages: the
        plain form the staged algorithms are pinned against. */
    virtual void processBlockPerSample (float* left, float* right, const ChorusBlockParams& params, int numSamples)
    {
        processBlock (left, right, params, numSamples);
    }

    /** After a numeric overflow: drop every state that could hold it. */
    virtual void recover() { reset(); }

    /** Transport jumps: empty the ring and restart its write position. */
    void clearRing();

    int getNumVoices() const noexcept { return numVoices; }
    float getSampleRate() const noexcept { return sampleRate; }
    VelmoraRingBuffer* getRing() noexcept { return ring.get(); }
    EchoDelayLine& getEcho() noexcept { return echo; }

protected:
    /** The per-sample step, inlined into each algorithm's processBlock. Plain: without the
        shortcut for resting feedback high-passes, the form the shortcuts are pinned against. */
    template<bool Plain = false, class Algorithm>
    void runBlock (Algorithm& self, float* left, float* right, const ChorusBlockParams& params, int numSamples) noexcept;

    /** The same step in stages, for algorithms whose processSample splits into
        - modulateStretch (params, first, count, Modulation*, post): count samples' modulate
          (p, Modulation&) at once, never looking at the audio, calling post (i) once for
          each sample i in its pass from sample to sample (the stretch before finishes there);
        - voices (Filters&, reference, const Modulation&, outL, outR, sendL, sendR), whose
          filter states runStaged keeps in a local from loadFilters() to storeFilters (const
          Filters&).
        An algorithm with voicesInRuns set gives its voices a run of samples at a time
        instead, through voicesRun (Filters&, references, modulations, count, outL[], outR[],
        sendL[], sendR[]). One with deferredVoices set splits them into readTapsRun
        (references, const Modulation*, count, Taps*) and finishVoice (Filters&, const Taps&,
        const Modulation&, outL, outR, sendL, sendR): a stretch the echo does not cut reads
        its taps in place and finishes them in the next stretch's modulation pass, whose work
        hides the voices' filter recurrences. Each sample sees the same arithmetic in the
        same order as in runBlock. */
    template<class Algorithm>
    void runStaged (Algorithm& self, float* left, float* right, const ChorusBlockParams& params, int numSamples) noexcept
    {
#if defined(__SSE2__)
        if (params.wet != nullptr)
        {
            runStagedWith<true> (self, left, right, params, numSamples);
            return;
        }
#endif
        runStagedWith<false> (self, left, right, params, numSamples);
    }

    template<bool Wet, class Algorithm>
    void runStagedWith (Algorithm& self, float* left, float* right, const ChorusBlockParams& params, int numSamples) noexcept;

    /** runStaged (or, with Staged false, runBlock) in its SSE2 or its AVX2 build, whichever
        this processor runs best. */
    template<bool Staged, class Algorithm>
    void runDispatched (Algorithm& self, float* left, float* right, const ChorusBlockParams& params, int numSamples) noexcept
    {
#if VELMORA_CPU_DISPATCH
        if (CpuDispatch::useAvx2())
        {
            runAvx2<Staged> (self, left, right, params, numSamples);
            return;
        }
#endif
        if constexpr (Staged)
            runStaged (self, left, right, params, numSamples);
        else
            runBlock (self, left, right, params, numSamples);
    }

#if VELMORA_CPU_DISPATCH
    template<bool Staged, class Algorithm>
    [[gnu::flatten]] VELMORA_TARGET_AVX2 void runAvx2 (Algorithm& self, float* left, float* right, const ChorusBlockParams& params,
                                                       int numSamples) noexcept
    {
        if constexpr (Staged)
            runStaged (self, left, right, params, numSamples);
        else
            runBlock (self, left, right, params, numSamples);
    }
#endif

    /** The most samples runStaged hands to one modulateStretch. */
    static constexpr int maxStretch = 64;

    void updateEchoDelay (float control) noexcept
    {
        if (control != lastEchoControl)
        {
            lastEchoControl = control;
            const float d = EchoTime::samples (control, sampleRate);
            echo.setDelay (0, d);
            echo.setDelay (1, d);
        }
    }

    /** True when both feedback high-passes hold exactly zero: with the feedback at 0 they
        then return exactly +0 until it rises, and the chain adds that constant instead of
        running their recurrence (the longest dependency of a sample once the echo is off). */
    bool feedbackAtRest ([[maybe_unused]] const GuardedBiquadQuad& feedback) const noexcept
    {
#if defined(__SSE2__)
        return feedback.isAtRest();
#else
        return feedbackFilter[0].s1 == 0.0f && feedbackFilter[0].s2 == 0.0f && feedbackFilter[1].s1 == 0.0f && feedbackFilter[1].s2 == 0.0f;
#endif
    }

    /** The echo's return with the feedback at 0: the high-passes fed zeros until they come
        to rest, after which their +0 is added directly (x + 0 is not x for x = -0). */
    void addSilentEchoReturn (GuardedBiquadQuad& feedback, bool& resting, float& L, float& R) noexcept
    {
        if (resting)
        {
            L += 0.0f;
            R += 0.0f;
        }
        else
        {
            addEchoReturn (feedback, 0.0f, 0.0f, L, R);
            resting = feedbackAtRest (feedback);
        }
    }

    /** The echo's return through both feedback high-passes (two lanes of one quad where
        there is SSE2), added to the chain's input. */
    void addEchoReturn ([[maybe_unused]] GuardedBiquadQuad& feedback, float xL, float xR, float& L, float& R) noexcept
    {
#if defined(__SSE2__)
        alignas (16) float highPassed[4];
        _mm_store_ps (highPassed, feedback.process (_mm_setr_ps (xL, xR, 0.0f, 0.0f)));
        L += highPassed[0];
        R += highPassed[1];
#else
        L += feedbackFilter[0].process (xL);
        R += feedbackFilter[1].process (xR);
#endif
    }

    /** runStaged's ring writes from sample `start` of a stretch for as long as the echo is
        silent: the feedback 0, its high-passes at rest (the input gains their exact +0),
        both delays steady and their control unchanged. Reads, claims and the ring advance in
        runs instead of sample by sample, to the same positions. Returns where the run ends. */
    int writeQuietRun (const float* inL, const float* inR, float* left, float* right, const ChorusBlockParams& params, int first, int start,
                       int length, int* reference, int (*echoIndex)[2]) noexcept
    {
        int end = start;
        while (end < length && params.echoFeedback[first + end] * maxFeedback == 0.0f && params.echoDelay[first + end] == lastEchoControl)
            ++end;
        const int count = end - start;
        if (count == 0)
            return start;

        echo.skipSteady (count);
        float* const L = left + start;
        float* const R = right + start;
        // Staged in the output buffers, which the voices overwrite after.
        for (int i = 0; i < count; ++i)
        {
            L[i] = inL[start + i] + 0.0f;
            R[i] = inR[start + i] + 0.0f;
        }
        const int position = ring->getWritePosition();
        const float* const channels[2] = { L, R };
        ring->writeBlock (channels, count);
        for (int i = 0; i < count; ++i)
        {
            const int p = position + i;
            reference[start + i] = p >= VelmoraRingBuffer::length ? p - VelmoraRingBuffer::length : p;
        }
        for (int c = 0; c < 2; ++c)
        {
            const int claimed = echo.claimWrites (c, count);
            for (int i = 0; i < count; ++i)
            {
                const int index = claimed + i;
                echoIndex[start + i][c] = index >= EchoDelayLine::capacity ? index - EchoDelayLine::capacity : index;
            }
        }
        return end;
    }

#if defined(__SSE2__)
    /** A block's pass through the wet filters, kept in a local by the loop that runs it. */
    struct WetRun
    {
        explicit WetRun (const ChorusWetFilters& w) noexcept
            : pair (*w.left, *w.right), makeup (w.makeup), unfilteredLeft (w.unfilteredLeft), unfilteredRight (w.unfilteredRight)
        {
        }

        void process (int k, float* left, float* right) noexcept
        {
            const float L = left[k], R = right[k];
            unfilteredLeft[k] = L;
            unfilteredRight[k] = R;
            // The makeup gain as a multiply of its own, as a separate gain stage applies it.
            const __m128 x = makeup != 1.0f ? _mm_setr_ps (L * makeup, R * makeup, 0.0f, 0.0f) : _mm_setr_ps (L, R, 0.0f, 0.0f);
            const __m128 y = pair.process (x);
            left[k] = _mm_cvtss_f32 (y);
            right[k] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
        }

        void finish (ChorusWetFilters& w) const noexcept
        {
            pair.store (*w.left, *w.right);
            w.ran = true;
        }

        halvex::QoDelayHPLPFiltersSerie12dB::StereoPair pair;
        float makeup;
        float* unfilteredLeft;
        float* unfilteredRight;
    };
#endif

    /** The taps type of algorithms whose voices are not deferred (unused). */
    struct Taps
    {
    };

    /** What a block without the wet filters runs in WetRun's place. */
    struct NoWetRun
    {
        void process (int, float*, float*) noexcept {}
        void finish (ChorusWetFilters&) const noexcept {}
    };

    template<bool Wet>
    static auto makeWetRun ([[maybe_unused]] const ChorusBlockParams& params) noexcept
    {
#if defined(__SSE2__)
        if constexpr (Wet)
            return WetRun (*params.wet);
        else
#endif
            return NoWetRun {};
    }

    /** The echo loop's gain at full feedback: below 1, so the repeats always die away. */
    static constexpr float maxFeedback = 0.99f;

    const int numVoices;
    GuardedBiquad feedbackFilter[2];
    std::unique_ptr<VelmoraRingBuffer> ring;
    EchoDelayLine echo;
    float sampleRate = 0.0f;
    float lastEchoControl = -1.0f;
};

// Flattened: left to itself the compiler keeps processSample out of line, and the call
// forces every per-sample value through memory.
template<bool Plain, class Algorithm>
[[gnu::flatten]] void ChorusProcessorBase::runBlock (Algorithm& self, float* left, float* right, const ChorusBlockParams& params,
                                                     int n) noexcept
{
    const float* const inL = params.inputLeft != nullptr ? params.inputLeft : left;
    const float* const inR = params.inputRight != nullptr ? params.inputRight : right;
#if defined(__SSE2__)
    // Both feedback high-passes in two lanes of one quad; the other two lanes idle.
    GuardedBiquad idle;
    GuardedBiquad* const lanes[4] = { &feedbackFilter[0], &feedbackFilter[1], &idle, &idle };
    GuardedBiquadQuad feedback;
    feedback.load (lanes);
#endif
    bool resting = ! Plain && feedbackAtRest (feedback);

    for (int k = 0; k < n; ++k)
    {
        const ChorusParams p { params.rate[k],      params.depth[k],        params.width[k],
                               params.echoDelay[k], params.echoFeedback[k], params.fadeGain[k] };

        updateEchoDelay (p.echoDelay);

        float L = inL[k], R = inR[k];

        const float phi = p.echoFeedback * maxFeedback;
        if (phi != 0.0f)
        {
            const float xL = echo.readNext (0) * phi;
            const float xR = echo.readNext (1) * phi;
            addEchoReturn (feedback, xL, xR, L, R);
            resting = false;
        }
        else
        {
            echo.readNext (0, true);
            echo.readNext (1, true);
            if constexpr (Plain)
                addEchoReturn (feedback, 0.0f, 0.0f, L, R);
            else
                addSilentEchoReturn (feedback, resting, L, R);
        }

        if constexpr (Algorithm::hasRing)
            ring->writeStereo (L, R);

        float sL, sR;
        float* io[2] = { &L, &R };
        float* send[2] = { &sL, &sR };
        self.Algorithm::processSample (io, send, p);

        const float g = p.fadeGain;
        left[k] = L * g;
        right[k] = R * g;
        echo.write (0, sL * g);
        echo.write (1, sR * g);
    }

#if defined(__SSE2__)
    feedback.store (lanes);
#endif
}

// The per-sample chain is a serial run of dependent steps: echo read, feedback high-pass,
// ring write, voice reads, echo write. Here the modulation of a stretch of samples comes
// first (it never looks at the audio), then the echo reads and ring writes of as many
// samples as the echo allows, then their voices and echo writes. A stretch ends before any
// echo read that would reach a sample of the same stretch, whose value is not stored yet:
// at most the echo time, and the whole stretch while the feedback is 0 (nothing is read).
// The voices read the ring as it was at their own sample, so writing ahead changes nothing
// as long as the longest voice delay plus a stretch stays inside the ring.
template<bool Wet, class Algorithm>
[[gnu::flatten]] void ChorusProcessorBase::runStagedWith (Algorithm& self, float* left, float* right, const ChorusBlockParams& params,
                                                          int n) noexcept
{
    // The wet filters run one stretch behind, in the next stretch's modulation pass.
    auto wet = makeWetRun<Wet> (params);
    int pendingFirst = 0, pendingCount = 0;
    const float* const inL = params.inputLeft != nullptr ? params.inputLeft : left;
    const float* const inR = params.inputRight != nullptr ? params.inputRight : right;
    constexpr int stretch = maxStretch;
    static_assert (stretch + 60 * 384 < VelmoraRingBuffer::length, "voice delays up to 60 ms at up to 384 kHz");

#if defined(__SSE2__)
    GuardedBiquad idle;
    GuardedBiquad* const lanes[4] = { &feedbackFilter[0], &feedbackFilter[1], &idle, &idle };
    GuardedBiquadQuad feedback;
    feedback.load (lanes);
#endif

    bool resting = feedbackAtRest (feedback);
    auto filters = self.Algorithm::loadFilters();

    // Two sets: the stretch being made and the one before, whose voices may still be due.
    typename Algorithm::Modulation modulations[2][stretch];
    int reference[stretch], echoIndices[2][stretch][2];
    constexpr bool defers = deferredVoices<Algorithm>;
    using Taps = typename std::conditional_t<defers, Algorithm, ChorusProcessorBase>::Taps;
    Taps taps[2][defers ? stretch : 1];
    int current = 0, deferredFirst = 0, deferredCount = 0;

    // A sample of the stretch before: its voices (when deferred), then the wet filters.
    const auto finishEarlier = [&] (int i)
    {
        const int earlier = current ^ 1;
        if constexpr (defers)
        {
            if (i < deferredCount)
            {
                const int k = deferredFirst + i;
                float wetL, wetR, sendL, sendR;
                self.Algorithm::finishVoice (filters, taps[earlier][i], modulations[earlier][i], wetL, wetR, sendL, sendR);
                const float g = params.fadeGain[k];
                left[k] = wetL * g;
                right[k] = wetR * g;
                echo.writeAt (0, echoIndices[earlier][i][0], sendL * g);
                echo.writeAt (1, echoIndices[earlier][i][1], sendR * g);
            }
        }
        if (i < pendingCount)
            wet.process (pendingFirst + i, left, right);
    };

    for (int s0 = 0; s0 < n; s0 += stretch)
    {
        const int length = std::min (stretch, n - s0);
        auto* const modulation = modulations[current];
        auto* const echoIndex = echoIndices[current];
        self.Algorithm::modulateStretch (params, s0, length, modulation, finishEarlier);
        for (int i = length; i < std::max (pendingCount, deferredCount); ++i)
            finishEarlier (i);
        deferredCount = 0;

        for (int start = 0; start < length;)
        {
            int end = start;
            if (resting && echo.isSteady())
                end = writeQuietRun (inL + s0, inR + s0, left + s0, right + s0, params, s0, start, length, reference, echoIndex);
            // The general step: one sample at a time, as far as the echo allows.
            for (bool general = end == start; general && end < length; ++end)
            {
                const int k = s0 + end;
                // Applied once: a stretch cut here starts again at this sample and finds it set.
                updateEchoDelay (params.echoDelay[k]);

                const float phi = params.echoFeedback[k] * maxFeedback;
                float L = inL[k], R = inR[k];
                if (phi != 0.0f)
                {
                    if (end > start && echo.readsWithin (end - start))
                        break;
                    const float xL = echo.readNext (0) * phi;
                    const float xR = echo.readNext (1) * phi;
                    addEchoReturn (feedback, xL, xR, L, R);
                    resting = false;
                }
                else
                {
                    echo.readNext (0, true);
                    echo.readNext (1, true);
                    addSilentEchoReturn (feedback, resting, L, R);
                }
                reference[end] = ring->getWritePosition();
                ring->writeStereo (L, R);
                echoIndex[end][0] = echo.claimWrite (0);
                echoIndex[end][1] = echo.claimWrite (1);
            }

            if constexpr (defers)
            {
                if (start == 0 && end == length)
                {
                    // No cut: the taps now, the rest in the next stretch's modulation pass.
                    self.Algorithm::readTapsRun (reference, modulation, length, taps[current]);
                    deferredFirst = s0;
                    deferredCount = length;
                    break;
                }
            }

            float runWetL[stretch], runWetR[stretch], runSendL[stretch], runSendR[stretch];
            if constexpr (voicesInRuns<Algorithm>)
                self.Algorithm::voicesRun (filters, reference + start, modulation + start, end - start, runWetL, runWetR, runSendL,
                                           runSendR);

            for (int i = start; i < end; ++i)
            {
                const int k = s0 + i;
                float wetL, wetR, sendL, sendR;
                if constexpr (voicesInRuns<Algorithm>)
                {
                    wetL = runWetL[i - start];
                    wetR = runWetR[i - start];
                    sendL = runSendL[i - start];
                    sendR = runSendR[i - start];
                }
                else
                {
                    self.Algorithm::voices (filters, reference[i], modulation[i], wetL, wetR, sendL, sendR);
                }
                const float g = params.fadeGain[k];
                left[k] = wetL * g;
                right[k] = wetR * g;
                echo.writeAt (0, echoIndex[i][0], sendL * g);
                echo.writeAt (1, echoIndex[i][1], sendR * g);
            }
            start = end;
        }
        pendingFirst = s0;
        pendingCount = Wet ? length : 0;
        current ^= 1;
    }

    for (int i = 0; i < std::max (pendingCount, deferredCount); ++i)
        finishEarlier (i);
    if constexpr (Wet)
        wet.finish (*params.wet);
    self.Algorithm::storeFilters (filters);
#if defined(__SSE2__)
    feedback.store (lanes);
#endif
}
