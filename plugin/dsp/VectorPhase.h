#pragma once

#include <complex>

/** The pitch shifter's per-bin angle work: the phase of each bin, and bins rebuilt from
    magnitudes and angles. Branch-free polynomial forms within a few float ulps of the
    library's atan2, cos and sin, written as plain loops so that they vectorise; the angles
    arrive in double and are reduced to a quarter turn in double, so a phase a thousand
    turns out keeps its fraction. Any thread; no state. */
namespace VectorPhase
{
/** phase[k] = atan2 (X[k].imag(), X[k].real()). */
void phases (const std::complex<float>* X, float* phase, int n) noexcept;

/** X[k] = magnitude[k] * (cos (angle[k]), sin (angle[k])). */
void toBins (const float* magnitude, const double* angle, std::complex<float>* X, int n) noexcept;
} // namespace VectorPhase
