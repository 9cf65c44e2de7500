// The save-preset form, its replace question and no-bank notice, and the create-bank panel:
// their layout, what ends up on disk, and the refusals and failures said in the window.
#include "tests/editor/PresetWindowsFixture.h"

#include "halvex/lookandfeel/HalvexLookAndFeel.h"
#include "halvex/windows/PresetsBrowser.h"
#include "halvex/windows/SavePresetComponent.h"

#include <unistd.h>

using halvex::SavePresetComponent;

namespace
{
// Records every file the form reports as saved and counts cancels, so tests can check that a
// refusal or failure reported nothing.
struct Outcome : halvex::SavePresetComponentListener
{
    juce::Array<juce::File> saved;
    int cancelled = 0;
    void presetSaved (SavePresetComponent&, const juce::File& f) override { saved.add (f); }
    void saveCancelled (SavePresetComponent&) override { ++cancelled; }
};

// Lists every file and folder under the root by its relative path, sorted with case counted. Tests
// compare two such lists to prove a refused action left the disk unchanged.
juce::StringArray treeOf (const juce::File& root)
{
    juce::StringArray out;
    for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true))
        if (! f.hasFileExtension ("settings")) // the preferences, written in the background
            out.add (f.getRelativePathFrom (root));
    out.sort (false);
    return out;
}
} // namespace

// Fixture that builds one save form over the fixture's preset manager and listens to it through
// outcome.
struct SavePreset : PresetWindowsFixture
{
    juce::SharedResourcePointer<halvex::HalvexLookAndFeel> lookAndFeel;
    std::unique_ptr<SavePresetComponent> form;
    Outcome outcome;

    // The defaults, 450 by 300, match the first layout case. Reassigning the pointer destroys any
    // earlier form once the new one is built.
    SavePresetComponent& open (int w = 450, int h = 300)
    {
        form = std::make_unique<SavePresetComponent> (manager(), 2);
        form->setLookAndFeel (&lookAndFeel.getObject());
        form->addListener (&outcome);
        form->setSize (w, h);
        return *form;
    }

    // The form is destroyed before the fixture's own teardown, since it was built on the fixture's
    // manager.
    void TearDown() override
    {
        form.reset();
        PresetWindowsFixture::TearDown();
    }

    // The tree selects the folder through the message loop, so the helper waits for it. A failed
    // ASSERT here only leaves this helper, and the calling test goes on.
    void selectBank (const juce::File& folder)
    {
        form->getTree().selectDeeply (folder);
        ASSERT_TRUE (pumpUntil ([&] { return form->getTree().getSelectedFile() == folder; })) << folder.getFullPathName();
    }

    // triggerClick is asynchronous in JUCE, so messages are pumped to let the click and anything
    // it posts take effect before the caller checks.
    void click (juce::Button& b)
    {
        b.triggerClick();
        pumpMessages (20);
    }

    // The name is set without a change message, so only the save button's click acts on it.
    void saveAs (const juce::String& name)
    {
        form->getNameEditor().setText (name, false);
        click (form->getSaveButton());
    }
};

// In the first case the margin is 8. Editors are (450 - 4 × 8) / 2 = 209 wide, and the second
// column starts at 8 + 209 + 16 = 233. At 300 by 200 the margin is 5, giving 140 and 155. Replace
// buttons sit the margin either side of the centre (225 ± 8, 150 ± 5), and the OK button is
// centred on it.
TEST_F (SavePreset, FacesFollowTheLayoutRules)
{
    const struct
    {
        int w, h;
        juce::Rectangle<int> nameCaption, authorCaption, bankCaption, descriptionCaption, nameEditor, authorEditor, tree, description;
        int buttonY, buttonH, saveRight, newBankX;
        juce::Rectangle<int> panel, exists, replaceQuestion;
        int questionButtonsY, replaceCancelRight, replaceX;
        juce::Rectangle<int> noBank, hint, ok;
    } cases[] = {
        { 450,
          300,
          { 5, 8, 209, 15 },
          { 230, 8, 209, 15 },
          { 5, 53, 209, 15 },
          { 230, 53, 209, 15 },
          { 8, 24, 209, 22 },
          { 233, 24, 209, 22 },
          { 8, 69, 209, 191 },
          { 233, 69, 209, 191 },
          268,
          24,
          442,
          8,
          { 0, 262, 450, 38 },
          { 0, 48, 450, 24 },
          { 0, 80, 450, 24 },
          150,
          217,
          233,
          { 10, 48, 440, 16 },
          { 40, 80, 370, 32 },
          { 195, 210, 60, 24 } },
        { 300,
          200,
          { 3, 5, 140, 9 },
          { 153, 5, 140, 9 },
          { 3, 34, 140, 9 },
          { 153, 34, 140, 9 },
          { 5, 15, 140, 15 },
          { 155, 15, 140, 15 },
          { 5, 44, 140, 132 },
          { 155, 44, 140, 132 },
          181,
          14,
          295,
          5,
          { 0, 175, 300, 25 },
          { 0, 32, 300, 16 },
          { 0, 53, 300, 16 },
          100,
          145,
          155,
          { 7, 32, 293, 11 },
          { 28, 53, 244, 22 },
          { 129, 140, 42, 16 } },
    };

    for (const auto& c : cases)
    {
        auto& f = open (c.w, c.h);
        const auto at = juce::String (c.w) + "x" + juce::String (c.h);
        EXPECT_EQ (f.getCaption (0).getBounds(), c.nameCaption) << at;
        EXPECT_EQ (f.getCaption (1).getBounds(), c.authorCaption) << at;
        EXPECT_EQ (f.getCaption (2).getBounds(), c.bankCaption) << at;
        EXPECT_EQ (f.getCaption (3).getBounds(), c.descriptionCaption) << at;
        EXPECT_EQ (f.getNameEditor().getBounds(), c.nameEditor) << at;
        EXPECT_EQ (f.getAuthorEditor().getBounds(), c.authorEditor) << at;
        EXPECT_EQ (f.getTree().getBounds(), c.tree) << at;
        EXPECT_EQ (f.getDescriptionEditor().getBounds(), c.description) << at;

        for (auto* b : { &f.getSaveButton(), &f.getCancelButton(), &f.getNewBankButton() })
        {
            EXPECT_EQ (b->getY(), c.buttonY) << at;
            EXPECT_EQ (b->getHeight(), c.buttonH) << at;
            EXPECT_GT (b->getWidth(), 0) << at;
        }
        EXPECT_EQ (f.getSaveButton().getRight(), c.saveRight) << at;
        // The gap between cancel and save is half the new-bank button's x: 4 at the larger size
        // and 2 at the smaller.
        EXPECT_EQ (f.getCancelButton().getRight(), f.getSaveButton().getX() - c.newBankX / 2) << at;
        EXPECT_EQ (f.getNewBankButton().getX(), c.newBankX) << at;
        EXPECT_EQ (f.getCreateBankBounds(), c.panel) << at;

        EXPECT_EQ (f.getMessage (0).getBounds(), c.exists) << at;
        EXPECT_EQ (f.getMessage (1).getBounds(), c.replaceQuestion) << at;
        for (auto* b : { &f.getReplaceCancelButton(), &f.getReplaceButton() })
        {
            EXPECT_EQ (b->getY(), c.questionButtonsY) << at;
            EXPECT_EQ (b->getHeight(), 26) << at;
        }
        EXPECT_EQ (f.getReplaceCancelButton().getRight(), c.replaceCancelRight) << at;
        EXPECT_EQ (f.getReplaceButton().getX(), c.replaceX) << at;
        EXPECT_EQ (f.getMessage (2).getBounds(), c.noBank) << at;
        EXPECT_EQ (f.getMessage (3).getBounds(), c.hint) << at;
        EXPECT_EQ (f.getOkButton().getBounds(), c.ok) << at;
    }

    // The panel's own rows at the form's 38-pixel height: c = 26, d = 5, y = 6.
    auto& panel = form->getCreateBankPanel();
    panel.setSize (450, 38);
    EXPECT_EQ (panel.getCancelButton().getRight(), 445);
    // Create sits 5 left of cancel, and the editor fills the space from x 5 up to 5 short of
    // create.
    EXPECT_EQ (panel.getCreateButton().getRight(), panel.getCancelButton().getX() - 5);
    EXPECT_EQ (panel.getEditor().getBounds(), juce::Rectangle<int> (5, 6, panel.getCreateButton().getX() - 10, 26));
    EXPECT_EQ (panel.getCancelButton().getBounds().getY(), 6);
}

TEST_F (SavePreset, NoBankShowsTheNoticeAndOkKeepsTheTexts)
{
    // The manager is built before the snapshot, so whatever it creates on disk is already in the
    // before list.
    manager();
    const auto before = treeOf (folders.getRoot());
    auto& f = open();
    f.getAuthorEditor().setText ("Ann", false);
    // No bank is selected, so saving turns the form into the no-bank notice and the editors are
    // hidden. Nothing is written.
    saveAs ("Kept");

    EXPECT_EQ (f.getMode(), SavePresetComponent::noBankMode);
    EXPECT_TRUE (f.getMessage (2).isVisible());
    EXPECT_FALSE (f.getNameEditor().isVisible());
    EXPECT_EQ (treeOf (folders.getRoot()).joinIntoString ("\n"), before.joinIntoString ("\n"));

    // OK returns to the form with the typed name and author kept, and no save is reported.
    click (f.getOkButton());
    EXPECT_EQ (f.getMode(), SavePresetComponent::formMode);
    EXPECT_TRUE (f.getNameEditor().isVisible());
    EXPECT_EQ (f.getNameEditor().getText(), "Kept");
    EXPECT_EQ (f.getAuthorEditor().getText(), "Ann");
    EXPECT_TRUE (outcome.saved.isEmpty());
}

TEST_F (SavePreset, SameNameAsksAndOnlyReplaceOverwrites)
{
    const auto bank = userPresets().getChildFile ("Mine");
    bank.createDirectory();
    auto& f = open();
    selectBank (bank);

    f.getAuthorEditor().setText ("first", false);
    // The first save of Pad goes through at once and reports the file. Its bytes are kept to prove
    // that a cancelled replace writes nothing.
    saveAs ("Pad");
    const auto file = presetFile (bank, "Pad");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (outcome.saved, juce::Array<juce::File> { file });
    const auto firstBytes = file.loadFileAsString();

    f.getAuthorEditor().setText ("second", false);
    // The same name again brings up the replace question instead of writing.
    saveAs ("Pad");
    EXPECT_EQ (f.getMode(), SavePresetComponent::replaceMode);
    EXPECT_TRUE (f.getMessage (1).isVisible());

    click (f.getReplaceCancelButton());
    EXPECT_EQ (f.getMode(), SavePresetComponent::formMode);
    EXPECT_EQ (file.loadFileAsString(), firstBytes);
    EXPECT_EQ (outcome.saved.size(), 1);

    // The question is asked about Pad, and the name is then changed to Other. Replace still writes
    // Pad, with the author now in the form, and makes it the current preset. No Other file
    // appears.
    saveAs ("Pad");
    // The answer writes the file asked about, whatever the form says by then.
    f.getNameEditor().setText ("Other", false);
    click (f.getReplaceButton());
    EXPECT_FALSE (presetFile (bank, "Other").exists());
    juce::String author, description;
    ASSERT_TRUE (manager().readPresetDetails (file, author, description));
    EXPECT_EQ (author, "second");
    EXPECT_EQ (outcome.saved.size(), 2);
    EXPECT_EQ (manager().getCurrentPreset(), file.getFullPathName());
}

TEST_F (SavePreset, NamesThatEscapeOrVanishAreRefusedWithAReason)
{
    const auto bank = userPresets().getChildFile ("Mine");
    bank.createDirectory();
    auto& f = open();
    selectBank (bank);
    const auto before = treeOf (folders.getRoot());

    // Names with a path separator, a leading dot, an absolute path, or nothing but blanks are
    // refused. The form stays, a reason is shown and the disk is unchanged. A later valid name
    // clears the reason.
    for (const auto* name : { "../x", "a/b", "a\\b", "/tmp/absolute", ".", "..", ".hidden", "", "   " })
    {
        saveAs (name);
        EXPECT_EQ (f.getMode(), SavePresetComponent::formMode) << name;
        EXPECT_TRUE (f.getStatusLabel().isVisible()) << name;
        EXPECT_TRUE (f.getStatus().isNotEmpty()) << name;
        EXPECT_EQ (treeOf (folders.getRoot()), before) << name;
    }

    EXPECT_TRUE (outcome.saved.isEmpty());
    saveAs ("fine");
    EXPECT_TRUE (f.getStatus().isEmpty());
    EXPECT_TRUE (presetFile (bank, "fine").existsAsFile());
}

TEST_F (SavePreset, BankNamesThatEscapeAreRefusedAndTheOthersAreMadeAndSelected)
{
    const auto bank = userPresets().getChildFile ("Mine");
    bank.createDirectory();
    auto& f = open();
    selectBank (bank);

    const struct
    {
        const char* name;
        const char* made; // relative to the bank, or nullptr when nothing is made
        bool reason;
    } cases[] = {
        { ".", nullptr, true },    { "..", nullptr, true }, { "../x", nullptr, true }, // the slash goes, the leading dots stay
        { "", nullptr, false },                                                        // only hides the panel
        { "???", nullptr, false },                                                     // nothing legal left
        { "a/b", "ab", false },
    };

    for (const auto& c : cases)
    {
        // The snapshot is taken per case, because the last case adds a folder.
        const auto before = treeOf (folders.getRoot());
        click (f.getNewBankButton());
        ASSERT_TRUE (f.getCreateBankPanel().isVisible()) << c.name;
        f.getCreateBankPanel().getEditor().setText (c.name, false);
        click (f.getCreateBankPanel().getCreateButton());

        EXPECT_EQ (f.getStatus().isNotEmpty(), c.reason) << c.name;
        EXPECT_EQ (f.getCreateBankPanel().isVisible(), c.reason) << c.name;

        if (c.made == nullptr)
        {
            EXPECT_EQ (treeOf (folders.getRoot()), before) << c.name;
        }
        else
        {
            EXPECT_TRUE (bank.getChildFile (c.made).isDirectory()) << c.name;
            // The new folder becomes the tree's selection through the message loop, so the test
            // waits for it.
            EXPECT_TRUE (pumpUntil ([&] { return f.getTree().getSelectedFile() == bank.getChildFile (c.made); })) << c.name;
        }

        // The panel is hidden between cases, so each case starts by opening it with the button.
        f.hideCreateBank (false);
    }

    // The slide-out ends with the panel still hidden.
    click (f.getNewBankButton());
    click (f.getCreateBankPanel().getCancelButton());
    pumpMessages (300);
    EXPECT_FALSE (f.getCreateBankPanel().isVisible());
}

TEST_F (SavePreset, AFailedWriteIsSaidAndTheFormStays)
{
    const auto bank = userPresets().getChildFile ("Mine");
    bank.createDirectory();
    auto& f = open();
    selectBank (bank);

    // Too long for any file system: the write fails even for root.
    saveAs (juce::String::repeatedString ("n", 300));
    EXPECT_EQ (f.getMode(), SavePresetComponent::formMode);
    EXPECT_EQ (f.getStatus(), TRANS ("The preset could not be written."));
    EXPECT_TRUE (outcome.saved.isEmpty());

    if (::geteuid() != 0) // root writes into read-only folders
    {
        // The bank is made read-only, so the write itself fails. The failure is reported, no file
        // is left and no save is announced. The bank is made writable again before the next save.
        ASSERT_TRUE (bank.setReadOnly (true));
        saveAs ("locked");
        EXPECT_EQ (f.getStatus(), TRANS ("The preset could not be written."));
        EXPECT_FALSE (presetFile (bank, "locked").exists());
        EXPECT_TRUE (outcome.saved.isEmpty());
        bank.setReadOnly (false);
    }

    // After the failures, a plain save works and clears the status.
    saveAs ("works");
    EXPECT_TRUE (f.getStatus().isEmpty());
    EXPECT_EQ (outcome.saved, juce::Array<juce::File> { presetFile (bank, "works") });
}

TEST_F (SavePreset, AFreshInstallMakesItsFirstBankInTheUserFolder)
{
    manager();
    // The user root is deleted after the manager exists, as on an install that has no user folder
    // yet.
    userPresets().deleteRecursively();
    auto& f = open();

    click (f.getNewBankButton());
    ASSERT_TRUE (f.getCreateBankPanel().isVisible());
    // With no bank selected and no user folder, a new bank is made directly in the user root,
    // which the create step brings back.
    EXPECT_EQ (f.getNewBankParent(), userPresets());
    f.getCreateBankPanel().getEditor().setText ("My Bank", false);
    click (f.getCreateBankPanel().getCreateButton());

    const auto bank = userPresets().getChildFile ("My Bank");
    ASSERT_TRUE (bank.isDirectory());
    ASSERT_TRUE (pumpUntil ([&] { return f.getTree().getSelectedFile() == bank; }));

    saveAs ("First");
    EXPECT_TRUE (presetFile (bank, "First").existsAsFile());
    EXPECT_EQ (outcome.saved.size(), 1);

    // Cancel after a successful save is still reported, once.
    click (f.getCancelButton());
    EXPECT_EQ (outcome.cancelled, 1);
}
