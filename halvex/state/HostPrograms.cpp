/*
 * Keeps the preset manager's user, factory and designers lists as one immutable snapshot of paths
 * plus a path-to-index map. The snapshot is rebuilt whenever the manager reports a list change.
 * Readers copy the shared pointer under a short lock and then work on that snapshot without
 * holding the lock, so a rebuild on another thread never changes a list in the middle of a query.
 */
#include "halvex/state/HostPrograms.h"

namespace halvex
{

HostPrograms::HostPrograms (PresetFileManager& m) : manager (m)
{
    rebuild();
    manager.addListener (this);
}

HostPrograms::~HostPrograms() { manager.removeListener (this); }

void HostPrograms::rebuild()
{
    // The new snapshot is filled entirely outside the lock; only the pointer swap at the end is
    // guarded.
    auto next = std::make_shared<Snapshot>();
    auto& paths = next->paths;
    paths.ensureStorageAllocated (manager.getUserFiles().size() + manager.getFactoryFiles().size() + manager.getDesignersFiles().size());
    paths.addArray (manager.getUserFiles());
    paths.addArray (manager.getFactoryFiles());
    paths.addArray (manager.getDesignersFiles());

    // The first of equal paths wins, as a search from the front would find it.
    next->indices.reserve ((size_t) paths.size());
    for (int i = 0; i < paths.size(); ++i)
        next->indices.emplace (paths[i], i);

    const std::lock_guard<std::mutex> lock (snapshotLock);
    snapshot = std::move (next);
}

std::shared_ptr<const HostPrograms::Snapshot> HostPrograms::current() const
{
    const std::lock_guard<std::mutex> lock (snapshotLock);
    // The returned copy keeps this snapshot alive even if a rebuild replaces it in the meantime.
    return snapshot;
}

int HostPrograms::size() const { return current()->paths.size(); }

// StringArray's index operator yields an empty string for an out-of-range index.
juce::String HostPrograms::getPath (int index) const { return current()->paths[index]; }

juce::String HostPrograms::getName (int index) const
{
    // The lists hold paths as juce::File wrote them: nothing to check or tidy again.
    const auto path = getPath (index);
    return path.isNotEmpty() ? juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension() : juce::String();
}

int HostPrograms::indexOf (const juce::String& path) const
{
    const auto s = current();
    const auto found = s->indices.find (path);
    return found != s->indices.end() ? found->second : -1;
}

juce::StringArray HostPrograms::getPaths() const { return current()->paths; }

} // namespace halvex
