/*
 * Lists preset files in a two-column table (bank folder, preset name) and turns clicks, Return,
 * selection and name edits into listener calls that PresetsTable answers by loading, renaming or
 * showing a row menu. The model keeps every file given to it and a filtered `rows` array that
 * getNumRows rebuilds, and all row lookups go through `rows`, so a row index is only meaningful
 * against the last rebuild. Cells are reused PresetsTableLabel objects that remember their row and
 * column and route mouse and edit events back to the model. PresetInfoComponent shows one file's
 * details after an async update, and StackedTableAndInfo stacks the table over it with a draggable
 * bar.
 */
#include "halvex/windows/PresetsTable.h"

#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/lookandfeel/HalvexLookAndFeel.h"
#include "halvex/state/PresetFileManager.h"

#include <cmath>

namespace halvex
{

//==============================================================================
PresetsTableModel::PresetsTableModel (PresetFileManager& m) : manager (m) {}

// getNumRows rebuilds `rows` as a side effect, so calling it here keeps getFile and getRowOf in
// step with the new files before the table asks again.
void PresetsTableModel::setFiles (const juce::Array<juce::File>& newFiles)
{
    files = newFiles;
    getNumRows();
}

// As with setFiles, the call to getNumRows refilters `rows` at once. For example, the filter "pad"
// keeps "Warm Pad" and every preset in a bank folder named "Pads".
void PresetsTableModel::setFilter (const juce::String& text)
{
    filter = text;
    getNumRows();
}

juce::File PresetsTableModel::getFile (int row) const { return juce::isPositiveAndBelow (row, rows.size()) ? rows[row] : juce::File(); }

int PresetsTableModel::getRowOf (const juce::File& file) const { return rows.indexOf (file); }

// An empty filter keeps every file; otherwise a file stays when its name, or failing that its
// parent folder's name, contains the filter ignoring case.
int PresetsTableModel::getNumRows()
{
    rows.clearQuick();

    for (const auto& file : files)
        if (filter.isEmpty() || file.getFileNameWithoutExtension().containsIgnoreCase (filter)
            || file.getParentDirectory().getFileName().containsIgnoreCase (filter))
            rows.add (file);

    return rows.size();
}

// Selected rows take the selected colour; other rows alternate, with row 0 even and row 1 odd.
// Nothing is painted before a table is attached.
void PresetsTableModel::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (table == nullptr)
        return;

    const auto id =
        selected ? colourIds::presetsTableSelectedRow : (row % 2 != 0 ? colourIds::presetsTableOddRow : colourIds::presetsTableEvenRow);
    g.fillAll (table->findColour (id, true));
}

// Follows the table-model contract: returning nullptr means `existing` must be deleted here. An
// existing label is reused, and any other component is replaced, so each cell holds one
// PresetsTableLabel.
juce::Component* PresetsTableModel::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    const auto file = getFile (row);

    if (file == juce::File() || (column != bankColumn && column != nameColumn))
    {
        delete existing;
        return nullptr;
    }

    auto* label = dynamic_cast<PresetsTableLabel*> (existing);

    if (label == nullptr)
    {
        delete existing;
        label = new PresetsTableLabel();
        // The model listens to the label's mouse events, which lets mouseDown and mouseDoubleClick
        // map a click back to the label's row.
        label->addMouseListener (this, false);
        label->addListener (this);
    }

    label->row = row;
    label->column = column;
    const auto text = column == bankColumn ? file.getParentDirectory().getFileName() : file.getFileNameWithoutExtension();

    // Text is not overwritten while the user is typing in the cell, so a refresh during an edit
    // keeps the typed name.
    if (! label->isBeingEdited())
        label->setText (text, juce::dontSendNotification);

    // Only names of the user's own presets can be edited; losing focus drops the edit.
    label->setEditable (false, column == nameColumn && ! manager.isReadOnlyPreset (file), true);
    const auto textId = row % 2 != 0 ? colourIds::presetsCellTextOdd : colourIds::presetsCellTextEven;
    label->setColour (juce::Label::textColourId, table != nullptr ? table->findColour (textId, true) : juce::Colours::black);
    return label;
}

// Returns null for events that do not come from a cell label.
PresetsTableModel::PresetsTableLabel* PresetsTableModel::labelOf (const juce::MouseEvent& e) const
{
    return dynamic_cast<PresetsTableLabel*> (e.eventComponent);
}

template<typename Fn>
void PresetsTableModel::callListeners (Fn&& fn)
{
    listeners.call (std::forward<Fn> (fn));
}

// Clicks while the cell's editor is open are ignored, so clicking inside the editor does not
// reload the preset. Selecting the row and taking focus lets a later Return reach
// returnKeyPressed.
void PresetsTableModel::mouseDown (const juce::MouseEvent& e)
{
    auto* label = labelOf (e);
    if (label == nullptr || label->isBeingEdited())
        return;

    const auto file = getFile (label->row);
    if (file == juce::File())
        return;

    if (table != nullptr)
    {
        table->selectRow (label->row);
        table->grabKeyboardFocus();
    }

    callListeners ([&] (PresetsTableListener& l) { l.presetCellClicked (file, e); });
}

void PresetsTableModel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* label = labelOf (e))
        if (const auto file = getFile (label->row); file != juce::File())
            callListeners ([&] (PresetsTableListener& l) { l.presetCellDoubleClicked (file); });
}

void PresetsTableModel::returnKeyPressed (int lastRowSelected)
{
    if (const auto file = getFile (lastRowSelected); file != juce::File())
        callListeners ([&] (PresetsTableListener& l) { l.presetReturnKeyPressed (file); });
}

void PresetsTableModel::selectedRowsChanged (int lastRowSelected)
{
    if (const auto file = getFile (lastRowSelected); file != juce::File())
        callListeners ([&] (PresetsTableListener& l) { l.presetSelectionChanged (file); });
}

// Only name-cell edits count. The text is trimmed, and a name equal to the current one (for
// example "Lead " for "Lead.preset") reports nothing, so listeners only hear about real renames.
void PresetsTableModel::labelTextChanged (juce::Label* label)
{
    auto* cell = dynamic_cast<PresetsTableLabel*> (label);
    if (cell == nullptr || cell->column != nameColumn)
        return;

    const auto file = getFile (cell->row);
    const auto newName = cell->getText().trim();

    if (file != juce::File() && newName != file.getFileNameWithoutExtension())
        callListeners ([&] (PresetsTableListener& l) { l.presetNameEdited (file, newName); });
}

// Scrolling first makes sure the row's cell component exists before it is looked up. The editor
// opens only when refreshComponentForCell made the name editable, which it does not do for
// read-only presets.
void PresetsTableModel::editName (int row)
{
    if (table == nullptr)
        return;

    table->selectRow (row);
    table->scrollToEnsureRowIsOnscreen (row);

    if (auto* label = dynamic_cast<PresetsTableLabel*> (table->getCellComponent (nameColumn, row));
        label != nullptr && label->isEditableOnDoubleClick())
        label->showEditor();
}

//==============================================================================
PresetsTable::PresetsTable (PresetFileManager& m, juce::UndoManager* um) : manager (m), undoManager (um), model (m)
{
    // The model gets its table before the table gets its model, so the first paintRowBackground
    // and refreshComponentForCell calls can already find colours.
    model.setTable (&table);
    model.addListener (this);
    table.setModel (&model);

    auto& header = table.getHeader();
    constexpr int flags =
        juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable | juce::TableHeaderComponent::draggable;
    // Both columns start at 20 px and can range from 20 to 400 px; with stretch-to-fit active the
    // header scales them to fill the table's width.
    header.addColumn (TRANS ("Bank"), PresetsTableModel::bankColumn, 20, 20, 400, flags);
    header.addColumn (TRANS ("Preset Name"), PresetsTableModel::nameColumn, 20, 20, 400, flags);
    table.setHeaderHeight (22);
    header.setStretchToFitActive (true);
    table.setMultipleSelectionEnabled (false);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (table);
}

// Stops listening and detaches the model from the table before the members are destroyed.
PresetsTable::~PresetsTable()
{
    model.removeListener (this);
    table.setModel (nullptr);
}

void PresetsTable::refresh()
{
    table.updateContent();

    // The current preset is looked up only when it is a non-empty absolute path; otherwise an
    // invalid file is looked up. A preset that the filter hides gives -1, which clears the
    // selection.
    const auto row =
        model.getRowOf (juce::File (manager.getCurrentPreset().isNotEmpty() && juce::File::isAbsolutePath (manager.getCurrentPreset())
                                        ? juce::File (manager.getCurrentPreset())
                                        : juce::File()));
    if (row >= 0)
        table.selectRow (row);
    else
        table.deselectAllRows();

    table.repaint();
}

// Heights below 1 are raised to 1.
void PresetsTable::setRowHeight (int height) { table.setRowHeight (std::max (1, height)); }

// When opaque, a 1 px margin is left around the table, where paint shows the table colour as a
// border.
void PresetsTable::resized()
{
    if (isOpaque())
        table.setBounds (1, 1, getWidth() - 2, getHeight() - 2);
    else
        table.setBounds (getLocalBounds());
}

void PresetsTable::paint (juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll (findColour (colourIds::presetsTable, true));
}

// Rename and Delete are disabled for read-only presets. Setting a default and revealing the file
// are offered for every preset.
juce::PopupMenu PresetsTable::createRowMenu (const juce::File& file) const
{
    const auto editable = ! manager.isReadOnlyPreset (file);
    juce::PopupMenu menu;
    menu.addItem (renameItem, TRANS ("Rename"), editable);
    menu.addItem (deleteItem, TRANS ("Delete Preset"), editable);
    menu.addSeparator();
    menu.addItem (defaultItem, TRANS ("Set as default Preset"));
    menu.addSeparator();
    menu.addItem (revealItem, TRANS ("Show in file manager"));
    return menu;
}

// Read-only status is checked again here, because the menu answers asynchronously. A dismissed
// menu gives an id that none of the cases match, so it falls through to default.
void PresetsTable::performMenuItem (int itemId, const juce::File& file)
{
    switch (itemId)
    {
        case renameItem:
            if (! manager.isReadOnlyPreset (file))
                model.editName (model.getRowOf (file));
            break;

        case deleteItem:
            // Only a noTrash result, and only when the owner set askToDeletePermanently, leads to
            // a question; with any other result nothing more happens here.
            if (manager.deletePreset (file, false) == PresetFileManager::DeleteResult::noTrash && askToDeletePermanently)
                askToDeletePermanently (file);
            break;

        case defaultItem: manager.setDefaultPreset (file.getFullPathName()); break;

        case revealItem: file.revealToUser(); break;

        default: break;
    }
}

void PresetsTable::load (const juce::File& file) { manager.loadPresetFile (file.getFullPathName(), undoManager); }

void PresetsTable::presetCellClicked (const juce::File& file, const juce::MouseEvent& e)
{
    // A plain click loads the preset straight away; only a popup-menu click goes on to the row
    // menu.
    if (! e.mods.isPopupMenu())
    {
        load (file);
        return;
    }

    // Menu items are three quarters of the row height; for example, a 24 px row gives 18 px items.
    auto options = juce::PopupMenu::Options()
                       .withParentComponent (menuParent ? menuParent() : nullptr)
                       .withStandardItemHeight (juce::roundToInt (0.75 * table.getRowHeight()));

    // The answer acts on the file the menu was opened for, whatever the rows are by then.
    createRowMenu (file).showMenuAsync (options,
                                        [safe = juce::WeakReference<PresetsTable> (this), file] (int result)
                                        {
                                            // The weak reference turns a menu answer that arrives
                                            // after the table is destroyed into no action.
                                            if (auto* self = safe.get())
                                                self->performMenuItem (result, file);
                                        });
}

void PresetsTable::presetReturnKeyPressed (const juce::File& file) { load (file); }

// When the rename fails, refresh rebuilds the cells; the label is no longer being edited, so it
// shows the file's unchanged name again.
void PresetsTable::presetNameEdited (const juce::File& file, const juce::String& newName)
{
    if (! manager.renamePreset (file, newName))
        refresh();
}

//==============================================================================
PresetInfoComponent::PresetInfoComponent (PresetFileManager& m) : manager (m)
{
    // Captions are translated and given a trailing colon, for example "Name:".
    const char* names[] = { "Name", "Bank", "Author" };

    for (int i = 0; i < 3; ++i)
    {
        captions[i].setText (TRANS (names[i]) + ":", juce::dontSendNotification);
        addAndMakeVisible (captions[i]);
        addAndMakeVisible (fields[i]);
    }

    addAndMakeVisible (description);
    description.setMultiLine (true, true);

    // The fields only display text: they are read-only, have no caret, and have transparent
    // background and outlines.
    for (auto* editor : { &fields[0], &fields[1], &fields[2], &description })
    {
        editor->setReadOnly (true);
        editor->setCaretVisible (false);
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    }
}

// The read is deferred to handleAsyncUpdate, so several setFile calls made in a row lead to a
// single read of the last file.
void PresetInfoComponent::setFile (const juce::File& newFile)
{
    file = newFile;
    triggerAsyncUpdate();
}

// For an invalid file the three fields are emptied, and the description shows whatever
// readPresetDetails left in `text`. Colours are applied again so the newly set text takes the
// current text colour.
void PresetInfoComponent::handleAsyncUpdate()
{
    juce::String author, text;
    manager.readPresetDetails (file, author, text);

    const juce::String values[] = { file.getFileNameWithoutExtension(), file.getParentDirectory().getFileName(), author };

    for (int i = 0; i < 3; ++i)
        fields[i].setText (file == juce::File() ? juce::String() : values[i], false);

    description.setText (text, false);
    applyColours();
}

void PresetInfoComponent::applyColours()
{
    const auto captionColour = findColour (colourIds::presetInfoCaption, true);
    const auto textColour = findColour (colourIds::presetInfoText, true);

    for (auto& caption : captions)
        caption.setColour (juce::Label::textColourId, captionColour);

    for (auto* editor : { &fields[0], &fields[1], &fields[2], &description })
    {
        editor->setColour (juce::TextEditor::textColourId, textColour);
        editor->applyColourToAllText (textColour);
    }
}

// The height is clamped to 0.1–10000. resized runs again because the caption column width depends
// on the font.
void PresetInfoComponent::setFontHeight (float height)
{
    const juce::Font font (juce::jlimit (0.1f, 10000.0f, height));

    for (auto& caption : captions)
        caption.setFont (font);

    for (auto* editor : { &fields[0], &fields[1], &fields[2], &description })
    {
        editor->setFont (font);
        editor->applyFontToAllText (font);
    }

    resized();
}

// Three rows of at most 20 px with 2 px gaps go on the left half, and the description fills the
// right half. Example with w 200, h 70 and captionColumn 50: inner 66, left 100, c 50, ys {2, 24,
// 46}, hs {20, 20, 20}, description {102, 2, 98, 66}. With h 10 the rows shrink to hs {6, 0, 0}.
PresetInfoComponent::Layout PresetInfoComponent::computeLayout (int w, int h, int captionColumn)
{
    Layout layout;
    const auto inner = std::max (h - 4, 0);
    const auto left = w / 2;
    const auto c = std::min (captionColumn, left);

    const auto h1 = std::min (inner, 20);
    const auto g1 = std::min (inner - h1, 2);
    const auto y2 = h1 + g1 + 2;
    const auto h2 = std::min (inner - h1 - g1, 20);
    const auto rest = inner - h1 - g1 - h2;
    const auto g2 = std::min (rest, 2);
    const int ys[] = { 2, y2, y2 + h2 + g2 };
    const int hs[] = { h1, h2, std::min (rest - g2, 20) };

    for (int i = 0; i < 3; ++i)
    {
        layout.captions[i] = { 0, ys[i], c, hs[i] };
        layout.fields[i] = { c, ys[i], left - c, hs[i] };
    }

    const auto gap = std::min (w - left, 2);
    layout.description = { left + gap, 2, w - left - gap, inner };
    return layout;
}

// The caption column is the widest caption's width rounded up plus 20; for example, 41.3 px gives
// 62.
void PresetInfoComponent::resized()
{
    float widest = 0.0f;

    for (auto& caption : captions)
        widest = std::max (widest, caption.getFont().getStringWidthFloat (caption.getText()));

    const auto layout = computeLayout (getWidth(), getHeight(), (int) std::ceil (widest) + 20);

    for (int i = 0; i < 3; ++i)
    {
        captions[i].setBounds (layout.captions[i]);
        fields[i].setBounds (layout.fields[i]);
    }

    description.setBounds (layout.description);
}

// The panel colour, slightly darkened, fills the background. The outline uses that colour with
// each RGB channel scaled by k and alpha kept, with 1 px and 0.5 px defaults when the
// look-and-feel is not a HalvexLookAndFeel.
void PresetInfoComponent::paint (juce::Graphics& g)
{
    const auto panel = findColour (colourIds::freezerPanel, true);
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (panel.darker (0.04f));
    g.fillRoundedRectangle (bounds, 4.0f);

    constexpr float k = 0.8438819f;
    g.setColour (
        juce::Colour::fromFloatRGBA (panel.getFloatRed() * k, panel.getFloatGreen() * k, panel.getFloatBlue() * k, panel.getFloatAlpha()));

    auto* lf = dynamic_cast<HalvexLookAndFeel*> (&getLookAndFeel());
    const auto hairline = lf != nullptr ? lf->getHairline() : 1.0f;
    const auto inset = lf != nullptr ? lf->getHairlineInset() : 0.5f;
    g.drawRoundedRectangle (bounds.reduced (inset), 4.0f, hairline);
}

//==============================================================================
StackedTableAndInfo::StackedTableAndInfo (juce::Component& t, juce::Component& info) : top (t), bottom (info), bar (&layout, 1, false)
{
    // Negative values are proportions of the height. The table takes 20–90% (preferred 70%), the
    // bar a fixed 8 px, and the info panel 10–80% (preferred 30%).
    layout.setItemLayout (0, -0.2, -0.9, -0.7);
    layout.setItemLayout (1, 8, 8, 8);
    layout.setItemLayout (2, -0.1, -0.8, -0.3);
    addAndMakeVisible (top);
    addAndMakeVisible (bar);
    addAndMakeVisible (bottom);
}

// Lays the three items out top to bottom and stretches each one to the full width.
void StackedTableAndInfo::resized()
{
    juce::Component* items[] = { &top, &bar, &bottom };
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), true, true);
}

} // namespace halvex
