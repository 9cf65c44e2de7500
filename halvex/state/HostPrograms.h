#pragma once

#include "halvex/state/PresetFileManager.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace halvex
{

/** The preset files as the host's numbered programs: user presets first, then factory, then
    designers, in the manager's own order.

    Hosts ask for the count, every name and the current program when they open an instance,
    so every question here is answered in constant time from a snapshot, never by copying or
    searching the lists. The snapshot is rebuilt (once, in O(n)) on the thread that changed
    the manager's lists, whenever the manager announces a save, rename, deletion or rescan.
    Queries: any thread except the audio thread (they take a short lock). */
class HostPrograms : private PresetFileManagerListener
{
public:
    explicit HostPrograms (PresetFileManager&);
    ~HostPrograms() override;

    int size() const;
    /** Empty out of range. */
    juce::String getPath (int index) const;
    /** The file name without extension; empty out of range. */
    juce::String getName (int index) const;
    /** -1 when the path names no program. */
    int indexOf (const juce::String& path) const;
    juce::StringArray getPaths() const;

private:
    struct Snapshot
    {
        juce::StringArray paths;
        std::unordered_map<juce::String, int> indices;
    };

    std::shared_ptr<const Snapshot> current() const;
    void rebuild();

    void presetSaved (PresetFileManager&, const juce::File&, const juce::String&) override { rebuild(); }
    void userPresetsRescanned (PresetFileManager&) override { rebuild(); }
    void presetNameChanged (PresetFileManager&, const juce::File&, const juce::File&) override { rebuild(); }
    void presetDeleted (PresetFileManager&, const juce::File&, const juce::String&) override { rebuild(); }
    void presetLoaded (PresetFileManager&, const juce::File&, const juce::String&) override {}
    void recentFilesChanged (PresetFileManager&, const juce::StringArray&) override {}
    void presetModifiedChanged (PresetFileManager&, const juce::File&, bool) override {}

    PresetFileManager& manager;
    mutable std::mutex snapshotLock; // held only to copy or swap the pointer
    std::shared_ptr<const Snapshot> snapshot;

    JUCE_DECLARE_NON_COPYABLE (HostPrograms)
};

} // namespace halvex
