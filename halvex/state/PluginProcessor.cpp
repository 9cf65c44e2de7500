/*
 * Runs a plug-in processor around a set of state managers. The constructor makes the global
 * preferences, the MIDI mapper, the instance preferences and the processor parameter set.
 * initialiseStateManagers must then build the freezer, the preset and MIDI preset file managers,
 * the host program list, the change counting and a timer. The audio thread only reads atomics and
 * leaves controller learns and program changes pending, which the timer's
 * dispatchMessageThreadWork applies. stateLock serialises saving, restoring, program changes and
 * that timer work, and the MIDI-program documents are loaded once into a cache shared by every
 * instance.
 */
#include "halvex/state/PluginProcessor.h"

#include "halvex/state/AppFolders.h"
#include "halvex/state/SafeXml.h"
#include "halvex/state/UpdateChecker.h"

#include <mutex>

namespace halvex
{

// Holds parsed preset documents from the user's MIDI Programs folder, shared by all instances and
// indexed by MIDI program number.
struct PluginProcessor::MidiProgramsCache
{
    std::mutex mutex;
    bool loaded = false;
    juce::StringArray paths;
    juce::OwnedArray<juce::XmlElement> documents; // parallel to paths
    std::atomic<int> count { 0 };                 // read by the audio thread
    // Counts the instances holding the cache; it changes only under cacheLock.
    int references = 0;
};

namespace
{
    juce::SpinLock cacheLock;
    PluginProcessor::MidiProgramsCache* sharedCache = nullptr;

    // The first caller creates the cache and each call adds a reference, so every instance gets
    // the same object.
    PluginProcessor::MidiProgramsCache* acquireCache()
    {
        const juce::SpinLock::ScopedLockType lock (cacheLock);
        if (sharedCache == nullptr)
            sharedCache = new PluginProcessor::MidiProgramsCache();
        ++sharedCache->references;
        return sharedCache;
    }

    void releaseCache()
    {
        const juce::SpinLock::ScopedLockType lock (cacheLock);
        // The last release deletes the cache, and the next acquire starts an empty, unloaded one.
        if (sharedCache != nullptr && --sharedCache->references == 0)
        {
            delete sharedCache;
            sharedCache = nullptr;
        }
    }

    // Program changes arriving within this many milliseconds of construction are ignored by
    // runSetCurrentProgram.
    constexpr int programChangeGraceMs = 1000;
    // Sets the period of the message-thread timer that applies pending MIDI learns, settings
    // announcements and program changes.
    constexpr int workIntervalMs = 30;
} // namespace

/** Turns what the preset file managers and the freezer announce into change counts. */
class PluginProcessor::ChangeCounting : public PresetFileManagerListener, public FrozenPresetStateManager::Listener
{
public:
    explicit ChangeCounting (PluginProcessor& p) : owner (p) {}

    // Every preset-manager event, from either manager, counts as one preset change.
    void presetSaved (PresetFileManager&, const juce::File&, const juce::String&) override { owner.presetChanges.bump(); }
    void presetLoaded (PresetFileManager&, const juce::File&, const juce::String&) override { owner.presetChanges.bump(); }
    void userPresetsRescanned (PresetFileManager&) override { owner.presetChanges.bump(); }
    void presetNameChanged (PresetFileManager&, const juce::File&, const juce::File&) override { owner.presetChanges.bump(); }
    void presetDeleted (PresetFileManager&, const juce::File&, const juce::String&) override { owner.presetChanges.bump(); }
    void recentFilesChanged (PresetFileManager&, const juce::StringArray&) override { owner.presetChanges.bump(); }
    void bankCreated (PresetFileManager&, const juce::File&) override { owner.presetChanges.bump(); }
    void presetModifiedChanged (PresetFileManager&, const juce::File&, bool) override { owner.presetChanges.bump(); }
    // Freeze changes are kept in a count of their own.
    void frozenStateChanged (FrozenPresetStateManager&, const juce::String&, bool) override { owner.freezerChanges.bump(); }

private:
    PluginProcessor& owner;
};

class PluginProcessor::WorkTimer : public juce::Timer
{
public:
    explicit WorkTimer (PluginProcessor& p) : owner (p) {}
    // juce::Timer calls this back on the message thread.
    void timerCallback() override { owner.dispatchMessageThreadWork(); }

private:
    PluginProcessor& owner;
};

//==============================================================================
PluginProcessor::PluginProcessor (const juce::String& name, const juce::String& maker, const juce::String& version)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      productName (name),
      makerName (maker),
      versionText (version),
      valueTreeState (*this, &undoManager),
      midiPrograms (acquireCache()),
      creationTime (juce::Time::currentTimeMillis())
{
    // The weak reference's shared master is created here, before any host thread asks for it.
    [[maybe_unused]] const juce::WeakReference<PluginProcessor> self (this);

    // The settings file takes its name from the product name and the "settings" suffix and sits
    // inside the user product folder.
    const auto options = getPropertiesFileOptions();
    globalPreferences = std::make_unique<juce::PropertiesFile> (
        getUserProductFolder().getChildFile (options.applicationName + "." + options.filenameSuffix), options);

    midiMapper = std::make_unique<ParamsMidiMapper> (*this, &nativeParams);
    instancePreferences = std::make_unique<PreferencesStateManager>();
    processorParams = std::make_unique<ProcessorParamsSet> (*this);
}

PluginProcessor::~PluginProcessor()
{
    // The timer goes first so that no work tick runs while the managers below are torn down, and
    // pending async updates are cancelled for the same reason.
    workTimer.reset();
    cancelPendingUpdate();

    // programs unregisters from presetManager in its destructor, so it must be destroyed before
    // presetManager.
    programs.reset();
    presetManager.reset();
    midiPresetManager.reset();
    freezer.reset();
    instancePreferences.reset();
    processorParams.reset();
    midiMapper.reset();

    // Drops this instance's reference to the shared MIDI-program cache; the last instance frees
    // it.
    releaseCache();
    globalPreferences.reset(); // writes any change still waiting
}

// For example, "My Synth-2" becomes "MySynth2".
juce::String PluginProcessor::makeRootTag (const juce::String& name) { return name.removeCharacters (" _-:"); }

juce::String PluginProcessor::getVersionDescription() const { return "v" + versionText + " - " + getWrapperTypeDescription (wrapperType); }

std::unique_ptr<juce::XmlElement> PluginProcessor::createPresetRootElement() const
{
    auto root = std::make_unique<juce::XmlElement> (getRootTag());
    root->setAttribute ("company", makerName);
    root->setAttribute ("version", versionText);
    return root;
}

std::unique_ptr<UpdateChecker> PluginProcessor::createUpdateChecker() const
{
    const auto address = getUpdateServerAddress();
    // Without an update server address there is no checker.
    return address.isEmpty() ? nullptr : std::make_unique<UpdateChecker> (address, versionText);
}

juce::PropertiesFile::Options PluginProcessor::getPropertiesFileOptions() const
{
    juce::PropertiesFile::Options options;
    options.applicationName = productName;
    options.folderName = makerName + "/" + productName;
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Changed properties are written to disk 10 ms after the change.
    options.millisecondsBeforeSaving = 10;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

Param& PluginProcessor::addNativeParam (std::unique_ptr<Param> param)
{
    auto& added = nativeParams.addParam (std::move (param));
    // The processor listens to each native parameter in addition to the set.
    added.addListener (this);
    return added;
}

juce::File PluginProcessor::getSharedMakerFolder() const { return AppFolders::sharedMakerFolder (makerName); }
juce::File PluginProcessor::getSharedProductFolder() const { return AppFolders::sharedProductFolder (makerName, productName); }
juce::File PluginProcessor::getUserMakerFolder() const { return AppFolders::userMakerFolder (makerName); }
juce::File PluginProcessor::getUserProductFolder() const { return AppFolders::userProductFolder (makerName, productName); }

//==============================================================================
void PluginProcessor::initialiseStateManagers()
{
    valueTreeState.state = juce::ValueTree (juce::Identifier (getRootTag()));
    // The value tree state writes a value into a fresh tree only when the parameter next
    // changes, and that first write bypasses the undo manager: the first edit of every
    // parameter could not be undone. Give the new tree every value now.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            valueTreeState.state.getChildWithProperty ("id", ranged->paramID)
                .setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);

    // The freezer needs the global preferences, which the constructor created, for the default
    // freeze set.
    freezer = std::make_unique<FrozenPresetStateManager> (*this, &nativeParams, globalPreferences.get());
    processorParams->setFreezer (freezer.get());

    const auto shared = getSharedProductFolder(), user = getUserProductFolder();

    // Presets store the native parameters when any were added, otherwise the processor parameters.
    PresetStateManager& presetState = nativeParams.size() > 0 ? static_cast<PresetStateManager&> (nativeParams) : *processorParams;
    presetManager = std::make_unique<PresetFileManager> (*this, presetState,
                                                         PresetFileManager::Folders { shared.getChildFile ("presets"),
                                                                                      shared.getChildFile ("DesignersPresets"),
                                                                                      user.getChildFile ("presets") },
                                                         presetFileExtension, globalPreferences.get());
    // Built after presetManager, whose lists it snapshots at once and then listens to.
    programs = std::make_unique<HostPrograms> (*presetManager);

    // MIDI mapping presets use the same extension but their own shared and user midi folders, and
    // no designers folder.
    midiPresetManager = std::make_unique<PresetFileManager> (
        *this, *midiMapper, PresetFileManager::Folders { shared.getChildFile ("midi"), {}, user.getChildFile ("midi") },
        presetFileExtension, globalPreferences.get());

    changeCounting = std::make_unique<ChangeCounting> (*this);
    presetManager->addListener (changeCounting.get());
    midiPresetManager->addListener (changeCounting.get());
    freezer->addFrozenListener (changeCounting.get());

    // The MIDI-program cache is filled from presetManager's user folder, so this call must follow
    // its creation.
    loadMidiProgramsOnce();
    // Applies the user's default freeze set kept in the global preferences.
    freezer->recallDefaultFrozenStates();

    // Native parameters would take the default preset's values as defaults in AAX hosts;
    // this framework build declares none and no AAX wrapper.

    workTimer = std::make_unique<WorkTimer> (*this);
    // The timer starts last, once every manager it touches exists.
    workTimer->startTimer (workIntervalMs);
}

void PluginProcessor::loadMidiProgramsOnce()
{
    auto& cache = *midiPrograms;
    const std::lock_guard<std::mutex> lock (cache.mutex);

    // Only the first instance to get here scans; later ones reuse the result, even when the folder
    // was missing.
    if (cache.loaded)
        return;

    cache.loaded = true;
    const auto folder = presetManager->getUserFolder().getChildFile ("MIDI Programs");

    if (! folder.isDirectory())
        return;

    auto files =
        folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, juce::String ("*") + presetFileExtension);
    juce::File::NaturalFileComparator comparator (false);
    files.sort (comparator);

    for (const auto& file : files)
    {
        // Files the preset manager rejects, or that fail to parse, are left out, so program
        // numbers count only usable documents.
        if (! presetManager->isValidPresetFile (file))
            continue;

        if (auto document = SafeXml::parseFile (file))
        {
            cache.paths.add (file.getFullPathName());
            cache.documents.add (document.release());
        }
    }

    // The count is published after both arrays are complete, and the audio thread reads it with
    // acquire, so any index below it has its entries.
    cache.count.store (cache.paths.size());
}

//==============================================================================
bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Stereo out always; the input may be stereo, mono (upmixed) or switched off.
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    const auto in = layouts.getMainInputChannelSet();
    return in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono() || in.isDisabled();
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Sets FTZ/DAZ for the call and restores the caller's mode on exit.
    const juce::ScopedNoDenormals noDenormals;

    // With MIDI disabled, controllers and program changes are ignored, but the buffer still
    // reaches processPluginBlock.
    if (isMidiEnabled.load (std::memory_order_relaxed))
        handleIncomingMidi (midi);

    processPluginBlock (buffer, midi);
}

void PluginProcessor::handleIncomingMidi (juce::MidiBuffer& midi)
{
    // Raw bytes: juce::MidiMessage would allocate for long messages.
    for (const auto event : midi)
    {
        // Skips messages too short to carry a data byte.
        if (event.numBytes < 2 || event.data == nullptr)
            continue;

        const auto status = event.data[0];
        // The high nibble gives the message kind and the low nibble the channel; for example,
        // status 0xB3 is a control change on channel 4.
        const auto kind = status & 0xf0;

        if (kind == 0xb0 && event.numBytes >= 3)
        {
            const auto channel = (status & 0x0f) + 1;
            const auto filter = ccMidiChan.load (std::memory_order_relaxed);

            // A filter of 0 passes every channel; otherwise only the matching channel in 1..16
            // passes.
            if (filter != 0 && filter != channel)
                continue;

            const auto controller = event.data[1] & 0x7f, value = event.data[2] & 0x7f;

            // While a learn target is set, each controller is also offered to the mapper for
            // learning, and it still drives its current bindings.
            if (auto* target = midiLearnTarget.load (std::memory_order_relaxed))
                midiMapper->learnController (controller, *target);

            midiMapper->handleController (controller, value);
        }
        else if (kind == 0xc0)
        {
            if (! isMidiProgramChangeEnabled.load (std::memory_order_relaxed))
                continue;

            const auto program = event.data[1] & 0x7f;

            // Only program numbers that have a cached document are kept; the last one stored wins,
            // and the message thread loads it later.
            if (program < midiPrograms->count.load (std::memory_order_acquire))
                pendingProgram.store (program, std::memory_order_release);
        }
    }
}

void PluginProcessor::handleAsyncUpdate()
{
    const juce::ScopedLock lock (stateLock);
    // Taking the pending number and leaving -1 means a program is loaded once, however often this
    // runs.
    const auto program = pendingProgram.exchange (-1);

    // The range is checked again here before the arrays are indexed.
    if (program < 0 || program >= midiPrograms->count.load())
        return;

    const auto path = midiPrograms->paths[program];
    // Loads from the cached parse, so no file is read here on a program change.
    if (auto* document = midiPrograms->documents[program])
        presetManager->loadFromDocument (*document, juce::File (path));
}

void PluginProcessor::dispatchMessageThreadWork()
{
    // While a host thread saves or restores, this waits for the next tick rather than
    // stalling the message thread: everything pending stays pending in its atomics.
    const juce::ScopedTryLock lock (stateLock);
    if (! lock.isLocked())
        return;

    // A learn made by the audio thread becomes a binding here and counts as a settings change.
    if (midiMapper->applyPendingLearn())
        settingsChanges.bump();

    if (settingsToAnnounce.load())
        announceSettings();

    // handleAsyncUpdate locks stateLock again, which works because a CriticalSection lets the same
    // thread re-enter.
    if (pendingProgram.load() >= 0)
        handleAsyncUpdate();

    // Both preset managers dispatch their queued notifications from here, once per tick.
    presetManager->dispatchPendingNotifications();
    midiPresetManager->dispatchPendingNotifications();
}

//==============================================================================
void PluginProcessor::setMidiEnabled (bool enabled)
{
    // Announces only when the value actually changed.
    if (isMidiEnabled.exchange (enabled) != enabled)
        announceSettings();
}

void PluginProcessor::setMidiProgramChangeEnabled (bool enabled)
{
    if (isMidiProgramChangeEnabled.exchange (enabled) != enabled)
        announceSettings();
}

void PluginProcessor::setCcMidiChannel (int channel)
{
    // 0 means every channel and 1..16 one channel; anything else is clamped, so 20 becomes 16.
    channel = juce::jlimit (0, 16, channel);
    if (ccMidiChan.exchange (channel) != channel)
        announceSettings();
}

void PluginProcessor::setEditorSize (int width, int height) noexcept
{
    // Both exchanges must run, so the width result is kept separately instead of being lost to
    // short-circuit evaluation.
    const bool changed = editorWidth.exchange (width) != width;
    // Editor size changes are counted but not announced to listeners.
    if ((editorHeight.exchange (height) != height) || changed)
        settingsChanges.bump();
}

void PluginProcessor::announceSettings()
{
    settingsChanges.bump();

    // Listeners belong to the message thread; from anywhere else the timer tells them.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        settingsToAnnounce.store (true);
        return;
    }

    // The pending flag is cleared before the values are read, so a change landing during the
    // announcement sets it again for the next tick.
    settingsToAnnounce.store (false);
    const bool midi = isMidiEnabled.load(), programs = isMidiProgramChangeEnabled.load();
    const int channel = ccMidiChan.load();

    // Each listener call fires only when its value differs from the one last announced, so
    // repeated or reverted changes stay silent.
    if (std::exchange (announcedMidiEnabled, midi) != midi)
        processorListeners.call ([&] (Listener& l) { l.midiEnabledChanged (*this, midi); });
    if (std::exchange (announcedProgramChanges, programs) != programs)
        processorListeners.call ([&] (Listener& l) { l.midiProgramChangeEnabledChanged (*this, programs); });
    if (std::exchange (announcedChannel, channel) != channel)
        processorListeners.call ([&] (Listener& l) { l.ccMidiChannelChanged (*this, channel); });
}

//==============================================================================
juce::StringArray PluginProcessor::getProgramList() const { return programs->getPaths(); }

int PluginProcessor::getNumPrograms()
{
    // Hosts expect at least one program.
    return std::max (1, programs->size());
}

const juce::String PluginProcessor::getProgramName (int index) { return programs->getName (index); }

// A current preset that is not among the programs reports program 0.
int PluginProcessor::getCurrentProgram() { return std::max (0, programs->indexOf (presetManager->getCurrentPreset())); }

void PluginProcessor::setCurrentProgram (int index)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        runSetCurrentProgram (index);
        return;
    }

    // From a host thread, the load runs later on the message thread; the weak reference skips it
    // if the processor is gone by then.
    juce::MessageManager::callAsync (
        [self = juce::WeakReference<PluginProcessor> (this), index]
        {
            if (auto* processor = self.get())
                processor->runSetCurrentProgram (index);
        });
}

void PluginProcessor::runSetCurrentProgram (int index)
{
    const juce::ScopedLock lock (stateLock);

    // Hosts restoring a project call this during the first second; the state they restore
    // next is what counts.
    if (juce::Time::currentTimeMillis() - creationTime < programChangeGraceMs || index == programIndex.load())
        return;

    programIndex.store (index);

    // An index out of range gives an empty path.
    presetManager->loadPresetFile (programs->getPath (index), nullptr);
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Saving reads the same managers a restore or a program change rewrites; a host may save
    // from one thread while it restores from another (see below).
    const juce::ScopedLock lock (stateLock);

    // Editor size and MIDI settings are plain root attributes; each manager then adds its own
    // state to the root.
    juce::XmlElement root (getRootTag());
    root.setAttribute ("pluginEditorWidth", editorWidth.load());
    root.setAttribute ("pluginEditorHeight", editorHeight.load());
    root.setAttribute ("isMidiEnabled", isMidiEnabled.load() ? "1" : "0");
    root.setAttribute ("isMidiProgramChangeEnabled", isMidiProgramChangeEnabled.load() ? "1" : "0");
    root.setAttribute ("ccMidiChan", ccMidiChan.load());

    instancePreferences->addStateTo (root);

    freezer->addStateTo (root);
    presetManager->addStateTo (root);
    midiPresetManager->addStateTo (root);

    copyXmlToBinary (root, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // An empty block leaves the current state unchanged.
    if (sizeInBytes <= 0)
        return;

    // Hosts restore from their own thread (LV2 hosts always; JUCE's wrapper passes the call
    // straight through) while this plug-in's message thread runs the work that touches the
    // same parameters and managers: a restore raced it and lost values. The message manager's
    // lock held that work off too, but it waited for the message thread, and a host whose main
    // thread waits for the restoring thread deadlocked.
    const juce::ScopedLock lock (stateLock);

    const auto document = SafeXml::parseBinary (data, (size_t) sizeInBytes);

    // Data that fails to parse, or a root tag other than this product's (compared ignoring case),
    // leaves the state untouched.
    if (document == nullptr || ! document->getTagName().equalsIgnoreCase (getRootTag()))
        return;

    // Missing attributes give -1 for the editor size, and off, off and channel 0 for the MIDI
    // settings.
    setEditorSize (document->getIntAttribute ("pluginEditorWidth", -1), document->getIntAttribute ("pluginEditorHeight", -1));

    setMidiEnabled (document->getBoolAttribute ("isMidiEnabled", false));
    setMidiProgramChangeEnabled (document->getBoolAttribute ("isMidiProgramChangeEnabled", false));
    setCcMidiChannel (document->getIntAttribute ("ccMidiChan", 0));

    // Freeze flags are cleared before the preset elements load, and the document's own flags are
    // loaded last.
    freezer->unfreezeAll();

    if (auto* legacy = PresetStateManager::findChild (*document, "PARAMSLastLoadedPreset"))
        if (const auto path = legacy->getStringAttribute ("preset"); path.isNotEmpty())
            programIndex.store (programs->indexOf (path));

    presetManager->loadFromDocument (*document, {});
    midiPresetManager->loadFromDocument (*document, {});
    instancePreferences->loadStateFrom (*document);
    freezer->loadStateFrom (*document);
}

} // namespace halvex
