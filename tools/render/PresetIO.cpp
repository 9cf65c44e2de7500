/*
 * Loads and saves preset files by building a fresh preset file manager for each call. Each manager
 * is bound to the processor and to the state it tracks: the processor's parameters for loading and
 * for parameter saves, its MIDI mapper for mapping saves. Each function returns an empty string on
 * success.
 */
#include "tools/render/PresetIO.h"

#include "halvex/state/PluginProcessor.h"

namespace PresetIO
{
namespace
{
    std::unique_ptr<halvex::PresetFileManager> managerFor (halvex::PluginProcessor& processor, halvex::PresetStateManager& tracked)
    {
        // Folders is left empty, so the manager gets no preset folders; every call here passes it
        // a full file path.
        return std::make_unique<halvex::PresetFileManager> (processor, tracked, halvex::PresetFileManager::Folders {},
                                                            halvex::presetFileExtension, nullptr);
    }

    juce::String save (halvex::PluginProcessor& processor, halvex::PresetStateManager& tracked, const juce::File& file,
                       const juce::String& author, const juce::String& description)
    {
        auto manager = managerFor (processor, tracked);
        // Author and description are set before saving so that they are written into the file.
        manager->setAuthor (author);
        manager->setDescription (description);

        if (! manager->savePreset (file))
            return "cannot write preset " + file.getFullPathName();

        return {};
    }
} // namespace

juce::String loadParameterPreset (halvex::PluginProcessor& processor, const juce::File& file)
{
    auto manager = managerFor (processor, processor.getProcessorParams());

    // Existence and format are checked separately before loading, so each failure gets its own
    // message.
    if (! file.existsAsFile())
        return "no such preset: " + file.getFullPathName();

    if (! manager->isValidPresetFile (file.getFullPathName()))
        return "not a " + processor.getName() + " preset: " + file.getFullPathName();

    manager->loadPresetFile (file.getFullPathName(), nullptr);
    return {};
}

juce::String saveParameterPreset (halvex::PluginProcessor& processor, const juce::File& file, const juce::String& author,
                                  const juce::String& description)
{
    return save (processor, processor.getProcessorParams(), file, author, description);
}

juce::String saveMidiMappingPreset (halvex::PluginProcessor& processor, const juce::File& file, const juce::String& author,
                                    const juce::String& description)
{
    return save (processor, processor.getMidiMapper(), file, author, description);
}
} // namespace PresetIO
