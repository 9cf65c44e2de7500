#include "plugin/dsp/VectorPhase.h"
#include "plugin/dsp/CpuDispatch.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if VELMORA_CPU_DISPATCH
#include <immintrin.h>
#endif

// toBins is straight-line arithmetic and selects, so the compiler runs it four (SSE2) or
// eight (AVX2) bins at a time.
namespace
{
constexpr float piF = 3.14159265358979f;
constexpr float halfPiF = 1.57079632679490f;
constexpr float quarterPiF = 0.785398163397448f;
constexpr float tanEighthPi = 0.414213562373095f;

// Round to nearest (ties to even) for |x| < 2^51, as two additions that vectorise.
constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52
} // namespace

namespace VectorPhase
{
#if defined(__SSE2__)
namespace
{
    // The loop below, four lanes at a time. Written out because the compiler will not turn
    // its selects into masks while float comparisons may trap.
    inline __m128 phases4 (__m128 x, __m128 y) noexcept
    {
        const __m128 signBit = _mm_set1_ps (-0.0f);
        const __m128 ax = _mm_andnot_ps (signBit, x), ay = _mm_andnot_ps (signBit, y);
        const __m128 steep = _mm_cmpgt_ps (ay, ax);
        const __m128 lo = _mm_min_ps (ax, ay), hi = _mm_max_ps (ax, ay);
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 ratio = _mm_div_ps (
            lo, _mm_or_ps (_mm_and_ps (_mm_cmpgt_ps (hi, _mm_setzero_ps()), hi), _mm_andnot_ps (_mm_cmpgt_ps (hi, _mm_setzero_ps()), one)));
        const __m128 upper = _mm_cmpgt_ps (ratio, _mm_set1_ps (tanEighthPi));
        const __m128 shifted = _mm_div_ps (_mm_sub_ps (ratio, one), _mm_add_ps (ratio, one));
        const __m128 a = _mm_or_ps (_mm_and_ps (upper, shifted), _mm_andnot_ps (upper, ratio));
        const __m128 z = _mm_mul_ps (a, a);
        __m128 p = _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (8.05374449538e-2f), z), _mm_set1_ps (1.38776856032e-1f));
        p = _mm_add_ps (_mm_mul_ps (p, z), _mm_set1_ps (1.99777106478e-1f));
        p = _mm_sub_ps (_mm_mul_ps (p, z), _mm_set1_ps (3.33329491539e-1f));
        __m128 r = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (p, z), a), a);
        r = _mm_add_ps (r, _mm_and_ps (upper, _mm_set1_ps (quarterPiF)));
        r = _mm_or_ps (_mm_and_ps (steep, _mm_sub_ps (_mm_set1_ps (halfPiF), r)), _mm_andnot_ps (steep, r));
        const __m128 negativeX = _mm_castsi128_ps (_mm_srai_epi32 (_mm_castps_si128 (x), 31));
        r = _mm_or_ps (_mm_and_ps (negativeX, _mm_sub_ps (_mm_set1_ps (piF), r)), _mm_andnot_ps (negativeX, r));
        // A NaN lane stays NaN, as the library's result would.
        const __m128 nan = _mm_cmpunord_ps (x, y);
        r = _mm_or_ps (_mm_and_ps (nan, _mm_add_ps (x, y)), _mm_andnot_ps (nan, r));
        return _mm_or_ps (_mm_andnot_ps (signBit, r), _mm_and_ps (signBit, y));
    }
} // namespace
#endif

#if VELMORA_CPU_DISPATCH
namespace
{
    // phases4 eight lanes at a time, operation for operation.
    VELMORA_TARGET_AVX2 inline __m256 phases8 (__m256 x, __m256 y) noexcept
    {
        const __m256 signBit = _mm256_set1_ps (-0.0f);
        const __m256 ax = _mm256_andnot_ps (signBit, x), ay = _mm256_andnot_ps (signBit, y);
        const __m256 steep = _mm256_cmp_ps (ay, ax, _CMP_GT_OS);
        const __m256 lo = _mm256_min_ps (ax, ay), hi = _mm256_max_ps (ax, ay);
        const __m256 one = _mm256_set1_ps (1.0f);
        const __m256 positive = _mm256_cmp_ps (hi, _mm256_setzero_ps(), _CMP_GT_OS);
        const __m256 ratio = _mm256_div_ps (lo, _mm256_or_ps (_mm256_and_ps (positive, hi), _mm256_andnot_ps (positive, one)));
        const __m256 upper = _mm256_cmp_ps (ratio, _mm256_set1_ps (tanEighthPi), _CMP_GT_OS);
        const __m256 shifted = _mm256_div_ps (_mm256_sub_ps (ratio, one), _mm256_add_ps (ratio, one));
        const __m256 a = _mm256_or_ps (_mm256_and_ps (upper, shifted), _mm256_andnot_ps (upper, ratio));
        const __m256 z = _mm256_mul_ps (a, a);
        __m256 p = _mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (8.05374449538e-2f), z), _mm256_set1_ps (1.38776856032e-1f));
        p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (1.99777106478e-1f));
        p = _mm256_sub_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (3.33329491539e-1f));
        __m256 r = _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (p, z), a), a);
        r = _mm256_add_ps (r, _mm256_and_ps (upper, _mm256_set1_ps (quarterPiF)));
        r = _mm256_or_ps (_mm256_and_ps (steep, _mm256_sub_ps (_mm256_set1_ps (halfPiF), r)), _mm256_andnot_ps (steep, r));
        const __m256 negativeX = _mm256_castsi256_ps (_mm256_srai_epi32 (_mm256_castps_si256 (x), 31));
        r = _mm256_or_ps (_mm256_and_ps (negativeX, _mm256_sub_ps (_mm256_set1_ps (piF), r)), _mm256_andnot_ps (negativeX, r));
        const __m256 nan = _mm256_cmp_ps (x, y, _CMP_UNORD_Q);
        r = _mm256_or_ps (_mm256_and_ps (nan, _mm256_add_ps (x, y)), _mm256_andnot_ps (nan, r));
        return _mm256_or_ps (_mm256_andnot_ps (signBit, r), _mm256_and_ps (signBit, y));
    }

    // Returns how many bins it did: all but the last n % 8.
    VELMORA_TARGET_AVX2 int phasesAvx2 (const float* xy, float* phase, int n) noexcept
    {
        int k = 0;
        for (; k + 8 <= n; k += 8)
        {
            const __m256 a = _mm256_loadu_ps (xy + 2 * k), b = _mm256_loadu_ps (xy + 2 * k + 8);
            // The shuffles work within each 128-bit half and leave the quarters in the order 0 1 4 5 2 3 6 7;
            // swapping the middle pairs puts them in order.
            const __m256 x =
                _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (_mm256_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0))), 0xd8));
            const __m256 y =
                _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (_mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1))), 0xd8));
            _mm256_storeu_ps (phase + k, phases8 (x, y));
        }
        return k;
    }
} // namespace
#endif

void phases (const std::complex<float>* X, float* phase, int n) noexcept
{
    const float* xy = reinterpret_cast<const float*> (X);
    int k = 0;
#if VELMORA_CPU_DISPATCH
    if (CpuDispatch::useAvx2())
        k = phasesAvx2 (xy, phase, n);
#endif
#if defined(__SSE2__)
    for (; k + 4 <= n; k += 4)
    {
        const __m128 a = _mm_loadu_ps (xy + 2 * k), b = _mm_loadu_ps (xy + 2 * k + 4);
        _mm_storeu_ps (phase + k,
                       phases4 (_mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)), _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1))));
    }
    if (k < n)
    {
        alignas (16) float x[4] = {}, y[4] = {}, out[4];
        for (int i = 0; i < n - k; ++i)
        {
            x[i] = xy[2 * (k + i)];
            y[i] = xy[2 * (k + i) + 1];
        }
        _mm_store_ps (out, phases4 (_mm_load_ps (x), _mm_load_ps (y)));
        for (int i = 0; i < n - k; ++i)
            phase[k + i] = out[i];
    }
#else
    for (; k < n; ++k)
    {
        const float x = xy[2 * k], y = xy[2 * k + 1];
        const float ax = std::fabs (x), ay = std::fabs (y);
        const bool steep = ay > ax;
        const float lo = steep ? ax : ay, hi = steep ? ay : ax;
        // atan of lo / hi in [0, 1]: above tan (pi/8), atan (a) = pi/4 + atan ((a - 1) / (a + 1)).
        // Both quotients are always taken (no branch, so the loop vectorises); 0 / 0 becomes 0 / 1.
        const float ratio = lo / (hi > 0.0f ? hi : 1.0f);
        const bool upper = ratio > tanEighthPi;
        const float shifted = (ratio - 1.0f) / (ratio + 1.0f);
        const float a = upper ? shifted : ratio;
        const float z = a * a;
        float r = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * a + a;
        r += upper ? quarterPiF : 0.0f;
        r = steep ? halfPiF - r : r;
        r = std::signbit (x) ? piF - r : r;
        // A NaN lane stays NaN, as the library's result would.
        r = (x != x) | (y != y) ? x + y : r;
        phase[k] = std::copysign (r, y);
    }
#endif
}

namespace
{
    [[gnu::always_inline]] inline void toBinsLoop (const float* magnitude, const double* angle, std::complex<float>* X, int n) noexcept
    {
        constexpr double twoOverPi = 0.63661977236758134308;
        constexpr double halfPiHigh = 1.57079632673412561417; // pi/2 to 33 bits: q * it is exact
        constexpr double halfPiLow = 6.07710050650619224932e-11;
        float* xy = reinterpret_cast<float*> (X);
        for (int k = 0; k < n; ++k)
        {
            const double t = angle[k];
            const double q = (t * twoOverPi + roundingShift) - roundingShift;
            const float r = (float) ((t - q * halfPiHigh) - q * halfPiLow);
            // A non-finite angle (NaN or infinite input) makes r NaN whatever the quadrant;
            // converting such a q to int is undefined, so it takes quadrant 0 instead.
            const int quadrant = std::abs (q) < 1.0e9 ? (int) q : 0;
            const float z = r * r;
            const float s = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
            const float c = ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;
            const bool swap = (quadrant & 1) != 0;
            const float sine = swap ? c : s, cosine = swap ? s : c;
            const float sineSign = (quadrant & 2) != 0 ? -1.0f : 1.0f;
            const float cosineSign = ((quadrant + 1) & 2) != 0 ? -1.0f : 1.0f;
            const float m = magnitude[k];
            xy[2 * k] = m * (cosineSign * cosine);
            xy[2 * k + 1] = m * (sineSign * sine);
        }
    }

#if VELMORA_CPU_DISPATCH
    VELMORA_TARGET_AVX2 void toBinsAvx2 (const float* magnitude, const double* angle, std::complex<float>* X, int n) noexcept
    {
        toBinsLoop (magnitude, angle, X, n);
    }
#endif
} // namespace

// Chosen by a test of the processor's features rather than an ifunc (target_clones): a
// resolver runs while the library is being relocated, before a sanitizer's runtime is ready.
void toBins (const float* magnitude, const double* angle, std::complex<float>* X, int n) noexcept
{
#if VELMORA_CPU_DISPATCH
    if (CpuDispatch::useAvx2())
    {
        toBinsAvx2 (magnitude, angle, X, n);
        return;
    }
#endif
    toBinsLoop (magnitude, angle, X, n);
}
} // namespace VectorPhase
