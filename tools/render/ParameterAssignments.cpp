/*
 * Turns --set text into normalised parameter values, applies them to a processor, and prints the
 * --list-parameters table. applyAssignments finds each parameter by exact ID and resolves its text
 * through resolveParameterValue; it sets values only after every one has resolved.
 * resolveParameterValue uses splitLeadingNumber to split the text into a number and a unit, then
 * checks the result against the range, the label or a text round trip. realText formats range ends
 * for messages and for the table.
 */
#include "tools/render/ParameterAssignments.h"

#include "plugin/processor/VelmoraParameters.h"

#include <cmath>
#include <cstdlib>

namespace
{
/** Splits "250ms" into 250 and "ms"; false when text does not start with a number. */
bool splitLeadingNumber (const juce::String& text, double& number, juce::String& rest)
{
    // The caller rejects empty text after trimming, so s has at least one character and s[1] is at
    // most the terminator.
    const auto s = text.trim();
    const auto first = s[0];
    const auto second = s[1];
    // "ms" fails here. "-.5" and "+.5" pass, and so does "-."; strtod then finds nothing to read
    // in "-.", and the check below rejects it.
    const bool startsNumeric =
        juce::CharacterFunctions::isDigit (first)
        || ((first == '-' || first == '+' || first == '.') && (juce::CharacterFunctions::isDigit (second) || second == '.'));
    if (! startsNumeric)
        return false;

    char* end = nullptr;
    const char* raw = s.toRawUTF8();
    number = std::strtod (raw, &end);
    // A huge exponent such as 1e999 overflows to infinity and counts as no number.
    if (end == raw || ! std::isfinite (number))
        return false;
    // Whatever strtod did not consume becomes the unit, trimmed, so "250 ms" and "250ms" both give
    // "ms".
    rest = juce::String::fromUTF8 (end).trim();
    return true;
}

juce::String realText (float value)
{
    // Enough digits for 0.36427587-style values without trailing noise.
    auto s = juce::String (value, 4);
    // For example, 0.5000 becomes 0.5, 2.0000 becomes 2, and -0.0000 becomes -0, which the return
    // maps to 0. Text without a point is left alone.
    if (s.containsChar ('.'))
        s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return s == "-0" ? juce::String ("0") : s;
}
} // namespace

ResolvedValue resolveParameterValue (const juce::RangedAudioParameter& p, const juce::String& text)
{
    ResolvedValue r;
    const auto t = text.trim();
    const auto id = p.getParameterID();
    const auto& range = p.getNormalisableRange();

    if (t.isEmpty())
    {
        r.error = "empty value for " + id;
        return r;
    }

    double number = 0.0;
    juce::String unit;
    if (splitLeadingNumber (t, number, unit))
    {
        if (unit.isEmpty())
        {
            // A bare number is compared with the range in real units before conversion, so an
            // out-of-range value is refused rather than clamped.
            if (number < range.start || number > range.end)
            {
                r.error = id + "=" + t + " is outside " + realText (range.start) + " to " + realText (range.end)
                          + (p.getLabel().isNotEmpty() ? " " + p.getLabel() : juce::String());
                return r;
            }
            r.normalised = range.convertTo0to1 ((float) number);
            // Real is read back from the normalised value, so any rounding the range applies shows
            // up in it.
            r.real = range.convertFrom0to1 (r.normalised);
            return r;
        }

        // Only the parameter's own label may follow the number: "250ms" for the echo delay,
        // but "250s" would silently mean 250 ms, so it is refused.
        if (! unit.equalsIgnoreCase (p.getLabel()))
        {
            r.error = id + "=" + t + ": unit " + unit.quoted ('\'') + " is not "
                      + (p.getLabel().isEmpty() ? "allowed here (" + id + " has no unit)" : id + "'s unit " + p.getLabel().quoted ('\''));
            return r;
        }

        // The text function clamps to the range without a word; read the result back to
        // catch "EchoDelay=5000ms" instead of quietly rendering 1000 ms.
        const float normalised = p.getValueForText (t);
        // The tolerance is half a unit of the last digit shown. If "5000ms" reads back as 1000.0,
        // decimals is 1 and halfDigit is 0.05 + 0.005 = 0.055, so the difference of 4000 is
        // refused. "250ms" shown as 250.0 differs by 0 and passes; the relative term covers float
        // rounding in large values.
        const auto shown = p.getText (normalised, 1024).trim();
        const auto decimals = shown.containsChar ('.') ? shown.length() - shown.indexOfChar ('.') - 1 : 0;
        const double halfDigit = 0.5 * std::pow (10.0, -decimals) + 1.0e-6 * std::abs (number);
        if (std::abs (shown.getDoubleValue() - number) > halfDigit)
        {
            r.error = id + "=" + t + " is outside the range of " + id + " (" + p.getText (0.0f, 1024) + " to " + p.getText (1.0f, 1024)
                      + " " + p.getLabel() + ")";
            return r;
        }
    }
    else
    {
        // Words: the parameter maps unknown text to some fallback; insist on a round trip.
        const float normalised = p.getValueForText (t);
        // The comparison ignores case, so a lower-case word passes when the parameter shows it
        // capitalised.
        if (! p.getText (normalised, 1024).equalsIgnoreCase (t))
        {
            r.error = id + "=" + t + ": not a value " + id + " understands";
            return r;
        }
    }

    // The unit and word paths end here. jlimit keeps the value inside 0 to 1, whatever
    // getValueForText returns.
    r.normalised = juce::jlimit (0.0f, 1.0f, p.getValueForText (t));
    r.real = range.convertFrom0to1 (r.normalised);
    return r;
}

// Returns the first ranged parameter whose ID matches exactly, or null. Parameters that are not
// ranged are skipped.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

juce::String applyAssignments (juce::AudioProcessor& processor, const std::vector<ParameterAssignment>& assignments)
{
    std::vector<std::pair<juce::RangedAudioParameter*, float>> resolved;

    for (const auto& a : assignments)
    {
        auto* p = findParameter (processor, a.id);
        if (p == nullptr)
        {
            // Reached only when the exact ID misses. It looks for an ID differing only in case; if
            // several match, the last one found is named.
            juce::String hint;
            for (auto* candidate : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (candidate))
                    if (ranged->getParameterID().equalsIgnoreCase (a.id))
                        hint = " (did you mean " + ranged->getParameterID() + "?)";
            return "unknown parameter " + a.id.quoted ('\'') + hint + "; --list-parameters shows the IDs";
        }

        auto value = resolveParameterValue (*p, a.value);
        if (value.error.isNotEmpty())
            return value.error;
        resolved.emplace_back (p, value.normalised);
    }

    // Reached only when every assignment has resolved. Later entries for the same parameter
    // overwrite earlier ones.
    for (auto& [p, normalised] : resolved)
        p->setValueNotifyingHost (normalised);
    return {};
}

juce::String describeParameters()
{
    juce::String out ("index\tID\tname\tlabel\tstart\tend\tdefault\tdefault text\n");
    int index = 0;
    // Index is the row's position in the parameter table, starting at 0.
    for (const auto& info : VelmoraParameters::table())
    {
        const auto& range = info.range;
        out << index++ << '\t' << info.id << '\t' << info.name << '\t' << info.label << '\t' << realText (range.start) << '\t'
            << realText (range.end) << '\t' << realText (info.defaultValue) << '\t' << info.toText (info.defaultValue) << '\n';
    }
    return out;
}
