// Pixel probes on what the framework styles draw. VELMORA_SNAPSHOT_DIR=folder also writes the
// renders there as PNG files, to look at.
#include "halvex/editor/AnimatedButtons.h"
#include "halvex/editor/DisplayTextComponent.h"
#include "halvex/lookandfeel/AboutAndPrefsLookAndFeel.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/lookandfeel/PluginHeaderLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using namespace juce;

// Writes an enlarged copy of a render only when VELMORA_SNAPSHOT_DIR is set; otherwise it returns
// at once and no file is touched.
void keep (const Image& image, const String& name)
{
    const auto dir = SystemStats::getEnvironmentVariable ("VELMORA_SNAPSHOT_DIR", {});
    if (dir.isEmpty())
        return;
    const auto file = File (dir).getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so an old PNG of the same name is deleted
    // first.
    file.deleteFile();
    FileOutputStream out (file);
    // Four times larger, on a checkerboard, so small renders and transparency show.
    Image big (Image::ARGB, image.getWidth() * 4, image.getHeight() * 4, true);
    Graphics g (big);
    g.fillCheckerBoard (big.getBounds().toFloat(), 8.0f, 8.0f, Colour (0xff9a9a9a), Colour (0xffb0b0b0));
    // Low resampling quality keeps each source pixel a sharp 4 x 4 block instead of blurring it.
    g.setImageResamplingQuality (Graphics::lowResamplingQuality);
    g.drawImage (image, big.getBounds().toFloat());
    PNGImageFormat().writeImageToStream (big, out);
}

// Renders the given painting into a transparent ARGB image and saves it when snapshots are kept.
Image draw (int w, int h, const std::function<void (Graphics&)>& paint, const String& name)
{
    Image image (Image::ARGB, w, h, true);
    {
        // The Graphics lives in its own block so its drawing is finished before the image is saved
        // and returned.
        Graphics g (image);
        paint (g);
    }
    keep (image, name);
    return image;
}

Image snapshot (Component& c, const String& name)
{
    // Scale 1 with children included, so image pixels map one to one onto component coordinates.
    auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    keep (image, name);
    return image;
}

// Colours compared channel by channel, allowing for rounding in the renderer.
void expectColour (const Image& image, int x, int y, Colour expected, int tolerance = 1)
{
    const auto actual = image.getPixelAt (x, y);
    // The trace prints both colours when any channel check fails.
    SCOPED_TRACE ("pixel " + String (x) + "," + String (y) + " is " + actual.toDisplayString (true) + ", expected "
                  + expected.toDisplayString (true));
    EXPECT_LE (std::abs (actual.getAlpha() - expected.getAlpha()), tolerance);
    // For an expected fully transparent pixel only alpha is compared, since the colour of a
    // transparent pixel carries nothing.
    if (expected.getAlpha() > 0)
    {
        EXPECT_LE (std::abs (actual.getRed() - expected.getRed()), tolerance);
        EXPECT_LE (std::abs (actual.getGreen() - expected.getGreen()), tolerance);
        EXPECT_LE (std::abs (actual.getBlue() - expected.getBlue()), tolerance);
    }
}

// True when every pixel has zero alpha, stopping at the first that does not; an image with no
// pixels counts as blank.
bool isBlank (const Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

/** A bar that paints itself as the framework's header or footer does. */
struct Bar : Component
{
    // separatorAtTop is true for the footer, whose line runs along its top row, and false for the
    // header.
    explicit Bar (bool top) : separatorAtTop (top) {}
    void paint (Graphics& g) override
    {
        // Under any look-and-feel that is not a HalvexLookAndFeel the bar paints nothing.
        if (auto* lf = dynamic_cast<halvex::HalvexLookAndFeel*> (&getLookAndFeel()))
            lf->paintBarBackground (g, *this, separatorAtTop);
    }
    bool separatorAtTop;
};
} // namespace

TEST (FlatDrawing, TextButtonBackgroundOnlyWhenHoveredAndColoured)
{
    halvex::HalvexFlatLookAndFeel lf;
    halvex::AnimatedTextButton button ("Save");
    button.setLookAndFeel (&lf);
    button.setBounds (0, 0, 80, 24);
    // Calls drawButtonBackground directly, so hover and press come from the flags passed, not from
    // the mouse.
    const auto background = [&] (bool highlighted, bool down, const String& name)
    {
        return draw (
            80, 24, [&] (Graphics& g) { lf.drawButtonBackground (g, button, {}, highlighted, down); }, name);
    };

    // The flat table makes button backgrounds transparent: nothing, even when hovered.
    EXPECT_TRUE (isBlank (background (true, false, "flat-button-transparent")));

    // Once the button has its own colour, a background appears only when hovered.
    const Colour c (0xff808080);
    button.setColour (TextButton::buttonColourId, c);
    EXPECT_TRUE (isBlank (background (false, false, "flat-button-idle")));

    const auto hovered = background (true, false, "flat-button-hovered");
    // Hovered, the body is the colour nudged by 0.02 and row 0 by 0.18, a stronger edge along the
    // top.
    expectColour (hovered, 40, 12, c.contrasting (0.02f));
    expectColour (hovered, 40, 0, c.contrasting (0.18f));
    // Pressed gives a smaller nudge, 0.01, than hovered.
    expectColour (background (true, true, "flat-button-down"), 40, 12, c.contrasting (0.01f));

    // While the hover animation runs, the background fades with its progress.
    auto& listener = static_cast<MouseListener&> (button.getAnimator());
    const auto now = Time::getCurrentTime();
    // Exit and then enter restart the hover animation from zero.
    listener.mouseExit (MouseEvent (Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &button, &button,
                                    now, {}, now, 1, false));
    listener.mouseEnter (MouseEvent (Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &button,
                                     &button, now, {}, now, 1, false));
    button.getAnimator().setEnterDuration (80);
    button.getAnimator().tick(); // 40 of 80 ms
    const auto fading = background (false, false, "flat-button-fading");
    // Drawn with highlighted false, so the fill comes only from the animation at half its 80 ms:
    // 255 / 2 is about 128.
    EXPECT_NEAR (fading.getPixelAt (40, 12).getAlpha(), 128, 2);

    button.setLookAndFeel (nullptr);
}

TEST (FlatDrawing, ButtonTextColours)
{
    halvex::HalvexFlatLookAndFeel lf;
    // A run of wide letters gives plenty of solid glyph pixels to sample.
    TextButton button ("MMMMMMMM");
    button.setLookAndFeel (&lf);
    button.setBounds (0, 0, 120, 30);

    // Returns the most opaque pixel of the drawn text, which is the text colour where a glyph
    // fully covers a pixel.
    const auto brightest = [&] (bool highlighted, bool down, bool on, const String& name)
    {
        button.setToggleState (on, dontSendNotification);
        const auto image = draw (
            120, 30, [&] (Graphics& g) { lf.drawButtonText (g, button, highlighted, down); }, name);
        Colour best (0x00000000);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);
        return best;
    };

    const Colour off (0xff808080), on (0xffaa8800);
    // Only red and blue are compared, each within 1.
    const auto approx = [] (Colour a, Colour b)
    { return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getBlue() - b.getBlue()) <= 1; };
    EXPECT_TRUE (approx (brightest (false, false, false, "flat-text-off"), off));
    // Hovered while off, the text is the off colour brightened by 0.4; pressed, or toggled on, it
    // takes the on colour.
    EXPECT_TRUE (approx (brightest (true, false, false, "flat-text-hover"), off.brighter (0.4f)));
    EXPECT_TRUE (approx (brightest (true, true, false, "flat-text-down"), on));
    EXPECT_TRUE (approx (brightest (false, false, true, "flat-text-on"), on));

    button.setLookAndFeel (nullptr);
}

TEST (FlatDrawing, HeaderAndFooterBars)
{
    halvex::PluginHeaderLookAndFeel lf;
    // top false draws the header, its separator on the last row 19; true draws the footer, its
    // separator on row 0.
    for (const bool top : { false, true })
    {
        Bar bar (top);
        bar.setLookAndFeel (&lf);
        bar.setBounds (0, 0, 60, 20);
        const auto image = snapshot (bar, top ? "footer-bar" : "header-bar");
        const int lineRow = top ? 0 : 19, otherEdge = top ? 19 : 0;
        expectColour (image, 30, lineRow, Colour (0xff333333), 0);
        // Away from the separator the bar is solid black, with no tolerance.
        expectColour (image, 30, otherEdge, Colour (0xff000000), 0);
        expectColour (image, 30, top ? 1 : 18, Colour (0xff000000), 0);

        bar.setEnabled (false);
        // Disabled, the separator is drawn at half alpha over the black bar.
        expectColour (snapshot (bar, "bar-disabled"), 30, lineRow, Colour (0xff000000).overlaidWith (Colour (0x80333333)), 1);

        // On a hi-res display the line is half a pixel: the bottom half of the header's last
        // row, the top half of the footer's first.
        lf.hiRes = true;
        bar.setEnabled (true);
        // The half-pixel line gives the same blend as the disabled one, half the separator colour
        // over black.
        expectColour (snapshot (bar, "bar-hires"), 30, lineRow, Colour (0xff000000).overlaidWith (Colour (0x80333333)), 1);
        lf.hiRes = false;

        // A transparent separator colour leaves the row plain black.
        bar.setColour (halvex::colourIds::barSeparator, Colours::transparentBlack);
        expectColour (snapshot (bar, "bar-no-line"), 30, lineRow, Colour (0xff000000), 0);
        bar.setLookAndFeel (nullptr);
    }
}

TEST (FlatDrawing, FilledPathButtonFillsWhenOnAndOutlinesOtherwise)
{
    halvex::HalvexFlatLookAndFeel lf;
    halvex::AnimatedFilledPathButton button;
    Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    button.setPath (square);
    button.setLookAndFeel (&lf);
    button.setBounds (0, 0, 50, 50);

    // Idle (not hovered): scaled to 90 % of the area inset by 10 %, so the square spans 7..43
    // and its hairline outline straddles row 7.
    const auto off = snapshot (button, "filled-path-off");
    expectColour (off, 25, 25, Colours::transparentBlack, 0);
    // The hairline reaches about half alpha, within 2, as it is split across two pixel rows.
    expectColour (off, 25, 7, Colour (0xff555555).withAlpha ((uint8) 128), 2);
    expectColour (off, 25, 5, Colours::transparentBlack, 0);

    // Off, the fill is the state colour plus the state bits: hovered 0x01320101 (transparent
    // in the flat table), hovered and pressed 0x01320103 (the "on" gold).
    const auto fillOf = [&] (bool over, bool down)
    {
        // Draws with the given hover and press flags and reads the centre pixel, inside the
        // square.
        return draw (
                   50, 50, [&] (Graphics& g) { lf.drawFilledPathButton (g, button, over, down); }, "filled-path-state")
            .getPixelAt (25, 25);
    };
    EXPECT_EQ (fillOf (true, false).getAlpha(), 0);
    EXPECT_EQ (fillOf (true, true), Colour (0xffaa8800));

    button.setToggleState (true, dontSendNotification);
    const auto on = snapshot (button, "filled-path-on");
    expectColour (on, 25, 25, Colour (0xffaa8800));
    // Toggled on, the square is filled with the gold and the outline probe moves to row 6, in a
    // different grey at half alpha.
    expectColour (on, 25, 6, Colour (0xff646464).withAlpha ((uint8) 128), 2);

    // Hovered without an animation running: full size, the square spans 5..45.
    const auto hovered = draw (
        50, 50, [&] (Graphics& g) { lf.drawFilledPathButton (g, button, true, false); }, "filled-path-hover");
    expectColour (hovered, 25, 6, Colour (0xffaa8800), 2);
    // The unhovered on render is clear at row 5 while the hovered one is nearly opaque there, so
    // the hovered path is drawn larger.
    expectColour (on, 25, 5, Colours::transparentBlack, 0);
    EXPECT_GT (hovered.getPixelAt (25, 5).getAlpha(), 200);

    button.setLookAndFeel (nullptr);
}

TEST (FlatDrawing, FilledPathButtonRotatesWithItsAnimation)
{
    halvex::HalvexFlatLookAndFeel lf;
    halvex::AnimatedFilledPathButton button;
    Path arrow; // points right: its mass sits on the left
    arrow.addTriangle (0.0f, 0.0f, 10.0f, 5.0f, 0.0f, 10.0f);
    button.setPath (arrow);
    button.setToggleState (true, dontSendNotification); // filled, so the mass shows
    button.setLookAndFeel (&lf);
    button.setBounds (0, 0, 50, 50);
    // The rotate property turns the path by the animation's progress.
    button.getProperties().set ("rotate", true);

    const auto leftHeavy = [&] (const String& name)
    {
        const auto image = snapshot (button, name);
        // True while the left probe is more opaque than the right one, that is, while the
        // triangle's mass is still on the left.
        return image.getPixelAt (12, 12).getAlpha() > image.getPixelAt (38, 12).getAlpha();
    };

    auto& animator = button.getAnimator();
    auto& listener = static_cast<MouseListener&> (animator);
    const auto now = Time::getCurrentTime();
    const MouseEvent inside (Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &button,
                             &button, now, {}, now, 1, false);

    EXPECT_TRUE (leftHeavy ("rotate-idle")); // p = 0: no turn
    // With an 80 ms enter animation and 40 ms per tick, one tick gives p = 0.5, a half turn that
    // puts the mass on the right; the next two ticks reach and pass 80 ms.
    animator.setEnterDuration (80);
    listener.mouseEnter (inside);
    animator.tick(); // p = 0.5: half a turn
    EXPECT_FALSE (leftHeavy ("rotate-half"));
    animator.tick();
    animator.tick(); // p = 1: a whole turn, back where it started
    EXPECT_TRUE (leftHeavy ("rotate-whole"));

    // With "animateOnMouseDown" the turn follows the press instead: half way through it...
    button.getProperties().set ("animateOnMouseDown", true);
    animator.setDownDuration (80);
    // The press starts the down animation; each tick again advances 40 of its 80 ms.
    listener.mouseDown (inside);
    animator.tick();
    EXPECT_FALSE (leftHeavy ("rotate-press-half"));
    // ...and a whole turn once it has run.
    animator.tick();
    animator.tick();
    EXPECT_TRUE (leftHeavy ("rotate-press-done"));

    button.setLookAndFeel (nullptr);
}

TEST (FlatDrawing, TabsAreFlatWithHairlines)
{
    halvex::HalvexFlatLookAndFeel lf;
    TabbedComponent tabs (TabbedButtonBar::TabsAtTop);
    tabs.setLookAndFeel (&lf);
    const Colour factory (0xff9acbe0), user (0xffd3ead3);
    // The final true hands each content component to the tabbed component to delete.
    tabs.addTab ("Factory", factory, new Component(), true);
    tabs.addTab ("User", user, new Component(), true);
    tabs.setTabBarDepth (24);
    tabs.setBounds (0, 0, 200, 80);

    const auto image = snapshot (tabs, "flat-tabs");
    auto& front = *tabs.getTabbedButtonBar().getTabButton (0);
    auto& back = *tabs.getTabbedButtonBar().getTabButton (1);
    // Probes start from each button's active area, offset by its position in the bar, so they land
    // on the drawn tab.
    const auto frontArea = front.getBoundsInParent().getX() + front.getActiveArea().getX();
    const auto backArea = back.getBoundsInParent().getX() + back.getActiveArea().getX();

    expectColour (image, frontArea + 3, 4, factory, 0); // flat, no gradient: the same colour top and bottom
    expectColour (image, frontArea + 3, 20, factory, 0);
    expectColour (image, backArea + 3, 4, user, 0);                 // not hovered: its own colour
    expectColour (image, frontArea + 3, 0, Colour (0xff555555), 0); // outline along the top
    // Tabs overlap by one pixel under the flat table; the about and preferences table, below, uses
    // no overlap.
    EXPECT_EQ (lf.getTabButtonOverlap (24), 1);

    // A hovered back tab brightens by 0.2.
    const auto hovered = draw (
        back.getWidth(), back.getHeight(), [&] (Graphics& g) { lf.drawTabButton (back, g, true, false); }, "flat-tab-hovered");
    // The brightened colour is probed at the same spot in the back tab's own coordinates.
    expectColour (hovered, back.getActiveArea().getX() + 3, 4, user.brighter (0.2f), 0);

    // Text: black from the default table; darker on a hovered back tab (it is black already,
    // so a white text shows the darkening), and at 0.8 alpha unless hovered.
    tabs.getTabbedButtonBar().setColour (TabbedButtonBar::tabTextColourId, Colours::white);
    // Returns the brightest pixel, starting from the tab colour, so a text darker than the tab
    // leaves the result at the background.
    const auto textOf = [&] (bool over)
    {
        const auto drawn = draw (
            back.getWidth(), back.getHeight(), [&] (Graphics& g) { lf.drawTabButton (back, g, over, false); }, "flat-tab-text");
        Colour brightest = user;
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                if (drawn.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                    brightest = drawn.getPixelAt (x, y);
        return brightest;
    };
    EXPECT_GT (textOf (false).getBrightness(), 0.97f);                               // white at 0.8 over the pale tab
    // Hovered, no pixel is brighter than the brightened tab, so the white text was drawn darker
    // than the tab itself.
    EXPECT_EQ (textOf (true).getBrightness(), user.brighter (0.2f).getBrightness()); // white / 1.5 is darker than the tab

    halvex::AboutAndPrefsLookAndFeel prefs;
    const auto prefsHovered = draw (
        back.getWidth(), back.getHeight(), [&] (Graphics& g) { prefs.drawTabButton (back, g, false, false); }, "prefs-tab");
    // The about and preferences table, drawn unhovered, darkens the tab colour by 0.1.
    expectColour (prefsHovered, back.getActiveArea().getX() + 3, 4, user.darker (0.1f), 0);
    EXPECT_EQ (prefs.getTabButtonOverlap (24), 0);

    tabs.setLookAndFeel (nullptr);
}

TEST (FlatDrawing, DisplayTextAndWindowBackgrounds)
{
    halvex::PluginWindowsLookAndFeel windows;
    halvex::DisplayTextComponent text;
    text.setLookAndFeel (&windows);
    text.setBounds (0, 0, 100, 60);
    text.getTextEditor().setText ("Version 1.1.0\nFixes", false);
    const auto image = snapshot (text, "display-text");
    // The bottom right, away from the two lines of text, shows the display-text background.
    expectColour (image, 90, 50, Colour (0xffcacaca), 0);
    text.setLookAndFeel (nullptr);

    halvex::AboutAndPrefsLookAndFeel prefs;
    ResizableWindow window ("w", Colour (0xffd3d3d3), false);
    const auto flat = draw (
        100, 100, [&] (Graphics& g) { windows.fillResizableWindowBackground (g, 100, 100, {}, window); }, "window-bg");
    // A flat fill in the window's colour from top to bottom, with the corner pixel left
    // transparent.
    expectColour (flat, 50, 2, Colour (0xffd3d3d3), 0);
    expectColour (flat, 50, 97, Colour (0xffd3d3d3), 0);
    expectColour (flat, 0, 0, Colours::transparentBlack, 0); // rounded corner
    const auto shaded = draw (
        100, 100, [&] (Graphics& g) { prefs.fillResizableWindowBackground (g, 100, 100, {}, window); }, "prefs-bg");
    // The preferences table shades vertically: the window colour at row 0, darkened by 0.15 at row
    // 99.
    expectColour (shaded, 50, 0, Colour (0xffd3d3d3), 1);
    expectColour (shaded, 50, 99, Colour (0xffd3d3d3).darker (0.15f), 2);
}

TEST (FlatDrawing, FileBrowserRowsShowTheFolderIconOfTheirTree)
{
    // A minimal display component: the row painter only reads its properties and colours, so the
    // selection methods do nothing.
    struct Tree : Component, DirectoryContentsDisplayComponent
    {
        explicit Tree (DirectoryContentsList& list) : DirectoryContentsDisplayComponent (list) {}
        int getNumSelectedFiles() const override { return 0; }
        File getSelectedFile (int) const override { return {}; }
        void deselectAllFiles() override {}
        void scrollToTop() override {}
        void setSelectedFile (const File&) override {}
    };

    halvex::PluginWindowsLookAndFeel lf;
    // The thread is never started and the list never scanned; they exist only to construct the
    // tree.
    TimeSliceThread thread ("unused");
    DirectoryContentsList list (nullptr, thread);
    Tree tree (list);
    tree.setColour (DirectoryContentsDisplayComponent::textColourId, Colour (0xff0000ff));

    // A 20-pixel row: the icon column is 30 wide; the 64-pixel icon shrinks into (1, 2, 28, 16),
    // 16 x 16 centred at x 7..23.
    const auto row = [&] (int style, bool directory, int width, const String& name)
    {
        // The folder icon style is read from the tree's property for each row.
        tree.getProperties().set ("iconFolderStyle", style);
        return draw (
            width, 20,
            [&] (Graphics& g) { lf.drawFileBrowserRow (g, width, 20, {}, "Guitars", nullptr, "2 KB", "today", directory, false, 0, tree); },
            name);
    };

    for (const int style : { 0, 1, 2, 3 })
    {
        const auto image = row (style, true, 200, "browser-row-" + String (style));
        // The expected icon is the style's 64-pixel icon reduced to 16 x 16.
        const auto expected =
            lf.getFolderIcon ((halvex::HalvexLookAndFeel::FolderIcon) style).rescaled (16, 16, Graphics::highResamplingQuality);
        // A pixel differs when its brightness is more than 0.2 off; fewer than 20 of the 256 may
        // differ, allowing the two scalings to round differently.
        int differing = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                differing += std::abs (image.getPixelAt (7 + x, 2 + y).getBrightness() - expected.getPixelAt (x, y).getBrightness()) > 0.2f;
        EXPECT_LT (differing, 20) << "style " << style;
        // Left of the icon, at x 5, the row stays transparent.
        EXPECT_EQ (image.getPixelAt (5, 10).getAlpha(), 0);
    }

    // The name in the tree's text colour at half the row height, from the icon column on.
    const auto named = row (0, false, 200, "browser-row-file");
    bool blueInColumn = false, blueInName = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const auto p = named.getPixelAt (x, y);
            // Blue means mostly opaque, strong blue and little red: the tree's text colour after
            // antialiasing.
            const bool blue = p.getAlpha() > 128 && p.getBlue() > 200 && p.getRed() < 60;
            (x < 30 ? blueInColumn : blueInName) |= blue;
        }
    // A file row draws nothing blue within the first 30 pixels; the name only starts after the
    // icon column.
    EXPECT_FALSE (blueInColumn);
    EXPECT_TRUE (blueInName);

    // Wide file rows split off the size and the date in dark grey, each right-aligned 8 pixels
    // before the next column: the size in 350..392, the date in 400..492.
    const auto wide = row (0, false, 500, "browser-row-wide");
    // Dark grey here means visible with low blue, which excludes the blue name.
    const auto greyIn = [&] (int from, int to)
    {
        for (int y = 0; y < 20; ++y)
            for (int x = from; x < to; ++x)
                if (wide.getPixelAt (x, y).getAlpha() > 60 && wide.getPixelAt (x, y).getBlue() < 0x70)
                    return true;
        return false;
    };
    // Each field reaches its right edge at 392 and 492 and leaves the 8-pixel gaps after it empty.
    EXPECT_TRUE (greyIn (380, 392));
    EXPECT_FALSE (greyIn (392, 400));
    EXPECT_TRUE (greyIn (480, 492));
    EXPECT_FALSE (greyIn (492, 500));
}

TEST (FlatDrawing, LinearSliderThumbTrackAndValueBar)
{
    halvex::HalvexFlatLookAndFeel lf;
    const struct
    {
        Slider::SliderStyle style;
        int width, height;
        bool inFader;
        int radius;
    } radii[] = {
        { Slider::LinearHorizontal, 200, 20, false, 5 }, // round (4) is even: 5
        { Slider::LinearHorizontal, 200, 30, false, 7 }, { Slider::LinearHorizontal, 200, 27, false, 5 },
        { Slider::LinearVertical, 30, 200, false, 3 },   { Slider::LinearVertical, 40, 200, false, 5 },
        { Slider::LinearHorizontal, 200, 20, true, 9 }, // doubled inside a two-value fader
    };
    // Every expected radius here is odd; the radius depends on the slider's cross size and on the
    // insideTwoValueFader property.
    for (const auto& r : radii)
    {
        Slider slider (r.style, Slider::NoTextBox);
        slider.setSize (r.width, r.height);
        slider.getProperties().set ("insideTwoValueFader", r.inFader);
        EXPECT_EQ (lf.getSliderThumbRadius (slider), r.radius) << r.width << "x" << r.height;
    }

    // 200 x 30: thumb radius 7, track 1 row thick on row 15; the thumb travels 7..193, so the
    // value 0.5 sits at x 100 and the default 0.25 at 53.5.
    Slider slider (Slider::LinearHorizontal, Slider::NoTextBox);
    slider.setLookAndFeel (&lf);
    slider.setRange (0.0, 1.0);
    slider.setDoubleClickReturnValue (true, 0.25);
    slider.setBounds (0, 0, 200, 30);
    slider.setValue (0.5, dontSendNotification);

    // Accent is opaque and strongly blue; track is opaque with almost no blue.
    const auto isAccent = [] (Colour c) { return c.getAlpha() > 200 && c.getBlue() > 0xc0; };
    const auto isTrack = [] (Colour c) { return c.getAlpha() > 200 && c.getBlue() < 0x30; };
    // Rows: the bar style property and whether x 30, 70 and 150 are accent. Plain fills from the
    // left end to the thumb at 100; reversed from the thumb to the right end; centered between the
    // default at 53.5 and the thumb, so only 70 is inside; thumbOnly draws no bar.
    const struct
    {
        const char* property;
        bool accentAt30, accentAt70, accentAt150;
    } bars[] = {
        { "", true, true, false },
        { "reversed", false, false, true },
        { "centered", false, true, false },
        { "thumbOnly", false, false, false },
    };
    for (const auto& b : bars)
    {
        SCOPED_TRACE (b.property);
        // Exactly one style property is true per pass; the others are reset because properties
        // stay on the slider between passes.
        for (const auto* p : { "reversed", "centered", "thumbOnly" })
            slider.getProperties().set (p, String (p) == b.property);
        const auto image = snapshot (slider, String ("flat-slider-") + b.property);
        EXPECT_EQ (isAccent (image.getPixelAt (30, 15)), b.accentAt30);
        EXPECT_EQ (isAccent (image.getPixelAt (70, 15)), b.accentAt70);
        EXPECT_EQ (isAccent (image.getPixelAt (150, 15)), b.accentAt150);
        // Where the bar is absent the plain track shows: x 150 for the rows that fill x 30,
        // otherwise x 30.
        EXPECT_TRUE (isTrack (image.getPixelAt (b.accentAt30 ? 150 : 30, 15)));
        EXPECT_EQ (image.getPixelAt (30, 14).getAlpha(), 0); // one crisp row
        // Row 10 at x 100 is five rows above the track, inside the thumb of radius 7.
        EXPECT_TRUE (isAccent (image.getPixelAt (100, 10))); // the thumb disc
    }

    slider.setEnabled (false);
    // Disabled, the track is drawn at half alpha.
    EXPECT_NEAR (snapshot (slider, "flat-slider-disabled").getPixelAt (150, 15).getAlpha(), 128, 1);
    slider.setLookAndFeel (nullptr);
}

TEST (FlatDrawing, WindowToggleButtonLayout)
{
    halvex::PluginWindowsLookAndFeel lf;
    ToggleButton toggle ("Check for updates at start");
    toggle.setLookAndFeel (&lf);
    toggle.setBounds (0, 0, 200, 20);
    toggle.setToggleState (true, dontSendNotification);

    // h 20: w = 15, the box b = round (13.5) = 14 wide at x = 5, 3 from the top; the text from
    // x = 14 + round (7.5) = 22.
    const auto image = snapshot (toggle, "window-toggle");
    // Two probes inside the ticked box: (10, 3) on its top row and (7, 15) lower down, within 3.
    expectColour (image, 10, 3, Colour (0xff94b3d4), 0);
    expectColour (image, 7, 15, Colour (0xffd3d3d3), 3);
    // x 4 lies left of the box at 5, and x 21 in the gap before the text at 22.
    EXPECT_EQ (image.getPixelAt (4, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (21, 10).getAlpha(), 0);
    bool textStarted = false;
    // Either of the first two text columns may carry the first text pixels.
    for (int y = 0; y < 20; ++y)
        textStarted = textStarted || image.getPixelAt (22, y).getAlpha() > 0 || image.getPixelAt (23, y).getAlpha() > 0;
    EXPECT_TRUE (textStarted);
    toggle.setLookAndFeel (nullptr);
}

TEST (FlatDrawing, CornerResizerAndFolderIcons)
{
    halvex::HalvexLookAndFeel lf;
    const auto resizer = draw (
        20, 20, [&] (Graphics& g) { lf.drawCornerResizer (g, 20, 20, false, false); }, "corner-resizer");
    // The k = 0 line runs from the bottom-left corner to the top-right one.
    expectColour (resizer, 10, 10, Colours::black.contrasting (0.3f), 90);
    // The loose tolerance allows for the antialiased line's partial coverage; the alpha check
    // confirms the line is really there, while (2, 2), away from it, stays empty.
    EXPECT_GT (resizer.getPixelAt (10, 10).getAlpha(), 100);
    expectColour (resizer, 2, 2, Colours::transparentBlack, 0);

    for (int i = 0; i < 4; ++i)
    {
        const auto& icon = lf.getFolderIcon ((halvex::HalvexLookAndFeel::FolderIcon) i);
        keep (icon, "folder-" + String (i));
        EXPECT_EQ (icon.getWidth(), 64);
        EXPECT_EQ (icon.getHeight(), 64);
        EXPECT_FALSE (isBlank (icon));
        // Each icon is compared with every earlier style, so all four are pairwise different.
        for (int j = 0; j < i; ++j)
        {
            const auto& other = lf.getFolderIcon ((halvex::HalvexLookAndFeel::FolderIcon) j);
            bool differs = false;
            for (int y = 0; y < 64 && ! differs; ++y)
                for (int x = 0; x < 64 && ! differs; ++x)
                    differs = icon.getPixelAt (x, y) != other.getPixelAt (x, y);
            EXPECT_TRUE (differs) << i << " vs " << j;
        }
    }

    // Header button types 2 to 5 each yield a button that draws something; type 1 yields none.
    for (const auto type : { 2, 3, 4, 5 })
    {
        auto button = lf.createHeaderButton (type);
        ASSERT_NE (button, nullptr);
        button->setBounds (0, 0, 24, 24);
        EXPECT_FALSE (isBlank (snapshot (*button, "header-button-" + String (type))));
    }
    EXPECT_EQ (lf.createHeaderButton (1), nullptr);
}
