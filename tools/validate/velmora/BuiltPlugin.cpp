/*
 * Gives the harness this build's VST3 and LV2 bundle paths and LV2 URI, compiled in as macros, and
 * loads from them.
 */
#include "tools/validate/velmora/BuiltPlugin.h"

namespace BuiltPlugin
{
HostedPlugin::Location location() { return { VELMORA_VST3_BUNDLE, VELMORA_LV2_BUNDLE, VELMORA_LV2_URI }; }

HostedPlugin::Loaded load (HostedPlugin::Format format, double sampleRate, int maxBlockSize)
{
    return HostedPlugin::load (format, location(), sampleRate, maxBlockSize);
}
} // namespace BuiltPlugin
