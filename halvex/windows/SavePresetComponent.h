#pragma once

#include "halvex/editor/AnimatedButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvex
{

class PresetFileManager;
class PresetsBanksTreeComponent;
class SavePresetComponent;

class SavePresetComponentListener
{
public:
    virtual ~SavePresetComponentListener() = default;
    virtual void presetSaved (SavePresetComponent&, const juce::File&) = 0;
    virtual void saveCancelled (SavePresetComponent&) = 0;
};

/** The panel that slides over the save form to name a new bank. */
class CreateBankComponent : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    explicit CreateBankComponent (SavePresetComponent&);

    juce::TextEditor& getEditor() noexcept { return editor; }
    juce::Button& getCreateButton() noexcept { return createButton; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

private:
    juce::Component::SafePointer<SavePresetComponent> owner;
    juce::TextEditor editor;
    AnimatedTextButton createButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE (CreateBankComponent)
};

/** The save form (mode 1), the replace question (mode 2) and the no-bank notice (mode 3).

    With no bank folder under the user presets folder (a fresh install) nothing can be
    selected, so "new bank..." with no folder selected makes the bank directly in the user
    presets folder (creating that folder too). Names that would leave the bank or make a
    hidden file are refused with the reason under the form, and a failed write is said there
    too, with the window left open. */
class SavePresetComponent : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    enum Mode
    {
        formMode = 1,
        replaceMode = 2,
        noBankMode = 3,
    };

    SavePresetComponent (PresetFileManager&, int kind);
    ~SavePresetComponent() override;

    void addListener (SavePresetComponentListener* l) { listeners.add (l); }
    void removeListener (SavePresetComponentListener* l) { listeners.remove (l); }

    int getMode() const noexcept { return mode; }
    void setMode (int);

    /** Why a preset or bank name is refused, or an empty text when it may be used. */
    static juce::String checkName (const juce::String& name);

    /** The folder "new bank..." creates in: the selected folder, else the user presets folder. */
    juce::File getNewBankParent() const;
    void showCreateBank();
    void hideCreateBank (bool animate);
    /** The create-bank panel's "create bank"; false when nothing was created. */
    bool createBank (const juce::String& text);

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextEditor& getAuthorEditor() noexcept { return authorEditor; }
    juce::TextEditor& getDescriptionEditor() noexcept { return descriptionEditor; }
    PresetsBanksTreeComponent& getTree() noexcept { return *tree; }
    CreateBankComponent& getCreateBankPanel() noexcept { return createBankPanel; }
    juce::Button& getSaveButton() noexcept { return saveButton; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }
    juce::Button& getNewBankButton() noexcept { return newBankButton; }
    juce::Button& getReplaceButton() noexcept { return replaceButton; }
    juce::Button& getReplaceCancelButton() noexcept { return replaceCancelButton; }
    juce::Button& getOkButton() noexcept { return okButton; }
    /** The reason a name was refused or a save failed; empty when all is well. */
    juce::String getStatus() const { return status.getText(); }
    juce::Label& getStatusLabel() noexcept { return status; }
    juce::Label& getMessage (int index) { return messages[index]; }
    /** The form's captions: name, author, bank, description. */
    juce::Label& getCaption (int index) { return captions[index]; }

    /** The panel's place on the form. */
    juce::Rectangle<int> getCreateBankBounds() const;

    void resized() override;
    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override { lookAndFeelChanged(); }
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

private:
    void save();
    void write (const juce::File&);
    void setStatus (const juce::String&);

    PresetFileManager& manager;
    int mode = formMode;

    juce::Label captions[4], messages[4], status;
    juce::TextEditor nameEditor, authorEditor, descriptionEditor;
    std::unique_ptr<PresetsBanksTreeComponent> tree;
    AnimatedTextButton newBankButton, saveButton, cancelButton, replaceCancelButton, replaceButton, okButton;

    CreateBankComponent createBankPanel;
    juce::ComponentAnimator animator;
    juce::File pendingFile, bankParent;
    juce::ListenerList<SavePresetComponentListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (SavePresetComponent)
};

} // namespace halvex
