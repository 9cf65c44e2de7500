/*
 * Builds the header strip from three parts: a child that paints three stacked colour bands, a
 * title made of three labels offset by one pixel to look embossed, and a logo button drawn from a
 * vector path. The header keeps its own look-and-feel instance, which supplies all the colours and
 * the title font. resized() places the bands first and reads their area back. It then sizes and
 * centres the title and logo on that area, and finally cuts the bands short so they end before the
 * logo. Clicks on the title button or the logo button are both turned into one change message.
 */
#include "plugin/editor/VuvorozezHeaderComponent.h"

#include <cmath>

using juce::roundToInt;

namespace
{
juce::Colour scaled (juce::Colour c, float factor)
{
    // Each RGB channel is multiplied and clamped to 0..255 before it is truncated to a byte, so
    // 200 × 1.5 = 300 becomes 255; alpha is left as it is.
    auto ch = [factor] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0.0f, 255.0f, (float) v * factor); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

// Scales by 1 / (1 + amount), so amount 0.08 gives a factor of about 0.926 and channel 200 becomes
// 185.
juce::Colour darkerBy (juce::Colour c, float amount) { return scaled (c, 1.0f / (1.0f + amount)); }

juce::Colour brighterBy (juce::Colour c, float amount)
{
    // Shrinks each channel's distance to 255 by 1 + amount, so a non-negative amount never passes
    // 255; for v = 100 and amount 0.05 the result is 255 − 155 / 1.05 ≈ 107.4, giving 107.
    auto ch = [amount] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / (1.0f + amount)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

/** The maker's mark: a ring cut by a diagonal tail, then the name in the display face, in a
    box 1.5 units (the ring) plus the name's width, one unit high. */
juce::Path makerLogo (const juce::Font& font)
{
    juce::Path p;
    // The outer and inner circles overlap, and the even-odd fill set below turns the inner one
    // into a hole, which leaves a ring inside the unit square.
    p.addEllipse (0.05f, 0.05f, 0.9f, 0.9f);
    p.addEllipse (0.22f, 0.22f, 0.56f, 0.56f);
    p.setUsingNonZeroWinding (false);
    juce::Path tail;
    // A 0.16-thick stroke runs from inside the ring to the square's bottom-right corner.
    tail.addLineSegment ({ 0.62f, 0.62f, 0.98f, 0.98f }, 0.16f);
    p.addPath (tail);

    juce::GlyphArrangement glyphs;
    // The name is laid out at height 1 with its baseline at 0.82, starting at x = 1.5, so it sits
    // to the right of the unit-wide ring.
    glyphs.addLineOfText (font.withHeight (1.0f), "QUARNO", 1.5f, 0.82f);
    juce::Path name;
    glyphs.createPath (name);
    p.addPath (name);
    return p;
}
} // namespace

//==============================================================================
ThreeBandsComponent::ThreeBandsComponent()
{
    // A temporary look-and-feel is used only to read three palette colours; their order sets the
    // colours of bands 0, 1 and 2.
    VelmoraLookAndFeel lf;
    colours = { lf.accentColour, lf.textColour, lf.highlightColour };
    setInterceptsMouseClicks (false, false);
}

void ThreeBandsComponent::resized()
{
    const auto W = getWidth(), H = getHeight();
    // g is a sixth of the height, truncated, and the bands are anchored to the bottom edge. For H
    // = 50, g = 8: band 0 spans 2..10, band 1 spans 18..34, band 2 spans 42..50 and the area spans
    // 2..50. The gaps between bands and any remainder at the top stay unpainted.
    const auto g = (int) ((float) H / 6.0f);
    bands[0] = { 0, H - 6 * g, W, g };
    bands[1] = { 0, H - 4 * g, W, 2 * g };
    bands[2] = { 0, H - g, W, g };
    bandsArea = { 0, H - 6 * g, W, 6 * g };
}

void ThreeBandsComponent::paint (juce::Graphics& g)
{
    // When disabled, each channel is divided by 1.2.
    const auto f = isEnabled() ? 1.0f : 1.2f; // isEnabled() also reflects a disabled ancestor
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& b = bands[i];
        g.setColour (scaled (colours[i], 1.0f / f));
        g.fillRect (b);
        // Each band gets a faint dark line along its top pixel row and a faint light line along
        // its bottom row.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x14));
        g.fillRect (b.getX(), b.getY(), b.getWidth(), 1);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
        g.fillRect (b.getX(), b.getBottom() - 1, b.getWidth(), 1);
    }
}

//==============================================================================
VuvorozezHeaderComponent::VuvorozezHeaderComponent()
{
    // The bands are added first, so the labels and buttons that follow sit above them in z-order.
    addAndMakeVisible (bandsComponent);

    for (auto* l : { &shadowLabel, &lightLabel, &mainLabel })
    {
        l->setText ("VELMORA", juce::dontSendNotification);
        l->setJustificationType (juce::Justification::centredTop);
        // An empty border lets the text use the whole label bounds, which resized() sizes to the
        // measured string.
        l->setBorderSize ({});
        l->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*l);
    }
    // The shadow label is added first, so it is bottom-most, and it is the only one with a filled
    // background. The two transparent labels draw over it.
    shadowLabel.setColour (juce::Label::backgroundColourId, colours.backgroundColour);
    lightLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    mainLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    mainLabel.setColour (juce::Label::textColourId, colours.accentColour);
    // A darker copy shifted one pixel up and a brighter copy shifted one pixel down frame the
    // accent-coloured main text.
    shadowLabel.setColour (juce::Label::textColourId, darkerBy (colours.accentColour, 0.08f));
    lightLabel.setColour (juce::Label::textColourId, brighterBy (colours.accentColour, 0.05f));

    // Added after the labels, which ignore the mouse, so the title button receives the clicks over
    // the title.
    addAndMakeVisible (titleButton);

    // The logo path is built once. Each state image is a filled copy of that path in a text-colour
    // variant, and DrawableButton::setImages copies them, so the locals can go out of scope.
    const auto logo = makerLogo (colours.displayFont);
    auto drawable = [&logo] (juce::Colour c)
    {
        juce::DrawablePath d;
        d.setPath (logo);
        d.setFill (c);
        return d;
    };
    const auto text = colours.textColour;
    const auto normal = drawable (text), over = drawable (brighterBy (text, 0.1f)), down = drawable (darkerBy (text, 0.08f)),
               disabled = drawable (darkerBy (text, 0.2f));
    // The pressed image is also passed as the "on" image.
    logoButton.setImages (&normal, &over, &down, &disabled, &down);
    addAndMakeVisible (logoButton);

    titleButton.addListener (this);
    logoButton.addListener (this);
    setOpaque (true);
    setBufferedToImage (true);
}

VuvorozezHeaderComponent::~VuvorozezHeaderComponent()
{
    titleButton.removeListener (this);
    logoButton.removeListener (this);
}

juce::Font VuvorozezHeaderComponent::titleFont (float height) { return colours.getLabelFont (mainLabel).withHeight (height); }

void VuvorozezHeaderComponent::paint (juce::Graphics& g) { g.fillAll (colours.backgroundColour); }

void VuvorozezHeaderComponent::resized()
{
    // The bands are 35% of the header height and centred vertically, with 8 px on the left. Their
    // width leaves room for 2 × bh on the right. For W = 800 and H = 60, bh = 21 and the width is
    // 742.
    const auto W = (float) getWidth(), H = (float) getHeight();

    const auto bh = 0.35f * H;
    const auto by = 0.5f * H - 0.5f * bh;
    bandsComponent.setBounds (8, roundToInt (by), roundToInt (W - 16.0f - 2.0f * bh), roundToInt (bh));
    // setBounds has already run the bands' resized(), so the area read here matches the new size.
    const auto area = bandsComponent.getBandsArea();
    const auto ay = (float) area.getY(), aw = (float) area.getWidth(), ah = (float) area.getHeight();

    // The font height is 7% of the band width, truncated, so a band width of 742 gives 51.
    const auto fh = (int) (aw * 0.07f);
    const auto font = titleFont ((float) fh);
    mainLabel.setFont (font);
    shadowLabel.setFont (font);
    lightLabel.setFont (font);
    const auto tw = std::ceil (font.getStringWidthFloat ("VELMORA"));
    // cy is the vertical centre of the band area in header coordinates, using the unrounded band
    // top by.
    const auto cy = roundToInt (by + ah / 2.0f + ay);
    // The title is centred horizontally at 14.5% of the header width.
    const auto x = (float) roundToInt (W * 0.145f) - tw / 2.0f;
    const auto y = (float) cy - (float) fh / 2.0f;
    // The left and top edges are floored and the right and bottom edges are ceiled, so the integer
    // box covers the fractional text box.
    const juce::Rectangle<int> title ((int) std::floor (x), (int) std::floor (y), (int) std::ceil (x + tw) - (int) std::floor (x),
                                      (int) std::ceil (y + (float) fh) - (int) std::floor (y));
    mainLabel.setBounds (title);
    shadowLabel.setBounds (title.translated (0, -1));
    lightLabel.setBounds (title.translated (0, 1));
    titleButton.setBounds (title);

    // The logo is 2 px taller than the band area. Its width, 1.5 heights plus the name's width,
    // matches the proportions of the logo path, which the button stretches to fit. Its right edge
    // stays 0.6 heights from the header's right side.
    const auto lh = ah + 2.0f;
    const auto lw = std::ceil (titleFont (lh).getStringWidthFloat ("QUARNO"));
    const auto V = 1.5f * lh + lw;
    const auto X = W - V - 0.6f * lh;
    const auto top = std::floor ((float) cy - 0.5f * lh);
    logoButton.setBounds ((int) std::floor (X), (int) top, (int) std::ceil (X + V) - (int) std::floor (X),
                          (int) std::ceil ((float) cy + 0.5f * lh) - (int) top);

    // The bands stop half a logo height before the logo.
    const auto d = (int) (X - 0.5f * lh);
    // If d falls left of the bands' x, the bands move to d with zero width, so the width never
    // goes negative.
    const auto bandsX = bandsComponent.getX();
    bandsComponent.setBounds (juce::jmin (bandsX, d), bandsComponent.getY(), juce::jmax (0, d - bandsX), bandsComponent.getHeight());
}
