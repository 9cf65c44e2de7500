#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace halvex
{

class PresetFileManager;

/** What a presets table reports, always with the file of the row concerned. */
class PresetsTableListener
{
public:
    virtual ~PresetsTableListener() = default;

    virtual void presetCellClicked (const juce::File&, const juce::MouseEvent&) {}
    virtual void presetCellDoubleClicked (const juce::File&) {}
    virtual void presetReturnKeyPressed (const juce::File&) {}
    virtual void presetSelectionChanged (const juce::File&) {}
    virtual void presetNameEdited (const juce::File&, const juce::String& newName) { juce::ignoreUnused (newName); }
};

/** The rows of a presets table: the files of one bank (or the recent list), narrowed by a
    filter text that is matched, ignoring case, against the preset's name, else its bank. */
class PresetsTableModel : public juce::TableListBoxModel, public juce::MouseListener, public juce::Label::Listener
{
public:
    enum Column
    {
        bankColumn = 1,
        nameColumn = 2,
    };

    /** A cell: remembers its row, so clicks and edits name the right file. */
    class PresetsTableLabel : public juce::Label
    {
    public:
        int row = -1;
        int column = 0;
    };

    explicit PresetsTableModel (PresetFileManager&);

    void setFiles (const juce::Array<juce::File>&);
    const juce::Array<juce::File>& getFiles() const noexcept { return files; }
    void setFilter (const juce::String&);
    const juce::String& getFilter() const noexcept { return filter; }

    /** The listed file of a row, or an invalid file. */
    juce::File getFile (int row) const;
    int getRowOf (const juce::File&) const;
    /** The rows as shown; rebuilt from the files and the filter on every getNumRows. */
    const juce::Array<juce::File>& getRows() const noexcept { return rows; }

    void addListener (PresetsTableListener* l) { listeners.add (l); }
    void removeListener (PresetsTableListener* l) { listeners.remove (l); }

    void setTable (juce::TableListBox* t) { table = t; }

    // TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void returnKeyPressed (int lastRowSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    // MouseListener (the cells)
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    // Label::Listener
    void labelTextChanged (juce::Label*) override;

    /** Opens the name cell's editor of a row (the row menu's "Rename"). */
    void editName (int row);

private:
    PresetsTableLabel* labelOf (const juce::MouseEvent&) const;
    template<typename Fn>
    void callListeners (Fn&&);

    PresetFileManager& manager;
    juce::Array<juce::File> files, rows;
    juce::String filter;
    juce::TableListBox* table = nullptr;
    juce::ListenerList<PresetsTableListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (PresetsTableModel)
};

/** A table of presets over a model: a click or Return loads a preset (one undo step), an edit
    of a name renames the file, a popup click opens the row menu. */
class PresetsTable : public juce::Component, public PresetsTableListener
{
public:
    enum MenuItem
    {
        renameItem = 1,
        deleteItem = 2,
        defaultItem = 3,
        revealItem = 4,
    };

    PresetsTable (PresetFileManager&, juce::UndoManager*);
    ~PresetsTable() override;

    PresetsTableModel& getModel() noexcept { return model; }
    juce::TableListBox& getTable() noexcept { return table; }

    /** Refreshes the rows and selects the current preset's row when it is listed. */
    void refresh();
    void setRowHeight (int);

    /** The row menu of a file; what it does is asked of menuAction. */
    juce::PopupMenu createRowMenu (const juce::File&) const;
    /** Runs a row-menu item on the file captured when the menu opened. */
    void performMenuItem (int itemId, const juce::File&);

    /** Deleting asks the owner first when only a permanent delete is left (no trash). The
        owner answers later, with the same file. Without it the delete is left undone. */
    std::function<void (const juce::File&)> askToDeletePermanently;
    /** The component popup menus are attached to (the editor). */
    std::function<juce::Component*()> menuParent;

    void resized() override;
    void paint (juce::Graphics&) override;

    // PresetsTableListener
    void presetCellClicked (const juce::File&, const juce::MouseEvent&) override;
    void presetReturnKeyPressed (const juce::File&) override;
    void presetNameEdited (const juce::File&, const juce::String&) override;

private:
    void load (const juce::File&);

    PresetFileManager& manager;
    juce::UndoManager* undoManager;
    PresetsTableModel model;
    juce::TableListBox table;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetsTable)
    JUCE_DECLARE_NON_COPYABLE (PresetsTable)
};

/** Name, bank, author and description of the selected preset. */
class PresetInfoComponent : public juce::Component, private juce::AsyncUpdater
{
public:
    explicit PresetInfoComponent (PresetFileManager&);

    void setFile (const juce::File&);
    const juce::File& getFile() const noexcept { return file; }
    void setFontHeight (float);

    /** The caption column, the rows and the description field for a size (in this order:
        captions, then fields, then the description). */
    struct Layout
    {
        juce::Rectangle<int> captions[3], fields[3], description;
    };
    static Layout computeLayout (int width, int height, int captionColumn);

    juce::TextEditor& getField (int index) { return fields[index]; }
    juce::TextEditor& getDescriptionField() { return description; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void parentHierarchyChanged() override { applyColours(); }
    void lookAndFeelChanged() override { applyColours(); }

private:
    void handleAsyncUpdate() override;
    void applyColours();

    PresetFileManager& manager;
    juce::File file;
    juce::Label captions[3];
    juce::TextEditor fields[3], description;

    JUCE_DECLARE_NON_COPYABLE (PresetInfoComponent)
};

/** The table stacked over its info panel, with a bar between them the user can drag. */
class StackedTableAndInfo : public juce::Component
{
public:
    StackedTableAndInfo (juce::Component& table, juce::Component& info);
    void resized() override;

private:
    juce::Component &top, &bottom;
    juce::StretchableLayoutManager layout;
    juce::StretchableLayoutResizerBar bar;
};

} // namespace halvex
