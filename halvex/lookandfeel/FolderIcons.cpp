/*
 * Draws the bank-tree folder icons into a transparent 64 x 64 image, working directly in image
 * pixels. It fills and outlines a folder body, then adds one of three marks chosen by style. The
 * gear mark comes from a path helper that alternates outer and inner radii. Any style other than
 * 1, 2 or 3 leaves the folder plain.
 */
#include "halvex/lookandfeel/FolderIcons.h"

namespace halvex
{
namespace
{
    constexpr int iconSize = 64;

    // A folder with a raised tab on the left: the outline runs along the tab top at y 14, steps
    // down to the body top at y 19 and ends at y 54.
    juce::Path folderShape()
    {
        juce::Path p;
        p.startNewSubPath (4.0f, 14.0f);
        p.lineTo (24.0f, 14.0f);
        p.lineTo (29.0f, 19.0f);
        p.lineTo (60.0f, 19.0f);
        p.lineTo (60.0f, 54.0f);
        p.lineTo (4.0f, 54.0f);
        p.closeSubPath();
        return p;
    }

    juce::Path gearShape (juce::Point<float> c, float outer, float inner, float hole)
    {
        juce::Path p;
        constexpr int teeth = 8;
        // Each of the 16 equal sectors is one straight segment at a single radius, even sectors at
        // the outer radius and odd ones at the inner. Radial edges join them, giving 8 flat-topped
        // teeth; sector 0 spans 0 to 22.5 degrees at the outer radius.
        for (int i = 0; i < teeth * 2; ++i)
        {
            const auto a0 = juce::MathConstants<float>::twoPi * (float) i / (float) (teeth * 2);
            const auto a1 = juce::MathConstants<float>::twoPi * (float) (i + 1) / (float) (teeth * 2);
            const auto r = (i % 2 == 0) ? outer : inner;
            const auto p0 = c.getPointOnCircumference (r, a0);
            const auto p1 = c.getPointOnCircumference (r, a1);
            if (i == 0)
                p.startNewSubPath (p0);
            else
                p.lineTo (p0);
            p.lineTo (p1);
        }
        p.closeSubPath();
        p.addEllipse (c.x - hole, c.y - hole, hole * 2.0f, hole * 2.0f);
        // Even-odd filling turns the centre circle into a hole through the gear instead of filling
        // it.
        p.setUsingNonZeroWinding (false);
        return p;
    }
} // namespace

juce::Image createFolderIcon (int style)
{
    juce::Image image (juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g (image);

    const auto body = folderShape();
    // The gradient starts and ends at the body's top and bottom, y 14 and y 54.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffe9c46a), 14.0f, juce::Colour (0xffc99a3a), 54.0f));
    g.fillPath (body);
    g.setColour (juce::Colour (0xff8a6420));
    g.strokePath (body, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved));
    g.setColour (juce::Colour (0x40ffffff));
    // A translucent line just below the body top, inset 2 pixels from each side.
    g.drawHorizontalLine (21, 6.0f, 58.0f);

    const juce::Colour mark (0xff5a3f10);
    const juce::Point<float> centre (32.0f, 37.0f);

    if (style == 1)
    {
        juce::Path curve;
        curve.startNewSubPath (12.0f, 44.0f);
        curve.cubicTo (22.0f, 20.0f, 42.0f, 54.0f, 52.0f, 28.0f);
        g.setColour (mark);
        g.strokePath (curve, juce::PathStrokeType (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else if (style == 2)
    {
        g.setColour (mark);
        g.fillPath (gearShape (centre, 13.0f, 9.5f, 4.0f));
    }
    else if (style == 3)
    {
        // A MIDI socket: a ring with five pins on its upper arc and a key at the bottom.
        g.setColour (mark);
        g.drawEllipse (centre.x - 12.0f, centre.y - 12.0f, 24.0f, 24.0f, 3.0f);
        for (int i = 0; i < 5; ++i)
        {
            // Pins sit from -90 to 90 degrees in 45-degree steps; angle 0 points straight up for
            // getPointOnCircumference, so the pins run from the left over the top to the right.
            const auto a = juce::degreesToRadians (-90.0f + 45.0f * (float) i);
            const auto pin = centre.getPointOnCircumference (6.5f, a);
            g.fillEllipse (pin.x - 1.8f, pin.y - 1.8f, 3.6f, 3.6f);
        }
        // The key spans y 44 to 48, just inside the ring's bottom at y 49.
        g.fillRect (centre.x - 2.5f, centre.y + 7.0f, 5.0f, 4.0f);
    }

    return image;
}

} // namespace halvex
