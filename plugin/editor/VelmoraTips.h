#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace halvex
{
class TipsComponent;
}

/** The usage tips, in the interface language. On this platform the fine-drag modifier is
    Ctrl only. */
juce::StringArray velmoraTips();

/** The "Tips" page of the tabbed preferences window, filled and styled. Message thread. */
std::unique_ptr<halvex::TipsComponent> createVelmoraTipsPage();
