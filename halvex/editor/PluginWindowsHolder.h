#pragma once

#include "halvex/windows/ConfirmDialogComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvex
{

class AnimatedTabbedComponent;
class NonModalTopWindow;
class PluginEditor;
class PluginProcessor;
class PresetFileManager;
class PresetsFreezerComponent;

/** Builds, owns, sizes and places the editor's secondary windows. Every window is a hidden
    child of the editor, so it floats over the editor's panels and never becomes a desktop
    window. Windows never outgrow the editor: each window's minimum size is lowered to the
    editor's size when the editor is smaller, and every placement keeps the window inside the
    editor, centred on it (the save confirmation sits at a fifth of the editor's height).
    Message thread only. */
class PluginWindowsHolder : public juce::ComponentListener, public ConfirmDialogComponent::Listener
{
public:
    /** Fractions of the editor's size; only width and height are used, and a window whose
        width or height is 0 or less keeps its fixed default size. */
    struct RelativeBounds
    {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        bool isSet() const noexcept { return width > 0.0f && height > 0.0f; }
    };

    PluginWindowsHolder (PluginProcessor&, PluginEditor&);
    ~PluginWindowsHolder() override;

    // Settings: they take effect at the next editor resize or the next show.
    float titleBarScale = 0.0f;
    RelativeBounds tabbedRelative, freezerRelative, saveRelative, browserRelative, confirmRelative;
    float tabDepthScale = -1.0f;

    /** Shows the tabbed window on page tab (page 0 when there is no such page), hiding the
        browsers, save and freezer windows. */
    void showTabbedWindow (int tab);
    void showFreezerWindow();
    /** The presets menu's "Save as". */
    void showSaveWindow();
    /** The presets menu's "Browse". */
    void showBrowserWindow();
    /** The footer's MIDI menu: "Save as" and "Browse" for MIDI-mapping presets. */
    void showMidiSaveWindow();
    void showMidiBrowserWindow();
    /** The presets menu's "Save": asks before overwriting the file, which is remembered now. */
    void showSaveConfirmation (const juce::File& presetToOverwrite);

    // The windows and their contents. Contents not built yet are plain placeholder components;
    // the save contents are SavePresetComponents, the browser contents
    // PresetsBrowserTabbedComponents.
    NonModalTopWindow& getSaveWindow() noexcept { return *saveWindow; }
    juce::Component& getSaveContent() noexcept { return *saveContent; }
    NonModalTopWindow& getBrowserWindow() noexcept { return *browserWindow; }
    juce::Component& getBrowserContent() noexcept { return *browserContent; }
    NonModalTopWindow& getConfirmWindow() noexcept { return *confirmWindow; }
    ConfirmDialogComponent& getConfirmDialog() noexcept { return *confirmDialog; }
    NonModalTopWindow& getFreezerWindow() noexcept { return *freezerWindow; }
    PresetsFreezerComponent& getFreezerContent() noexcept { return *freezerContent; }
    NonModalTopWindow& getMidiSaveWindow() noexcept { return *midiSaveWindow; }
    juce::Component& getMidiSaveContent() noexcept { return *midiSaveContent; }
    NonModalTopWindow& getMidiBrowserWindow() noexcept { return *midiBrowserWindow; }
    juce::Component& getMidiBrowserContent() noexcept { return *midiBrowserContent; }
    NonModalTopWindow& getTabbedWindow() noexcept { return *tabbedWindow; }
    AnimatedTabbedComponent& getTabbedComponent() noexcept { return *tabbedComponent; }

    /** Every window, in the order built; entries whose window is gone are null. */
    const juce::Array<juce::WeakReference<juce::Component>>& getWindows() const noexcept { return windows; }
    const juce::File& getFileToOverwrite() const noexcept { return fileToOverwrite; }

    /** The title-bar height for an editor this high (never below 20 pixels). */
    static int titleBarHeightFor (float scale, int editorHeight);

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void confirmDialogAnswered (ConfirmDialogComponent&, bool firstButton) override;

private:
    std::unique_ptr<NonModalTopWindow> makeWindow (const juce::String& title, juce::Component& content, juce::ComponentBoundsConstrainer&);
    std::unique_ptr<NonModalTopWindow> addWindow (std::unique_ptr<NonModalTopWindow>, juce::ComponentBoundsConstrainer&);
    std::unique_ptr<NonModalTopWindow> makeSaveWindow (const juce::String& title, PresetFileManager*, int kind,
                                                       std::unique_ptr<juce::Component>& content);
    static std::unique_ptr<juce::Component> makeBrowser (PresetFileManager*, juce::UndoManager*, int tabs, int kind);
    void applyLimits (NonModalTopWindow&);
    void sizeWindow (NonModalTopWindow&, int width, int height);
    void resizeRelative (NonModalTopWindow&, const RelativeBounds&);
    /** The relative size when set, else the default size at the current position; then shown in front. */
    void sizeAndShow (NonModalTopWindow&, const RelativeBounds&, int defaultWidth, int defaultHeight);
    void place (NonModalTopWindow&);
    juce::Point<int> describedMinimum (const juce::ComponentBoundsConstrainer*) const;

    PluginProcessor& processor;
    PluginEditor& editor;
    PresetFileManager* presets = nullptr;

    juce::Array<juce::WeakReference<juce::Component>> windows;
    juce::ComponentBoundsConstrainer saveConstrainer, browserConstrainer, freezerConstrainer, confirmConstrainer, tabbedConstrainer;

    // A SavePresetComponent (a plain component only without a file manager).
    std::unique_ptr<juce::Component> saveContent;
    std::unique_ptr<NonModalTopWindow> saveWindow;
    // A PresetsBrowserTabbedComponent (a plain component only without a file manager).
    std::unique_ptr<juce::Component> browserContent;
    std::unique_ptr<NonModalTopWindow> browserWindow;
    std::unique_ptr<PresetsFreezerComponent> freezerContent;
    std::unique_ptr<NonModalTopWindow> freezerWindow;
    juce::File fileToOverwrite;
    std::unique_ptr<ConfirmDialogComponent> confirmDialog;
    std::unique_ptr<NonModalTopWindow> confirmWindow;
    std::unique_ptr<juce::Component> midiSaveContent;
    std::unique_ptr<NonModalTopWindow> midiSaveWindow;
    std::unique_ptr<juce::Component> midiBrowserContent;
    std::unique_ptr<NonModalTopWindow> midiBrowserWindow;
    std::unique_ptr<AnimatedTabbedComponent> tabbedComponent;
    std::unique_ptr<NonModalTopWindow> tabbedWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowsHolder)
};

} // namespace halvex
