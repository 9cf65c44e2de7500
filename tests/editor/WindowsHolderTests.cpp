// The secondary windows: which exist, how they follow the editor's size and where they sit,
// and the save confirmation's answer on disk.
#include "halvex/editor/PluginFooterComponent.h"
#include "halvex/editor/PluginWindowsHolder.h"
#include "halvex/state/PresetFileManager.h"
#include "halvex/windows/AnimatedTabbedComponent.h"
#include "halvex/windows/NonModalTopWindow.h"
#include "tests/editor/EditorFixture.h"

namespace
{
struct WindowsHolder : EditorFixture
{
    void SetUp() override
    {
        userArea = { 0, 0, 4000, 3000 };
        open();
    }

    halvex::PluginWindowsHolder& holder() { return editor->getWindowsHolder(); }

    struct Sizes
    {
        juce::Rectangle<int> tabbed, freezer, save, midiSave, browser, midiBrowser, confirm;
    };

    Sizes sizes()
    {
        auto& h = holder();
        return { h.getTabbedWindow().getBounds(),   h.getFreezerWindow().getBounds(), h.getSaveWindow().getBounds(),
                 h.getMidiSaveWindow().getBounds(), h.getBrowserWindow().getBounds(), h.getMidiBrowserWindow().getBounds(),
                 h.getConfirmWindow().getBounds() };
    }

    juce::File userPreset (const juce::String& name)
    {
        auto& presets = *processor->getPresetManager();
        auto bank = presets.getUserFolder().getChildFile ("Bank");
        EXPECT_TRUE (presets.savePreset (bank, name));
        return bank.getChildFile (name + presets.getExtension());
    }
};
} // namespace

TEST_F (WindowsHolder, BuildsEveryWindowHiddenInsideTheEditorWithItsTitle)
{
    auto& h = holder();
    const juce::StringArray expected { "Velmora - Save Preset",      "Velmora - Presets Browser",      "Save Preset", "Freeze Parameters",
                                       "Velmora - Save MIDI Preset", "Velmora - MIDI Presets Browser", "Velmora" };
    juce::StringArray titles;
    for (auto& w : h.getWindows())
    {
        ASSERT_NE (w.get(), nullptr);
        titles.add (w->getName());
        EXPECT_EQ (w->getParentComponent(), editor.get());
        EXPECT_FALSE (w->isVisible());
        EXPECT_FALSE (w->isOnDesktop());
    }
    EXPECT_EQ (titles, expected);
    EXPECT_EQ (h.getConfirmDialog().getFirstButton().getButtonText(), "cancel");
    EXPECT_EQ (h.getConfirmDialog().getSecondButton().getButtonText(), "ok");
    EXPECT_EQ (h.getConfirmDialog().getMessageLabel().getText(), "Update preset with current settings?");
    EXPECT_EQ (h.getTabbedComponent().getNumTabs(), 2);
}

// The worked examples: at 1500 x 500 every relative size applies; at 1200 x 400 the minimum
// sizes win where the relative ones fall short. Both editors are large enough for every
// window, so the rule that keeps windows inside the editor changes nothing here.
TEST_F (WindowsHolder, RelativeSizesFollowTheEditor)
{
    struct Case
    {
        int W, H;
        juce::Point<int> tabbed, freezer, save, browser, confirm;
        int titleBar, tabDepth;
    };
    const Case cases[] = {
        { 1500, 500, { 525, 375 }, { 375, 350 }, { 450, 350 }, { 675, 350 }, { 495, 150 }, 20, 30 },
        { 1200, 400, { 420, 300 }, { 300, 300 }, { 450, 300 }, { 600, 300 }, { 396, 120 }, 20, 24 },
        // Too small for the described minimums: every window is the editor's size at most.
        { 250, 180, { 250, 180 }, { 250, 180 }, { 250, 180 }, { 250, 180 }, { 250, 100 }, 20, 11 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.W) + " x " + juce::String (c.H));
        editor->setSize (c.W, c.H);
        const auto s = sizes();
        auto size = [] (juce::Rectangle<int> r) { return juce::Point<int> (r.getWidth(), r.getHeight()); };
        EXPECT_EQ (size (s.tabbed), c.tabbed);
        EXPECT_EQ (size (s.freezer), c.freezer);
        EXPECT_EQ (size (s.save), c.save);
        EXPECT_EQ (size (s.midiSave), c.save);
        EXPECT_EQ (size (s.browser), c.browser);
        EXPECT_EQ (size (s.midiBrowser), c.browser);
        EXPECT_EQ (size (s.confirm), c.confirm);
        EXPECT_EQ (holder().getTabbedComponent().getTabBarDepth(), c.tabDepth);

        for (auto& w : holder().getWindows())
        {
            auto* window = dynamic_cast<halvex::NonModalTopWindow*> (w.get());
            ASSERT_NE (window, nullptr);
            EXPECT_EQ (window->getTitleBarHeight(), c.titleBar);
            EXPECT_TRUE (editor->getLocalBounds().contains (window->getBounds())) << window->getName();
        }
    }
}

TEST (WindowsHolderRules, TitleBarsAreTwentyHighUpToFiveHundredPixelEditors)
{
    const std::pair<int, int> cases[] = { { 180, 20 }, { 400, 20 }, { 500, 20 }, { 512, 20 }, { 513, 21 }, { 800, 32 } };
    for (auto [height, expected] : cases)
        EXPECT_EQ (halvex::PluginWindowsHolder::titleBarHeightFor (0.04f, height), expected) << height;
}

// Windows sit centred on the editor in its own coordinates, wherever the editor is, and come
// back to the same place after a round trip of resizes. The confirmation sits at a fifth of
// the height.
TEST_F (WindowsHolder, WindowsStayCentredOnTheEditorWithoutDrift)
{
    editor->setTopLeftPosition (300, 200);
    editor->setSize (1500, 500);
    holder().showSaveConfirmation (juce::File());
    const auto first = sizes();

    EXPECT_EQ (first.confirm.getPosition(), juce::Point<int> (750 - 248, 100)); // roundToInt (247.5) is 248
    for (auto r : { first.tabbed, first.freezer, first.save, first.browser, first.midiBrowser })
        EXPECT_EQ (r.getCentre(), juce::Point<int> (750, 250));

    for (int i = 0; i < 3; ++i)
    {
        editor->setSize (1200, 400);
        editor->setSize (1500, 500);
    }
    const auto after = sizes();
    EXPECT_EQ (after.tabbed, first.tabbed);
    EXPECT_EQ (after.freezer, first.freezer);
    EXPECT_EQ (after.browser, first.browser);
    EXPECT_EQ (after.confirm, first.confirm);
}

TEST_F (WindowsHolder, TabbedWindowPicksItsPageAndHidesTheOtherWindowsButNotTheConfirmation)
{
    editor->setSize (1200, 400);
    auto& h = holder();

    h.showTabbedWindow (1);
    EXPECT_EQ (h.getTabbedComponent().getCurrentTabIndex(), 1);
    h.showTabbedWindow (5);
    EXPECT_EQ (h.getTabbedComponent().getCurrentTabIndex(), 0);

    h.showBrowserWindow();
    h.showSaveWindow();
    h.showFreezerWindow();
    h.showSaveConfirmation (juce::File());
    h.showTabbedWindow (0);
    EXPECT_TRUE (h.getTabbedWindow().isVisible());
    EXPECT_TRUE (h.getConfirmWindow().isVisible());
    for (auto* w : { &h.getBrowserWindow(), &h.getSaveWindow(), &h.getFreezerWindow() })
        EXPECT_FALSE (w->isVisible()) << w->getName();
}

// While a window shows, the editor's panels are disabled and the windows are not; closing the
// last window restores the panels, leaving one that was disabled before as it was.
TEST_F (WindowsHolder, OpenWindowsBlockTheEditorUntilTheLastOneCloses)
{
    editor->setSize (1200, 400);
    auto& h = holder();
    editor->getFooterBar().setEnabled (false);

    h.showFreezerWindow();
    h.showSaveWindow();
    EXPECT_FALSE (editor->getMainPanel().isEnabled());
    EXPECT_TRUE (h.getFreezerWindow().isEnabled());
    EXPECT_TRUE (h.getSaveWindow().isEnabled());

    h.getFreezerWindow().closeButtonPressed();
    EXPECT_FALSE (editor->getMainPanel().isEnabled());
    h.getSaveWindow().closeButtonPressed();
    EXPECT_TRUE (editor->getMainPanel().isEnabled());
    EXPECT_TRUE (editor->getHeaderBar().isEnabled());
    EXPECT_FALSE (editor->getFooterBar().isEnabled());
}

// "cancel" leaves the file as it was, "ok" writes the current state over it, and only a file
// inside the user banks is ever overwritten.
TEST_F (WindowsHolder, SaveConfirmationOverwritesOnlyOnOkAndOnlyUserFiles)
{
    editor->setSize (1200, 400);
    auto& h = holder();
    const auto file = userPreset ("Mine");
    const auto before = file.loadFileAsString();
    auto& mix = *processor->getValueTreeState().getParameter ("Mix");
    mix.setValueNotifyingHost (mix.getValue() > 0.5f ? 0.1f : 0.9f);

    h.showSaveConfirmation (file);
    EXPECT_TRUE (h.getConfirmWindow().isVisible());
    h.confirmDialogAnswered (h.getConfirmDialog(), true);
    EXPECT_FALSE (h.getConfirmWindow().isVisible());
    EXPECT_EQ (file.loadFileAsString(), before);

    h.showSaveConfirmation (file);
    h.getConfirmDialog().getSecondButton().triggerClick();
    pumpMessages (30);
    EXPECT_FALSE (h.getConfirmWindow().isVisible());
    EXPECT_NE (file.loadFileAsString(), before);

    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmora-foreign.qopreset");
    outside.replaceWithText ("foreign");
    h.showSaveConfirmation (outside);
    h.confirmDialogAnswered (h.getConfirmDialog(), false);
    EXPECT_EQ (outside.loadFileAsString(), "foreign");
    outside.deleteFile();
}
