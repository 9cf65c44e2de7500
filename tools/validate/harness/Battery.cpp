/*
 * Runs named checks one at a time, filtered by the only option, listed or skipped before the from
 * index, and prints a PASS or FAIL line for each. It keeps the running check's label, its index
 * and its current step in fixed buffers that currentCheckName(), currentStep() and
 * currentCheckIndex() return, so a crash report can name them. Instances come from one scanner per
 * format, created on first use. The rest are audio and message-loop helpers the checks share:
 * noise, block processing, output scans and value formatting.
 */
#include "tools/validate/harness/Battery.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace juce
{
// JUCE's own loop step (juce_linux_Messaging.cpp); the modal-loop helpers that would wrap it
// are compiled out of this build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace Validate
{
//==============================================================================
Outcome Findings::outcome (const juce::String& summary) const
{
    // With no reasons the summary becomes the pass text; otherwise at most four reasons are
    // joined, so six reasons read as the first four followed by "; and 2 more".
    if (reasons.isEmpty())
        return Outcome::pass (summary);
    // The first few reasons carry the numbers; a count says how many more there were.
    juce::StringArray shown;
    for (int i = 0; i < juce::jmin (4, reasons.size()); ++i)
        shown.add (reasons[i]);
    auto text = shown.joinIntoString ("; ");
    if (reasons.size() > shown.size())
        text << "; and " << (reasons.size() - shown.size()) << " more";
    return Outcome::fail (text);
}

//==============================================================================
Battery::Battery (const Options& o) : opts (o) {}

Battery::~Battery() = default;

bool Battery::selected (const juce::String& formatLabel, const juce::String& name) const
{
    // An empty only selects every check. Patterns are comma-separated: one with * or ? must match
    // the whole label or the bare name, ignoring case; any other only has to occur somewhere in
    // the full label, so "reset" picks "VST3 Reset".
    if (opts.only.isEmpty())
        return true;
    const auto full = formatLabel + " " + name;
    for (const auto& pattern : juce::StringArray::fromTokens (opts.only, ",", {}))
    {
        if (pattern.containsAnyOf ("*?") ? full.matchesWildcard (pattern, true) || name.matchesWildcard (pattern, true)
                                         : full.containsIgnoreCase (pattern))
            return true;
    }
    return false;
}

namespace
{
    // What a crash report can name: the check that was running, and the input it was trying.
    char runningCheck[160] = "(between checks)";
    // Empty between steps; the index stays -1 while no check runs.
    char runningStep[200] = "";
    int runningIndex = -1;
} // namespace

const char* currentCheckName() { return runningCheck; }
const char* currentStep() { return runningStep; }
int currentCheckIndex() { return runningIndex; }

// Pads the format to five columns, so "VST3" gives "VST3 " and the names line up.
juce::String checkLabel (const juce::String& formatLabel, const juce::String& name) { return formatLabel.paddedRight (' ', 5) + name; }

// snprintf cuts long descriptions to 199 bytes plus the terminator.
void step (const juce::String& description) { std::snprintf (runningStep, sizeof runningStep, "%s", description.toRawUTF8()); }

void Battery::check (const juce::String& formatLabel, const juce::String& name, const std::function<Outcome()>& body)
{
    if (! selected (formatLabel, name))
    {
        ++numUnselected;
        return;
    }

    // Only selected checks take an index, and it is taken before the list and from tests, so from
    // counts checks exactly as --list numbers them.
    const int index = nextIndex++;
    const auto label = checkLabel (formatLabel, name);
    if (opts.list)
    {
        std::cout << index << "\t" << label << std::endl;
        return;
    }
    if (index < opts.from)
        return;

    // Set before the body runs, so a crash inside it names this check; the previous step is
    // cleared.
    std::snprintf (runningCheck, sizeof runningCheck, "%s", label.toRawUTF8());
    runningStep[0] = '\0';
    runningIndex = index;

    Outcome outcome;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Only std::exception types become a failed outcome; the time still covers the whole body.
    try
    {
        outcome = body();
    }
    catch (const std::exception& e)
    {
        outcome = Outcome::fail (juce::String ("could not run: ") + e.what());
    }
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    (outcome.ok ? numPassed : numFailed) += 1;
    auto line = juce::String (outcome.ok ? "PASS  " : "FAIL  ") + label.paddedRight (' ', 36);
    if (outcome.detail.isNotEmpty())
        line << "  " << outcome.detail;
    // The duration is shown only for checks that took a second or more.
    if (seconds >= 1.0)
        line << "  [" << juce::String (seconds, 1) << " s]";
    std::cout << line << std::endl;
    // Evidence is trimmed at the end so no empty indented line trails it.
    for (const auto& evidenceLine : juce::StringArray::fromLines (outcome.evidence.trimEnd()))
        std::cout << "    " << evidenceLine << "\n";
    std::cout << std::flush;
    // Between checks the name records the last one that finished.
    std::snprintf (runningCheck, sizeof runningCheck, "(between checks, after %s)", label.toRawUTF8());
    runningIndex = -1;
}

std::unique_ptr<juce::AudioPluginInstance> Battery::create (Format f, double sampleRate, int maxBlock)
{
    // The scanner for a format is built once and reused by later creates; a failed create throws
    // Broken with the scanner's error.
    auto& scanner = scanners[f];
    if (scanner == nullptr)
        scanner = std::make_unique<HostedPlugin::Scanner> (f, opts.location);

    juce::String error;
    auto instance = scanner->create (sampleRate, maxBlock, error);
    if (instance == nullptr)
        throw Broken (juce::String (HostedPlugin::formatName (f)).toStdString() + " instance not created: " + error.toStdString());
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> Battery::createPrepared (Format f, double sampleRate, int maxBlock)
{
    auto instance = create (f, sampleRate, maxBlock);
    instance->prepareToPlay (sampleRate, maxBlock);
    return instance;
}

//==============================================================================
void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float level, int start, int num)
{
    // A negative count means everything from start to the end of the buffer; samples are uniform
    // in [-level, level).
    if (num < 0)
        num = buffer.getNumSamples() - start;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* data = buffer.getWritePointer (c, start);
        for (int i = 0; i < num; ++i)
            data[i] = level * (2.0f * random.nextFloat() - 1.0f);
    }
}

// Positions count frames across calls, since samples grows by num once per call rather than once
// per channel: after a first call of 512, a NaN at i = 3 in the second call records 515.
void Scan::add (const juce::AudioBuffer<float>& buffer, int start, int num)
{
    if (num < 0)
        num = buffer.getNumSamples() - start;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* data = buffer.getReadPointer (c, start);
        for (int i = 0; i < num; ++i)
        {
            const float x = data[i];
            switch (std::fpclassify (x))
            {
                case FP_NAN:
                case FP_INFINITE:
                    ++nonFinite;
                    lastNonFinite = juce::jmax (lastNonFinite, samples + i);
                    break;
                case FP_SUBNORMAL: ++subnormals; break;
                // Zeros and normal values feed the peak; non-finite and subnormal samples never
                // do.
                default: peak = juce::jmax (peak, std::abs (x));
            }
        }
    }
    samples += num;
}

juce::String Scan::describe() const
{
    juce::String text;
    if (nonFinite > 0)
        text << nonFinite << " non-finite samples (last at " << lastNonFinite << ")";
    if (subnormals > 0)
        text << (text.isEmpty() ? "" : ", ") << subnormals << " subnormal samples";
    // Reads "clean, peak 0.25" only when no non-finite or subnormal sample was seen.
    return text.isEmpty() ? juce::String ("clean, peak " + formatValue (peak)) : text;
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    if (channels < 0)
        channels = juce::jmin (a.getNumChannels(), b.getNumChannels());
    float worst = 0.0f;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
        {
            const float d = std::abs (a.getSample (c, i) - b.getSample (c, i));
            // A NaN difference (NaN input, or inf minus inf) becomes INFINITY, and jmax then keeps
            // it for the rest of the scan.
            worst = std::isnan (d) ? INFINITY : juce::jmax (worst, d);
        }
    return worst;
}

void processRange (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int start, int num, bool bypassed)
{
    // A view of the host's larger buffer, as a host hands out the part of a period it renders.
    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, num);
    juce::MidiBuffer midi;
    if (bypassed)
        instance.processBlockBypassed (view, midi);
    else
        instance.processBlock (view, midi);
}

void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize)
{
    // The last block holds the remainder: 1000 samples in blocks of 256 run as 256, 256, 256 and
    // 232.
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        processRange (instance, buffer, start, juce::jmin (blockSize, buffer.getNumSamples() - start));
}

Scan run (juce::AudioPluginInstance& instance, juce::Random& random, int numSamples, int blockSize, bool silent)
{
    // At least two channels even for a mono instance; only the first n frames of each block are
    // filled, processed and scanned.
    juce::AudioBuffer<float> io (juce::jmax (2, instance.getTotalNumOutputChannels()), blockSize);
    Scan scan;
    for (int done = 0; done < numSamples; done += blockSize)
    {
        const int n = juce::jmin (blockSize, numSamples - done);
        if (silent)
            io.clear();
        else
            fillNoise (io, random, 0.25f, 0, n);
        processRange (instance, io, 0, n);
        scan.add (io, 0, n);
    }
    return scan;
}

void pumpMessages (int ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    // Dispatches one message at a time, sleeping 1 ms when the queue is empty instead of spinning.
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

void runPumping (const std::function<void()>& work)
{
    std::atomic<bool> done { false };
    std::exception_ptr failure;
    // The work runs on its own thread while this thread keeps the message queue moving, so work
    // that waits on the message thread can finish.
    std::thread worker (
        [&]
        {
            try
            {
                work();
            }
            catch (...)
            {
                // Written before done is set and read only after join, then rethrown on the
                // caller's thread.
                failure = std::current_exception();
            }
            done = true;
        });
    while (! done)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    worker.join();
    if (failure)
        std::rethrow_exception (failure);
}

QuietStderr::QuietStderr()
{
    // Flushing first sends anything already buffered to the real stderr; if /dev/null cannot be
    // opened, stderr is left as it was.
    std::fflush (stderr);
    saved = dup (2);
    const int null = ::open ("/dev/null", O_WRONLY);
    if (null >= 0)
    {
        dup2 (null, 2);
        ::close (null);
    }
}

QuietStderr::~QuietStderr()
{
    // Flushed before restoring, so text buffered while quiet still goes to /dev/null.
    std::fflush (stderr);
    if (saved >= 0)
    {
        dup2 (saved, 2);
        ::close (saved);
    }
}

//==============================================================================
juce::MemoryBlock saveState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

juce::String formatValue (double v)
{
    if (! std::isfinite (v))
        return std::isnan (v) ? "nan" : (v > 0 ? "inf" : "-inf");
    // Tiny or huge values use three significant digits, so 2500000 gives "2.5e+06" and 0.000015
    // gives "1.5e-05".
    if (v != 0.0 && (std::abs (v) < 1e-3 || std::abs (v) >= 1e6))
    {
        char text[32];
        std::snprintf (text, sizeof text, "%.3g", v);
        return text;
    }
    // Four decimals with trailing zeros and dot removed: 0.25 gives "0.25", 3.0 gives "3", 0 gives
    // "0".
    return juce::String (v, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}
} // namespace Validate
