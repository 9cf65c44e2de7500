/*
 * Draws the input and output of a render as one picture. Each of the two stacked panels has a
 * per-column min/max waveform above a log-frequency spectrogram, and both panels share the time
 * axis of the longer buffer. draw first fills the spectrogram pixels through spectrogramDb and
 * drawSpectrum, then strokes the waveforms, grid lines, tail marker and labels over them with
 * Graphics. Band edges and grid lines both use the row/frequency helpers of SpectrogramPicture, so
 * they agree. Text is drawn only when a typeface is installed, and writePng writes through a
 * temporary file.
 */
#include "tools/render/RenderPicture.h"

#include <kiss_fftr.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
// Layout in pixels. Each panel is a label row, the waveform, a gap and the spectrum: 18 + 110 + 4
// + 250 = 382 high.
constexpr int marginLeft = 46, marginRight = 14, titleHeight = 26, labelHeight = 18, waveHeight = 110, spectrumHeight = 250, innerGap = 4,
              panelGap = 10, axisHeight = 18;
constexpr int panelHeight = labelHeight + waveHeight + innerGap + spectrumHeight;

const juce::Colour background (0xff14161b), leftColour (0xff5ec8d8), rightColour (0xffe8a15a), gridColour (0x30ffffff),
    textColour (0xffd8dbe2), tailMarker (0xc0ff5a7a);

/** Without any installed typeface JUCE has nothing to draw text with; the picture then
    goes without labels rather than risking the renderer on a bare machine. */
bool canDrawText()
{
    // Looked up once per process; the static local makes later calls cheap.
    static const bool available = ! juce::Font::findAllTypefaceNames().isEmpty();
    return available;
}

/** Seconds between grid lines: the first of 1, 2, 5, 10, 20, 30 s that keeps lines apart. */
int gridStep (double seconds, int pixels)
{
    // A step is taken once its spacing reaches 60 pixels. Over the 1220-pixel plot, 12 s gives
    // 1/12 × 1220 ≈ 102 px, so the step is 1 s. For 30 s, a 1 s step gives 41 px but a 2 s step
    // gives 81, so the step is 2 s. Beyond 610 s even 30 s is too tight, and 60 s is returned.
    for (int step : { 1, 2, 5, 10, 20, 30 })
        if (step / seconds * pixels >= 60.0)
            return step;
    return 60;
}

/** A perceptual dark-to-bright map: black, indigo, magenta, orange, pale yellow. */
const std::array<juce::PixelRGB, 256>& colourMap()
{
    // Built on first use: 256 entries sampled evenly along the gradient, with index 0 the darkest
    // and 255 the brightest, so drawSpectrum can pick a colour by index.
    static const auto table = []
    {
        juce::ColourGradient gradient (juce::Colour (0xff000004), 0.0f, 0.0f, juce::Colour (0xfffcffa4), 1.0f, 0.0f, false);
        gradient.addColour (0.25, juce::Colour (0xff3b0f70));
        gradient.addColour (0.5, juce::Colour (0xff8c2981));
        gradient.addColour (0.7, juce::Colour (0xffde4968));
        gradient.addColour (0.85, juce::Colour (0xfffe9f6d));
        std::array<juce::PixelRGB, 256> t {};
        for (size_t i = 0; i < t.size(); ++i)
        {
            const auto c = gradient.getColourAtPosition ((double) i / 255.0);
            t[i].setARGB (255, c.getRed(), c.getGreen(), c.getBlue());
        }
        return t;
    }();
    return table;
}

// At 48 kHz, 0.085 × 48000 = 4080 rounds up to 4096 samples; 44.1 kHz also gives 4096, 22.05 kHz
// gives 2048 and 192 kHz gives 16384.
int fftSizeFor (double sampleRate)
{
    // About 85 ms whatever the rate: fine enough in frequency for the low strings.
    return juce::nextPowerOfTwo ((int) (sampleRate * 0.085));
}

/** Column-by-row levels in dB, the power of both channels averaged so that opposite
    channels do not cancel. */
std::vector<float> spectrogramDb (const juce::AudioBuffer<float>& audio, juce::int64 timelineLength, int columns, int rows,
                                  double sampleRate)
{
    const int fftSize = fftSizeFor (sampleRate);
    // Bins run from 0 Hz to half the rate. At 48 kHz with 4096 points that is 2049 bins about 11.7
    // Hz apart.
    const int bins = fftSize / 2 + 1;
    const double binHz = sampleRate / fftSize;

    std::vector<float> window ((size_t) fftSize);
    double windowSum = 0.0;
    // A periodic Hann window, whose sum is fftSize / 2, e.g. 2048 for 4096 points. A unit sine
    // then puts about windowSum / 2 into its bin, and the square of that is the 0 dB reference.
    for (int i = 0; i < fftSize; ++i)
    {
        window[(size_t) i] = 0.5f - 0.5f * (float) std::cos (juce::MathConstants<double>::twoPi * i / fftSize);
        windowSum += window[(size_t) i];
    }
    // A full-scale sine peaks at 0 dB.
    const double reference = (windowSum * 0.5) * (windowSum * 0.5);

    // Each row takes the strongest bin inside its band, or interpolates where bins are wider than rows.
    struct RowBins
    {
        int first, last;
        double centre;
    };
    std::vector<RowBins> rowBins ((size_t) rows);
    for (int r = 0; r < rows; ++r)
    {
        // Each row spans half a row either side of its centre, converted to fractional bin
        // numbers. Rows count from the top, so r + 0.5 gives the lower edge. The upper edge is
        // capped at the last bin because the top row reaches past half the rate. Near the bottom a
        // row is far narrower than a bin, so ceil(lo) exceeds floor(hi), and the row interpolates
        // at its centre instead.
        const double lo = SpectrogramPicture::frequencyForRow (r + 0.5, rows, sampleRate) / binHz;
        const double hi = SpectrogramPicture::frequencyForRow (r - 0.5, rows, sampleRate) / binHz;
        const double centre = SpectrogramPicture::frequencyForRow (r, rows, sampleRate) / binHz;
        rowBins[(size_t) r] = { (int) std::ceil (lo), juce::jmin (bins - 1, (int) std::floor (hi)), centre };
    }

    // One forward real transform of fftSize points, set up once per picture and freed before
    // returning.
    kiss_fftr_cfg fft = kiss_fftr_alloc (fftSize, 0, nullptr, nullptr);
    std::vector<kiss_fft_scalar> frame ((size_t) fftSize);
    std::vector<kiss_fft_cpx> spectrum ((size_t) bins);
    std::vector<double> power ((size_t) bins);
    // Every cell starts at floorDb, so columns the loop never reaches keep the darkest colour.
    std::vector<float> levels ((size_t) columns * (size_t) rows, SpectrogramPicture::floorDb);

    // At most two channels are analysed; a mono buffer is analysed once.
    const int channels = juce::jmin (2, audio.getNumChannels());
    const auto available = (juce::int64) audio.getNumSamples();
    for (int col = 0; col < columns; ++col)
    {
        // Each column's window is centred on the middle of that column's slice of the timeline. A
        // window starting before sample 0 is zero-padded. Once a window would start past the
        // buffer's end, the remaining columns stay dark, which is why the shorter input panel is
        // blank under the output's tail.
        const auto centre = (juce::int64) ((col + 0.5) * (double) timelineLength / columns);
        const auto start = centre - fftSize / 2;
        if (start >= available)
            break;

        std::fill (power.begin(), power.end(), 0.0);
        for (int c = 0; c < channels; ++c)
        {
            const float* data = audio.getReadPointer (c);
            for (int i = 0; i < fftSize; ++i)
            {
                const auto at = start + i;
                frame[(size_t) i] = (at >= 0 && at < available) ? data[at] * window[(size_t) i] : 0.0f;
            }
            kiss_fftr (fft, frame.data(), spectrum.data());
            for (int k = 0; k < bins; ++k)
                power[(size_t) k] +=
                    ((double) spectrum[(size_t) k].r * spectrum[(size_t) k].r + (double) spectrum[(size_t) k].i * spectrum[(size_t) k].i)
                    / channels;
        }

        for (int r = 0; r < rows; ++r)
        {
            const auto& rb = rowBins[(size_t) r];
            double p = 0.0;
            // A wide row takes the loudest bin in its band so narrow peaks are not lost; a narrow
            // row blends the two bins around its centre.
            if (rb.last >= rb.first)
                for (int k = rb.first; k <= rb.last; ++k)
                    p = juce::jmax (p, power[(size_t) k]);
            else
            {
                // k is held at bins - 2 at most so that k + 1 is still a bin.
                const int k = juce::jlimit (0, bins - 2, (int) rb.centre);
                const double frac = juce::jlimit (0.0, 1.0, rb.centre - k);
                p = power[(size_t) k] * (1.0 - frac) + power[(size_t) k + 1] * frac;
            }
            // Zero power maps straight to floorDb instead of taking log10(0), and any level below
            // the floor is clamped up to it.
            const double db = p > 0.0 ? 10.0 * std::log10 (p / reference) : (double) SpectrogramPicture::floorDb;
            levels[(size_t) col * (size_t) rows + (size_t) r] = (float) juce::jmax ((double) SpectrogramPicture::floorDb, db);
        }
    }
    kiss_fftr_free (fft);
    return levels;
}

void drawSpectrum (juce::Image& image, juce::Rectangle<int> area, const juce::AudioBuffer<float>& audio, juce::int64 timelineLength,
                   double sampleRate)
{
    // One level per pixel: the area's width and height set the number of columns and rows.
    const int columns = area.getWidth(), rows = area.getHeight();
    const auto levels = spectrogramDb (audio, timelineLength, columns, rows, sampleRate);
    const auto& map = colourMap();

    // Writes into the image directly. draw calls this before the waveform and grid, so those
    // strokes land on top.
    juce::Image::BitmapData pixels (image, area.getX(), area.getY(), columns, rows, juce::Image::BitmapData::writeOnly);
    for (int col = 0; col < columns; ++col)
        for (int r = 0; r < rows; ++r)
        {
            const float db = levels[(size_t) col * (size_t) rows + (size_t) r];
            // 0 dB and above map to 255 and floorDb maps to 0, linearly in dB between them: −55 dB
            // gives (1 − 0.5) × 255 = 127.5, rounded to 128.
            const auto index = (size_t) juce::jlimit (0, 255, (int) std::lround ((1.0f - db / SpectrogramPicture::floorDb) * 255.0f));
            const auto& c = map[index];
            pixels.setPixelColour (col, r, juce::Colour (c.getRed(), c.getGreen(), c.getBlue()));
        }
}

void drawWave (juce::Graphics& g, juce::Rectangle<int> area, const juce::AudioBuffer<float>& audio, juce::int64 timelineLength)
{
    // Left channel in the upper half, right in the lower.
    const int halfHeight = area.getHeight() / 2;
    for (int c = 0; c < 2; ++c)
    {
        // A mono buffer has only channel 0, so both halves then show that channel.
        const float* data = audio.getReadPointer (juce::jmin (c, audio.getNumChannels() - 1));
        const float mid = (float) area.getY() + halfHeight * (c + 0.5f);
        // Just under half of the half-height, so a full-scale peak stays within its own half.
        const float scale = halfHeight * 0.48f;
        g.setColour (gridColour);
        g.drawHorizontalLine ((int) mid, (float) area.getX(), (float) area.getRight());
        g.setColour (c == 0 ? leftColour : rightColour);
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // Pixel x covers samples [x·T/W, (x+1)·T/W) of the shared timeline, cut at the
            // buffer's end. Pixels past the end of a shorter buffer draw nothing.
            const auto from = (juce::int64) ((double) x * timelineLength / area.getWidth());
            const auto to =
                juce::jmin ((juce::int64) audio.getNumSamples(), (juce::int64) ((double) (x + 1) * timelineLength / area.getWidth()));
            if (from >= to)
                continue;
            const auto range = juce::FloatVectorOperations::findMinAndMax (data + from, (int) (to - from));
            // Screen y grows downward, so the maximum sets the top. Values are limited to ±1 so
            // overs stay inside the half.
            const float top = mid - juce::jlimit (-1.0f, 1.0f, range.getEnd()) * scale;
            const float bottom = mid - juce::jlimit (-1.0f, 1.0f, range.getStart()) * scale;
            // At least one pixel tall, so silence still shows as a line.
            g.drawVerticalLine (area.getX() + x, top, juce::jmax (top + 1.0f, bottom));
        }
    }
}

void drawGrid (juce::Graphics& g, juce::Rectangle<int> wave, juce::Rectangle<int> spectrum, juce::int64 timelineLength, double sampleRate)
{
    const double seconds = (double) timelineLength / sampleRate;
    g.setColour (gridColour);
    // Lines start at the first step rather than at 0 s and stop before the end of the timeline.
    for (int s = gridStep (seconds, wave.getWidth()); s < seconds; s += gridStep (seconds, wave.getWidth()))
    {
        const float x = (float) wave.getX() + (float) (s / seconds * wave.getWidth());
        g.drawVerticalLine ((int) x, (float) wave.getY(), (float) wave.getBottom());
        g.drawVerticalLine ((int) x, (float) spectrum.getY(), (float) spectrum.getBottom());
    }
    // Frequency guides are drawn only below half the rate, placed by the same mapping the rows
    // use, and labelled 100, 1k and 10k in the left margin.
    for (double hz : { 100.0, 1000.0, 10000.0 })
        if (hz < sampleRate * 0.5)
        {
            const auto y = spectrum.getY() + (int) SpectrogramPicture::rowForFrequency (hz, spectrum.getHeight(), sampleRate);
            g.drawHorizontalLine (y, (float) spectrum.getX(), (float) spectrum.getRight());
            if (canDrawText())
            {
                g.setColour (textColour);
                g.drawText (hz >= 1000.0 ? juce::String ((int) (hz / 1000.0)) + "k" : juce::String ((int) hz),
                            juce::Rectangle<int> (0, y - 8, marginLeft - 6, 16), juce::Justification::centredRight);
                // Restores the grid colour for the lines that follow.
                g.setColour (gridColour);
            }
        }
}

int panelTop (int panel) { return titleHeight + panel * (panelHeight + panelGap); }

} // namespace

// 26 + 2 × (382 + 10) − 10 + 18 = 818 pixels: the title, two panels with one gap between them, and
// the time-axis labels.
int SpectrogramPicture::height() { return panelTop (2) - panelGap + axisHeight; }

juce::Rectangle<int> SpectrogramPicture::waveArea (int panel)
{
    return { marginLeft, panelTop (panel) + labelHeight, width - marginLeft - marginRight, waveHeight };
}

juce::Rectangle<int> SpectrogramPicture::spectrumArea (int panel)
{
    return { marginLeft, waveArea (panel).getBottom() + innerGap, width - marginLeft - marginRight, spectrumHeight };
}

// Inverse of frequencyForRow. At 48 kHz with 250 rows, 1000 Hz sits log(50)/log(1200) ≈ 0.552 of
// the way up, which is row (1 − 0.552) × 249 ≈ 111.6.
double SpectrogramPicture::rowForFrequency (double hz, int rows, double sampleRate)
{
    const double top = sampleRate * 0.5;
    const double position = std::log (hz / lowestHz) / std::log (top / lowestHz); // 0 bottom .. 1 top
    return (1.0 - position) * (rows - 1);
}

double SpectrogramPicture::frequencyForRow (double row, int rows, double sampleRate)
{
    const double top = sampleRate * 0.5;
    // Row 0 is half the sample rate and row rows − 1 is lowestHz. Fractional rows give the
    // frequencies in between, which spectrogramDb uses for band edges.
    const double position = 1.0 - row / (rows - 1);
    return lowestHz * std::pow (top / lowestHz, position);
}

juce::Image SpectrogramPicture::draw (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, double sampleRate,
                                      const juce::String& title)
{
    juce::Image image (juce::Image::RGB, width, height(), true);
    juce::Graphics g (image);
    g.fillAll (background);

    // The output is the longer (it carries the tail): both panels share its time axis.
    const auto timeline = (juce::int64) juce::jmax (input.getNumSamples(), output.getNumSamples(), 1);
    // The timeline is at least 1 sample, so the position divisions in this function stay finite
    // when both buffers are empty.
    const juce::AudioBuffer<float>* sources[2] = { &input, &output };

    for (int panel = 0; panel < 2; ++panel)
    {
        const auto wave = waveArea (panel), spectrum = spectrumArea (panel);
        // Order matters: the spectrogram is written pixel by pixel first, then the wave, grid and
        // marker are stroked over it.
        drawSpectrum (image, spectrum, *sources[panel], timeline, sampleRate);
        drawWave (g, wave, *sources[panel], timeline);
        drawGrid (g, wave, spectrum, timeline, sampleRate);

        // Drawn only when the output is longer than the input, that is, when there is a tail.
        if (panel == 1 && input.getNumSamples() < timeline)
        {
            // Where the input stops and the tail begins.
            const int x = wave.getX() + (int) ((double) input.getNumSamples() / timeline * wave.getWidth());
            g.setColour (tailMarker);
            g.drawVerticalLine (x, (float) wave.getY(), (float) spectrum.getBottom());
        }

        if (canDrawText())
        {
            g.setColour (textColour);
            g.setFont (13.0f);
            g.drawText (panel == 0 ? "input" : "output (the red line marks where the tail begins)",
                        juce::Rectangle<int> (marginLeft, panelTop (panel), width - marginLeft - marginRight, labelHeight),
                        juce::Justification::centredLeft);
        }
    }

    if (canDrawText())
    {
        g.setColour (textColour);
        g.setFont (juce::Font (16.0f, juce::Font::bold));
        g.drawText (title, juce::Rectangle<int> (marginLeft, 0, width - marginLeft - marginRight, titleHeight),
                    juce::Justification::centredLeft);

        g.setFont (12.0f);
        const double seconds = (double) timeline / sampleRate;
        const auto axis = spectrumArea (1).getBottom() + 2;
        const int step = gridStep (seconds, waveArea (1).getWidth());
        // Time labels under the output panel, starting at 0 s and using the same step as the grid
        // lines.
        for (int s = 0; s < seconds; s += step)
        {
            const int x = marginLeft + (int) (s / seconds * waveArea (1).getWidth());
            g.drawText (juce::String (s) + " s", juce::Rectangle<int> (x + 2, axis, 40, axisHeight - 2), juce::Justification::centredLeft);
        }
    }
    return image;
}

juce::String SpectrogramPicture::writePng (const juce::Image& image, const juce::File& target)
{
    // The inner scope closes the stream, so the PNG is complete before the rename replaces target.
    juce::TemporaryFile temp (target);
    {
        auto stream = temp.getFile().createOutputStream();
        // On a write failure the function returns before target is touched.
        if (stream == nullptr || ! juce::PNGImageFormat().writeImageToStream (image, *stream))
            return "cannot write " + target.getFullPathName().quoted ('\'');
    }
    if (! temp.overwriteTargetFileWithTemporary())
        return "cannot replace " + target.getFullPathName().quoted ('\'');
    return {};
}
