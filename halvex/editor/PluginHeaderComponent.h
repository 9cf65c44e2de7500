#pragma once

#include "halvex/editor/AnimatedButtons.h"
#include "halvex/editor/PluginBarComponent.h"
#include "halvex/state/PresetFileManagerListener.h"

#include <array>
#include <functional>
#include <memory>

namespace halvex
{

class HalvexLookAndFeel;
class PluginEditor;
class PluginProcessor;
class PresetFileManager;

/** The bar across the top of the editor: the current preset's name (a click opens the presets
    menu, a popup click the clipboard menu), previous and next arrows while the mouse is over
    the bar, undo and redo, the A and B slots with a copy button, and the two logos. It follows
    the preset file manager for the name, the modified mark and the menu. Message thread only. */
class PluginHeaderComponent :
    public PluginBarComponent,
    private juce::Button::Listener,
    private juce::ChangeListener,
    private PresetFileManagerListener,
    private juce::AsyncUpdater,
    private juce::Timer
{
public:
    enum MenuIds
    {
        saveItem = 1,
        saveAsItem = 2,
        browseItem = 3,
        freezerItem = 4,
        initItem = 5,
        copyItem = 1,
        pasteItem = 2,
    };

    /** The bar's parts, in the order the layout receives them. */
    enum Part
    {
        leftLogo,
        rightLogo,
        presetName,
        previous,
        next,
        undo,
        redo,
        slotA,
        slotB,
        copy,
        numParts
    };

    struct Layout
    {
        juce::Rectangle<int> parts[numParts];
    };

    /** Where the parts go in a W x H bar, for an editor wider than high (landscape) or not. */
    static Layout computeLayout (int W, int H, bool landscape);

    struct HalvexLookAndFeelMethods
    {
        virtual ~HalvexLookAndFeelMethods() = default;
        virtual void layoutHeader (PluginHeaderComponent&, juce::Component* const* parts) = 0;
        virtual juce::Path getHeaderLogoPath (bool left) = 0;
    };

    class PresetNameButton : public AnimatedTextButton
    {
    public:
        explicit PresetNameButton (PluginHeaderComponent& h) : header (h) {}
        void clicked (const juce::ModifierKeys&) override;

    private:
        PluginHeaderComponent& header;
    };

    /** Switches the active slot; undoing it switches back. */
    class SwitchActiveStateAction : public juce::UndoableAction
    {
    public:
        explicit SwitchActiveStateAction (PluginHeaderComponent& h) : header (&h) {}
        bool perform() override;
        bool undo() override { return perform(); }

    private:
        // The undo manager belongs to the processor and outlives the editor.
        juce::Component::SafePointer<PluginHeaderComponent> header;
    };

    PluginHeaderComponent (PluginEditor*, PluginProcessor*);
    ~PluginHeaderComponent() override;

    std::function<void()> onLeftLogoClicked, onRightLogoClicked;

    /** Whether the mouse is over the bar or one of its children; tests replace it. */
    std::function<bool()> isMouseOverBar;

    // Parts, for the editor, the layout and tests.
    juce::Button& getPart (Part p) noexcept { return *parts()[p]; }
    PresetNameButton& getPresetNameButton() noexcept { return *nameButton; }
    juce::PopupMenu& getPresetsMenu() noexcept { return presetsMenu; }
    juce::PopupMenu& getClipboardMenu() noexcept { return clipboardMenu; }
    int getFirstPresetItemId() const noexcept { return firstPresetItemId; }
    bool hasInitPreset() const noexcept { return hasInit; }
    const juce::StringArray& getPresetPaths() const noexcept { return presetPaths; }
    bool isUserPreset() const noexcept { return userPreset; }
    bool isSlotAActive() const noexcept { return aActive; }
    const juce::XmlElement& getSlotState (bool a) const noexcept { return a ? stateA : stateB; }
    const juce::String& getDisplayName() const noexcept { return displayName; }

    /** What a presets-menu or clipboard-menu answer does (0 does nothing). */
    void presetsMenuResult (int id);
    void clipboardMenuResult (int id);
    /** Loads the next (+1) or previous (-1) preset across the user, factory and designers lists. */
    void loadNextPreset (int delta);
    /** The file "Init" (any case) of the factory folder, or none. */
    juce::File findInitPreset() const;
    void rebuildPresetsMenu();
    /** Runs the pending display update now (it is posted otherwise). */
    void updateDisplayNow() { handleUpdateNowIfNeeded(); }

    void resized() override;
    void enablementChanged() override;
    void lookAndFeelChanged() override;
    void colourChanged() override;

private:
    friend class SwitchActiveStateAction;

    std::array<juce::Button*, numParts> parts();
    void switchActiveSlot();
    void loadFile (const juce::File&);
    void showMenu (bool clipboard);
    void addFolderEntries (juce::PopupMenu&, const juce::File& folder, int& itemId, juce::Array<juce::File>& visited, bool& added);
    void updateUndoButtons();
    void rebuildIconButtons();
    HalvexLookAndFeel& headerLookAndFeel();
    std::unique_ptr<AnimatedDrawableButton> makeHeaderButton (int type);
    void replaceButton (std::unique_ptr<AnimatedDrawableButton>& slot, std::unique_ptr<AnimatedDrawableButton> fresh);

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    void presetSaved (PresetFileManager&, const juce::File&, const juce::String&) override;
    void presetLoaded (PresetFileManager&, const juce::File&, const juce::String& name) override;
    void userPresetsRescanned (PresetFileManager&) override;
    void presetNameChanged (PresetFileManager&, const juce::File&, const juce::File&) override;
    void presetDeleted (PresetFileManager&, const juce::File&, const juce::String&) override;
    void recentFilesChanged (PresetFileManager&, const juce::StringArray&) override {}
    void bankCreated (PresetFileManager&, const juce::File&) override;
    void presetModifiedChanged (PresetFileManager&, const juce::File&, bool modified) override;

    PluginProcessor& processor;
    PluginEditor& editor;
    juce::UndoManager& undoManager;
    PresetFileManager* presets;

    std::unique_ptr<AnimatedDrawableButton> leftLogoButton, rightLogoButton;
    std::unique_ptr<AnimatedDrawableButton> aButton, bButton, copyButton;
    juce::XmlElement stateA { "stateAxml" }, stateB { "stateBxml" };
    bool aActive = true;
    std::unique_ptr<AnimatedDrawableButton> undoButton, redoButton, previousButton, nextButton;
    std::unique_ptr<PresetNameButton> nameButton;

    juce::PopupMenu presetsMenu, clipboardMenu;
    bool hasInit = false;
    int firstPresetItemId = 0;
    juce::StringArray presetPaths;
    bool userPreset = false;
    juce::String currentPath, displayName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHeaderComponent)
};

} // namespace halvex
