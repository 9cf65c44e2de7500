#pragma once

#include "plugin/dsp/CpuDispatch.h"

#include <juce_audio_basics/juce_audio_basics.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if VELMORA_CPU_DISPATCH
#include <immintrin.h>
#endif

/** Recent input of a chorus algorithm's voices: channel 2v holds voice v's left input,
    2v + 1 its right. One guard sample past the end mirrors sample 0 so an interpolated
    read at the last index never wraps. Audio thread only (after construction).

    Every voice hears the same stereo input, so all even channels always hold the same
    samples, as do all odd ones: only one left and one right channel are stored and
    channel c reads storage channel c & 1. Writes cost two stores per sample and the
    voices' reads share cache lines. */
class VelmoraRingBuffer
{
public:
    static constexpr int length = 38400;

    explicit VelmoraRingBuffer (int numChannels);
    virtual ~VelmoraRingBuffer() = default;

    void clear();

    /** values[0], values[1]: the left and right input shared by every voice. */
    void writeSample (const float* values) noexcept { writeStereo (values[0], values[1]); }

    void writeStereo (float left, float right) noexcept
    {
        store[0][writePosition] = left;
        store[1][writePosition] = right;
        if (writePosition == 0)
        {
            store[0][length] = left;
            store[1][length] = right;
        }
        if (++writePosition == length)
            writePosition = 0;
        cleared = false;
    }

    /** channels[0], channels[1]: left and right input blocks. */
    void writeBlock (const float* const* channels, int numSamples) noexcept;

    float readInterpolated (int channel, float delaySamples) const noexcept
    {
        return readInterpolatedAt (getReference(), channel, delaySamples);
    }

    float readInterpolatedAt (int reference, int channel, float delaySamples) const noexcept
    {
        const float position = (float) reference - delaySamples;
        const float floorPos = std::floor (position);
        // Wrapped with selects: the voices' reads land either side of the seam at random.
        int index = (int) floorPos;
        index += index < 0 ? length : 0;
        index -= index >= length ? length : 0;
        const float* data = store[channel & 1];
        const float a = data[index];
        return a + (data[index + 1] - a) * (position - floorPos);
    }

    /** The index of the newest sample, which reads measure their delay from. */
    int getReference() const noexcept { return (writePosition == 0 ? length : writePosition) - 1; }

    /** Four readInterpolated (channel, delaySamples[k]) at once, into out[k]; the same values. */
    void readInterpolated4 (int channel, const float* delaySamples, float* out) const noexcept
    {
        readInterpolated4At (getReference(), channel, delaySamples, out);
    }

    /** readInterpolated4 as it was when `reference` was the newest sample: a block that
        writes ahead of its reads. The delays must stay clear of what was written since. */
    void readInterpolated4At (int reference, int channel, const float* delaySamples, float* out) const noexcept
    {
#if defined(__SSE2__)
        alignas (16) int i[4];
        __m128 fraction;
        locate4 (reference, _mm_loadu_ps (delaySamples), i, fraction);
        const float* data = store[channel & 1];
        const __m128 a = _mm_setr_ps (data[i[0]], data[i[1]], data[i[2]], data[i[3]]);
        const __m128 b = _mm_setr_ps (data[i[0] + 1], data[i[1] + 1], data[i[2] + 1], data[i[3] + 1]);
        _mm_storeu_ps (out, _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), fraction)));
#else
        for (int k = 0; k < 4; ++k)
            out[k] = readInterpolatedAt (reference, channel, delaySamples[k]);
#endif
    }

    /** readInterpolated4At for eight delays. Each tap's two neighbours come in one 64-bit
        load (the guard sample keeps the last pair in bounds): half the loads and fewer
        shuffles than gathering them one by one. The same values. */
    void readInterpolated8At (int reference, int channel, const float* delaySamples, float* out) const noexcept
    {
#if defined(__SSE2__)
        alignas (16) int i[8];
        __m128 fraction[2];
        locate4 (reference, _mm_loadu_ps (delaySamples), i, fraction[0]);
        locate4 (reference, _mm_loadu_ps (delaySamples + 4), i + 4, fraction[1]);
        const float* data = store[channel & 1];
        const auto pair = [data] (__m128 into, int index, bool high)
        {
            const auto* p = reinterpret_cast<const __m64*> (data + index);
            return high ? _mm_loadh_pi (into, p) : _mm_loadl_pi (into, p);
        };
        for (int h = 0; h < 2; ++h)
        {
            const int* j = i + 4 * h;
            // {a0, b0, a1, b1} and {a2, b2, a3, b3}: a tap's sample and the one after it.
            const __m128 low = pair (pair (_mm_setzero_ps(), j[0], false), j[1], true);
            const __m128 high = pair (pair (_mm_setzero_ps(), j[2], false), j[3], true);
            const __m128 a = _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
            const __m128 b = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
            _mm_storeu_ps (out + 4 * h, _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), fraction[h])));
        }
#else
        for (int k = 0; k < 8; ++k)
            out[k] = readInterpolatedAt (reference, channel, delaySamples[k]);
#endif
    }

#if VELMORA_CPU_DISPATCH
    /** readInterpolated8At in one AVX register: where the eight taps fall, worked out
        as in locate4, then each tap's two samples fetched by two 64-bit gathers. Only where
        CpuDispatch::useAvx2(). The same values. */
    VELMORA_TARGET_AVX2 void readInterpolated8AtAvx2 (int reference, int channel, const float* delaySamples, float* out) const noexcept
    {
        interpolate8Avx2 (_mm256_sub_ps (_mm256_set1_ps ((float) reference), _mm256_loadu_ps (delaySamples)), channel, out);
    }

    /** Eight samples' reads of one channel, each from its own newest sample: out[k] =
        readInterpolatedAt (references[k], channel, delays[k * stride]). As
        readInterpolated8AtAvx2, only where CpuDispatch::useAvx2(); the same values. */
    VELMORA_TARGET_AVX2 void readInterpolatedRun8Avx2 (const int* references, int channel, const float* delays, int stride,
                                                       float* out) const noexcept
    {
        const __m256i at = _mm256_mullo_epi32 (_mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32 (stride));
        const __m256 newest = _mm256_cvtepi32_ps (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (references)));
        interpolate8Avx2 (_mm256_sub_ps (newest, _mm256_i32gather_ps (delays, at, 4)), channel, out);
    }

private:
    VELMORA_TARGET_AVX2 void interpolate8Avx2 (__m256 position, int channel, float* out) const noexcept
    {
        __m256 floorPos = _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (position));
        floorPos = _mm256_sub_ps (floorPos, _mm256_and_ps (_mm256_cmp_ps (floorPos, position, _CMP_GT_OS), _mm256_set1_ps (1.0f)));
        const __m256i len = _mm256_set1_epi32 (length);
        __m256i i = _mm256_cvttps_epi32 (floorPos);
        i = _mm256_add_epi32 (i, _mm256_and_si256 (_mm256_cmpgt_epi32 (_mm256_setzero_si256(), i), len));
        i = _mm256_sub_epi32 (i, _mm256_andnot_si256 (_mm256_cmpgt_epi32 (len, i), len));
        const __m256 fraction = _mm256_sub_ps (position, floorPos);

        // Taps 0, 1, 4, 5 in one gather and 2, 3, 6, 7 in the other, so that splitting each
        // 128-bit half into even and odd floats gives the taps back in order.
        i = _mm256_permute4x64_epi64 (i, _MM_SHUFFLE (3, 1, 2, 0));
        const auto* pairs = reinterpret_cast<const long long*> (store[channel & 1]);
        const __m256 first = _mm256_castsi256_ps (_mm256_i32gather_epi64 (pairs, _mm256_castsi256_si128 (i), 4));
        const __m256 second = _mm256_castsi256_ps (_mm256_i32gather_epi64 (pairs, _mm256_extracti128_si256 (i, 1), 4));
        const __m256 a = _mm256_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0));
        const __m256 b = _mm256_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1));
        _mm256_storeu_ps (out, _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), fraction)));
    }

public:
#endif

    /** readInterpolated (0, delayLeft) and readInterpolated (1, delayRight) at once. */
    void readInterpolatedStereo (float delayLeft, float delayRight, float& left, float& right) const noexcept
    {
        readInterpolatedStereoAt (getReference(), delayLeft, delayRight, left, right);
    }

    void readInterpolatedStereoAt (int reference, float delayLeft, float delayRight, float& left, float& right) const noexcept
    {
#if defined(__SSE2__)
        alignas (16) int i[4];
        __m128 fraction;
        locate4 (reference, _mm_setr_ps (delayLeft, delayRight, delayLeft, delayRight), i, fraction);
        const __m128 a = _mm_setr_ps (store[0][i[0]], store[1][i[1]], 0.0f, 0.0f);
        const __m128 b = _mm_setr_ps (store[0][i[0] + 1], store[1][i[1] + 1], 0.0f, 0.0f);
        alignas (16) float out[4];
        _mm_store_ps (out, _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), fraction)));
        left = out[0];
        right = out[1];
#else
        left = readInterpolatedAt (reference, 0, delayLeft);
        right = readInterpolatedAt (reference, 1, delayRight);
#endif
    }

    int getNumChannels() const noexcept { return numChannels; }
    int getWritePosition() const noexcept { return writePosition; }
    const float* getChannel (int c) const noexcept { return store[c & 1]; }

private:
#if defined(__SSE2__)
    // readInterpolated's index and fraction, four lanes at a time.
    static void locate4 (int reference, __m128 delaySamples, int* index, __m128& fraction) noexcept
    {
        const __m128 position = _mm_sub_ps (_mm_set1_ps ((float) reference), delaySamples);
        // floor: truncate, then step down where truncation went up (negative fractions).
        __m128 floorPos = _mm_cvtepi32_ps (_mm_cvttps_epi32 (position));
        floorPos = _mm_sub_ps (floorPos, _mm_and_ps (_mm_cmpgt_ps (floorPos, position), _mm_set1_ps (1.0f)));
        const __m128i len = _mm_set1_epi32 (length);
        __m128i i = _mm_cvttps_epi32 (floorPos);
        i = _mm_add_epi32 (i, _mm_and_si128 (_mm_cmplt_epi32 (i, _mm_setzero_si128()), len));
        i = _mm_sub_epi32 (i, _mm_andnot_si128 (_mm_cmplt_epi32 (i, len), len));
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), i);
        fraction = _mm_sub_ps (position, floorPos);
    }
#endif

    int numChannels;
    juce::HeapBlock<float> memory;
    float* store[2];
    int writePosition = 0;
    bool cleared = true;
};
