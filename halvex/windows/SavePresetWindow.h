#pragma once

#include "halvex/windows/NonModalTopWindow.h"
#include "halvex/windows/SavePresetComponent.h"

namespace halvex
{

/** The save-preset window: shows a SavePresetComponent (owned by the caller) and hides itself
    once the preset is saved or the form is cancelled. */
class SavePresetWindow : public NonModalTopWindow, public SavePresetComponentListener
{
public:
    SavePresetWindow (const juce::String& title, juce::Colour background, SavePresetComponent& content, juce::Component* editor);
    ~SavePresetWindow() override;

    void presetSaved (SavePresetComponent&, const juce::File&) override;
    void saveCancelled (SavePresetComponent&) override;
    void visibilityChanged() override;

private:
    juce::Component::SafePointer<SavePresetComponent> form;
};

} // namespace halvex
