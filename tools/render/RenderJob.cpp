/*
 * Drives the processor offline over an input, block by block. RenderSession checks the settings,
 * creates the processor with a scrambled seed, applies a preset and the assignments, and prepares
 * it with a transport that is always playing. run pulls input from an AudioSource and processes
 * each block. After the input ends, it carries on until the output stays quiet or reaches a tail
 * limit, and hands the kept samples to a sink. renderBuffer and renderFile wrap run for memory and
 * for files; file writes go through a temporary file, so a failure leaves any existing target in
 * place.
 */
#include "tools/render/RenderJob.h"
#include "tools/render/PresetIO.h"

#include "plugin/dsp/EchoTime.h"
#include "plugin/processor/VelmoraProcessor.h"
#include "tools/render/ParameterAssignments.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <sys/stat.h>

//==============================================================================
/** A transport that is always playing at 120 BPM in 4/4, moved on by one block each time. */
class RenderSession::Transport : public juce::AudioPlayHead
{
public:
    explicit Transport (double rate) : sampleRate (rate) {}

    // The position is derived from timeInSamples on each call. At 48000 Hz, 96000 samples is 2 s,
    // ppq 4 and a bar start of 4; 5 s gives ppq 10 and a bar start of 8.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const double seconds = (double) timeInSamples / sampleRate;
        const double ppq = seconds * bpm / 60.0;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (timeInSamples);
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        return info;
    }

    // Public so that run can set it to each block's first sample before processBlock.
    juce::int64 timeInSamples = 0;

private:
    static constexpr double bpm = 120.0;
    const double sampleRate;
};

namespace
{
juce::int64 scrambleSeed (juce::int64 seed)
{
    // splitmix64's finaliser.
    auto z = (juce::uint64) seed + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return (juce::int64) (z ^ (z >> 31));
}
} // namespace

//==============================================================================
RenderSession::RenderSession (const RenderSettings& s) : settings (s)
{
    // Setup stops at the first failure and records it in setupError, which run then returns
    // without processing. processor stays null if the rate or block size was refused.
    if (auto problem = checkSampleRate (settings.sampleRate); problem.isNotEmpty())
    {
        setupError = problem;
        return;
    }
    if (settings.blockSize < RenderLimits::minBlockSize || settings.blockSize > RenderLimits::maxBlockSize)
    {
        setupError = "block size " + juce::String (settings.blockSize) + " is outside 1 to 8192";
        return;
    }

    // Every generator the processor creates takes the next seed of this sequence, so the
    // same seed renders the same samples. The user's seed is scrambled first: juce::Random's
    // first draws for neighbouring seeds are almost equal, and --seed 2 should not sound
    // like --seed 1.
    processor = VelmoraProcessor::create (VelmoraProcessor::Options::withSeed (scrambleSeed (settings.seed)));

    // The order matters: the preset loads first, the assignments then override it, and savePreset
    // captures the combined state.
    if (settings.preset != juce::File())
        if (setupError = PresetIO::loadParameterPreset (*processor, settings.preset); setupError.isNotEmpty())
            return;

    setupError = applyAssignments (*processor, settings.assignments);
    if (setupError.isNotEmpty())
        return;

    if (settings.savePreset != juce::File())
        if (setupError = PresetIO::saveParameterPreset (*processor, settings.savePreset); setupError.isNotEmpty())
            return;

    // The play head and sizes are set only after every parameter step has succeeded. run relies on
    // transport existing whenever setupError is empty.
    transport = std::make_unique<Transport> (settings.sampleRate);
    processor->setNonRealtime (true);
    processor->setPlayHead (transport.get());
    processor->setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor->prepareToPlay (settings.sampleRate, settings.blockSize);
}

RenderSession::~RenderSession()
{
    // processor is null when setup failed before creating it, and then there is nothing to
    // release.
    if (processor != nullptr)
    {
        processor->releaseResources();
        processor->setPlayHead (nullptr);
    }
}

RenderReport RenderSession::run (juce::AudioSource& source, juce::int64 inputLength, const RenderSink& sink, const RenderProgress& progress)
{
    RenderReport report;
    report.sampleRate = settings.sampleRate;
    report.inputSamples = inputLength;
    if (setupError.isNotEmpty())
    {
        report.error = setupError;
        return report;
    }

    const int block = settings.blockSize;
    const double rate = settings.sampleRate;
    const float threshold = juce::Decibels::decibelsToGain ((float) silenceThresholdDb);
    // A quiet stretch shorter than the echo time would cut off the next repeat.
    double quietSeconds = silenceSeconds;
    // With feedback on, the required silence is stretched past the echo time. For example, if
    // EchoTime gives 0.8 s, the quiet stretch must last 0.9 s unless silenceSeconds is longer.
    if (processor->getEchoEnabled() && processor->getEchoFeedback() > 0.0f)
    {
        const double e = processor->getEchoDelay();
        quietSeconds = std::max (quietSeconds, EchoTime::seconds (e) + 0.1);
    }
    const auto quietNeeded = (juce::int64) std::llround (quietSeconds * rate);
    // A positive tailLimitSeconds overrides the processor's own tail length.
    const double tailSeconds = settings.tailLimitSeconds > 0.0 ? settings.tailLimitSeconds : processor->getTailLengthSeconds();
    // For example, a 1.5 s limit at 44100 Hz gives 66150 tail samples.
    const auto maxTail = (juce::int64) std::ceil (tailSeconds * rate);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    source.prepareToPlay (block, rate);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::int64 position = 0, quietRun = 0;
    bool finished = false;

    while (! finished)
    {
        // The input samples still due in this block. With block 512 and an input of 1000 samples,
        // this is 512, then 488, then 0 for every tail block.
        const int fromInput = (int) juce::jlimit<juce::int64> (0, block, inputLength - position);
        // Clearing first zero-fills whatever the source does not write, so tail blocks feed the
        // processor silence.
        buffer.clear();
        if (fromInput > 0)
            source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, fromInput));

        transport->timeInSamples = position;
        midi.clear();
        processor->processBlock (buffer, midi);

        // Decide, sample by sample, where the tail has rung out.
        int keep = block;
        // Only samples at or past the input's end are scanned, so a block full of input is kept
        // whole. quietRun carries over between blocks, so a silent stretch can span several.
        for (int i = juce::jmax (0, fromInput); i < block; ++i)
        {
            const auto tailIndex = position + i - inputLength;
            // tailIndex is 0 at the first sample after the input, so stopping here keeps exactly
            // maxTail tail samples.
            if (tailIndex >= maxTail)
            {
                keep = i;
                finished = true;
                break;
            }
            const float level = juce::jmax (std::abs (buffer.getSample (0, i)), std::abs (buffer.getSample (1, i)));
            quietRun = level < threshold ? quietRun + 1 : 0;
            if (quietRun >= quietNeeded)
            {
                // Keeps the sample that completed the quiet run, so the output ends on quietNeeded
                // quiet samples.
                keep = i + 1;
                finished = true;
                break;
            }
        }

        report.stats.add (buffer, keep);
        // keep is 0 when the limit falls on a block's first sample, and then nothing is written.
        if (keep > 0 && ! sink (buffer, keep))
        {
            report.error = "could not write the output";
            break;
        }
        // Position advances only by the samples kept, so it ends as the count of output samples
        // passed to the sink.
        position += keep;
        if (progress)
            progress (position, inputLength, rate);
    }

    source.releaseResources();
    report.outputSamples = position;
    report.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - started) * 0.001;
    return report;
}

//==============================================================================
RenderReport renderBuffer (const juce::AudioBuffer<float>& input, const RenderSettings& settings, juce::AudioBuffer<float>& output,
                           const RenderProgress& progress)
{
    // Mono input plays on both sides, as it does for files.
    juce::AudioBuffer<float> stereo (2, input.getNumSamples());
    // jmin (c, channels - 1) reads channel 0 for both sides of a mono input, and channels 0 and 1
    // of a stereo one. Any further channels are ignored.
    for (int c = 0; c < 2; ++c)
        stereo.copyFrom (c, 0, input, juce::jmin (c, input.getNumChannels() - 1), 0, input.getNumSamples());
    // false means the source reads stereo in place rather than copying it. stereo is declared
    // first, so it is destroyed after the source.
    juce::MemoryAudioSource source (stereo, false);

    // The output length is not known until the tail ends, so the sink appends each kept block
    // here. Reserving the input length avoids most regrowth before the tail.
    std::vector<float> left, right;
    left.reserve ((size_t) input.getNumSamples());
    right.reserve ((size_t) input.getNumSamples());

    RenderSession session (settings);
    auto report = session.run (
        source, input.getNumSamples(),
        [&] (const juce::AudioBuffer<float>& b, int n)
        {
            left.insert (left.end(), b.getReadPointer (0), b.getReadPointer (0) + n);
            right.insert (right.end(), b.getReadPointer (1), b.getReadPointer (1) + n);
            return true;
        },
        progress);

    // Sized from what the sink received: input plus tail, or nothing if setup failed.
    output.setSize (2, (int) left.size());
    if (! left.empty())
    {
        output.copyFrom (0, 0, left.data(), (int) left.size());
        output.copyFrom (1, 0, right.data(), (int) right.size());
    }
    return report;
}

//==============================================================================
namespace
{
// Returns null if the file cannot be opened or the writer is not created. In the second case the
// unique_ptr still owns the stream and deletes it.
std::unique_ptr<juce::AudioFormatWriter> createWavWriter (const juce::File& file, double rate, SampleFormat format)
{
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return {};
    juce::WavAudioFormat wav;
    const int bits = format == SampleFormat::int24 ? 24 : 32; // 32 bits means IEEE float in JUCE's writer
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, bits, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}

juce::String describeFile (const juce::File& f) { return f.getFullPathName().quoted ('\''); }

/** Whether both name one existing file: the same device and inode, so spellings ("./a.wav",
    "b/../a.wav"), symbolic links and hard links all count. */
bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat first
    {
    }, second {};
    // A path that does not exist fails stat and never counts as the same file, which is the usual
    // case for a new output.
    return ::stat (a.getFullPathName().toRawUTF8(), &first) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
} // namespace

juce::String writeWavAtomically (const juce::File& target, const juce::AudioBuffer<float>& buffer, double rate, SampleFormat format)
{
    // TemporaryFile names a file beside target and deletes it when it goes out of scope, so every
    // early return leaves no stray file.
    juce::TemporaryFile temp (target);
    {
        // The writer lives in this inner scope, so it is destroyed, finishing the file, before the
        // rename.
        auto writer = createWavWriter (temp.getFile(), rate, format);
        if (writer == nullptr)
            return "cannot write " + describeFile (target);
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return "cannot write " + describeFile (target);
    }
    // Only here is target replaced; any earlier failure leaves an existing target unchanged.
    if (! temp.overwriteTargetFileWithTemporary())
        return "cannot replace " + describeFile (target);
    return {};
}

RenderReport renderFile (const RenderOptions& options, const RenderProgress& progress)
{
    RenderReport report;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Relative paths resolve against the working directory, and absolute ones are used as given.
    const auto inFile = cwd.getChildFile (options.inputPath);
    const auto outFile = cwd.getChildFile (options.outputPath);

    if (! inFile.existsAsFile())
    {
        report.error = "cannot read input " + describeFile (inFile) + ": no such file";
        return report;
    }

    // Replacing OUT would replace the input before a single sample of it was read.
    if (isSameFile (inFile, outFile))
    {
        report.error =
            "output " + describeFile (outFile) + " is the same file as input " + describeFile (inFile) + "; choose another output";
        return report;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inFile));
    if (reader == nullptr)
    {
        report.error = "cannot read input " + describeFile (inFile) + ": not a WAV, AIFF, FLAC or Ogg file";
        return report;
    }

    juce::StringArray notes;
    // Extra channels produce a note rather than an error, and the render goes on with the first
    // two.
    if (reader->numChannels > 2)
        notes.add ("input " + describeFile (inFile) + " has " + juce::String (reader->numChannels)
                   + " channels; only the first two are rendered");

    const double fileRate = reader->sampleRate;
    // With no rate given, the file's own rate is used, and it must itself pass checkSampleRate.
    const double rate = options.sampleRate > 0.0 ? options.sampleRate : fileRate;
    if (auto problem = checkSampleRate (rate); problem.isNotEmpty())
    {
        report.error = describeFile (inFile) + ": " + problem + "; --rate resamples it";
        return report;
    }

    const auto fileLength = reader->lengthInSamples;
    juce::AudioFormatReaderSource fileSource (reader.release(), true);
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    juce::AudioSource* source = &fileSource;
    juce::int64 inputLength = fileLength;
    if (rate != fileRate)
    {
        // ResamplingAudioSource band-limits when going down, so nothing folds back.
        resampler = std::make_unique<juce::ResamplingAudioSource> (&fileSource, false, 2);
        // The ratio is source over target. Going from 44100 Hz to 48000 Hz gives 0.91875, and a
        // one-second file of 44100 samples gets an inputLength of 48000.
        resampler->setResamplingRatio (fileRate / rate);
        source = resampler.get();
        inputLength = (juce::int64) std::ceil ((double) fileLength * rate / fileRate);
    }

    RenderSettings settings;
    settings.sampleRate = rate;
    settings.blockSize = options.blockSize;
    settings.seed = options.seed;
    settings.assignments = options.assignments;
    if (options.presetPath.isNotEmpty())
        settings.preset = juce::File::getCurrentWorkingDirectory().getChildFile (options.presetPath);
    if (options.savePresetPath.isNotEmpty())
        settings.savePreset = juce::File::getCurrentWorkingDirectory().getChildFile (options.savePresetPath);

    // Parameters are checked before OUT's folder sees any file.
    RenderSession session (settings);
    // Constructing the session loads any preset, applies the assignments and saves any preset, all
    // before the output's temporary file exists.
    if (session.error().isNotEmpty())
    {
        report.error = session.error();
        return report;
    }

    juce::TemporaryFile temp (outFile);
    auto writer = createWavWriter (temp.getFile(), rate, options.format);
    if (writer == nullptr)
    {
        report.error = "cannot write output " + describeFile (outFile);
        return report;
    }

    // The sink writes each kept block straight to the temporary file, so memory use does not grow
    // with the length.
    report = session.run (
        *source, inputLength, [&writer] (const juce::AudioBuffer<float>& b, int n) { return writer->writeFromAudioSampleBuffer (b, 0, n); },
        progress);
    writer.reset(); // completes the header before the rename
    // On a render error the rename is skipped and the temporary file is deleted, leaving any
    // existing output unchanged.
    if (report.ok() && ! temp.overwriteTargetFileWithTemporary())
        report.error = "cannot replace output " + describeFile (outFile);
    // Set after run, because run's report replaces the one built so far.
    report.notes = notes;
    return report;
}
