// The preferences page and the tabbed component that holds it.
#include "halvex/editor/ComponentMouseAnimator.h"
#include "halvex/editor/PluginWindowsHolder.h"
#include "halvex/windows/AnimatedTabbedComponent.h"
#include "halvex/windows/NonModalTopWindow.h"
#include "plugin/editor/VelmoraPrefsComp.h"
#include "tests/editor/EditorFixture.h"

namespace
{
// Reads the byte escapes as UTF-8, so accented entries compare equal to what the page produces.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// Gives each page test a processor and preferences from the editor fixture, plus a page built at a
// fixed size.
struct PreferencesPage : EditorFixture
{
    // The installed translations are process-wide: every test leaves English behind.
    void TearDown() override
    {
        processor->getLocalisation().setLanguage ("en");
        // English is restored before the base teardown, while the processor still exists.
        EditorFixture::TearDown();
    }

    std::unique_ptr<VelmoraPrefsComp> makePage (std::function<void (bool)> onUpdateCheck = {})
    {
        auto page = std::make_unique<VelmoraPrefsComp> (processor->getLocalisation(), true, std::move (onUpdateCheck));
        // The fixed 400 by 280 size is what the layout expectations below are computed from.
        page->setBounds (0, 0, 400, 280);
        return page;
    }
};
} // namespace

TEST (PreferencesPageRules, EntriesGiveTheirCodeAndNotice)
{
    struct Case
    {
        juce::String entry, code, notice;
    };
    // The first four rows are the menu entries in order; the last two only test code lookup, one
    // by case-insensitive prefix and one for a code that has no notice.
    const Case cases[] {
        { "English", "en", "The language will change when the plugin will be restarted" },
        { utf8 ("Espa\xc3\xb1ol"), "es", utf8 ("El idioma cambiar\xc3\xa1 cuando se reiniciar\xc3\xa1 el plugin") },
        { utf8 ("Fran\xc3\xa7"
                "ais"),
          "fr", utf8 ("La langue sera mise \xc3\xa0 jour \xc3\xa0 la prochaine ouverture du plugin") },
        { utf8 ("Portugu\xc3\xaas (br)"), "pt", utf8 ("O idioma ser\xc3\xa1 alterado quando o plugin for reciniciado") },
        { "PORTUGUESE", "pt", {} }, // any entry beginning with "port"
        { "Deutsch", "de", "" },    // a code without a notice
    };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        if (i < 4)
        {
            EXPECT_EQ (VelmoraPrefsComp::getEntries()[i], c.entry);
        }
        EXPECT_EQ (VelmoraPrefsComp::codeForEntry (c.entry), c.code);
        // The uppercase entry maps to pt, whose notice is already checked through the Portuguese
        // (br) row.
        if (c.entry != "PORTUGUESE")
        {
            EXPECT_EQ (VelmoraPrefsComp::noticeFor (c.code), c.notice) << c.code;
        }
    }
}

TEST_F (PreferencesPage, ChoosingALanguageInstallsAndStoresItAndShowsItsNotice)
{
    auto page = makePage();
    EXPECT_EQ (page->getLanguageBox().getSelectedId(), 1) << "the current language, English";
    EXPECT_FALSE (page->getNotice().isVisible());
    const auto toggleText = page->getUpdateToggle().getButtonText();

    // Ids are one more than the entry index: English 1, Español 2, Français 3, Português 4,
    // matching the order checked in the rules test.
    const std::pair<int, const char*> choices[] { { 3, "fr" }, { 2, "es" }, { 4, "pt" }, { 1, "en" } };
    for (const auto& [id, code] : choices)
    {
        // Sent synchronously so the language is installed and stored before the checks that
        // follow.
        page->getLanguageBox().setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (processor->getLocalisation().getLanguage(), code);
        EXPECT_EQ (prefs().getValue ("language"), code);
        EXPECT_TRUE (page->getNotice().isVisible());
        EXPECT_EQ (page->getNotice().getText(), VelmoraPrefsComp::noticeFor (code));
        // The notice changes at once, but labels already on screen keep their old language until
        // the page is built again.
        EXPECT_EQ (page->getUpdateToggle().getButtonText(), toggleText) << "texts on screen wait for the next opening";
    }

    processor->getLocalisation().setLanguage ("fr");
    // A new page reads the current language, so French selects id 3.
    EXPECT_EQ (makePage()->getLanguageBox().getSelectedId(), 3) << "a page opened later starts on the stored language";
    EXPECT_NE (makePage()->getUpdateToggle().getButtonText(), toggleText) << "and is written in it";
}

TEST_F (PreferencesPage, TurningTheUpdateCheckOffIsStoredAndStopsTheNextCheck)
{
    open();
    // The page's callback forwards the switch to the editor, which stores the preference and
    // governs the next check.
    auto page = makePage ([this] (bool on) { editor->setCheckVersionOnStartup (on); });
    ASSERT_TRUE (page->getUpdateToggle().getToggleState());
    // With the last check stored as 0, a check would be due if enabled, so the false result below
    // can only come from the switch.
    prefs().setValue ("lastVersionCheck", "0");

    page->getUpdateToggle().triggerClick();
    // The toggle's handling runs through the message loop, so messages are pumped before reading
    // the stored preference.
    pumpMessages (20);
    EXPECT_EQ (prefs().getValue ("checkVersionOnStartup"), "0");
    EXPECT_FALSE (halvex::UpdateChecker::isCheckDue (&prefs(), juce::Time::currentTimeMillis()));

    page->getUpdateToggle().triggerClick();
    pumpMessages (20);
    EXPECT_EQ (prefs().getValue ("checkVersionOnStartup"), "1");
}

TEST_F (PreferencesPage, LayoutFollowsTheFormulas)
{
    auto page = makePage();
    // u = 28, m = 7, gap = 14: a title band of 42, then rows of 28; the toggle below a
    // further gap of 28, indented by a tenth of the width.
    EXPECT_EQ (page->getLanguageSetting().getBounds(), juce::Rectangle<int> (7, 49, 386, 28));
    // The notice row sits directly under the language row: 49 plus 28 gives 77.
    EXPECT_EQ (page->getNotice().getBounds(), juce::Rectangle<int> (7, 77, 386, 28));
    // The toggle starts a further gap of 28 below the notice, 77 + 28 + 28 = 133; the indent is a
    // tenth of the inner width 386, rounded down to 38, so x is 7 + 38 = 45 and width is 386 - 38
    // = 348.
    EXPECT_EQ (page->getUpdateToggle().getBounds(), juce::Rectangle<int> (45, 133, 348, 28));

    page->setBounds (0, 0, 100, 20); // too small: rows shrink to nothing, never below
    EXPECT_GE (page->getUpdateToggle().getHeight(), 0);
    // Even when the page is too small, the toggle stays inside the 20 pixels available.
    EXPECT_LE (page->getUpdateToggle().getBottom(), 20);
}

TEST (AnimatedTabbedComponent, TabsOnTopOpenOnMouseDownOverATransparentPage)
{
    halvex::AnimatedTabbedComponent tabs;
    tabs.addPage ("Preferences", new juce::Component());
    tabs.addPage ("Tips", new juce::Component());
    tabs.setBounds (0, 0, 420, 300);

    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtTop);
    EXPECT_FALSE (tabs.isOpaque());
    for (int i = 0; i < tabs.getNumTabs(); ++i)
    {
        auto* b = tabs.getTabbedButtonBar().getTabButton (i);
        EXPECT_TRUE (b->getTriggeredOnMouseDown()) << i;
        // Every tab button must carry a mouse animator, found through the component itself.
        EXPECT_NE (halvex::GenericComponentAnimator::find (*b), nullptr) << i;
    }
}

TEST_F (PreferencesPage, TabbedWindowOfTheEditorOpensOnThePreferencesPage)
{
    // A large user area lets the editor and its tabbed window be placed at full size.
    userArea = { 0, 0, 4000, 3000 };
    open();
    editor->setSize (1200, 400);
    auto& holder = editor->getWindowsHolder();
    auto& tabs = holder.getTabbedComponent();
    ASSERT_EQ (tabs.getNumTabs(), 2);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Preferences", "Tips" }));
    // The tab bar depth is read after the editor has been resized to 1200 by 400.
    EXPECT_EQ (tabs.getTabBarDepth(), 24);

    holder.showTabbedWindow (0);
    // The tabbed window takes a fixed width of 420 regardless of the editor's width.
    EXPECT_EQ (holder.getTabbedWindow().getBounds().getWidth(), 420);
    auto* page = dynamic_cast<VelmoraPrefsComp*> (tabs.getCurrentContentComponent());
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (page->isVisible());
    EXPECT_TRUE (page->getUpdateToggle().isEnabled());
    EXPECT_TRUE (holder.getTabbedWindow().isVisible());
    // Id 1 is English, which each test's teardown restores.
    EXPECT_EQ (page->getLanguageBox().getSelectedId(), 1);

    // The switch starts as the editor read it (the fixture turns checks off) and reaches the
    // editor, which stores it.
    EXPECT_FALSE (page->getUpdateToggle().getToggleState());
    page->getUpdateToggle().triggerClick();
    // Messages are pumped so the click reaches the editor and the preference is written.
    pumpMessages (20);
    EXPECT_TRUE (editor->getCheckVersionOnStartup());
    EXPECT_EQ (prefs().getValue ("checkVersionOnStartup"), "1");
}
