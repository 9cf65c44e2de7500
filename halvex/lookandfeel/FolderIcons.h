#pragma once

#include <juce_graphics/juce_graphics.h>

namespace halvex
{

/** The 64 x 64 folder icons of the bank trees, drawn once per look-and-feel: style 0 plain,
    1 with a curve, 2 with a gear, 3 with a MIDI connector. */
juce::Image createFolderIcon (int style);

} // namespace halvex
