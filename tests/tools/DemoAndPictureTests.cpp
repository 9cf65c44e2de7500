/*
 * Tests the command-line renderer's demo parts. The demo signal must be repeatable, stereo and
 * peak at -6 dB. The spectrogram picture must place a sine's brightest pixel on the row its
 * frequency maps to, and rows and frequencies must convert both ways. A full demo run must write a
 * WAV per render plus the input, a PNG of the expected size per render, and figures within loose
 * bounds of the input.
 */
#include "tools/render/DemoSession.h"
#include "tools/render/DemoSignal.h"
#include "tools/render/RenderPicture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (DemoSignal, DeterministicStereoAtMinusSixDb)
{
    // Two calls at the same rate must give byte-identical buffers six seconds long, 288000 samples
    // at 48 kHz.
    const auto a = makeDemoSignal (48000.0);
    const auto b = makeDemoSignal (48000.0);
    ASSERT_EQ (a.getNumChannels(), 2);
    EXPECT_EQ (a.getNumSamples(), 6 * 48000);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()), 0);
    // A -6 dB peak is a magnitude of about 0.501, checked here to within 0.01 dB.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (a.getMagnitude (0, a.getNumSamples())), -6.0f, 0.01f);

    // Genuinely stereo, and not silent in either half.
    const int half = a.getNumSamples() / 2;
    // Checks the left channel in the first half and the right channel in the second, so neither
    // half of the signal is silent on both channels.
    EXPECT_GT (a.getRMSLevel (0, 0, half), 0.01f);
    EXPECT_GT (a.getRMSLevel (1, half, half), 0.01f);
    EXPECT_FALSE (std::memcmp (a.getReadPointer (0), a.getReadPointer (1), sizeof (float) * (size_t) half) == 0);
}

TEST (SpectrogramPicture, ASineLightsTheRowOfItsFrequency)
{
    const double rate = 48000.0;
    for (double hz : { 100.0, 1000.0, 8000.0 })
    {
        // 24000 samples is half a second at 48 kHz, with the same sine on both channels.
        juce::AudioBuffer<float> sine (2, 24000);
        for (int i = 0; i < sine.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                sine.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));

        // The same buffer is passed twice, so both panels must show the sine on the same row.
        const auto image = SpectrogramPicture::draw (sine, sine, rate, "sine");
        ASSERT_EQ (image.getWidth(), SpectrogramPicture::width);
        ASSERT_EQ (image.getHeight(), SpectrogramPicture::height());

        for (int panel = 0; panel < 2; ++panel)
        {
            const auto area = SpectrogramPicture::spectrumArea (panel);
            // Scans the centre column of each panel for the row with the largest red+green+blue
            // sum, which must be within 2 rows of rowForFrequency.
            const int x = area.getCentreX();
            int brightest = -1;
            int best = -1;
            for (int row = 0; row < area.getHeight(); ++row)
            {
                const auto c = image.getPixelAt (x, area.getY() + row);
                const int sum = c.getRed() + c.getGreen() + c.getBlue();
                if (sum > best)
                {
                    best = sum;
                    brightest = row;
                }
            }
            EXPECT_NEAR (brightest, SpectrogramPicture::rowForFrequency (hz, area.getHeight(), rate), 2.0) << hz << " Hz";
        }
    }
    // Mapping 440 Hz to a row and back in a 250-row area must recover 440 Hz within 1e-6, so the
    // two mappings are exact inverses.
    EXPECT_NEAR (SpectrogramPicture::frequencyForRow (SpectrogramPicture::rowForFrequency (440.0, 250, rate), 250, rate), 440.0, 1e-6);
}

TEST (Demo, WritesEveryRenderWithPictureAndSaneFigures)
{
    // runDemo creates the folder; this removes it whatever the outcome.
    struct Cleanup
    {
        // TemporaryFile here only picks a unique path; the destructor deletes it recursively
        // because runDemo turns it into a folder, and as a local it also runs when an ASSERT
        // returns early.
        juce::TemporaryFile holder { "velmora-demo" };
        ~Cleanup() { holder.getFile().deleteRecursively(); }
    } cleanup;
    const auto folder = cleanup.holder.getFile();

    RenderOptions options;
    // A 1000-sample block, which is not a power of two, is used for the demo renders.
    options.blockSize = 1000;
    const auto result = runDemo (folder, options, {}, 1.0);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;

    const auto renders = demoRenders();
    // Row 0 is the input and every later row matches demoRenders() in the same order.
    ASSERT_EQ (result.rows.size(), renders.size() + 1);
    EXPECT_EQ (result.rows[0].name, "input");
    EXPECT_TRUE (folder.getChildFile ("input.wav").existsAsFile());

    for (size_t i = 0; i < renders.size(); ++i)
    {
        const auto& row = result.rows[i + 1];
        EXPECT_EQ (row.name, renders[i].name);
        EXPECT_TRUE (folder.getChildFile (row.name + ".wav").existsAsFile()) << row.name;
        const auto picture = juce::ImageFileFormat::loadFrom (folder.getChildFile (row.name + ".png"));
        EXPECT_EQ (picture.getWidth(), SpectrogramPicture::width) << row.name;
        EXPECT_EQ (picture.getHeight(), SpectrogramPicture::height()) << row.name;

        EXPECT_EQ (row.stats.numNonFinite(), 0) << row.name;
        // Each render's RMS must stay within 10 dB of the input's and its peak at or below 0.1 dB,
        // with no non-finite samples.
        EXPECT_NEAR (row.stats.rmsDb(), result.rows[0].stats.rmsDb(), 10.0) << row.name;
        EXPECT_LE (row.stats.peakDb(), 0.1) << row.name;
        EXPECT_GE (row.stats.correlation(), -1.0) << row.name;
        EXPECT_LE (row.stats.correlation(), 1.0) << row.name;
        // Each render must report more than one second.
        EXPECT_GT (row.seconds, 1.0) << row.name;
    }

    // The table has one line more than the rows, renders plus 2.
    const auto table = juce::StringArray::fromLines (formatDemoTable (result.rows).trimEnd());
    EXPECT_EQ (table.size(), (int) renders.size() + 2);
}
