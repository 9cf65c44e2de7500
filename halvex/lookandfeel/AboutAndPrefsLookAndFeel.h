#pragma once

#include "halvex/lookandfeel/PluginWindowsLookAndFeel.h"

namespace halvex
{

/** The about and preferences windows: a shaded background and separated tabs. */
class AboutAndPrefsLookAndFeel : public PluginWindowsLookAndFeel
{
public:
    void fillResizableWindowBackground (juce::Graphics&, int w, int h, const juce::BorderSize<int>&, juce::ResizableWindow&) override;

    int getTabButtonOverlap (int tabDepth) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

protected:
    juce::Colour getBackTabColour (juce::Colour tabColour) override { return tabColour.darker (0.1f); }
};

} // namespace halvex
