/*
 * Implements a list whose rows are animated buttons. The model holds the row texts and gives each
 * visible row a reused ButtonListBoxComponent. A click on a row button reaches
 * ButtonsListBox::rowClicked, which changes the juce::ListBox selection. The list box then calls
 * the model's selectedRowsChanged, which updates every visible button's toggle state. Unless the
 * change was made quietly, it then sends a synchronous change message that changeListenerCallback
 * passes on to the Listener objects. The quiet flag, set only during setRowSelected, is the state
 * these methods share.
 */
#include "halvex/windows/ButtonsListBox.h"

#include "halvex/editor/AnimatedButtons.h"
#include "halvex/lookandfeel/HalvexColourIds.h"

namespace halvex
{

juce::Component* ButtonsListBoxModel::refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing)
{
    auto* rowComponent = dynamic_cast<ButtonListBoxComponent*> (existing);

    // Rows outside the text range get no component, and the component handed back for reuse is
    // deleted so it is not leaked.
    if (row < 0 || row >= rowTexts.size())
    {
        delete existing;
        return nullptr;
    }

    // A reused component of another type is replaced; one of the right type is kept and only
    // updated.
    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new ButtonListBoxComponent (owner);
    }

    rowComponent->update (row, rowTexts[row], isRowSelected);
    return rowComponent;
}

void ButtonsListBoxModel::selectedRowsChanged (int) { owner.selectionChangedByList(); }

//==============================================================================
class ButtonListBoxComponent::RowButton : public AnimatedTextButton
{
public:
    explicit RowButton (ButtonsListBox& list) : list (list) {}

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override
    {
        // The row is drawn by the look-and-feel when it implements the list's drawing methods,
        // with the toggle state passed as the selection; otherwise the animated button paints
        // itself.
        if (auto* lf = dynamic_cast<ButtonsListBox::HalvexLookAndFeelMethods*> (&getLookAndFeel()))
            lf->drawButtonsListBoxRow (g, list, *this, getToggleState(), isMouseOver, isButtonDown);
        else
            AnimatedTextButton::paintButton (g, isMouseOver, isButtonDown);
    }

private:
    // Kept only so the look-and-feel can be handed the owning list when drawing.
    ButtonsListBox& list;
};

ButtonListBoxComponent::ButtonListBoxComponent (ButtonsListBox& o) : owner (o), button (std::make_unique<RowButton> (o))
{
    button->addListener (this);
    addAndMakeVisible (*button);
}

ButtonListBoxComponent::~ButtonListBoxComponent() { button->removeListener (this); }

juce::Button& ButtonListBoxComponent::getButton() noexcept { return *button; }

void ButtonListBoxComponent::update (int newRow, const juce::String& text, bool selected)
{
    row = newRow;
    button->setButtonText (text);
    // The toggle only mirrors the list's selection, so it is set without notifying the button's
    // listeners.
    button->setToggleState (selected, juce::dontSendNotification);
}

void ButtonListBoxComponent::resized() { button->setBounds (getLocalBounds()); }

void ButtonListBoxComponent::buttonClicked (juce::Button*)
{
    // row stays -1 until the first update, so a click on a button not yet bound to a row is
    // ignored.
    if (row >= 0)
        owner.rowClicked (row);
}

//==============================================================================
ButtonsListBox::ButtonsListBox()
{
    listBox.setModel (&model);
    listBox.setMultipleSelectionEnabled (false);
    listBox.setOutlineThickness (0);
    model.addChangeListener (this);
    addAndMakeVisible (listBox);
}

ButtonsListBox::~ButtonsListBox()
{
    model.removeChangeListener (this);
    // The list box drops its model pointer here, before the members are destroyed.
    listBox.setModel (nullptr);
}

void ButtonsListBox::setRowTexts (const juce::StringArray& texts)
{
    model.setRowTexts (texts);
    // The row height depends on the row count, so layout runs again after the content changes.
    listBox.updateContent();
    resized();
}

void ButtonsListBox::setMultipleSelectionEnabled (bool on)
{
    multipleSelection = on;
    listBox.setMultipleSelectionEnabled (on);
}

int ButtonsListBox::computeRowHeight()
{
    auto preferred = preferredRowHeight;
    if (auto* lf = dynamic_cast<HalvexLookAndFeelMethods*> (&getLookAndFeel()))
        preferred = lf->getButtonsListBoxPreferredRowHeight (*this);

    const auto rows = getNumRows();
    // The list's height is shared by its rows: 200 px over 4 rows gives 50, which beats a
    // preferred 20; 40 rows give 5, so 20 wins. With no rows, shared is 0 and the preferred height
    // (or at least 1) is used.
    const auto shared = rows > 0 ? juce::roundToInt ((double) listBox.getHeight() / (double) rows) : 0;
    return juce::jmax (preferred, shared, 1);
}

void ButtonsListBox::setRowSelected (int row, bool selected, juce::NotificationType notification)
{
    // Out-of-range rows and requests that change nothing return early, so no notification goes
    // out.
    if (row < 0 || row >= getNumRows() || selected == isRowSelected (row))
        return;

    // quiet is true only while this call runs, so selectionChangedByList, called from the list box
    // during the select or deselect, skips the broadcast when dontSendNotification was asked for.
    const juce::ScopedValueSetter<bool> silence (quiet, notification == juce::dontSendNotification);

    // The second argument keeps the list from scrolling; with single selection the other rows are
    // deselected first.
    if (selected)
        listBox.selectRow (row, true, ! multipleSelection);
    else
        listBox.deselectRow (row);
}

void ButtonsListBox::rowClicked (int row)
{
    // With multiple selection a click toggles the row. Otherwise it selects the row, and a click
    // on the row that is already selected changes nothing because setRowSelected returns early.
    if (multipleSelection)
        setRowSelected (row, ! isRowSelected (row), juce::sendNotification);
    else
        setRowSelected (row, true, juce::sendNotification);

    // The button toggles itself back when the selection did not change (a selected single row).
    listBox.repaintRow (row);
    // Only a row in view has a component; a row scrolled out of view is skipped.
    if (auto* c = getRowComponent (row))
        c->getButton().setToggleState (isRowSelected (row), juce::dontSendNotification);
}

ButtonListBoxComponent* ButtonsListBox::getRowComponent (int row) const
{
    return dynamic_cast<ButtonListBoxComponent*> (listBox.getComponentForRowNumber (row));
}

void ButtonsListBox::selectionChangedByList()
{
    // The row buttons show the selection, whoever changed it.
    for (int row = 0; row < getNumRows(); ++row)
        if (auto* c = getRowComponent (row))
            c->getButton().setToggleState (isRowSelected (row), juce::dontSendNotification);

    // The synchronous message reaches changeListenerCallback before this call returns, which then
    // informs the Listener objects.
    if (! quiet)
        model.sendSynchronousChangeMessage();
}

void ButtonsListBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    listeners.call ([this] (Listener& l) { l.buttonsListBoxSelectionChanged (*this); });
}

void ButtonsListBox::resized()
{
    listBox.setBounds (getLocalBounds());
    // The row height is computed after the list box gets its bounds, because the shared height
    // uses the list box's height.
    const auto rowHeight = computeRowHeight();
    listBox.setRowHeight (rowHeight);
    // A vertical scroll step moves one row; the horizontal step is 20 px.
    if (auto* viewport = listBox.getViewport())
        viewport->setSingleStepSizes (20, rowHeight);
}

void ButtonsListBox::paint (juce::Graphics& g) { g.fillAll (findColour (colourIds::buttonsListBox)); }

} // namespace halvex
