// velmora-validate: the harness's battery over this build's Velmora VST3 and LV2 bundles, plus
// the checks of the product's own contract that register themselves from this folder.
#include "halvex/state/PresetFileExtension.h"
#include "tools/validate/harness/Runner.h"
#include "tools/validate/velmora/BuiltPlugin.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    Validate::Tool tool;
    tool.name = "velmora-validate";
    tool.builtLocation = BuiltPlugin::location();
    tool.prepareHome = [] (const juce::File& home)
    {
        setenv ("HALVEX_FOLDERS_ROOT", home.getChildFile ("folders").getFullPathName().toRawUTF8(), 1);

        // Two user presets, so that a format can list them as programs; they must exist
        // before the first instance scans the folders.
        const auto presets = home.getChildFile ("folders/user/Quarno/Velmora/presets/Validate");
        presets.createDirectory();
        for (const auto& [name, mix] : { std::pair<const char*, int> { "First", 20 }, { "Second", 80 } })
            presets.getChildFile (juce::String (name) + halvex::presetFileExtension)
                .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Velmora company=\"Quarno\" version=\"1.1.0\">\r\n"
                                  "  <PARAMS Mix=\""
                                  + juce::String (mix) + "\"/>\r\n</Velmora>\r\n");
    };
    return Validate::runTool (argc, argv, tool);
}
