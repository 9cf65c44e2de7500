#pragma once

#include "halvex/windows/ExtendedComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VelmoraLocalisedStringsManager;

/** The "Preferences" page: the interface language and the automatic update check. A new
    language is installed and stored at once; texts already on screen keep theirs until the
    plug-in is opened again, which the notice says in the chosen language. Message thread. */
class VelmoraPrefsComp : public juce::Component, private juce::Button::Listener, private juce::ComboBox::Listener
{
public:
    /** A caption on the left and one control on the right. */
    class SettingComp : public juce::Component
    {
    public:
        SettingComp (const juce::String& caption, juce::Component& control);
        juce::Label& getCaption() noexcept { return caption; }
        void resized() override;

    private:
        juce::Label caption;
        juce::Component& control;
    };

    /** updateCheckChanged receives the toggle's new state (the editor stores it). */
    VelmoraPrefsComp (VelmoraLocalisedStringsManager&, bool checkForUpdates, std::function<void (bool)> updateCheckChanged);
    ~VelmoraPrefsComp() override;

    /** "pt" for an entry beginning with "port", else its first two letters, in lower case. */
    static juce::String codeForEntry (const juce::String& entry);
    /** The restart notice in the language it announces; empty for an unknown code. */
    static juce::String noticeFor (const juce::String& code);
    static const juce::StringArray& getEntries();

    halvex::ExtendedComboBox& getLanguageBox() noexcept { return languageBox; }
    SettingComp& getLanguageSetting() noexcept { return languageSetting; }
    juce::Label& getNotice() noexcept { return notice; }
    juce::ToggleButton& getUpdateToggle() noexcept { return updateToggle; }

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    VelmoraLocalisedStringsManager& localisation;
    std::function<void (bool)> updateCheckChanged;
    halvex::ExtendedComboBox languageBox;
    SettingComp languageSetting;
    juce::ToggleButton updateToggle;
    juce::Label notice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraPrefsComp)
};
