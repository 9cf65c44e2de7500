// The compiled-in translation tables and the language choice.
#include "halvex/state/LocalisedStringsManager.h"
#include "tests/state/StateTestSupport.h"

#include <regex>

namespace
{
using Manager = VelmoraLocalisedStringsManager;

/** Entries as the table text spells them: key and translation, escapes undone. */
std::map<juce::String, juce::String> readEntries (const juce::String& table, int& badLines)
{
    // An entry is a whole line holding a quoted key, an equals sign and a quoted text. Inside the
    // quotes, any character but a quote or backslash is allowed, or a backslash followed by any
    // one character. A line with anything after the closing quote fails the match and is counted
    // as bad.
    static const std::regex entry (R"re(^"((?:[^"\\]|\\.)*)"\s*=\s*"((?:[^"\\]|\\.)*)"$)re");
    std::map<juce::String, juce::String> entries;
    // Reset here because the caller reuses one counter across tables, so each call reports only
    // its own table.
    badLines = 0;

    // Only three escapes are undone (\", \' and \n); any other backslash pair stays as written.
    // For example, Resonator\'s gain becomes Resonator's gain. The text goes through fromUTF8 so
    // non-ASCII translations keep their characters.
    auto unescape = [] (const std::string& s)
    { return juce::String::fromUTF8 (s.c_str()).replace ("\\\"", "\"").replace ("\\'", "'").replace ("\\n", "\n"); };

    for (const auto& raw : juce::StringArray::fromLines (table))
    {
        // Trimming first lets indented entries still count as entries.
        const auto line = raw.trim();
        // Header lines such as "language: [..]" and "countries: [..]", and blank lines, are
        // skipped without counting as bad.
        if (! line.startsWithChar ('"'))
            continue;

        std::smatch m;
        const auto text = line.toStdString();
        // A key that appears twice keeps the later text, because the map entry is overwritten.
        if (std::regex_match (text, m, entry))
            entries[unescape (m[1])] = unescape (m[2]);
        else
            ++badLines;
    }

    return entries;
}

// Collects each span from one percent sign to the next, in order. For example, "Delay %time% in
// %unit%" gives "%time%" and "%unit%". A lone trailing percent sign has no partner and adds
// nothing.
juce::StringArray placeholders (const juce::String& text)
{
    juce::StringArray found;
    for (int start = text.indexOfChar ('%'); start >= 0;)
    {
        const auto end = text.indexOfChar (start + 1, '%');
        if (end < 0)
            break;
        found.add (text.substring (start, end + 1));
        // The search restarts after the closing sign, so percent signs are consumed in pairs.
        start = text.indexOfChar (end + 1, '%');
    }
    return found;
}

// Every language's framework and product tables must parse cleanly and agree with JUCE's parser.
// They must also keep placeholders and "**" markers. Each framework table must hold the English
// keys.
TEST (TranslationTables, EveryLanguageParsesAndCoversTheEnglishKeys)
{
    int bad = 0;
    // The English framework table is the reference key set for the coverage check further down.
    const auto english = readEntries (halvex::LocalisedStringsManager::getFrameworkTable ("en"), bad);
    ASSERT_EQ (bad, 0);
    // An exact count catches an English entry that was dropped, or one that failed to parse and so
    // vanished silently.
    ASSERT_EQ (english.size(), 304u);

    // Keys only the English table has: two English-only options and the two-line notice.
    const juce::String twoLineNotice ("Please select an existing one if any, or create\n a new one with the \"new bank\" button.");
    const juce::StringArray englishOnly { "Hide TapTempo buttons", "Display sync delay times as:", twoLineNotice };

    for (const auto& code : halvex::LocalisedStringsManager::getLanguageCodes())
    {
        // Adds the language code to every failure message inside this loop.
        SCOPED_TRACE (code);

        for (const auto& table : { halvex::LocalisedStringsManager::getFrameworkTable (code), Manager::getProductTable (code) })
        {
            ASSERT_TRUE (table.isNotEmpty());
            // JUCE reads the "language: [..]" header as the table's language name.
            EXPECT_TRUE (table.startsWith ("language: ["));

            const auto entries = readEntries (table, bad);
            // EXPECT rather than ASSERT, so one bad table does not hide the results for later
            // languages.
            EXPECT_EQ (bad, 0);

            // JUCE's own parser reads the same entries, with the same texts.
            const juce::LocalisedStrings parsed (table, false);
            // Equal counts mean neither parser keeps an entry the other one drops.
            EXPECT_EQ ((size_t) parsed.getMappings().size(), entries.size());

            for (const auto& [key, text] : entries)
            {
                EXPECT_EQ (parsed.translate (key), text) << key;
                // The comparison is ordered, so a translation must keep the same %..% tokens in
                // the same order as its key.
                EXPECT_EQ (placeholders (key), placeholders (text)) << key;
                // The "**" marker must be present in both key and text, or in neither.
                EXPECT_EQ (key.contains ("**"), text.contains ("**")) << key;
            }
        }

        // Only the framework table is checked for coverage; product tables are not compared
        // against the English keys.
        const auto entries = readEntries (halvex::LocalisedStringsManager::getFrameworkTable (code), bad);
        for (const auto& [key, text] : english)
        {
            // English must contain all of its own keys; other languages may leave out just the
            // three English-only ones.
            if (code == "en" || ! englishOnly.contains (key))
            {
                EXPECT_EQ (entries.count (key), 1u) << "missing: " << key;
            }
        }
    }

    // Keys in the English table need not map to themselves: "Delete Preset" displays as "Delete".
    EXPECT_EQ (english.at ("Delete Preset"), "Delete");
    // The key carries the line break from the unescaped \n, while its text is a single line.
    EXPECT_EQ (english.at (twoLineNotice), "Please select an existing one if any, or create a new one with the \"new bank\" button.");
    EXPECT_EQ (english.at ("Resonator's gain"), "Resonator's gain");
}

class Localisation : public StateTest
{
protected:
    // Replaces the machine's reported language with a fixed string, so language choice is tested
    // the same way everywhere. It also makes the protected addToCurrentMappings callable from
    // tests.
    struct Probe : Manager
    {
        juce::String system;
        Probe (juce::PropertiesFile* prefs, juce::String systemLanguage) : Manager (prefs), system (std::move (systemLanguage)) {}
        juce::String getSystemLanguage() const override { return system; }
        using Manager::addToCurrentMappings;
    };

    // Each test gets its own preferences file inside the fixture's temporary folders.
    std::unique_ptr<juce::PropertiesFile> prefs =
        std::make_unique<juce::PropertiesFile> (folders.getRoot().getChildFile ("prefs.settings"), juce::PropertiesFile::Options());

    // TRANS reads JUCE's process-wide current mappings. Each test therefore ends by switching back
    // to English, so the next test does not inherit a language. The manager used here has no
    // preferences file.
    void TearDown() override { Probe (nullptr, "en").setLanguage ("en"); }
};

// The stored preference is tried first, then the system language, then English. initialise returns
// false only in the rows where English is reached as the fall-back.
TEST_F (Localisation, ChoosesStoredThenSystemThenEnglish)
{
    struct Case
    {
        const char* stored;
        const char* system;
        const char* language;
        bool result;
    };
    // System names match by a leading two-letter code ("fr-CA"), by an English name
    // ("French-France") or by a three-letter code ("spa"). An unknown stored code ("xx") falls
    // through to the system language. A language with no table ("de-DE") ends in English.
    const Case cases[] {
        { "", "fr-CA", "fr", true }, { "", "French-France", "fr", true }, // what JUCE reports from a Linux locale
        { "", "spa", "es", true },   { "pt", "fr-FR", "pt", true },       { "xx", "es-MX", "es", true }, { "", "de-DE", "en", false },
        { "", "", "en", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.stored) + " / " + c.system);
        // An empty string stands for nothing stored.
        prefs->setValue ("language", c.stored);
        Probe manager (prefs.get(), c.system);
        EXPECT_EQ (manager.initialise(), c.result);
        EXPECT_EQ (manager.getLanguage(), c.language);
        EXPECT_EQ (prefs->getValue ("language"), c.language); // the fall-back is stored too
    }
}

TEST_F (Localisation, LooksUpExactThenIgnoringCaseThenLeavesTheText)
{
    Probe manager (prefs.get(), "fr");
    // Nothing is stored, so the French system language is chosen and initialise succeeds.
    ASSERT_TRUE (manager.initialise());

    const auto save = TRANS ("Save");
    // Proves a French table is active: "Save" has a French text.
    EXPECT_NE (save, "Save");
    EXPECT_EQ (TRANS ("SAVE"), TRANS ("save")) << "found through the case-insensitive fallback";
    // The uppercase form is translated, not echoed back, so the case-insensitive lookup really
    // found the entry.
    EXPECT_NE (TRANS ("SAVE"), "SAVE");
    // Under French this text comes back exactly as the English source.
    EXPECT_EQ (TRANS ("Adjusts the speed of the chorus effect"), "Adjusts the speed of the chorus effect");
    // Text with no entry in any table is returned unchanged.
    EXPECT_EQ (TRANS ("no such text anywhere"), "no such text anywhere");

    // Product entries win over framework entries with the same key.
    Probe::addToCurrentMappings ("language: [french]\ncountries: [fr]\n\"Save\" = \"Garder\"\n");
    EXPECT_EQ (TRANS ("Save"), "Garder");
    // Merging replaces only the matching key; the framework's other French entries stay in place.
    EXPECT_EQ (TRANS ("Cancel"),
               juce::LocalisedStrings (halvex::LocalisedStringsManager::getFrameworkTable ("fr"), false).translate ("Cancel"));

    // There is no German table, so the request fails and French remains current.
    EXPECT_FALSE (manager.setLanguage ("de"));
    EXPECT_EQ (manager.getLanguage(), "fr");
}

TEST_F (Localisation, EveryProcessorInstallsTheStoredLanguage)
{
    auto p = makeInstance();
    // The language is written through the first instance's global preferences. That instance is
    // then dropped before the next one is made.
    p->getGlobalPreferences()->setValue ("language", "es");
    p.reset();

    const auto next = makeInstance();
    EXPECT_EQ (next->getLocalisation().getLanguage(), "es");
    const juce::LocalisedStrings spanish (VelmoraLocalisedStringsManager::getProductTable ("es"), false);
    // TRANS must reach the product table, not just the framework table.
    EXPECT_EQ (TRANS ("Bypass the Echo"), spanish.translate ("Bypass the Echo"));
    // The Spanish text differs from the English one, so the equality above is not trivially true.
    EXPECT_NE (TRANS ("Bypass the Echo"), "Bypass the Echo");
}

} // namespace
