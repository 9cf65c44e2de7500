// The product's knob, slider and button drawing: the worked measures and pixel probes.
// VELMORA_SNAPSHOT_DIR=folder also writes the renders there as PNG files, to look at.
#include "plugin/lookandfeel/VelmoraLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using namespace juce;

Image snapshot (Component& c, const String& name)
{
    auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    const auto dir = SystemStats::getEnvironmentVariable ("VELMORA_SNAPSHOT_DIR", {});
    if (dir.isNotEmpty())
    {
        const auto file = File (dir).getChildFile (name + ".png");
        file.deleteFile();
        FileOutputStream out (file);
        PNGImageFormat().writeImageToStream (image.rescaled (image.getWidth() * 3, image.getHeight() * 3, Graphics::lowResamplingQuality),
                                             out);
    }
    return image;
}

void expectColour (const Image& image, int x, int y, Colour expected, int tolerance = 1)
{
    const auto actual = image.getPixelAt (x, y);
    SCOPED_TRACE ("pixel " + String (x) + "," + String (y) + " is " + actual.toDisplayString (true) + ", expected "
                  + expected.toDisplayString (true));
    EXPECT_LE (std::abs (actual.getRed() - expected.getRed()), tolerance);
    EXPECT_LE (std::abs (actual.getGreen() - expected.getGreen()), tolerance);
    EXPECT_LE (std::abs (actual.getBlue() - expected.getBlue()), tolerance);
}
} // namespace

TEST (VelmoraDrawing, KnobMeasures)
{
    const struct
    {
        int width, height;
        bool continuous, small;
        float w0, margin, size, lineW, pointerSize;
    } cases[] = {
        { 100, 100, true, false, 4, 12, 88, 2, 27 }, // lineW = floor (2.992)
        { 100, 100, true, true, 4, 12, 88, 3, 27 },  // lineW = floor (3.96)
        { 100, 100, false, false, 4, 0, 100, 3, 31 }, { 120, 60, true, false, 5, 15, 45, 1, 14 },
        { 20, 20, true, false, 2, 6, 14, 1, 6 }, // the 2-pixel floor of w0, the 6 x lineW floor of the pointer
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.width) + "x" + String (c.height) + (c.continuous ? " continuous" : " stepped") + (c.small ? " small" : ""));
        const auto k = VelmoraLookAndFeel::getKnobGeometry (c.width, c.height, c.continuous, c.small);
        EXPECT_EQ (k.w0, c.w0);
        EXPECT_EQ (k.margin, c.margin);
        EXPECT_EQ (k.size, c.size);
        EXPECT_EQ (k.lineW, c.lineW);
        EXPECT_EQ (k.pointerSize, c.pointerSize);
    }
}

TEST (VelmoraDrawing, SliderThumbRadius)
{
    VelmoraLookAndFeel lf;
    const struct
    {
        Slider::SliderStyle style;
        int width, height, radius;
    } cases[] = {
        { Slider::LinearHorizontal, 200, 20, 10 },
        { Slider::LinearHorizontal, 200, 21, 10 }, // round (10.5) goes to the even neighbour
        { Slider::LinearHorizontal, 200, 23, 12 },
        { Slider::TwoValueHorizontal, 200, 30, 15 },
        { Slider::LinearVertical, 30, 200, 3 },
        { Slider::TwoValueVertical, 59, 200, 5 },
        { Slider::RotaryHorizontalVerticalDrag, 80, 40, 20 },
    };
    for (const auto& c : cases)
    {
        Slider slider (c.style, Slider::NoTextBox);
        slider.setSize (c.width, c.height);
        EXPECT_EQ (lf.getSliderThumbRadius (slider), c.radius) << c.width << "x" << c.height;
    }
}

TEST (VelmoraDrawing, MixSliderGrowsFromItsDefaultWithACentreMark)
{
    VelmoraLookAndFeel lf;
    Slider mix (Slider::LinearHorizontal, Slider::NoTextBox);
    mix.setLookAndFeel (&lf);
    mix.setRange (0.0, 100.0);
    mix.setDoubleClickReturnValue (true, 50.0);
    mix.getProperties().set ("centered", true);
    mix.setColour (Slider::thumbColourId, lf.accentColour);
    mix.setBounds (0, 0, 200, 20);
    mix.setValue (75.0, dontSendNotification);

    // Thumb radius 10, tw 2.5: the groove is T = 2 rows from Y0 = 9, X0 = 5, 190 wide; the
    // filled part runs from D = 5 + 95 = 100 to the value at 145.
    const auto image = snapshot (mix, "velmora-mix");
    const auto bg = lf.backgroundColour;
    const auto track = lf.textColour;
    const auto fill = lf.accentColour;
    const auto mark = lf.knobShadowColour; // its channels are 0, so the 0.83 scaling leaves it as it is

    expectColour (image, 60, 9, bg.overlaidWith (track).overlaidWith (lf.knobShadowColour));
    expectColour (image, 60, 10, bg.overlaidWith (track).overlaidWith (lf.lightShadowColour));
    expectColour (image, 120, 9, bg.overlaidWith (fill).overlaidWith (lf.lightShadowColour));
    expectColour (image, 120, 10, bg.overlaidWith (fill).overlaidWith (lf.knobShadowColour));
    expectColour (image, 99, 9, bg.overlaidWith (fill).overlaidWith (mark));
    expectColour (image, 60, 3, bg, 0);

    // Without double-click-to-default the bar still starts at the default, but has no mark.
    mix.setDoubleClickReturnValue (false, 50.0);
    const auto unmarked = snapshot (mix, "velmora-mix-unmarked");
    expectColour (unmarked, 99, 9, bg.overlaidWith (track).overlaidWith (lf.knobShadowColour));
    expectColour (unmarked, 100, 9, bg.overlaidWith (fill).overlaidWith (lf.lightShadowColour));
    expectColour (unmarked, 130, 9, bg.overlaidWith (fill).overlaidWith (lf.lightShadowColour));
    expectColour (unmarked, 60, 9, bg.overlaidWith (track).overlaidWith (lf.knobShadowColour));

    mix.setLookAndFeel (nullptr);
}

TEST (VelmoraDrawing, KnobBodyRingAndPointer)
{
    VelmoraLookAndFeel lf;
    Slider knob (Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox);
    knob.setLookAndFeel (&lf);
    knob.setRange (0.0, 1.0);
    knob.setRotaryParameters (MathConstants<float>::pi * 1.25f, MathConstants<float>::pi * 2.75f, true);
    knob.setColour (Slider::thumbColourId, Colour (0xff2a2d33));
    knob.setBounds (0, 0, 100, 100);
    knob.setValue (0.5, dontSendNotification); // pointer straight up

    // 100 x 100 continuous: size 88 from (6, 6), lineW 2, pointer 27 centred 44 - 4.2 above the middle.
    const auto image = snapshot (knob, "velmora-knob");
    const auto body = image.getPixelAt (50, 70);
    EXPECT_NEAR (body.getRed(), 0x2a, 6);
    EXPECT_NEAR (body.getBlue(), 0x33, 6);
    expectColour (image, 50, 20, lf.textColour, 2);       // inside the pointer disc
    expectColour (image, 80, 50, Colour (0xff2a2d33), 8); // body, away from the pointer
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);    // the margin stays empty
    const auto rim = image.getPixelAt (50, 93);
    EXPECT_GT (rim.getRed(), 150); // the outer band, in the track colour, at the bottom

    knob.setLookAndFeel (nullptr);
}

TEST (VelmoraDrawing, TickBoxAndToggleButton)
{
    VelmoraLookAndFeel lf;
    ToggleButton toggle ("Echo");
    toggle.setLookAndFeel (&lf);
    toggle.setBounds (0, 0, 120, 30);

    // The box: t = 21 at x = 21, y = 4.5; its filled disc is inset by 21 / 8.
    const auto off = snapshot (toggle, "velmora-toggle-off");
    const Colour dim (0x58, 0x4a, 0x37); // the text colour at 40 %
    expectColour (off, 31, 15, dim);

    toggle.setToggleState (true, dontSendNotification);
    expectColour (snapshot (toggle, "velmora-toggle-on"), 31, 15, lf.textColour);

    toggle.setEnabled (false);
    // Ticked and disabled: darkened by 0.4, then divided by 1.4 once more.
    expectColour (snapshot (toggle, "velmora-toggle-disabled"), 31, 15, lf.textColour.darker (0.4f).darker (0.4f), 2);

    toggle.setLookAndFeel (nullptr);
}
