/*
 * Builds the footer bar: a tooltip line on the left and, cut from the right edge, the preferences,
 * freezer and MIDI toggle icons, plus a MIDI menu button that shares its box with a stop-learn
 * button. computeLayout holds the geometry as a pure function that resized applies. The footer
 * listens to the processor for MIDI switching and channel changes, and to the MIDI preset manager
 * for file events. Events arriving off the message thread only set resyncWithManager and trigger
 * an async update, which rereads the manager under the state lock. The menu's Save item and the
 * confirmation window share pathToOverwrite, captured when the window opens and cleared on every
 * answer.
 */
#include "halvex/editor/PluginFooterComponent.h"

#include "halvex/editor/AnimatedButtons.h"
#include "halvex/editor/PluginEditor.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/lookandfeel/HalvexLookAndFeel.h"
#include "halvex/windows/NonModalTopWindow.h"

namespace halvex
{

//==============================================================================
PluginFooterComponent::Layout PluginFooterComponent::computeLayout (int W, int H)
{
    // Worked example for W=500, H=37: h=36, s=24, g=12, y=7, and the tooltip is {0,1,350,36}.
    // After the 27-pixel right margin, preferences sits at x 449, the freezer at 424 and the MIDI
    // toggle at 388, and the menu gets the remaining {350,7,26,24}.
    Layout l;
    // Heights leave out the top pixel row, so the tooltip starts at y 1 and the icons are centred
    // in the rows below it.
    const int h = juce::jmax (H - 1, 0);
    const int tw = juce::jmin (juce::roundToInt (0.7f * (float) W), W);
    l.tooltip = { 0, 1, tw, h };

    // Only x and width of the rest matter; removeFromRight never goes below an empty width.
    juce::Rectangle<int> rest (tw, 0, W - tw, H);
    const int s = juce::roundToInt (0.65f * (float) H);
    const int g = juce::roundToInt (0.5f * (float) s);
    const int y = (h - s) / 2 + 1;

    auto icon = [&]
    {
        // When fewer than s pixels remain, the slice is narrower and the offset turns negative;
        // the icon keeps its full size and overhangs to the left.
        const auto slice = rest.removeFromRight (juce::jmin (rest.getWidth(), s));
        return juce::Rectangle<int> (slice.getX() + (slice.getWidth() - s) / 2, y, s, s);
    };

    rest.removeFromRight (27);
    l.preferences = icon();
    rest.removeFromRight (1);
    l.freezer = icon();
    rest.removeFromRight (g);
    l.midiToggle = icon();
    rest.removeFromRight (g);
    // The menu is at most 4.5 icon sizes wide, and takes whatever is left when less remains.
    const auto slice = rest.removeFromRight (juce::jmin (rest.getWidth(), juce::roundToInt (4.5f * (float) s)));
    const int q = juce::roundToInt (0.25f * (float) s);
    // q trims a quarter of the icon size from top and bottom; the height never goes below 0.
    l.midiMenu = { slice.getX(), q + 1, slice.getWidth(), juce::jmax (h - 2 * q, 0) };
    return l;
}

//==============================================================================
PluginFooterComponent::PluginFooterComponent (PluginEditor* e, PluginProcessor* p)
    : processor (*p), editor (*e), confirmDialog (TRANS ("Update midi preset with current mapping") + "?", TRANS ("cancel"), TRANS ("ok"))
{
    tooltipDisplay.setJustification (juce::Justification::centredLeft);
    // JUCE on Linux counts the application active only once one of its own windows took the
    // focus, which an editor embedded in a host's window may never do: the editor under the
    // mouse counts as the foreground too, as it does for the secondary windows.
    tooltipDisplay.isHostInForeground = [this] { return juce::Process::isForegroundProcess() || NonModalTopWindow::isHostActive (editor); };
    tooltipDisplay.startTimer (TooltipDisplayComponent::periodMs);
    addAndMakeVisible (tooltipDisplay);

    // Buttons are created before their state and tooltips are set; colourChanged at the end
    // replaces them, passing each old button to copyBarIconButtonState.
    createIconButtons();
    midiToggle->setClickingTogglesState (true);
    midiToggle->setToggleState (processor.isMidiEnabled.load(), juce::dontSendNotification);
    midiToggle->setTooltip (TRANS ("Enable MIDI"));
    freezerButton->setTooltip (TRANS ("Freeze Parameters") + "...");
    preferencesButton->setTooltip (TRANS ("Preferences") + "...");

    midiMenuButton.setButtonText (TRANS ("MIDI..."));
    stopLearnButton.setButtonText (TRANS ("Stop Midi Learn"));
    addChildComponent (midiMenuButton);
    addChildComponent (stopLearnButton);
    midiMenuButton.addListener (this);
    stopLearnButton.addListener (this);

    // ccMidiChan is read before the first buildMidiMenu, which ticks the matching channel item.
    midiPresets = processor.getMidiPresetManager();
    ccMidiChan = processor.getCcMidiChannel();
    buildMidiMenu();

    confirmDialog.addListener (this);
    saveConfirmWindow = std::make_unique<NonModalTopWindow> (TRANS ("Save Preset"), editor.findColour (colourIds::windowBackground),
                                                             &confirmDialog, &editor, false);
    // The minimum onscreen amounts equal the window's own size set below (300 by 130), so all of
    // the window must stay visible.
    confirmConstrainer.setMinimumOnscreenAmounts (130, 300, 130, 300);
    saveConfirmWindow->setConstrainer (&confirmConstrainer);
    // No title-bar buttons: the window closes only through the dialog's answer.
    saveConfirmWindow->setTitleBarButtonsRequired (0, false);
    saveConfirmWindow->setSize (300, 130);
    // A hidden child of the editor, not of the footer, so it can be placed anywhere over the
    // editor.
    editor.addChildComponent (*saveConfirmWindow);

    if (midiPresets != nullptr)
    {
        midiPresets->addListener (this);
        // An editor opened on a restored state shows the mapping preset already in use.
        if (const auto current = midiPresets->getCurrentPreset(); current.isNotEmpty())
        {
            presetLoaded (*midiPresets, juce::File (current), midiPresets->getCurrentPresetName());
            presetModifiedChanged (*midiPresets, juce::File (current), midiPresets->isModified());
        }
    }
    colourChanged();

    processor.addProcessorListener (this);
    // Runs the listener once by hand, so the toggle, its tooltip and the menu button match the
    // processor from the start.
    midiEnabledChanged (processor, processor.isMidiEnabled.load());

    hideMidiControlsWithoutParameters();
    setOpaque (true);
}

PluginFooterComponent::~PluginFooterComponent()
{
    // The timer and any pending async update are cancelled before the listeners are removed.
    stopTimer();
    cancelPendingUpdate();
    processor.removeProcessorListener (this);
    if (midiPresets != nullptr)
        midiPresets->removeListener (this);
    confirmDialog.removeListener (this);
    saveConfirmWindow->setLookAndFeel (nullptr);
    // Owned here but parented to the editor, so it leaves the editor's children before it is
    // deleted.
    editor.removeChildComponent (saveConfirmWindow.get());
    saveConfirmWindow.reset();
    midiMenu.setLookAndFeel (nullptr);
}

juce::Button& PluginFooterComponent::getMidiToggle() noexcept { return *midiToggle; }
juce::Button& PluginFooterComponent::getFreezerButton() noexcept { return *freezerButton; }
juce::Button& PluginFooterComponent::getPreferencesButton() noexcept { return *preferencesButton; }
NonModalTopWindow& PluginFooterComponent::getSaveConfirmationWindow() noexcept { return *saveConfirmWindow; }

// Only native parameters count, whatever host parameters exist.
bool PluginFooterComponent::canLearnAnything() const { return processor.getNativeParams().size() > 0; }

void PluginFooterComponent::createIconButtons()
{
    // Also called from colourChanged. A new button built with the current colours replaces the old
    // one, taking its bounds and visibility and receiving its state through
    // copyBarIconButtonState; assigning to the slot deletes the old button.
    auto make = [this] (std::unique_ptr<AnimatedDrawableButton>& slot, int icon)
    {
        auto button = createBarIconButton (HalvexLookAndFeel::getFooterIconPath (icon), findColour (colourIds::barIcon),
                                           findColour (colourIds::headerIconOver), findColour (colourIds::barAccent));
        bool visible = true;
        if (slot != nullptr)
        {
            copyBarIconButtonState (*slot, *button);
            button->setBounds (slot->getBounds());
            visible = slot->isVisible();
            removeChildComponent (slot.get());
        }
        button->addListener (this);
        addChildComponent (*button);
        button->setVisible (visible);
        slot = std::move (button);
    };

    make (midiToggle, HalvexLookAndFeel::midiIcon);
    make (freezerButton, HalvexLookAndFeel::freezerIcon);
    make (preferencesButton, HalvexLookAndFeel::preferencesIcon);
}

void PluginFooterComponent::hideMidiControlsWithoutParameters()
{
    // Decided from all processor parameters, while learning depends on native ones only, so the
    // MIDI controls can show even when nothing is learnable.
    if (! processor.getParameters().isEmpty())
        return;

    midiToggle->setVisible (false);
    midiMenuButton.setVisible (false);
    stopLearnButton.setVisible (false);
}

//==============================================================================
void PluginFooterComponent::buildMidiMenu()
{
    midiMenu.clear();

    juce::PopupMenu input;
    // Channel items use allChannelsItem plus 0 to 16; 0 stands for all channels and is ticked when
    // ccMidiChan is 0.
    input.addItem (allChannelsItem, TRANS ("All Channels"), true, ccMidiChan == 0);
    for (int n = 1; n <= 16; ++n)
        input.addItem (allChannelsItem + n, TRANS ("Channel") + " " + juce::String (n), true, ccMidiChan == n);
    midiMenu.addSubMenu (TRANS ("Input"), input);
    midiMenu.addSeparator();

    midiMenu.addItem (learnItem, TRANS ("MIDI Learn") + "...");
    midiMenu.addSeparator();
    // Save is enabled only while the current mapping preset lies in the user folder.
    midiMenu.addItem (saveItem, TRANS ("Save"), isUserMidiPreset);
    midiMenu.addItem (saveAsItem, TRANS ("Save as") + "...");
    midiMenu.addSeparator();
    midiMenu.addItem (browseItem, TRANS ("Browse") + "...");

    // Preset ids start at firstMidiPresetItem, and itemId keeps counting across both sections;
    // handleMenuResult maps an id back into midiPresetPaths with id - firstMidiPresetItem.
    firstMidiPresetItem = firstPresetItem;
    midiPresetPaths.clear();
    if (midiPresets == nullptr)
        return;

    int itemId = firstMidiPresetItem;
    auto section = [&] (const juce::File& folder, const juce::String& header)
    {
        // A folder with no file of the manager's extension anywhere below it gets no header and no
        // items.
        if (folder.findChildFiles (juce::File::findFiles, true, "*" + midiPresets->getExtension()).isEmpty())
            return;
        midiMenu.addSectionHeader (header);
        midiPresets->fillPresetsMenu (midiMenu, folder, itemId, midiPresetPaths);
    };
    section (midiPresets->getUserFolder(), TRANS ("USER Presets:"));
    section (midiPresets->getFactoryFolder(), TRANS ("FACTORY Presets:"));
}

void PluginFooterComponent::showMidiMenu()
{
    // Item height is 80% of the button height, at least 10: a 24-pixel button gives 19.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&midiMenuButton)
                             .withParentComponent (&editor)
                             .withMinimumWidth (midiMenuButton.getWidth())
                             .withStandardItemHeight (juce::jmax ((int) (0.8f * (float) midiMenuButton.getHeight()), 10));

    midiMenu.showMenuAsync (options,
                            [safe = juce::WeakReference<PluginFooterComponent> (this)] (int result)
                            {
                                if (safe != nullptr)
                                    safe->handleMenuResult (result);
                            });
}

void PluginFooterComponent::handleMenuResult (int id)
{
    // 0 means the menu was dismissed without a choice.
    if (id == 0)
        return;

    if (id == learnItem)
        return setMidiLearnMode (true);

    if (id == saveItem)
    {
        // The answer acts on the file chosen now, whatever is current when it comes.
        if (! isUserMidiPreset)
            return;
        pathToOverwrite = currentMidiPreset;
        // Shown where it is, at its size; only its first showing places it, over the editor's centre.
        if (! std::exchange (confirmationPlaced, true))
            saveConfirmWindow->setCentrePosition (editor.getLocalBounds().getCentre());
        saveConfirmWindow->setVisible (true);
        saveConfirmWindow->toFront (true);
        return;
    }

    if (id == saveAsItem)
    {
        if (onMidiSaveAsRequested != nullptr)
            onMidiSaveAsRequested();
        return;
    }

    if (id == browseItem)
    {
        if (onMidiBrowseRequested != nullptr)
            onMidiBrowseRequested();
        return;
    }

    // id - allChannelsItem gives 0 to 16, as numbered in buildMidiMenu.
    if (id >= allChannelsItem && id <= allChannelsItem + 16)
    {
        // The processor tells every listener, this footer included, only when it changed.
        processor.setCcMidiChannel (id - allChannelsItem);
        return;
    }

    // Checked last, after the fixed items and the channel range have had their chance to match.
    if (id >= firstMidiPresetItem && midiPresets != nullptr)
    {
        const juce::ScopedLock sl (processor.getStateLock());
        // Passes no undo manager, unlike presets dropped on the editor.
        midiPresets->loadPresetFile (midiPresetPaths[id - firstMidiPresetItem], nullptr);
    }
}

void PluginFooterComponent::confirmDialogAnswered (ConfirmDialogComponent& dialog, bool firstButton)
{
    if (&dialog == &confirmDialog)
        saveConfirmationAnswered (! firstButton); // the second button is "ok"
}

void PluginFooterComponent::saveConfirmationAnswered (bool ok)
{
    // The window is hidden and pathToOverwrite cleared on every answer, so a cancelled Save leaves
    // nothing for the next one.
    saveConfirmWindow->setVisible (false);
    const auto target = std::exchange (pathToOverwrite, {});
    if (! ok || midiPresets == nullptr || target.isEmpty())
        return;

    const juce::File file (target);
    // The path is checked again when the answer comes; a file outside the user folder is never
    // overwritten.
    if (! file.isAChildOf (midiPresets->getUserFolder()))
        return;

    const juce::ScopedLock sl (processor.getStateLock());
    midiPresets->savePreset (file);
}

//==============================================================================
void PluginFooterComponent::buttonClicked (juce::Button* b)
{
    if (b == midiToggle.get())
        midiToggleClicked();
    else if (b == &midiMenuButton)
        showMidiMenu();
    else if (b == &stopLearnButton)
        setMidiLearnMode (false);
    else if (b == freezerButton.get())
    {
        if (onFreezerClicked != nullptr)
            onFreezerClicked();
    }
    else if (b == preferencesButton.get())
    {
        if (onPreferencesClicked != nullptr)
            onPreferencesClicked();
    }
}

void PluginFooterComponent::midiToggleClicked()
{
    const bool on = midiToggle->getToggleState();
    // Turning MIDI off ends learn mode first, which also stops the blink timer and clears the
    // learn target.
    if (! on)
        setMidiLearnMode (false);

    midiMenuButton.setVisible (on);
    // Layout is recomputed because the menu button's visibility just changed.
    resized();
    repaint();
    midiToggle->setTooltip (on ? TRANS ("Disable MIDI") : TRANS ("Enable MIDI"));

    // MIDI input and program changes switch together.
    processor.setMidiEnabled (on);
    processor.setMidiProgramChangeEnabled (on);
}

void PluginFooterComponent::midiEnabledChanged (PluginProcessor&, bool enabled)
{
    // dontSendNotification keeps this from reaching buttonClicked and calling back into the
    // processor.
    midiToggle->setToggleState (enabled, juce::dontSendNotification);
    midiToggle->setTooltip (enabled ? TRANS ("Disable MIDI") : TRANS ("Enable MIDI"));
    if (! enabled)
        setMidiLearnMode (false);
    // The menu button shows only while MIDI is on and learn mode is off, the same rule
    // setMidiLearnMode applies.
    midiMenuButton.setVisible (enabled && ! isInMidiLearnMode());
    hideMidiControlsWithoutParameters();
    resized();
}

void PluginFooterComponent::ccMidiChannelChanged (PluginProcessor&, int channel)
{
    ccMidiChan = channel;
    // Rebuilt so the tick moves to the new channel.
    buildMidiMenu();
}

void PluginFooterComponent::setMidiLearnMode (bool on)
{
    stopLearnButton.setVisible (on);
    midiMenuButton.setVisible (! on && midiToggle->getToggleState());

    // Every other footer control is disabled while learning; only the stop button stays usable.
    for (juce::Component* c : { (juce::Component*) midiToggle.get(), (juce::Component*) freezerButton.get(),
                                (juce::Component*) preferencesButton.get(), (juce::Component*) &midiMenuButton })
        c->setEnabled (! on);

    // Only native parameters take a controller; when there are none, learning binds nothing,
    // and the help line says so for as long as learn mode lasts.
    const auto nothingToLearn = on && ! canLearnAnything() ? TRANS ("No parameter of this plug-in can be learned") : juce::String();
    tooltipDisplay.setDefaultText (nothingToLearn);
    stopLearnButton.setTooltip (nothingToLearn);

    if (on)
    {
        // The stop button's text blinks from timerCallback for as long as learning lasts.
        startTimer (blinkPeriodMs);
        return;
    }

    stopTimer();
    processor.setMidiLearnTarget (nullptr);
    // Resets the colour that the blink may have left at barColour4.
    stopLearnButton.setColour (juce::TextButton::textColourOffId, findColour (colourIds::barColour2));
}

void PluginFooterComponent::timerCallback()
{
    // Alternates between barColour2 and barColour4 every blinkPeriodMs.
    stopLearnButton.setColour (juce::TextButton::textColourOffId, findColour (blink ? colourIds::barColour2 : colourIds::barColour4));
    blink = ! blink;
}

//==============================================================================
// A host restoring its state makes the manager announce loads on the host's thread; the
// footer then only notes it and reads the manager again on the message thread.
bool PluginFooterComponent::deferredOffMessageThread()
{
    // Returns false on the message thread, so the caller handles the event at once; elsewhere it
    // only sets the flag. Several deferred events coalesce into one handleAsyncUpdate, which reads
    // the manager's current state instead of replaying them.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return false;
    resyncWithManager.store (true);
    triggerAsyncUpdate();
    return true;
}

void PluginFooterComponent::presetSaved (PresetFileManager& m, const juce::File&, const juce::String&)
{
    if (&m == midiPresets && ! deferredOffMessageThread())
        buildMidiMenu();
}

void PluginFooterComponent::presetNameChanged (PresetFileManager& m, const juce::File&, const juce::File&)
{
    if (&m == midiPresets && ! deferredOffMessageThread())
        buildMidiMenu();
}

void PluginFooterComponent::bankCreated (PresetFileManager& m, const juce::File&)
{
    if (&m == midiPresets && ! deferredOffMessageThread())
        buildMidiMenu();
}

void PluginFooterComponent::presetLoaded (PresetFileManager& m, const juce::File& file, const juce::String& name)
{
    if (&m != midiPresets || deferredOffMessageThread())
        return;

    // For example, a preset named Bass shows "MIDI : Bass".
    midiButtonText = "MIDI : " + name;
    setMenuButtonText (midiButtonText);
    currentMidiPreset = file.getFullPathName();
    // The header's rule: only files inside the user banks may be saved over.
    isUserMidiPreset = file.isAChildOf (m.getUserFolder());
    // Rebuilt so the Save item follows isUserMidiPreset.
    buildMidiMenu();
}

void PluginFooterComponent::presetDeleted (PresetFileManager& m, const juce::File& file, const juce::String&)
{
    if (&m != midiPresets || deferredOffMessageThread())
        return;

    // Only deleting the current preset resets the button text; the menu is rebuilt after any
    // deletion.
    if (file.getFullPathName() == currentMidiPreset)
        forgetCurrentPreset();
    buildMidiMenu();
}

void PluginFooterComponent::forgetCurrentPreset()
{
    midiButtonText.clear();
    setMenuButtonText (TRANS ("MIDI..."));
    currentMidiPreset.clear();
    isUserMidiPreset = false;
}

void PluginFooterComponent::presetModifiedChanged (PresetFileManager& m, const juce::File& file, bool modified)
{
    // Events for files other than the current preset are ignored.
    if (&m != midiPresets || deferredOffMessageThread() || file.getFullPathName() != currentMidiPreset)
        return;

    // Worked example: "MIDI : Bass" becomes "MIDI : Bass *" when modified, and returns to "MIDI :
    // Bass" when no longer modified, with the star and the space before it dropped.
    if (modified && ! midiButtonText.endsWith ("*") && currentMidiPreset.isNotEmpty())
        midiButtonText << " *";
    else if (! modified && midiButtonText.endsWith ("*"))
        midiButtonText = midiButtonText.dropLastCharacters (1).trimEnd();

    // The text reaches the button in handleAsyncUpdate, not here.
    triggerAsyncUpdate();
}

void PluginFooterComponent::handleAsyncUpdate()
{
    // exchange clears the flag in the same step, so an event arriving later sets it again for
    // another update.
    if (resyncWithManager.exchange (false) && midiPresets != nullptr)
    {
        juce::String path, name;
        bool modified = false;
        {
            // The manager's three values are read together under the state lock, then handled
            // outside it.
            const juce::ScopedLock sl (processor.getStateLock());
            path = midiPresets->getCurrentPreset();
            name = midiPresets->getCurrentPresetName();
            modified = midiPresets->isModified();
        }

        if (path.isEmpty())
        {
            forgetCurrentPreset();
            buildMidiMenu();
        }
        else
        {
            // Called on the message thread, so both run their full bodies; presetModifiedChanged
            // triggers one more async update, which finds the flag clear and only sets the text.
            presetLoaded (*midiPresets, juce::File (path), name);
            presetModifiedChanged (*midiPresets, juce::File (path), modified);
        }
    }

    // An empty text leaves the "MIDI..." that forgetCurrentPreset set.
    if (midiButtonText.isNotEmpty())
        setMenuButtonText (midiButtonText);
}

void PluginFooterComponent::setMenuButtonText (const juce::String& text)
{
    // The same text causes no change and no repaint.
    if (midiMenuButton.getButtonText() == text)
        return;
    midiMenuButton.setButtonText (text);
    midiMenuButton.repaint();
}

//==============================================================================
void PluginFooterComponent::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<HalvexLookAndFeel*> (&getLookAndFeel()))
        lf->paintBarBackground (g, *this, true);
    else
        g.fillAll (findColour (colourIds::barBackground));
}

void PluginFooterComponent::resized()
{
    const auto l = computeLayout (getWidth(), getHeight());
    tooltipDisplay.setBounds (l.tooltip);
    preferencesButton->setBounds (l.preferences);
    freezerButton->setBounds (l.freezer);
    midiToggle->setBounds (l.midiToggle);
    // Both buttons share one box, and visibility decides which one shows.
    midiMenuButton.setBounds (l.midiMenu);
    stopLearnButton.setBounds (l.midiMenu);
}

void PluginFooterComponent::colourChanged()
{
    const auto offText = findColour (colourIds::barColour2);
    for (auto* b : { &midiMenuButton, &stopLearnButton })
    {
        b->setColour (juce::TextButton::textColourOnId, findColour (colourIds::barAccent));
        b->setColour (juce::TextButton::textColourOffId, offText);
    }

    const auto background = findColour (colourIds::barBackground);
    // Buttons use a colour slightly contrasting with the bar background, and the background itself
    // when on.
    const auto button = background.contrasting (0.05f);
    for (auto* b : { &midiMenuButton, &stopLearnButton })
    {
        b->setColour (juce::TextButton::buttonColourId, button);
        b->setColour (juce::TextButton::buttonOnColourId, background);
    }

    // Rebuilds the icon buttons so they take the current barIcon, headerIconOver and barAccent
    // colours.
    createIconButtons();
    for (auto* b : { midiToggle.get(), freezerButton.get(), preferencesButton.get() })
        b->setColour (juce::TextButton::buttonColourId, button);

    // Reapplied because the new buttons copied their visibility from the old ones; layout and
    // painting follow.
    hideMidiControlsWithoutParameters();
    repaint();
    resized();
}

// The popup menu follows the footer's look-and-feel; the destructor detaches it again.
void PluginFooterComponent::lookAndFeelChanged() { midiMenu.setLookAndFeel (&getLookAndFeel()); }

} // namespace halvex
