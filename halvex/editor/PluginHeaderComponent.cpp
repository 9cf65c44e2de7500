/*
 * Runs the editor's header bar: a preset-name button that opens the presets menu, or the clipboard
 * menu on a popup-menu click; previous/next arrows shown only while the mouse is over the bar;
 * undo/redo buttons that follow the processor's undo manager; and A/B buttons that swap between
 * two stored states through an undoable action, with a copy button that fills the inactive slot.
 * Preset-manager announcements rebuild the menu and update the shown name, whose text and tooltip
 * are applied later from an async update. Icon buttons are rebuilt when colours change, carrying
 * their state over, and the look-and-feel places all parts.
 */
#include "halvex/editor/PluginHeaderComponent.h"

#include "halvex/editor/PluginEditor.h"
#include "halvex/editor/PluginWindowsHolder.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/lookandfeel/HalvexLookAndFeel.h"
#include "halvex/state/PluginProcessor.h"
#include "halvex/state/PresetFileManager.h"
#include "halvex/state/SafeXml.h"

#include <filesystem>

namespace halvex
{

namespace
{
    // Radio group shared by the A and B buttons, so turning one on turns the other off.
    constexpr int abRadioGroup = 786;

    // Translates first, then appends the dots, so "Save as" becomes e.g. "Save as..." in any
    // language.
    juce::String ellipsised (const juce::String& text) { return TRANS (text) + "..."; }

    // A folder as the file system resolves it, so a link back to a folder already walked is seen.
    juce::File resolved (const juce::File& folder)
    {
        // The error_code overload of canonical does not throw; on failure, such as a missing
        // folder, the unresolved folder is used instead.
        std::error_code error;
        const auto path = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return error ? folder : juce::File (juce::String (path.string()));
    }
} // namespace

PluginHeaderComponent::Layout PluginHeaderComponent::computeLayout (int W, int H, bool landscape)
{
    // Worked example, landscape 1000 x 60: name {400,12,200,39}, previous {357,12,39,39}, next
    // {604,12,39,39}, undo {243,13,38,38}, redo {281,13,38,38}, slotA {681,16,35,35}, copy
    // {716,22,29,29}, slotB {745,16,35,35}, leftLogo {16,6,150,48}, rightLogo {800,15,200,36}.
    auto R = [] (float x) { return juce::roundToInt (x); };
    const float w_ = (float) W, h_ = (float) H;
    // d is the name row's top and e its height, both as fractions of the bar height; portrait
    // starts the row lower and makes it shorter.
    const float d = landscape ? 0.2f : 0.35f, e = landscape ? 0.65f : 0.4f;

    Layout l;
    const int w = R (0.2f * w_), lh = R (e * h_);
    // The name is a fifth of the width, centred horizontally, and the arrows are squares of its
    // height set 4 px outside it.
    const juce::Rectangle<int> name (R ((w_ - (float) w) * 0.5f), R (d * h_), w, lh);
    l.parts[presetName] = name;
    l.parts[previous] = { name.getX() - lh - 4, name.getY(), lh, lh };
    l.parts[next] = { name.getRight() + 4, name.getY(), lh, lh };

    // Every small control is sized from the name row's height and bottom-aligned with it at b.
    const int u = R (0.98f * (float) lh), a = R (0.9f * (float) lh), c = R (0.75f * (float) lh), b = name.getBottom();
    // The undo/redo pair is 2u wide, so it leaves a gap of u before the previous arrow in
    // landscape and 0.4u in portrait.
    const int x0 = l.parts[previous].getX() - (landscape ? R (3.0f * (float) u) : R (2.4f * (float) u));
    l.parts[undo] = { x0, b - u, u, u };
    l.parts[redo] = { x0 + u, b - u, u, u };

    const int o = l.parts[next].getRight() + (landscape ? u : u / 2);
    l.parts[slotA] = { o, b - a, a, a };
    // The copy square is smaller than the slot squares and sits between A and B.
    l.parts[copy] = { o + a, b - c, c, c };
    l.parts[slotB] = { o + a + c, b - a, a, a };

    l.parts[leftLogo] = { 16, R (0.1f * h_), landscape ? R (0.15f * w_) : R (0.2f * w_), R (0.8f * h_) };
    // In portrait the right logo is pulled in by 16 px, matching the left logo's 16 px inset.
    l.parts[rightLogo] = { landscape ? R (0.8f * w_) : R (0.8f * w_) - 16, R (0.25f * h_), R (0.2f * w_), R (0.6f * h_) };
    return l;
}

//==============================================================================
void PluginHeaderComponent::PresetNameButton::clicked (const juce::ModifierKeys& modifiers) { header.showMenu (modifiers.isPopupMenu()); }

bool PluginHeaderComponent::SwitchActiveStateAction::perform()
{
    // Returning false makes the undo manager discard the action instead of recording a step that
    // cannot act.
    if (header == nullptr)
        return false;

    header->switchActiveSlot();
    return true;
}

//==============================================================================
PluginHeaderComponent::PluginHeaderComponent (PluginEditor* e, PluginProcessor* p)
    : PluginBarComponent (false), processor (*p), editor (*e), undoManager (p->getUndoManager()), presets (p->getPresetManager())
{
    // Passing true counts hovering over child buttons as being over the bar; the timer polls this.
    isMouseOverBar = [this] { return isMouseOver (true); };

    // Undo/redo do not exist yet, so this first build neither lays out nor resizes; resized also
    // waits until every part exists.
    rebuildIconButtons();

    undoButton = makeHeaderButton (HalvexLookAndFeel::undoButton);
    redoButton = makeHeaderButton (HalvexLookAndFeel::redoButton);
    for (auto* b : { undoButton.get(), redoButton.get() })
    {
        // Disabled until the undo manager has history; updateUndoButtons re-evaluates this on
        // every change.
        b->setEnabled (false);
        b->setTriggeredOnMouseDown (true);
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    undoButton->setTooltip (TRANS ("Undo"));
    redoButton->setTooltip (TRANS ("Redo"));

    nameButton = std::make_unique<PresetNameButton> (*this);
    nameButton->setButtonText (ellipsised ("Presets"));
    nameButton->getAnimator().setup (nameButton.get(), 180, true);
    nameButton->setTriggeredOnMouseDown (true);
    addAndMakeVisible (*nameButton);

    // The clipboard menu's items are fixed, while the presets menu is rebuilt on each
    // preset-manager announcement.
    rebuildPresetsMenu();
    clipboardMenu.addItem (copyItem, TRANS ("Copy to clipboard"));
    clipboardMenu.addItem (pasteItem, TRANS ("Paste from clipboard"));

    // The processor may have no preset manager; every use of presets checks for null.
    if (presets != nullptr)
        presets->addListener (this);
    undoManager.addChangeListener (this);
    // Polls the hover state every 20 ms to show or hide the preset arrows.
    startTimer (20);
}

PluginHeaderComponent::~PluginHeaderComponent()
{
    // Callbacks are stopped before members go away, so no timer tick or announcement reaches a
    // half-destroyed header.
    stopTimer();
    undoManager.removeChangeListener (this);
    if (presets != nullptr)
        presets->removeListener (this);
}

HalvexLookAndFeel& PluginHeaderComponent::headerLookAndFeel()
{
    // When the component's look-and-feel is not a HalvexLookAndFeel, the editor's shared one
    // supplies the buttons.
    if (auto* lf = dynamic_cast<HalvexLookAndFeel*> (&getLookAndFeel()))
        return *lf;
    return editor.getSharedLookAndFeel();
}

std::unique_ptr<AnimatedDrawableButton> PluginHeaderComponent::makeHeaderButton (int type)
{
    auto button = headerLookAndFeel().createHeaderButton (type);
    // Only checked in debug builds; in release a null button is returned as is.
    jassert (button != nullptr);
    return button;
}

std::array<juce::Button*, PluginHeaderComponent::numParts> PluginHeaderComponent::parts()
{
    // Element i is what layoutHeader receives as component i, so this order must stay in step with
    // the part indices.
    return { leftLogoButton.get(), rightLogoButton.get(), nameButton.get(), previousButton.get(), nextButton.get(),
             undoButton.get(),     redoButton.get(),      aButton.get(),    bButton.get(),        copyButton.get() };
}

// A rebuilt button keeps what its user set on the old one; listeners are added again here
// because JUCE does not expose a button's listener list.
void PluginHeaderComponent::replaceButton (std::unique_ptr<AnimatedDrawableButton>& slot, std::unique_ptr<AnimatedDrawableButton> fresh)
{
    if (slot != nullptr)
    {
        copyBarIconButtonState (*slot, *fresh);
        fresh->setVisible (slot->isVisible());
        // The old button leaves the component here but lives until the move below, so its bounds
        // can still be read.
        removeChildComponent (slot.get());
    }
    else
    {
        // First build: nothing to copy, so the button starts visible.
        fresh->setVisible (true);
    }

    fresh->setTriggeredOnMouseDown (true);
    fresh->addListener (this);
    // addChildComponent keeps the visibility set above instead of forcing it on.
    addChildComponent (*fresh);
    // Must run before the move, since it reads the old button's bounds.
    fresh->setBounds (slot != nullptr ? slot->getBounds() : juce::Rectangle<int>());
    slot = std::move (fresh);
}

void PluginHeaderComponent::rebuildIconButtons()
{
    auto& lf = headerLookAndFeel();
    // Colours are looked up on every rebuild, so a colour change reaches the new icons.
    const auto over = findColour (colourIds::headerIconOver, true);
    const auto down = findColour (colourIds::barAccent, true);
    const auto normal = findColour (colourIds::barIcon, true);

    // A look-and-feel without HalvexLookAndFeelMethods gives empty logo paths.
    auto* layout = dynamic_cast<HalvexLookAndFeelMethods*> (&lf);
    auto logoPath = [layout] (bool left) { return layout != nullptr ? layout->getHeaderLogoPath (left) : juce::Path(); };
    auto letter = [&lf] (const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (lf.boldFont.withHeight (20.0f), text, 0.0f, 0.0f);
        juce::Path path;
        glyphs.createPath (path);
        return path;
    };
    juce::Path copyPath;
    // Two 7 x 9 sheets offset by 3; with even-odd winding their overlap becomes a hole, so both
    // outlines stay visible.
    copyPath.addRectangle (0.0f, 0.0f, 7.0f, 9.0f);
    copyPath.addRectangle (3.0f, 3.0f, 7.0f, 9.0f);
    copyPath.setUsingNonZeroWinding (false);

    // Only the first build sets up toggling, the radio group and tooltips; later rebuilds keep
    // what replaceButton carried over, so the active slot is not reset to A.
    const bool firstBuild = aButton == nullptr;
    replaceButton (leftLogoButton, createBarIconButton (logoPath (true), normal, over, down));
    replaceButton (rightLogoButton, createBarIconButton (logoPath (false), normal, over, down));
    replaceButton (aButton, createBarIconButton (letter ("A"), normal, over, down));
    replaceButton (bButton, createBarIconButton (letter ("B"), normal, over, down));
    replaceButton (copyButton, createBarIconButton (copyPath, normal, over, down));
    replaceButton (previousButton, makeHeaderButton (HalvexLookAndFeel::previousPresetButton));
    replaceButton (nextButton, makeHeaderButton (HalvexLookAndFeel::nextPresetButton));
    leftLogoButton->setName ("leftLogoButton");
    rightLogoButton->setName ("rightLogoButton");

    if (firstBuild)
    {
        for (auto* b : { aButton.get(), bButton.get() })
        {
            b->setClickingTogglesState (true);
            b->setRadioGroupId (abRadioGroup, juce::dontSendNotification);
            b->setTooltip (TRANS ("Switch between A/B states"));
        }
        aButton->setToggleState (true, juce::dontSendNotification);
        copyButton->setTooltip (TRANS ("Copy the active state to the inactive one"));
        // The arrows start hidden; the timer shows them on hover.
        previousButton->setVisible (false);
        nextButton->setVisible (false);
    }

    // Skipped during construction, when undo/redo are not built yet.
    if (undoButton != nullptr)
        resized();
}

//==============================================================================
void PluginHeaderComponent::resized()
{
    auto all = parts();
    // Layout waits until every part exists.
    for (auto* part : all)
        if (part == nullptr)
            return;

    // Without HalvexLookAndFeelMethods no layout happens and children keep their old bounds.
    if (auto* lf = dynamic_cast<HalvexLookAndFeelMethods*> (&getLookAndFeel()))
    {
        juce::Component* components[numParts];
        for (int i = 0; i < numParts; ++i)
            components[i] = all[(size_t) i];
        lf->layoutHeader (*this, components);
    }
}

void PluginHeaderComponent::enablementChanged()
{
    // Disabling the header also disables undo/redo, whatever the history says.
    updateUndoButtons();
    repaint();
}

void PluginHeaderComponent::lookAndFeelChanged()
{
    // The menus draw with the header's current look-and-feel.
    presetsMenu.setLookAndFeel (&getLookAndFeel());
    clipboardMenu.setLookAndFeel (&getLookAndFeel());
    resized();
}

// Icon colours are fixed when a button is created, so a colour change needs new buttons.
void PluginHeaderComponent::colourChanged() { rebuildIconButtons(); }

void PluginHeaderComponent::updateUndoButtons()
{
    if (undoButton == nullptr)
        return;
    undoButton->setEnabled (undoManager.canUndo() && isEnabled());
    redoButton->setEnabled (undoManager.canRedo() && isEnabled());
}

void PluginHeaderComponent::changeListenerCallback (juce::ChangeBroadcaster*) { updateUndoButtons(); }

void PluginHeaderComponent::timerCallback()
{
    // Arrows show only while hovered and enabled; comparing first avoids repainting on every tick.
    const bool show = isMouseOverBar != nullptr && isMouseOverBar() && isEnabled();
    if (show != previousButton->isVisible())
    {
        previousButton->setVisible (show);
        nextButton->setVisible (show);
        repaint();
    }
}

//==============================================================================
void PluginHeaderComponent::buttonClicked (juce::Button* b)
{
    if (b == previousButton.get())
        loadNextPreset (-1);
    else if (b == nextButton.get())
        loadNextPreset (1);
    else if (b == undoButton.get())
        undoManager.undo();
    else if (b == redoButton.get())
        undoManager.redo();
    else if (b == leftLogoButton.get())
    {
        if (onLeftLogoClicked)
            onLeftLogoClicked();
    }
    else if (b == rightLogoButton.get())
    {
        if (onRightLogoClicked)
            onRightLogoClicked();
    }
    else if (b == aButton.get() || b == bButton.get())
    {
        const bool wantA = b == aButton.get();
        // With clicking toggling state inside a radio group, clicking the active slot keeps it on,
        // so wantA equals aActive and no step is recorded. Example: A active, click B: B is on,
        // wantA is false and aActive true, so a switch is performed.
        if (b->getToggleState() && wantA != aActive)
        {
            // Each switch becomes its own undo step.
            undoManager.beginNewTransaction();
            undoManager.perform (new SwitchActiveStateAction (*this));
        }
    }
    else if (b == copyButton.get() && presets != nullptr)
    {
        // Only the inactive slot is overwritten, with the current state; this is not undoable.
        auto& inactive = aActive ? stateB : stateA;
        inactive.deleteAllChildElements();
        inactive.removeAllAttributes();
        presets->addStateTo (inactive);
    }
}

// Runs inside the undo manager's perform or undo, so the slot is loaded without an undoable
// action of its own: JUCE refuses to nest one there.
void PluginHeaderComponent::switchActiveSlot()
{
    // The current state is stored into the active slot before the other is loaded, so switching
    // back restores the edits made meanwhile.
    auto& from = aActive ? stateA : stateB;
    auto& to = aActive ? stateB : stateA;

    if (presets != nullptr)
    {
        from.deleteAllChildElements();
        from.removeAllAttributes();
        presets->addStateTo (from);

        // A slot never filled is not loaded: the first switch to an empty B keeps the current
        // sound and only moves the active mark.
        if (to.getNumChildElements() > 0)
        {
            // Held while the manager loads, like every state load from this header.
            const juce::ScopedLock sl (processor.getStateLock());
            presets->loadFromDocument (to, juce::File());
        }
    }

    // Flips even without a preset manager, keeping the buttons consistent.
    aActive = ! aActive;
    aButton->setToggleState (aActive, juce::dontSendNotification);
    bButton->setToggleState (! aActive, juce::dontSendNotification);
}

void PluginHeaderComponent::loadFile (const juce::File& file)
{
    if (presets == nullptr)
        return;
    const juce::ScopedLock sl (processor.getStateLock());
    // The default File maps to an empty path string.
    presets->loadPresetFile (file == juce::File() ? juce::String() : file.getFullPathName(), &undoManager);
}

//==============================================================================
juce::File PluginHeaderComponent::findInitPreset() const
{
    if (presets == nullptr)
        return {};

    // The factory file is "Init"; a case-sensitive file system would miss it as "init".
    for (const auto& f : presets->getFactoryFolder().findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                                                     "*" + presets->getExtension()))
        if (f.getFileNameWithoutExtension().equalsIgnoreCase ("init"))
            return f;
    return {};
}

void PluginHeaderComponent::rebuildPresetsMenu()
{
    presetsMenu.clear();
    // Save is enabled only while the current preset lies in the user folder.
    presetsMenu.addItem (saveItem, TRANS ("Save"), userPreset);
    presetsMenu.addItem (saveAsItem, ellipsised ("Save as"));

    hasInit = findInitPreset() != juce::File();
    if (hasInit)
    {
        presetsMenu.addSeparator();
        presetsMenu.addItem (initItem, TRANS ("Init"));
    }

    presetsMenu.addSeparator();
    presetsMenu.addItem (browseItem, ellipsised ("Browse"));
    presetsMenu.addItem (freezerItem, ellipsised ("Freezer"));

    // Preset items start after the fixed ids: 6 with Init, 5 without. presetsMenuResult subtracts
    // the same offset, so the two must change together.
    firstPresetItemId = (hasInit ? 5 : 4) + 1;
    presetPaths.clear();

    if (presets == nullptr)
        return;

    int itemId = firstPresetItemId;
    // Item ids keep counting across sections, so presetPaths index order matches menu ids.
    const std::pair<juce::File, const char*> sections[] = { { presets->getUserFolder(), "USER Presets:" },
                                                            { presets->getFactoryFolder(), "FACTORY Presets:" },
                                                            { presets->getDesignersFolder(), "DESIGNERS Presets:" } };
    for (auto& [folder, title] : sections)
    {
        if (! folder.isDirectory())
            continue;

        juce::PopupMenu section;
        // The visited list is kept per section, so one folder reached from two sections appears in
        // both.
        juce::Array<juce::File> visited;
        bool added = false;
        addFolderEntries (section, folder, itemId, visited, added);
        // Sections holding no preset file get no header.
        if (! added)
            continue;

        presetsMenu.addSectionHeader (TRANS (title));
        // The section's items are copied under the header into the top-level menu, not nested.
        for (juce::PopupMenu::MenuItemIterator it (section); it.next();)
            presetsMenu.addItem (it.getItem());
    }
}

// Folders are walked once each, by their resolved path: a link back to a folder above would
// otherwise make the walk endless.
void PluginHeaderComponent::addFolderEntries (juce::PopupMenu& menu, const juce::File& folder, int& itemId,
                                              juce::Array<juce::File>& visited, bool& added)
{
    const auto real = resolved (folder);
    if (visited.contains (real))
        return;
    visited.add (real);

    // Listing is not recursive; recursion below descends one level at a time.
    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false);
    // Natural order compares digits by value, so "Pad 2" precedes "Pad 10"; false leaves folders
    // mixed with files.
    juce::File::NaturalFileComparator comparator (false);
    children.sort (comparator);

    const auto init = findInitPreset();
    const juce::File current (juce::File::isAbsolutePath (currentPath) ? currentPath : juce::String());

    for (const auto& child : children)
    {
        if (child.isDirectory())
        {
            juce::PopupMenu sub;
            bool subAdded = false;
            addFolderEntries (sub, child, itemId, visited, subAdded);
            if (subAdded)
            {
                // A submenu is ticked when the current preset lies inside it.
                menu.addSubMenu (child.getFileName(), sub, true, nullptr, current.isAChildOf (child));
                added = true;
            }
        }
        else if (child.hasFileExtension (presets->getExtension()))
        {
            // Marked as added before the Init check, so a folder whose only preset is Init still
            // gets its header.
            added = true;
            if (child == init)
                continue;
            // Ids advance only for listed files, keeping presetPaths aligned with item ids.
            menu.addItem (itemId++, child.getFileNameWithoutExtension(), true, child == current);
            presetPaths.add (child.getFullPathName());
        }
    }
}

void PluginHeaderComponent::showMenu (bool clipboard)
{
    // Items are 80% of the name button's height, at least 10 px: a 39 px button gives 31 px items.
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (nameButton.get())
                       .withParentComponent (&editor)
                       .withMinimumWidth (nameButton->getWidth())
                       .withStandardItemHeight (juce::jmax ((int) (0.8 * nameButton->getHeight()), 10));

    // The menu answers later; the header may be deleted before then, so the callback checks the
    // safe pointer.
    juce::Component::SafePointer<PluginHeaderComponent> safe (this);
    auto& menu = clipboard ? clipboardMenu : presetsMenu;
    menu.showMenuAsync (options,
                        [safe, clipboard] (int result)
                        {
                            if (safe == nullptr)
                                return;
                            if (clipboard)
                                safe->clipboardMenuResult (result);
                            else
                                safe->presetsMenuResult (result);
                        });
}

void PluginHeaderComponent::presetsMenuResult (int id)
{
    // Zero means the menu was dismissed.
    if (id == 0)
        return;

    auto& windows = editor.getWindowsHolder();
    switch (id)
    {
        case saveItem:
            // Only a file inside the user banks is saved over; anything else goes to "save as".
            if (userPreset)
                windows.showSaveConfirmation (juce::File (currentPath));
            else
                windows.showSaveWindow();
            return;
        case saveAsItem: windows.showSaveWindow(); return;
        case browseItem: windows.showBrowserWindow(); return;
        case freezerItem: windows.showFreezerWindow(); return;
        default: break;
    }

    if (id == initItem && hasInit)
    {
        loadFile (findInitPreset());
        return;
    }

    // With Init present the first preset id is 6, giving index 0; an out-of-range id loads the
    // default File.
    const int index = id - (hasInit ? 1 : 0) - 5;
    loadFile (juce::isPositiveAndBelow (index, presetPaths.size()) ? juce::File (presetPaths[index]) : juce::File());
}

void PluginHeaderComponent::clipboardMenuResult (int id)
{
    if (presets == nullptr)
        return;

    if (id == copyItem)
        presets->copyStateToClipboard();
    else if (id == pasteItem)
    {
        // Pasting replaces the state, so it holds the same lock as loads.
        const juce::ScopedLock sl (processor.getStateLock());
        presets->pasteStateFromClipboard();
    }
}

void PluginHeaderComponent::loadNextPreset (int delta)
{
    if (presets == nullptr)
        return;

    const juce::StringArray* lists[] = { &presets->getUserFiles(), &presets->getFactoryFiles(), &presets->getDesignersFiles() };
    const juce::File current (juce::File::isAbsolutePath (currentPath) ? currentPath : juce::String());
    // Any preset outside the factory and designers folders is stepped through in the user list.
    const int listOfCurrent = current.isAChildOf (presets->getFactoryFolder())     ? 1
                              : current.isAChildOf (presets->getDesignersFolder()) ? 2
                                                                                   : 0;

    const auto& list = *lists[listOfCurrent];
    // -1 when nothing is loaded or the path is missing from its list.
    const int index = currentPath.isEmpty() ? -1 : list.indexOf (current.getFullPathName());

    juce::String chosen;
    if (index >= 0)
    {
        const int target = index + delta;
        if (juce::isPositiveAndBelow (target, list.size()))
            chosen = list[target];
        else
            for (int step = 1; step <= 3 && chosen.isEmpty(); ++step)
            {
                // Past either end, the next non-empty list in user, factory, designers order wraps
                // around. Adding 3 keeps the modulo positive: stepping back from user gives (0 + 3
                // - 1) % 3 = 2, the designers list. Step 3 returns to the current list's own other
                // end.
                const auto& other = *lists[(listOfCurrent + 3 + step * (delta > 0 ? 1 : -1)) % 3];
                if (! other.isEmpty())
                    chosen = delta > 0 ? other[0] : other[other.size() - 1];
            }
    }
    else if (currentPath.isNotEmpty())
        chosen = list[0];
    else
        for (int l : { 1, 2, 0 })
            if (chosen.isEmpty() && ! lists[l]->isEmpty())
                chosen = (*lists[l])[0];

    if (chosen.isNotEmpty())
        loadFile (juce::File (chosen));
}

//==============================================================================
void PluginHeaderComponent::handleAsyncUpdate()
{
    // Skipped when unchanged, avoiding a needless repaint.
    if (nameButton->getButtonText() != displayName)
        nameButton->setButtonText (displayName);

    juce::String description;
    const juce::File current (juce::File::isAbsolutePath (currentPath) ? currentPath : juce::String());
    // The description is read only from a file the manager validates; CRLF becomes two spaces so
    // the tooltip stays on one line.
    if (presets != nullptr && current.existsAsFile() && presets->isValidPresetFile (current))
        if (auto xml = SafeXml::parseFile (current))
            description = xml->getStringAttribute ("description").replace ("\r\n", "  ");

    // With no description all three tooltips are cleared.
    const auto tip = description.isNotEmpty() ? "**" + displayName + "** : " + description : juce::String();
    for (auto* b : { (juce::Button*) previousButton.get(), (juce::Button*) nextButton.get(), (juce::Button*) nameButton.get() })
        b->setTooltip (tip);
}

void PluginHeaderComponent::presetSaved (PresetFileManager& m, const juce::File&, const juce::String&)
{
    if (&m == presets)
        rebuildPresetsMenu();
}

void PluginHeaderComponent::presetLoaded (PresetFileManager& m, const juce::File& file, const juce::String& name)
{
    if (&m != presets)
        return;

    // A default File means no file: the path clears and the name returns to "Presets...".
    currentPath = file == juce::File() ? juce::String() : file.getFullPathName();
    displayName = currentPath.isEmpty() ? ellipsised ("Presets") : name;
    userPreset = currentPath.isNotEmpty() && file.isAChildOf (presets->getUserFolder());
    // Coalesced: several announcements before the next message loop give one name and tooltip
    // update.
    triggerAsyncUpdate();
    rebuildPresetsMenu();
}

void PluginHeaderComponent::userPresetsRescanned (PresetFileManager& m)
{
    if (&m == presets)
        rebuildPresetsMenu();
}

void PluginHeaderComponent::presetNameChanged (PresetFileManager& m, const juce::File&, const juce::File&)
{
    if (&m == presets)
        rebuildPresetsMenu();
}

void PluginHeaderComponent::bankCreated (PresetFileManager& m, const juce::File&)
{
    if (&m == presets)
        rebuildPresetsMenu();
}

void PluginHeaderComponent::presetDeleted (PresetFileManager& m, const juce::File& file, const juce::String&)
{
    if (&m != presets)
        return;

    // Deleting the current preset resets the name and disables Save.
    if (file.getFullPathName() == currentPath)
    {
        displayName = ellipsised ("Presets");
        currentPath.clear();
        userPreset = false;
        triggerAsyncUpdate();
    }
    rebuildPresetsMenu();
}

void PluginHeaderComponent::presetModifiedChanged (PresetFileManager& m, const juce::File& file, bool modified)
{
    // Only the current file's modified flag affects the name.
    if (&m != presets || file.getFullPathName() != currentPath)
        return;

    // " *" is added once; clearing drops it and the space, e.g. "Pad *" becomes "Pad".
    if (modified && ! displayName.endsWith ("*") && currentPath.isNotEmpty())
        displayName << " *";
    else if (! modified && displayName.endsWith ("*"))
        displayName = displayName.dropLastCharacters (1).trimEnd();

    triggerAsyncUpdate();
}

} // namespace halvex
