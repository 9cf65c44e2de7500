#pragma once

#include "halvex/state/PresetFileManager.h"
#include "halvex/windows/PresetsTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvex
{

namespace FileTreeFileSelector
{
    /** Selects a file several folders deep in a tree whose folders load in the background:
        every 10 ms it selects the file and opens the selected item, as many times as the path
        has parts, then scrolls the selection into view and stops. */
    class SelectDeeplyNestedFile : private juce::Timer
    {
    public:
        SelectDeeplyNestedFile (juce::FileTreeComponent&, const juce::File&);
        bool isRunning() const noexcept { return isTimerRunning(); }

    private:
        void timerCallback() override;

        juce::Component::SafePointer<juce::FileTreeComponent> tree;
        const juce::File file;
        int ticksLeft;
    };
} // namespace FileTreeFileSelector

/** The bank folders under a root, as a tree; scanned on its own "Presets Navigator thread". */
class PresetsBanksTreeComponent : public juce::Component, public juce::FileBrowserListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void bankSelected (PresetsBanksTreeComponent&, const juce::File& folder) = 0;
    };

    /** iconStyle is the file manager's kind; it picks the folder icon of the rows. */
    PresetsBanksTreeComponent (const juce::File& root, int iconStyle, const juce::String& fileWildcard, const juce::String& description);
    ~PresetsBanksTreeComponent() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    const juce::File& getRoot() const noexcept { return root; }
    juce::File getSelectedFile() const { return tree.getSelectedFile(); }
    juce::FileTreeComponent& getTree() noexcept { return tree; }
    void setItemHeight (int height) { tree.setItemHeight (std::max (1, height)); }

    /** Selects a folder (or the folder of a file) once its parents have loaded. */
    void selectDeeply (const juce::File&);
    bool isSelecting() const { return selector != nullptr && selector->isRunning(); }
    void refresh();

    void resized() override;

    // FileBrowserListener
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}

private:
    const juce::File root;
    juce::TimeSliceThread thread { "Presets Navigator thread" };
    juce::WildcardFileFilter filter;
    juce::DirectoryContentsList contents;
    juce::FileTreeComponent tree;
    std::unique_ptr<FileTreeFileSelector::SelectDeeplyNestedFile> selector;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (PresetsBanksTreeComponent)
};

/** The preset files under a folder as the table lists them: entries in sorted order (hidden
    ones left out), each sub-folder entered at its place, every valid preset file listed. A
    folder reached twice (a symbolic link back up the tree) is entered once. */
juce::Array<juce::File> listPresetFiles (const PresetFileManager&, const juce::File& folder);

/** One directory tab: the bank tree beside the table stacked over the preset's details. */
class PresetsBrowserComponent :
    public juce::Component,
    public PresetsBanksTreeComponent::Listener,
    public PresetFileManagerListener,
    public PresetsTableListener
{
public:
    PresetsBrowserComponent (PresetFileManager&, juce::UndoManager*, const juce::File& root, int kind);
    ~PresetsBrowserComponent() override;

    PresetsBanksTreeComponent& getTree() noexcept { return tree; }
    PresetsTable& getTable() noexcept { return table; }
    PresetInfoComponent& getInfo() noexcept { return info; }
    const juce::File& getBank() const noexcept { return bank; }

    /** Lists a bank (what a selection in the tree does). */
    void showBank (const juce::File& folder);

    void resized() override;

    void bankSelected (PresetsBanksTreeComponent&, const juce::File&) override;
    void presetSelectionChanged (const juce::File&) override;

    void presetSaved (PresetFileManager&, const juce::File&, const juce::String&) override;
    void presetLoaded (PresetFileManager&, const juce::File&, const juce::String&) override;
    void userPresetsRescanned (PresetFileManager&) override;
    void presetNameChanged (PresetFileManager&, const juce::File&, const juce::File&) override;
    void presetDeleted (PresetFileManager&, const juce::File&, const juce::String&) override;
    void recentFilesChanged (PresetFileManager&, const juce::StringArray&) override {}
    void bankCreated (PresetFileManager&, const juce::File&) override;
    void presetModifiedChanged (PresetFileManager&, const juce::File&, bool) override {}

private:
    void relist();

    PresetFileManager& manager;
    PresetsBanksTreeComponent tree;
    PresetsTable table;
    PresetInfoComponent info;
    StackedTableAndInfo holder;
    juce::StretchableLayoutManager layout;
    juce::StretchableLayoutResizerBar bar;
    juce::File bank;

    JUCE_DECLARE_NON_COPYABLE (PresetsBrowserComponent)
};

/** The "recent" tab: the file manager's recent list over the details of the selected one. */
class RecentPresetsTableComponent : public juce::Component, public PresetFileManagerListener, public PresetsTableListener
{
public:
    RecentPresetsTableComponent (PresetFileManager&, juce::UndoManager*);
    ~RecentPresetsTableComponent() override;

    PresetsTable& getTable() noexcept { return table; }
    PresetInfoComponent& getInfo() noexcept { return info; }

    void resized() override;
    void presetSelectionChanged (const juce::File&) override;

    void presetSaved (PresetFileManager&, const juce::File&, const juce::String&) override {}
    void presetLoaded (PresetFileManager&, const juce::File&, const juce::String&) override;
    void userPresetsRescanned (PresetFileManager&) override {}
    void presetNameChanged (PresetFileManager&, const juce::File&, const juce::File&) override {}
    void presetDeleted (PresetFileManager&, const juce::File&, const juce::String&) override {}
    void recentFilesChanged (PresetFileManager&, const juce::StringArray&) override;
    void presetModifiedChanged (PresetFileManager&, const juce::File&, bool) override {}

private:
    PresetFileManager& manager;
    PresetsTable table;
    PresetInfoComponent info;
    StackedTableAndInfo stack;

    JUCE_DECLARE_NON_COPYABLE (RecentPresetsTableComponent)
};

/** The presets browser: a tab per bank root that holds presets, the recent list, a search
    field over every table, and the question asked when a preset can only be deleted for good. */
class PresetsBrowserTabbedComponent :
    public juce::TabbedComponent,
    public juce::Button::Listener,
    public juce::TextEditor::Listener,
    public PresetFileManagerListener
{
public:
    enum TabBits
    {
        factoryTab = 1,
        designersTab = 2,
        userTab = 4,
        recentTab = 8,
    };

    /** kind: 2 for presets, 3 for MIDI mappings (it picks the folder icon). */
    PresetsBrowserTabbedComponent (PresetFileManager&, juce::UndoManager*, int tabBits, int kind);
    ~PresetsBrowserTabbedComponent() override;

    /** The tab of a bit, or -1 when it was not made. */
    int getTabIndexFor (int bit) const;
    PresetsBrowserComponent* getDirectoryTab (int bit) const;
    RecentPresetsTableComponent* getRecentTab() const;

    juce::TextEditor& getSearchField() noexcept { return search; }
    juce::Button& getClearButton() noexcept { return clearButton; }

    /** The question asked before deleting for good; visible while waiting for an answer. */
    class DeleteQuestion;
    juce::Component& getDeleteQuestion() noexcept;
    juce::Button& getDeleteAnswerButton (bool deleteForGood);

    void resized() override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override { lookAndFeelChanged(); }

    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    void presetSaved (PresetFileManager&, const juce::File&, const juce::String&) override {}
    void presetLoaded (PresetFileManager&, const juce::File&, const juce::String&) override {}
    void userPresetsRescanned (PresetFileManager&) override;
    void presetNameChanged (PresetFileManager&, const juce::File&, const juce::File&) override {}
    void presetDeleted (PresetFileManager&, const juce::File&, const juce::String&) override {}
    void recentFilesChanged (PresetFileManager&, const juce::StringArray&) override {}
    void presetModifiedChanged (PresetFileManager&, const juce::File&, bool) override {}

private:
    void buildTabs();
    void wireTable (PresetsTable&);
    void askToDeletePermanently (const juce::File&);
    void applyFilter();

    PresetFileManager& manager;
    juce::UndoManager* undoManager;
    const int tabBits, kind;
    int tabIndex[4] = { -1, -1, -1, -1 };
    juce::TextEditor search;
    juce::DrawableButton clearButton { "clear", juce::DrawableButton::ImageFitted };
    std::unique_ptr<juce::Drawable> magnifier;
    std::unique_ptr<DeleteQuestion> question;

    JUCE_DECLARE_NON_COPYABLE (PresetsBrowserTabbedComponent)
};

} // namespace halvex
