/*
 * Renders one fixed synthetic signal through each entry of demoRenders into a single folder. It
 * writes the dry input once, then a WAV and a spectrogram PNG for each render, and collects one
 * DemoRow per WAV for formatDemoTable. runDemo stops at the first failure and returns the rows
 * gathered so far, with error set.
 */
#include "tools/render/DemoSession.h"

#include "tools/render/DemoSignal.h"
#include "tools/render/RenderPicture.h"

std::vector<DemoRender> demoRenders()
{
    // This order is the order of the files written, the onStart calls and the table rows. The echo
    // entry sets Mode itself because each renderBuffer call builds its own session from these
    // settings.
    return {
        { "retro", { { "Mode", "Retro" } } },
        { "multi", { { "Mode", "Multi" } } },
        { "detune", { { "Mode", "Detune" } } },
        { "rand", { { "Mode", "Rand" } } },
        { "echo", { { "Mode", "Multi" }, { "EchoFeedback", "45" }, { "EchoDelay", "55" }, { "Mix", "50" } } },
    };
}

DemoResult runDemo (const juce::File& folder, const RenderOptions& options, const std::function<void (const juce::String&)>& onStart,
                    double seconds)
{
    DemoResult result;
    // A rate of zero or below in options means none was given, so the demo uses its own rate
    // instead of failing.
    const double rate = options.sampleRate > 0.0 ? options.sampleRate : RenderLimits::demoSampleRate;

    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        result.error = "cannot create folder " + folder.getFullPathName().quoted ('\'');
        return result;
    }

    // The seed is fixed, so for a given rate and length the input is identical on every run.
    const auto input = makeDemoSignal (rate, 20240, seconds);
    if (auto problem = writeWavAtomically (folder.getChildFile ("input.wav"), input, rate, options.format); problem.isNotEmpty())
    {
        result.error = problem;
        return result;
    }
    // Speed stays 0 for the dry row, and formatDemoTable prints that as '-'.
    DemoRow dry { "input", {}, (double) input.getNumSamples() / rate, 0.0 };
    dry.stats.add (input, input.getNumSamples());
    result.rows.push_back (dry);

    for (const auto& render : demoRenders())
    {
        if (onStart)
            onStart (render.name);

        RenderSettings settings;
        settings.sampleRate = rate;
        settings.blockSize = options.blockSize;
        settings.seed = options.seed;
        settings.assignments = render.assignments;
        // The options' assignments go after the render's own. applyAssignments sets them in order,
        // so a --set of the same ID overrides the render's value.
        settings.assignments.insert (settings.assignments.end(), options.assignments.begin(), options.assignments.end());

        juce::AudioBuffer<float> output;
        const auto report = renderBuffer (input, settings, output);
        if (! report.ok())
        {
            result.error = render.name + ": " + report.error;
            return result;
        }

        if (auto problem = writeWavAtomically (folder.getChildFile (render.name + ".wav"), output, rate, options.format);
            problem.isNotEmpty())
        {
            result.error = problem;
            return result;
        }

        // The title lists only the render's own assignments, not those added from options.
        juce::String title ("Velmora " + render.name + ":");
        for (const auto& a : render.assignments)
            title << " " << a.id << "=" << a.value;
        const auto picture = SpectrogramPicture::draw (input, output, rate, title);
        if (auto problem = SpectrogramPicture::writePng (picture, folder.getChildFile (render.name + ".png")); problem.isNotEmpty())
        {
            result.error = problem;
            return result;
        }

        // Seconds counts output samples, so it includes the tail past the end of the input.
        result.rows.push_back ({ render.name, report.stats, (double) report.outputSamples / rate, report.speed() });
    }
    return result;
}

juce::String formatDemoTable (const std::vector<DemoRow>& rows)
{
    // A non-finite level is printed as '-inf' rather than as whatever juce::String would make of
    // it.
    auto db = [] (double v) { return std::isfinite (v) ? juce::String (v, 1) : juce::String ("-inf"); };
    auto column = [] (const juce::String& s, int w) { return s.paddedLeft (' ', w); };

    juce::String out;
    // Header widths match the row widths below, so headers right-align over their columns. Only
    // the name column is left-aligned, in 8 characters.
    out << juce::String ("render").paddedRight (' ', 8) << column ("length s", 9) << column ("peak dBFS", 11) << column ("RMS dBFS", 10)
        << column ("L/R corr", 10) << column ("speed", 10) << "\n";
    for (const auto& row : rows)
    {
        out << row.name.paddedRight (' ', 8) << column (juce::String (row.seconds, 2), 9) << column (db (row.stats.peakDb()), 11)
            << column (db (row.stats.rmsDb()), 10) << column (juce::String (row.stats.correlation(), 3), 10)
            << column (row.speed > 0.0 ? juce::String (row.speed, 1) + "x" : juce::String ("-"), 10);
        // Non-finite frames are flagged after the row, so a broken render stands out.
        if (row.stats.numNonFinite() > 0)
            out << "  " << row.stats.numNonFinite() << " frames NaN/inf!";
        out << "\n";
    }
    return out;
}
