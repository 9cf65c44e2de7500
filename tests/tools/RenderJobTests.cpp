/*
 * Tests the offline render path from end to end. Helpers write short WAV files into a scratch
 * folder, call renderFile or renderBuffer with parameter assignments, and read the result back.
 * The tests then check length, sample format, repeatability and how errors are reported.
 * TempFolder owns one scratch directory per test, and writeTestWav and readWav convert between
 * buffers and files. fileOptions fills a RenderOptions with a fixed block size and seed so runs
 * repeat. identical compares samples bit for bit, while silence and stereoLevel express the quiet
 * threshold that ends a render's tail.
 */
#include "tools/render/RenderJob.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

namespace
{
/** A folder under the system's temporary directory, removed with everything in it. */
struct TempFolder
{
    // The holder only supplies a unique path under the temporary directory; the folder itself is
    // created at that path.
    TempFolder() : holder ("velmora-render"), dir (holder.getFile()) { dir.createDirectory(); }
    // The body runs before the members are destroyed, so the folder and every file a test wrote
    // are removed while the holder still exists.
    ~TempFolder() { dir.deleteRecursively(); }

    // Must stay declared before dir, because dir is initialised from this holder's path.
    juce::TemporaryFile holder;
    juce::File dir;
};

/** Writes a short test WAV: a decaying chirp that is still loud where the file ends. */
juce::File writeTestWav (const juce::File& file, double rate, int channels, int numSamples, bool distinctChannels = true)
{
    // At time t the phase is 2π·(220 + 400t + 50c)·t with a fixed amplitude of 0.4. With
    // distinctChannels each channel c is offset by 50c, so channels 0 and 1 come out the same
    // whatever the channel count. Without it, every channel carries the same signal.
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / rate;
            buffer.setSample (
                c, i,
                (float) (0.4
                         * std::sin (juce::MathConstants<double>::twoPi * (220.0 + 400.0 * t + (distinctChannels ? 50.0 * c : 0.0)) * t)));
        }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned) channels, 24, {}, 0));
    // EXPECT rather than ASSERT, since GoogleTest only allows ASSERT_* in functions returning
    // void.
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    // Returning the file lets a caller write the WAV and bind its path in one expression.
    return file;
}

// What a WAV file holds once read back: its samples plus the header facts the tests check.
struct ReadBack
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    int bits = 0;
    bool floatingPoint = false;
};

ReadBack readWav (const juce::File& file)
{
    ReadBack r;
    juce::WavAudioFormat wav;
    // The true argument makes the reader delete the stream if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    EXPECT_NE (reader, nullptr) << file.getFullPathName();
    // An unreadable file yields an empty ReadBack (rate 0, no channels), so the caller's own
    // checks fail instead of reading garbage.
    if (reader == nullptr)
        return r;
    r.rate = reader->sampleRate;
    r.bits = (int) reader->bitsPerSample;
    r.floatingPoint = reader->usesFloatingPointData;
    r.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Reads every sample from the file's start into the buffer's start; the two flags take both
    // the left and right channels of the reader.
    reader->read (&r.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return r;
}

// Block size 256 and seed 7 make each file render repeatable. Format, sample rate and other fields
// keep RenderOptions' defaults unless a test sets them.
RenderOptions fileOptions (const juce::File& in, const juce::File& out, std::vector<ParameterAssignment> assignments = {})
{
    RenderOptions o;
    o.action = RenderOptions::Action::render;
    o.inputPath = in.getFullPathName();
    o.outputPath = out.getFullPathName();
    o.assignments = std::move (assignments);
    o.blockSize = 256;
    o.seed = 7;
    return o;
}

// Buffers of a different shape differ at once. Otherwise the comparison is memcmp, so it is exact
// to the bit: 0.0 and -0.0 count as different.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// The render's silence threshold, converted from decibels to a linear gain for comparing against
// raw sample values.
const float silence = juce::Decibels::decibelsToGain ((float) RenderSession::silenceThresholdDb);

// The louder of the first two channels at sample i; the buffer must have at least two channels.
float stereoLevel (const juce::AudioBuffer<float>& b, int i)
{
    return juce::jmax (std::abs (b.getSample (0, i)), std::abs (b.getSample (1, i)));
}
} // namespace

// Renders a quarter second at 48 kHz (12000 samples) in Rand mode at full mix and checks the
// file's format, its tail and where the tail ends.
TEST (RenderJob, RendersAFileWithItsTailAndStopsOnceQuiet)
{
    TempFolder temp;
    const double rate = 48000.0;
    const int inputLength = 12000;
    const auto in = writeTestWav (temp.dir.getChildFile ("in.wav"), rate, 2, inputLength);
    const auto out = temp.dir.getChildFile ("out.wav");

    const auto report = renderFile (fileOptions (in, out, { { "Mode", "Rand" }, { "Mix", "100" } }));
    ASSERT_TRUE (report.ok()) << report.error;

    const auto result = readWav (out);
    EXPECT_EQ (result.rate, rate);
    EXPECT_EQ (result.bits, 32);
    EXPECT_TRUE (result.floatingPoint);
    ASSERT_EQ (result.audio.getNumChannels(), 2);
    const int length = result.audio.getNumSamples();
    EXPECT_EQ (length, report.outputSamples);

    // The quiet run that ends a render, in samples: for example, half a second at 48000 Hz gives
    // 24000.
    const int quiet = (int) std::lround (RenderSession::silenceSeconds * rate);
    // The output holds at least the whole input plus one full quiet run.
    ASSERT_GE (length, inputLength + quiet);
    // The upper bound is a generous 60 seconds of tail, 2,880,000 samples at this rate.
    ASSERT_LT (length, inputLength + (int) (60.0 * rate));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ASSERT_TRUE (std::isfinite (result.audio.getSample (c, i))) << c << ", " << i;

    // Exactly the last half second is below -90 dBFS: the render stops the moment it has
    // been quiet that long, and not before.
    for (int i = length - quiet; i < length; ++i)
        ASSERT_LT (stereoLevel (result.audio, i), silence) << i;
    // The sample just before the quiet run is still at or above the threshold, so the render did
    // not run on longer than needed.
    EXPECT_GE (stereoLevel (result.audio, length - quiet - 1), silence);
    // getMagnitude covers every channel over the first inputLength samples, so the processed input
    // itself must be clearly audible.
    EXPECT_GT (result.audio.getMagnitude (0, inputLength), 0.1f);
}

TEST (RenderJob, SameSeedSameSamplesOtherSeedOtherModulation)
{
    const double rate = 44100.0;
    // One second of a fixed-frequency sine on one channel; the render returns two channels.
    juce::AudioBuffer<float> input (1, 44100); // mono: plays on both sides
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (0, i, 0.3f * (float) std::sin (0.05 * i));

    RenderSettings settings;
    settings.sampleRate = rate;
    settings.blockSize = 100;
    settings.seed = 11;
    settings.assignments = { { "Mode", "Rand" }, { "Mix", "100" } };

    juce::AudioBuffer<float> first, second, otherSeed;
    // Two renders with identical settings must match to the bit; only the seed changes before the
    // third render.
    ASSERT_TRUE (renderBuffer (input, settings, first).ok());
    ASSERT_TRUE (renderBuffer (input, settings, second).ok());
    settings.seed = 12;
    ASSERT_TRUE (renderBuffer (input, settings, otherSeed).ok());

    ASSERT_EQ (first.getNumChannels(), 2);
    // Longer than the input, because the render adds a tail.
    EXPECT_GT (first.getNumSamples(), input.getNumSamples());
    EXPECT_TRUE (identical (first, second));
    EXPECT_FALSE (identical (first, otherSeed)) << "the seed does not reach the random modulation";
}

TEST (RenderJob, TailStopsAtItsLimitEvenWhenStillRinging)
{
    // A 99 % echo at a second's delay is still loud long after the limit.
    const double rate = 22050.0;
    // A tenth of a second (2205 samples at 22050 Hz) of the same signal on both channels.
    juce::AudioBuffer<float> input (2, 2205);
    for (int i = 0; i < input.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, 0.5f * (float) std::sin (0.07 * i));

    RenderSettings settings;
    settings.sampleRate = rate;
    // The block of 4096 samples is larger than the whole input, so most of the render is tail.
    settings.blockSize = 4096;
    settings.tailLimitSeconds = 3.0;
    settings.assignments = { { "EchoDelay", "100" }, { "EchoFeedback", "99" }, { "Mix", "100" } };

    juce::AudioBuffer<float> output;
    const auto report = renderBuffer (input, settings, output);
    ASSERT_TRUE (report.ok()) << report.error;
    // Input plus exactly the three-second limit: 2205 + 66150 = 68355 samples.
    EXPECT_EQ (output.getNumSamples(), input.getNumSamples() + (int) (3.0 * rate));
    // The final second (22050 samples) is still above the threshold, so the length came from the
    // limit and not from silence.
    EXPECT_GT (output.getMagnitude (output.getNumSamples() - (int) rate, (int) rate), silence) << "the echo should still ring";
}

TEST (RenderJob, FormatsRatesAndMonoFiles)
{
    TempFolder temp;
    const auto mono = writeTestWav (temp.dir.getChildFile ("mono.wav"), 44100.0, 1, 4410);
    // With distinctChannels off, both channels of dual carry the same chirp as the single channel
    // of mono.
    const auto dual = writeTestWav (temp.dir.getChildFile ("dual.wav"), 44100.0, 2, 4410, false);

    // A mono file plays exactly as the same signal on both sides would.
    auto monoOptions = fileOptions (mono, temp.dir.getChildFile ("mono-out.wav"), { { "Mode", "Multi" } });
    auto dualOptions = fileOptions (dual, temp.dir.getChildFile ("dual-out.wav"), { { "Mode", "Multi" } });
    // Both renders write 24-bit integer samples, which readWav reports as 24 bits and not floating
    // point.
    monoOptions.format = dualOptions.format = SampleFormat::int24;
    ASSERT_TRUE (renderFile (monoOptions).ok());
    ASSERT_TRUE (renderFile (dualOptions).ok());
    const auto monoOut = readWav (temp.dir.getChildFile ("mono-out.wav"));
    EXPECT_EQ (monoOut.bits, 24);
    EXPECT_FALSE (monoOut.floatingPoint);
    EXPECT_EQ (monoOut.audio.getNumChannels(), 2);
    // Compared bit for bit after both files are read back as floats.
    EXPECT_TRUE (identical (monoOut.audio, readWav (temp.dir.getChildFile ("dual-out.wav")).audio));

    // Another rate is resampled to it, so the output length follows the new rate.
    auto resampled = fileOptions (mono, temp.dir.getChildFile ("resampled.wav"));
    // The 0.1 s input (4410 samples at 44100 Hz) becomes 0.1 × 96000 = 9600 input samples.
    resampled.sampleRate = 96000.0;
    const auto report = renderFile (resampled);
    ASSERT_TRUE (report.ok()) << report.error;
    EXPECT_EQ (report.inputSamples, 9600);
    const auto up = readWav (temp.dir.getChildFile ("resampled.wav"));
    EXPECT_EQ (up.rate, 96000.0);
    EXPECT_GT (up.audio.getMagnitude (0, 9600), 0.1f);
}

TEST (RenderJob, FailuresLeaveOutAloneAndSayWhy)
{
    TempFolder temp;
    const auto in = writeTestWav (temp.dir.getChildFile ("in.wav"), 48000.0, 2, 4800);
    const auto out = temp.dir.getChildFile ("out.wav");
    const auto garbage = temp.dir.getChildFile ("garbage.wav");
    // A text file with a .wav name, which no audio reader accepts.
    garbage.replaceWithText ("not audio at all");
    // A valid WAV at 8000 Hz, which the render must reject for its rate.
    const auto slow = writeTestWav (temp.dir.getChildFile ("slow.wav"), 8000.0, 2, 800);

    struct Case
    {
        juce::File input;
        std::vector<ParameterAssignment> assignments;
        const char* errorContains;
    };
    const Case cases[] = {
        { in, { { "Mix", "50" }, { "Depth", "10" } }, "unknown parameter 'Depth'" },
        { in, { { "Mix", "lots" } }, "not a value" },
        { temp.dir.getChildFile ("missing.wav"), {}, "no such file" },
        { garbage, {}, "not a WAV, AIFF, FLAC or Ogg file" },
        { slow, {}, "unsupported rate" },
    };

    // Each failure runs twice: once with no output file, once with an earlier output that must
    // survive untouched.
    for (bool outExists : { false, true })
        for (const auto& c : cases)
        {
            if (outExists)
                out.replaceWithText ("earlier render");
            else
                out.deleteFile();

            const auto report = renderFile (fileOptions (c.input, out, c.assignments));
            EXPECT_TRUE (report.error.contains (c.errorContains)) << report.error;
            if (outExists)
                EXPECT_EQ (out.loadFileAsString(), "earlier render") << c.errorContains;
            else
                EXPECT_FALSE (out.exists()) << c.errorContains;

            // Nothing half-written lies around either.
            EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), outExists ? 4 : 3) << c.errorContains;
        }
}

TEST (RenderJob, OutputIntoAMissingFolderFails)
{
    TempFolder temp;
    const auto in = writeTestWav (temp.dir.getChildFile ("in.wav"), 48000.0, 2, 480);
    // Nested folders that do not exist under the scratch folder.
    const auto report = renderFile (fileOptions (in, temp.dir.getChildFile ("no/such/folder/out.wav")));
    EXPECT_TRUE (report.error.contains ("cannot write output")) << report.error;
}

TEST (RenderJob, RefusesAnOutputThatIsTheInputFile)
{
    TempFolder temp;
    const auto in = writeTestWav (temp.dir.getChildFile ("song.wav"), 48000.0, 2, 4800);
    juce::MemoryBlock original;
    ASSERT_TRUE (in.loadFileAsData (original));

    const auto symbolic = temp.dir.getChildFile ("symbolic.wav");
    // A symbolic link to song.wav, so both names reach the same data.
    ASSERT_TRUE (in.createSymbolicLink (symbolic, true));
    const auto hard = temp.dir.getChildFile ("hard.wav");
    // A POSIX hard link; ::link returns 0 on success, and both names then refer to one file.
    ASSERT_EQ (::link (in.getFullPathName().toRawUTF8(), hard.getFullPathName().toRawUTF8()), 0);
    // Needed so the path "sub/../song.wav" passes through a real folder.
    temp.dir.getChildFile ("sub").createDirectory();

    // Relative paths start from the working directory.
    struct InFolder
    {
        // Changes the working directory for the rest of the test. The default member initialiser
        // of previous runs before this body, so the old directory is captured first and restored
        // by the destructor.
        explicit InFolder (const juce::File& dir) { dir.setAsCurrentWorkingDirectory(); }
        ~InFolder() { previous.setAsCurrentWorkingDirectory(); }
        const juce::File previous = juce::File::getCurrentWorkingDirectory();
    } inFolder (temp.dir);

    struct Case
    {
        juce::String input, output;
    };
    // Each pair names song.wav twice by another route: the same absolute path, "./", a ".."
    // segment, the symbolic link on either side, and the hard link.
    const Case cases[] {
        { in.getFullPathName(), in.getFullPathName() },       { "song.wav", "./song.wav" },
        { in.getFullPathName(), "sub/../song.wav" },          { in.getFullPathName(), symbolic.getFullPathName() },
        { symbolic.getFullPathName(), in.getFullPathName() }, { "hard.wav", "song.wav" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input + " -> " + c.output);
        // fileOptions only supplies the other fields; both paths are replaced next.
        RenderOptions options = fileOptions (in, in);
        options.inputPath = c.input;
        options.outputPath = c.output;
        const auto report = renderFile (options);
        EXPECT_TRUE (report.error.contains ("is the same file as input")) << report.error;
        EXPECT_FALSE (report.error.containsChar ('\n'));
        juce::MemoryBlock now;
        // The input's bytes must be unchanged after each refused render.
        EXPECT_TRUE (in.loadFileAsData (now) && now == original);
    }

    // A copy is another file, even with the same bytes.
    const auto copy = temp.dir.getChildFile ("copy.wav");
    ASSERT_TRUE (in.copyFileTo (copy));
    const auto report = renderFile (fileOptions (in, copy));
    EXPECT_TRUE (report.ok()) << report.error;
}

TEST (RenderJob, ChannelsPastTheSecondAreDroppedWithOneNote)
{
    TempFolder temp;
    // writeTestWav's first two channels are the same whatever the channel count.
    const auto quad = writeTestWav (temp.dir.getChildFile ("quad.wav"), 44100.0, 4, 4410);
    const auto stereo = writeTestWav (temp.dir.getChildFile ("stereo.wav"), 44100.0, 2, 4410);

    const auto quadReport = renderFile (fileOptions (quad, temp.dir.getChildFile ("quad-out.wav")));
    const auto stereoReport = renderFile (fileOptions (stereo, temp.dir.getChildFile ("stereo-out.wav")));
    ASSERT_TRUE (quadReport.ok()) << quadReport.error;
    ASSERT_TRUE (stereoReport.ok()) << stereoReport.error;

    // Exactly one note, with no line break in it.
    ASSERT_EQ (quadReport.notes.size(), 1);
    EXPECT_TRUE (quadReport.notes[0].contains ("has 4 channels; only the first two are rendered")) << quadReport.notes[0];
    EXPECT_FALSE (quadReport.notes[0].containsAnyOf ("\r\n"));
    EXPECT_TRUE (stereoReport.notes.isEmpty());
    EXPECT_TRUE (
        identical (readWav (temp.dir.getChildFile ("quad-out.wav")).audio, readWav (temp.dir.getChildFile ("stereo-out.wav")).audio));
}
