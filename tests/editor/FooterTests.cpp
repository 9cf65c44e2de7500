/*
 * Tests the editor's footer bar through its public hooks. It checks the pure layout function,
 * clicks that a host would deliver at points computed from that layout, the MIDI menu's channel
 * and preset items, and MIDI learn mode. clickAt sends a synthetic left press and release to
 * whatever component the editor's hit test finds, so a test fails if a control is not where the
 * layout says. itemsOf flattens a popup menu into a map keyed by item ID, and ChannelCalls counts
 * channel-change notifications only. Fixture tests call open() before they touch the editor; the
 * last test writes its preset files before open(), so they exist when the editor is built.
 */
#include "halvex/editor/PluginFooterComponent.h"
#include "halvex/editor/PluginWindowsHolder.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/windows/AnimatedTabbedComponent.h"
#include "halvex/windows/NonModalTopWindow.h"
#include "tests/editor/EditorFixture.h"

using halvex::PluginFooterComponent;

namespace
{
// A left click as a host delivers it: at a position in the editor, to whatever is there.
void clickAt (juce::Component& editor, juce::Point<int> p)
{
    editor.setVisible (true); // hit testing finds visible components only
    // getComponentAt takes editor coordinates and returns the deepest visible child there, or null
    // when the point lies outside the editor.
    auto* target = editor.getComponentAt (p);
    // ASSERT_NE inside a void helper only returns from the helper; the failure is still recorded
    // for the calling test.
    ASSERT_NE (target, nullptr) << p.toString();
    // The MouseEvent positions must be in the target's own coordinate space, so the
    // editor-relative point is converted to the target's coordinates first.
    const auto local = target->getLocalPoint (&editor, p).toFloat();
    const auto now = juce::Time::getCurrentTime();
    // Press and release share position, time and a click count of 1; only the modifier keys differ
    // between them.
    auto event = [&] (juce::ModifierKeys mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, target,
                                 target, now, local, now, 1, false);
    };
    // The handlers are called directly rather than through the desktop's mouse dispatch, so no
    // native window or real mouse is needed.
    target->mouseDown (event (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    target->mouseUp (event ({}));
}

// Holds the three properties of a menu item that the tests compare.
struct MenuItem
{
    bool enabled, ticked;
    juce::String text;
};

// The iterator's second argument is true, so it also descends into submenus. Items with ID 0, such
// as separators and section headers, are skipped. A repeated ID keeps the last item seen.
std::map<int, MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::map<int, MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();
        if (item.itemID != 0)
            items[item.itemID] = { item.isEnabled, item.isTicked, item.text };
    }
    return items;
}

// Only ccMidiChannelChanged is counted; the other two overrides exist to satisfy the listener
// interface and do nothing.
struct ChannelCalls : halvex::PluginProcessor::Listener
{
    void midiEnabledChanged (halvex::PluginProcessor&, bool) override {}
    void midiProgramChangeEnabledChanged (halvex::PluginProcessor&, bool) override {}
    void ccMidiChannelChanged (halvex::PluginProcessor&, int) override { ++count; }
    int count = 0;
};
} // namespace

TEST (FooterLayout, FollowsTheFormulas)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> tooltip, preferences, freezer, midiToggle, midiMenu;
    };
    // In every case the tooltip is 70 percent of the width (630 of 900, 840 of 1200, 70 of 100).
    // It starts at y 1 and is one pixel shorter than the footer. A zero-sized footer collapses
    // every rectangle to an empty one at (0, 1).
    const Case cases[] = {
        // The worked example: 630 of tooltip, s = 20, g = 10, the menu button's 90 pixels end at 792.
        { 900, 30, { 0, 1, 630, 29 }, { 853, 5, 20, 20 }, { 832, 5, 20, 20 }, { 802, 5, 20, 20 }, { 702, 6, 90, 19 } },
        // The footer of a 1200 x 400 editor: s = 26, g = 13, R(6.5) = 6 (halves to even).
        { 1200, 40, { 0, 1, 840, 39 }, { 1147, 7, 26, 26 }, { 1120, 7, 26, 26 }, { 1081, 7, 26, 26 }, { 951, 7, 117, 27 } },
        // Too narrow: the slices shrink to nothing and the icons centre on what is left.
        { 100, 30, { 0, 1, 70, 29 }, { 62, 5, 20, 20 }, { 60, 5, 20, 20 }, { 60, 5, 20, 20 }, { 70, 6, 0, 19 } },
        { 0, 0, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        // computeLayout is static, so the formulas are checked without building a footer
        // component.
        const auto l = PluginFooterComponent::computeLayout (c.w, c.h);
        // Streaming the width names the failing case in each message.
        EXPECT_EQ (l.tooltip, c.tooltip) << c.w;
        EXPECT_EQ (l.preferences, c.preferences) << c.w;
        EXPECT_EQ (l.freezer, c.freezer) << c.w;
        EXPECT_EQ (l.midiToggle, c.midiToggle) << c.w;
        EXPECT_EQ (l.midiMenu, c.midiMenu) << c.w;
    }
}

// What an independent host does: clicks at positions computed from the layout rules on a
// 1200 x 400 editor, whose footer is the bottom 40 pixels.
TEST_F (EditorFixture, FooterClicksAtComputedPositions)
{
    open();
    editor->setSize (1200, 400);
    auto& footer = editor->getFooterBar();
    // The footer occupies the editor's bottom 40 pixels: y runs from 360 to 400 across the full
    // 1200 width.
    ASSERT_EQ (footer.getBounds(), juce::Rectangle<int> (0, 360, 1200, 40));
    // Shifts a footer-relative rectangle's centre down by 360 into editor coordinates. For
    // example, midiToggle (1081, 7, 26, 26) has centre (1094, 20), which becomes (1094, 380).
    const auto at = [] (juce::Rectangle<int> r) { return r.getCentre().translated (0, 360); };
    const auto l = PluginFooterComponent::computeLayout (1200, 40);

    // The MIDI menu button stays hidden while MIDI is off, which is the processor's state right
    // after open().
    EXPECT_FALSE (footer.getMidiMenuButton().isVisible());
    clickAt (*editor, at (l.midiToggle));
    // One click on the toggle switches both MIDI input and program-change handling on.
    EXPECT_TRUE (processor->isMidiEnabled.load());
    EXPECT_TRUE (processor->getMidiProgramChangeEnabled()) << "program changes switch with MIDI";
    EXPECT_TRUE (footer.getMidiMenuButton().isVisible());
    // The menu button appears at exactly the rectangle computeLayout gives for a 1200 x 40 footer.
    EXPECT_EQ (footer.getMidiMenuButton().getBounds(), l.midiMenu);
    // The toggle's tooltip names the action the next click will take.
    EXPECT_EQ (footer.getMidiToggle().getTooltip(), "Disable MIDI");

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // The processor stores its state as XML inside the binary block, so the flag can be read back
    // as an attribute.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->getBoolAttribute ("isMidiEnabled"));

    // The freezer and preferences windows open at their sizes for this editor: the freezer's
    // 300 x 280 is raised to its 300 x 300 minimum, the tabbed window is 420 x 300 on page 0.
    auto& windows = editor->getWindowsHolder();
    clickAt (*editor, at (l.freezer));
    ASSERT_TRUE (windows.getFreezerWindow().isVisible());
    EXPECT_EQ (windows.getFreezerWindow().getWidth(), 300);
    EXPECT_EQ (windows.getFreezerWindow().getHeight(), 300);
    windows.getFreezerWindow().closeButtonPressed();

    // Starting from page 1 shows that opening the window through the preferences icon resets it to
    // page 0, as checked below.
    windows.getTabbedComponent().setCurrentTabIndex (1);
    clickAt (*editor, at (l.preferences));
    ASSERT_TRUE (windows.getTabbedWindow().isVisible());
    EXPECT_EQ (windows.getTabbedWindow().getWidth(), 420);
    EXPECT_EQ (windows.getTabbedWindow().getHeight(), 300);
    EXPECT_EQ (windows.getTabbedComponent().getCurrentTabIndex(), 0);
    windows.getTabbedWindow().closeButtonPressed();

    // The MIDI menu's "Save as" and "Browse": the save window's 360 x 280 and the browser's
    // 540 x 280 are raised to their minimums.
    footer.handleMenuResult (PluginFooterComponent::saveAsItem);
    // handleMenuResult is called with the item ID directly, skipping the popup, because a modal
    // menu cannot be driven from a unit test.
    ASSERT_TRUE (windows.getMidiSaveWindow().isVisible());
    // 450 x 300 is the save window's minimum, taking over from the 360 x 280 it is opened with.
    EXPECT_EQ (windows.getMidiSaveWindow().getBounds().getWidth(), 450);
    EXPECT_EQ (windows.getMidiSaveWindow().getBounds().getHeight(), 300);
    windows.getMidiSaveWindow().closeButtonPressed();
    footer.handleMenuResult (PluginFooterComponent::browseItem);
    ASSERT_TRUE (windows.getMidiBrowserWindow().isVisible());
    // 600 x 300 is the browser's minimum, taking over from 540 x 280.
    EXPECT_EQ (windows.getMidiBrowserWindow().getBounds().getWidth(), 600);
    EXPECT_EQ (windows.getMidiBrowserWindow().getBounds().getHeight(), 300);
    windows.getMidiBrowserWindow().closeButtonPressed();

    // A second click on the same spot switches MIDI off again, and program changes and the menu
    // button follow it.
    clickAt (*editor, at (l.midiToggle));
    EXPECT_FALSE (processor->isMidiEnabled.load());
    EXPECT_FALSE (processor->getMidiProgramChangeEnabled());
    EXPECT_FALSE (footer.getMidiMenuButton().isVisible());
}

TEST_F (EditorFixture, FooterChannelMenu)
{
    open();
    auto& footer = editor->getFooterBar();
    ChannelCalls calls;
    processor->addProcessorListener (&calls);

    struct Case
    {
        int item, channel, notifications;
    };
    // The cases run in order against one processor, so each starts from the channel the previous
    // one left. Channel items are 1000 plus the channel, and 1000 means all channels (channel 0).
    const Case cases[] = {
        { 1016, 16, 1 },
        { 1016, 16, 0 }, // the channel already set: nothing changes, nobody hears
        { 1003, 3, 1 },
        { 1000, 0, 1 },
    };
    for (const auto& c : cases)
    {
        // The counter is reset per case so that each row's notification count stands on its own.
        calls.count = 0;
        footer.handleMenuResult (c.item);
        EXPECT_EQ (processor->getCcMidiChannel(), c.channel) << c.item;
        // The footer keeps its own copy of the channel, and it must match the processor's after
        // each menu pick.
        EXPECT_EQ (footer.getChannelFilter(), c.channel) << c.item;
        EXPECT_EQ (calls.count, c.notifications) << c.item;

        // The menu is rebuilt from current state; exactly one channel item, the one just picked,
        // may be ticked.
        const auto items = itemsOf (footer.getMidiMenu());
        for (int id = 1000; id <= 1016; ++id)
            EXPECT_EQ (items.at (id).ticked, id == c.item) << id;
    }
    // The listener is removed before the local ChannelCalls goes out of scope.
    processor->removeProcessorListener (&calls);

    const auto items = itemsOf (footer.getMidiMenu());
    EXPECT_EQ (items.at (1000).text, "All Channels");
    EXPECT_EQ (items.at (1016).text, "Channel 16");
    EXPECT_EQ (items.at (1).text, "MIDI Learn...");
    EXPECT_EQ (items.at (3).text, "Save as...");
    EXPECT_EQ (items.at (4).text, "Browse...");
    // Item 2 is the plain "Save" item; it stays disabled until a mapping preset is current.
    EXPECT_FALSE (items.at (2).enabled) << "no mapping preset loaded";
}

TEST_F (EditorFixture, FooterLearnModeBlinksAndSaysNothingCanBeLearned)
{
    open();
    editor->setSize (900, 300);
    auto& footer = editor->getFooterBar();
    // A child's bounds are relative to the footer, so adding the footer's position gives editor
    // coordinates, as clickAt needs.
    const auto at = [&] (juce::Component& c) { return c.getBounds().getCentre() + footer.getPosition(); };
    clickAt (*editor, at (footer.getMidiToggle()));
    ASSERT_TRUE (processor->isMidiEnabled.load());

    // Learn mode requires MIDI to be on, which the click on the toggle above ensured.
    footer.handleMenuResult (PluginFooterComponent::learnItem);
    EXPECT_TRUE (footer.isInMidiLearnMode());
    EXPECT_TRUE (footer.getStopLearnButton().isVisible());
    EXPECT_FALSE (footer.getMidiMenuButton().isVisible());
    // All four controls are disabled, and the stop-learn button alone remains usable in their
    // place.
    for (juce::Component* c : { (juce::Component*) &footer.getMidiToggle(), (juce::Component*) &footer.getFreezerButton(),
                                (juce::Component*) &footer.getPreferencesButton(), (juce::Component*) &footer.getMidiMenuButton() })
        EXPECT_FALSE (c->isEnabled());

    // Only "Stop Midi Learn" reacts.
    int windows = 0;
    // Both callbacks share one counter, so any window the footer tried to open would show up as a
    // non-zero count.
    footer.onFreezerClicked = footer.onPreferencesClicked = [&] { ++windows; };
    for (juce::Component* c : { (juce::Component*) &footer.getMidiToggle(), (juce::Component*) &footer.getFreezerButton(),
                                (juce::Component*) &footer.getPreferencesButton() })
        clickAt (*editor, at (*c));
    // The toggle ignored the click, so MIDI is still on.
    EXPECT_TRUE (processor->isMidiEnabled.load());
    EXPECT_EQ (windows, 0);
    EXPECT_TRUE (footer.isInMidiLearnMode());

    // This product has no parameter a controller can be learned for, and the footer says so.
    EXPECT_FALSE (footer.canLearnAnything());
    // The tooltip display and the stop button both carry the same explanation while nothing can be
    // learned.
    EXPECT_EQ (footer.getTooltipDisplay().getAttributedText().getText(), "No parameter of this plug-in can be learned");
    EXPECT_EQ (footer.getStopLearnButton().getTooltip(), "No parameter of this plug-in can be learned");

    // The stop button's text blinks between the bar's two text colours.
    const auto quiet = footer.findColour (halvex::colourIds::barColour2), lit = footer.findColour (halvex::colourIds::barColour4);
    // The two colours must differ, or the blink sequence below could not tell a tick from none.
    ASSERT_NE (quiet, lit);
    EXPECT_TRUE (footer.isTimerRunning());
    EXPECT_EQ (footer.getTimerInterval(), 400);
    std::vector<juce::Colour> seen;
    for (int i = 0; i < 3; ++i)
    {
        // The timer is ticked by hand through its juce::Timer base instead of waiting on the real
        // 400 ms interval.
        static_cast<juce::Timer&> (footer).timerCallback();
        seen.push_back (footer.getStopLearnButton().findColour (juce::TextButton::textColourOffId));
    }
    // The first tick lights the text, and the following ticks alternate between the two colours.
    EXPECT_EQ (seen, (std::vector<juce::Colour> { lit, quiet, lit }));

    // The stop button sits where the menu button was hidden, and clicking it restores the normal
    // footer.
    clickAt (*editor, at (footer.getStopLearnButton()));
    EXPECT_FALSE (footer.isInMidiLearnMode());
    EXPECT_TRUE (footer.getMidiMenuButton().isVisible());
    EXPECT_TRUE (footer.getMidiToggle().isEnabled());

    // MIDI switched off elsewhere (a restored state) ends learn mode too: no blinking, the
    // menu button hidden, the help line quiet again.
    footer.handleMenuResult (PluginFooterComponent::learnItem);
    // Switching MIDI off on the processor must end learn mode from the footer's listener side,
    // without any click.
    processor->setMidiEnabled (false);
    EXPECT_FALSE (footer.isInMidiLearnMode());
    EXPECT_FALSE (footer.isTimerRunning());
    EXPECT_FALSE (footer.getMidiMenuButton().isVisible());
    EXPECT_FALSE (footer.getMidiToggle().getToggleState());
    // Ending learn mode leaves the stop button's text in the quiet colour, not whichever blink
    // phase was showing.
    EXPECT_EQ (footer.getStopLearnButton().findColour (juce::TextButton::textColourOffId), quiet);
    EXPECT_TRUE (footer.getTooltipDisplay().getAttributedText().getText().isEmpty());
    // The processor's learn target is cleared too, so no controller can be bound after MIDI goes
    // off.
    EXPECT_EQ (processor->getMidiLearnTarget(), nullptr);
}

struct FooterPresets : EditorFixture
{
    // The test dereferences the MIDI preset manager without a check, so the processor must have
    // one.
    halvex::PresetFileManager& midi() { return *processor->getMidiPresetManager(); }
    // The path of the user preset named "Mine" that the tests save and compare against.
    juce::File userFile() { return presetFile (midi().getUserFolder(), "Mine"); }
    juce::String fileText (const juce::File& f) { return f.loadFileAsString(); }
};

TEST_F (FooterPresets, SaveOnlyOverUserMappingPresets)
{
    open();
    auto& footer = editor->getFooterBar();
    // Saving through the manager makes "Mine" the current preset, and the footer picks that up as
    // a listener.
    ASSERT_TRUE (midi().savePreset (midi().getUserFolder(), "Mine"));
    EXPECT_EQ (footer.getMidiMenuButton().getButtonText(), "MIDI : Mine");
    EXPECT_TRUE (footer.isUserMidiPresetCurrent());
    // Item 2, "Save", is enabled only while the current preset lives in the user folder.
    EXPECT_TRUE (itemsOf (footer.getMidiMenu()).at (2).enabled);

    // The same file as a factory preset, and outside every bank: "Save" is off for both.
    const auto factory = presetFile (midi().getFactoryFolder(), "Fac");
    const auto outside = presetFile (folders.getRoot().getChildFile ("elsewhere"), "Loose");
    // Each file is a byte copy of the user preset, so only its folder decides whether saving is
    // offered.
    for (const auto& f : { factory, outside })
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (userFile().copyFileTo (f));
        // An ID of 0, which a dismissed menu returns, is fed in before each load.
        footer.handleMenuResult (0);
        // The load goes through the manager, not the menu, so the footer learns of it only as a
        // listener.
        midi().loadPresetFile (f.getFullPathName(), nullptr);
        ASSERT_EQ (footer.getCurrentMidiPresetPath(), f.getFullPathName());
        EXPECT_FALSE (footer.isUserMidiPresetCurrent()) << f.getFullPathName();
        EXPECT_FALSE (itemsOf (footer.getMidiMenu()).at (2).enabled) << f.getFullPathName();

        // Even asked directly, nothing is offered for saving over it.
        footer.handleMenuResult (PluginFooterComponent::saveItem);
        EXPECT_FALSE (footer.getSaveConfirmationWindow().isVisible());
        // Answering yes without a shown dialog must write nothing; the file still matches the user
        // preset it was copied from.
        footer.saveConfirmationAnswered (true);
        EXPECT_EQ (fileText (f), fileText (userFile()));
    }
}

TEST_F (FooterPresets, SaveAsksFirstAndOverwritesTheFileItWasAskedFor)
{
    open();
    auto& footer = editor->getFooterBar();
    ASSERT_TRUE (midi().savePreset (midi().getUserFolder(), "Mine"));
    const auto before = fileText (userFile());

    // Mapping CC 7 to Mix changes the mapping, so a later save has something new to write.
    processor->getMidiMapper().mapControllerToParam (7, "Mix");
    // Runs work the processor queued for the message thread, so the mapping is applied before the
    // preset is marked modified.
    processor->dispatchMessageThreadWork();
    for (int i = 0; i < 2; ++i) // marked modified twice: one star
        footer.presetModifiedChanged (midi(), userFile(), true);
    // Flushes the footer's pending asynchronous update, so the button text reflects the modified
    // flag.
    footer.handleUpdateNowIfNeeded();
    EXPECT_EQ (footer.getMidiMenuButton().getButtonText(), "MIDI : Mine *");

    auto& window = footer.getSaveConfirmationWindow();
    footer.handleMenuResult (PluginFooterComponent::saveItem);
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getName(), "Save Preset");
    EXPECT_EQ (window.getBounds().getWidth(), 300);
    EXPECT_EQ (window.getBounds().getHeight(), 130);
    EXPECT_EQ (footer.getSaveConfirmation().getMessageLabel().getText(), "Update midi preset with current mapping?");
    auto& dialog = footer.getSaveConfirmation();
    // confirmDialogAnswered's boolean is true for the first button, which is cancel here, so the
    // file keeps its earlier text.
    footer.confirmDialogAnswered (dialog, true); // "cancel", the first button
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (fileText (userFile()), before) << "cancel saves nothing";

    footer.handleMenuResult (PluginFooterComponent::saveItem);
    footer.confirmDialogAnswered (dialog, false); // "ok"
    // The attribute Mix="7" shows the new mapping reached the file that was current when the save
    // was asked for.
    EXPECT_TRUE (fileText (userFile()).contains ("Mix=\"7\""));
    footer.handleUpdateNowIfNeeded();
    // Once saved, the preset is no longer modified, and the star disappears after the next update.
    EXPECT_EQ (footer.getMidiMenuButton().getButtonText(), "MIDI : Mine");

    ASSERT_TRUE (userFile().deleteFile());
    // Deleting the current preset returns the button to its no-preset text and makes the save item
    // unavailable.
    footer.presetDeleted (midi(), userFile(), "Mine");
    EXPECT_EQ (footer.getMidiMenuButton().getButtonText(), "MIDI...");
    EXPECT_FALSE (footer.isUserMidiPresetCurrent());
}

TEST_F (FooterPresets, MenuListsUserThenFactoryPresetsAndLoadsThem)
{
    // Both preset files are written before open(), so the menu built with the editor lists them.
    ASSERT_TRUE (midi().savePreset (midi().getUserFolder(), "Mine"));
    const auto factory = presetFile (midi().getFactoryFolder(), "Fac");
    ASSERT_TRUE (factory.getParentDirectory().createDirectory());
    ASSERT_TRUE (userFile().copyFileTo (factory));
    open();
    auto& footer = editor->getFooterBar();

    juce::StringArray order;
    // This iteration does not descend into submenus. It keeps section headers and the items
    // numbered from firstPresetItem upwards, so the order shows user presets before factory
    // presets.
    for (juce::PopupMenu::MenuItemIterator it (footer.getMidiMenu(), false); it.next();)
        if (it.getItem().isSectionHeader || it.getItem().itemID >= PluginFooterComponent::firstPresetItem)
            order.add (it.getItem().text);
    EXPECT_EQ (order, (juce::StringArray { "USER Presets:", "Mine", "FACTORY Presets:", "Fac" }));

    // Preset items are numbered in menu order from firstPresetItem, so +1 is the second listed
    // preset, "Fac".
    footer.handleMenuResult (PluginFooterComponent::firstPresetItem + 1);
    EXPECT_EQ (midi().getCurrentPreset(), factory.getFullPathName());
    EXPECT_EQ (footer.getMidiMenuButton().getButtonText(), "MIDI : Fac");
    footer.handleMenuResult (PluginFooterComponent::firstPresetItem + 50); // beyond the list: refused
    EXPECT_EQ (midi().getCurrentPreset(), factory.getFullPathName());
}
