// velmora-presets: writes the factory banks from their tables, e.g. into the shared product
// folder at install time, and describes them as LV2 presets in a built LV2 bundle.
#include "halvex/state/AppFolders.h"
#include "halvex/state/PresetFileExtension.h"
#include "tools/presets/FactoryBank.h"
#include "tools/presets/Lv2Presets.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    // The table paths default to values fixed at build time; --presets and --mappings replace
    // them.
    juce::File out, bundle, presets (VELMORA_PRESETS_TABLE), mappings (VELMORA_MAPPINGS_TABLE);
    juce::String uri;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // Resolves the next argument against the working directory. A flag given last gets an
        // empty File, which the later checks treat as not given.
        const auto next = [&] { return i + 1 < argc ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]) : juce::File(); };

        if (arg == "--out")
            out = next();
        else if (arg == "--presets")
            presets = next();
        else if (arg == "--mappings")
            mappings = next();
        else if (arg == "--lv2-bundle")
            bundle = next();
        else if (arg == "--uri" && i + 1 < argc)
            uri = argv[++i];
        else
        {
            // Reached for --help, for any unknown argument, and for --uri with no value after it.
            std::cerr << "usage: velmora-presets --out FOLDER [--presets TABLE] [--mappings TABLE]\n"
                         "       velmora-presets --lv2-bundle BUNDLE --uri PLUGIN_URI [--presets TABLE] [--mappings TABLE]\n"
                         "Writes FOLDER/presets/<bank>/<name>"
                      << halvex::presetFileExtension << " and FOLDER/midi/<name>" << halvex::presetFileExtension
                      << ", or\n"
                         "describes the parameter presets as LV2 presets in BUNDLE (after JUCE's Turtle step).\n";
            return arg == "--help" ? 0 : 1;
        }
    }

    // Exactly one of --out and --lv2-bundle must be given, and a bundle also needs a URI.
    if ((out == juce::File()) == (bundle == juce::File()) || (bundle != juce::File() && uri.isEmpty()))
    {
        std::cerr << "velmora-presets: either --out FOLDER, or --lv2-bundle BUNDLE with --uri PLUGIN_URI\n";
        return 1;
    }

    // Processors are created below, and this sets up JUCE's message-thread support for the rest of
    // main.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // The processors made here only carry values; their own data folders go to scratch.
    const juce::TemporaryFile scratch;
    // Every processor's data folders, including the shared product folder that captureFactoryBank
    // writes into, now live under this temporary path.
    halvex::AppFolders::setRootOverride (scratch.getFile());

    if (bundle != juce::File())
    {
        std::vector<Lv2Presets::Preset> described;
        auto error = Lv2Presets::captureFactoryBank (presets, mappings, described);
        if (error.isEmpty())
            error = Lv2Presets::writeBundle (bundle, uri, described);
        // The scratch folder is removed whether the run succeeded or failed.
        scratch.getFile().deleteRecursively();

        if (error.isNotEmpty())
        {
            std::cerr << "velmora-presets: " << error << "\n";
            return 1;
        }

        std::cout << "described " << described.size() << " presets in " << bundle.getFullPathName() << "\n";
        return 0;
    }

    // Here the bank goes to the folder the caller named with --out.
    const auto result = FactoryBank::generate (presets, mappings, out);
    scratch.getFile().deleteRecursively();

    if (result.error.isNotEmpty())
    {
        std::cerr << "velmora-presets: " << result.error << "\n";
        return 1;
    }

    std::cout << "wrote " << result.written.size() << " presets below " << out.getFullPathName() << "\n";
    return 0;
}
