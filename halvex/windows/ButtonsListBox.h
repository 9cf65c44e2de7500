#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvex
{

class ButtonsListBox;

/** The rows of a ButtonsListBox: their texts, and a change message whenever the list's
    selection changes. The message is sent synchronously, so a listener acts on the
    selection of the click that made it, never on one that a later action has overtaken. */
class ButtonsListBoxModel : public juce::ListBoxModel, public juce::ChangeBroadcaster
{
public:
    explicit ButtonsListBoxModel (ButtonsListBox& owner) : owner (owner) {}

    void setRowTexts (const juce::StringArray& texts) { rowTexts = texts; }
    const juce::StringArray& getRowTexts() const noexcept { return rowTexts; }

    int getNumRows() override { return rowTexts.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    ButtonsListBox& owner;
    juce::StringArray rowTexts;
};

/** One row: an animated text button that stands for the row's selection. */
class ButtonListBoxComponent : public juce::Component, private juce::Button::Listener
{
public:
    explicit ButtonListBoxComponent (ButtonsListBox& owner);
    ~ButtonListBoxComponent() override;

    void update (int row, const juce::String& text, bool selected);
    int getRow() const noexcept { return row; }
    juce::Button& getButton() noexcept;

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    class RowButton;
    ButtonsListBox& owner;
    std::unique_ptr<RowButton> button;
    int row = -1;
};

/** A list whose rows are buttons: a click on a row selects it (or, with multiple selection,
    toggles it). Short lists stretch their rows over the whole height. Message thread only. */
class ButtonsListBox : public juce::Component, private juce::ChangeListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void buttonsListBoxSelectionChanged (ButtonsListBox&) = 0;
    };

    class HalvexLookAndFeelMethods
    {
    public:
        virtual ~HalvexLookAndFeelMethods() = default;
        /** The row height the list asks for before stretching. */
        virtual int getButtonsListBoxPreferredRowHeight (ButtonsListBox&) = 0;
        virtual void drawButtonsListBoxRow (juce::Graphics&, ButtonsListBox&, juce::Button& row, bool selected, bool isMouseOver,
                                            bool isButtonDown) = 0;
    };

    ButtonsListBox();
    ~ButtonsListBox() override;

    void setRowTexts (const juce::StringArray&);
    int getNumRows() const noexcept { return model.getRowTexts().size(); }

    void setMultipleSelectionEnabled (bool);
    bool isMultipleSelectionEnabled() const noexcept { return multipleSelection; }

    void setPreferredRowHeight (int h) { preferredRowHeight = h; }
    int getPreferredRowHeight() const noexcept { return preferredRowHeight; }

    /** The larger of the preferred height (as the look-and-feel gives it) and the list's
        height shared by its rows, rounded; at least 1. */
    int computeRowHeight();

    bool isRowSelected (int row) const { return listBox.isRowSelected (row); }
    /** Selects or deselects one row without touching the others and without scrolling. */
    void setRowSelected (int row, bool selected, juce::NotificationType);
    /** What a click on a row does. */
    void rowClicked (int row);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    juce::ListBox& getListBox() noexcept { return listBox; }
    /** The row component showing a row, or nullptr when it is scrolled out of view. */
    ButtonListBoxComponent* getRowComponent (int row) const;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    friend class ButtonsListBoxModel;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void selectionChangedByList();

    ButtonsListBoxModel model { *this };
    juce::ListBox listBox;
    juce::ListenerList<Listener> listeners;
    int preferredRowHeight = 20;
    bool multipleSelection = false;
    bool quiet = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonsListBox)
};

} // namespace halvex
