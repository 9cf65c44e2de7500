// The header bar: its geometry, the presets menu and what its answers load or save, the
// arrows, undo of loads and of A/B switches, and the clipboard.
#include "halvex/editor/PluginHeaderComponent.h"
#include "halvex/editor/PluginWindowsHolder.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/windows/AnimatedTabbedComponent.h"
#include "halvex/windows/NonModalTopWindow.h"
#include "tests/editor/EditorFixture.h"

namespace
{
using H = halvex::PluginHeaderComponent;

struct HeaderBar : EditorFixture
{
    juce::File user, factory;
    juce::File u1, u2, init, f1, f2;

    halvex::PresetFileManager& presets() { return *processor->getPresetManager(); }
    H& header() { return editor->getHeader(); }
    float mix() { return processor->getValueTreeState().getParameter ("Mix")->getValue(); }
    void setMix (float v) { processor->getValueTreeState().getParameter ("Mix")->setValueNotifyingHost (v); }

    juce::File save (const juce::File& folder, const juce::String& name)
    {
        EXPECT_TRUE (presets().savePreset (folder, name)) << name;
        return folder.getChildFile (name + presets().getExtension());
    }

    // Two user presets in a bank and three factory presets, one of them "Init", written by a
    // first processor; the editor opens on a second one that finds them when it scans.
    void SetUp() override
    {
        user = presets().getUserFolder().getChildFile ("Bank");
        factory = presets().getFactoryFolder();
        setMix (0.1f);
        u1 = save (user, "U1");
        setMix (0.2f);
        u2 = save (user, "U2");
        setMix (0.3f);
        const auto staged = save (user, "staged");
        for (auto name : { "Init", "F1", "F2" })
            ASSERT_TRUE (factory.createDirectory() && staged.copyFileTo (factory.getChildFile (juce::String (name) + ".qopreset")));
        staged.deleteFile();
        init = factory.getChildFile ("Init.qopreset");
        f1 = factory.getChildFile ("F1.qopreset");
        f2 = factory.getChildFile ("F2.qopreset");

        processor = VelmoraProcessor::create (loopbackOnly (1));
        userArea = { 0, 0, 4000, 3000 };
        open();
        editor->setSize (1200, 400);
    }

    void load (const juce::File& f)
    {
        presets().loadPresetFile (f.getFullPathName(), &processor->getUndoManager());
        header().updateDisplayNow();
    }

    juce::String current() { return presets().getCurrentPreset(); }
};
} // namespace

// W x H of the bar, landscape or not, then every part.
TEST (HeaderLayout, PartsFollowTheBarRule)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int W, H;
        bool landscape;
        R parts[H::numParts];
    };
    const Case cases[] = {
        // The 1200 x 400 editor's bar (52 high). 0.75 x 34 = 25.5 rounds to even (26).
        { 1200,
          52,
          true,
          { R (16, 5, 180, 42), R (960, 13, 240, 31), R (480, 10, 240, 34), R (442, 10, 34, 34), R (724, 10, 34, 34), R (343, 11, 33, 33),
            R (376, 11, 33, 33), R (791, 13, 31, 31), R (848, 13, 31, 31), R (822, 18, 26, 26) } },
        // Higher than wide: the name is 0.4 of the bar high at 0.35 of its height.
        { 300,
          100,
          false,
          { R (16, 10, 60, 80), R (224, 25, 60, 60), R (120, 35, 60, 40), R (76, 35, 40, 40), R (184, 35, 40, 40), R (-18, 36, 39, 39),
            R (21, 36, 39, 39), R (243, 39, 36, 36), R (309, 39, 36, 36), R (279, 45, 30, 30) } },
    };

    for (auto& c : cases)
    {
        const auto layout = H::computeLayout (c.W, c.H, c.landscape);
        for (int i = 0; i < H::numParts; ++i)
            EXPECT_EQ (layout.parts[i], c.parts[i]) << c.W << " x " << c.H << " part " << i;
    }
}

TEST_F (HeaderBar, TheEditorLaysTheBarOutByTheRule)
{
    ASSERT_EQ (editor->getHeaderBar().getBounds(), juce::Rectangle<int> (0, 0, 1200, 52));
    const auto layout = H::computeLayout (1200, 52, true);
    for (int i = 0; i < H::numParts; ++i)
        EXPECT_EQ (header().getPart ((H::Part) i).getBounds(), layout.parts[i]) << i;
}

// "Init" is found whatever its case, comes after "Save as" and moves the first preset id to 6.
TEST_F (HeaderBar, PresetsMenuItemsAndTheirIds)
{
    auto& h = header();
    EXPECT_TRUE (h.hasInitPreset());
    EXPECT_EQ (h.findInitPreset(), init);
    EXPECT_EQ (h.getFirstPresetItemId(), 6);

    juce::StringArray texts;
    juce::Array<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (h.getPresetsMenu()); it.next();)
    {
        texts.add (it.getItem().text);
        ids.add (it.getItem().itemID);
    }
    EXPECT_EQ (texts.joinIntoString ("|"), "Save|Save as...||Init||Browse...|Freezer...|USER Presets:|Bank|FACTORY Presets:|F1|F2");
    juce::StringArray expectedPaths;
    for (auto& f : { u1, u2, f1, f2 })
        expectedPaths.add (f.getFullPathName());
    EXPECT_EQ (h.getPresetPaths(), expectedPaths);

    h.presetsMenuResult (7);
    EXPECT_EQ (current(), u2.getFullPathName()) << "id 7 is presetPaths[1]";
    h.presetsMenuResult (H::initItem);
    EXPECT_EQ (current(), init.getFullPathName());

    init.deleteFile();
    h.rebuildPresetsMenu();
    EXPECT_FALSE (h.hasInitPreset());
    EXPECT_EQ (h.getFirstPresetItemId(), 5);
}

// Only a file inside the user banks can be saved over; anything else goes to "save as".
TEST_F (HeaderBar, SaveOnlyForFilesInsideTheUserBanks)
{
    auto& h = header();
    auto& windows = editor->getWindowsHolder();
    auto saveEnabled = [&h]
    {
        for (juce::PopupMenu::MenuItemIterator it (h.getPresetsMenu()); it.next();)
            if (it.getItem().itemID == H::saveItem && it.getItem().text == "Save")
                return it.getItem().isEnabled;
        return false;
    };

    const auto foreign =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmora-dropped-" + juce::Uuid().toString());
    ASSERT_TRUE (foreign.createDirectory() && u1.copyFileTo (foreign.getChildFile ("Dropped.qopreset")));

    const struct
    {
        juce::File file;
        bool user;
    } cases[] = { { u1, true }, { f1, false }, { foreign.getChildFile ("Dropped.qopreset"), false } };
    for (auto& c : cases)
    {
        load (c.file);
        EXPECT_EQ (h.isUserPreset(), c.user) << c.file.getFullPathName();
        EXPECT_EQ (saveEnabled(), c.user) << c.file.getFullPathName();

        h.presetsMenuResult (H::saveItem);
        EXPECT_EQ (windows.getConfirmWindow().isVisible(), c.user);
        EXPECT_EQ (windows.getSaveWindow().isVisible(), ! c.user);
        if (c.user)
        {
            EXPECT_EQ (windows.getFileToOverwrite(), c.file);
        }
        windows.getConfirmWindow().setVisible (false);
        windows.getSaveWindow().setVisible (false);
    }
    foreign.deleteRecursively();
}

TEST_F (HeaderBar, ModifiedMarkAndDescriptionTooltip)
{
    auto& h = header();
    presets().setDescription ("first line\r\nsecond line");
    const auto described = save (user, "Described");
    presets().setDescription ({});

    load (described);
    EXPECT_EQ (h.getPresetNameButton().getButtonText(), "Described");
    EXPECT_EQ (h.getPresetNameButton().getTooltip(), "**Described** : first line  second line");
    EXPECT_EQ (h.getPart (H::next).getTooltip(), h.getPresetNameButton().getTooltip());

    setMix (0.77f);
    setMix (0.66f);
    h.updateDisplayNow();
    EXPECT_EQ (h.getPresetNameButton().getButtonText(), "Described *");

    load (described);
    EXPECT_EQ (h.getPresetNameButton().getButtonText(), "Described");
    load (u1);
    EXPECT_EQ (h.getPresetNameButton().getTooltip(), "");
}

// Across the lists: user, then factory, then designers (empty here), then user again.
TEST_F (HeaderBar, NextAndPreviousCrossBetweenLists)
{
    auto& h = header();
    const auto& users = presets().getUserFiles();
    const auto& factories = presets().getFactoryFiles();
    ASSERT_FALSE (users.isEmpty());
    ASSERT_FALSE (factories.isEmpty());

    load (juce::File (users[users.size() - 1]));
    h.loadNextPreset (1);
    EXPECT_EQ (current(), factories[0]);
    h.loadNextPreset (-1);
    EXPECT_EQ (current(), users[users.size() - 1]);
    load (juce::File (factories[factories.size() - 1]));
    h.loadNextPreset (1);
    EXPECT_EQ (current(), users[0]) << "designers is empty, so the cycle goes back to the user list";
}

TEST_F (HeaderBar, ArrowsShowOnlyWhileTheMouseIsOverAnEnabledBar)
{
    auto& h = header();
    bool over = false;
    h.isMouseOverBar = [&over] { return over; };
    pumpMessages (60);
    EXPECT_FALSE (h.getPart (H::previous).isVisible());

    over = true;
    pumpMessages (60);
    EXPECT_TRUE (h.getPart (H::previous).isVisible());
    EXPECT_TRUE (h.getPart (H::next).isVisible());

    editor->getWindowsHolder().showFreezerWindow(); // disables the bar
    pumpMessages (60);
    EXPECT_FALSE (h.getPart (H::next).isVisible());
    editor->getWindowsHolder().getFreezerWindow().setVisible (false);

    // A click on "next" as the host makes it.
    pumpMessages (60);
    load (u1);
    h.getPart (H::next).triggerClick();
    pumpMessages (30);
    EXPECT_EQ (current(), u2.getFullPathName());
}

TEST_F (HeaderBar, UndoAndRedoOfPresetLoads)
{
    auto& h = header();
    auto& undo = processor->getUndoManager();
    undo.clearUndoHistory();
    EXPECT_FALSE (h.getPart (H::undo).isEnabled());

    h.presetsMenuResult (h.getFirstPresetItemId());
    undo.beginNewTransaction();
    h.presetsMenuResult (h.getFirstPresetItemId() + 1);
    pumpMessages (30); // the undo manager's change message is asynchronous
    EXPECT_EQ (current(), u2.getFullPathName());
    EXPECT_TRUE (h.getPart (H::undo).isEnabled());

    h.getPart (H::undo).triggerClick();
    pumpMessages (30);
    EXPECT_EQ (current(), u1.getFullPathName());
    EXPECT_TRUE (h.getPart (H::redo).isEnabled());
    h.getPart (H::redo).triggerClick();
    pumpMessages (30);
    EXPECT_EQ (current(), u2.getFullPathName());
}

// Undoing a switch loads the other slot from inside the undo manager's undo: a nested
// undoable load there would be refused and the sound would stay.
TEST_F (HeaderBar, ABSwitchesAreUndoable)
{
    auto& h = header();
    auto click = [] (juce::Button& b)
    {
        b.triggerClick();
        pumpMessages (30);
    };

    setMix (0.25f);
    click (h.getPart (H::slotB));
    EXPECT_FALSE (h.isSlotAActive());
    EXPECT_FLOAT_EQ (mix(), 0.25f) << "an empty slot keeps the sound";
    setMix (0.75f);
    click (h.getPart (H::slotA));
    EXPECT_TRUE (h.isSlotAActive());
    EXPECT_NEAR (mix(), 0.25f, 1e-6);

    click (h.getPart (H::slotA)); // already active: nothing switches
    EXPECT_TRUE (h.isSlotAActive());

    click (h.getPart (H::undo));
    EXPECT_FALSE (h.isSlotAActive());
    EXPECT_NEAR (mix(), 0.75f, 1e-6);
    EXPECT_TRUE (h.getPart (H::slotB).getToggleState());
    EXPECT_FALSE (h.getPart (H::slotA).getToggleState());

    EXPECT_TRUE (h.getPart (H::redo).isEnabled()) << "the load inside the undo recorded nothing new";
    click (h.getPart (H::redo));
    EXPECT_TRUE (h.isSlotAActive());
    EXPECT_NEAR (mix(), 0.25f, 1e-6);

    // Copy: the inactive slot takes the current state, so switching keeps the sound.
    setMix (0.5f);
    click (h.getPart (H::copy));
    EXPECT_GT (h.getSlotState (false).getNumChildElements(), 0);
    click (h.getPart (H::slotB));
    EXPECT_NEAR (mix(), 0.5f, 1e-6);
}

// An action left in the processor's undo history after the editor closed does nothing.
TEST_F (HeaderBar, SwitchUndoneAfterTheEditorClosedIsHarmless)
{
    setMix (0.25f);
    pumpMessages (30); // parameter edits reach the undo history on the message thread
    header().getPart (H::slotB).triggerClick();
    pumpMessages (30);
    editor.reset();
    const auto before = mix();
    processor->getUndoManager().undo();
    EXPECT_FLOAT_EQ (mix(), before);
    EXPECT_FALSE (processor->getUndoManager().canRedo()) << "the failed step is dropped, not redone later";
}

TEST_F (HeaderBar, ClipboardCopyAndPasteWithHostileText)
{
    auto& h = header();
    setMix (0.3f);
    h.clipboardMenuResult (H::copyItem);
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().startsWith ("<Velmora"));

    setMix (0.9f);
    h.clipboardMenuResult (H::pasteItem);
    EXPECT_NEAR (mix(), 0.3f, 1e-6);

    for (auto hostile : { "", "not xml at all", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Velmora>&x;</Velmora>",
                          "<Velmora><PARAMS Mix=\"nan\"/></Velmora>" })
    {
        juce::SystemClipboard::copyTextToClipboard (hostile);
        h.clipboardMenuResult (H::pasteItem);
        EXPECT_TRUE (std::isfinite (mix())) << hostile;
    }
    EXPECT_NEAR (mix(), 0.3f, 1e-6);
}

// A link from a bank back to the user folder must not make the menu build endless.
TEST_F (HeaderBar, LinkLoopsInBanksAreWalkedOnce)
{
    ASSERT_TRUE (presets().getUserFolder().createSymbolicLink (user.getChildFile ("loop"), true));
    header().rebuildPresetsMenu();
    EXPECT_EQ (header().getPresetPaths().size(), 4);
}

// A click on the name opens a menu inside the editor, asynchronously.
TEST_F (HeaderBar, ClickOnTheNameOpensAMenu)
{
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    header().getPresetNameButton().triggerClick();
    pumpMessages (10);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

// The logos open the tabbed window (left: page 1, right: page 0); icon buttons rebuilt for a
// colour change keep their state and still act.
TEST_F (HeaderBar, LogosOpenTheTabbedWindowAndRebuiltButtonsKeepWorking)
{
    auto& h = header();
    auto& tabs = editor->getWindowsHolder().getTabbedComponent();
    auto click = [] (juce::Button& b)
    {
        b.triggerClick();
        pumpMessages (30);
    };

    click (h.getPart (H::leftLogo));
    EXPECT_TRUE (editor->getWindowsHolder().getTabbedWindow().isVisible());
    EXPECT_EQ (tabs.getCurrentTabIndex(), 1);
    editor->getWindowsHolder().getTabbedWindow().setVisible (false);
    click (h.getPart (H::rightLogo));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    editor->getWindowsHolder().getTabbedWindow().setVisible (false);

    click (h.getPart (H::slotB));
    auto* oldB = &h.getPart (H::slotB);
    h.setColour (halvex::colourIds::barIcon, juce::Colours::red);
    EXPECT_NE (&h.getPart (H::slotB), oldB);
    EXPECT_TRUE (h.getPart (H::slotB).getToggleState());
    EXPECT_EQ (h.getPart (H::slotA).getTooltip(), "Switch between A/B states");
    EXPECT_EQ (h.getPart (H::slotB).getBounds(), H::computeLayout (1200, 52, true).parts[H::slotB]);
    click (h.getPart (H::slotA));
    EXPECT_TRUE (h.isSlotAActive());
}
