/*
 * A flat look-and-feel: construction applies a fixed palette, and setAccentColour recolours a
 * group of accent ids together. Buttons, filled-path buttons and tabs fade their hover look by a
 * progress value. getHoverProgress takes that value from the component's animator while it runs,
 * else from the mouse state. Linear sliders draw a thin centred track, an accent span chosen by
 * slider properties and disc thumbs; rotary sliders draw two arcs. Tab buttons and the tab bar are
 * outlined by fillHairline on chosen edges.
 */
#include "halvex/lookandfeel/HalvexFlatLookAndFeel.h"

#include "halvex/editor/ComponentMouseAnimator.h"
#include "halvex/lookandfeel/HalvexColourIds.h"

namespace halvex
{
namespace
{
    bool isVerticalStyle (juce::Slider::SliderStyle style)
    {
        return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical || style == juce::Slider::TwoValueVertical
               || style == juce::Slider::ThreeValueVertical;
    }

    // Three-value styles are grouped with the two-value ones, so the drawing below gives them only
    // a minimum and a maximum position.
    bool isTwoValueStyle (juce::Slider::SliderStyle style)
    {
        return style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical
               || style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical;
    }

    /** A frozen FreezableParamWidget or an active PluginWidget turns the accent to the frozen
    accent; neither widget exists yet. */
    bool usesFrozenAccent (const juce::Component&) { return false; }

    juce::Colour sliderAccent (juce::LookAndFeel& lf, juce::Slider& slider)
    {
        auto c = lf.findColour (usesFrozenAccent (slider) ? colourIds::frozenAccent : colourIds::windowAccent);
        // A disabled slider keeps its hue at half its alpha.
        return slider.isEnabled() ? c : c.withMultipliedAlpha (0.5f);
    }

    juce::Colour sliderTrack (juce::LookAndFeel& lf, juce::Slider& slider)
    {
        auto c = lf.findColour (colourIds::flatSliderTrack);
        return slider.isEnabled() ? c : c.withMultipliedAlpha (0.5f);
    }
} // namespace

const HalvexLookAndFeel::Palette& HalvexFlatLookAndFeel::getFlatPalette()
{
    using namespace juce;
    namespace ids = colourIds;
    const Colour transparent (0x00000000), lightGrey (0xffd3d3d3), grey (0xff808080), gold (0xffaa8800), red (0xffff0000);

    // Built once, on the first call, and returned by reference, so every instance shares the same
    // table.
    static const Palette palette {
        { Label::textColourId, lightGrey },
        { CaretComponent::caretColourId, lightGrey },
        { TextButton::buttonColourId, transparent },
        { TextButton::buttonOnColourId, transparent },
        { ids::flatButtonBackground, transparent },
        { ids::filledPathBackground, transparent },
        { ids::filledPathOver, transparent },
        { ids::filledPathDown, transparent },
        { TextButton::textColourOffId, grey },
        { ids::flatButtonText, grey },
        { ids::editorColour2, grey },
        { TextButton::textColourOnId, gold },
        { ids::filledPathOn, gold },
        { ToggleButton::textColourId, Colour (0xff000000) },
        { ids::filledPathOutline, Colour (0xff555555) },
        { ids::filledPathOutlineOn, Colour (0xff646464) },
        { ids::flatSlider1, Colour (0xff333333) },
        { ids::flatSliderTrack, Colour (0xff1a1a1a) },
        { ids::flatSlider3, Colour (0xff121212) },
        // The window accent is set twice; the second value is the one in force.
        { ids::windowAccent, Colour (0xffffffff) },
        { ids::windowAccent, Colour (0xff94b3d4) },
        { ids::frozenAccent, Colour (0xff0088ee) },
        { ids::barAccent, red },
        { PopupMenu::highlightedTextColourId, red },
        { ids::editorColour3, Colour (0xff8b0000) },
        { PopupMenu::backgroundColourId, Colour (0xff191919) },
    };
    return palette;
}

HalvexFlatLookAndFeel::HalvexFlatLookAndFeel() { applyPalette (getFlatPalette()); }

void HalvexFlatLookAndFeel::setAccentColour (juce::Colour c)
{
    // frozenAccent is not in this set, so it keeps its palette value after a new accent.
    for (const auto id : { (int) juce::PopupMenu::highlightedTextColourId, (int) colourIds::windowAccent,
                           (int) juce::TextButton::textColourOnId, (int) colourIds::barAccent, (int) colourIds::barColour4 })
        setColour (id, c);
}

float HalvexFlatLookAndFeel::getHoverProgress (juce::Component& c, bool isMouseOver)
{
    // While an animator runs, its progress wins, so a hover fades out after the mouse leaves.
    // Otherwise hover is all or nothing, and disabled components never show it.
    if (auto* animator = GenericComponentAnimator::find (c))
        if (animator->isAnimating())
            return animator->getHoverProgress();

    return isMouseOver && c.isEnabled() ? 1.0f : 0.0f;
}

void HalvexFlatLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool isHighlighted,
                                                  bool isDown)
{
    auto* animator = GenericComponentAnimator::find (button);
    const bool animating = animator != nullptr && animator->isAnimating();
    const auto c = button.findColour (juce::TextButton::buttonColourId);

    // The palette's button colour is transparent, so a text button gets a background only from a
    // colour set on it, and then only while hovered or fading.
    if ((! isHighlighted && ! animating) || c.isTransparent())
        return;

    const auto p = getHoverProgress (button, isHighlighted);
    const auto area = button.getLocalBounds().toFloat();
    // Corners are a quarter of the height, capped at 3: a button 8 pixels high gets 2.
    const auto corner = juce::jmin (area.getHeight() / 4.0f, 3.0f);

    // Hover progress is used as the alpha, so fill and outline fade in together; a pressed button
    // is contrasted less than a hovered one.
    g.setColour (c.contrasting (isDown ? 0.01f : 0.02f).withAlpha (p));
    g.fillRoundedRectangle (area, corner);
    g.setColour (c.contrasting (isDown ? 0.13f : 0.18f).withAlpha (p));
    g.drawRoundedRectangle (area.reduced (getHairlineInset()), corner, getHairline());
}

void HalvexFlatLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    // Toggled or pressed buttons use the on colour. A hovered idle button brightens the off
    // colour, and a disabled one halves its alpha.
    auto colour =
        button.findColour (button.getToggleState() || isDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    if (isHighlighted && ! isDown && ! button.getToggleState())
        colour = colour.brighter (0.4f);
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    g.setColour (colour);
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // At most two lines, with a minimum horizontal scale of 1, so the text is never squeezed.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 2, 1.0f);
}

juce::Font HalvexFlatLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // The header's preset name gets a fixed share of the height; other captions shrink to
    // fit their width as well.
    if (button.getProperties()["presetName"])
        return regularFont.withHeight (juce::jmax (0.8f * (float) buttonHeight, 8.0f));

    // The height starts at 60 percent of the button and shrinks so the caption fits 90 percent of
    // the width. Example: 30 high gives 18; a caption 120 wide at that height on a 100-wide button
    // has 90 of room, so the height becomes 13.5. The font never goes below 8.
    auto height = 0.6f * (float) buttonHeight;
    const auto widthAtHeight = regularFont.withHeight (height).getStringWidthFloat (button.getButtonText());
    const auto room = 0.9f * (float) button.getWidth();
    if (widthAtHeight > room && widthAtHeight > 0.0f)
        height *= room / widthAtHeight;
    return regularFont.withHeight (juce::jmax (height, 8.0f));
}

juce::Font HalvexFlatLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto& props = label.getProperties();
    // The fontScale property multiplies every case below; it defaults to 1.
    const auto scale = (float) (double) props.getWithDefault ("fontScale", 1.0);

    if (dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr)
    {
        // A label inside a slider keeps its own font, sized from its width when the vertical
        // property is set, else from its height.
        const auto extent = props["vertical"] ? label.getWidth() : label.getHeight();
        return label.getFont().withHeight (0.7f * scale * (float) extent);
    }

    // A label whose parent carries the tooltipDisplay property gets 60 percent of its height
    // instead of 70.
    if (auto* parent = label.getParentComponent(); parent != nullptr && parent->getProperties()["tooltipDisplay"])
        return label.getFont().withHeight (0.6f * scale * (float) label.getHeight());

    // Other labels use the bold font when the bold property is set.
    return (props["bold"] ? boldFont : regularFont).withHeight (0.7f * scale * (float) label.getHeight());
}

void HalvexFlatLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto alpha = label.isEnabled() ? 1.0f : 0.4f;

    if (! label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        // The fitted text may use as many lines as the font allows, but never fewer than 2: 60
        // pixels high with a 14-pixel font allows 4.
        const auto lines = juce::jmax (2, (int) ((float) area.getHeight() / font.getHeight()));

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        g.drawFittedText (label.getText(), area, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
    }

    // The outline is drawn while editing too, and dimmed like the text when disabled.
    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

juce::Label* HalvexFlatLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The slider takes ownership of the returned label. The text box colours are copied from the
    // slider once, here, onto both the label and its text editor, so editing and display match.
    auto* l = new SliderLabelComp();
    l->setJustificationType (juce::Justification::centred);
    l->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    const auto text = slider.findColour (juce::Slider::textBoxTextColourId);
    const auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    l->setColour (juce::Label::textColourId, text);
    l->setColour (juce::TextEditor::textColourId, text);
    l->setColour (juce::Label::backgroundColourId, background);
    l->setColour (juce::Label::outlineColourId, outline);
    l->setColour (juce::TextEditor::outlineColourId, outline);
    l->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));
    l->setColour (juce::Label::backgroundWhenEditingColourId, background);
    return l;
}

int HalvexFlatLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // Vertical styles use a tenth of the shorter side, the others a fifth, doubled inside a
    // two-value fader. An even result is bumped to the next odd number: a 200 x 30 horizontal
    // slider gives 6, then 7.
    auto k = isVerticalStyle (slider.getSliderStyle()) ? 0.1f : 0.2f;
    if (slider.getProperties()["insideTwoValueFader"])
        k *= 2.0f;

    auto r = juce::roundToInt (k * (float) juce::jmin (slider.getWidth(), slider.getHeight()));
    return r % 2 == 0 ? r + 1 : r;
}

void HalvexFlatLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                        float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                                        juce::Slider& slider)
{
    // The track is 22 percent of the thumb radius, truncated and then made odd: radius 7 gives 1,
    // radius 21 gives 5.
    auto t = (int) (0.22f * (float) getSliderThumbRadius (slider));
    if (t % 2 == 0)
        ++t;

    // The odd thickness lets the track sit centred on the pixel row (or column) of the centre
    // line, crisp rather than smeared over two rows.
    const bool vertical = isVerticalStyle (style);
    const auto ft = (float) t;
    // For y 0, height 30 and thickness 5 the track starts at floor(15 - 2.5 + 0.5) = 13, covering
    // rows 13 to 17 around row 15.
    const auto across = [ft] (int start, int extent) { return std::floor ((float) start + (float) extent * 0.5f - ft * 0.5f + 0.5f); };
    const auto track = vertical ? juce::Rectangle<float> (across (x, width), (float) y, ft, (float) height)
                                : juce::Rectangle<float> ((float) x, across (y, height), (float) width, ft);
    g.setColour (sliderTrack (*this, slider));
    g.fillRect (track);

    const auto& props = slider.getProperties();
    // Sliders with the thumbOnly property show the bare track, with no accent span.
    if (props["thumbOnly"])
        return;

    // The accent span runs between the two thumbs for two-value styles. When reversed it runs from
    // the thumb to the maximum end, top or right. When centered it runs from the position of the
    // double-click value to the thumb. Otherwise it runs from the minimum end, bottom or left, to
    // the thumb.
    float from = 0.0f, to = 0.0f;
    if (isTwoValueStyle (style))
    {
        from = minSliderPos;
        to = maxSliderPos;
    }
    else if (props["reversed"])
    {
        from = sliderPos;
        to = vertical ? (float) y : (float) (x + width);
    }
    else if (props["centered"])
    {
        from = (float) slider.getPositionOfValue (slider.getDoubleClickReturnValue());
        to = sliderPos;
    }
    else
    {
        from = vertical ? (float) (y + height) : (float) x;
        to = sliderPos;
    }

    // Ordering the two ends lets a span run either way, as for a centered slider below its centre
    // value.
    const auto lo = juce::jmin (from, to), hi = juce::jmax (from, to);
    g.setColour (sliderAccent (*this, slider));
    g.fillRect (vertical ? track.withY (lo).withHeight (hi - lo) : track.withX (lo).withWidth (hi - lo));
}

void HalvexFlatLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                   float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                                   juce::Slider& slider)
{
    const auto r = (float) getSliderThumbRadius (slider);
    const bool vertical = isVerticalStyle (style);
    // Discs are centred on the track's centre line, across the middle of the slider's bounds.
    const auto across = vertical ? (float) x + (float) width * 0.5f : (float) y + (float) height * 0.5f;

    g.setColour (sliderAccent (*this, slider));
    auto disc = [&] (float along)
    {
        const auto c = vertical ? juce::Point<float> (across, along) : juce::Point<float> (along, across);
        g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    };

    // Only the minimum and maximum positions get a disc, for three-value styles too.
    if (isTwoValueStyle (style))
    {
        disc (minSliderPos);
        disc (maxSliderPos);
    }
    else
    {
        disc (sliderPos);
    }
}

void HalvexFlatLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle,
                                              float endAngle, juce::Slider& slider)
{
    const auto size = (float) juce::jmin (width, height);
    // The stroke is a tenth of the shorter side, at least 2, and the square is inset by half the
    // stroke so the arc stays inside. A 50-pixel square gives a stroke of 5 and a radius of 22.5.
    const auto thickness = juce::jmax (2.0f, 0.1f * size);
    const auto area = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height)
                          .withSizeKeepingCentre (size, size)
                          .reduced (thickness * 0.5f);
    const auto centre = area.getCentre();
    const auto radius = area.getWidth() * 0.5f;
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, endAngle, true);
    g.setColour (sliderTrack (*this, slider));
    g.strokePath (track, stroke);

    auto from = startAngle;
    // Sliders with the centered property start the value arc at the angle of the double-click
    // value instead of at the start angle.
    if (slider.getProperties()["centered"])
        from = startAngle + (float) slider.valueToProportionOfLength (slider.getDoubleClickReturnValue()) * (endAngle - startAngle);
    const auto to = startAngle + sliderPos * (endAngle - startAngle);

    // A zero-length value arc is skipped. The arc always runs from the smaller angle to the
    // larger, so a centered value below the centre still draws.
    if (std::abs (to - from) > 0.0f)
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::jmin (from, to), juce::jmax (from, to), true);
        g.setColour (sliderAccent (*this, slider));
        g.strokePath (value, stroke);
    }
}

void HalvexFlatLookAndFeel::drawFilledPathButton (juce::Graphics& g, FilledPathButton& button, bool isMouseOver, bool isButtonDown)
{
    auto p = getHoverProgress (button, isMouseOver);
    // With animateOnMouseDown and an attached animator, its mouse-down progress replaces the hover
    // progress.
    if (button.getProperties()["animateOnMouseDown"])
        if (auto* animator = GenericComponentAnimator::find (button))
            p = animator->getMouseDownProgress();

    // The progress also scales the icon from 90 to 100 percent and, with the rotate property,
    // turns it through a full circle.
    const auto rotation = button.getProperties()["rotate"] ? p * juce::MathConstants<float>::twoPi : 0.0f;
    drawFilledPathButtonIcon (g, button, isMouseOver, isButtonDown, 0.9f + 0.1f * p, rotation);
}

int HalvexFlatLookAndFeel::getTabButtonOverlap (int) { return 1; }

void HalvexFlatLookAndFeel::fillHairline (juce::Graphics& g, juce::Rectangle<float> area, int edge) const
{
    const auto t = getHairline();
    // Edge codes: 0 is top, 1 bottom, 2 left and any other value right. The hairline is taken from
    // inside the area.
    switch (edge)
    {
        case 0: g.fillRect (area.removeFromTop (t)); break;
        case 1: g.fillRect (area.removeFromBottom (t)); break;
        case 2: g.fillRect (area.removeFromLeft (t)); break;
        default: g.fillRect (area.removeFromRight (t)); break;
    }
}

void HalvexFlatLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getActiveArea().toFloat();
    const auto o = button.getTabbedButtonBar().getOrientation();
    const auto c = button.getTabBackgroundColour();
    const bool front = button.isFrontTab();
    // Disabled tabs get no hover tint. While the mouse is elsewhere, the animator's progress lets
    // the tint fade out.
    const auto p = ! button.isEnabled() ? 0.0f : isMouseOver ? 1.0f : getHoverProgress (button, false);

    // Only back tabs react to hover, using the back-tab colour brightened by up to 20 percent.
    g.setColour (front ? c : getBackTabColour (c).brighter (0.2f * p));
    g.fillRect (area);

    g.setColour (button.findColour (juce::TabbedButtonBar::tabOutlineColourId));
    // Every edge is outlined except the one facing the pages: tabs at the top skip their bottom
    // edge, and so on.
    if (o != juce::TabbedButtonBar::TabsAtBottom)
        fillHairline (g, area, 0);
    if (o != juce::TabbedButtonBar::TabsAtTop)
        fillHairline (g, area, 1);
    if (o != juce::TabbedButtonBar::TabsAtRight)
        fillHairline (g, area, 2);
    if (o != juce::TabbedButtonBar::TabsAtLeft)
        fillHairline (g, area, 3);

    const auto colourId = front ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId;
    auto& bar = button.getTabbedButtonBar();
    // The text colour comes from the bar if it sets one, then from this look-and-feel, else it
    // contrasts with the tab colour; back tabs darken it with hover.
    auto text = bar.isColourSpecified (colourId) ? bar.findColour (colourId)
                : isColourSpecified (colourId)   ? findColour (colourId)
                                                 : c.contrasting();
    if (! front)
        text = text.darker (0.5f * p);

    // Idle tabs are drawn at 80 percent alpha, hovered or pressed ones at full, disabled ones at
    // 30 percent.
    const auto alpha = ! button.isEnabled() ? 0.3f : (isMouseOver || isMouseDown) ? 1.0f : 0.8f;
    drawTabText (button, g, text.withMultipliedAlpha (alpha));
}

void HalvexFlatLookAndFeel::drawTabText (juce::TabBarButton& button, juce::Graphics& g, juce::Colour colour)
{
    const auto area = button.getTextArea().toFloat();
    // The layout is made in unrotated space, so for vertical bars the length and depth are
    // swapped.
    auto length = area.getWidth(), depth = area.getHeight();
    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    juce::TextLayout layout;
    juce::LookAndFeel_V3::createTabTextLayout (button, length, depth, colour, layout);

    juce::AffineTransform t;
    switch (button.getTabbedButtonBar().getOrientation())
    {
        // Tabs on the left read bottom to top, rotated -90 degrees with the origin at the area's
        // bottom-left; tabs on the right read top to bottom from its top-right corner.
        case juce::TabbedButtonBar::TabsAtLeft:
            t = t.rotated (-juce::MathConstants<float>::halfPi).translated (area.getX(), area.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            t = t.rotated (juce::MathConstants<float>::halfPi).translated (area.getRight(), area.getY());
            break;
        default: t = t.translated (area.getX(), area.getY()); break;
    }

    // The saved state restores the transform once the text is drawn.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (t);
    layout.draw (g, { length, depth });
}

void HalvexFlatLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar& bar, juce::Graphics& g, int w, int h)
{
    // One hairline along the edge that faces the pages.
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) w, (float) h);
    g.setColour (bar.findColour (juce::TabbedButtonBar::tabOutlineColourId));
    // Tabs at the top outline the bar's bottom edge, tabs at the bottom its top edge, tabs at the
    // left its right edge, and tabs at the right its left edge.
    switch (bar.getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtTop: fillHairline (g, area, 1); break;
        case juce::TabbedButtonBar::TabsAtBottom: fillHairline (g, area, 0); break;
        case juce::TabbedButtonBar::TabsAtLeft: fillHairline (g, area, 3); break;
        default: fillHairline (g, area, 2); break;
    }
}

} // namespace halvex
