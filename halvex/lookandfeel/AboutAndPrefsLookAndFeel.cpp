/*
 * Look-and-feel for the about and preferences windows: a rounded background shaded downward, and
 * tabs that do not overlap, outlined on both long sides of the bar.
 */
#include "halvex/lookandfeel/AboutAndPrefsLookAndFeel.h"

namespace halvex
{

void AboutAndPrefsLookAndFeel::fillResizableWindowBackground (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                                              juce::ResizableWindow& window)
{
    const auto c = window.findColour (juce::ResizableWindow::backgroundColourId);
    // The gradient runs the window's full height, from its background colour to a shade 15 percent
    // darker.
    g.setGradientFill (juce::ColourGradient::vertical (c, 0.0f, c.darker (0.15f), (float) h));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
}

int AboutAndPrefsLookAndFeel::getTabButtonOverlap (int) { return 0; }

void AboutAndPrefsLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar& bar, juce::Graphics& g, int w, int h)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) w, (float) h);
    g.setColour (bar.findColour (juce::TabbedButtonBar::tabOutlineColourId));
    // With fillHairline's edge codes, a vertical bar gets hairlines on its left and right edges, a
    // horizontal one on its top and bottom.
    if (bar.isVertical())
    {
        fillHairline (g, area, 2);
        fillHairline (g, area, 3);
    }
    else
    {
        fillHairline (g, area, 0);
        fillHairline (g, area, 1);
    }
}

} // namespace halvex
