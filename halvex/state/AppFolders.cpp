/*
 * Works out the shared and user folders for a maker and its products, creating each one if it is
 * missing. A root set with setRootOverride wins, then the HALVEX_FOLDERS_ROOT environment variable
 * if it holds an absolute path. With a root, the folders sit under its shared and user children;
 * without one, they sit under the system's common or user application-data folder (inside
 * Application Support on macOS).
 */
#include "halvex/state/AppFolders.h"

namespace halvex
{
namespace
{
    // Guards the override between setRootOverride and getRoot.
    juce::SpinLock overrideLock;
    juce::File& overrideRoot()
    {
        static juce::File root;
        return root;
    }

    juce::File created (const juce::File& folder)
    {
        if (! folder.isDirectory())
            folder.createDirectory(); // failure (read-only system folder) leaves it missing; readers cope
        return folder;
    }

    juce::File applicationSupport (juce::File::SpecialLocationType type)
    {
        auto base = juce::File::getSpecialLocation (type);
#if JUCE_MAC
        base = base.getChildFile ("Application Support");
#endif
        return base;
    }
} // namespace

void AppFolders::setRootOverride (const juce::File& root)
{
    const juce::SpinLock::ScopedLockType lock (overrideLock);
    overrideRoot() = root;
}

juce::File AppFolders::getRoot()
{
    {
        const juce::SpinLock::ScopedLockType lock (overrideLock);
        // An empty File means no override, so setting File() clears it.
        if (overrideRoot() != juce::File())
            return overrideRoot();
    }

    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("HALVEX_FOLDERS_ROOT", {});
    // An unset or relative value gives an empty File, which the folder getters take as no root.
    return juce::File::isAbsolutePath (fromEnvironment) ? juce::File (fromEnvironment) : juce::File();
}

juce::File AppFolders::sharedMakerFolder (const juce::String& maker)
{
    const auto root = getRoot();
    // With root /r and maker M this is /r/shared/M.
    const auto base = root != juce::File() ? root.getChildFile ("shared") : applicationSupport (juce::File::commonApplicationDataDirectory);
    return created (base.getChildFile (maker));
}

juce::File AppFolders::sharedProductFolder (const juce::String& maker, const juce::String& product)
{
    return created (sharedMakerFolder (maker).getChildFile (product));
}

juce::File AppFolders::userMakerFolder (const juce::String& maker)
{
    const auto root = getRoot();
    const auto base = root != juce::File() ? root.getChildFile ("user") : applicationSupport (juce::File::userApplicationDataDirectory);
    return created (base.getChildFile (maker));
}

juce::File AppFolders::userProductFolder (const juce::String& maker, const juce::String& product)
{
    return created (userMakerFolder (maker).getChildFile (product));
}

} // namespace halvex
