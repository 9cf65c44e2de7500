/*
 * Builds the preset browser. It is a tabbed component with up to three folder tabs (factory,
 * designers, user) and a recent tab, a search field that filters every tab's table, and an overlay
 * asking whether to delete a preset for good. Each folder tab pairs a folder tree, filled on a
 * low-priority background thread, with a table of the presets found recursively in the chosen
 * folder and an info panel for the selected preset. Callbacks from the PresetFileManager for save,
 * load, rename, delete, rescan and recent files make the pages relist, refresh or change the file
 * the info panel shows. listPresetFiles visits each real folder once, so linked folders cannot
 * loop.
 */
#include "halvex/windows/PresetsBrowser.h"

#include "halvex/editor/AnimatedButtons.h"
#include "halvex/lookandfeel/HalvexColourIds.h"

#include <set>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <climits>
#include <cstdlib>
#endif

namespace halvex
{
namespace
{
    // The same folder reached through different paths (symbolic links) has one key.
    juce::String folderKey (const juce::File& folder)
    {
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        // realpath resolves symbolic links and relative parts into one canonical path; when it
        // fails, for example for a missing folder, the path as given is used instead.
        char resolved[PATH_MAX];
        if (::realpath (folder.getFullPathName().toRawUTF8(), resolved) != nullptr)
            return juce::String::fromUTF8 (resolved);
#endif
        return folder.getFullPathName();
    }

    void collectPresets (const PresetFileManager& manager, const juce::File& folder, std::set<juce::String>& visited,
                         juce::Array<juce::File>& found)
    {
        // insert reports false for a key already seen, so a link back to an ancestor folder ends
        // the recursion instead of looping.
        if (! visited.insert (folderKey (folder)).second)
            return;

        // Only direct children are listed here, without hidden entries. Recursion goes deeper, and
        // the natural sort puts "2" before "10".
        auto entries = folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false);
        // false means folders are not put first, so files and subfolders mix by name, and a
        // subfolder's presets land in the result at that subfolder's place.
        juce::File::NaturalFileComparator comparator (false);
        entries.sort (comparator);

        for (const auto& entry : entries)
        {
            // The walk is depth-first: a subfolder's presets are added in full before the next
            // entry.
            if (entry.isDirectory())
                collectPresets (manager, entry, visited, found);
            else if (manager.isValidPresetFile (entry))
                found.add (entry);
        }
    }

    juce::File currentPresetOf (const PresetFileManager& manager)
    {
        // Only an absolute path becomes a file; anything else gives an empty File, which
        // selectDeeply ignores.
        const auto& path = manager.getCurrentPreset();
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    juce::Path magnifierPath()
    {
        // Two concentric ellipses under even-odd filling make a ring, with the inner one cut out.
        juce::Path p;
        p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
        p.addEllipse (1.5f, 1.5f, 7.0f, 7.0f);
        p.setUsingNonZeroWinding (false);
        juce::Path handle;
        handle.addRoundedRectangle (-1.0f, 0.0f, 2.5f, 6.0f, 1.0f);
        // The handle is turned 45 degrees and moved to the ring's lower right.
        handle.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::pi / 4.0f).translated (8.6f, 8.6f));
        p.addPath (handle);
        return p;
    }

    std::unique_ptr<juce::Drawable> crossDrawable (juce::Colour colour)
    {
        juce::Path p;
        p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
        juce::Path cross;
        cross.startNewSubPath (3.2f, 3.2f);
        cross.lineTo (6.8f, 6.8f);
        cross.startNewSubPath (6.8f, 3.2f);
        cross.lineTo (3.2f, 6.8f);
        // The two strokes are turned into outlines in place, so even-odd filling cuts the cross
        // out of the disc.
        juce::PathStrokeType (1.2f).createStrokedPath (cross, cross);
        p.addPath (cross);
        p.setUsingNonZeroWinding (false);
        auto d = std::make_unique<juce::DrawablePath>();
        d->setPath (p);
        d->setFill (colour);
        return d;
    }
} // namespace

juce::Array<juce::File> listPresetFiles (const PresetFileManager& manager, const juce::File& folder)
{
    juce::Array<juce::File> found;
    std::set<juce::String> visited;

    // A path that is not a folder gives an empty list.
    if (folder.isDirectory())
        collectPresets (manager, folder, visited, found);

    return found;
}

//==============================================================================
namespace FileTreeFileSelector
{
    // One tick is allowed per part of the path split at "/", so deeper folders get more attempts.
    SelectDeeplyNestedFile::SelectDeeplyNestedFile (juce::FileTreeComponent& t, const juce::File& f)
        : tree (&t), file (f), ticksLeft (juce::StringArray::fromTokens (f.getFullPathName(), "/", {}).size())
    {
        // The selection is retried every 10 ms.
        startTimer (10);
    }

    void SelectDeeplyNestedFile::timerCallback()
    {
        // Once the tree pointer is null there is nothing left to select, so the timer stops.
        if (tree == nullptr)
        {
            stopTimer();
            return;
        }

        // The tree's folders are read on a background thread, so the file is selected and its item
        // opened again on every tick. Each opened level lets a deeper one show up on a later tick.
        tree->setSelectedFile (file);
        auto* item = tree->getSelectedItem (0);

        if (item != nullptr)
            item->setOpen (true);

        // On the last tick the item found, if any, is scrolled into view and the retries end.
        if (--ticksLeft <= 0)
        {
            if (item != nullptr)
                tree->scrollToKeepItemVisible (item);

            stopTimer();
        }
    }
} // namespace FileTreeFileSelector

//==============================================================================
PresetsBanksTreeComponent::PresetsBanksTreeComponent (const juce::File& r, int iconStyle, const juce::String& fileWildcard,
                                                      const juce::String& description)
    : root (r), filter (fileWildcard, "*", description), contents (&filter, thread), tree (contents)
{
    // The folder contents are scanned on this thread, at low priority, away from the message
    // thread.
    thread.startThread (juce::Thread::Priority::low);
    contents.setDirectory (root, true, false);
    tree.refresh(); // the tree's root item was made before the list had its folder
    tree.getProperties().set ("iconFolderStyle", iconStyle);
    tree.addListener (this);
    // A transparent background lets the browser's own painting show through the tree.
    tree.setColour (juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (tree);
}

PresetsBanksTreeComponent::~PresetsBanksTreeComponent()
{
    // The selector goes first so its timer cannot touch the tree during teardown. The root item is
    // deleted before the scanning thread is stopped, waiting at most 2000 ms.
    selector.reset();
    tree.removeListener (this);
    tree.deleteRootItem();
    thread.stopThread (2000);
}

void PresetsBanksTreeComponent::selectDeeply (const juce::File& file)
{
    // For a file, its folder is selected.
    const auto target = file.isDirectory() ? file : file.getParentDirectory();

    // An empty target or one outside this tree's root is ignored.
    if (target == juce::File() || ! target.isAChildOf (root))
        return;

    // A new selector replaces and destroys any earlier one still running.
    selector = std::make_unique<FileTreeFileSelector::SelectDeeplyNestedFile> (tree, target);
}

void PresetsBanksTreeComponent::refresh()
{
    // Rebuilding the tree drops its selection; the folder is chosen again once reloaded.
    const auto selected = getSelectedFile();
    contents.refresh();
    tree.refresh();

    // The old selection is only restored if it is still a folder after the reload.
    if (selected.isDirectory())
        selectDeeply (selected);
}

// The tree is inset by 1 px on every side.
void PresetsBanksTreeComponent::resized() { tree.setBounds (1, 1, getWidth() - 2, getHeight() - 2); }

void PresetsBanksTreeComponent::selectionChanged()
{
    const auto selected = getSelectedFile();
    // Listeners can receive an empty File when the selection is lost.
    listeners.call ([&] (Listener& l) { l.bankSelected (*this, selected); });
}

//==============================================================================
PresetsBrowserComponent::PresetsBrowserComponent (PresetFileManager& m, juce::UndoManager* um, const juce::File& root, int kind)
    : manager (m),
      tree (root, kind, "*" + m.getExtension(), "presets"),
      table (m, um),
      info (m),
      holder (table, info),
      bar (&layout, 1, true)
{
    // Negative values are proportions of the width: the tree gets 20 to 50 percent (25 preferred),
    // the bar a fixed 8 px, the holder 50 to 80 percent (75 preferred).
    layout.setItemLayout (0, -0.2, -0.5, -0.25);
    layout.setItemLayout (1, 8, 8, 8);
    layout.setItemLayout (2, -0.5, -0.8, -0.75);

    addAndMakeVisible (tree);
    addAndMakeVisible (bar);
    addAndMakeVisible (holder);

    tree.addListener (this);
    table.getModel().addListener (this);
    manager.addListener (this);
    // The tree opens on the folder of the manager's current preset, when that is an absolute path
    // inside the root.
    tree.selectDeeply (currentPresetOf (manager));
}

PresetsBrowserComponent::~PresetsBrowserComponent()
{
    manager.removeListener (this);
    table.getModel().removeListener (this);
    tree.removeListener (this);
}

void PresetsBrowserComponent::resized()
{
    juce::Component* items[] = { &tree, &bar, &holder };
    // The parts are laid side by side across the full width, starting 5 px down, with the other
    // items resized as the bar moves.
    layout.layOutComponents (items, 3, 0, 5, getWidth(), getHeight() - 5, false, true);
}

void PresetsBrowserComponent::showBank (const juce::File& folder)
{
    bank = folder;
    relist();
}

void PresetsBrowserComponent::relist()
{
    // When the bank is no longer a folder, the table is emptied instead.
    table.getModel().setFiles (bank.isDirectory() ? listPresetFiles (manager, bank) : juce::Array<juce::File>());
    table.refresh();
}

void PresetsBrowserComponent::bankSelected (PresetsBanksTreeComponent&, const juce::File& folder)
{
    // A selection lost while the tree reloads keeps the bank on show.
    if (folder != juce::File())
        showBank (folder);
}

void PresetsBrowserComponent::presetSelectionChanged (const juce::File& file) { info.setFile (file); }

// A save can add a file or folder, so both the tree and the table are refreshed.
void PresetsBrowserComponent::presetSaved (PresetFileManager&, const juce::File&, const juce::String&)
{
    tree.refresh();
    relist();
}

void PresetsBrowserComponent::presetLoaded (PresetFileManager&, const juce::File& file, const juce::String&)
{
    table.refresh();

    // The info panel only follows a loaded preset that this table lists.
    if (table.getModel().getRowOf (file) >= 0)
        info.setFile (file);
}

void PresetsBrowserComponent::userPresetsRescanned (PresetFileManager&) { relist(); }

void PresetsBrowserComponent::presetNameChanged (PresetFileManager&, const juce::File&, const juce::File& newFile)
{
    relist();

    // The renamed file replaces the info only when the panel was showing a file and the new name
    // is listed.
    if (info.getFile() != juce::File() && table.getModel().getRowOf (newFile) >= 0)
        info.setFile (newFile);
}

void PresetsBrowserComponent::presetDeleted (PresetFileManager&, const juce::File& file, const juce::String&)
{
    relist();

    // The info panel is cleared only when it showed the deleted preset.
    if (info.getFile() == file)
        info.setFile ({});
}

void PresetsBrowserComponent::bankCreated (PresetFileManager&, const juce::File&) { tree.refresh(); }

//==============================================================================
RecentPresetsTableComponent::RecentPresetsTableComponent (PresetFileManager& m, juce::UndoManager* um)
    : manager (m), table (m, um), info (m), stack (table, info)
{
    addAndMakeVisible (stack);
    table.getModel().addListener (this);
    manager.addListener (this);
    // The table is filled once at start from the manager's current recent list.
    recentFilesChanged (manager, manager.getRecentFiles());
}

RecentPresetsTableComponent::~RecentPresetsTableComponent()
{
    manager.removeListener (this);
    table.getModel().removeListener (this);
}

void RecentPresetsTableComponent::resized() { stack.setBounds (getLocalBounds()); }

void RecentPresetsTableComponent::presetSelectionChanged (const juce::File& file) { info.setFile (file); }

void RecentPresetsTableComponent::presetLoaded (PresetFileManager&, const juce::File&, const juce::String&) { table.refresh(); }

void RecentPresetsTableComponent::recentFilesChanged (PresetFileManager&, const juce::StringArray& paths)
{
    juce::Array<juce::File> files;

    // Paths that are not absolute are dropped rather than resolved against a working folder.
    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path))
            files.add (juce::File (path));

    table.getModel().setFiles (files);
    table.refresh();
}

//==============================================================================
class PresetsBrowserTabbedComponent::DeleteQuestion : public juce::Component
{
public:
    // An overlay over the whole browser asking whether a preset may be deleted permanently; it is
    // hidden until ask is called.
    DeleteQuestion()
    {
        message.setText (TRANS ("The trash cannot be used. Delete this preset permanently?"), juce::dontSendNotification);
        message.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (message);
        addAndMakeVisible (cancel);
        addAndMakeVisible (deleteButton);
        // Taking clicks on itself and its children means clicks on the dimmed area stop here and
        // do not reach the pages below.
        setInterceptsMouseClicks (true, true);
    }

    void ask (const juce::File& f)
    {
        file = f;
        message.setTooltip (f.getFullPathName());
        setVisible (true);
        // It is brought to the front without taking keyboard focus.
        toFront (false);
    }

    void paint (juce::Graphics& g) override
    {
        // The whole browser is dimmed with 35 percent black, and the panel is painted fully opaque
        // whatever alpha the colour has.
        g.fillAll (juce::Colours::black.withAlpha (0.35f));
        g.setColour (findColour (colourIds::confirmBackground, true).withAlpha (1.0f));
        g.fillRoundedRectangle (panel().toFloat(), 4.0f);
    }

    void resized() override
    {
        auto area = panel().reduced (10);
        message.setBounds (area.removeFromTop (area.getHeight() / 2));
        message.setColour (juce::Label::textColourId, findColour (colourIds::confirmText, true));
        // The button row, at most 260 x 26, is centred in the lower half of the panel and split in
        // two.
        auto buttons = area.withSizeKeepingCentre (std::min (area.getWidth(), 260), std::min (area.getHeight(), 26));
        cancel.setBounds (buttons.removeFromLeft (buttons.getWidth() / 2).reduced (4, 0));
        deleteButton.setBounds (buttons.reduced (4, 0));
    }

    juce::File file;
    juce::Label message;
    AnimatedTextButton cancel { TRANS ("cancel") }, deleteButton { TRANS ("Delete") };

private:
    juce::Rectangle<int> panel() const
    {
        // The panel is at most 420 x 110, centred.
        return getLocalBounds().withSizeKeepingCentre (std::min (getWidth(), 420), std::min (getHeight(), 110));
    }
};

PresetsBrowserTabbedComponent::PresetsBrowserTabbedComponent (PresetFileManager& m, juce::UndoManager* um, int bits, int k)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      manager (m),
      undoManager (um),
      tabBits (bits),
      kind (k),
      question (std::make_unique<DeleteQuestion>())
{
    setOutline (0);
    buildTabs();

    search.addListener (this);
    search.setTextToShowWhenEmpty (TRANS ("search"), juce::Colours::grey);
    addAndMakeVisible (search);

    clearButton.setImages (crossDrawable (juce::Colours::grey).get(), crossDrawable (juce::Colours::darkgrey).get());
    clearButton.addListener (this);
    addAndMakeVisible (clearButton);

    auto glass = std::make_unique<juce::DrawablePath>();
    glass->setPath (magnifierPath());
    glass->setFill (juce::Colours::grey);
    // magnifier is set only here, after buildTabs has already called resized; resized returns
    // early while it is null.
    magnifier = std::move (glass);
    addAndMakeVisible (*magnifier);

    question->cancel.addListener (this);
    question->deleteButton.addListener (this);
    // Added hidden; ask shows it.
    addChildComponent (*question);

    manager.addListener (this);
}

PresetsBrowserTabbedComponent::~PresetsBrowserTabbedComponent()
{
    manager.removeListener (this);
    // The manager listener goes first, so no callback reaches this object while the pages are
    // being deleted.
    clearTabs();
}

void PresetsBrowserTabbedComponent::buildTabs()
{
    // The current tab's index is kept, so after the rebuild the same position can be selected
    // again.
    const auto current = getCurrentTabIndex();
    clearTabs();
    // tabIndex maps the slots factory, designers, user and recent (0 to 3) to their tab positions;
    // -1 means the tab is absent.
    std::fill (std::begin (tabIndex), std::end (tabIndex), -1);

    struct Tab
    {
        int bit;
        const char* name;
        juce::File root;
        const juce::StringArray* files;
        int colourId;
    };

    const Tab tabs[] = {
        { factoryTab, "factory", manager.getFactoryFolder(), &manager.getFactoryFiles(), colourIds::browserFactoryTab },
        { designersTab, "designers", manager.getDesignersFolder(), &manager.getDesignersFiles(), colourIds::browserFactoryTab },
        { userTab, "user", manager.getUserFolder(), &manager.getUserFiles(), colourIds::browserUserTab },
    };

    // Slot i here is the one getTabIndexFor returns for bit 1 << i.
    for (int i = 0; i < 3; ++i)
    {
        const auto& tab = tabs[i];

        // The manager's lists are the folder scans: "*" plus the extension, at any depth.
        if ((tabBits & tab.bit) == 0 || ! tab.root.isDirectory() || tab.files->isEmpty())
            continue;

        auto* page = new PresetsBrowserComponent (manager, undoManager, tab.root, kind);
        wireTable (page->getTable());
        // The count before addTab is the index the new tab gets.
        tabIndex[i] = getNumTabs();
        addTab (TRANS (tab.name), findColour (tab.colourId, true), page, true);
    }

    if ((tabBits & recentTab) != 0)
    {
        auto* page = new RecentPresetsTableComponent (manager, undoManager);
        wireTable (page->getTable());
        tabIndex[3] = getNumTabs();
        addTab (TRANS ("recent"), findColour (colourIds::browserRecentTab, true), page, true);
    }

    // The old index is clamped: with only 2 tabs left, a former 3 becomes 1, and -1 (no tab)
    // becomes 0.
    if (getNumTabs() > 0)
        setCurrentTabIndex (juce::jlimit (0, getNumTabs() - 1, std::max (current, 0)));

    // New tables take the current search text, tab colours and sizes.
    applyFilter();
    lookAndFeelChanged();
    resized();
}

void PresetsBrowserTabbedComponent::wireTable (PresetsTable& table)
{
    // The table asks the browser, which shows the overlay, before deleting a file permanently.
    table.askToDeletePermanently = [this] (const juce::File& file) { askToDeletePermanently (file); };
    table.menuParent = [this]() -> juce::Component*
    {
        // Menus open inside the editor that holds the browser.
        auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
        // Outside an editor, the top-level component is used instead.
        return editor != nullptr ? static_cast<juce::Component*> (editor) : getTopLevelComponent();
    };
}

int PresetsBrowserTabbedComponent::getTabIndexFor (int bit) const
{
    // Example: bit 4 is 1 << 2, so slot 2; a value that is not one of the four low bits gives -1.
    for (int i = 0; i < 4; ++i)
        if (bit == (1 << i))
            return tabIndex[i];

    return -1;
}

PresetsBrowserComponent* PresetsBrowserTabbedComponent::getDirectoryTab (int bit) const
{
    const auto index = getTabIndexFor (bit);
    return index >= 0 ? dynamic_cast<PresetsBrowserComponent*> (getTabContentComponent (index)) : nullptr;
}

RecentPresetsTableComponent* PresetsBrowserTabbedComponent::getRecentTab() const
{
    return tabIndex[3] >= 0 ? dynamic_cast<RecentPresetsTableComponent*> (getTabContentComponent (tabIndex[3])) : nullptr;
}

juce::Component& PresetsBrowserTabbedComponent::getDeleteQuestion() noexcept { return *question; }

juce::Button& PresetsBrowserTabbedComponent::getDeleteAnswerButton (bool deleteForGood)
{
    return deleteForGood ? static_cast<juce::Button&> (question->deleteButton) : question->cancel;
}

void PresetsBrowserTabbedComponent::resized()
{
    juce::TabbedComponent::resized();

    if (magnifier == nullptr)
        return; // still being built

    const auto w = (double) getWidth();
    const auto h = (double) getHeight();
    auto right = getWidth();

    // While the recent page is in the hierarchy, the search controls end at its right edge rather
    // than at the component's.
    if (auto* recent = getRecentTab(); recent != nullptr && recent->getParentComponent() != nullptr)
        right = getLocalArea (recent, recent->getLocalBounds()).getRight();

    // Example with w=1000, h=400: searchX is right-200, and the field is 170 x 28 with a 24 px
    // font. The clear button is 28 px square at y=3, and the glass area is 52 x 17 at (searchX-52,
    // 7). Rows are 28 high and the info font is 17.
    const auto searchX = right - juce::roundToInt (0.2 * w);
    search.setBounds (searchX, 0, juce::roundToInt (0.17 * w), juce::roundToInt (0.07 * h));
    const auto fontHeight = juce::roundToInt (0.0596 * h);
    // Below a 1 px height the font is held at 0.1 instead of 0.
    const juce::Font font (fontHeight < 1 ? 0.1f : (float) fontHeight);
    search.setFont (font);
    search.applyFontToAllText (font);

    const auto side = juce::roundToInt (0.0276 * w);
    clearButton.setBounds (right - side - 1, juce::roundToInt (0.007 * h), side, side);

    const juce::Rectangle<float> glassArea ((float) (searchX - juce::roundToInt (0.052 * w)), (float) juce::roundToInt (0.0175 * h),
                                            (float) juce::roundToInt (0.052 * w), (float) juce::roundToInt (0.042 * h));
    // With no area the glass is hidden, and no transform is fitted to an empty rectangle.
    magnifier->setVisible (glassArea.getWidth() > 0 && glassArea.getHeight() > 0);
    if (magnifier->isVisible())
        magnifier->setTransformToFit (glassArea, juce::RectanglePlacement::centred);

    const auto rowHeight = juce::roundToInt (0.07 * h);
    const auto infoFont = (float) juce::roundToInt (0.042 * h);

    // Tree items, table rows and info text of every page scale with the browser's height.
    for (int bit : { factoryTab, designersTab, userTab })
    {
        if (auto* page = getDirectoryTab (bit))
        {
            page->getTree().setItemHeight (rowHeight);
            page->getTable().setRowHeight (rowHeight);
            page->getInfo().setFontHeight (infoFont);
        }
    }

    if (auto* recent = getRecentTab())
    {
        recent->getTable().setRowHeight (rowHeight);
        recent->getInfo().setFontHeight (infoFont);
    }

    // The overlay always covers the whole browser.
    question->setBounds (getLocalBounds());
}

void PresetsBrowserTabbedComponent::lookAndFeelChanged()
{
    // The order follows the tabIndex slots; the designers tab shares the factory colour.
    const int ids[] = { colourIds::browserFactoryTab, colourIds::browserFactoryTab, colourIds::browserUserTab,
                        colourIds::browserRecentTab };

    for (int i = 0; i < 4; ++i)
        if (tabIndex[i] >= 0)
            setTabBackgroundColour (tabIndex[i], findColour (ids[i], true));
}

void PresetsBrowserTabbedComponent::applyFilter()
{
    // One search text filters every tab's table at once.
    const auto text = search.getText();

    for (int bit : { factoryTab, designersTab, userTab })
    {
        if (auto* page = getDirectoryTab (bit))
        {
            page->getTable().getModel().setFilter (text);
            page->getTable().refresh();
        }
    }

    if (auto* recent = getRecentTab())
    {
        recent->getTable().getModel().setFilter (text);
        recent->getTable().refresh();
    }
}

void PresetsBrowserTabbedComponent::textEditorTextChanged (juce::TextEditor&) { applyFilter(); }

void PresetsBrowserTabbedComponent::askToDeletePermanently (const juce::File& file) { question->ask (file); }

void PresetsBrowserTabbedComponent::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
    {
        // true sends the change notification, so textEditorTextChanged runs and the filter is
        // cleared on every table.
        search.setText ({}, true);
        return;
    }

    if (button == &question->deleteButton || button == &question->cancel)
    {
        // The answer acts on the file captured with the question.
        const auto file = question->file;
        // The file is cleared before hiding, so a second answer cannot act on it again.
        question->file = juce::File();
        question->setVisible (false);

        // Cancel, or a question with no file, only hides the overlay.
        if (button == &question->deleteButton && file != juce::File())
            manager.deletePreset (file, true);
    }
}

void PresetsBrowserTabbedComponent::userPresetsRescanned (PresetFileManager&)
{
    // A first user preset makes the user tab appear.
    if ((tabBits & userTab) != 0 && tabIndex[2] < 0 && ! manager.getUserFiles().isEmpty())
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<PresetsBrowserTabbedComponent> (this)]
            {
                // The rebuild runs later from the message loop, not while the manager is calling
                // its listeners. By then this browser may be gone or the user tab already built,
                // so both are checked again.
                if (safe != nullptr && safe->tabIndex[2] < 0)
                    safe->buildTabs();
            });
}

} // namespace halvex
