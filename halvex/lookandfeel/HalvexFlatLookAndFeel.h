#pragma once

#include "halvex/lookandfeel/HalvexLookAndFeel.h"

namespace halvex
{

/** Flat, borderless buttons, labels, sliders and tabs of the framework's bars and windows. */
class HalvexFlatLookAndFeel : public HalvexLookAndFeel
{
public:
    /** The label the flat style gives slider text boxes. */
    class SliderLabelComp : public juce::Label
    {
    public:
        SliderLabelComp() : juce::Label ({}, {}) {}
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    };

    HalvexFlatLookAndFeel();

    static const Palette& getFlatPalette();

    /** One accent for highlighted menu text, the window accent, pressed button text and the bars. */
    void setAccentColour (juce::Colour);

    /** 0..1: the running hover animation's progress, else 1 while the mouse is over the enabled
        component and 0 otherwise. */
    static float getHoverProgress (juce::Component&, bool isMouseOver);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted,
                               bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    juce::Font getLabelFont (juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    int getSliderThumbRadius (juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                     float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle,
                           juce::Slider&) override;

    void drawFilledPathButton (juce::Graphics&, FilledPathButton&, bool isMouseOver, bool isButtonDown) override;

    int getTabButtonOverlap (int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

protected:
    /** The colour a tab that is not in front starts from, before the hover brightening. */
    virtual juce::Colour getBackTabColour (juce::Colour tabColour) { return tabColour; }

    /** Draws a tab's text as JUCE's V3 style lays it out, in the given colour. */
    static void drawTabText (juce::TabBarButton&, juce::Graphics&, juce::Colour);

    /** A hairline strip along one edge of an area (0 top, 1 bottom, 2 left, 3 right). */
    void fillHairline (juce::Graphics&, juce::Rectangle<float> area, int edge) const;
};

} // namespace halvex
