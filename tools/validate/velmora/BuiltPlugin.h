#pragma once

#include "tools/validate/harness/HostedPlugin.h"

/** This build's Velmora bundles, for the host tests and the validator. */
namespace BuiltPlugin
{
HostedPlugin::Location location();

/** Scans this build's bundle and instantiates it; call on the message thread. */
HostedPlugin::Loaded load (HostedPlugin::Format, double sampleRate, int maxBlockSize);
} // namespace BuiltPlugin
