// The browser and save windows as the editor builds them: their contents over the right file
// managers, saving and loading through them on a whole editor, and the tab depth they follow.
#include "halvex/editor/PluginWindowsHolder.h"
#include "halvex/windows/NonModalTopWindow.h"
#include "halvex/windows/PresetsBrowser.h"
#include "halvex/windows/SavePresetComponent.h"
#include "tests/editor/EditorFixture.h"

using halvex::PresetsBrowserTabbedComponent;
using halvex::SavePresetComponent;

namespace
{
// Each test opens a whole editor in a large user area so that its preset windows can be shown at
// full size.
struct PresetWindowsInHolder : EditorFixture
{
    void SetUp() override
    {
        userArea = { 0, 0, 4000, 3000 };
        open();
    }

    halvex::PluginWindowsHolder& holder() { return editor->getWindowsHolder(); }

    // Pumps up to 800 rounds of 5 ms, about four seconds, and returns the final evaluation so a
    // condition that becomes true on the last round still passes.
    static bool pumpUntil (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 800 && ! condition(); ++i)
            pumpMessages (5);
        return condition();
    }

    // Returns nullptr when the content is not a tabbed component, which the callers assert
    // against.
    juce::TabbedComponent* browserTabs (juce::Component& c) { return dynamic_cast<juce::TabbedComponent*> (&c); }
};
} // namespace

TEST_F (PresetWindowsInHolder, ContentsWorkOnTheirOwnFileManagers)
{
    auto& h = holder();
    // Cast to the concrete types so a wrong kind of content fails as a null pointer rather than
    // later.
    auto* save = dynamic_cast<SavePresetComponent*> (&h.getSaveContent());
    auto* midiSave = dynamic_cast<SavePresetComponent*> (&h.getMidiSaveContent());
    auto* browser = dynamic_cast<PresetsBrowserTabbedComponent*> (&h.getBrowserContent());
    auto* midiBrowser = dynamic_cast<PresetsBrowserTabbedComponent*> (&h.getMidiBrowserContent());
    ASSERT_NE (save, nullptr);
    ASSERT_NE (midiSave, nullptr);
    ASSERT_NE (browser, nullptr);
    ASSERT_NE (midiBrowser, nullptr);

    EXPECT_EQ (save->getTree().getRoot(), processor->getPresetManager()->getUserFolder());
    EXPECT_EQ (midiSave->getTree().getRoot(), processor->getMidiPresetManager()->getUserFolder());
    // The icon folder style tells the two trees apart: 2 for the main presets, 3 for MIDI
    // mappings.
    EXPECT_EQ ((int) save->getTree().getTree().getProperties()["iconFolderStyle"], 2);
    EXPECT_EQ ((int) midiSave->getTree().getTree().getProperties()["iconFolderStyle"], 3);

    // A fresh install: no bank holds a preset yet, so only the recent lists show. The MIDI
    // browser never has factory tabs.
    EXPECT_EQ (browser->getTabNames().joinIntoString (" "), "recent");
    EXPECT_EQ (midiBrowser->getTabNames().joinIntoString (" "), "recent");
    // A negative index means the MIDI browser has no factory tab at all.
    EXPECT_LT (midiBrowser->getTabIndexFor (PresetsBrowserTabbedComponent::factoryTab), 0);
}

TEST_F (PresetWindowsInHolder, SavingThroughTheWindowWritesTheFileAndClosesIt)
{
    auto& h = holder();
    auto& form = dynamic_cast<SavePresetComponent&> (h.getSaveContent());
    h.showSaveWindow();
    ASSERT_TRUE (h.getSaveWindow().isVisible());

    // A fresh install: the first bank is made in the user folder.
    form.getNewBankButton().triggerClick();
    pumpMessages (20);
    // Passing false sets the text without sending a change notification.
    form.getCreateBankPanel().getEditor().setText ("Live", false);
    form.getCreateBankPanel().getCreateButton().triggerClick();
    const auto bank = processor->getPresetManager()->getUserFolder().getChildFile ("Live");
    // The new bank is created asynchronously; the form must select it before a preset can be saved
    // into it.
    ASSERT_TRUE (pumpUntil ([&] { return form.getTree().getSelectedFile() == bank; }));

    form.getNameEditor().setText ("Keys", false);
    form.getAuthorEditor().setText ("Sam", false);
    form.getSaveButton().triggerClick();
    pumpMessages (20);

    // The saved file is the name plus the manager's extension inside the selected bank.
    const auto file = bank.getChildFile ("Keys" + processor->getPresetManager()->getExtension());
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (h.getSaveWindow().isVisible());
    // Saving also makes the file the current preset and records the author typed in the form.
    EXPECT_EQ (processor->getPresetManager()->getCurrentPreset(), file.getFullPathName());
    EXPECT_EQ (processor->getPresetManager()->getAuthor(), "Sam");

    // The browser shows the user tab for the first user preset.
    auto& browser = dynamic_cast<PresetsBrowserTabbedComponent&> (h.getBrowserContent());
    // The user tab only appears once the browser has rescanned after the first user preset.
    ASSERT_TRUE (pumpUntil ([&] { return browser.getDirectoryTab (PresetsBrowserTabbedComponent::userTab) != nullptr; }));

    // Cancel closes without writing; the next opening starts on the form.
    h.showSaveWindow();
    // Leaving the form in replace mode and hiding the window must not carry over: reopening resets
    // it to the form.
    form.setMode (SavePresetComponent::replaceMode);
    h.getSaveWindow().setVisible (false);
    h.showSaveWindow();
    EXPECT_EQ (form.getMode(), SavePresetComponent::formMode);
    form.getCancelButton().triggerClick();
    pumpMessages (20);
    EXPECT_FALSE (h.getSaveWindow().isVisible());
}

TEST_F (PresetWindowsInHolder, ABrowserClickLoadsIntoTheHostStateAsOneUndoStep)
{
    auto& presets = *processor->getPresetManager();
    const auto bank = presets.getUserFolder().getChildFile ("Bank");
    // Two presets saved in order, so the recent list shows Two first and One second.
    ASSERT_TRUE (presets.savePreset (bank, "One"));
    ASSERT_TRUE (presets.savePreset (bank, "Two"));
    const auto one = bank.getChildFile ("One" + presets.getExtension());

    auto& h = holder();
    h.showBrowserWindow();
    auto& browser = dynamic_cast<PresetsBrowserTabbedComponent&> (h.getBrowserContent());
    auto* recent = browser.getRecentTab();
    ASSERT_NE (recent, nullptr);
    auto& table = recent->getTable();
    ASSERT_EQ (table.getModel().getRows().size(), 2); // newest first: Two, One
    // Cleared so the only undoable step left is the load triggered below.
    processor->getUndoManager().clearUndoHistory();

    // Row 1 is One, since the list is newest first.
    table.getTable().selectRow (1);
    // Return on a selected row loads it, and the key press must be reported as handled.
    EXPECT_TRUE (table.getTable().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (presets.getCurrentPreset(), one.getFullPathName());

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    // The saved host state must name the loaded file, proving the load went through the host
    // state.
    EXPECT_TRUE (xml->toString().contains ("One" + presets.getExtension())) << "the host state references the loaded file";

    // One undo reverses the whole load, so the current preset is no longer One.
    EXPECT_TRUE (processor->getUndoManager().undo());
    EXPECT_NE (presets.getCurrentPreset(), one.getFullPathName());
}

TEST_F (PresetWindowsInHolder, BrowsersFollowTheTabDepth)
{
    auto& h = holder();
    // With a scale of 0.06 and an editor height of 400, the expected depth is 0.06 × 400 = 24.
    h.tabDepthScale = 0.06f;
    editor->setSize (1200, 400);
    // Messages are pumped so the resize reaches the windows holder and its browsers.
    pumpMessages (20);

    for (auto* content : { &h.getBrowserContent(), &h.getMidiBrowserContent() })
    {
        auto* tabs = browserTabs (*content);
        ASSERT_NE (tabs, nullptr);
        EXPECT_EQ (tabs->getTabBarDepth(), 24);
    }
}

TEST_F (PresetWindowsInHolder, TheMidiSaveWindowWritesAMappingPresetThatItsBrowserLists)
{
    auto& h = holder();
    auto& midi = *processor->getMidiPresetManager();
    auto& form = dynamic_cast<SavePresetComponent&> (h.getMidiSaveContent());
    h.showMidiSaveWindow();
    ASSERT_TRUE (h.getMidiSaveWindow().isVisible());

    form.getNewBankButton().triggerClick();
    pumpMessages (20);
    form.getCreateBankPanel().getEditor().setText ("Controllers", false);
    form.getCreateBankPanel().getCreateButton().triggerClick();
    const auto bank = midi.getUserFolder().getChildFile ("Controllers");
    // The MIDI form creates its bank under the MIDI manager's user folder, not the main one.
    ASSERT_TRUE (pumpUntil ([&] { return form.getTree().getSelectedFile() == bank; }));

    form.getNameEditor().setText ("Knobs", false);
    form.getSaveButton().triggerClick();
    pumpMessages (20);

    const auto file = bank.getChildFile ("Knobs" + midi.getExtension());
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (h.getMidiSaveWindow().isVisible());
    // The file must be valid for the MIDI manager and absent from the main manager's user files,
    // so the two managers stay apart.
    EXPECT_TRUE (midi.isValidPresetFile (file));
    EXPECT_FALSE (processor->getPresetManager()->getUserFiles().contains (file.getFullPathName()));

    auto& browser = dynamic_cast<PresetsBrowserTabbedComponent&> (h.getMidiBrowserContent());
    ASSERT_TRUE (pumpUntil ([&] { return browser.getDirectoryTab (PresetsBrowserTabbedComponent::userTab) != nullptr; }));
    // After the first mapping preset, the MIDI browser shows the user tab ahead of recent and
    // still no factory tab.
    EXPECT_EQ (browser.getTabNames().joinIntoString (" "), "user recent");
}
