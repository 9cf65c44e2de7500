/*
 * Computes real-input FFTs of even size n through a complex kissfft of size n/2. The n samples are
 * read as n/2 complex values, even samples as real parts and odd as imaginary. The result is split
 * into bins 0 to n/2 with precomputed twiddles, and inverse undoes those steps; no scaling is
 * applied here. The pair forms run the same steps on two signals at once, one per lane of Lanes,
 * through kissfft<Lanes>. forward and inverse share scratch, and the two pair forms share Pair's
 * buffers.
 */
#include "plugin/dsp/RealFft.h"

#include <cmath>
#include <type_traits>

namespace
{
// Two floats side by side, one per transform, for kissfft's template to run on. It goes
// through std::complex's general form, whose multiply is (ac - bd, ad + bc) as float's is
// when built with -fcx-limited-range, and every operation here is elementwise: so each lane
// rounds exactly as kissfft<float> does, step for step. The operators take Lanes only
// (templates, so nothing converts into them): a stray scalar cannot slip into a lane.
struct Lanes
{
    using Vector = float __attribute__ ((vector_size (8)));
    // Lane 0 belongs to the first transform of a pair, lane 1 to the second.
    Vector v;

    Lanes() noexcept : v {} {}
    // Broadcast: both lanes get x, which is the case operator float relies on.
    Lanes (float x) noexcept : v { x, x } {}
    Lanes (Vector x) noexcept : v (x) {}
    // For kissfft's set-up only, where both lanes hold the same value (its twiddles are
    // worked out in float through this, exactly as kissfft<float> works out its own).
    operator float() const noexcept { return v[0]; }

    template<typename T, typename = std::enable_if_t<std::is_same_v<T, Lanes>>>
    Lanes& operator+= (const T& o) noexcept
    {
        v += o.v;
        return *this;
    }
    template<typename T, typename = std::enable_if_t<std::is_same_v<T, Lanes>>>
    Lanes& operator-= (const T& o) noexcept
    {
        v -= o.v;
        return *this;
    }
    template<typename T, typename = std::enable_if_t<std::is_same_v<T, Lanes>>>
    Lanes& operator*= (const T& o) noexcept
    {
        v *= o.v;
        return *this;
    }
};

template<typename T, typename = std::enable_if_t<std::is_same_v<T, Lanes>>>
inline Lanes operator+ (const T& a, const T& b) noexcept
{
    return a.v + b.v;
}
template<typename T, typename = std::enable_if_t<std::is_same_v<T, Lanes>>>
inline Lanes operator- (const T& a, const T& b) noexcept
{
    return a.v - b.v;
}
template<typename T, typename = std::enable_if_t<std::is_same_v<T, Lanes>>>
inline Lanes operator* (const T& a, const T& b) noexcept
{
    return a.v * b.v;
}
template<typename T, typename = std::enable_if_t<std::is_same_v<T, Lanes>>>
inline Lanes operator- (const T& a) noexcept
{
    return -a.v;
}

using LaneVector = Lanes::Vector;
} // namespace

#include <kissfft/kissfft.hh>

struct RealFft::Pair
{
    // Plans and buffers sized half, like the single-signal ones; both pair forms reuse input and
    // output.
    explicit Pair (size_t half) : forwardFft (half, false), inverseFft (half, true), input (half), output (half) {}

    kissfft<Lanes> forwardFft, inverseFft;
    std::vector<std::complex<Lanes>> input, output;
};

RealFft::RealFft (int n)
    : size (n),
      half (n / 2),
      forwardFft (std::make_unique<kissfft<float>> ((size_t) half, false)),
      inverseFft (std::make_unique<kissfft<float>> ((size_t) half, true)),
      superTwiddles ((size_t) half),
      inverseTwiddles ((size_t) half),
      scratch ((size_t) half),
      pair (std::make_unique<Pair> ((size_t) half))
{
    for (int i = 0; i < half; ++i)
    {
        // For bin k = i + 1 this is exp(-i pi (k/half + 1/2)), which is -i times the size-n
        // twiddle, folding the split's division by i into one multiply. For n = 512, i = 0: phase
        // = -pi (1/256 + 0.5).
        const double phase = -M_PI * ((double) (i + 1) / half + 0.5);
        superTwiddles[(size_t) i] = Complex ((float) std::cos (phase), (float) std::sin (phase));
        // The conjugates, for undoing the split in inverse.
        inverseTwiddles[(size_t) i] = Complex ((float) std::cos (-phase), (float) std::sin (-phase));
    }

    // The generic butterfly grows its scratch on first use: do that now, not on the audio thread.
    std::vector<float> zeros ((size_t) size, 0.0f);
    // half + 1 bins, DC to Nyquist, as forward writes and inverse reads.
    std::vector<Complex> bins ((size_t) half + 1);
    forward (zeros.data(), bins.data());
    inverse (bins.data(), zeros.data());
    forwardPair (zeros.data(), zeros.data(), bins.data(), bins.data());
    inversePair (bins.data(), bins.data(), zeros.data(), zeros.data());
}

RealFft::~RealFft() = default;

void RealFft::forward (const float* time, Complex* out) noexcept
{
    Complex* tmp = scratch.data();
    // Treats n floats as half complex values: time[2m] real, time[2m + 1] imaginary.
    forwardFft->transform (reinterpret_cast<const Complex*> (time), tmp);

    const Complex dc = tmp[0];
    // Bin 0 of the packed transform holds the even-sample sum in its real part and the odd-sample
    // sum in its imaginary part. Their sum is bin 0 and their difference is bin half; both are
    // real.
    out[0] = Complex (dc.real() + dc.imag(), 0.0f);
    out[half] = Complex (dc.real() - dc.imag(), 0.0f);

    // Each pass fills k and half - k, so bins 1 to half - 1 are covered. At k = half / 2 both name
    // the same bin and the second write stands; for half = 256, k runs 1 to 128.
    for (int k = 1; k <= half / 2; ++k)
    {
        const Complex fpk = tmp[k];
        // Conjugate of Z[half - k]: f1k and f2k then separate the even and odd parts.
        const Complex fpnk (tmp[half - k].real(), -tmp[half - k].imag());
        const Complex f1k = fpk + fpnk;
        const Complex f2k = fpk - fpnk;
        const Complex& w = superTwiddles[(size_t) k - 1];
        const Complex tw (f2k.real() * w.real() - f2k.imag() * w.imag(), f2k.real() * w.imag() + f2k.imag() * w.real());
        out[k] = Complex ((f1k.real() + tw.real()) * 0.5f, (f1k.imag() + tw.imag()) * 0.5f);
        // Bin half - k follows from the same f1k and tw by conjugate symmetry.
        out[half - k] = Complex ((f1k.real() - tw.real()) * 0.5f, (tw.imag() - f1k.imag()) * 0.5f);
    }
}

void RealFft::inverse (const Complex* in, float* time) noexcept
{
    Complex* tmp = scratch.data();
    // Repacks bins 0 and half into the even and odd sums, the reverse of forward's first step.
    tmp[0] = Complex (in[0].real() + in[half].real(), in[0].real() - in[half].real());

    for (int k = 1; k <= half / 2; ++k)
    {
        const Complex fk = in[k];
        const Complex fnkc (in[half - k].real(), -in[half - k].imag());
        const Complex fek = fk + fnkc;
        const Complex d = fk - fnkc;
        const Complex& w = inverseTwiddles[(size_t) k - 1];
        const Complex fok (d.real() * w.real() - d.imag() * w.imag(), d.real() * w.imag() + d.imag() * w.real());
        tmp[k] = fek + fok;
        const Complex mirrored = fek - fok;
        // Stored conjugated, so the packed spectrum matches what forward's complex transform
        // produced.
        tmp[half - k] = Complex (mirrored.real(), -mirrored.imag());
    }

    // Writes half complex values straight into the n output floats, interleaving even and odd
    // samples.
    inverseFft->transform (tmp, reinterpret_cast<Complex*> (time));
}

// The pair forms below repeat forward's and inverse's steps on both lanes at once.
void RealFft::forwardPair (const float* time0, const float* time1, Complex* out0, Complex* out1) noexcept
{
    auto* in = pair->input.data();
    auto* tmp = pair->output.data();
    for (int i = 0; i < half; ++i)
        in[i] = { LaneVector { time0[2 * i], time1[2 * i] }, LaneVector { time0[2 * i + 1], time1[2 * i + 1] } };
    pair->forwardFft.transform (in, tmp);

    const LaneVector dcRe = tmp[0].real().v, dcIm = tmp[0].imag().v;
    const LaneVector first = dcRe + dcIm, last = dcRe - dcIm;
    // Lane 0 is copied to out0 and lane 1 to out1.
    out0[0] = Complex (first[0], 0.0f);
    out1[0] = Complex (first[1], 0.0f);
    out0[half] = Complex (last[0], 0.0f);
    out1[half] = Complex (last[1], 0.0f);

    for (int k = 1; k <= half / 2; ++k)
    {
        const LaneVector fpkRe = tmp[k].real().v, fpkIm = tmp[k].imag().v;
        const LaneVector fpnkRe = tmp[half - k].real().v, fpnkIm = -tmp[half - k].imag().v;
        const LaneVector f1kRe = fpkRe + fpnkRe, f1kIm = fpkIm + fpnkIm;
        const LaneVector f2kRe = fpkRe - fpnkRe, f2kIm = fpkIm - fpnkIm;
        const Complex& w = superTwiddles[(size_t) k - 1];
        // One twiddle table serves both lanes, broadcast per bin.
        const LaneVector wRe = { w.real(), w.real() }, wIm = { w.imag(), w.imag() };
        const LaneVector twRe = f2kRe * wRe - f2kIm * wIm, twIm = f2kRe * wIm + f2kIm * wRe;
        const LaneVector aRe = (f1kRe + twRe) * 0.5f, aIm = (f1kIm + twIm) * 0.5f;
        const LaneVector bRe = (f1kRe - twRe) * 0.5f, bIm = (twIm - f1kIm) * 0.5f;
        out0[k] = Complex (aRe[0], aIm[0]);
        out1[k] = Complex (aRe[1], aIm[1]);
        out0[half - k] = Complex (bRe[0], bIm[0]);
        out1[half - k] = Complex (bRe[1], bIm[1]);
    }
}

void RealFft::inversePair (const Complex* in0, const Complex* in1, float* time0, float* time1) noexcept
{
    // input now holds the packed spectrum, and output the transform's result.
    auto* tmp = pair->input.data();
    auto* out = pair->output.data();
    {
        const LaneVector dc = { in0[0].real(), in1[0].real() }, nyquist = { in0[half].real(), in1[half].real() };
        tmp[0] = { Lanes (dc + nyquist), Lanes (dc - nyquist) };
    }

    for (int k = 1; k <= half / 2; ++k)
    {
        const LaneVector fkRe = { in0[k].real(), in1[k].real() }, fkIm = { in0[k].imag(), in1[k].imag() };
        const LaneVector fnkRe = { in0[half - k].real(), in1[half - k].real() };
        const LaneVector fnkIm = -LaneVector { in0[half - k].imag(), in1[half - k].imag() };
        const LaneVector fekRe = fkRe + fnkRe, fekIm = fkIm + fnkIm;
        const LaneVector dRe = fkRe - fnkRe, dIm = fkIm - fnkIm;
        const Complex& w = inverseTwiddles[(size_t) k - 1];
        const LaneVector wRe = { w.real(), w.real() }, wIm = { w.imag(), w.imag() };
        const LaneVector fokRe = dRe * wRe - dIm * wIm, fokIm = dRe * wIm + dIm * wRe;
        tmp[k] = { Lanes (fekRe + fokRe), Lanes (fekIm + fokIm) };
        // Same conjugation as inverse, negating the imaginary part per lane.
        tmp[half - k] = { Lanes (fekRe - fokRe), Lanes (-(fekIm - fokIm)) };
    }

    pair->inverseFft.transform (tmp, out);
    for (int i = 0; i < half; ++i)
    {
        // Each lane's real and imaginary parts become that signal's even and odd samples.
        const LaneVector re = out[i].real().v, im = out[i].imag().v;
        time0[2 * i] = re[0];
        time0[2 * i + 1] = im[0];
        time1[2 * i] = re[1];
        time1[2 * i + 1] = im[1];
    }
}
