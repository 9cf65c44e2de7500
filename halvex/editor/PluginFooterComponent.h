#pragma once

#include "halvex/editor/TooltipDisplayComponent.h"
#include "halvex/state/PluginProcessor.h"
#include "halvex/windows/ConfirmDialogComponent.h"

#include <atomic>
#include <functional>
#include <memory>

namespace halvex
{

class AnimatedDrawableButton;
class NonModalTopWindow;
class PluginEditor;

/** The bar across the bottom of the editor: the tooltip line on the left; on the right the
    MIDI menu button (channel filter, learn mode, MIDI-mapping presets) or, while learning,
    the blinking "Stop Midi Learn" button, the MIDI switch, the freezer and the preferences
    buttons. It follows the processor's MIDI settings and the MIDI-mapping preset manager.

    Message thread only. The processor announces settings changed elsewhere from its own
    message-thread work; announcements the MIDI-mapping manager makes on a host's state
    thread are only noted there and acted on from the message thread. */
class PluginFooterComponent :
    public juce::Component,
    public PluginProcessor::Listener,
    public juce::Button::Listener,
    public ConfirmDialogComponent::Listener,
    public PresetFileManagerListener,
    public juce::Timer,
    public juce::AsyncUpdater
{
public:
    /** The footer's rectangles in a bar of W x H. */
    struct Layout
    {
        juce::Rectangle<int> tooltip, preferences, freezer, midiToggle, midiMenu;
    };
    static Layout computeLayout (int width, int height);

    enum MenuItems
    {
        learnItem = 1,
        saveItem = 2,
        saveAsItem = 3,
        browseItem = 4,
        firstPresetItem = 5,
        allChannelsItem = 1000,
    };

    static constexpr int blinkPeriodMs = 400;

    PluginFooterComponent (PluginEditor*, PluginProcessor*);
    ~PluginFooterComponent() override;

    /** What the footer's buttons ask of the editor's windows; the framework editor binds them
        to its windows holder. */
    std::function<void()> onPreferencesClicked, onFreezerClicked, onMidiSaveAsRequested, onMidiBrowseRequested;

    void setMidiLearnMode (bool on);
    bool isInMidiLearnMode() const noexcept { return stopLearnButton.isVisible(); }
    /** Whether learning can bind anything here: only native parameters take a controller. */
    bool canLearnAnything() const;

    /** What a choice in the MIDI menu does (0: nothing). */
    void handleMenuResult (int itemId);
    /** The MIDI menu as it would open now. */
    const juce::PopupMenu& getMidiMenu() const noexcept { return midiMenu; }
    /** The "Save" confirmation's answer; OK overwrites the file captured when it was asked. */
    void saveConfirmationAnswered (bool ok);

    TooltipDisplayComponent& getTooltipDisplay() noexcept { return tooltipDisplay; }
    juce::Button& getMidiToggle() noexcept;
    juce::Button& getFreezerButton() noexcept;
    juce::Button& getPreferencesButton() noexcept;
    juce::TextButton& getMidiMenuButton() noexcept { return midiMenuButton; }
    juce::TextButton& getStopLearnButton() noexcept { return stopLearnButton; }
    NonModalTopWindow& getSaveConfirmationWindow() noexcept;
    ConfirmDialogComponent& getSaveConfirmation() noexcept { return confirmDialog; }
    int getChannelFilter() const noexcept { return ccMidiChan; }
    bool isUserMidiPresetCurrent() const noexcept { return isUserMidiPreset; }
    const juce::String& getCurrentMidiPresetPath() const noexcept { return currentMidiPreset; }

    // PluginProcessor::Listener
    void midiEnabledChanged (PluginProcessor&, bool enabled) override;
    void midiProgramChangeEnabledChanged (PluginProcessor&, bool) override {}
    void ccMidiChannelChanged (PluginProcessor&, int channel) override;

    // PresetFileManagerListener: only the MIDI-mapping manager's announcements count.
    void presetSaved (PresetFileManager&, const juce::File&, const juce::String&) override;
    void presetLoaded (PresetFileManager&, const juce::File&, const juce::String& name) override;
    void userPresetsRescanned (PresetFileManager&) override {}
    void presetNameChanged (PresetFileManager&, const juce::File&, const juce::File&) override;
    void presetDeleted (PresetFileManager&, const juce::File&, const juce::String&) override;
    void recentFilesChanged (PresetFileManager&, const juce::StringArray&) override {}
    void bankCreated (PresetFileManager&, const juce::File&) override;
    void presetModifiedChanged (PresetFileManager&, const juce::File& current, bool modified) override;

    void buttonClicked (juce::Button*) override;
    void confirmDialogAnswered (ConfirmDialogComponent&, bool firstButton) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;
    void enablementChanged() override { repaint(); }
    void lookAndFeelChanged() override;

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void buildMidiMenu();
    void showMidiMenu();
    void midiToggleClicked();
    void createIconButtons();
    void hideMidiControlsWithoutParameters();
    void setMenuButtonText (const juce::String&);
    bool deferredOffMessageThread();
    void forgetCurrentPreset();

    PluginProcessor& processor;
    PluginEditor& editor;
    TooltipDisplayComponent tooltipDisplay;
    PresetFileManager* midiPresets = nullptr;
    std::unique_ptr<AnimatedDrawableButton> midiToggle, freezerButton, preferencesButton;
    juce::TextButton midiMenuButton, stopLearnButton;
    juce::PopupMenu midiMenu;
    int ccMidiChan = 0;
    int firstMidiPresetItem = firstPresetItem;
    juce::StringArray midiPresetPaths;
    bool isUserMidiPreset = false;
    juce::String currentMidiPreset, pathToOverwrite;
    ConfirmDialogComponent confirmDialog;
    std::unique_ptr<NonModalTopWindow> saveConfirmWindow;
    juce::ComponentBoundsConstrainer confirmConstrainer;
    bool confirmationPlaced = false;
    bool blink = false;
    juce::String midiButtonText;
    std::atomic<bool> resyncWithManager { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginFooterComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginFooterComponent)
};

} // namespace halvex
