// The host state as a host keeps it: saved and restored through the built VST3 and LV2,
// whose format wrappers put the product's document inside their own container.
//   VST3: JUCE's host stores <VST3PluginState><IComponent>base64</IComponent></VST3PluginState>
//         (copyXmlToBinary); the component stream is the product's binary block followed by
//         the wrapper's private data (bypass flag, "JUCEPrivateData" trailer).
//   LV2:  a Turtle preset whose state property ...:StateString holds the product's binary
//         block in JUCE's base64 form.
#include "halvex/state/PresetFileExtension.h"
#include "tools/validate/velmora/BuiltPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using HostedPlugin::Format;

namespace
{
// Every instance here is prepared at this rate, and `run` fills blocks of exactly this size, so
// `load` passes the same value as the maximum block size.
constexpr double sampleRate = 48000.0;
constexpr int block = 256;

// The twenty product parameter IDs. `parameter` finds each one by removing the spaces from a
// display name, and the document checks expect exactly this many attributes in `frozenParams` and
// `PARAMS`.
const char* const parameterIDs[] = { "Mode",       "RetroRate",   "RetroDepth",  "RetroWidth", "MultiRate", "MultiDepth", "MultiWidth",
                                     "DetuneRate", "DetuneDepth", "DetuneWidth", "RandRate",   "RandDepth", "RandWidth",  "EchoFeedback",
                                     "EchoDelay",  "EchoEnable",  "OutputGain",  "Hipass",     "Lowpass",   "Mix" };

/** A state that differs from a fresh instance's in everything the document holds. */
const char* const configuredDocument = R"(
<Velmora pluginEditorWidth="640" pluginEditorHeight="480" isMidiEnabled="1" isMidiProgramChangeEnabled="1" ccMidiChan="5">
  <instancePrefs theme="night" zoom="1.25" lastTab="echo"/>
  <frozenParams Mix="1" Hipass="1"/>
  <PARAMS Mode="1" MultiRate="12" MultiDepth="88" Mix="35" Lowpass="9000"/>
  <MIDImapping Mix="7" EchoFeedback="74"/>
</Velmora>)";

//==============================================================================
/** The product's binary block inside a saved host state, and the container around it. */
struct Unwrapped
{
    // Chooses which container `rewrap` rebuilds: the Turtle text for LV2, or the host XML around a
    // component stream for VST3.
    Format format;
    juce::String hostXml;                     // VST3 only: the host's own document
    juce::MemoryBlock before, payload, after; // LV2: the Turtle text around the base64 string;
                                              // VST3: the component stream around the block
};

// Returns nullopt whenever the product block cannot be located, so callers must check before using
// the result. On success, `before + payload + after` gives back the bytes that were split: the
// decoded component stream for VST3, or the original text for LV2.
std::optional<Unwrapped> unwrap (Format format, const juce::MemoryBlock& state)
{
    Unwrapped u { format, {}, {}, {}, {} };

    if (format == Format::lv2)
    {
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (state.getData()), (int) state.getSize());
        // The search ends with the opening quote of the string, so `before` ends just after that
        // quote and `after` starts at the closing quote.
        const juce::String key (":StateString> \"");
        const auto start = text.indexOf (key);
        const auto end = start < 0 ? -1 : text.indexOfChar (start + key.length(), '"');
        // Fails when the key is missing, when no closing quote follows it, or when the text
        // between the quotes is not valid base64.
        if (end < 0 || ! u.payload.fromBase64Encoding (text.substring (start + key.length(), end)))
            return std::nullopt;
        const auto head = text.substring (0, start + key.length()), tail = text.substring (end);
        u.before.append (head.toRawUTF8(), head.getNumBytesAsUTF8());
        u.after.append (tail.toRawUTF8(), tail.getNumBytesAsUTF8());
        return u;
    }

    // VST3 path: the outer state is itself a copyXmlToBinary block holding the host document, and
    // its IComponent text is the base64 of the component stream.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock stream;
    if (component == nullptr || ! stream.fromBase64Encoding (component->getAllSubText()))
        return std::nullopt;

    // The block starts with copyXmlToBinary's magic number and declares its text length.
    const juce::uint32 magic = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
    const auto* bytes = static_cast<const char*> (stream.getData());
    // Scans byte by byte, because the product block need not start at offset 0. The bound leaves
    // room to read both the magic number and the length that follows it, and the first offset that
    // matches is the one taken.
    for (size_t i = 0; i + 8 <= stream.getSize(); ++i)
    {
        if (std::memcmp (bytes + i, &magic, 4) != 0)
            continue;
        // copyXmlToBinary stores the block's size less 9 (the two 4-byte header fields and the
        // closing zero byte). A declared 100 therefore means 109 bytes from offset i.
        const auto length = 9 + (size_t) juce::ByteOrder::littleEndianInt (bytes + i + 4);
        // A declared length that runs past the stream ends the search, rather than moving on to a
        // later match.
        if (i + length > stream.getSize())
            break;
        // hostXml is only filled on success, so `rewrap` can count on finding IComponent in it.
        u.hostXml = xml->toString();
        u.before.append (bytes, i);
        u.payload.append (bytes + i, length);
        u.after.append (bytes + i + length, stream.getSize() - i - length);
        return u;
    }
    return std::nullopt;
}

/** The same container holding another payload. */
juce::MemoryBlock rewrap (const Unwrapped& u, const juce::MemoryBlock& payload)
{
    juce::MemoryBlock inner (u.before), result;

    if (u.format == Format::lv2)
    {
        // The LV2 form puts the new payload's base64 between the saved halves. `result` plays no
        // part on this path.
        const auto text = payload.toBase64Encoding();
        inner.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        inner.append (u.after.getData(), u.after.getSize());
        return inner;
    }

    inner.append (payload.getData(), payload.getSize());
    inner.append (u.after.getData(), u.after.getSize());

    // Rebuilding from the saved host document keeps every other element the VST3 host wrote, and
    // replaces only the component text.
    auto xml = juce::parseXML (u.hostXml);
    auto* component = xml->getChildByName ("IComponent");
    component->deleteAllChildElements();
    component->addTextElement (inner.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

// An unparsable document gives an empty block and records a non-fatal failure, so the calling test
// goes on with that empty payload.
juce::MemoryBlock binaryOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    else
        ADD_FAILURE() << "the test's document is not XML: " << xmlText;
    return block;
}

//==============================================================================
class HostState : public testing::TestWithParam<Format>
{
protected:
    // `block` also serves as the maximum block size passed to `BuiltPlugin::load`. prepareToPlay
    // runs only when loading succeeded, and callers assert on the instance themselves.
    HostedPlugin::Loaded load()
    {
        auto loaded = BuiltPlugin::load (GetParam(), sampleRate, block);
        if (loaded.instance != nullptr)
            loaded.instance->prepareToPlay (sampleRate, block);
        return loaded;
    }

    /** A few blocks of noise: the LV2 wrapper passes parameter changes both ways only while
        it runs. False when any output sample was not finite or all of it was silent. */
    bool run (juce::AudioPluginInstance& plugin, int blocks = 4)
    {
        // Each block gets fresh uniform noise in ±0.25 from the fixture's seeded generator, so
        // every test sees the same sequence.
        juce::AudioBuffer<float> io (2, block);
        juce::MidiBuffer midi;
        bool finite = true;
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    io.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
            plugin.processBlock (io, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                {
                    // `finite` stays false once any sample in any block is NaN or infinite. The
                    // peak threshold treats near-silence (below 1e-3) as a failure too.
                    finite = finite && std::isfinite (io.getSample (c, i));
                    peak = std::max (peak, std::abs (io.getSample (c, i)));
                }
        }
        return finite && peak > 1e-3f;
    }

    static juce::MemoryBlock save (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    /** The product's document inside the saved host state. */
    std::unique_ptr<juce::XmlElement> saveXml (juce::AudioPluginInstance& plugin)
    {
        // nullptr when the container cannot be taken apart, or when the payload is not a readable
        // XML block.
        const auto u = unwrap (GetParam(), save (plugin));
        if (! u.has_value())
            return nullptr;
        return juce::AudioProcessor::getXmlFromBinary (u->payload.getData(), (int) u->payload.getSize());
    }

    /** Hands the instance a host state in its format's container holding this payload. */
    void restorePayload (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& payload)
    {
        // The container comes from a fresh save of this same instance, so the wrapper's own data
        // around the block matches its current state. The assertion returns from this helper only,
        // not from the calling test.
        const auto u = unwrap (GetParam(), save (plugin));
        ASSERT_TRUE (u.has_value()) << "no product document in the saved " << HostedPlugin::formatName (GetParam()) << " state";
        const auto state = rewrap (*u, payload);
        plugin.setStateInformation (state.getData(), (int) state.getSize());
        // Runs a few blocks after restoring, because the LV2 wrapper only passes restored
        // parameter values on while it processes.
        run (plugin);
    }

    void restoreXml (juce::AudioPluginInstance& plugin, const juce::String& xmlText) { restorePayload (plugin, binaryOf (xmlText)); }

    // Linear search that compares each display name, spaces removed, with the ID. Returns nullptr
    // when nothing matches.
    static juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, const juce::String& id)
    {
        // Display names are the IDs with spaces.
        for (auto* p : HostedPlugin::productParameters (plugin))
            if (p->getName (100).removeCharacters (" ") == id)
                return p;
        return nullptr;
    }

    // Joins the child tags in document order, so one string comparison checks both which elements
    // are present and their order.
    static std::string childTags (const juce::XmlElement& xml)
    {
        juce::StringArray tags;
        for (auto* child : xml.getChildIterator())
            tags.add (child->getTagName());
        return tags.joinIntoString (",").toStdString();
    }

    /** An attribute of the root (child == nullptr) or of its first child with that tag. */
    static std::string attribute (const juce::XmlElement& xml, const char* child, const char* name)
    {
        // Returns readable markers instead of empty strings, so a missing element or attribute
        // shows up in the failing EXPECT_EQ message.
        auto* element = child == nullptr ? &xml : xml.getChildByName (child);
        if (element == nullptr)
            return std::string ("<no ") + child + ">";
        return element->hasAttribute (name) ? element->getStringAttribute (name).toStdString() : "<none>";
    }

    /** Saved states compare as bytes; a failure shows the product documents. */
    ::testing::AssertionResult sameState (const juce::MemoryBlock& actual, const juce::MemoryBlock& expected)
    {
        if (actual == expected)
            return ::testing::AssertionSuccess();
        // Only used to explain a mismatch. An undecodable state prints a marker instead of failing
        // a second time.
        auto document = [this] (const juce::MemoryBlock& state) -> std::string
        {
            const auto u = unwrap (GetParam(), state);
            const auto xml =
                u.has_value() ? juce::AudioProcessor::getXmlFromBinary (u->payload.getData(), (int) u->payload.getSize()) : nullptr;
            return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().withoutHeader()).toStdString() : "<no product document>";
        };
        return ::testing::AssertionFailure() << "saved states differ (" << actual.getSize() << " and " << expected.getSize()
                                             << " bytes)\nnow:\n"
                                             << document (actual) << "\nexpected:\n"
                                             << document (expected);
    }

    static juce::File productFolder (const char* kind)
    {
        // The root comes from the environment variable. Below it are the folder kind and the
        // vendor and product subfolders where the instance looks for presets.
        return juce::File (juce::SystemStats::getEnvironmentVariable ("HALVEX_FOLDERS_ROOT", {}))
            .getChildFile (kind)
            .getChildFile ("Quarno/Velmora");
    }

    static void writePreset (const juce::File& file, const juce::String& params)
    {
        file.getParentDirectory().createDirectory();
        // Writes a minimal preset with CRLF line ends. A failed write ends only this helper, not
        // the calling test.
        ASSERT_TRUE (
            file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Velmora company=\"Quarno\" version=\"1.1.0\">\r\n"
                                  "  <PARAMS "
                                  + params + "/>\r\n</Velmora>\r\n"));
    }

    // Each test gets its own fixture, so the noise starts again from this seed in every test.
    juce::Random random { 0x5eed };
};

//==============================================================================
TEST_P (HostState, RoundTripsThroughAnotherInstance)
{
    // `plain` is the value the saved document should hold for `normalised`. NAN marks a parameter
    // whose mapping is left unchecked.
    struct Change
    {
        const char* id;
        float normalised;
        float plain;
    };
    // Mode's 2/15 gives 2, so its normalised steps are fifteenths. The OutputGain pairs here and
    // in the preset-reference test (0.25 for -6, 0.375 for -3) fit a linear span from -12 to +12.
    const Change changes[] = {
        { "Mode", 2.0f / 15.0f, 2.0f }, { "RetroDepth", 0.125f, 12.5f }, { "DetuneDepth", 0.8f, 80.0f }, { "EchoFeedback", 0.65f, 65.0f },
        { "EchoDelay", 0.33f, 33.0f },  { "EchoEnable", 0.0f, 0.0f },    { "OutputGain", 0.25f, -6.0f }, { "Hipass", 0.4123f, NAN },
        { "Lowpass", 0.61f, NAN },      { "Mix", 0.77f, 77.0f },
    };

    auto a = load();
    ASSERT_NE (a.instance, nullptr) << a.error;
    // Restoring the configured document first makes every non-parameter part of the state differ
    // from a fresh instance's, so the round trip has to carry each of them.
    restoreXml (*a.instance, configuredDocument);
    for (const auto& change : changes)
    {
        auto* p = parameter (*a.instance, change.id);
        ASSERT_NE (p, nullptr) << change.id;
        p->setValueNotifyingHost (change.normalised);
    }
    // Processing lets the LV2 wrapper pass the host's changes to the product before the save.
    ASSERT_TRUE (run (*a.instance));
    const auto saved = save (*a.instance);
    // Saving must not change anything: two saves in a row give identical bytes.
    EXPECT_TRUE (sameState (save (*a.instance), saved)) << "two saves in a row";

    // The document: everything the host state carries, in order.
    const auto xml = saveXml (*a.instance);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName().toStdString(), "Velmora");
    EXPECT_EQ (childTags (*xml), "instancePrefs,frozenParams,PARAMS,MIDImapping");
    // The editor size, MIDI switches and controller channel come from the configured document and
    // must survive the host's parameter changes.
    const std::pair<const char*, const char*> rootAttributes[] = {
        { "pluginEditorWidth", "640" },        { "pluginEditorHeight", "480" }, { "isMidiEnabled", "1" },
        { "isMidiProgramChangeEnabled", "1" }, { "ccMidiChan", "5" },
    };
    for (const auto& [name, value] : rootAttributes)
        EXPECT_EQ (attribute (*xml, nullptr, name), value) << name;

    auto* prefs = xml->getChildByName ("instancePrefs");
    auto* frozen = xml->getChildByName ("frozenParams");
    auto* params = xml->getChildByName ("PARAMS");
    auto* midi = xml->getChildByName ("MIDImapping");
    ASSERT_TRUE (prefs != nullptr && frozen != nullptr && params != nullptr && midi != nullptr);

    // The host's free pairs come back as they were, no more, no fewer.
    const std::pair<const char*, const char*> pairs[] = { { "theme", "night" }, { "zoom", "1.25" }, { "lastTab", "echo" } };
    for (const auto& [name, value] : pairs)
        EXPECT_EQ (attribute (*xml, "instancePrefs", name), value) << name;
    EXPECT_EQ (prefs->getNumAttributes(), 3);

    // Both elements list all twenty parameters, although the configured document named only a few
    // of them.
    EXPECT_EQ (frozen->getNumAttributes(), (int) std::size (parameterIDs));
    EXPECT_EQ (params->getNumAttributes(), (int) std::size (parameterIDs));
    for (const auto* id : parameterIDs)
    {
        // Only Mix and Hipass were frozen in the configured document; every other ID must be saved
        // as "0".
        const bool expectedFrozen = juce::String (id) == "Mix" || juce::String (id) == "Hipass";
        EXPECT_EQ (attribute (*xml, "frozenParams", id), expectedFrozen ? "1" : "0") << id;
        EXPECT_TRUE (params->hasAttribute (id)) << id;
    }
    for (const auto& change : changes)
    {
        if (std::isnan (change.plain))
            continue; // the frequency skew is the product's business; the round trip covers it
        // The document holds plain values, e.g. Mix 0.77 saved as 77 and RetroDepth 0.125 saved as
        // 12.5.
        EXPECT_NEAR (params->getDoubleAttribute (change.id), change.plain, 1e-3) << change.id;
    }
    // Values the host did not touch come from the restored document.
    EXPECT_NEAR (params->getDoubleAttribute ("MultiDepth"), 88.0, 1e-3);
    EXPECT_EQ (attribute (*xml, "MIDImapping", "Mix"), "7");
    EXPECT_EQ (attribute (*xml, "MIDImapping", "EchoFeedback"), "74");
    // MIDI mappings pass through unchanged, with no extra entries filled in.
    EXPECT_EQ (midi->getNumAttributes(), 2);

    // A fresh instance, and one that had another state before, both give back the same bytes
    // and show the host the same parameters.
    for (const bool fresh : { true, false })
    {
        SCOPED_TRACE (fresh ? "fresh instance" : "instance with another state");
        auto b = load();
        ASSERT_NE (b.instance, nullptr) << b.error;
        if (! fresh)
        {
            // This earlier state differs from `saved` in every section, so any value it leaves
            // behind after the restore would show up as a byte difference.
            restoreXml (*b.instance, R"(<Velmora pluginEditorWidth="300" pluginEditorHeight="200" ccMidiChan="9">
                                          <instancePrefs other="x"/><frozenParams Mode="1" OutputGain="1"/>
                                          <PARAMS Mode="3" Mix="5"/><MIDImapping Mode="1" Hipass="20"/></Velmora>)");
        }
        // The state is restored as raw host bytes, not through `restorePayload`, so the wrapper's
        // own container is exercised too.
        b.instance->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_TRUE (run (*b.instance));
        EXPECT_TRUE (sameState (save (*b.instance), saved));

        for (const auto* id : parameterIDs)
        {
            auto* pa = parameter (*a.instance, id);
            auto* pb = parameter (*b.instance, id);
            ASSERT_TRUE (pa != nullptr && pb != nullptr) << id;
            // Normalised values and their display text must both match the source instance,
            // parameter by parameter.
            EXPECT_NEAR (pb->getValue(), pa->getValue(), 1e-6f) << id;
            EXPECT_EQ (pb->getCurrentValueAsText().toStdString(), pa->getCurrentValueAsText().toStdString()) << id;
        }
    }
}

// The referenced preset exists and disagrees with the session, so any value read from the file
// instead of the session would be caught.
TEST_P (HostState, PresetReferenceRestoresTheSessionValuesAndComesBack)
{
    // The file disagrees with the session on every value it names; it must exist before an
    // instance scans the preset folders.
    writePreset (productFolder ("user").getChildFile (juce::String ("presets/Bank/Hostless") + halvex::presetFileExtension),
                 R"(Mode="2" Mix="70" EchoFeedback="40" RetroRate="90" Hipass="500" Lowpass="3000" OutputGain="6")");

    // Clean and dirty references must both leave the session's values in place.
    for (const char* dirty : { "0", "1" })
    {
        SCOPED_TRACE (juce::String ("dirty=") + dirty);
        auto loaded = load();
        ASSERT_NE (loaded.instance, nullptr) << loaded.error;
        auto& plugin = *loaded.instance;

        // Runs of `DIRTY` are replaced, so the same document serves both loop passes.
        restoreXml (plugin, juce::String (R"(<Velmora pluginEditorWidth="-1" pluginEditorHeight="-1" isMidiEnabled="0"
                                                isMidiProgramChangeEnabled="0" ccMidiChan="0">
                                               <instancePrefs/><frozenParams/>
                                               <PARAMS Mode="1" Mix="25" EchoFeedback="10" RetroRate="30" OutputGain="-3"/>
                                               <lastPreset root="USER" path="Bank/Hostless.qopreset" dirty="DIRTY"/>
                                               <MIDImapping/></Velmora>)")
                                .replace ("DIRTY", dirty));

        // The session's values, and defaults for the ones it leaves out: nothing from the file.
        const std::pair<const char*, float> expected[] = {
            { "Mode", 1.0f / 15.0f }, { "Mix", 0.25f }, { "EchoFeedback", 0.1f }, { "RetroRate", 0.3f }, { "OutputGain", 0.375f },
        };
        // IDs the session leaves out must sit at their defaults, which also catches values leaking
        // in from the preset file.
        for (const auto* id : parameterIDs)
        {
            auto* p = parameter (plugin, id);
            ASSERT_NE (p, nullptr) << id;
            auto value = p->getDefaultValue();
            for (const auto& [expectedID, normalised] : expected)
                if (juce::String (expectedID) == id)
                    value = normalised;
            EXPECT_NEAR (p->getValue(), value, 1e-5f) << id;
        }

        // The reference must come back unchanged, with its dirty flag and the session's Mix rather
        // than the file's 70.
        const auto xml = saveXml (plugin);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (childTags (*xml), "instancePrefs,frozenParams,PARAMS,lastPreset,MIDImapping");
        EXPECT_EQ (attribute (*xml, "lastPreset", "root"), "USER");
        EXPECT_EQ (attribute (*xml, "lastPreset", "path"), "Bank/Hostless.qopreset");
        EXPECT_EQ (attribute (*xml, "lastPreset", "dirty"), dirty);
        EXPECT_EQ (attribute (*xml, "PARAMS", "Mix"), "25");
    }
}

TEST_P (HostState, OlderDocumentAppliesItsValues)
{
    // A shared (factory) preset at the spot where the old absolute path's bank and file name lead.
    writePreset (productFolder ("shared").getChildFile (juce::String ("presets/Bank/Old") + halvex::presetFileExtension),
                 R"(Mode="0" Mix="90" RandDepth="5")");

    // Where the old absolute path leads: a factory preset that is there, or nothing.
    struct Case
    {
        const char* file;
        const char* expectedPath;
    };
    // "Old" matches the file written above; "Gone" names a file that does not exist.
    const Case cases[] = { { "Old", "Bank/Old.qopreset" }, { "Gone", nullptr } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        auto loaded = load();
        ASSERT_NE (loaded.instance, nullptr) << loaded.error;
        auto& plugin = *loaded.instance;
        // The older document lacks these fields, so after the second restore they must go back to
        // their defaults rather than keep these values.
        restoreXml (plugin, configuredDocument); // editor size and freeze flags that must go

        // The older layout keeps only `PARAMS` and an absolute preset path, with `NAME` replaced
        // by each case's file.
        restoreXml (plugin, juce::String (R"(<Velmora isMidiEnabled="0" ccMidiChan="0">
                                               <PARAMS Mode="3" RandRate="20" RandDepth="70" Mix="60"/>
                                               <PARAMSLastLoadedPreset preset="C:\ProgramData\Quarno\Velmora\presets\Bank\NAME.qopreset" dirty="1"/>
                                             </Velmora>)")
                                .replace ("NAME", c.file));

        EXPECT_TRUE (run (plugin));
        const std::pair<const char*, float> expected[] = {
            { "Mode", 3.0f / 15.0f },
            { "RandRate", 0.2f },
            { "RandDepth", 0.7f },
            { "Mix", 0.6f }, // Mix was frozen
        };
        for (const auto& [id, normalised] : expected)
        {
            auto* p = parameter (plugin, id);
            ASSERT_NE (p, nullptr) << id;
            EXPECT_NEAR (p->getValue(), normalised, 1e-5f) << id;
        }

        const auto xml = saveXml (plugin);
        ASSERT_NE (xml, nullptr);
        // The -1 editor size and the cleared switches show that fields missing from the older
        // document were reset.
        EXPECT_EQ (attribute (*xml, nullptr, "pluginEditorWidth"), "-1");
        EXPECT_EQ (attribute (*xml, nullptr, "pluginEditorHeight"), "-1");
        EXPECT_EQ (attribute (*xml, nullptr, "isMidiProgramChangeEnabled"), "0");
        for (const auto* id : parameterIDs)
            EXPECT_EQ (attribute (*xml, "frozenParams", id), "0") << id;

        // A path to a missing file leaves no preset reference in the saved document.
        if (c.expectedPath == nullptr)
        {
            EXPECT_EQ (childTags (*xml), "instancePrefs,frozenParams,PARAMS,MIDImapping");
            continue;
        }
        EXPECT_EQ (childTags (*xml), "instancePrefs,frozenParams,PARAMS,lastPreset,MIDImapping");
        // A path that resolves turns into a factory reference relative to the presets folder, and
        // keeps the old document's dirty flag.
        EXPECT_EQ (attribute (*xml, "lastPreset", "root"), "FACTORY");
        EXPECT_EQ (attribute (*xml, "lastPreset", "path"), c.expectedPath);
        EXPECT_EQ (attribute (*xml, "lastPreset", "dirty"), "1");
    }
}

TEST_P (HostState, GarbageLeavesTheStateAndTheAudioAlone)
{
    auto loaded = load();
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;
    restoreXml (plugin, configuredDocument);
    // Every bad input below must leave the saved state byte-identical to this one.
    const auto before = save (plugin);
    const auto valid = unwrap (GetParam(), before);
    ASSERT_TRUE (valid.has_value());

    // Starts with `head` and appends seeded random bytes up to `n`. A head longer than `n` is kept
    // whole.
    auto randomBytes = [this] (size_t n, const char* head = "")
    {
        juce::MemoryBlock bytes (head, std::strlen (head));
        while (bytes.getSize() < n)
        {
            const auto byte = (char) random.nextInt (256);
            bytes.append (&byte, 1);
        }
        return bytes;
    };
    // Copies the first `length` bytes, so `length` must not exceed the source size.
    auto truncated = [] (const juce::MemoryBlock& whole, size_t length) { return juce::MemoryBlock (whole.getData(), length); };
    const auto payload = valid->payload;

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        // False hands the bytes straight to the wrapper; true puts them in a valid container, so
        // the product's own reader has to cope with them.
        bool inContainer;
    };
    const Case cases[] = {
        // What the host call itself gets: the format wrapper has to cope.
        { "empty", {}, false },
        { "random bytes", randomBytes (1000), false },
        { "host state cut in half", truncated (before, before.getSize() / 2), false },
        // A valid container around a bad product block: the product has to cope.
        { "empty block", {}, true },
        { "random block", randomBytes (1000), true },
        { "magic number, then noise", randomBytes (600, "VC2!\xff\xff\xff\x7f"), true },
        { "block cut at a quarter", truncated (payload, payload.getSize() / 4), true },
        { "block cut in half", truncated (payload, payload.getSize() / 2), true },
        { "block cut before its closing tag", truncated (payload, payload.getSize() - 12), true },
        { "another product's document", binaryOf ("<Other><PARAMS Mix=\"3\"/></Other>"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // `rewrap` takes the valid container apart as a template and puts the bad block inside it.
        const auto state = c.inContainer ? rewrap (*valid, c.bytes) : c.bytes;
        plugin.setStateInformation (state.getData(), (int) state.getSize());
        // Eight blocks must come out finite and audible, so the instance is still processing after
        // each rejected state.
        EXPECT_TRUE (run (plugin, 8)) << "output not finite or silent";
        EXPECT_TRUE (sameState (save (plugin), before));
    }
}

TEST_P (HostState, PresetThatNamesItselfLoadsOnce)
{
    // A preset file is not a host state, but nothing stops it carrying a reference; one that
    // names itself must not send the loader round in circles inside the host's process.
    const auto loop = productFolder ("user").getChildFile (juce::String ("presets/Bank/Loop") + halvex::presetFileExtension);
    loop.getParentDirectory().createDirectory();
    // The preset on disk references itself and carries values (Mix 90) that differ from the
    // session's.
    ASSERT_TRUE (loop.replaceWithText (
        R"(<Velmora><PARAMS Mode="3" Mix="90"/><lastPreset root="USER" path="Bank/Loop.qopreset" dirty="0"/></Velmora>)"));

    auto loaded = load();
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    // The session references that preset as dirty, so only the session's own values may apply.
    restoreXml (*loaded.instance,
                R"(<Velmora><PARAMS Mode="1" Mix="25"/><lastPreset root="USER" path="Bank/Loop.qopreset" dirty="1"/></Velmora>)");

    EXPECT_TRUE (run (*loaded.instance));
    auto* mix = parameter (*loaded.instance, "Mix");
    ASSERT_NE (mix, nullptr);
    // 0.25 is the session's Mix of 25: the self-referencing file was not applied over it.
    EXPECT_NEAR (mix->getValue(), 0.25f, 1e-5f);
    const auto xml = saveXml (*loaded.instance);
    ASSERT_NE (xml, nullptr);
    // The reference is saved back as it was restored, dirty flag included.
    EXPECT_EQ (attribute (*xml, "lastPreset", "path"), "Bank/Loop.qopreset");
    EXPECT_EQ (attribute (*xml, "lastPreset", "dirty"), "1");
}

std::string formatName (const testing::TestParamInfo<Format>& info) { return HostedPlugin::formatName (info.param); }

// Each test runs once per built format, named through `formatName`.
INSTANTIATE_TEST_SUITE_P (Formats, HostState, testing::Values (Format::vst3, Format::lv2), formatName);
} // namespace
