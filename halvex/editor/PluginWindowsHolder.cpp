/*
 * Builds the plugin's floating windows (save, MIDI save, presets browser, MIDI browser, freezer,
 * overwrite confirmation and a tabbed window), each a hidden child of the editor registered
 * through addWindow, and keeps them sized and placed inside it. The constructor gives each
 * constrainer its described minimum and on-screen margins, then sizes each window to that minimum.
 * On every editor resize, componentMovedOrResized clamps each window to the editor, rescales title
 * bars and tab depths and reapplies any sizes relative to the editor. The confirmation dialog's
 * answer saves the remembered file.
 */
#include "halvex/editor/PluginWindowsHolder.h"

#include "halvex/editor/PluginEditor.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/state/PluginProcessor.h"
#include "halvex/state/PresetFileManager.h"
#include "halvex/windows/AnimatedTabbedComponent.h"
#include "halvex/windows/NonModalTopWindow.h"
#include "halvex/windows/PresetsBrowser.h"
#include "halvex/windows/PresetsFreezerComponent.h"
#include "halvex/windows/SavePresetWindow.h"

namespace halvex
{

namespace
{
    // Passed to each window at construction; the constructor then sets every held window's
    // background colour id to the editor's windowBackground colour.
    const juce::Colour defaultWindowColour (0xffd3d3d3);
}

PluginWindowsHolder::PluginWindowsHolder (PluginProcessor& p, PluginEditor& e) : processor (p), editor (e), presets (p.getPresetManager())
{
    const auto name = processor.getName();

    // Either manager may be null; makeSaveWindow and makeBrowser then build empty placeholder
    // components instead.
    auto* midiPresets = p.getMidiPresetManager();
    auto* undo = &processor.getUndoManager();
    // The window is returned while its content is kept in the member passed by reference, so both
    // outlive this call.
    saveWindow = makeSaveWindow (name + " - Save Preset", presets, 2, saveContent);

    browserContent = makeBrowser (presets, undo, 15, 2);
    browserWindow = makeWindow (name + " - Presets Browser", *browserContent, browserConstrainer);
    browserWindow->setContentInsets (juce::BorderSize<int> (5));

    confirmDialog =
        std::make_unique<ConfirmDialogComponent> (TRANS ("Update preset with current settings") + "?", TRANS ("cancel"), TRANS ("ok"));
    confirmWindow = makeWindow (TRANS ("Save Preset"), *confirmDialog, confirmConstrainer);

    jassert (processor.getFreezer() != nullptr); // made by initialiseStateManagers, before any editor
    freezerContent = std::make_unique<PresetsFreezerComponent> (
        *processor.getFreezer(), PresetsFreezerComponent::parametersOf (processor, &processor.getNativeParams()));
    freezerWindow = makeWindow (TRANS ("Freeze Parameters"), *freezerContent, freezerConstrainer);

    midiSaveWindow = makeSaveWindow (name + " - Save MIDI Preset", midiPresets, 3, midiSaveContent);

    midiBrowserContent = makeBrowser (midiPresets, undo, 12, 3);
    midiBrowserWindow = makeWindow (name + " - MIDI Presets Browser", *midiBrowserContent, browserConstrainer);
    midiBrowserWindow->setContentInsets (juce::BorderSize<int> (10));

    tabbedComponent = std::make_unique<AnimatedTabbedComponent>();
    tabbedWindow = makeWindow (name, *tabbedComponent, tabbedConstrainer);
    tabbedWindow->setContentInsets (juce::BorderSize<int> (0, 0, 2, 0));

    // The constrainer is held by reference, so each copied Setup in the loop still writes the
    // member constrainers.
    struct Setup
    {
        juce::ComponentBoundsConstrainer& constrainer;
        int top, left, bottom, right;
    };
    // The four numbers are the top, left, bottom and right amounts a window must keep on screen.
    for (auto s : { Setup { saveConstrainer, 300, 30, 30, 30 }, Setup { browserConstrainer, 300, 30, 30, 30 },
                    Setup { freezerConstrainer, 300, 30, 30, 30 }, Setup { confirmConstrainer, 130, 300, 130, 300 },
                    Setup { tabbedConstrainer, 350, 350, 350, 350 } })
    {
        // describedMinimum is keyed by the constrainer's address.
        const auto minimum = describedMinimum (&s.constrainer);
        s.constrainer.setMinimumSize (minimum.x, minimum.y);
        s.constrainer.setMinimumOnscreenAmounts (s.top, s.left, s.bottom, s.right);
    }

    saveWindow->setResizable (false, false);
    midiSaveWindow->setResizable (false, false);
    // The presets browser is the one window made resizable here; showBrowserWindow decides again
    // each time it is shown.
    browserWindow->setResizable (true, false);
    midiBrowserWindow->setResizable (false, false);
    freezerWindow->setResizable (false, false);
    confirmWindow->setResizable (false, false);
    confirmWindow->setTitleBarButtonsRequired (0, false);
    tabbedWindow->setResizable (false, false);

    for (auto* w : { saveWindow.get(), browserWindow.get(), confirmWindow.get(), freezerWindow.get(), midiSaveWindow.get(),
                     midiBrowserWindow.get(), tabbedWindow.get() })
    {
        // getConstrainer returns the constrainer set in addWindow, so each window starts at its
        // full described minimum; clamping to the editor happens later, in applyLimits.
        const auto minimum = describedMinimum (w->getConstrainer());
        w->setSize (minimum.x, minimum.y);
    }

    confirmDialog->addListener (this);
    // Editor resizes reach componentMovedOrResized through this registration.
    editor.addComponentListener (this);

    const auto colour = editor.findColour (colourIds::windowBackground);
    // Null entries in the window list are skipped.
    for (auto& w : windows)
        if (w != nullptr)
            w->setColour (juce::ResizableWindow::backgroundColourId, colour);
}

PluginWindowsHolder::~PluginWindowsHolder()
{
    // Removes the two listeners added in the constructor.
    editor.removeComponentListener (this);
    confirmDialog->removeListener (this);
}

juce::Point<int> PluginWindowsHolder::describedMinimum (const juce::ComponentBoundsConstrainer* c) const
{
    if (c == &saveConstrainer)
        return { 450, 300 };
    if (c == &browserConstrainer)
        return { 600, 300 };
    if (c == &freezerConstrainer)
        return { 300, 300 };
    if (c == &confirmConstrainer)
        return { 320, 100 };
    if (c == &tabbedConstrainer)
        return { 350, 250 };
    // An unknown or null constrainer gets a zero minimum.
    return {};
}

std::unique_ptr<NonModalTopWindow> PluginWindowsHolder::makeWindow (const juce::String& title, juce::Component& content,
                                                                    juce::ComponentBoundsConstrainer& constrainer)
{
    // The window is made with the editor as its parent component and stays hidden until a show
    // method runs.
    return addWindow (std::make_unique<NonModalTopWindow> (title, defaultWindowColour, &content, &editor, false), constrainer);
}

std::unique_ptr<NonModalTopWindow> PluginWindowsHolder::makeSaveWindow (const juce::String& title, PresetFileManager* manager, int kind,
                                                                        std::unique_ptr<juce::Component>& content)
{
    if (manager == nullptr) // no state managers yet: an empty window
    {
        content = std::make_unique<juce::Component>();
        return makeWindow (title, *content, saveConstrainer);
    }

    // The form is built before the window, which takes a reference to it; moving the unique_ptr
    // into content afterwards leaves that object where it is.
    auto form = std::make_unique<SavePresetComponent> (*manager, kind);
    auto window = std::make_unique<SavePresetWindow> (title, defaultWindowColour, *form, &editor);
    content = std::move (form);
    return addWindow (std::move (window), saveConstrainer);
}

std::unique_ptr<juce::Component> PluginWindowsHolder::makeBrowser (PresetFileManager* manager, juce::UndoManager* undo, int tabs, int kind)
{
    // A placeholder, so the windows built around it always have content.
    if (manager == nullptr)
        return std::make_unique<juce::Component>();

    return std::make_unique<PresetsBrowserTabbedComponent> (*manager, undo, tabs, kind);
}

std::unique_ptr<NonModalTopWindow> PluginWindowsHolder::addWindow (std::unique_ptr<NonModalTopWindow> window,
                                                                   juce::ComponentBoundsConstrainer& constrainer)
{
    window->setConstrainer (&constrainer);
    windows.add (window.get());
    // addChildComponent adds the window without making it visible.
    editor.addChildComponent (*window);
    // The caller keeps ownership; the holder's list only refers to the window.
    return window;
}

int PluginWindowsHolder::titleBarHeightFor (float scale, int editorHeight)
{
    // With scale 0.05, a 600-pixel editor gives 30 pixels, while a 300-pixel one gives 15, raised
    // to the 20-pixel floor.
    return juce::jmax (20, juce::roundToInt (scale * (float) editorHeight));
}

// The described minimum sizes exceed the smallest editors (a 300-pixel-high window in a
// 180-pixel-high editor); a window never gets larger than the editor instead, so its title
// bar and buttons stay reachable.
void PluginWindowsHolder::applyLimits (NonModalTopWindow& window)
{
    if (auto* c = window.getConstrainer())
    {
        const auto minimum = describedMinimum (c);
        // In a 180-pixel-high editor a 300-pixel browser minimum becomes 180; jmax (1, ...) keeps
        // the maximum positive while the editor has no size.
        c->setMinimumSize (juce::jmin (minimum.x, editor.getWidth()), juce::jmin (minimum.y, editor.getHeight()));
        c->setMaximumSize (juce::jmax (1, editor.getWidth()), juce::jmax (1, editor.getHeight()));
    }
}

void PluginWindowsHolder::sizeWindow (NonModalTopWindow& window, int width, int height)
{
    applyLimits (window);
    auto bounds = window.getBounds().withSize (width, height);
    if (auto* c = window.getConstrainer())
    {
        // The requested size is limited into the constrainer's range after applyLimits has set it
        // for the current editor.
        bounds.setSize (juce::jlimit (c->getMinimumWidth(), c->getMaximumWidth(), width),
                        juce::jlimit (c->getMinimumHeight(), c->getMaximumHeight(), height));
    }
    // A second clamp to the editor, which also holds when the window has no constrainer.
    bounds.setSize (juce::jmin (bounds.getWidth(), editor.getWidth()), juce::jmin (bounds.getHeight(), editor.getHeight()));
    window.setBounds (bounds);
    // Placement follows sizing, since centring depends on the new width and height.
    place (window);
}

void PluginWindowsHolder::resizeRelative (NonModalTopWindow& window, const RelativeBounds& r)
{
    // Width and height are fractions of the editor: 0.5 of an 800-pixel editor asks for 400,
    // truncated by the cast, then clamped in sizeWindow.
    if (r.isSet())
        sizeWindow (window, (int) (r.width * (float) editor.getWidth()), (int) (r.height * (float) editor.getHeight()));
}

// Positions are in the editor's own coordinates (the windows are its children), and every
// placement is computed afresh from the editor, so repeated resizes cannot make them drift.
void PluginWindowsHolder::place (NonModalTopWindow& window)
{
    const int W = editor.getWidth(), H = editor.getHeight();
    juce::Rectangle<int> bounds;

    // The confirmation is centred horizontally at a fifth of the height: W = 800 and a 320-wide
    // window give x = 400 - 160 = 240 and y = 0.2 * H. Every other window is centred in the
    // editor.
    if (&window == confirmWindow.get())
        bounds = window.getBounds().withPosition (juce::roundToInt (0.5 * W) - juce::roundToInt (0.5 * window.getWidth()),
                                                  juce::roundToInt (0.2 * H));
    else
        bounds = window.getBounds().withCentre ({ W / 2, H / 2 });

    // The size is already no larger than the editor, so constraining only shifts the window inside
    // it.
    window.setBounds (bounds.constrainedWithin (editor.getLocalBounds()));
}

void PluginWindowsHolder::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // Moves of the editor and changes to other components are ignored.
    if (&c != &editor || ! wasResized)
        return;

    for (auto& ref : windows)
        if (auto* w = dynamic_cast<NonModalTopWindow*> (ref.get()))
        {
            // Each window keeps its current size, clamped to the new editor, and a title-bar scale
            // of zero leaves its title bar height unchanged.
            sizeWindow (*w, w->getWidth(), w->getHeight());
            if (titleBarScale > 0.0f)
                w->setTitleBarHeight (titleBarHeightFor (titleBarScale, editor.getHeight()));
        }

    // Relative sizes then override that; the MIDI windows share the save and browser fractions.
    resizeRelative (*tabbedWindow, tabbedRelative);
    resizeRelative (*freezerWindow, freezerRelative);
    resizeRelative (*saveWindow, saveRelative);
    resizeRelative (*midiSaveWindow, saveRelative);
    resizeRelative (*browserWindow, browserRelative);
    resizeRelative (*midiBrowserWindow, browserRelative);
    resizeRelative (*confirmWindow, confirmRelative);

    if (tabDepthScale > 0.0f)
    {
        // With a tab depth scale of 0.05 and a 600-pixel editor the depth is 30; it is set only
        // when it differs from the current depth.
        const int t = juce::roundToInt (tabDepthScale * (float) editor.getHeight());
        if (tabbedComponent->getTabBarDepth() != t)
            tabbedComponent->setTabBarDepth (t);

        for (auto* content : { browserContent.get(), midiBrowserContent.get() })
            if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (content); tabs != nullptr && tabs->getTabBarDepth() != t)
                tabs->setTabBarDepth (t);
    }
}

void PluginWindowsHolder::showTabbedWindow (int tab)
{
    // An index below zero becomes 0, and one past the last tab also falls back to 0: tab 5 of 3
    // tabs shows tab 0.
    tabbedComponent->setCurrentTabIndex (tab < tabbedComponent->getNumTabs() ? juce::jmax (0, tab) : 0);

    // The other windows are hidden; the confirmation window stays as it is.
    for (auto* w : { browserWindow.get(), saveWindow.get(), freezerWindow.get(), midiBrowserWindow.get(), midiSaveWindow.get() })
        w->setVisible (false);

    sizeAndShow (*tabbedWindow, tabbedRelative, 350, 250);
}

void PluginWindowsHolder::sizeAndShow (NonModalTopWindow& window, const RelativeBounds& relative, int defaultWidth, int defaultHeight)
{
    // A size relative to the editor wins over the default size.
    if (relative.isSet())
        resizeRelative (window, relative);
    else
        sizeWindow (window, defaultWidth, defaultHeight);

    window.setVisible (true);
    window.toFront (true);
}

// These default sizes equal the described minimums, before any clamp to the editor.
void PluginWindowsHolder::showFreezerWindow() { sizeAndShow (*freezerWindow, freezerRelative, 300, 300); }

void PluginWindowsHolder::showSaveWindow() { sizeAndShow (*saveWindow, saveRelative, 450, 300); }

void PluginWindowsHolder::showBrowserWindow()
{
    // Resizable by its border only while it has no size relative to the editor.
    browserWindow->setResizable (! browserRelative.isSet(), false);
    sizeAndShow (*browserWindow, browserRelative, 600, 300);
}

void PluginWindowsHolder::showMidiSaveWindow() { sizeAndShow (*midiSaveWindow, saveRelative, 450, 300); }

void PluginWindowsHolder::showMidiBrowserWindow()
{
    // Resizable by its border only while it has no size relative to the editor.
    midiBrowserWindow->setResizable (! browserRelative.isSet(), false);
    sizeAndShow (*midiBrowserWindow, browserRelative, 600, 300);
}

void PluginWindowsHolder::showSaveConfirmation (const juce::File& presetToOverwrite)
{
    // Kept until the dialog is answered.
    fileToOverwrite = presetToOverwrite;

    if (confirmRelative.isSet())
        resizeRelative (*confirmWindow, confirmRelative);
    else
        sizeWindow (*confirmWindow, confirmWindow->getWidth(), confirmWindow->getHeight());

    confirmWindow->setVisible (true);
    confirmWindow->toFront (true);
}

// Only a file inside the user banks is overwritten: a factory, designers or foreign file
// remembered by mistake is left alone.
void PluginWindowsHolder::confirmDialogAnswered (ConfirmDialogComponent& dialog, bool firstButton)
{
    if (&dialog != confirmDialog.get())
        return;

    confirmWindow->setVisible (false);
    // Copied, then cleared, so a second answer finds no file to save.
    const auto file = fileToOverwrite;
    fileToOverwrite = juce::File();

    // The first button is the one labelled cancel in the constructor, so it saves nothing.
    if (firstButton || presets == nullptr || ! file.isAChildOf (presets->getUserFolder()))
        return;

    // The save runs while the processor's state lock is held.
    const juce::ScopedLock sl (processor.getStateLock());
    presets->savePreset (file);
}

} // namespace halvex
