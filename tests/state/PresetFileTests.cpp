// Preset files on disk: the exact bytes written, listing, loading with undo, the recent list,
// the default preset, renaming and saving (with the refusals that protect other files), and
// the clipboard form.
#include "tests/state/StateTestSupport.h"
#include "tests/support/AllocationGuard.h"

#include <sys/stat.h>
#include <thread>

namespace
{
using Manager = halvex::PresetFileManager;

class PresetFiles : public StateTest
{
protected:
    std::unique_ptr<VelmoraProcessor> p = makeInstance();
    Manager& manager() { return *p->getPresetManager(); }

    // Files written after construction need a fresh listing.
    void rescanFactory() { p = makeInstance(); }
};

TEST_F (PresetFiles, SavedFileMatchesTheStoredBytes)
{
    ProcessorHarness::set (*p, "Mode", 2.0f);
    ProcessorHarness::set (*p, "Mix", 70.0f);
    ProcessorHarness::set (*p, "Lowpass", 8000.0f);
    // The author and description are stored in the file, so the byte comparison covers them.
    manager().setAuthor ("Quarno Sound Team");
    // The "&" in this text must be escaped in the XML, so the comparison covers escaping as well.
    manager().setDescription ("Wide detuned doubling for clean arpeggios & pads, with a short echo behind it.");

    // The "Keys/" part places the file in a Keys bank folder under the user presets.
    const auto file = presetFile (userPresets(), "Keys/Glass Pad");
    ASSERT_TRUE (manager().savePreset (file));

    const juce::File expected (VELMORA_TEST_FIXTURES "/state/glass-pad.qopreset");
    juce::MemoryBlock written, stored;
    file.loadFileAsData (written);
    expected.loadFileAsData (stored);
    // On a mismatch, the message shows the text that was actually written.
    EXPECT_EQ (written, stored) << file.loadFileAsString();

    EXPECT_EQ (manager().getCurrentPreset(), file.getFullPathName());
    EXPECT_FALSE (manager().isModified());
    EXPECT_TRUE (manager().getUserFiles().contains (file.getFullPathName()));
}

TEST_F (PresetFiles, ListsValidPresetsRecursivelyInNaturalOrder)
{
    const auto f = factoryPresets();
    // These names cover top-level files, banks and a sub-bank.
    for (auto name : { "Bank 10/b", "Bank 2/a", "x10", "x9", "Bank 2/Sub/c" })
        writePreset (presetFile (f, name), "Mix=10");

    // Each of the following must be left out of the listing: a hidden file, a file in a hidden
    // bank, a preset for another product, a wrong extension, and an unfinished XML file.
    writePreset (presetFile (f, ".hidden"), "Mix=10");
    writePreset (presetFile (f, ".HiddenBank/d"), "Mix=10");
    writePreset (presetFile (f, "foreign"), "Mix=10", "OtherProduct");
    writePreset (f.getChildFile ("wrong.xml"), "Mix=10");
    presetFile (f, "garbage").replaceWithText ("<Velmora");
    rescanFactory();

    juce::StringArray names;
    // Each listed path is reduced to its path relative to the factory folder, minus the extension.
    for (const auto& path : manager().getFactoryFiles())
        names.add (juce::File (path).getRelativePathFrom (f).dropLastCharacters (juce::String (halvex::presetFileExtension).length()));

    // Natural order puts "Bank 2" before "Bank 10", "x9" before "x10", and "Bank 2/a" before "Bank
    // 2/Sub/c".
    EXPECT_EQ (names.joinIntoString ("|"), "Bank 2/a|Bank 2/Sub/c|Bank 10/b|x9|x10");
    EXPECT_FALSE (manager().isValidPresetFile (presetFile (f, "foreign").getFullPathName()));
    // A relative path is never a valid preset file.
    EXPECT_FALSE (manager().isValidPresetFile (juce::String ("relative/path") + halvex::presetFileExtension));

    // The host sees the same files as programs: user ones first, then factory.
    writePreset (presetFile (userPresets(), "Mine"), "Mix=20");
    rescanFactory();
    // Five factory presets plus one user preset make six programs.
    EXPECT_EQ (p->getNumPrograms(), 6);
    EXPECT_EQ (p->getProgramName (0), "Mine");
    EXPECT_EQ (p->getProgramName (1), "a");
    // An index past the end gives an empty name.
    EXPECT_EQ (p->getProgramName (99), "");
}

// Listing sorts what it finds the way juce::File::NaturalFileComparator sorts full paths,
// however the names mix spaces, digits, leading zeros, letter case and banks.
TEST_F (PresetFiles, ListingKeepsTheNaturalOrderOfFullPaths)
{
    // Each pattern's percent sign is replaced by i/3. Indices that share a pattern differ by 12,
    // so their numbers differ by 4, and all 240 names are distinct. The "Bank" patterns spread the
    // files across folders.
    const char* const patterns[] = { "Preset %", "preset %",   " lead %",  "Lead  %", "0%", "00%", "a%b", "Pad-%", "\xc3\x9cn\xc3\xaf %",
                                     "Bank %/x", "Bank 0%/ y", "bank %/Z%" };
    for (int i = 0; i < 240; ++i)
    {
        const auto name = juce::String::fromUTF8 (patterns[i % std::size (patterns)]).replace ("%", juce::String (i / 3));
        writePreset (presetFile (userPresets(), name), "Mix=1");
    }
    rescanFactory();

    // The reference list is every non-hidden preset file under the user folder, found recursively.
    auto expected = userPresets().findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true,
                                                  juce::String ("*") + halvex::presetFileExtension);
    juce::File::NaturalFileComparator comparator (false);
    expected.sort (comparator);
    juce::StringArray expectedPaths;
    for (const auto& file : expected)
        expectedPaths.add (file.getFullPathName());

    // All 240 names became separate files.
    EXPECT_EQ (expectedPaths.size(), 240);
    EXPECT_EQ (manager().getUserFiles(), expectedPaths);
}

// Hosts read the count, every name and the current program when they open an instance; with
// a large library, copying the list for each answer took seconds. Answers come without a
// copy (no allocation) and follow saves, renames and rescans.
TEST_F (PresetFiles, HostProgramsFollowTheFilesWithoutCopyingTheList)
{
    for (auto name : { "Bank/B", "Bank/A10", "Bank/A9" })
        writePreset (presetFile (userPresets(), name), "Mix=1");
    writePreset (presetFile (factoryPresets(), "Factory"), "Mix=2");
    // Presets in this shared folder are listed after the factory ones.
    writePreset (presetFile (folders.shared().getChildFile ("DesignersPresets"), "Designed"), "Mix=3");
    rescanFactory();

    auto names = [this]
    {
        juce::StringArray list;
        for (int i = 0; i < p->getNumPrograms(); ++i)
            list.add (p->getProgramName (i));
        return list.joinIntoString ("|");
    };
    // User presets come first in natural order (A9 before A10), then the factory preset, then the
    // shared one.
    EXPECT_EQ (names(), "A9|A10|B|Factory|Designed");

    manager().loadPresetFile (presetFile (userPresets(), "Bank/B").getFullPathName(), nullptr);
    {
        const AllocationGuard guard;
        EXPECT_EQ (p->getNumPrograms(), 5);
        // B is the third user preset, so it has index 2.
        EXPECT_EQ (p->getCurrentProgram(), 2);
        EXPECT_EQ (guard.count(), 0);
    }

    // Saving by folder and name makes A1 current, and it sorts first, so the current program
    // becomes 0.
    ASSERT_TRUE (manager().savePreset (userPresets().getChildFile ("Bank"), "A1"));
    EXPECT_EQ (names(), "A1|A9|A10|B|Factory|Designed");
    EXPECT_EQ (p->getCurrentProgram(), 0);

    // Renaming A1 to C moves it after B, and the current index follows it to 3.
    ASSERT_TRUE (manager().renamePreset (presetFile (userPresets(), "Bank/A1"), "C"));
    EXPECT_EQ (names(), "A9|A10|B|C|Factory|Designed");
    EXPECT_EQ (p->getCurrentProgram(), 3);

    writePreset (presetFile (userPresets(), "Another"), "Mix=4");
    // The rescan picks up the new top-level file, which sorts ahead of the Bank folder.
    manager().rescanUserPresets();
    EXPECT_EQ (names(), "Another|A9|A10|B|C|Factory|Designed");
    // The program list holds full paths in the same order as the names.
    EXPECT_EQ (p->getProgramList()[0], presetFile (userPresets(), "Another").getFullPathName());
}

TEST_F (PresetFiles, SpecialFilesNamedLikePresetsAreSkippedWithoutOpeningThem)
{
    // Opening a FIFO blocks until a writer appears: the scan must never try.
    userPresets().createDirectory();
    const auto fifo = presetFile (userPresets(), "Pipe");
    // A FIFO named like a preset, readable and writable by its owner only.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    writePreset (presetFile (userPresets(), "Real"), "Mix=10");

    rescanFactory();
    // Only the real preset is listed.
    EXPECT_EQ (manager().getUserFiles().size(), 1);
    EXPECT_FALSE (manager().isValidPresetFile (fifo.getFullPathName()));
    manager().loadPresetFile (fifo.getFullPathName(), nullptr);
    // Loading the FIFO does nothing, and no preset becomes current.
    EXPECT_EQ (manager().getCurrentPreset(), "");
}

TEST_F (PresetFiles, UndoOfALoadRestoresValuesNameAndModifiedFlag)
{
    // Each preset sets Mix and Mode, so the undo checks can tell them apart.
    const auto a = writePreset (presetFile (userPresets(), "A"), "Mix=20 Mode=1");
    const auto b = writePreset (presetFile (userPresets(), "B"), "Mix=80 Mode=3");
    auto& undo = p->getUndoManager();

    manager().loadPresetFile (a.getFullPathName(), &undo);
    // Editing after the load marks A modified.
    ProcessorHarness::set (*p, "Mix", 33.0f);
    ASSERT_TRUE (manager().isModified());

    manager().loadPresetFile (b.getFullPathName(), &undo);
    EXPECT_EQ (manager().getCurrentPresetName(), "B");
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 80.0f);
    EXPECT_FALSE (manager().isModified());

    // Undo restores the state just before B was loaded: A's name, the edited Mix of 33, A's Mode
    // and the modified flag.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (manager().getCurrentPresetName(), "A");
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 33.0f);
    EXPECT_FLOAT_EQ (plain (*p, "Mode"), 1.0f);
    EXPECT_TRUE (manager().isModified());

    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (manager().getCurrentPresetName(), "B");
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 80.0f);

    // Undoing the very first load leaves no preset current rather than a name over old values.
    ASSERT_TRUE (undo.undo());
    // Two undo steps from B lead back past the load of A: no preset is current and Mix is back at
    // its default of 50.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (manager().getCurrentPreset(), "");
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 50.0f);
}

TEST_F (PresetFiles, ReloadingTheCurrentPresetOnlyWhenModified)
{
    const auto a = writePreset (presetFile (userPresets(), "A"), "Mix=20");
    auto& undo = p->getUndoManager();

    manager().loadPresetFile (a.getFullPathName(), &undo);
    const auto steps = undo.getNumActionsInCurrentTransaction();
    undo.beginNewTransaction();
    // Reloading the current, unmodified preset records nothing, so the fresh transaction stays
    // empty. steps is printed only if this fails.
    manager().loadPresetFile (a.getFullPathName(), &undo);
    EXPECT_FALSE (undo.canRedo());
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 0) << steps;

    ProcessorHarness::set (*p, "Mix", 90.0f);
    // Once the preset is modified, a reload does apply the file again and clears the flag.
    manager().loadPresetFile (a.getFullPathName(), nullptr);
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 20.0f);
    EXPECT_FALSE (manager().isModified());
}

TEST_F (PresetFiles, RecentListKeepsTheTenNewestWithoutDuplicates)
{
    juce::StringArray paths;
    // Eleven presets, P0 to P10, each with its own Mix value.
    for (int i = 0; i < 11; ++i)
        paths.add (writePreset (presetFile (userPresets(), "P" + juce::String (i)), "Mix=" + juce::String (i)).getFullPathName());

    for (const auto& path : paths)
        manager().loadPresetFile (path, nullptr);
    // Loading P5 a second time moves it to the front instead of adding a duplicate.
    manager().loadPresetFile (paths[5], nullptr);

    // The list runs newest first. With 11 distinct files loaded, P0, the oldest, falls off the
    // ten-entry list.
    juce::StringArray expected { paths[5], paths[10], paths[9], paths[8], paths[7], paths[6], paths[4], paths[3], paths[2], paths[1] };
    EXPECT_EQ (manager().getRecentFiles(), expected);

    // Stored in the preferences, so the next instance starts with the same list.
    p.reset();
    p = makeInstance();
    EXPECT_EQ (manager().getRecentFiles(), expected);
}

TEST_F (PresetFiles, EveryNewInstanceStartsWithTheDefaultPreset)
{
    const auto a = writePreset (presetFile (userPresets(), "Start"), "Mix=12 Mode=2");
    // The default is kept with the instance's stored settings, so every later instance loads it on
    // start.
    manager().setDefaultPreset (a.getFullPathName());
    p.reset();

    const auto next = makeInstance();
    EXPECT_EQ (next->getPresetManager()->getCurrentPresetName(), "Start");
    EXPECT_FLOAT_EQ (plain (*next, "Mix"), 12.0f);
}

TEST_F (PresetFiles, RenameRefusesAnythingThatWouldLoseOrMoveAFile)
{
    const auto factory = writePreset (presetFile (factoryPresets(), "F"), "Mix=1");
    const auto mine = writePreset (presetFile (userPresets(), "Bank/Mine"), "Mix=2");
    const auto other = writePreset (presetFile (userPresets(), "Bank/Other"), "Mix=3");
    rescanFactory();
    const auto otherBytes = other.loadFileAsString();

    // A factory preset cannot be renamed.
    EXPECT_FALSE (manager().renamePreset (factory, "G"));
    EXPECT_TRUE (factory.existsAsFile());

    // Each of these is refused: the name of an existing file (which would be overwritten), an
    // empty name, a hidden name, a path out of the folder, and a path into a subfolder.
    for (auto bad : { "Other", "", ".hidden", "../Escaped", "Sub/Name" })
    {
        SCOPED_TRACE (bad);
        EXPECT_FALSE (manager().renamePreset (mine, bad));
        EXPECT_TRUE (mine.existsAsFile());
    }
    // The other preset's bytes are untouched, so it was never overwritten.
    EXPECT_EQ (other.loadFileAsString(), otherBytes);
    // Still exactly the two user files; nothing was created or moved.
    EXPECT_EQ (userPresets().findChildFiles (juce::File::findFiles, true, "*").size(), 2);
}

// Whichever way a preset gets its name, one rule decides: refused only when empty, hidden or
// leading out of its folder.
TEST_F (PresetFiles, SaveAndRenameAcceptTheSameNames)
{
    struct Case
    {
        const char* name;
        bool accepted;
    };
    // Punctuation, quotes, angle brackets, colons, non-ASCII letters and a leading space are all
    // accepted. Names that are empty or blank, start with a dot, or hold a forward or backward
    // slash are refused.
    const Case cases[] {
        { "Lead #2", true },
        { "Pad, warm", true },
        { "what?", true },
        { "x:y", true },
        { "50% \"wet\" & <dry>", true },
        { "Gr\xc3\xb6\xc3\x9f"
          "e;*|",
          true },
        { " Leading space", true },
        { "", false },
        { "   ", false },
        { ".hidden", false },
        { "..", false },
        { "../Escaped", false },
        { "Sub/Name", false },
        { "a\\b", false },
        { "/absolute", false },
    };
    const auto bank = userPresets().getChildFile ("Bank");

    for (const auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name);
        SCOPED_TRACE (name);
        // The static name check must agree with what save and rename actually do.
        EXPECT_EQ (Manager::isValidPresetName (name), c.accepted);

        EXPECT_EQ (manager().savePreset (bank, name), c.accepted);
        if (c.accepted)
        {
            // The delete succeeds only if the file landed at the expected path, and it clears the
            // bank for the rename below.
            EXPECT_TRUE (presetFile (bank, name).deleteFile());
        }

        // A fresh Original is written for each case.
        const auto original = writePreset (presetFile (bank, "Original"), "Mix=5");
        EXPECT_EQ (manager().renamePreset (original, name), c.accepted);
        // An accepted rename moves the file away; a refused one leaves it in place.
        EXPECT_NE (original.existsAsFile(), c.accepted);
        if (c.accepted)
        {
            EXPECT_TRUE (presetFile (bank, name).deleteFile());
        }

        // Nothing was written anywhere else.
        EXPECT_EQ (folders.getRoot().findChildFiles (juce::File::findFiles, true, juce::String ("*") + halvex::presetFileExtension).size(),
                   c.accepted ? 0 : 1);
        // Leaves the bank empty for the next case.
        original.deleteFile();
    }
}

TEST_F (PresetFiles, RenamingTheCurrentPresetKeepsItCurrent)
{
    const auto mine = writePreset (presetFile (userPresets(), "Bank/Mine"), "Mix=2");
    rescanFactory();
    manager().loadPresetFile (mine.getFullPathName(), nullptr);
    RecordingPresetListener listener;
    manager().addListener (&listener);

    ASSERT_TRUE (manager().renamePreset (mine, "Yours"));
    const auto renamed = presetFile (userPresets(), "Bank/Yours");
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_FALSE (mine.exists());
    // The renamed preset stays current under its new path.
    EXPECT_EQ (manager().getCurrentPreset(), renamed.getFullPathName());
    EXPECT_EQ (manager().getRecentFiles()[0], renamed.getFullPathName());
    // The recent list swaps the old path for the new one instead of keeping both.
    EXPECT_FALSE (manager().getRecentFiles().contains (mine.getFullPathName()));
    // Listeners hear the rename with the old and new names.
    EXPECT_TRUE (listener.events.contains ("renamed Mine Yours"));
    manager().removeListener (&listener);
}

TEST_F (PresetFiles, SavingRefusesAnEmptyNameAndReplacesAnExistingFile)
{
    for (auto name : { "", "   ", ".hidden" })
    {
        SCOPED_TRACE (name);
        // Saving to a path whose name is empty, blank or hidden is refused.
        EXPECT_FALSE (manager().savePreset (presetFile (userPresets(), name)));
    }
    // The refused saves created no files at all.
    EXPECT_TRUE (userPresets().findChildFiles (juce::File::findFiles, true, "*").isEmpty());

    const auto target = writePreset (presetFile (userPresets(), "Same"), "Mix=1");
    ProcessorHarness::set (*p, "Mix", 64.0f);
    // Saving over an existing file succeeds and makes that file current and unmodified.
    ASSERT_TRUE (manager().savePreset (target));
    EXPECT_EQ (manager().getCurrentPreset(), target.getFullPathName());
    EXPECT_FALSE (manager().isModified());

    const auto reread = halvex::SafeXml::parseFile (target);
    ASSERT_NE (reread, nullptr);
    // The file is read back independently and must hold the new plain Mix value.
    EXPECT_DOUBLE_EQ (reread->getChildByName ("PARAMS")->getDoubleAttribute ("Mix"), 64.0);
}

TEST_F (PresetFiles, ClipboardTextIsOneLineAndPastesIntoTheCurrentPreset)
{
    const auto a = writePreset (presetFile (userPresets(), "A"), "Mix=20");
    manager().loadPresetFile (a.getFullPathName(), nullptr);
    ProcessorHarness::set (*p, "Mode", 3.0f);
    manager().setAuthor ("Someone");

    const auto text = manager().getStateAsClipboardText();
    // The clipboard text contains no line breaks.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // It starts with the root element, carrying the author, followed directly by PARAMS.
    EXPECT_TRUE (text.startsWith ("<Velmora author=\"Someone\"><PARAMS ")) << text;

    const auto other = makeInstance();
    auto& otherManager = *other->getPresetManager();
    const auto b = writePreset (presetFile (userPresets(), "B"), "Mix=90");
    otherManager.loadPresetFile (b.getFullPathName(), nullptr);

    // Pasting applies the values and the author, but B stays the current preset, now marked
    // modified.
    ASSERT_TRUE (otherManager.loadStateFromClipboardText (text));
    EXPECT_FLOAT_EQ (plain (*other, "Mix"), 20.0f);
    EXPECT_FLOAT_EQ (plain (*other, "Mode"), 3.0f);
    EXPECT_EQ (otherManager.getCurrentPresetName(), "B");
    EXPECT_TRUE (otherManager.isModified());
    EXPECT_EQ (otherManager.getAuthor(), "Someone");

    // Text that is not a valid state is refused, and the values stay as they were.
    EXPECT_FALSE (otherManager.loadStateFromClipboardText ("not xml at all"));
    EXPECT_FLOAT_EQ (plain (*other, "Mix"), 20.0f);
}

TEST_F (PresetFiles, CopyAndPasteGoThroughTheSystemClipboard)
{
    // Skipped when no display is available.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the system clipboard needs a display (the test command runs under Xvfb)";

    ProcessorHarness::set (*p, "Mix", 27.0f);
    manager().copyStateToClipboard();
    // Copying puts exactly the clipboard-text form on the system clipboard.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), manager().getStateAsClipboardText());

    const auto other = makeInstance();
    other->getPresetManager()->pasteStateFromClipboard();
    // Pasting into another instance brings over the copied Mix.
    EXPECT_FLOAT_EQ (plain (*other, "Mix"), 27.0f);
}

TEST_F (PresetFiles, ModifiedFlagRaisedOnTheAudioThreadIsAnnouncedOnTheMessageThread)
{
    const auto a = writePreset (presetFile (userPresets(), "A"), "Mix=20");
    manager().loadPresetFile (a.getFullPathName(), nullptr);
    RecordingPresetListener listener;
    manager().addListener (&listener);
    // Events from the load and from registering are cleared, so only the edit below counts.
    listener.events.clear();

    long allocations = -1;
    // This thread stands in for the audio thread; setting the value there must not allocate.
    std::thread automation (
        [this, &allocations]
        {
            const AllocationGuard guard;
            ProcessorHarness::set (*p, "Mix", 40.0f);
            allocations = guard.count();
        });
    automation.join();
    EXPECT_EQ (allocations, 0);

    // The flag is raised at once, but listeners have not yet been told.
    EXPECT_TRUE (manager().isModified());
    EXPECT_TRUE (listener.events.isEmpty());
    p->dispatchMessageThreadWork();
    // Dispatching on the message thread delivers exactly one "modified" announcement.
    EXPECT_EQ (listener.events.joinIntoString (","), "modified");
    manager().removeListener (&listener);
}

TEST_F (PresetFiles, MenuItemsFollowThePathList)
{
    const auto f = factoryPresets();
    writePreset (presetFile (f, "Keys/k2"), "Mix=1");
    writePreset (presetFile (f, "Keys/k10"), "Mix=1");
    writePreset (presetFile (f, "Init"), "Mix=1");
    // An empty bank folder must not show up in the menu.
    f.getChildFile ("Empty Bank").createDirectory();

    juce::PopupMenu menu;
    juce::StringArray paths;
    // Item ids start at 100 and each preset takes one, so three presets leave the counter at 103.
    int id = 100;
    manager().fillPresetsMenu (menu, f, id, paths);

    EXPECT_EQ (id, 103);
    ASSERT_EQ (paths.size(), 3);
    // The collected paths put Init first, then the Keys bank in natural order, k2 before k10.
    EXPECT_EQ (paths[0], presetFile (f, "Init").getFullPathName());
    EXPECT_EQ (paths[1], presetFile (f, "Keys/k2").getFullPathName());
    EXPECT_EQ (paths[2], presetFile (f, "Keys/k10").getFullPathName());
    EXPECT_EQ (menu.getNumItems(), 2); // the "Keys" submenu and "Init"; the empty bank is left out
}

} // namespace
