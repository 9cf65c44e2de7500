/*
 * Manages the preset files of a set of tracked state managers. It scans the factory, designers and
 * user folders for files whose root tag matches the processor's and which either carry the
 * manager's extension or can be loaded by a tracked manager. It loads, saves, renames and deletes
 * those files, and keeps a recent list and a default preset in the preferences under one key. A
 * load runs loadPresetFile, optionally through an undoable LoadPresetFileAction, then
 * loadFromDocument, then makeCurrent. A document carrying a reference first loads the referenced
 * file and then lays its own state over it. The tracked managers' change notices set the modified
 * flag, and dispatchPendingNotifications announces flags that were set off the message thread.
 */
#include "halvex/state/PresetFileManager.h"

#include "halvex/state/PluginProcessor.h"
#include "halvex/state/SafeXml.h"

#include <algorithm>
#include <vector>

namespace halvex
{
namespace
{
    // The child that addStateTo writes right after the tracked managers' elements. It names the
    // current preset by root folder and relative path, and findReference and the undo action look
    // for it.
    const juce::String lastPresetTag ("lastPreset");

    // Accepts the extension with or without its dot: "qopreset" and ".qopreset" both become
    // ".qopreset".
    juce::String withLeadingDot (const juce::String& ext) { return ext.startsWithChar ('.') ? ext : "." + ext; }

    juce::String nameOf (const juce::File& file) { return file.getFileNameWithoutExtension(); }

    // An empty currentPreset also gives juce::File(), which every caller reads as "no preset".
    juce::File fileFromPath (const juce::String& path)
    {
        // juce::File asserts on relative paths; those never name a preset.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    /** Files found under folder, in the order juce::File::NaturalFileComparator gives them
        (natural order of the full paths, by the same unstable sort). Every path starts with
        the folder's, and comparing that part again for each pair was most of the time a
        large bank took to list: each is compared from the separator after it, where the
        full comparison would stand in the same state. */
    void sortNaturally (juce::Array<juce::File>& files, const juce::File& folder)
    {
        // The key keeps the separator. For example, folder "/a/b" has length 4, so
        // "/a/b/x/y.qopreset" is keyed as "/x/y.qopreset".
        const auto prefix = folder.getFullPathName().length();
        std::vector<std::pair<juce::String, juce::File>> keyed;
        keyed.reserve ((size_t) files.size());

        for (const auto& file : files)
        {
            const auto& path = file.getFullPathName();
            // Precondition: every file lies under folder, as findChildFiles on that folder gives;
            // otherwise the cut would drop a differing part of the path.
            jassert (path.startsWith (folder.getFullPathName()) && path[prefix] == juce::File::getSeparatorChar());
            keyed.emplace_back (path.substring (prefix), file);
        }

        // Letter case ignored: in code outside JUCE's own file the comparator's case switch
        // is undefined, which selects the case-insensitive comparison.
        std::sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first.compareNatural (b.first, false) < 0; });

        // keyed has exactly files.size() entries, so the sorted files are written back in place
        // over every index.
        for (size_t i = 0; i < keyed.size(); ++i)
            files.getReference ((int) i) = keyed[i].second;
    }
} // namespace

// The lists are scanned and the recent list is read before the default preset is loaded. The load
// validates against those folders, and makeCurrent puts the default at the head of the recent list
// that has just been read.
PresetFileManager::PresetFileManager (PluginProcessor& p, PresetStateManager& manager, const Folders& f, const juce::String& ext,
                                      juce::PropertiesFile* prefs)
    : processor (p), preferences (prefs), folders (f), extension (withLeadingDot (ext))
{
    // Every later use of tracked checks get() for null, so a manager that is gone is skipped.
    // Listening to it lets presetStateChanged set the modified flag.
    tracked.add (&manager);
    manager.addListener (this);

    factoryFiles = scanFolder (folders.factory);
    designersFiles = scanFolder (folders.designers);
    rescanUserPresets();

    readRecentFiles();

    // Loaded without an undo manager, so no undo step. A default that is no longer a valid preset
    // is dropped by loadPresetFile's checks.
    if (const auto defaultPreset = getDefaultPreset(); defaultPreset.isNotEmpty())
        loadPresetFile (defaultPreset, nullptr);
}

PresetFileManager::~PresetFileManager()
{
    for (auto& ref : tracked)
        if (auto* m = ref.get())
            m->removeListener (this);
}

void PresetFileManager::addListener (PresetFileManagerListener* l)
{
    // A new listener is brought up to date at once. If the current preset still exists, it gets
    // presetLoaded and the modified flag rather than waiting for the next change.
    listeners.add (l);

    const auto current = fileFromPath (currentPreset);
    if (current.existsAsFile())
    {
        l->presetLoaded (*this, current, nameOf (current));
        l->presetModifiedChanged (*this, current, modified.load());
    }
}

// The preferences key under which the recent list and the default preset are stored. With no live
// tracked manager it falls back to "PARAMS", the name of the processor's native parameter set.
juce::String PresetFileManager::getPreferencesKey() const
{
    if (auto* first = tracked.getFirst().get())
        return first->getName();

    return "PARAMS";
}

juce::String PresetFileManager::getCurrentPresetName() const { return nameOf (fileFromPath (currentPreset)); }

//==============================================================================
void PresetFileManager::readDetails (const juce::XmlElement& document, juce::String& authorOut, juce::String& descriptionOut) const
{
    // Looks on the root element first, then on the first tracked manager's child. A missing
    // attribute gives an empty string, so a load always replaces the previous details.
    auto detail = [&] (const char* attribute)
    {
        if (document.hasAttribute (attribute))
            return document.getStringAttribute (attribute);

        if (auto* first = tracked.getFirst().get())
            if (auto* element = PresetStateManager::findChild (document, first->getName()))
                return element->getStringAttribute (attribute);

        return juce::String();
    };

    descriptionOut = detail ("description");
    authorOut = detail ("author");
}

bool PresetFileManager::readPresetDetails (const juce::File& file, juce::String& authorOut, juce::String& descriptionOut) const
{
    authorOut = {};
    descriptionOut = {};

    // The same checks as isValidPresetFile except the extension test, so a readable file of
    // another extension with the right root tag also answers true.
    if (file == juce::File() || file.isHidden())
        return false;

    const auto document = SafeXml::parseFile (file);

    if (document == nullptr || ! document->getTagName().equalsIgnoreCase (processor.getRootTag()))
        return false;

    readDetails (*document, authorOut, descriptionOut);
    return true;
}

juce::StringArray PresetFileManager::scanFolder (const juce::File& folder) const
{
    juce::StringArray found;

    // An unset or absent folder lists nothing, so a product without a designers folder simply has
    // none.
    if (folder == juce::File() || ! folder.isDirectory())
        return found;

    // Recursive and skips hidden files. Each match is parsed in full by isValidPresetFile, so a
    // scan costs one parse per file.
    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*" + extension);
    sortNaturally (files, folder);

    for (const auto& file : files)
        if (isValidPresetFile (file))
            found.add (file.getFullPathName());

    return found;
}

void PresetFileManager::rescanUserPresets()
{
    userFiles = scanFolder (folders.user);
    // Listeners are told after every rescan, even when the list came out the same.
    listeners.call ([this] (PresetFileManagerListener& l) { l.userPresetsRescanned (*this); });
}

bool PresetFileManager::isValidPresetFile (const juce::String& path) const { return isValidPresetFile (fileFromPath (path)); }

bool PresetFileManager::isValidPresetFile (const juce::File& file) const
{
    if (file == juce::File() || file.isHidden())
        return false;

    // Null for anything but a readable regular file.
    const auto document = SafeXml::parseFile (file);

    if (document == nullptr || ! document->getTagName().equalsIgnoreCase (processor.getRootTag()))
        return false;

    // A file with the manager's extension passes on its root tag alone. Any other file passes only
    // if a live tracked manager says it can load the document.
    if (file.hasFileExtension (extension))
        return true;

    for (auto& ref : tracked)
        if (auto* m = ref.get(); m != nullptr && m->canLoadState (*document))
            return true;

    return false;
}

bool PresetFileManager::isInsideFolders (const juce::File& file) const
{
    for (const auto& folder : { folders.factory, folders.designers, folders.user })
        if (folder != juce::File() && file.isAChildOf (folder))
            return true;

    return false;
}

//==============================================================================
void PresetFileManager::loadPresetFile (const juce::String& path, juce::UndoManager* undoManager)
{
    // An invalid path is dropped silently, and no listener hears of it.
    if (! isValidPresetFile (path))
        return;

    // Reloading the current preset does nothing while it is unmodified. A modified one is loaded
    // again, which puts back the file's state.
    if (path == currentPreset && ! modified.load())
        return;

    // With an undo manager the load is one transaction. The action snapshots the state first, and
    // its perform calls back here with nullptr to do the real load.
    if (undoManager != nullptr)
    {
        undoManager->beginNewTransaction();
        undoManager->perform (new LoadPresetFileAction (*this, path, captureState()));
        return;
    }

    const auto file = fileFromPath (path);
    // The file is parsed again after validation; one that vanished in between is simply not
    // loaded.
    if (const auto document = SafeXml::parseFile (file))
        loadFromDocument (*document, file);
}

PresetFileManager::Reference PresetFileManager::findReference (const juce::XmlElement& document) const
{
    Reference ref;
    auto* first = tracked.getFirst().get();

    if (first == nullptr)
        return ref;

    // The reference written by this manager follows its tracked elements.
    const juce::XmlElement* lastTracked = nullptr;
    // lastTracked ends on the last child whose tag matches any tracked manager's name, since
    // addStateTo appends lastPreset right after those elements.
    for (auto* child : document.getChildIterator())
        for (auto& m : tracked)
            if (auto* manager = m.get(); manager != nullptr && child->getTagName().equalsIgnoreCase (manager->getName()))
                lastTracked = child;

    if (lastTracked != nullptr)
    {
        // Only the element directly after is read. A lastPreset element anywhere else is ignored,
        // and the legacy form is tried instead.
        if (auto* next = lastTracked->getNextElement(); next != nullptr && next->getTagName().equalsIgnoreCase (lastPresetTag))
        {
            ref.found = true;
            ref.dirty = next->getBoolAttribute ("dirty", false);

            const auto root = next->getStringAttribute ("root");
            const auto relative = next->getStringAttribute ("path").replaceCharacter ('\\', '/');
            // An unknown or missing root gives no folder. The reference is still found but its
            // file stays empty, so the state loads without a base file.
            const auto folder = root == "FACTORY"    ? folders.factory
                                : root == "USER"     ? folders.user
                                : root == "DESIGNER" ? folders.designers
                                                     : juce::File();

            // Only files inside the named folder: "../" must not lead out of it.
            if (folder != juce::File() && relative.isNotEmpty() && ! juce::File::isAbsolutePath (relative))
                if (const auto file = folder.getChildFile (relative); file.isAChildOf (folder))
                    ref.file = file;

            return ref;
        }
    }

    // Legacy form: a child named after the first tracked manager plus "LastLoadedPreset", holding
    // a full path in its "preset" attribute.
    if (auto* legacy = PresetStateManager::findChild (document, first->getName() + "LastLoadedPreset"))
    {
        ref.found = true;
        ref.dirty = legacy->getBoolAttribute ("dirty", false);
        ref.file = resolveLegacyPath (legacy->getStringAttribute ("preset"));
    }

    return ref;
}

juce::File PresetFileManager::resolveLegacyPath (juce::String path) const
{
    // Backslashes become forward slashes first, so paths written on Windows match the markers.
    path = path.replaceCharacter ('\\', '/');

    const auto maker = processor.getMakerName();
    const juce::String sharedMarker (":/ProgramData/" + maker + "/"), userMarker ("/AppData/Roaming/" + maker + "/");

    // Moves a path written on another machine under this machine's maker folders. For example,
    // "C:/ProgramData/<maker>/X/y.qopreset" becomes the shared maker folder + "/X/y.qopreset".
    if (path.contains (sharedMarker))
        path = processor.getSharedMakerFolder().getFullPathName() + "/" + path.fromFirstOccurrenceOf (sharedMarker, false, false);
    else if (path.contains (userMarker))
        path = processor.getUserMakerFolder().getFullPathName() + "/" + path.fromFirstOccurrenceOf (userMarker, false, false);

    // A document names files inside the preset folders only.
    const auto file = fileFromPath (path);
    return isInsideFolders (file) ? file : juce::File();
}

bool PresetFileManager::loadFromDocument (const juce::XmlElement& document, const juce::File& sourceFile)
{
    // A reference is followed once: a preset file's own reference (to itself, or to a file
    // that refers back) would otherwise recurse until the stack runs out.
    const auto ref = sourceFile == juce::File() && ! followingReference ? findReference (document) : Reference {};

    // Without a reference, the load counts as done if at least one tracked manager accepted the
    // document.
    if (! ref.found)
    {
        bool loaded = false;

        // The call stands before "||" so that every manager still loads after one has succeeded.
        for (auto& m : tracked)
            if (auto* manager = m.get())
                loaded = manager->loadStateFrom (document) || loaded;

        // When no manager accepted, details, current preset and modified flag are all left as they
        // were.
        if (! loaded)
            return false;
    }
    else
    {
        // A resolved file is loaded first as the base, which makes it current. The flag stops that
        // nested load from following a reference inside the file.
        if (ref.file != juce::File())
        {
            const juce::ScopedValueSetter<bool> following (followingReference, true);
            loadPresetFile (ref.file.getFullPathName(), nullptr);
        }

        // Listeners hear of the current preset again even if the base could not load, so they show
        // whichever preset is now current.
        const auto current = fileFromPath (currentPreset);
        listeners.call ([&] (PresetFileManagerListener& l) { l.presetLoaded (*this, current, nameOf (current)); });

        // The document's own state is then laid over the base, so the result matches what was
        // saved, edits included.
        for (auto& m : tracked)
            if (auto* manager = m.get())
                manager->loadStateFrom (document);

        // The saved dirty flag is restored and always announced, whatever the overlay's change
        // notices set.
        setModified (ref.dirty, true);
    }

    // Taken in both branches, so the document's details replace those of the base file.
    readDetails (document, author, description);

    // Only a load from a real, valid file makes it current. Host state, clipboard and undo loads
    // leave currentPreset as set above.
    if (sourceFile != juce::File() && isValidPresetFile (sourceFile))
        makeCurrent (sourceFile);

    return true;
}

void PresetFileManager::makeCurrent (const juce::File& file)
{
    // The path moves to the head of the recent list, trimmed to recentLimit (at least 1). With a
    // limit of 10 and 10 entries, a new path makes 11 and the oldest is dropped.
    currentPreset = file.getFullPathName();

    recentFiles.removeString (currentPreset);
    recentFiles.insert (0, currentPreset);
    recentLimit = std::max (recentLimit, 1);
    recentFiles.removeRange (recentLimit, recentFiles.size());

    listeners.call ([&] (PresetFileManagerListener& l) { l.presetLoaded (*this, file, nameOf (file)); });
    saveRecentFiles();
    // A freshly current preset is unmodified, and listeners are told so even if it already was.
    setModified (false, true);
}

void PresetFileManager::setModified (bool shouldBeModified, bool notifyEvenIfUnchanged)
{
    // The exchange makes the change atomic whatever thread calls it; the old value decides whether
    // to notify.
    const auto was = modified.exchange (shouldBeModified);

    if (was == shouldBeModified && ! notifyEvenIfUnchanged)
        return;

    // Off the message thread, for example a host restoring state on a worker, listeners are not
    // called. The pending flag lets dispatchPendingNotifications announce the value later.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        modifiedAnnouncementPending.store (true);
        return;
    }

    const auto current = fileFromPath (currentPreset);
    listeners.call ([&] (PresetFileManagerListener& l) { l.presetModifiedChanged (*this, current, shouldBeModified); });
}

void PresetFileManager::presetStateChanged (PresetStateManager&)
{
    // Only the first change after a load does any work; later ones cost one atomic read.
    if (! modified.load())
        setModified (true, false);
}

void PresetFileManager::dispatchPendingNotifications()
{
    // Clearing the pending flag here announces each batch once. The flag sent is its value at
    // dispatch, so several changes collapse into one notice.
    if (! modifiedAnnouncementPending.exchange (false))
        return;

    const auto current = fileFromPath (currentPreset);
    const auto flag = modified.load();
    listeners.call ([&] (PresetFileManagerListener& l) { l.presetModifiedChanged (*this, current, flag); });
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PresetFileManager::createStateRoot() const
{
    return std::make_unique<juce::XmlElement> (processor.getRootTag());
}

std::unique_ptr<juce::XmlElement> PresetFileManager::captureState()
{
    // The snapshot includes the lastPreset reference, which is what lets undo bring back the
    // earlier current preset.
    auto state = createStateRoot();
    addStateTo (*state);
    return state;
}

void PresetFileManager::addStateTo (juce::XmlElement& document)
{
    for (auto& m : tracked)
        if (auto* manager = m.get())
            manager->addStateTo (document);

    const auto current = fileFromPath (currentPreset);
    // With no current preset no reference is written, so loading the document restores state
    // alone.
    if (current == juce::File())
        return;

    auto* ref = document.createNewChildElement (lastPresetTag);

    const std::pair<const char*, juce::File> roots[] { { "FACTORY", folders.factory },
                                                       { "USER", folders.user },
                                                       { "DESIGNER", folders.designers } };
    juce::String relative;

    // The first folder holding the file wins. A file outside all three gets a lastPreset without
    // root and with an empty path, which findReference resolves to no file.
    for (const auto& [rootName, folder] : roots)
    {
        if (folder != juce::File() && current.isAChildOf (folder))
        {
            ref->setAttribute ("root", rootName);
            relative = current.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
            break;
        }
    }

    ref->setAttribute ("path", relative);
    // Written as "1" or "0", which getBoolAttribute reads back in findReference.
    ref->setAttribute ("dirty", modified.load() ? "1" : "0");
}

bool PresetFileManager::isValidPresetName (const juce::String& name)
{
    // An empty name (a file that is only an extension) or a leading dot makes a hidden file
    // that never lists; a separator, or "..", leads out of the folder.
    return name.trim().isNotEmpty() && ! name.startsWithChar ('.') && ! name.containsAnyOf ("/\\");
}

bool PresetFileManager::savePreset (const juce::File& folder, const juce::String& name)
{
    // The file is the name plus this manager's extension, inside folder.
    return isValidPresetName (name) && folder != juce::File() && savePreset (folder.getChildFile (name + extension));
}

bool PresetFileManager::savePreset (const juce::File& file)
{
    if (file == juce::File() || ! isValidPresetName (nameOf (file)))
        return false;

    // The root comes from the product's hook. Details go on it as attributes, which readDetails
    // checks before the managers' elements.
    auto root = processor.createPresetRootElement();
    if (author.isNotEmpty())
        root->setAttribute ("author", author);
    if (description.isNotEmpty())
        root->setAttribute ("description", description);

    for (auto& m : tracked)
        if (auto* manager = m.get())
            manager->addStateTo (*root);

    // Creates any missing folders above the file, such as a new bank folder.
    if (! file.getParentDirectory().createDirectory())
        return false;

    // writeTo goes through a temporary file, so a failed write leaves the old file intact.
    juce::XmlElement::TextFormat format;
    // Lines wrap at 60 characters, with "\r\n" line ends on every platform.
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";

    if (! root->writeTo (file, format))
        return false;

    // Rescans, announces the save, then loads the file so it becomes the current, unmodified
    // preset. An unmodified current preset saved over itself is left as it is.
    rescanUserPresets();
    listeners.call ([&] (PresetFileManagerListener& l) { l.presetSaved (*this, file, nameOf (file)); });
    loadPresetFile (file.getFullPathName(), nullptr);
    return true;
}

bool PresetFileManager::isReadOnlyPreset (const juce::File& file) const
{
    // Factory and designers presets are read-only; files anywhere else are not.
    for (const auto& folder : { folders.factory, folders.designers })
        if (folder != juce::File() && file.isAChildOf (folder))
            return true;

    return false;
}

PresetFileManager::DeleteResult PresetFileManager::deletePreset (const juce::File& file, bool permanently)
{
    // Directories and read-only presets are refused before anything is touched.
    if (file == juce::File() || isReadOnlyPreset (file) || file.isDirectory())
        return DeleteResult::failed;

    // A file that is already gone counts as deleted, and the lists are still cleaned.
    if (file.existsAsFile())
    {
        // JUCE's trash on Linux is a fixed folder under the home directory; without it the
        // move fails and the file stays where it was.
        const auto removed = permanently ? file.deleteFile() : file.moveToTrash();

        // If the file remains, a permanent delete or a move that reported success gives failed. A
        // failed move to the trash gives noTrash, telling the caller the trash was not available.
        if (file.existsAsFile())
            return removed || permanently ? DeleteResult::failed : DeleteResult::noTrash;
    }

    const auto path = file.getFullPathName();
    recentFiles.removeString (path);

    // Deleting the current preset leaves none current; the loaded state stays as it is.
    if (path == currentPreset)
        currentPreset = {};

    listeners.call ([&] (PresetFileManagerListener& l) { l.presetDeleted (*this, file, nameOf (file)); });
    // The user list is edited directly rather than rescanned.
    userFiles.removeString (path);
    saveRecentFiles();
    return DeleteResult::deleted;
}

void PresetFileManager::announceBankCreated (const juce::File& folder)
{
    // Nothing changes here; it only tells listeners about a bank folder made elsewhere.
    listeners.call ([&] (PresetFileManagerListener& l) { l.bankCreated (*this, folder); });
}

bool PresetFileManager::renamePreset (const juce::File& file, const juce::String& newName)
{
    if (isReadOnlyPreset (file))
        return false;

    if (! isValidPresetName (newName) || ! file.existsAsFile())
        return false;

    // The new file sits in the same folder and always takes this manager's extension.
    const auto target = file.getSiblingFile (newName + extension);

    // The same name is nothing to do and counts as success.
    if (target == file)
        return true;

    // Never onto another preset: moveFileTo would replace it without a word.
    if (target.exists() || ! file.moveFileTo (target))
        return false;

    const auto oldPath = file.getFullPathName();

    // Rescans only when the file was a listed user preset.
    if (userFiles.contains (oldPath))
        rescanUserPresets();

    listeners.call ([&] (PresetFileManagerListener& l) { l.presetNameChanged (*this, file, target); });

    recentFiles.removeString (oldPath);
    saveRecentFiles();

    // The current preset is loaded again under its new path, so currentPreset and the head of the
    // recent list name the new file.
    if (oldPath == currentPreset)
        loadPresetFile (target.getFullPathName(), nullptr);

    return true;
}

//==============================================================================
void PresetFileManager::readRecentFiles()
{
    // The limit is set to 10 on every read.
    recentLimit = 10;

    if (preferences != nullptr)
    {
        if (const auto value = preferences->getXmlValue (getPreferencesKey()))
        {
            if (auto* recent = value->getChildByName ("RECENT"))
            {
                // Stored as one attribute with one path per line; empty lines are dropped.
                recentFiles = juce::StringArray::fromLines (recent->getStringAttribute ("recentFiles"));
                recentFiles.removeEmptyStrings();
            }
        }
    }

    // Trims and writes back at once, so the preferences and the listeners hold the trimmed list.
    recentFiles.removeRange (recentLimit, recentFiles.size());
    saveRecentFiles();
}

void PresetFileManager::saveRecentFiles()
{
    if (preferences != nullptr)
    {
        const auto key = getPreferencesKey();
        auto value = preferences->getXmlValue (key);

        if (value == nullptr)
            value = std::make_unique<juce::XmlElement> (key);

        // Only the RECENT child is replaced; the DEFAULT child under the same key is kept.
        value->deleteAllChildElementsWithTagName ("RECENT");
        value->createNewChildElement ("RECENT")->setAttribute ("recentFiles", recentFiles.joinIntoString ("\n"));
        preferences->setValue (key, value.get());
    }

    // Listeners are told even when there are no preferences.
    listeners.call ([this] (PresetFileManagerListener& l) { l.recentFilesChanged (*this, recentFiles); });
}

juce::String PresetFileManager::getDefaultPreset() const
{
    if (preferences != nullptr)
        if (const auto value = preferences->getXmlValue (getPreferencesKey()))
            if (auto* element = value->getChildByName ("DEFAULT"))
                return element->getStringAttribute ("defaultPreset");

    return {};
}

void PresetFileManager::setDefaultPreset (const juce::String& path)
{
    if (preferences == nullptr)
        return;

    const auto key = getPreferencesKey();
    auto value = preferences->getXmlValue (key);

    if (value == nullptr)
        value = std::make_unique<juce::XmlElement> (key);

    // An empty path removes the default, which then reads back as empty.
    value->deleteAllChildElementsWithTagName ("DEFAULT");

    if (path.isNotEmpty())
        value->createNewChildElement ("DEFAULT")->setAttribute ("defaultPreset", path);

    preferences->setValue (key, value.get());
}

//==============================================================================
void PresetFileManager::fillPresetsMenu (juce::PopupMenu& menu, const juce::File& folder, int& itemID, juce::StringArray& paths) const
{
    // Only immediate children, in JUCE's case-insensitive natural order. itemID runs on across
    // submenus, so the item with the starting ID + i opens paths[i].
    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false);
    juce::File::NaturalFileComparator comparator (false);
    children.sort (comparator);

    for (const auto& child : children)
    {
        if (child.isDirectory())
        {
            // Folders with no preset file anywhere below are left out, so no submenu is empty.
            // Files here are matched by extension only, not parsed.
            if (child.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*" + extension).isEmpty())
                continue;

            juce::PopupMenu sub;
            fillPresetsMenu (sub, child, itemID, paths);
            menu.addSubMenu (child.getFileName(), sub);
        }
        else if (child.hasFileExtension (extension))
        {
            menu.addItem (itemID++, nameOf (child));
            paths.add (child.getFullPathName());
        }
    }
}

juce::String PresetFileManager::getStateAsClipboardText()
{
    // The same content as a saved file, but without the lastPreset reference. A paste therefore
    // loads state and leaves the current preset as it was.
    juce::XmlElement root (processor.getRootTag());

    if (author.isNotEmpty())
        root.setAttribute ("author", author);
    if (description.isNotEmpty())
        root.setAttribute ("description", description);

    for (auto& m : tracked)
        if (auto* manager = m.get())
            manager->addStateTo (root);

    // A single line with no XML header.
    return root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

bool PresetFileManager::loadStateFromClipboardText (const juce::String& text)
{
    // Pasted bytes come from any application, unchecked. JUCE's string functions (trim here)
    // step over malformed UTF-8 by its lead byte and read past the end: the gate goes first.
    if (! SafeXml::isAcceptable (text) || text.trim().isEmpty())
        return false;

    // The root tag is not compared: the tracked managers take their own elements from it.
    if (const auto document = SafeXml::parse (text))
        return loadFromDocument (*document, {});

    // Text that does not parse is refused and changes nothing.
    return false;
}

void PresetFileManager::copyStateToClipboard()
{
    // Empty text is never copied, so the clipboard keeps what it had.
    if (const auto text = getStateAsClipboardText(); text.isNotEmpty())
        juce::SystemClipboard::copyTextToClipboard (text);
}

void PresetFileManager::pasteStateFromClipboard() { loadStateFromClipboardText (juce::SystemClipboard::getTextFromClipboard()); }

//==============================================================================
PresetFileManager::LoadPresetFileAction::LoadPresetFileAction (PresetFileManager& m, const juce::String& p,
                                                               std::unique_ptr<juce::XmlElement> s)
    : manager (m), path (p), state (std::move (s))
{
}

bool PresetFileManager::LoadPresetFileAction::perform()
{
    // Always reports success, so the step stays in the undo history even when the file did not
    // load.
    manager.loadPresetFile (path, nullptr);
    return true;
}

bool PresetFileManager::LoadPresetFileAction::undo()
{
    // Whether a preset was current when the snapshot was taken.
    const auto hadPreset = state->getChildByName (lastPresetTag) != nullptr;
    // Restores the snapshot. Its lastPreset reference, when present, reloads the earlier preset as
    // the base before the saved state is laid over it.
    manager.loadFromDocument (*state, {});

    // Undoing the first load of a session: no preset was current before it, so none is after.
    if (! hadPreset && manager.currentPreset.isNotEmpty())
    {
        manager.currentPreset.clear();
        // Listeners are told with an empty file and name, meaning no preset is current.
        manager.listeners.call ([&] (PresetFileManagerListener& l) { l.presetLoaded (manager, {}, {}); });
        manager.setModified (false, true);
    }

    return true;
}

} // namespace halvex
