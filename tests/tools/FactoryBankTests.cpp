// The shipped factory banks: every table row becomes a preset the plug-in lists and loads,
// Init is the defaults, and a broken table row is reported rather than skipped. The LV2
// bundle describes the same presets, each carrying the state that loading it gives.
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestFolders.h"
#include "tools/presets/FactoryBank.h"
#include "tools/presets/Lv2Presets.h"
#include "tools/render/PresetIO.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets a fresh ScopedFolderRoot; folders is declared before shared, so it exists when
// shared is set to its shared folder.
class FactoryBankTest : public ::testing::Test
{
protected:
    ScopedFolderRoot folders;
    const juce::File shared = folders.shared();

    FactoryBank::Result generateShipped()
    {
        // Reads the shipped tables from the source tree and writes the generated preset files
        // under shared.
        return FactoryBank::generate (juce::File (VELMORA_SOURCE_DIR "/tools/presets/factory-presets.tsv"),
                                      juce::File (VELMORA_SOURCE_DIR "/tools/presets/factory-midi-mappings.tsv"), shared);
    }
};

TEST_F (FactoryBankTest, ShippedBanksLoadInTheProduct)
{
    const auto result = generateShipped();
    ASSERT_EQ (result.error, "");

    // Made only after generation, so its preset managers list the files just written.
    const auto pInstance = VelmoraProcessor::create();
    auto& p = *pInstance;
    auto& manager = *p.getPresetManager();

    juce::StringArray banks;
    // Only files inside subfolders count as banks; files directly in the factory folder, such as
    // Init, add no bank name.
    for (const auto& path : manager.getFactoryFiles())
        if (const juce::File file (path); file.getParentDirectory() != manager.getFactoryFolder())
            banks.addIfNotAlreadyThere (file.getParentDirectory().getFileName());

    EXPECT_GE (manager.getFactoryFiles().size(), 25);
    EXPECT_GE (banks.size(), 4);
    // Each written file must be either a parameter preset or a MIDI preset, so the two lists
    // together match the written count.
    EXPECT_EQ (manager.getFactoryFiles().size() + p.getMidiPresetManager()->getFactoryFiles().size(), result.written.size());

    for (const auto& path : manager.getFactoryFiles())
    {
        SCOPED_TRACE (path);
        // Loading a file must make it the current preset and bring in an author and a non-empty
        // description.
        manager.loadPresetFile (path, nullptr);
        EXPECT_EQ (manager.getCurrentPreset(), path);
        EXPECT_EQ (manager.getAuthor(), "Quarno Sound Team");
        EXPECT_TRUE (manager.getDescription().isNotEmpty());
    }

    // Init puts every parameter back to its default.
    manager.loadPresetFile (presetFile (shared, "presets/Init").getFullPathName(), nullptr);
    // getValue and getDefaultValue are both normalised, so Init must match the defaults exactly.
    for (auto* param : p.getParameters())
        EXPECT_EQ (param->getValue(), param->getDefaultValue()) << param->getName (32);

    auto& midi = *p.getMidiPresetManager();
    ASSERT_FALSE (midi.getFactoryFiles().isEmpty());
    // This MIDI preset must map Mix to controller 1 and OutputGain to controller 11.
    midi.loadPresetFile (presetFile (shared, "midi/Mod Wheel and Expression").getFullPathName(), nullptr);
    EXPECT_EQ (p.getMidiMapper().controllerForParam ("Mix"), 1);
    EXPECT_EQ (p.getMidiMapper().controllerForParam ("OutputGain"), 11);
}

TEST_F (FactoryBankTest, BadRowsNameTheirLine)
{
    const auto table = folders.getRoot().getChildFile ("t.tsv");
    const auto mappings = folders.getRoot().getChildFile ("m.tsv");
    // The mapping table is a header only, so only the preset table can fail.
    mappings.replaceWithText ("name\tauthor\tdescription\tmapping\n");

    const std::pair<const char*, const char*> cases[] {
        { "Bank\tName\ta\td\tMix=170\n", "line 2" }, // out of range
        { "Bank\tNa/me\ta\td\tMix=10\n", "legal file names" },
        { "Bank\tName\ta\td\tNoSuch=1\n", "line 2" },
    };

    for (const auto& [row, expected] : cases)
    {
        SCOPED_TRACE (row);
        table.replaceWithText (juce::String ("bank\tname\tauthor\tdescription\tsettings\n") + row);
        // Writes under a separate "out" folder, so nothing lands in the shared factory folder.
        const auto result = FactoryBank::generate (table, mappings, folders.getRoot().getChildFile ("out"));
        EXPECT_TRUE (result.error.contains (expected)) << result.error;
    }
}

TEST_F (FactoryBankTest, RendererPresetOptionsRoundTrip)
{
    const auto aInstance = VelmoraProcessor::create();
    auto& a = *aInstance;
    // Non-default values, so a round trip that silently fell back to defaults would fail.
    ProcessorHarness::set (a, "Mode", 3.0f);
    ProcessorHarness::set (a, "EchoDelay", 40.0f);
    const auto file = presetFile (folders.getRoot(), "x");
    ASSERT_EQ (PresetIO::saveParameterPreset (a, file), "");

    const auto bInstance = VelmoraProcessor::create();

    auto& b = *bInstance;
    ASSERT_EQ (PresetIO::loadParameterPreset (b, file), "");
    // Parameters are matched by index and compared as normalised values.
    for (auto* param : a.getParameters())
        EXPECT_EQ (param->getValue(), b.getParameters()[param->getParameterIndex()]->getValue());

    // A missing file must return a non-empty error.
    EXPECT_NE (PresetIO::loadParameterPreset (b, presetFile (folders.getRoot(), "missing")), "");
}

TEST_F (FactoryBankTest, Lv2PresetStatesAreThePresetsThemselves)
{
    std::vector<Lv2Presets::Preset> presets;
    // Returns an empty string on success and fills presets with one entry per parameter preset.
    ASSERT_EQ (Lv2Presets::captureFactoryBank (juce::File (VELMORA_SOURCE_DIR "/tools/presets/factory-presets.tsv"),
                                               juce::File (VELMORA_SOURCE_DIR "/tools/presets/factory-midi-mappings.tsv"), presets),
               "");

    const auto reference = VelmoraProcessor::create();
    auto& files = *reference->getPresetManager();
    // Only parameter presets appear in the LV2 set, so the count must equal the factory file
    // count.
    ASSERT_EQ ((int) presets.size(), files.getFactoryFiles().size());

    juce::StringArray uris;
    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.bank + "/" + preset.name);
        // Collects URIs under a dummy base; the final count check proves that no two presets share
        // a URI.
        uris.addIfNotAlreadyThere (Lv2Presets::presetUri ("urn:x", preset));

        const auto file = presetFile (files.getFactoryFolder().getChildFile (preset.bank), preset.name);
        files.loadPresetFile (file.getFullPathName(), nullptr);
        ASSERT_EQ (files.getCurrentPreset(), file.getFullPathName());
        EXPECT_EQ (preset.description, files.getDescription());

        // What a host does with the preset: restore the state into a fresh instance, which
        // may already be playing another preset.
        const auto host = VelmoraProcessor::create();
        // The host instance loads the first factory file first, so restoring the state must switch
        // it away from another preset.
        host->getPresetManager()->loadPresetFile (files.getFactoryFiles()[0], nullptr);
        juce::MemoryBlock state;
        ASSERT_TRUE (state.fromBase64Encoding (preset.state));
        // The restored state must make this file current, leave it unmodified, and give every
        // parameter the same value as the reference, which loaded the same file.
        host->setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_EQ (host->getPresetManager()->getCurrentPreset(), file.getFullPathName());
        EXPECT_FALSE (host->getPresetManager()->isModified());
        for (auto* param : reference->getParameters())
            EXPECT_EQ (host->getParameters()[param->getParameterIndex()]->getValue(), param->getValue()) << param->getName (32);
    }

    EXPECT_EQ (uris.size(), (int) presets.size());
}

TEST_F (FactoryBankTest, Lv2BundleKeepsThePluginAndDropsProgramPresets)
{
    // The manifest as JUCE's Turtle step writes it with no host programs to list.
    const auto bundle = folders.getRoot().getChildFile ("Velmora.lv2");
    // JUCE's manifest is rebuilt by hand: a plugin entry, a UI entry and one empty preset that
    // only sets Program to 0.
    const juce::String uri ("https://example.com/fx");
    const juce::String juceManifest ("@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                     "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                     "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                     "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                     "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n"
                                     "<"
                                     + uri
                                     + ">\n\ta lv2:Plugin ;\n\tlv2:binary <fx.so> ;\n\trdfs:seeAlso <dsp.ttl> .\n\n"
                                       "<"
                                     + uri
                                     + ":UI>\n\ta ui:X11UI ;\n\tlv2:binary <fx.so> ;\n\trdfs:seeAlso <ui.ttl> .\n\n\n"
                                       "<"
                                     + uri + ":preset1>\n\ta pset:Preset ;\n\tlv2:appliesTo <" + uri
                                     + "> ;\n\trdfs:label \"\" ;\n"
                                       "\tstate:state [ <"
                                     + uri + ":Program> \"0\"^^xsd:int ; ] .\n\n");
    ASSERT_TRUE (bundle.createDirectory());
    ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").replaceWithText (juceManifest));

    // The first preset has no bank; the second has a bank and a name with quote marks in it.
    const std::vector<Lv2Presets::Preset> presets { { {}, "Init", "Defaults.", "1.AB" }, { "Wide and Ambient", "Say \"Ah\"", {}, "2.CD" } };
    ASSERT_EQ (Lv2Presets::writeBundle (bundle, uri, presets), "");

    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const auto described = bundle.getChildFile ("presets.ttl").loadFileAsString();
    // The plugin and UI entries must survive unchanged, while JUCE's program preset must be
    // removed.
    EXPECT_TRUE (manifest.contains ("<" + uri + ">\n\ta lv2:Plugin ;\n\tlv2:binary <fx.so> ;\n\trdfs:seeAlso <dsp.ttl> ."));
    EXPECT_TRUE (manifest.contains ("<" + uri + ":UI>\n\ta ui:X11UI ;"));
    EXPECT_FALSE (manifest.contains ("preset1") || manifest.contains (":Program>"));
    // The preset URI lowercases and hyphenates bank and name and drops the quotes, so "Say \"Ah\""
    // becomes say-ah, while the label keeps the quotes escaped.
    EXPECT_TRUE (manifest.contains ("<" + uri + ":preset:wide-and-ambient:say-ah>\n\ta pset:Preset ;\n\tlv2:appliesTo <" + uri
                                    + "> ;\n\trdfs:label \"Say \\\"Ah\\\"\" ;\n\trdfs:seeAlso <presets.ttl> ."));
    EXPECT_TRUE (described.contains ("<" + uri + ":bank:wide-and-ambient>\n\ta pset:Bank ;\n\trdfs:label \"Wide and Ambient\" ."));
    // Each preset's state string is written verbatim under StateString, next to its bank
    // reference.
    EXPECT_TRUE (described.contains ("\tpset:bank <" + uri + ":bank:wide-and-ambient> ;\n\tstate:state [\n\t\t<" + uri
                                     + ":StateString> \"2.CD\"\n\t] ."));

    // A rebuild runs the step again on its own output.
    ASSERT_EQ (Lv2Presets::writeBundle (bundle, uri, presets), "");
    // Running the step again on its own output must leave both files byte-identical.
    EXPECT_EQ (bundle.getChildFile ("manifest.ttl").loadFileAsString(), manifest);
    EXPECT_EQ (bundle.getChildFile ("presets.ttl").loadFileAsString(), described);

    // Two presets that would share a URI are refused rather than merged.
    EXPECT_NE (Lv2Presets::writeBundle (bundle, uri, { presets[1], { "Wide and Ambient", "Say Ah!", {}, "3" } }), "");
}

} // namespace
