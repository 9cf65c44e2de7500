/*
 * Turns the factory presets into LV2 preset descriptions inside a bundle that JUCE's Turtle step
 * has already written. captureFactoryBank writes the bank with FactoryBank into the processor's
 * shared product folder. It then loads each parameter preset into a fresh processor with capture,
 * recording name, bank, description and base-64 state. writeBundle strips the preset statements
 * from manifest.ttl, appends a short entry per preset, and writes presets.ttl with the state
 * property, the banks and each preset's full state. URIs are built from slugs of the bank and name
 * only.
 */
#include "tools/presets/Lv2Presets.h"

#include "tools/presets/FactoryBank.h"

#include "plugin/processor/VelmoraProcessor.h"

namespace Lv2Presets
{
namespace
{
    /** Lower-case letters and digits, every other run of characters one '-'. */
    juce::String slug (const juce::String& text)
    {
        // Example: "Mid Room #2" becomes "mid-room-2". A dash is written only before the next kept
        // character and never at the start, so leading and trailing separators vanish. Letters
        // outside a to z count as separators.
        juce::String result;
        bool pendingDash = false;

        for (const auto c : text.toLowerCase())
        {
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            {
                if (pendingDash && result.isNotEmpty())
                    result << '-';
                result << juce::String::charToString (c);
                pendingDash = false;
            }
            else
            {
                pendingDash = true;
            }
        }

        return result;
    }

    juce::String quoted (const juce::String& text)
    {
        // Backslashes are escaped first so the backslashes added for quotes and line breaks are
        // not doubled again.
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r") + "\"";
    }

    juce::String bankUri (const juce::String& pluginUri, const juce::String& bank) { return pluginUri + ":bank:" + slug (bank); }

    /** JUCE writes each statement as one block of lines between blank lines. */
    juce::StringArray statements (const juce::String& turtle)
    {
        juce::StringArray blocks;
        juce::String current;

        for (const auto& line : juce::StringArray::fromLines (turtle))
        {
            // Blank or whitespace-only lines end a block, and runs of them produce no empty
            // blocks.
            if (line.trim().isEmpty())
            {
                if (current.isNotEmpty())
                    blocks.add (current);
                current.clear();
            }
            else
            {
                current << (current.isEmpty() ? "" : "\n") << line;
            }
        }

        if (current.isNotEmpty())
            blocks.add (current);

        return blocks;
    }

    bool isPreset (const juce::String& statement)
    {
        // This also matches the entries writeBundle appends itself, so running it again removes
        // them before writing them anew.
        for (const auto& line : juce::StringArray::fromLines (statement))
            if (line.trim().startsWith ("a pset:Preset"))
                return true;

        return false;
    }
} // namespace

juce::String presetUri (const juce::String& pluginUri, const Preset& preset)
{
    // For bank "Warm Rooms" and name "Big Hall" this gives pluginUri +
    // ":preset:warm-rooms:big-hall"; a preset with no bank gives pluginUri + ":preset:" + the
    // name's slug.
    return pluginUri + ":preset:" + (preset.bank.isEmpty() ? juce::String() : slug (preset.bank) + ":") + slug (preset.name);
}

bool capture (const juce::File& presetFile, Preset& preset)
{
    // As the plug-in's entry point builds it, so the state is the one a host would save.
    const auto processor = VelmoraProcessor::create();
    auto& manager = *processor->getPresetManager();

    manager.loadPresetFile (presetFile.getFullPathName(), nullptr);
    // The file counts as loaded only if it became the current preset and nothing differs from it
    // afterwards.
    if (manager.getCurrentPreset() != presetFile.getFullPathName() || manager.isModified())
        return false;

    const auto folder = presetFile.getParentDirectory();
    // A file lying directly in the factory folder has no bank; otherwise its folder's name is the
    // bank.
    preset.bank = folder == manager.getFactoryFolder() ? juce::String() : folder.getFileName();
    preset.name = presetFile.getFileNameWithoutExtension();
    preset.description = manager.getDescription();

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    preset.state = block.toBase64Encoding();
    return true;
}

juce::String captureFactoryBank (const juce::File& presetsTable, const juce::File& mappingsTable, std::vector<Preset>& presets)
{
    // This instance is made only to find the product folder.
    const auto productFolder = VelmoraProcessor::create()->getSharedProductFolder();
    const auto result = FactoryBank::generate (presetsTable, mappingsTable, productFolder);
    if (result.error.isNotEmpty())
        return result.error;

    for (const auto& path : result.written)
    {
        const juce::File file (path);
        // Skips the MIDI mapping files, so only parameter presets are captured, in the order their
        // rows were written.
        if (! file.isAChildOf (productFolder.getChildFile ("presets")))
            continue;

        Preset preset;
        if (! capture (file, preset))
            return "the plug-in does not load " + path;
        presets.push_back (preset);
    }

    return {};
}

juce::String writeBundle (const juce::File& bundle, const juce::String& pluginUri, const std::vector<Preset>& presets)
{
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");
    // A missing manifest loads as an empty string and then fails the prefix check below.
    const auto manifest = manifestFile.loadFileAsString();

    for (const auto* prefix : { "@prefix lv2:", "@prefix rdfs:", "@prefix pset:" })
        if (! manifest.contains (prefix))
            return manifestFile.getFullPathName() + " lacks \"" + prefix + "\": not the manifest JUCE writes";

    juce::StringArray kept;
    for (const auto& statement : statements (manifest))
        if (! isPreset (statement))
            kept.add (statement);

    juce::StringArray uris, banks;
    for (const auto& preset : presets)
    {
        const auto uri = presetUri (pluginUri, preset);
        // Rejects a name with an empty slug, such as one made only of punctuation, and two presets
        // whose bank and name give the same URI, such as "Big Hall" and "big-hall" in one bank.
        if (slug (preset.name).isEmpty() || uris.contains (uri))
            return "the preset \"" + preset.name + "\" has no URI of its own";
        uris.add (uri);

        if (preset.bank.isNotEmpty())
            banks.addIfNotAlreadyThere (preset.bank);
    }

    // The manifest names each preset and its label, so hosts can list them without reading
    // presets.ttl; the state stays in presets.ttl until one is loaded.
    juce::String newManifest = kept.joinIntoString ("\n\n") + "\n";
    for (size_t i = 0; i < presets.size(); ++i)
        newManifest << "\n<" << uris[(int) i] << ">\n"
                    << "\ta pset:Preset ;\n"
                    << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                    << "\trdfs:label " << quoted (presets[i].name) << " ;\n"
                    << "\trdfs:seeAlso <presets.ttl> .\n";

    const auto stateProperty = pluginUri + ":StateString";
    juce::String body;
    body << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
         << "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
         << "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
         << "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
         << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
         << "\n"
         << "<" << stateProperty << ">\n"
         << "\ta rdf:Property ;\n"
         << "\trdfs:label \"plug-in state\" ;\n"
         << "\trdfs:comment \"The whole state of the plug-in, as its state interface stores and restores it.\" .\n";

    // Each bank appears once, in the order it first occurs among the presets.
    for (const auto& bank : banks)
        body << "\n<" << bankUri (pluginUri, bank) << ">\n"
             << "\ta pset:Bank ;\n"
             << "\trdfs:label " << quoted (bank) << " .\n";

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        body << "\n<" << uris[(int) i] << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label " << quoted (preset.name) << " ;\n";
        if (preset.description.isNotEmpty())
            body << "\trdfs:comment " << quoted (preset.description) << " ;\n";
        if (preset.bank.isNotEmpty())
            body << "\tpset:bank <" << bankUri (pluginUri, preset.bank) << "> ;\n";
        body << "\tstate:state [\n"
             << "\t\t<" << stateProperty << "> " << quoted (preset.state) << "\n"
             << "\t] .\n";
    }

    // presets.ttl is written before the manifest, so a failure here leaves the manifest untouched.
    // Both files get "\n" line endings.
    if (! bundle.getChildFile ("presets.ttl").replaceWithText (body, false, false, "\n"))
        return "could not write presets.ttl in " + bundle.getFullPathName();
    if (! manifestFile.replaceWithText (newManifest, false, false, "\n"))
        return "could not rewrite " + manifestFile.getFullPathName();

    return {};
}

} // namespace Lv2Presets
