#include "plugin/dsp/PitchShifter.h"

#include "plugin/dsp/RealFft.h"
#include "plugin/dsp/VectorPhase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float phaseFoldLimit = 1024.0f * juce::MathConstants<float>::pi;
}

PitchShifter::PitchShifter (int amountSeed, int phaseSeed, float scale)
    : outputScale (scale), amountSource (amountSeed), phaseSource (phaseSeed)
{
    setFrameSize (512);
}

PitchShifter::~PitchShifter() = default;

void PitchShifter::setFrameSize (int N)
{
    if (N == frameSize && fft != nullptr)
        return;

    frameSize = N;
    half = N / 2;
    bins = half + 1;
    hop = N / oversampling;
    fifoLatency = N - hop;
    fifoPosition = fifoLatency;
    expectedPhaseStep = juce::MathConstants<float>::twoPi * (float) hop / (float) N;

    for (auto* v : { &inFifo, &outFifo, &work, &window, &synthesisWindow })
        v->assign ((size_t) N, 0.0f);
    outputAccumulator.assign ((size_t) (2 * N), 0.0f);
    idleInput.assign ((size_t) (N + 2 * N), 0.0f);
    idleLength = 0;
    for (auto* v : { &lastPhase, &sumPhase, &analysisMagnitude, &analysisFrequency, &synthesisMagnitude, &synthesisFrequency, &randomPhase,
                     &randomAmount })
        v->assign ((size_t) bins, 0.0f);
    for (auto* v : { &wideSumPhase, &wideAngle, &wideAnalysisFrequency, &wideSynthesisFrequency })
        v->assign ((size_t) bins, 0.0);
    spectrum.assign ((size_t) bins, {});

    for (int i = 0; i < N; ++i)
    {
        window[(size_t) i] = (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (N - 1))) * 0.5f;
        synthesisWindow[(size_t) i] = window[(size_t) i] * outputScale / (float) (oversampling * half);
    }

    for (int k = 0; k < bins; ++k)
    {
        const float u = phaseSource.nextFloat();
        randomPhase[(size_t) k] = u >= 1.0f ? 3.141592f : (2.0f * u - 1.0f) * juce::MathConstants<float>::pi;
        const float a = amountSource.nextFloat();
        randomAmount[(size_t) k] = a >= 1.0f ? 0.9999999f : a;
    }

    binMap.assign ((size_t) bins, 0);
    binMapPitch = std::numeric_limits<float>::quiet_NaN();

    fft = std::make_unique<RealFft> (N);

    if (sampleRate > 0.0f)
        setSampleRate (sampleRate);
}

void PitchShifter::setSampleRate (float fs)
{
    sampleRate = fs;
    binWidth = fs / (float) frameSize;
    std::fill (sumPhase.begin(), sumPhase.end(), 0.0f);
    std::fill (wideSumPhase.begin(), wideSumPhase.end(), 0.0);
    std::fill (lastPhase.begin(), lastPhase.end(), 0.0f);
    std::fill (outputAccumulator.begin(), outputAccumulator.end(), 0.0f);
    std::fill (inFifo.begin(), inFifo.end(), 0.0f);
    std::fill (outFifo.begin(), outFifo.end(), 0.0f);
    idleLength = 0;
}

void PitchShifter::feedIdlePlain (const float* samples, int n) noexcept
{
    if (idleLength != 0)
        catchUp();
    for (int s = 0; s < n;)
    {
        const int m = std::min (n - s, frameSize - fifoPosition);
        std::copy (samples + s, samples + s + m, inFifo.begin() + fifoPosition);
        s += m;
        fifoPosition += m;
        if (fifoPosition >= frameSize)
        {
            fifoPosition = fifoLatency;
            idleHop (inFifo.data());
            std::copy (inFifo.begin() + hop, inFifo.end(), inFifo.begin());
        }
    }
}

void PitchShifter::idleHop (const float* frame) noexcept
{
    for (int i = 0; i < frameSize; ++i)
    {
        const float w = frame[i] * window[(size_t) i];
        outputAccumulator[(size_t) i] += w * synthesisWindow[(size_t) i];
    }
    std::copy (outputAccumulator.begin(), outputAccumulator.begin() + hop, outFifo.begin());
    std::copy (outputAccumulator.begin() + hop, outputAccumulator.begin() + hop + frameSize, outputAccumulator.begin());
}

void PitchShifter::feedIdle (const float* samples, int n) noexcept
{
    if (idleLength == 0)
    {
        std::copy (inFifo.begin(), inFifo.begin() + fifoPosition, idleInput.begin());
        idleLength = fifoPosition;
    }
    const int capacity = (int) idleInput.size();
    while (n > 0)
    {
        if (idleLength == capacity)
        {
            // Full: nine hops are done (a frame is complete at N samples, then every hop).
            // Only the last four frames reach the state after them, so keep those.
            const int hops = (idleLength - frameSize) / hop + 1;
            const int drop = (hops - oversampling) * hop;
            std::copy (idleInput.begin() + drop, idleInput.begin() + idleLength, idleInput.begin());
            idleLength -= drop;
        }
        const int m = std::min (n, capacity - idleLength);
        std::copy (samples, samples + m, idleInput.begin() + idleLength);
        idleLength += m;
        samples += m;
        n -= m;
    }
}

void PitchShifter::catchUp() noexcept
{
    // Frame j of the idle stretch is idleInput[j hop, j hop + N). An accumulator sample
    // reaches the output within four hops of its first addition, and before that it held
    // the zero shifted in from beyond N: so from a zeroed accumulator, the last four frames
    // give the same sums, added in the same order, as every hop would have.
    const int hops = idleLength >= frameSize ? (idleLength - frameSize) / hop + 1 : 0;
    int first = 0;
    if (hops >= oversampling)
    {
        first = hops - oversampling;
        std::fill (outputAccumulator.begin(), outputAccumulator.end(), 0.0f);
    }
    for (int j = first; j < hops; ++j)
        idleHop (idleInput.data() + j * hop);

    const int consumed = hops * hop;
    std::copy (idleInput.begin() + consumed, idleInput.begin() + idleLength, inFifo.begin());
    fifoPosition = idleLength - consumed;
    idleLength = 0;
}

void PitchShifter::finishHop() noexcept
{
    std::copy (outputAccumulator.begin(), outputAccumulator.begin() + hop, outFifo.begin());
    std::copy (outputAccumulator.begin() + hop, outputAccumulator.begin() + hop + frameSize, outputAccumulator.begin());
    std::copy (inFifo.begin() + hop, inFifo.end(), inFifo.begin());
}

void PitchShifter::windowFrame() noexcept
{
    float* w = work.data();
    for (int i = 0; i < frameSize; ++i)
        w[i] = inFifo[(size_t) i] * window[(size_t) i];
}

void PitchShifter::shiftSpectrum() noexcept
{
#if VELMORA_CPU_DISPATCH
    if (CpuDispatch::useAvx2())
    {
        shiftSpectrumAvx2();
        return;
    }
#endif
    shiftSpectrumSteps();
}

#if VELMORA_CPU_DISPATCH
// The same steps built for AVX2, every call in them inlined so that their loops (most in
// double) run four or eight bins at a time. No FMA: the same bits as the portable build.
[[gnu::flatten]] VELMORA_TARGET_AVX2 void PitchShifter::shiftSpectrumAvx2() noexcept { shiftSpectrumSteps(); }
#endif

void PitchShifter::shiftSpectrumSteps() noexcept
{
    auto* X = spectrum.data();
    float* magnitudes = analysisMagnitude.data();
    for (int k = 0; k < bins; ++k)
    {
        const float re = X[k].real(), im = X[k].imag();
        magnitudes[k] = std::sqrt (re * re + im * im);
    }

    if (phaseMaths == PhaseMaths::library)
    {
        analyseLibrary (X);
        moveBins (analysisFrequency.data(), synthesisFrequency.data());
        synthesiseLibrary (X);
    }
    else
    {
        analyseVectorised (X);
        moveBins (wideAnalysisFrequency.data(), wideSynthesisFrequency.data());
        synthesiseVectorised (X);
    }
}

void PitchShifter::overlapAdd() noexcept
{
    const float* w = work.data();
    for (int i = 0; i < frameSize; ++i)
        outputAccumulator[(size_t) i] += w[i] * synthesisWindow[(size_t) i];
    finishHop();
}

void PitchShifter::processFrame() noexcept
{
    windowFrame();
    fft->forward (work.data(), spectrum.data());
    shiftSpectrum();
    fft->inverse (spectrum.data(), work.data());
    overlapAdd();
}

void PitchShifter::processFramePair (PitchShifter& a, PitchShifter& b) noexcept
{
    a.windowFrame();
    b.windowFrame();
    a.fft->forwardPair (a.work.data(), b.work.data(), a.spectrum.data(), b.spectrum.data());
    a.shiftSpectrum();
    b.shiftSpectrum();
    a.fft->inversePair (a.spectrum.data(), b.spectrum.data(), a.work.data(), b.work.data());
    a.overlapAdd();
    b.overlapAdd();
}

void PitchShifter::synthesiseLibrary (std::complex<float>* X) noexcept
{
    float* sums = sumPhase.data();
    float* angles = synthesisFrequency.data();
    int needsFold = 0; // an int, not a bool: the reduction then vectorises
    for (int k = 0; k < bins; ++k)
    {
        const float t = (angles[k] - (float) k * binWidth) / binWidth / oversamplingFactor + (float) k * expectedPhaseStep;
        const float sum = sums[k] + t;
        needsFold |= std::abs (sum) > phaseFoldLimit;
        sums[k] = sum;
    }
    // Left alone the running phase grows by up to ~pi/2 per bin and hop, and within a
    // minute single precision can no longer resolve it: the high bins turn to noise.
    // Folding it back into one turn now and then keeps the angle and its precision.
    if (needsFold)
        for (int k = 0; k < bins; ++k)
            if (std::abs (sums[k]) > phaseFoldLimit)
                sums[k] = (float) std::remainder ((double) sums[k], juce::MathConstants<double>::twoPi);
    for (int k = 0; k < bins; ++k)
        angles[k] = phaseSpread * randomPhase[(size_t) k] + sums[k];
    for (int k = 0; k < bins; ++k)
    {
        const float mag = synthesisMagnitude[(size_t) k];
        X[k] = { mag * std::cos (angles[k]), mag * std::sin (angles[k]) };
    }
}

void PitchShifter::synthesiseVectorised (std::complex<float>* X) noexcept
{
    // In double the running phase needs no folding for precision; it is brought back into
    // one turn every hop anyway (a branch-free rounding), so it never grows.
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    const double step = twoPi * hop / frameSize, width = (double) sampleRate / frameSize;
    const double toPhase = twoPi / (oversampling * width);
    const double* frequencies = wideSynthesisFrequency.data();
    double* sums = wideSumPhase.data();
    double* angles = wideAngle.data();
    for (int k = 0; k < bins; ++k)
    {
        double sum = sums[k] + ((frequencies[k] - k * width) * toPhase + k * step);
        sum -= twoPi * ((sum * (1.0 / twoPi) + roundingShift) - roundingShift);
        sums[k] = sum;
        angles[k] = (double) (phaseSpread * randomPhase[(size_t) k]) + sum;
    }
    VectorPhase::toBins (synthesisMagnitude.data(), angles, X, bins);
}

template<typename Frequency>
void PitchShifter::moveBins (Frequency* analysed, Frequency* synthesised) noexcept
{
    if (pitch == 1.0f && jitter == 0.0f)
    {
        std::copy (analysisMagnitude.begin(), analysisMagnitude.end(), synthesisMagnitude.begin());
        std::copy (analysed, analysed + bins, synthesised);
        return;
    }

    // Each bin's new frequency first, in place (the analysed ones are not needed after
    // this), in a pass that vectorises; then the moves.
    const auto jitterWide = (Frequency) jitter, pitchWide = (Frequency) pitch;
    const float* amounts = randomAmount.data();
    for (int k = 0; k < bins; ++k)
        analysed[k] = (Frequency) amounts[k] * jitterWide + analysed[k] * pitchWide;

    // Unshifted, bin k lands on k ((float) k * 1 is exact) and its magnitude on 0 + m,
    // which is m (a magnitude is never -0).
    if (pitch == 1.0f)
    {
        std::copy (analysisMagnitude.begin(), analysisMagnitude.end(), synthesisMagnitude.begin());
        std::copy (analysed, analysed + bins, synthesised);
        return;
    }

    if (pitch != binMapPitch)
    {
        binMapPitch = pitch;
        for (int k = 0; k < bins; ++k)
            binMap[(size_t) k] = (int) ((float) k * pitch);
    }
    const int* map = binMap.data();
    const float* magnitudes = analysisMagnitude.data();
    float* moved = synthesisMagnitude.data();
    std::fill (moved, moved + bins, 0.0f);
    std::fill (synthesised, synthesised + bins, Frequency (0));
    for (int k = 0; k < bins; ++k)
    {
        const int j = map[k];
        if (j <= half)
        {
            moved[j] += magnitudes[k];
            synthesised[j] = analysed[k];
        }
    }
}

void PitchShifter::analyseLibrary (const std::complex<float>* X) noexcept
{
    // The per-bin work runs as separate passes so that everything but the atan2 calls
    // vectorises; each bin's arithmetic is unchanged.
    const float pi = juce::MathConstants<float>::pi;
    float* frequencies = analysisFrequency.data();
    float* previous = lastPhase.data();
    for (int k = 0; k < bins; ++k)
        frequencies[k] = std::atan2 (X[k].imag(), X[k].real());
    for (int k = 0; k < bins; ++k)
    {
        const float phi = frequencies[k];
        float t = phi - previous[k];
        previous[k] = phi;
        t -= (float) k * expectedPhaseStep;
        // A NaN (from a non-finite input sample) must not reach the int conversion, where it
        // is undefined: std::max maps it to the bound. The bin stays NaN either way and the
        // processor's guard resets the chain. Finite values are far inside the bounds, and
        // this form still vectorises.
        int q = (int) std::max (-1.0e9f, std::min (t / pi, 1.0e9f));
        if (q & 1)
            q += q >= 0 ? 1 : -1;
        t -= pi * (float) q;
        frequencies[k] = (t * oversamplingFactor + (float) k) * binWidth;
    }
}

void PitchShifter::analyseVectorised (const std::complex<float>* X) noexcept
{
    // The plain form's steps, in double from the phase on: in float the bin's expected
    // advance (up to ~470 rad) and the frequency in Hz round the same way every hop, and
    // the synthesis phases drift by that much per hop.
    constexpr double pi = juce::MathConstants<double>::pi;
    const double step = juce::MathConstants<double>::twoPi * hop / frameSize, width = (double) sampleRate / frameSize;
    const double toHz = oversampling * width / juce::MathConstants<double>::twoPi;
    float* phases = analysisFrequency.data();
    VectorPhase::phases (X, phases, bins);
    float* previous = lastPhase.data();
    double* frequencies = wideAnalysisFrequency.data();
    for (int k = 0; k < bins; ++k)
    {
        const float phi = phases[k];
        double t = (double) phi - (double) previous[k];
        previous[k] = phi;
        t -= k * step;
        int q = (int) std::max (-1.0e9, std::min (t * (1.0 / pi), 1.0e9));
        if (q & 1)
            q += q >= 0 ? 1 : -1;
        t -= pi * q;
        frequencies[k] = t * toHz + k * width;
    }
}
