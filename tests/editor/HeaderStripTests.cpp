// The decorative strip: its bands, the title and the logo placed by the strip's rules, the
// clicks that open the about overlay, and pixel probes of a render.
#include "plugin/editor/VuvorozezHeaderComponent.h"

#include <gtest/gtest.h>

namespace
{
struct Clicks : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};
} // namespace

TEST (HeaderStrip, BandsAreSixthsFromTheBottom)
{
    const struct
    {
        int h;
        juce::Rectangle<int> top, middle, bottom, area;
    } cases[] = {
        { 21, { 0, 3, 50, 3 }, { 0, 9, 50, 6 }, { 0, 18, 50, 3 }, { 0, 3, 50, 18 } },
        { 12, { 0, 0, 50, 2 }, { 0, 4, 50, 4 }, { 0, 10, 50, 2 }, { 0, 0, 50, 12 } },
        { 5, { 0, 5, 50, 0 }, { 0, 5, 50, 0 }, { 0, 5, 50, 0 }, { 0, 5, 50, 0 } },
    };
    for (const auto& c : cases)
    {
        ThreeBandsComponent bands;
        bands.setSize (50, c.h);
        EXPECT_EQ (bands.getBand (0), c.top) << c.h;
        EXPECT_EQ (bands.getBand (1), c.middle) << c.h;
        EXPECT_EQ (bands.getBand (2), c.bottom) << c.h;
        EXPECT_EQ (bands.getBandsArea(), c.area) << c.h;
    }
}

TEST (HeaderStrip, TitleLogoAndBandsPlacement)
{
    juce::SharedResourcePointer<VelmoraLookAndFeel> lf;
    VuvorozezHeaderComponent strip;
    strip.setLookAndFeel (&lf.getObject());
    strip.setSize (900, 60);

    // bh = 21, by = 19.5: the bands box starts at roundToInt (19.5) = 20; its area is 3..21 inside.
    const auto& bands = strip.getBands();
    EXPECT_EQ (bands.getY(), 20);
    EXPECT_EQ (bands.getHeight(), 21);
    EXPECT_EQ (bands.getX(), 8);

    // Title: 58 high (842 * 0.07), centred on x = roundToInt (130.5) = 130, on the row cy = 32.
    const auto title = strip.getTitle().getBounds();
    EXPECT_NEAR (title.getCentreX(), 130, 1);
    EXPECT_EQ (title.getY(), 3);
    EXPECT_EQ (title.getHeight(), 58);
    EXPECT_EQ (strip.getTitleShadow().getBounds(), title.translated (0, -1));
    EXPECT_EQ (strip.getTitleLight().getBounds(), title.translated (0, 1));
    EXPECT_EQ (strip.getTitleButton().getBounds(), title);

    // Logo: 20 high (ah + 2) on the same row, 0.6 of its height from the right edge; the bands
    // stop half its height before it.
    const auto logo = strip.getLogoButton().getBounds();
    EXPECT_EQ (logo.getY(), 22);
    EXPECT_EQ (logo.getHeight(), 20);
    EXPECT_NEAR (logo.getRight(), 900 - 12, 1);
    EXPECT_NEAR (bands.getRight(), logo.getX() - 10, 1);

    strip.setLookAndFeel (nullptr);
}

TEST (HeaderStrip, TitleAndLogoClicksAskForTheAboutOverlay)
{
    VuvorozezHeaderComponent strip;
    strip.setSize (900, 60);
    Clicks clicks;
    strip.addChangeListener (&clicks);
    for (auto* b : { &strip.getLogoButton(), &strip.getTitleButton() })
    {
        juce::Component& c = *b;
        const auto p = c.getLocalBounds().toFloat().getCentre();
        const auto now = juce::Time::getCurrentTime();
        auto event = [&] (juce::ModifierKeys mods)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                                     p, now, 1, false);
        };
        c.mouseDown (event (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        c.mouseUp (event ({}));
        strip.dispatchPendingMessages();
    }
    EXPECT_EQ (clicks.count, 2);
    strip.removeChangeListener (&clicks);
}

TEST (HeaderStrip, RenderShowsBandsTitleBoxAndLogo)
{
    juce::SharedResourcePointer<VelmoraLookAndFeel> lf;
    VuvorozezHeaderComponent strip;
    strip.setLookAndFeel (&lf.getObject());
    strip.setSize (900, 60);
    const auto image = strip.createComponentSnapshot (strip.getLocalBounds(), true, 1.0f);
    const auto dir = juce::SystemStats::getEnvironmentVariable ("VELMORA_SNAPSHOT_DIR", {});
    if (dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("header-strip.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    const auto& bands = strip.getBands();
    const auto x = bands.getRight() - 20;
    const struct
    {
        int band;
        juce::Colour colour;
    } probes[] = { { 0, lf->accentColour }, { 1, lf->textColour }, { 2, lf->highlightColour } };
    for (const auto& p : probes)
    {
        const auto b = bands.getBand (p.band).translated (bands.getX(), bands.getY());
        EXPECT_EQ (image.getPixelAt (x, b.getCentreY()), p.colour) << p.band;
    }
    // Outside the title box, left of it, the bands show; the title box itself hides them.
    const auto title = strip.getTitle().getBounds();
    EXPECT_EQ (image.getPixelAt (title.getX() + 1, bands.getY() + bands.getBand (1).getCentreY()), lf->backgroundColour);
    strip.setLookAndFeel (nullptr);
}
