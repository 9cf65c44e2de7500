#pragma once

#include "plugin/dsp/CpuDispatch.h"

#include <complex>
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

class RealFft;

/** Phase-vocoder pitch shifter with four-times overlap and a latency of N - N/4
    samples. Each bin can carry a fixed random frequency offset (jitter) and a fixed
    random phase offset (phaseSpread). Audio thread only, except setFrameSize, which
    allocates and runs from prepare. */
class PitchShifter
{
public:
    PitchShifter (int amountSeed, int phaseSeed, float outputScale = 1.33f);
    ~PitchShifter();

    void setFrameSize (int N);
    void setSampleRate (float fs);

    /** How the per-bin angles are computed. library: the C library's atan2, cos and sin on
        a phase accumulated in float, the plain form. vectorised (the default): polynomial
        atan2 and sincos over whole spectra, with each bin's phase steps and running phase in
        double; closer to the exact result than the plain form, and several times faster. */
    enum class PhaseMaths
    {
        library,
        vectorised
    };
    void setPhaseMaths (PhaseMaths m) noexcept { phaseMaths = m; }

    void setPitch (float ratio) noexcept { pitch = ratio; }
    void setJitter (float hz) noexcept { jitter = hz; }
    void setPhaseSpread (float amount) noexcept { phaseSpread = amount; }
    float getPitch() const noexcept { return pitch; }
    float getJitter() const noexcept { return jitter; }
    float getPhaseSpread() const noexcept { return phaseSpread; }

    float processSample (float x) noexcept
    {
        const float out = exchange (x);
        if (fifoPosition >= frameSize)
        {
            fifoPosition = fifoLatency;
            processFrame();
        }
        return out;
    }

    /** processSample on two shifters of the same frame size at once, a and b, fed and left
        idle alike (a stereo pair): when both complete a frame together, their transforms run
        side by side (RealFft's pair forms, same bits). The outputs are those of
        a.processSample (xa) and b.processSample (xb). */
    static void processSamplePair (PitchShifter& a, PitchShifter& b, float xa, float xb, float& ya, float& yb) noexcept
    {
        ya = a.exchange (xa);
        yb = b.exchange (xb);
        const bool aDue = a.fifoPosition >= a.frameSize, bDue = b.fifoPosition >= b.frameSize;
        if (aDue && bDue && a.frameSize == b.frameSize)
        {
            a.fifoPosition = a.fifoLatency;
            b.fifoPosition = b.fifoLatency;
            processFramePair (a, b);
            return;
        }
        if (aDue)
        {
            a.fifoPosition = a.fifoLatency;
            a.processFrame();
        }
        if (bDue)
        {
            b.fifoPosition = b.fifoLatency;
            b.processFrame();
        }
    }

    /** Keeps the FIFOs moving while the owner is not heard: no transform. Only stores the
        input; the next processSample works out, from the last four frames at most, the state
        feedIdlePlain would have left. */
    void feedIdle (const float* samples, int numSamples) noexcept;

    /** feedIdle hop by hop as it comes: the plain form feedIdle is pinned against. */
    void feedIdlePlain (const float* samples, int numSamples) noexcept;

    int getFrameSize() const noexcept { return frameSize; }
    int getLatency() const noexcept { return fifoLatency; }
    const std::vector<float>& getRandomPhases() const noexcept { return randomPhase; }
    const std::vector<float>& getRandomAmounts() const noexcept { return randomAmount; }

private:
    /** Stores x and returns the output due now, leaving a complete frame to the caller. */
    float exchange (float x) noexcept
    {
        if (idleLength != 0)
            catchUp();
        inFifo[(size_t) fifoPosition] = x;
        return outFifo[(size_t) (fifoPosition++ - fifoLatency)];
    }

    void processFrame() noexcept;
    static void processFramePair (PitchShifter& a, PitchShifter& b) noexcept;
    // A frame's steps: window the input into work, shift the spectrum in place, add work
    // windowed into the output.
    void windowFrame() noexcept;
    void shiftSpectrum() noexcept;
    void shiftSpectrumSteps() noexcept;
#if VELMORA_CPU_DISPATCH
    void shiftSpectrumAvx2() noexcept;
#endif
    void overlapAdd() noexcept;
    void analyseLibrary (const std::complex<float>* spectrum) noexcept;
    void analyseVectorised (const std::complex<float>* spectrum) noexcept;
    /** Moves the analysed bins by the pitch ratio, with their jitter; overwrites analysed. */
    template<typename Frequency>
    void moveBins (Frequency* analysed, Frequency* synthesised) noexcept;
    void synthesiseLibrary (std::complex<float>* spectrum) noexcept;
    void synthesiseVectorised (std::complex<float>* spectrum) noexcept;
    void finishHop() noexcept;
    void idleHop (const float* frame) noexcept;
    void catchUp() noexcept;

    PhaseMaths phaseMaths = PhaseMaths::vectorised;
    float sampleRate = 0.0f, pitch = 1.0f, jitter = 0.0f, phaseSpread = 0.0f;
    int frameSize = 0, half = 0, bins = 0, hop = 0, fifoLatency = 0, fifoPosition = 0;
    static constexpr int oversampling = 4;
    // oversampling / 2 pi: turns a bin's phase deviation over one hop into a fraction of a bin.
    static constexpr float oversamplingFactor = 0.63661975f;
    float binWidth = 0.0f, expectedPhaseStep = 0.0f;
    const float outputScale;

    std::vector<float> inFifo, outFifo, work, window, synthesisWindow, outputAccumulator;
    // While idle: the FIFO's input from its first sample on, idleLength samples of it (0
    // when not idle). Room for nine hops' frames; older hops are dropped as it fills.
    std::vector<float> idleInput;
    int idleLength = 0;
    std::vector<float> lastPhase, sumPhase, analysisMagnitude, analysisFrequency, synthesisMagnitude, synthesisFrequency, randomPhase,
        randomAmount;
    // The vectorised form's phase path: frequencies in Hz, running sums and angles.
    std::vector<double> wideAnalysisFrequency, wideSynthesisFrequency, wideSumPhase, wideAngle;
    // Where each bin moves to at pitch binMapPitch.
    std::vector<int> binMap;
    float binMapPitch = 0.0f;
    std::vector<std::complex<float>> spectrum;
    std::unique_ptr<RealFft> fft;

    juce::Random amountSource, phaseSource;

    JUCE_DECLARE_NON_COPYABLE (PitchShifter)
};
