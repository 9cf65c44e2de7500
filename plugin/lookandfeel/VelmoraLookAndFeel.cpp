/*
 * Provides the product's look-and-feel: it loads an embedded bold display typeface, maps the stock
 * widget colour IDs onto the product palette, and custom-draws rotary and linear sliders, buttons,
 * tick boxes, labels and the corner resizer. The drawing methods pick colours by shared rules. A
 * parameter frozen in the nearest FreezableParamWidget ancestor swaps the base colour for
 * frozenColour. A disabled control is dimmed, mostly by dividing channels by 1.4, and hovering
 * lightens the colour through arcRule. The component properties "small", "centered", "knobShadow"
 * and "lightShadow" adjust the drawing. Button and label fonts are buttonAndLabelFont scaled to
 * the component height.
 */
#include "plugin/lookandfeel/VelmoraLookAndFeel.h"

#include "halvex/editor/FreezableParamWidget.h"

#include "VelmoraFontData.h"

juce::Typeface::Ptr VelmoraLookAndFeel::getDisplayTypeface()
{
    // Creates the typeface from font bytes compiled into the binary; the constructor calls this to
    // set up displayFont.
    return juce::Typeface::createSystemTypefaceFor (VelmoraFontData::ChakraPetchBold_ttf,
                                                    (size_t) VelmoraFontData::ChakraPetchBold_ttfSize);
}

VelmoraLookAndFeel::VelmoraLookAndFeel() : displayFont (getDisplayTypeface()), buttonAndLabelFont (displayFont)
{
    using namespace juce;
    const Colour transparent (0x00000000);

    // Labels and combo boxes get no background, outline, button or arrow fill of their own.
    for (const auto id : { (int) Label::backgroundColourId, (int) ComboBox::backgroundColourId, (int) ComboBox::outlineColourId,
                           (int) ComboBox::buttonColourId, (int) ComboBox::arrowColourId })
        setColour (id, transparent);

    setColour (ComboBox::textColourId, Colour (0xffffa500));

    // Button fills, the on-state text of text buttons, slider backgrounds and thumbs, and popup
    // menus all use the panel background colour.
    for (const auto id : { (int) TextButton::buttonColourId, (int) TextButton::textColourOnId, (int) Slider::backgroundColourId,
                           (int) Slider::thumbColourId, (int) PopupMenu::backgroundColourId, (int) PopupMenu::headerTextColourId })
        setColour (id, backgroundColour);

    for (const auto id : { (int) Label::textColourId, (int) TextButton::buttonOnColourId, (int) TextButton::textColourOffId,
                           (int) ToggleButton::textColourId, (int) Slider::trackColourId, (int) PopupMenu::textColourId,
                           (int) PopupMenu::highlightedBackgroundColourId })
        setColour (id, textColour);

    setColour (PopupMenu::highlightedTextColourId, highlightColour);
}

juce::Typeface::Ptr VelmoraLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Any font whose typeface name matches the display font resolves to the embedded typeface, so
    // a Font that carries only the name still renders in that face. All other fonts fall back to
    // the base class.
    if (font.getTypefaceName() == displayFont.getTypefaceName())
        return displayFont.getTypefacePtr();
    return HalvexLookAndFeel::getTypefaceForFont (font);
}

juce::Font VelmoraLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font is 80% of the button height but at least 10: a height of 10 gives 10, and a height
    // of 20 gives 16.
    return buttonAndLabelFont.withHeight (juce::jmax (0.8f * (float) buttonHeight, 10.0f));
}

juce::Font VelmoraLookAndFeel::getLabelFont (juce::Label& label)
{
    // The font is 90% of the label's current height, so a 30 px label gets 27 px text; label
    // bounds therefore set text size.
    return buttonAndLabelFont.withHeight (0.9f * (float) label.getHeight());
}

namespace
{
using juce::Colour;

/** Channel c -> 255 - (255 - trunc(c / d)) * h: darker when disabled (d 1.4), slightly
    brighter when hovered (h 1/1.06); alpha kept. */
Colour arcRule (Colour c, bool disabled, bool hovered)
{
    // Example for a channel of 140: when disabled, 140 / 1.4 = 100. When hovered, 255 − 155 ×
    // 0.9434 ≈ 108.8, giving 108. When neither applies, the channel is unchanged.
    const auto d = disabled ? 1.4f : 1.0f;
    const auto h = hovered ? 0.9433963f : 1.0f;
    auto channel = [&] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) (int) ((float) v / d)) * h); };
    return Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

/** Each colour channel divided by d, alpha kept. */
Colour divided (Colour c, float d)
{
    // The result is truncated, so 200 / 1.1 gives 181.
    auto channel = [&] (juce::uint8 v) { return (juce::uint8) ((float) v / d); };
    return Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

const juce::PathStrokeType strokeOf (float thickness)
{
    // Uses mitered joins and butt ends, so ellipse strokes have no end caps.
    return juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
}

void strokeEllipse (juce::Graphics& g, float x, float y, float w, float h, float thickness)
{
    juce::Path p;
    // Negative sizes are clamped to zero, so insets larger than the knob give an empty path
    // instead of an inverted one.
    p.addEllipse (x, y, juce::jmax (w, 0.0f), juce::jmax (h, 0.0f));
    g.strokePath (p, strokeOf (thickness));
}

bool isVerticalStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical || style == juce::Slider::TwoValueVertical
           || style == juce::Slider::ThreeValueVertical;
}
} // namespace

bool VelmoraLookAndFeel::isFrozen (juce::Component& component, int index) const
{
    // Walks up from the component through its parents, and the first FreezableParamWidget found
    // decides. An index outside that widget's parameter list, or no such widget, means not frozen.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (auto* widget = dynamic_cast<halvex::FreezableParamWidget*> (c))
            return index >= 0 && index < widget->getParamIDs().size() && widget->isParamFrozen (index);
    return false;
}

VelmoraLookAndFeel::KnobGeometry VelmoraLookAndFeel::getKnobGeometry (int width, int height, bool continuous, bool small)
{
    // Example for a 50×50 continuous, not-small knob: w0 = 2, margin = 6, size = 44, lineW =
    // floor(1.496) = 1, pointerSize = ceil(13.38) = 14. Stepped knobs reserve no margin because
    // they have no hover ring.
    KnobGeometry k {};
    k.w0 = std::ceil (juce::jmax (0.04f * (float) width, 2.0f));
    k.margin = continuous ? 3.0f * k.w0 : 0.0f;
    k.size = (float) juce::jmin (width, height) - k.margin;
    k.lineW = std::floor (juce::jmax ((small ? 0.045f : 0.034f) * k.size, 1.0f));
    k.pointerSize = std::ceil (juce::jmax (0.304f * k.size, 6.0f * k.lineW));
    return k;
}

void VelmoraLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle,
                                           float endAngle, juce::Slider& slider)
{
    const bool frozen = isFrozen (slider, 0);
    const bool enabled = slider.isEnabled();
    const bool hovered = enabled && slider.isMouseOver (true);
    // An interval of 0 marks a continuous slider; only continuous sliders get the hover arc and
    // its margin.
    const bool continuous = slider.getInterval() == 0.0;
    const auto k = getKnobGeometry (width, height, continuous, (bool) slider.getProperties()["small"]);

    const auto size = k.size, lineW = k.lineW;
    // The knob square of side size is centred in the given box, and cx, cy is its centre.
    const auto rx = (float) x + ((float) width - size) / 2.0f;
    const auto ry = (float) y + ((float) height - size) / 2.0f;
    const auto cx = rx + size / 2.0f, cy = ry + size / 2.0f;

    const auto base = frozen ? frozenColour : slider.findColour (juce::Slider::trackColourId, true);
    const auto arcColour = arcRule (base, ! enabled, hovered);
    const auto bg = slider.findColour (juce::Slider::backgroundColourId, true);

    if (continuous && hovered)
    {
        // The hover ring reaches 0.8 × w0 beyond the knob on every side.
        const auto e = 0.8f * k.w0;
        const auto D = juce::jmax (size + 2.0f * e, 0.0f);
        const juce::Rectangle<float> ring (rx - e, ry - e, D, D);
        const auto inner = juce::jmax (D / (D - 2.0f), 1.03f);

        juce::Path whole;
        whole.addPieSegment (ring, startAngle, endAngle, inner);
        // The full-range arc is mixed 70% toward the background, and the value arc below only 10%,
        // so the current value stands out.
        g.setColour (arcColour.interpolatedWith (bg, 0.7f));
        g.fillPath (whole);

        auto arcStart = startAngle;
        // For "centered" sliders with double-click return, the arc starts at the return value's
        // position. For example, with the return value at proportion 0.5, the arc runs from
        // mid-sweep to the current value in either direction.
        if (slider.getProperties()["centered"] && slider.isDoubleClickReturnEnabled())
            arcStart = startAngle + (float) slider.valueToProportionOfLength (slider.getDoubleClickReturnValue()) * (endAngle - startAngle);

        juce::Path value;
        value.addPieSegment (ring, arcStart, startAngle + sliderPos * (endAngle - startAngle), inner);
        g.setColour (arcColour.interpolatedWith (bg, 0.1f));
        g.fillPath (value);
    }

    const auto t = slider.findColour (juce::Slider::thumbColourId);
    // A radial gradient centred at 45% of the knob height, reaching the darker tone at 85%, shades
    // the face.
    g.setGradientFill (juce::ColourGradient (t.brighter (0.035f), cx, ry + 0.45f * size, t.darker (0.05f), cx, ry + 0.85f * size, true));
    g.fillEllipse (rx, ry, size, size);

    // The inner ring sits lineW inside the rim. It is built from layers drawn in order: a 2 px
    // accent stroke, a 1 px bevel, a faint inner bevel 2 px further in, then a lineW accent stroke
    // over them.
    const auto inner = juce::jmax (size - 2.0f * lineW, 0.0f);
    g.setColour (arcColour);
    strokeEllipse (g, rx + lineW, ry + lineW, inner, inner, 2.0f);

    g.setGradientFill (juce::ColourGradient::vertical (knobShadowColour, ry + lineW, lightShadowColour, ry + lineW + inner));
    strokeEllipse (g, rx + lineW + 0.5f, ry + lineW + 0.5f, inner - 1.0f, inner - 1.0f, 1.0f);

    const auto faintLight =
        lightShadowColour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (lightShadowColour.getAlpha() * 0.3f)));
    g.setGradientFill (juce::ColourGradient::vertical (faintLight, ry + lineW, knobShadowColour, ry + lineW + inner));
    strokeEllipse (g, rx + lineW + 2.5f, ry + lineW + 2.5f, inner - 5.0f, inner - 5.0f, 1.0f);

    g.setColour (arcColour);
    strokeEllipse (g, rx + lineW, ry + lineW, inner, inner, lineW);

    {
        // JUCE measures rotary angles clockwise from 12 o'clock, hence sin for x and −cos for y
        // below.
        const auto a = startAngle + sliderPos * (endAngle - startAngle);
        // With size 44 and pointerSize 14, the dot centre is at radius 22 − 2.19 ≈ 19.8. The clip
        // ellipse of diameter size − lineW cuts off the part of the dot that would cross the rim.
        const auto R = size / 2.0f - 0.15625f * k.pointerSize;
        const auto clipD = size - lineW;
        // Restores the clip at the end of this block, so the rim drawn afterwards is not clipped.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addEllipse (cx - clipD / 2.0f, cy - clipD / 2.0f, clipD, clipD);
        g.reduceClipRegion (clip);

        const auto px = cx + R * std::sin (a), py = cy - R * std::cos (a);
        const auto ps = k.pointerSize;
        g.setColour (arcColour);
        g.fillEllipse (px - ps / 2.0f, py - ps / 2.0f, ps, ps);
        g.setGradientFill (juce::ColourGradient::vertical (lightShadowColour, py - ps / 2.0f, knobShadowColour, py + ps / 2.0f));
        strokeEllipse (g, px - ps / 2.0f + 0.5f, py - ps / 2.0f + 0.5f, ps - 1.0f, ps - 1.0f, 1.0f);
    }

    g.setColour (arcColour);
    // The rim stroke is centred half a line in, so all of it lies inside the knob square.
    strokeEllipse (g, rx + lineW / 2.0f, ry + lineW / 2.0f, size - lineW, size - lineW, lineW);

    g.setGradientFill (juce::ColourGradient::vertical (lightShadowColour, ry, knobShadowColour, ry + size));
    strokeEllipse (g, rx + 0.5f, ry + 0.5f, size - 1.0f, size - 1.0f, 1.0f);
}

int VelmoraLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // Vertical styles use 10% of the smaller side. Other styles use half the height, so a 24 px
    // tall slider has radius 12.
    if (isVerticalStyle (slider.getSliderStyle()))
        return (int) juce::jmin (0.1f * (float) slider.getWidth(), 0.1f * (float) slider.getHeight());
    return juce::roundToInt (0.5f * (float) slider.getHeight());
}

void VelmoraLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                     float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                                     juce::Slider& slider)
{
    const bool twoValue = style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
    // A two-value slider counts as frozen only when both of its parameters are frozen.
    const bool frozen = twoValue ? (isFrozen (slider, 0) && isFrozen (slider, 1)) : isFrozen (slider, 0);
    const bool enabled = slider.isEnabled();
    const bool hovered = enabled && slider.isMouseOver (true);
    const auto d = enabled ? 1.0f : 1.4f;

    // The track is a quarter of the thumb radius thick, so a 16 px tall horizontal slider gets tw
    // = 2.
    const auto tw = 0.25f * (float) getSliderThumbRadius (slider);
    const auto trackCol = divided (slider.findColour (juce::Slider::trackColourId), d);
    const auto fillCol = arcRule (frozen ? frozenColour : slider.findColour (juce::Slider::thumbColourId), ! enabled, hovered);

    if (isVerticalStyle (style))
    {
        // No product control is vertical: a plain track and filled part across the slider.
        const auto T = (float) juce::roundToInt (tw);
        const auto X0 = (float) x + (float) width / 2.0f - T / 2.0f;
        g.setColour (trackCol);
        // The vertical track extends 2 × tw past both ends. It is filled from the thumb to the
        // bottom, or between the two thumbs.
        g.fillRect (X0, (float) y - 2.0f * tw, T, (float) height + 4.0f * tw);
        const auto a = twoValue ? maxSliderPos : sliderPos;
        const auto b = twoValue ? minSliderPos : (float) (y + height);
        g.setColour (fillCol);
        g.fillRect (X0, juce::jmin (a, b), T, std::abs (b - a));
        return;
    }

    // Example with height 16, width 100 and x = 0: T = 2, Y0 = y + 7, X0 = −4, W0 = 108. The track
    // reaches 2 × tw past each end, so the thumb ellipses at the ends sit inside it.
    const auto X0 = juce::roundToInt ((float) x - 2.0f * tw);
    const auto Y0 = juce::roundToInt ((float) y + (float) height / 2.0f - tw / 2.0f);
    const auto W0 = juce::roundToInt ((float) width + 4.0f * tw);
    const auto T = juce::roundToInt (tw);
    const auto corner = 0.25f * (float) T;

    g.setColour (trackCol);
    g.fillRoundedRectangle ((float) X0, (float) Y0, (float) W0, (float) T, corner);
    // A dark top row and a light bottom row make the track look recessed.
    g.setColour (knobShadowColour);
    g.fillRect (X0, Y0, W0, 1);
    g.setColour (lightShadowColour);
    g.fillRect (X0, Y0 + T - 1, W0, 1);

    int a = 0, wf = 0;
    g.setColour (fillCol);
    // Two- and three-value styles fill between the min and max thumbs, with the width clamped at
    // zero.
    if (style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal)
    {
        a = juce::roundToInt (minSliderPos);
        wf = juce::jmax (juce::roundToInt (maxSliderPos) - a, 0);
        g.fillRoundedRectangle ((float) a, (float) Y0, (float) wf, (float) T, corner);
    }
    else
    {
        // A single-value slider fills from the double-click return value's position on the
        // extended track to the thumb. Only when that origin is at either end are the corners
        // rounded; an interior origin gets square edges.
        const auto p = (float) slider.valueToProportionOfLength (slider.getDoubleClickReturnValue());
        const auto D = X0 + (int) ((float) W0 * p);
        const auto S = juce::roundToInt (sliderPos);
        a = juce::jmin (D, S);
        wf = std::abs (D - S);
        if (p == 0.0f || p == 1.0f)
            g.fillRoundedRectangle ((float) a, (float) Y0, (float) wf, (float) T, corner);
        else
            g.fillRect (a, Y0, wf, T);
    }

    // kRows is min(T, 1), so a zero-thick track draws no dark row.
    const auto kRows = T < 2 ? T : 1;
    // A light top row and a dark bottom row on the fill make it look raised, the reverse of the
    // track.
    g.setColour (lightShadowColour);
    g.fillRect (a, Y0, wf, 1);
    g.setColour (knobShadowColour);
    g.fillRect (a, Y0 + T - kRows, wf, kRows);

    if (slider.getProperties()["centered"] && slider.isDoubleClickReturnEnabled())
    {
        // The mark sits at the track's middle pixel, for example X0 + 53 when W0 = 108. The shadow
        // colour is painted over the fill colour, so any transparency in it lets the fill show
        // through.
        const auto mark = X0 + (W0 - 1) / 2;
        g.setColour (fillCol);
        g.fillRect (mark, Y0, 1, T);
        g.setColour (divided (knobShadowColour, 1.2f));
        g.fillRect (mark, Y0, 1, T);
    }
}

void VelmoraLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                                float maxSliderPos, const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The thumb ellipse is 0.7 of the diameter tall and 5% wider. For radius 8 that is 11.2 tall
    // and 11.76 wide.
    const auto Dm = 2.0f * (float) getSliderThumbRadius (slider);
    const bool enabled = slider.isEnabled();
    const bool hovered = enabled && slider.isMouseOver (true);
    const auto d = enabled ? 1.0f : 1.4f;
    const auto midX = (float) x + (float) width / 2.0f, midY = (float) y + (float) height / 2.0f;

    auto thumb = [&] (juce::Point<float> centre, int index)
    {
        // The single thumb (0) and the min thumb (1) both check parameter 0, and the max thumb (2)
        // checks parameter 1.
        const auto frozen = isFrozen (slider, juce::jmax (index - 1, 0));
        const auto ringCol = divided (slider.findColour (juce::Slider::backgroundColourId), d);
        const auto bodyCol = arcRule (frozen ? frozenColour : slider.findColour (juce::Slider::thumbColourId), ! enabled, hovered);

        const auto v = 0.7f * Dm;
        const auto E = juce::Rectangle<float> (1.05f * v, v).withCentre (centre);
        g.setColour (ringCol);
        g.fillEllipse (E);

        // Each inset is capped at half the size, so a tiny ellipse shrinks to nothing instead of
        // inverting.
        const auto innerE = E.reduced (juce::jmin (1.0f, E.getWidth() / 2.0f), juce::jmin (1.0f, E.getHeight() / 2.0f));
        g.setColour (bodyCol);
        g.fillEllipse (innerE);

        const auto edge = innerE.reduced (juce::jmin (0.5f, innerE.getWidth() / 2.0f), juce::jmin (0.5f, innerE.getHeight() / 2.0f));
        g.setGradientFill (juce::ColourGradient::vertical (lightShadowColour, innerE.getY(), knobShadowColour, innerE.getBottom()));
        strokeEllipse (g, edge.getX(), edge.getY(), edge.getWidth(), edge.getHeight(), 1.0f);
    };

    // Three-value and all other styles get no thumb from this method.
    switch (style)
    {
        case juce::Slider::LinearHorizontal: thumb ({ sliderPos, midY }, 0); break;
        case juce::Slider::LinearVertical: thumb ({ midX, sliderPos }, 0); break;
        case juce::Slider::TwoValueHorizontal:
            thumb ({ minSliderPos, midY }, 1);
            thumb ({ maxSliderPos, midY }, 2);
            break;
        case juce::Slider::TwoValueVertical:
            thumb ({ midX, minSliderPos }, 1);
            thumb ({ midX, maxSliderPos }, 2);
            break;
        default: break;
    }
}

void VelmoraLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                               bool isHighlighted, bool)
{
    const auto d = button.isEnabled() ? 0.0f : 0.4f;
    const bool frozen = isFrozen (button, 0);
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();

    // frozenColour replaces the fill only when the button is both frozen and toggled on.
    g.setColour (frozen && button.getToggleState() ? frozenColour : backgroundColour.darker (d));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.0f);

    if (button.getToggleState())
    {
        // A toggled-on button gets an inset outline that runs from very dark at the top to lighter
        // at the bottom, giving a pressed look. The return skips the hover ring.
        g.setGradientFill (juce::ColourGradient::vertical (lightShadowColour.darker (4.0f + d), 0.0f, lightShadowColour.darker (d), h));
        g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 2.0f, 1.0f);
        return;
    }

    const bool enabled = button.isEnabled();
    // An off button gets two faint brighter outlines, and when highlighted an outer ring in the on
    // colour or frozenColour.
    g.setColour (backgroundColour.brighter (enabled ? 0.08f : 0.04f));
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 2.0f, 2.0f);
    g.setColour (backgroundColour.brighter (enabled ? 0.02f : 0.01f));
    g.drawRoundedRectangle (1.5f, 1.5f, w - 3.0f, h - 3.0f, 2.0f, 1.0f);

    if (isHighlighted)
    {
        const auto o = frozen ? frozenColour : button.findColour (juce::TextButton::buttonOnColourId);
        g.setColour (o.darker (d));
        g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 2.0f, 2.0f);
        g.setColour (o.darker (d + 2.0f));
        g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 2.0f, 1.0f);
    }
}

int VelmoraLookAndFeel::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    const auto textWidth = getTextButtonFont (button, buttonHeight).getStringWidthFloat (button.getButtonText());
    // Padding is 80% of the height, truncated: a 20 px button adds 16 px to the rounded-up text
    // width.
    return (int) std::ceil (textWidth) + (int) (0.8f * (float) buttonHeight);
}

void VelmoraLookAndFeel::setTextFill (juce::Graphics& g, juce::Component& c, juce::Colour colour, juce::Rectangle<float> area) const
{
    const auto& props = c.getProperties();
    // "knobShadow" wins over "lightShadow" when both are set. The gradient clamps outside its
    // endpoints, so the text above 45% of the height is slightly darker. "lightShadow" brightens
    // the text above 30% of the height.
    if (props["knobShadow"])
        g.setGradientFill (juce::ColourGradient::vertical (colour.darker (0.07f), area.getY() + 0.45f * area.getHeight(), colour,
                                                           area.getY() + 0.55f * area.getHeight()));
    else if (props["lightShadow"])
        g.setGradientFill (juce::ColourGradient::vertical (colour.brighter (0.02f), area.getY() + 0.30f * area.getHeight(), colour,
                                                           area.getY() + 0.35f * area.getHeight()));
    else
        g.setColour (colour);
}

void VelmoraLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool)
{
    juce::Colour colour;
    if (button.getToggleState())
    {
        // On-state text uses its colour unchanged, ignoring hover, enablement and frozen state.
        colour = button.findColour (juce::TextButton::textColourOnId);
    }
    else
    {
        colour = isFrozen (button, 0) ? frozenColour : button.findColour (juce::TextButton::textColourOffId);
        // Off-state text is dimmed when not hovered and again when disabled: channel 200 becomes
        // 181, then 129.
        if (! isHighlighted)
            colour = divided (colour, 1.1f);
        if (! button.isEnabled())
            colour = divided (colour, 1.4f);
    }

    const auto area = button.getLocalBounds().toFloat();
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // Only "lightShadow" sends text through setTextFill, and there "knobShadow" still takes
    // precedence if both are set.
    if (button.getProperties()["lightShadow"])
        setTextFill (g, button, colour, area);
    else
        g.setColour (colour);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void VelmoraLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    const auto h = (float) button.getHeight();
    const auto t = 0.7f * h;
    // The tick box is 70% of the height, starts 0.7 × height from the left and is centred
    // vertically. The text starts at 2.2 × that box size.
    drawTickBox (g, button, t, (h - t) / 2.0f, t, t, button.getToggleState(), button.isEnabled(), isHighlighted, isDown);

    if (button.getButtonText().isEmpty())
        return;

    auto colour = button.findColour (juce::ToggleButton::textColourId);
    if (! button.isEnabled())
        colour = colour.darker (0.4f);

    const auto textX = juce::roundToInt (2.2f * t);
    const juce::Rectangle<int> area (textX, 0, button.getWidth() - textX - 2, button.getHeight());
    setTextFill (g, button, colour, area.toFloat());
    g.setFont (displayFont.withHeight ((float) juce::roundToInt (0.9f * h)));
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centredLeft, 10);
}

void VelmoraLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked, bool,
                                      bool isHighlighted, bool)
{
    const bool enabled = component.isEnabled();
    const auto d = enabled ? 1.0f : 1.4f;
    // The box colour comes from the palette text colour or frozenColour, not from the button's
    // colour IDs.
    const auto c = isFrozen (component, 0) ? frozenColour : textColour;
    auto scaled = [] (Colour col, float f)
    {
        auto channel = [&] (juce::uint8 v) { return (juce::uint8) ((float) v * f); };
        return Colour (channel (col.getRed()), channel (col.getGreen()), channel (col.getBlue()), col.getAlpha());
    };
    // dim keeps 40% of each channel, truncated.
    const auto dim = scaled (c, 0.4f);

    const juce::Rectangle<float> box (x, y, w, h);
    g.setColour (divided (c, d));
    g.drawEllipse (box.reduced (w / 16.0f), 1.0f);

    // The inner dot is full strength when ticked or hovered and dim otherwise. A disabled box is
    // darkened and then also divided by 1.4.
    auto fill = (ticked || isHighlighted) ? (enabled ? c : c.darker (0.4f)) : (enabled ? dim : dim.darker (0.4f));
    g.setColour (divided (fill, d));
    g.fillEllipse (box.reduced (w / 8.0f));
}

void VelmoraLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled even while the label is being edited.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const bool enabled = label.isEnabled();

    if (! label.isBeingEdited() && label.getText().isNotEmpty())
    {
        const auto font = getLabelFont (label);
        auto colour = label.findColour (juce::Label::textColourId);
        if (! enabled)
            colour = colour.darker (0.4f);

        // Text is fitted inside the border, but the shadow gradient spans the whole label.
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        setTextFill (g, label, colour, label.getLocalBounds().toFloat());
        g.setFont (font);
        // Allows as many lines as whole font heights fit, at least one. A minimum horizontal scale
        // of 1.0 stops the text from being squashed.
        g.drawFittedText (label.getText(), area, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), 1.0f);
    }

    auto outline = label.findColour (juce::Label::outlineColourId);
    g.setColour (enabled ? outline : outline.darker (0.4f));
    g.drawRect (label.getLocalBounds());
}

void VelmoraLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    juce::Path triangle;
    // Fills the bottom-right half of the resizer square, brighter while hovered or dragged. A 1 px
    // dark line runs along the diagonal edge.
    triangle.addTriangle ((float) w, 0.0f, (float) w, (float) h, 0.0f, (float) h);
    g.setColour (isMouseOver || isMouseDragging ? highlightColour.brighter (0.2f) : highlightColour);
    g.fillPath (triangle);

    g.setColour (knobShadowColour);
    g.drawLine (0.5f, (float) h, (float) w, 0.5f, 1.0f);
}
