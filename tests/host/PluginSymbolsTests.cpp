// What the built binaries show the dynamic loader, and how the validator's real-time watch
// tells the product's code in them from JUCE's now that they hide their symbols.
#include "tools/validate/harness/CodeMap.h"
#include "tools/validate/velmora/BuiltPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <gelf.h>
#include <set>
#include <string>
#include <unistd.h>

using HostedPlugin::Format;

namespace
{
juce::String bundleOf (Format f)
{
    const auto where = BuiltPlugin::location();
    return f == Format::vst3 ? where.vst3Bundle : where.lv2Bundle;
}

juce::File binaryOf (Format f)
{
    const auto files = juce::File (bundleOf (f)).findChildFiles (juce::File::findFiles, true, "*.so");
    return files.size() == 1 ? files[0] : juce::File();
}

/** The defined symbols of a binary's dynamic symbol table: what another module can bind to. */
std::set<std::string> exportedSymbols (const juce::File& binary)
{
    std::set<std::string> names;
    elf_version (EV_CURRENT);
    const int fd = ::open (binary.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return names;
    if (Elf* elf = elf_begin (fd, ELF_C_READ, nullptr))
    {
        for (Elf_Scn* section = nullptr; (section = elf_nextscn (elf, section)) != nullptr;)
        {
            GElf_Shdr header;
            if (gelf_getshdr (section, &header) == nullptr || header.sh_type != SHT_DYNSYM || header.sh_entsize == 0)
                continue;
            Elf_Data* data = elf_getdata (section, nullptr);
            for (size_t k = 0; data != nullptr && k < header.sh_size / header.sh_entsize; ++k)
            {
                GElf_Sym symbol;
                if (gelf_getsym (data, (int) k, &symbol) != nullptr && symbol.st_shndx != SHN_UNDEF && symbol.st_name != 0)
                    names.insert (elf_strptr (elf, header.sh_link, symbol.st_name));
            }
        }
        elf_end (elf);
    }
    ::close (fd);
    return names;
}

class PluginSymbols : public testing::TestWithParam<Format>
{
};

// Two plug-ins built on halvex in one host must not bind to each other's framework, nor to
// the host's own lilv: the binaries offer the loader their format's entry points only.
TEST_P (PluginSymbols, ExportOnlyTheFormatEntryPoints)
{
    const auto binary = binaryOf (GetParam());
    ASSERT_TRUE (binary.existsAsFile()) << bundleOf (GetParam());
    const std::set<std::string> expected = GetParam() == Format::vst3
                                               ? std::set<std::string> { "GetPluginFactory", "ModuleEntry", "ModuleExit" }
                                               : std::set<std::string> { "lv2_descriptor", "lv2ui_descriptor" };
    EXPECT_EQ (exportedSymbols (binary), expected);
}

// Loaded, the binary is found by its bundle's path and mapped from its own symbol table:
// an entry point is JUCE's wrapper, and the product's functions are there to be told apart.
TEST_P (PluginSymbols, CodeMapOfTheLoadedBinary)
{
    auto loaded = BuiltPlugin::load (GetParam(), 48000.0, 512);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;

    const auto map = CodeMap::forModulesUnder (bundleOf (GetParam()));
    EXPECT_EQ (map->numBinaries(), 1);
    ASSERT_TRUE (map->hasSymbols()) << map->describe();
    EXPECT_GT (map->numFunctions (false), 100) << map->describe();
    EXPECT_GT (map->numFunctions (true), 1000) << map->describe();

    void* handle = dlopen (binaryOf (GetParam()).getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE (handle, nullptr);
    const auto* entry = GetParam() == Format::vst3 ? "GetPluginFactory" : "lv2_descriptor";
    const auto address = (std::uintptr_t) dlsym (handle, entry);
    EXPECT_TRUE (map->contains (address));
    EXPECT_TRUE (map->isLibraryCode (address)) << map->describeAddress (address);
    // Hidden: no longer reachable by name.
    EXPECT_EQ (dlsym (handle, "_ZN16VelmoraProcessor18processPluginBlockERN4juce11AudioBufferIfEERNS0_10MidiBufferE"), nullptr);
    dlclose (handle);
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginSymbols, testing::Values (Format::vst3, Format::lv2),
                          [] (const testing::TestParamInfo<Format>& p) { return std::string (HostedPlugin::formatName (p.param)); });

// Whose code a function is goes by the scope its name opens with. Types in the parameters or
// template arguments do not count: the product's processBlock takes JUCE's buffer.
TEST (CodeMapNames, TheOuterScopeDecides)
{
    const std::pair<const char*, bool> cases[] = {
        // The product's own, whatever JUCE types it mentions.
        { "_ZN16VelmoraProcessor18processPluginBlockERN4juce11AudioBufferIfEERNS0_10MidiBufferE", false },
        { "_ZNK6halvex15PluginProcessor11acceptsMidiEv", false },
        { "_ZN6halvex9SomethingIN4juce6StringEE3fooEv", false },
        { "_ZThn312_N16VelmoraProcessorD0Ev", false },
        { "_ZZN16VelmoraProcessor16createParametersEvENKUlfE_clEf", false },
        { "_ZN12_GLOBAL__N_113makeParameterERKN4juce6StringES3_S3_NS0_17NormalisableRangeIfEEf.cold", false },
        { "_Z18createPluginFilterv", false },
        // Unknown C code and unknown forms count as the product's: a fault is never hidden.
        { "lilv_world_new", false },
        { "_ZL10strnicmp16PKDsS0_i", false },
        { "", false },
        // JUCE, its wrappers and the SDK it bundles; the standard library; the entry points.
        { "_ZN4juce17JuceVST3Component12processAudioIfEEvRN9Steinberg3Vst11ProcessDataE", true },
        { "_ZN4juce10lv2_client17LV2PluginInstance3runEj", true },
        { "_ZZN4juce14FTTypefaceList13scanFontPathsERKNS_11StringArrayEENKUlPKT_PKT0_E_clINS0_13KnownTypefaceESC_EEDaS6_S9_.constprop.0",
          true },
        { "_ZThn104_N4juce11LookAndFeelD1Ev", true },
        { "_ZTv0_n24_N4juce9ComponentD1Ev", true },
        { "_ZTWN4juce12_GLOBAL__N_111inParamCallE", true },
        { "_ZN9Steinberg10IBStreamer4tellEv", true },
        { "_ZNSt6vectorIN4juce10lv2_shared11ParsedGroupESaIS2_EE17_M_realloc_insertIJS2_EEEvN9__gnu_cxx17__normal_iteratorIPS2_S4_EEDpOT_",
          true },
        { "_ZNSaIcED1Ev", true },
        { "_ZNK9__gnu_cxx13new_allocatorIcE8max_sizeEv", true },
        { "GetPluginFactory", true },
        { "GetPluginFactory.cold", true },
        { "_ZZ14lv2_descriptorENKUljE_clEj", true },
    };
    for (const auto& [name, library] : cases)
        EXPECT_EQ (CodeMap::isLibraryName (name), library) << name;
}
} // namespace
