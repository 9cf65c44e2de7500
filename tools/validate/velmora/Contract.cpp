/*
 * Holds the product's side of the host contract: the twenty parameter IDs with their plain ranges,
 * lookup of a host's parameters by those IDs, and extraction of the product's own XML from a saved
 * host state. Parameters matches host parameters by display name with spaces removed and throws
 * Broken at construction if any table ID has no match, so later lookups can rely on all twenty
 * existing. productDocument unwraps the format's container, then finds the product's binary XML
 * inside it; storedValues reads that document's PARAMS element into one plain number per ID.
 */
#include "tools/validate/velmora/Contract.h"

#include <cmath>
#include <cstring>

namespace Validate
{
// Plain ranges as the product declares them; the describe checks hold both formats to them.
const ParameterInfo parameterTable[20] = {
    { "Mode", 0, 15 },        { "RetroRate", 0, 100 },   { "RetroDepth", 0, 100 }, { "RetroWidth", 0, 100 },   { "MultiRate", 0, 100 },
    { "MultiDepth", 0, 100 }, { "MultiWidth", 0, 100 },  { "DetuneRate", 0, 100 }, { "DetuneDepth", 0, 100 },  { "DetuneWidth", 0, 100 },
    { "RandRate", 0, 100 },   { "RandDepth", 0, 100 },   { "RandWidth", 0, 100 },  { "EchoFeedback", 0, 100 }, { "EchoDelay", 0, 100 },
    { "EchoEnable", 0, 1 },   { "OutputGain", -12, 12 }, { "Hipass", 20, 20000 },  { "Lowpass", 20, 20000 },   { "Mix", 0, 100 },
};

// Linear scan of the table; an ID not in it throws Broken rather than falling back to some range.
const ParameterInfo& infoFor (const juce::String& id)
{
    for (const auto& info : parameterTable)
        if (id == info.id)
            return info;
    throw Broken ("no parameter " + id.toStdString());
}

//==============================================================================
Parameters::Parameters (juce::AudioPluginInstance& instance) : list (HostedPlugin::productParameters (instance))
{
    // The count is checked first, then each table ID is looked up only for its throw, so a host
    // whose names don't map onto the table fails here and not at a later lookup.
    if (list.size() != std::size (parameterTable))
        throw Broken ("expected 20 product parameters, the host lists " + std::to_string (list.size()));
    for (const auto& info : parameterTable)
        (void) operator[] (info.id);
}

juce::AudioProcessorParameter& Parameters::operator[] (const juce::String& id) const
{
    // The first parameter whose name, spaces removed, equals the ID wins; for example, the name
    // "Echo Delay" matches the ID "EchoDelay".
    for (auto* p : list)
        if (p->getName (100).removeCharacters (" ") == id)
            return *p;
    throw Broken ("the host lists no parameter " + id.toStdString());
}

juce::String Parameters::idOf (const juce::AudioProcessorParameter& p) const { return p.getName (100).removeCharacters (" "); }

void Parameters::setPlain (const juce::String& id, float plain) const
{
    const auto& info = infoFor (id);
    // The filter frequencies have non-linear ranges, so this linear mapping is not meant for them.
    // For example, OutputGain at 6 gives (6 - -12) / (12 - -12) = 0.75.
    jassert (id != "Hipass" && id != "Lowpass");
    (*this)[id].setValue ((plain - info.start) / (info.end - info.start));
}

//==============================================================================
std::unique_ptr<juce::XmlElement> productDocument (Format format, const juce::MemoryBlock& state)
{
    juce::MemoryBlock inner;

    if (format == Format::lv2)
    {
        // A Turtle document; the product's block is one base64 string property.
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (state.getData()), (int) state.getSize());
        const juce::String key (":StateString> \"");
        const auto start = text.indexOf (key);
        // A missing key leaves start at -1, so end is -1 too and the state counts as unreadable.
        // Otherwise the string runs from just after the key to the next quote.
        const auto end = start < 0 ? -1 : text.indexOfChar (start + key.length(), '"');
        if (end < 0 || ! inner.fromBase64Encoding (text.substring (start + key.length(), end)))
            return nullptr;
    }
    else
    {
        // JUCE's host keeps the component stream as base64 inside its own XML; the product's
        // block starts with copyXmlToBinary's magic number somewhere in that stream.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        // Null results if the state isn't JUCE's XML, has no IComponent child, or its text isn't
        // valid base64.
        if (component == nullptr || ! inner.fromBase64Encoding (component->getAllSubText()))
            return nullptr;
    }

    // Swapping on big-endian machines keeps the compared bytes in the little-endian order that
    // copyXmlToBinary writes.
    const juce::uint32 magic = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
    const auto* bytes = static_cast<const char*> (inner.getData());
    // Only offsets with eight bytes left are tried: room for the magic and the four-byte size
    // after it. The first match decides; if it doesn't parse, null is returned without trying
    // later matches.
    for (size_t i = 0; i + 8 <= inner.getSize(); ++i)
        if (std::memcmp (bytes + i, &magic, 4) == 0)
            return juce::AudioProcessor::getXmlFromBinary (bytes + i, (int) (inner.getSize() - i));
    return nullptr;
}

std::map<juce::String, double> storedValues (Format format, juce::AudioPluginInstance& instance)
{
    const auto document = productDocument (format, saveState (instance));
    auto* params = document != nullptr ? document->getChildByName ("PARAMS") : nullptr;
    // A state without a product document and a document without PARAMS both throw, rather than
    // yielding an empty map.
    if (params == nullptr)
        throw Broken ("no product document with PARAMS in the saved state");
    std::map<juce::String, double> values;
    for (const auto& info : parameterTable)
    {
        // A value the product wrote as text: "nan" or "inf" must show up as such.
        const auto text = params->getStringAttribute (info.id);
        auto chars = text.getCharPointer();
        // A missing attribute becomes NaN. The text checks after parsing override the parsed
        // number: "nan" is tested first, and "-inf" yields negative infinity.
        values[info.id] = text.isEmpty() ? std::nan ("") : juce::CharacterFunctions::readDoubleValue (chars);
        if (text.containsIgnoreCase ("nan"))
            values[info.id] = std::nan ("");
        else if (text.containsIgnoreCase ("inf"))
            values[info.id] = text.startsWithChar ('-') ? -INFINITY : INFINITY;
    }
    return values;
}
} // namespace Validate
