#pragma once

#include "tools/validate/harness/HostedPlugin.h"

#include <functional>

namespace Validate
{
/** What a tool built on the harness says about its product; the checks come from the
    registry (see Checks). */
struct Tool
{
    /** Names the tool in its usage, its header and the closing line CI reads. */
    const char* name;
    /** The bundles checked unless the command line names others. */
    HostedPlugin::Location builtLocation;
    /** Fills the throw-away home of a run (HOME and XDG_CONFIG_HOME point into it) before
        the first instance starts: data folders, preset files the product should list. */
    std::function<void (const juce::File& home)> prepareHome;
};

/** Parses the command line, runs the registered checks (in child processes unless told
    otherwise), prints a line for each, and returns the exit code. */
int runTool (int argc, char** argv, const Tool&);
} // namespace Validate
