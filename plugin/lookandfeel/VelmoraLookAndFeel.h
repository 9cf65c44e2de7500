#pragma once

#include "halvex/lookandfeel/HalvexLookAndFeel.h"

/** The product's main panel: knobs, buttons, labels and sliders in the product's colours and
    display face. Shared by every editor of the process. */
class VelmoraLookAndFeel : public halvex::HalvexLookAndFeel
{
public:
    VelmoraLookAndFeel();

    /** The measures of a knob drawn in a width x height area. */
    struct KnobGeometry
    {
        float w0, margin, size, lineW, pointerSize;
    };
    static KnobGeometry getKnobGeometry (int width, int height, bool continuous, bool small);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label&) override;
    int getTextButtonWidthToFitText (juce::TextButton&, int buttonHeight) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle,
                           juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                     float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted,
                               bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                      bool isHighlighted, bool isDown) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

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

protected:
    /** Whether the control's first FreezableParamWidget ancestor (itself included) has its
        parameter number `index` frozen. */
    virtual bool isFrozen (juce::Component&, int index) const;

private:
    /** The text or mark fill: a short vertical gradient with "knobShadow" or "lightShadow". */
    void setTextFill (juce::Graphics&, juce::Component&, juce::Colour, juce::Rectangle<float> area) const;
};
