// Instance creation with a large preset library: the processor scans the preset folders, then
// the host reads the program list (the count, every name, the current program) the way
// JUCE's wrappers do when they sync program names. Figures at 0, 2 000 and 20 000 presets in
// one user bank; the folders live in a temporary root.
#include "halvex/state/AppFolders.h"
#include "halvex/state/PresetFileExtension.h"
#include "plugin/processor/VelmoraProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
/** A temporary data root holding one user bank of the given size, made once per size. */
class PresetLibrary
{
public:
    explicit PresetLibrary (int numPresets)
        : previousRoot (halvex::AppFolders::getRoot()),
          root (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmora-bench-" + juce::Uuid().toString()))
    {
        halvex::AppFolders::setRootOverride (root);
        const auto bank = halvex::AppFolders::userProductFolder ("Quarno", "Velmora").getChildFile ("presets/Bank");
        bank.createDirectory();

        for (int i = 0; i < numPresets; ++i)
        {
            juce::XmlElement preset ("Velmora");
            preset.setAttribute ("company", "Quarno");
            auto* params = preset.createNewChildElement ("PARAMS");
            params->setAttribute ("Mode", i % 4);
            params->setAttribute ("Mix", i % 101);
            [[maybe_unused]] const auto written =
                preset.writeTo (bank.getChildFile ("Preset " + juce::String (i) + halvex::presetFileExtension));
            jassert (written);
        }
    }

    ~PresetLibrary()
    {
        halvex::AppFolders::setRootOverride (previousRoot);
        root.deleteRecursively();
    }

private:
    const juce::File previousRoot, root;
};

void BM_InstanceWithPresetLibrary (benchmark::State& state)
{
    const auto numPresets = (int) state.range (0);
    const PresetLibrary library (numPresets);

    for (auto _ : state)
    {
        auto p = VelmoraProcessor::create();

        const int programs = p->getNumPrograms();
        for (int i = 0; i < programs; ++i)
            benchmark::DoNotOptimize (p->getProgramName (i));
        benchmark::DoNotOptimize (p->getCurrentProgram());

        if (programs != std::max (1, numPresets))
            state.SkipWithError ("the program list does not hold the library");
    }
    state.SetLabel (std::to_string (numPresets) + " presets");
}
BENCHMARK (BM_InstanceWithPresetLibrary)->Arg (0)->Arg (2000)->Arg (20000)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
