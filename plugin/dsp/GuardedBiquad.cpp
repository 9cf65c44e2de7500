/*
 * Designs the two filter kinds in double and rounds to float only on return. Every coefficient is
 * divided by a0, so a0 is taken as 1, and a1 and a2 are the terms that BiquadSection::process
 * subtracts.
 */
#include "plugin/dsp/GuardedBiquad.h"

#include <cmath>

namespace
{
// The bilinear design's K = tan (pi f0 / fs), for f0 = 40 Hz.
constexpr double piTimesFortyHz = 125.66370614359172;
// 1 / Q, for Q = 0.707.
constexpr double inverseQ = 1.4144271570014144;
} // namespace

GuardedBiquad::Coefficients GuardedBiquad::feedbackHighPass (double fs) noexcept
{
    // At 48 kHz, K is about 0.00262.
    const double K = std::tan (piTimesFortyHz / fs);
    const double v = K * inverseQ;
    const double K2 = K * K;
    // This is the shared normaliser 1 / a0. With b0 = c, b1 = -2c and b2 = c, the numerator sums
    // to zero, so the gain at DC is zero.
    const double c = 1.0 / (1.0 + v + K2);
    return { (float) c, (float) (-2.0 * c), (float) c, (float) (2.0 * c * (K2 - 1.0)), (float) (c * (1.0 - v + K2)) };
}

GuardedBiquad::Coefficients GuardedBiquad::highShelf (const ShelfDesign& d, double fs) noexcept
{
    // This is w0 = 2 pi f0 / fs.
    const double w0 = d.w0Numerator / fs;
    const double c = std::cos (w0);
    const double s = std::sin (w0);
    const double t = 2.0 * d.sqrtA * s;

    const double a0 = d.aPlus1 - d.aMinus1 * c + t;
    const double a2 = d.aPlus1 - d.aMinus1 * c - t;
    const double a1 = 2.0 * (d.aMinus1 - d.aPlus1 * c);
    const double b0 = d.A * (d.aPlus1 + d.aMinus1 * c + t);
    const double b1 = -2.0 * d.A * (d.aMinus1 + d.aPlus1 * c);
    const double b2 = d.A * (d.aPlus1 + d.aMinus1 * c - t);

    return { (float) (b0 / a0), (float) (b1 / a0), (float) (b2 / a0), (float) (a1 / a0), (float) (a2 / a0) };
}
