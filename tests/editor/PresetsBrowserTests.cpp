// The presets browser driven in-process: which tabs exist, what a bank lists, search, loading by
// click and Return (one undo step each), arrow keys, the row menu and its answers (rename,
// default preset, delete to the trash or, without one, for good after asking).
#include "tests/editor/PresetWindowsFixture.h"

#include "halvex/lookandfeel/HalvexLookAndFeel.h"
#include "halvex/windows/PresetsBrowser.h"

#include <map>

using halvex::PresetsBrowserTabbedComponent;
using halvex::PresetsTable;

namespace
{
juce::MouseEvent clickOn (juce::Component& c, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, { 2.0f, 2.0f }, now, 1, false);
}

juce::StringArray names (const juce::Array<juce::File>& files)
{
    juce::StringArray out;
    for (const auto& f : files)
        out.add (f.getFileNameWithoutExtension());
    return out;
}
} // namespace

struct PresetsBrowser : PresetWindowsFixture
{
    // The look-and-feel is held by the fixture, and the browser only gets a pointer to it. The
    // browser member is declared after it, so the browser is always destroyed before the
    // look-and-feel it uses.
    juce::SharedResourcePointer<halvex::HalvexLookAndFeel> lookAndFeel;
    std::unique_ptr<PresetsBrowserTabbedComponent> browser;

    // Each call builds a fresh browser over the fixture's preset manager and the processor's undo
    // manager, at 600 by 300. The mask chooses which tabs are made; the table in
    // TabsAppearForRootsHoldingPresets pairs each mask with the tabs it gives. The default of 15
    // gives every tab that has presets.
    PresetsBrowserTabbedComponent& open (int mask = 15)
    {
        // The old browser is destroyed before the new one is constructed, so at most one browser
        // exists at any moment.
        browser.reset();
        auto& m = manager();
        browser = std::make_unique<PresetsBrowserTabbedComponent> (m, &processor->getUndoManager(), mask, 2);
        browser->setLookAndFeel (&lookAndFeel.getObject());
        browser->setSize (600, 300);
        return *browser;
    }

    // The browser was built on the fixture's manager and undo manager, so it is destroyed before
    // the fixture's own teardown runs.
    void TearDown() override
    {
        browser.reset();
        PresetWindowsFixture::TearDown();
    }

    // Collects the names of the tabs that exist now, in bar order, so a whole tab set can be
    // compared as one joined string.
    juce::StringArray tabNames() const
    {
        juce::StringArray out;
        for (int i = 0; i < browser->getNumTabs(); ++i)
            out.add (browser->getTabNames()[i]);
        return out;
    }

    // Gives the path of a preset under the user root, for example "Mine/One" for the preset One in
    // bank Mine.
    juce::File preset (const juce::String& relative) const { return presetFile (userPresets(), relative); }
};

// Only the factory and user roots hold a preset at first. The designers root has a folder with a
// text file in it, which counts as no preset.
TEST_F (PresetsBrowser, TabsAppearForRootsHoldingPresets)
{
    writePreset (presetFile (factoryPresets(), "Basics/Init"));
    writePreset (preset ("Mine/One"));
    // A designers folder with no preset in it (a stray text file) makes no tab.
    designersPresets().getChildFile ("Someone").createDirectory();
    designersPresets().getChildFile ("Someone/readme.txt").replaceWithText ("x");

    const struct
    {
        int mask;
        const char* expected;
    } cases[] = {
        { 15, "factory user recent" },
        { 12, "user recent" },
        { 3, "factory" },
        { 8, "recent" },
    };

    // The browser is reopened for each mask, so every case is judged on a browser built from
    // scratch.
    for (const auto& c : cases)
    {
        open (c.mask);
        EXPECT_EQ (tabNames().joinIntoString (" "), c.expected) << c.mask;
    }

    // The browser and the processor are both dropped before reopening, so the designers preset
    // written here is present when everything is built again. The expected line gains a designers
    // tab between factory and user.
    writePreset (presetFile (designersPresets(), "Someone/Lush"));
    browser.reset();
    processor.reset();
    open (15);
    EXPECT_EQ (tabNames().joinIntoString (" "), "factory designers user recent");
}

// The rows come out as alpha, beta, gamma. ".hidden" is left out, and so is notes, whose text is
// not a preset despite the preset extension. The folder Deep sorts between alpha and gamma, so the
// depth-first walk puts its beta there.
TEST_F (PresetsBrowser, BankListsDepthFirstInSortedOrderAndSearchNarrowsEveryTable)
{
    const auto bank = userPresets().getChildFile ("Pads");
    writePreset (presetFile (bank, "gamma"));
    writePreset (presetFile (bank, "alpha"));
    writePreset (presetFile (bank, "Deep/beta"));
    writePreset (presetFile (bank, ".hidden"));
    bank.getChildFile ("notes.qopreset").replaceWithText ("not a preset");
    // A link back up the tree must not make the walk endless.
    ASSERT_TRUE (bank.createSymbolicLink (bank.getChildFile ("Deep/loop"), true));

    auto& b = open();
    // getDirectoryTab returns null for a tab that was not made, which is why the pointer is
    // checked before use.
    auto* user = b.getDirectoryTab (PresetsBrowserTabbedComponent::userTab);
    ASSERT_NE (user, nullptr);
    user->showBank (bank);
    auto& model = user->getTable().getModel();
    // The symbolic link Deep/loop points back at the bank, yet it adds no rows and the walk ends.
    EXPECT_EQ (names (model.getRows()).joinIntoString (" "), "alpha beta gamma");

    const struct
    {
        const char* search;
        const char* rows;
    } cases[] = {
        { "AL", "alpha" },  // the name, ignoring case
        { "deep", "beta" }, // else the bank (the file's folder)
        { "zz", "" },
        { "", "alpha beta gamma" },
    };

    // Each search is typed with notification on. The rows are read only after messages are pumped,
    // because the table follows the field through a posted change message. An empty search brings
    // all three rows back.
    for (const auto& c : cases)
    {
        b.getSearchField().setText (c.search, true);
        pumpMessages (20); // the editor's change message is posted
        EXPECT_EQ (names (model.getRows()).joinIntoString (" "), juce::String (c.rows)) << c.search;
    }

    // The clear button empties the field and must restore the full list, not just the rows for
    // "gam".
    b.getSearchField().setText ("gam", true);
    b.getClearButton().triggerClick();
    pumpMessages (30);
    EXPECT_TRUE (b.getSearchField().isEmpty());
    EXPECT_EQ (model.getRows().size(), 3);
}

TEST_F (PresetsBrowser, ClickReturnAndArrowsLoadAndMoveUndoably)
{
    const auto bank = userPresets().getChildFile ("Pads");
    // The second preset is written with Ann as its extra detail, which the info panel's third
    // field shows later.
    const juce::File files[] = { writePreset (presetFile (bank, "a")), writePreset (presetFile (bank, "b"), "Ann"),
                                 writePreset (presetFile (bank, "c")) };

    auto& b = open();
    auto* user = b.getDirectoryTab (PresetsBrowserTabbedComponent::userTab);
    user->showBank (bank);
    auto& table = user->getTable();
    auto& list = table.getTable();
    auto& undo = processor->getUndoManager();
    // The history is cleared so that canUndo and the two undo calls below see only the loads made
    // by this test.
    undo.clearUndoHistory();

    // A plain click on a cell loads its file; a popup click does not.
    auto* cell = list.getCellComponent (halvex::PresetsTableModel::nameColumn, 0);
    ASSERT_NE (cell, nullptr);
    // A right-button press on the name cell of row 0 must not load a. Either nothing is current
    // yet, or the current preset is some other file.
    table.getModel().mouseDown (clickOn (*cell, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (manager().getCurrentPreset().isEmpty() || manager().getCurrentPreset() != files[0].getFullPathName());
    // Closes any menu the popup click opened, so it cannot catch the next events.
    juce::PopupMenu::dismissAllActiveMenus();

    table.getModel().mouseDown (clickOn (*cell));
    EXPECT_EQ (manager().getCurrentPreset(), files[0].getFullPathName());
    EXPECT_TRUE (undo.canUndo());

    // Down arrow selects the next row (and its details), Return loads it.
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (list.getSelectedRow(), 1);
    // The details panel is read only after waiting for its author field. Its fields are name (b),
    // bank (Pads) and author (Ann).
    ASSERT_TRUE (pumpUntil ([&] { return user->getInfo().getField (2).getText() == "Ann"; }));
    EXPECT_EQ (user->getInfo().getField (0).getText(), "b");
    EXPECT_EQ (user->getInfo().getField (1).getText(), "Pads");
    EXPECT_EQ (manager().getCurrentPreset(), files[0].getFullPathName());

    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (manager().getCurrentPreset(), files[1].getFullPathName());

    // Two loads, two undo steps.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (manager().getCurrentPreset(), files[0].getFullPathName());
    EXPECT_EQ (list.getSelectedRow(), 0);
    ASSERT_TRUE (undo.undo());
    EXPECT_NE (manager().getCurrentPreset(), files[0].getFullPathName());
}

TEST_F (PresetsBrowser, RowMenuOffersEditsOnlyForUserPresets)
{
    const auto factory = writePreset (presetFile (factoryPresets(), "Basics/Init"));
    const auto designers = writePreset (presetFile (designersPresets(), "Someone/Lush"));
    const auto user = writePreset (preset ("Mine/One"));

    auto& b = open();
    // The recent tab's table is used only for its menu, which takes any file, so the same table
    // can judge presets from all three roots.
    auto& table = b.getRecentTab()->getTable();

    // Factory and designers presets are read-only and user presets are editable. Every case gets
    // the same four items in the same order, and only rename and delete follow editability.
    for (const auto& [file, editable] : { std::pair { factory, false }, { designers, false }, { user, true } })
    {
        // Items are keyed by menu id. Separators are skipped, so only the four real items are
        // counted. A missing id reads as false in the map.
        std::map<int, bool> enabled;
        juce::StringArray texts;
        const auto menu = table.createRowMenu (file);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
            {
                enabled[it.getItem().itemID] = it.getItem().isEnabled;
                texts.add (it.getItem().text);
            }

        EXPECT_EQ (texts, juce::StringArray (TRANS ("Rename"), TRANS ("Delete Preset"), TRANS ("Set as default Preset"),
                                             TRANS ("Show in file manager")));
        EXPECT_EQ (enabled[PresetsTable::renameItem], editable) << file.getFullPathName();
        EXPECT_EQ (enabled[PresetsTable::deleteItem], editable) << file.getFullPathName();
        EXPECT_TRUE (enabled[PresetsTable::defaultItem]);
        EXPECT_TRUE (enabled[PresetsTable::revealItem]);

        // Even when asked directly, a read-only preset stays.
        table.performMenuItem (PresetsTable::deleteItem, file);
        EXPECT_TRUE (file.existsAsFile());
    }
}

// Two presets are made default in turn on the same table, and the stored preferences are then read
// back.
TEST_F (PresetsBrowser, SettingTheDefaultTwiceKeepsOneElement)
{
    const auto first = writePreset (preset ("Mine/One"));
    const auto second = writePreset (preset ("Mine/Two"));
    auto& table = open().getRecentTab()->getTable();

    table.performMenuItem (PresetsTable::defaultItem, first);
    table.performMenuItem (PresetsTable::defaultItem, second);

    // The preferences are read under the manager's own key. There must be exactly one DEFAULT
    // child, naming the second preset, so a second choice replaces the first instead of adding to
    // it.
    const auto value = processor->getGlobalPreferences()->getXmlValue (manager().getPreferencesKey());
    ASSERT_NE (value, nullptr);
    int count = 0;
    for (auto* e : value->getChildWithTagNameIterator ("DEFAULT"))
    {
        ++count;
        EXPECT_EQ (e->getStringAttribute ("defaultPreset"), second.getFullPathName());
    }
    EXPECT_EQ (count, 1);
}

TEST_F (PresetsBrowser, RenamingThroughTheNameCellMovesTheFile)
{
    const auto bank = userPresets().getChildFile ("Mine");
    const auto file = writePreset (presetFile (bank, "One"));
    const auto factory = writePreset (presetFile (factoryPresets(), "Basics/Init"));

    auto& b = open();
    auto* user = b.getDirectoryTab (PresetsBrowserTabbedComponent::userTab);
    user->showBank (bank);
    auto& table = user->getTable();

    // The rename item opens the text editor on the name cell of row 0, the bank's only row, so the
    // label's editor must exist.
    table.performMenuItem (PresetsTable::renameItem, file);
    auto* label = dynamic_cast<juce::Label*> (table.getTable().getCellComponent (halvex::PresetsTableModel::nameColumn, 0));
    ASSERT_NE (label, nullptr);
    ASSERT_NE (label->getCurrentTextEditor(), nullptr);
    label->getCurrentTextEditor()->setText ("Renamed");
    // hideEditor(false) keeps the typed text instead of discarding it. That commit is what moves
    // One to Renamed on disk and in the rows.
    label->hideEditor (false);

    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (presetFile (bank, "Renamed").existsAsFile());
    EXPECT_EQ (names (table.getModel().getRows()).joinIntoString (" "), "Renamed");

    // Factory names never open an editor.
    auto* factoryTab = b.getDirectoryTab (PresetsBrowserTabbedComponent::factoryTab);
    // The factory tab shows the bank of the factory preset, and its first name cell must not open
    // an editor on double click.
    factoryTab->showBank (factory.getParentDirectory());
    auto* factoryLabel = dynamic_cast<juce::Label*> (factoryTab->getTable().getTable().getCellComponent (2, 0));
    ASSERT_NE (factoryLabel, nullptr);
    EXPECT_FALSE (factoryLabel->isEditableOnDoubleClick());
}

TEST_F (PresetsBrowser, DeletingMovesToTheTrashAndForgetsTheFile)
{
    // useHome(true) gives the fixture a trash, which trashFolder() names below; the next test
    // passes false to have none.
    useHome (true);
    const auto file = writePreset (preset ("Mine/One"));
    const auto other = writePreset (preset ("Mine/Two"));
    // other is loaded and then file, so file is the current preset and both are among the recent
    // files before the delete.
    manager().loadPresetFile (other.getFullPathName(), nullptr);
    manager().loadPresetFile (file.getFullPathName(), nullptr);
    DeletionRecorder recorder;
    manager().addListener (&recorder);

    auto& b = open();
    // The delete comes from the menu of the recent tab, yet it must remove the file everywhere. It
    // goes to the trash, one deletion is announced, the recent and user lists forget it, the
    // current preset is cleared and the recent rows keep only Two.
    b.getRecentTab()->getTable().performMenuItem (PresetsTable::deleteItem, file);

    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (trashFolder().getChildFile ("One.qopreset").existsAsFile());
    EXPECT_EQ (recorder.deleted, juce::Array<juce::File> { file });
    EXPECT_FALSE (manager().getRecentFiles().contains (file.getFullPathName()));
    EXPECT_FALSE (manager().getUserFiles().contains (file.getFullPathName()));
    EXPECT_TRUE (manager().getCurrentPreset().isEmpty());
    EXPECT_EQ (names (b.getRecentTab()->getTable().getModel().getRows()).joinIntoString (" "), "Two");
    // With a trash available, the delete is done without showing the question.
    EXPECT_FALSE (b.getDeleteQuestion().isVisible());
    manager().removeListener (&recorder);
}

TEST_F (PresetsBrowser, WithoutATrashItAsksAndDeletesOnlyTheCapturedFileForGood)
{
    useHome (false);
    const auto bank = userPresets().getChildFile ("Mine");
    const auto first = writePreset (presetFile (bank, "b-first"));
    const auto second = writePreset (presetFile (bank, "c-second"));
    DeletionRecorder recorder;
    manager().addListener (&recorder);

    auto& b = open();
    auto* user = b.getDirectoryTab (PresetsBrowserTabbedComponent::userTab);
    user->showBank (bank);
    auto& table = user->getTable();

    // No trash: nothing is removed or announced, a question is asked.
    table.performMenuItem (PresetsTable::deleteItem, first);
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_TRUE (recorder.deleted.isEmpty());
    // b-first sorts before c-second, so the file sits at row 0 while the question waits.
    EXPECT_EQ (table.getModel().getRowOf (first), 0);
    ASSERT_TRUE (b.getDeleteQuestion().isVisible());

    // "cancel" keeps it.
    b.getDeleteAnswerButton (false).triggerClick();
    pumpMessages (30);
    EXPECT_FALSE (b.getDeleteQuestion().isVisible());
    EXPECT_TRUE (first.existsAsFile());

    // Asked again; the rows change before the answer, which still names the first file.
    table.performMenuItem (PresetsTable::deleteItem, first);
    writePreset (presetFile (bank, "a-new"));
    manager().rescanUserPresets();
    ASSERT_EQ (table.getModel().getRowOf (second), 2);
    // Confirming deletes first, the file captured when the question was asked, not whatever row it
    // or its neighbour holds now. The rows end as a-new and c-second.
    b.getDeleteAnswerButton (true).triggerClick();
    pumpMessages (30);

    EXPECT_FALSE (first.exists());
    EXPECT_TRUE (second.existsAsFile());
    EXPECT_EQ (recorder.deleted, juce::Array<juce::File> { first });
    EXPECT_EQ (names (table.getModel().getRows()).joinIntoString (" "), "a-new c-second");
    manager().removeListener (&recorder);
}

TEST_F (PresetsBrowser, CurrentPresetThreeFoldersDeepIsSelectedOnceLoaded)
{
    const auto deep = userPresets().getChildFile ("A/B/C");
    // A/first gives A a preset of its own, while Target lies three folders down in A/B/C.
    writePreset (presetFile (userPresets(), "A/first"));
    const auto file = writePreset (presetFile (deep, "Target"));
    // The preset is loaded before the browser opens, so the browser has to find and select it on
    // its own.
    manager().loadPresetFile (file.getFullPathName(), nullptr);

    auto& b = open();
    auto* user = b.getDirectoryTab (PresetsBrowserTabbedComponent::userTab);
    ASSERT_NE (user, nullptr);
    auto& tree = user->getTree();

    // The tree selects the deep folder over several message-loop turns. The test waits until the
    // folder is selected and isSelecting reports false, and only then checks the bank and the
    // table row.
    ASSERT_TRUE (pumpUntil ([&] { return tree.getSelectedFile() == deep && ! tree.isSelecting(); }));
    EXPECT_EQ (user->getBank(), deep);
    EXPECT_EQ (user->getTable().getTable().getSelectedRow(), user->getTable().getModel().getRowOf (file));
    EXPECT_GE (user->getTable().getModel().getRowOf (file), 0);

    auto* item = tree.getTree().getSelectedItem (0);
    ASSERT_NE (item, nullptr);
    // getItemPosition(false) is in the tree's content coordinates, the same ones the viewport's
    // view area uses. A centre inside that area means the selected folder was scrolled into view.
    const auto shown = tree.getTree().getViewport()->getViewArea();
    EXPECT_TRUE (shown.contains (item->getItemPosition (false).getCentre())) << item->getItemPosition (false).toString();
}

TEST_F (PresetsBrowser, SearchRowRowHeightsAndInfoFontFollowTheSize)
{
    writePreset (preset ("Mine/One"));
    auto& b = open();
    // The tab bar depth is fixed at 30 so that only the window size changes between the cases.
    b.setTabBarDepth (30);

    const struct
    {
        int w, h;
        juce::Rectangle<int> search, clear;
        int rowHeight;
    } cases[] = {
        { 600, 300, { 480, 0, 102, 21 }, { 582, 2, 17, 17 }, 21 },
        { 1000, 500, { 800, 0, 170, 35 }, { 971, 4, 28, 28 }, 35 },
    };

    // In both cases the search field's height equals the row height of the tables and of the tree,
    // 21 at 300 high and 35 at 500 high. The field starts at four fifths of the width, 480 of 600
    // and 800 of 1000.
    for (const auto& c : cases)
    {
        b.setSize (c.w, c.h);
        EXPECT_EQ (b.getSearchField().getBounds(), c.search) << c.w;
        EXPECT_EQ (b.getClearButton().getBounds(), c.clear) << c.w;
        auto* user = b.getDirectoryTab (PresetsBrowserTabbedComponent::userTab);
        EXPECT_EQ (user->getTable().getTable().getRowHeight(), c.rowHeight) << c.w;
        EXPECT_EQ (user->getTree().getTree().getItemHeight(), c.rowHeight) << c.w;
        EXPECT_EQ (b.getRecentTab()->getTable().getTable().getRowHeight(), c.rowHeight) << c.w;
    }
}

// The first case has three 20-pixel rows at y 2, 24 and 46. Captions are 60 wide, and fields fill
// the rest of the left half (300 / 2 - 60 = 90). The description starts 2 past the fields at 152,
// is 148 wide, and is 100 - 4 = 96 high.
TEST (PresetInfoLayout, RowsCaptionColumnAndDescription)
{
    using R = juce::Rectangle<int>;
    const struct
    {
        int w, h, captionColumn;
        R captions[3], fields[3], description;
    } cases[] = {
        { 300,
          100,
          60,
          { { 0, 2, 60, 20 }, { 0, 24, 60, 20 }, { 0, 46, 60, 20 } },
          { { 60, 2, 90, 20 }, { 60, 24, 90, 20 }, { 60, 46, 90, 20 } },
          { 152, 2, 148, 96 } },
        // Too short for three rows, too narrow for the captions: everything shrinks, nothing is negative.
        { 41,
          10,
          100,
          { { 0, 2, 20, 6 }, { 0, 8, 20, 0 }, { 0, 8, 20, 0 } },
          { { 20, 2, 0, 6 }, { 20, 8, 0, 0 }, { 20, 8, 0, 0 } },
          { 22, 2, 19, 6 } },
        { 300,
          47,
          60,
          { { 0, 2, 60, 20 }, { 0, 24, 60, 20 }, { 0, 45, 60, 0 } },
          { { 60, 2, 90, 20 }, { 60, 24, 90, 20 }, { 60, 45, 90, 0 } },
          { 152, 2, 148, 43 } },
    };

    for (const auto& c : cases)
    {
        // At 300 by 47, the third row would start at 46, but it is clipped to y 45 with height 0,
        // and the description is 47 - 4 = 43 high.
        const auto layout = halvex::PresetInfoComponent::computeLayout (c.w, c.h, c.captionColumn);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (layout.captions[i], c.captions[i]) << c.w << "x" << c.h << " row " << i;
            EXPECT_EQ (layout.fields[i], c.fields[i]) << c.w << "x" << c.h << " row " << i;
        }
        EXPECT_EQ (layout.description, c.description) << c.w << "x" << c.h;
    }
}
