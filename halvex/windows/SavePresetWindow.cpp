/*
 * Shows a caller-owned SavePresetComponent in a non-modal window, listens to it, and hides on both
 * save and cancel; each time it becomes visible, the form is put back on its save face.
 */
#include "halvex/windows/SavePresetWindow.h"

namespace halvex
{

SavePresetWindow::SavePresetWindow (const juce::String& title, juce::Colour background, SavePresetComponent& content,
                                    juce::Component* editor)
    : NonModalTopWindow (title, background, &content, editor, false), form (&content)
{
    content.addListener (this);
}

SavePresetWindow::~SavePresetWindow()
{
    // The form is held through a SafePointer, so if the caller deleted the form first, there is
    // nothing to unregister from.
    if (form != nullptr)
        form->removeListener (this);
}

void SavePresetWindow::presetSaved (SavePresetComponent&, const juce::File&) { setVisible (false); }

void SavePresetWindow::saveCancelled (SavePresetComponent&) { setVisible (false); }

void SavePresetWindow::visibilityChanged()
{
    NonModalTopWindow::visibilityChanged();

    // Each opening starts on the form, whatever face the last one was closed on.
    if (isVisible() && form != nullptr && form->getMode() != SavePresetComponent::formMode)
        form->setMode (SavePresetComponent::formMode);
}

} // namespace halvex
