#include "plugin/editor/StripPlaceholder.h"

StripPlaceholder::StripPlaceholder()
{
    logo.setButtonText ("QUARNO");
    logo.addListener (this);
    addAndMakeVisible (logo);
    setOpaque (true);
}

StripPlaceholder::~StripPlaceholder() { logo.removeListener (this); }

void StripPlaceholder::paint (juce::Graphics& g) { g.fillAll (colours.backgroundColour); }

void StripPlaceholder::resized()
{
    // Provisional: a logo about a third of the strip high near its right edge.
    const int lh = juce::roundToInt (0.35f * (float) getHeight());
    const int lw = 4 * lh;
    logo.setBounds (getWidth() - lw - lh, (getHeight() - lh) / 2, lw, lh);
}
