// velmora-render: runs audio files (or the built-in demo) through Velmora offline.
#include "halvex/state/AppFolders.h"
#include "plugin/processor/VelmoraProcessor.h"
#include "tools/render/DemoSession.h"
#include "tools/render/ParameterAssignments.h"
#include "tools/render/RenderJob.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <unistd.h>

namespace
{
/** A percentage line on stderr, redrawn in place; only for terminals or renders long
    enough that silence would look like a hang. */
class ProgressLine
{
public:
    // Decided once, on the first callback: a terminal always gets the line; otherwise the line is
    // shown only when the input is longer than 10 s.
    ProgressLine (double sampleRate, juce::int64 inputLength)
        : rate (sampleRate), enabled (isatty (STDERR_FILENO) != 0 || (double) inputLength / sampleRate > 10.0)
    {
    }

    // Wipes the line with 40 spaces, which is wider than the 30-character padding used by update,
    // so later output starts clean.
    ~ProgressLine()
    {
        if (shown)
            std::cerr << "\r" << std::string (40, ' ') << "\r" << std::flush;
    }

    void update (juce::int64 done, juce::int64 inputLength)
    {
        if (! enabled)
            return;
        juce::String text;
        // Whole percent of the input, where jmax keeps an empty input from dividing by zero. Once
        // the input is done, the line counts seconds of tail instead, e.g. "ringing out 1.5 s".
        if (done < inputLength)
            text = "rendering " + juce::String ((int) (100 * done / juce::jmax<juce::int64> (1, inputLength))) + "%";
        else
            text = "ringing out " + juce::String ((double) (done - inputLength) / rate, 1) + " s";
        // Callbacks arrive every block, but the line is rewritten only when its text changes, so
        // at most once per percent or per tenth of a second of tail.
        if (text != last)
        {
            std::cerr << "\r" << text.paddedRight (' ', 30) << std::flush;
            last = text;
            shown = true;
        }
    }

private:
    const double rate;
    const bool enabled;
    bool shown = false;
    juce::String last;
};

int fail (const juce::String& message)
{
    std::cerr << "velmora-render: " << message << std::endl;
    return 1;
}

// Non-finite levels print as -inf rather than as a number.
juce::String dbText (double v) { return std::isfinite (v) ? juce::String (v, 1) : juce::String ("-inf"); }

int renderOneFile (const RenderOptions& options)
{
    // Created on the first progress callback, because the rate and input length arrive only with
    // it.
    std::unique_ptr<ProgressLine> progress;
    const auto report = renderFile (options,
                                    [&progress] (juce::int64 done, juce::int64 inputLength, double rate)
                                    {
                                        if (progress == nullptr)
                                            progress = std::make_unique<ProgressLine> (rate, inputLength);
                                        progress->update (done, inputLength);
                                    });
    // The progress line is cleared first so that warnings and the summary do not print over it.
    progress.reset();
    for (const auto& note : report.notes)
        std::cerr << "velmora-render: warning: " << note << std::endl;
    if (! report.ok())
        return fail (report.error);

    const auto& s = report.stats;
    // The tail length is the output samples minus the input samples.
    std::cout << "wrote " << options.outputPath << ": " << juce::String ((double) report.outputSamples / report.sampleRate, 2) << " s ("
              << juce::String ((double) (report.outputSamples - report.inputSamples) / report.sampleRate, 2) << " s tail) at "
              << report.sampleRate << " Hz, peak " << dbText (s.peakDb()) << " dBFS, RMS " << dbText (s.rmsDb())
              << " dBFS, L/R correlation " << juce::String (s.correlation(), 3) << ", " << juce::String (report.speed(), 1) << "x real time"
              << std::endl;
    if (s.numNonFinite() > 0)
        std::cerr << "velmora-render: warning: " << s.numNonFinite() << " output frames were NaN or infinite" << std::endl;
    return 0;
}

int renderDemo (const RenderOptions& options)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("velmora-demo");
    // Names are shown only on a terminal. The 32 clearing spaces cover "rendering " plus the
    // 20-character padded name.
    const bool terminal = isatty (STDERR_FILENO) != 0;
    const auto result = runDemo (folder, options,
                                 [terminal] (const juce::String& name)
                                 {
                                     if (terminal)
                                         std::cerr << "\rrendering " << name.paddedRight (' ', 20) << std::flush;
                                 });
    if (terminal)
        std::cerr << "\r" << std::string (32, ' ') << "\r" << std::flush;
    if (result.error.isNotEmpty())
        return fail (result.error);

    std::cout << "demo written to " << folder.getFullPathName() << " (input.wav, and a .wav and .png per render)\n\n"
              << formatDemoTable (result.rows);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Arguments are parsed before JUCE starts, so a bad command line fails without initialising
    // it.
    const auto parsed = parseRenderArguments (args);
    if (! parsed.ok())
        return fail (parsed.error);
    const auto& options = parsed.options;

    // The parameter tree wants a message manager.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Offline renders start from the built-in defaults and leave the user's preferences and
    // preset folders alone: the processor's data folders go to a scratch directory.
    const juce::TemporaryFile scratch;
    // The scratch directory is used only when no root has been set already. Cleanup deletes it
    // recursively on every way out of main, including the early returns in the switch.
    if (halvex::AppFolders::getRoot() == juce::File())
        halvex::AppFolders::setRootOverride (scratch.getFile());
    struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup { scratch.getFile() };

    // Every case except demo returns here; demo falls through to renderDemo.
    switch (options.action)
    {
        case RenderOptions::Action::help: std::cout << renderUsage(); return 0;
        case RenderOptions::Action::listParameters:
        {
            std::cout << describeParameters();
            return 0;
        }
        case RenderOptions::Action::render: return renderOneFile (options);
        case RenderOptions::Action::demo: break;
    }
    return renderDemo (options);
}
