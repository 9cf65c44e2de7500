#pragma once

#include "halvex/lookandfeel/HalvexLookAndFeel.h"

/** The product's main panel: knobs, buttons, labels and sliders in the product's colours and
    display face. Shared by every editor of the process. */
class VelmoraLookAndFeel : public halvex::HalvexLookAndFeel
{
public:
    VelmoraLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** Decodes the embedded display face (the look-and-feel is shared, so once per process). */
    static juce::Typeface::Ptr getDisplayTypeface();

    const juce::Colour backgroundColour { 0xff141619 };
    const juce::Colour frozenColour { 0xff468692 };
    const juce::Colour accentColour { 0xffc74a09 };
    const juce::Colour highlightColour { 0xffcf7f3b };
    const juce::Colour textColour { 0xffdbb98b };
    const juce::Colour knobShadowColour { 0x1f000000 };
    const juce::Colour lightShadowColour { 0x14ffffff };

    const juce::Font defaultFont;
    const juce::Font displayFont;
    const juce::Font buttonAndLabelFont;
};
