// Every font the editor asks for resolves to an embedded face with real outlines: on Linux a
// name that is not installed (or a bold style of an embedded face) would otherwise resolve to
// an empty typeface and the text would vanish.
#include "halvex/lookandfeel/HalvexFlatLookAndFeel.h"
#include "plugin/lookandfeel/VelmoraLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// Maps the text to glyph indices through the face and returns the outline of the first glyph only,
// so a face with no glyphs, or a glyph with no outline, gives an empty path, which the tests read
// as an empty typeface.
juce::Path glyphOutline (juce::Typeface& face, const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face.getGlyphPositions (text, glyphs, offsets);
    juce::Path path;
    // The path stays empty when the face returned no glyphs at all.
    if (! glyphs.isEmpty())
        face.getOutlineForGlyph (glyphs.getFirst(), path);
    return path;
}

/** Text drawn with a font resolved the way components resolve it: through the default
    look-and-feel when the font carries no typeface yet. */
juce::Image render (juce::LookAndFeel& defaultLookAndFeel, const juce::Font& font)
{
    // The font is resolved through the default look-and-feel when it is drawn, so that default
    // must be set first; it is reset to nullptr afterwards so the caller's local look-and-feel
    // does not stay installed once it goes out of scope.
    juce::LookAndFeel::setDefaultLookAndFeel (&defaultLookAndFeel);
    // The image is cleared to transparent, so any pixel with alpha above zero is ink from the
    // text.
    juce::Image image (juce::Image::ARGB, 120, 40, true);
    {
        // The Graphics lives in its own scope, so all drawing ends before the default
        // look-and-feel is reset.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("Amp", 0, 0, 120, 40, juce::Justification::centred);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return image;
}

int inkedPixels (const juce::Image& image)
{
    // Counts the pixels with nonzero alpha, which on an image from render are the ink of the text.
    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return inked;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Both images come from render, so both have the 120 x 40 size these loops walk; the loops
    // stop at the first differing pixel.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (LookAndFeelFonts, EmbeddedFacesAreTheDescribedFamilies)
{
    halvex::HalvexLookAndFeel lf;
    VelmoraLookAndFeel velmora;

    EXPECT_EQ (lf.regularFont.getTypefaceName(), "Montserrat");
    EXPECT_EQ (lf.boldFont.getTypefaceName(), "Montserrat");
    // A face can share the family name and still differ in weight, so the bold flag is checked on
    // both fonts.
    EXPECT_TRUE (lf.boldFont.isBold());
    EXPECT_FALSE (lf.regularFont.isBold());
    EXPECT_EQ (lf.monoFont.getTypefaceName(), "Noto Mono");
    EXPECT_EQ (velmora.displayFont.getTypefaceName(), "Chakra Petch");

    // Bold really is the heavier face: the same text is wider.
    EXPECT_GT (lf.boldFont.withHeight (20.0f).getStringWidthFloat ("Velmora"),
               lf.regularFont.withHeight (20.0f).getStringWidthFloat ("Velmora"));
}

TEST (LookAndFeelFonts, EveryRequestedFontMapsToAnEmbeddedFaceWithGlyphs)
{
    halvex::HalvexFlatLookAndFeel flat;
    VelmoraLookAndFeel velmora;

    struct Case
    {
        juce::String name;
        int style;
        juce::String expectedFamily;
        juce::String expectedStyle;
    };
    // Unknown names and the default sans and serif names fall back to Montserrat, the default
    // monospaced name goes to Noto Mono, and italic requests or a bold Noto Mono get the Regular
    // face.
    const Case cases[] = {
        { "Verdana", juce::Font::plain, "Montserrat", "Regular" },
        { "Verdana", juce::Font::bold, "Montserrat", "Bold" },
        { "Verdana", juce::Font::italic, "Montserrat", "Regular" },
        { juce::Font::getDefaultSansSerifFontName(), juce::Font::plain, "Montserrat", "Regular" },
        { juce::Font::getDefaultSansSerifFontName(), juce::Font::bold | juce::Font::italic, "Montserrat", "Bold" },
        { juce::Font::getDefaultSerifFontName(), juce::Font::plain, "Montserrat", "Regular" },
        { "Montserrat", juce::Font::plain, "Montserrat", "Regular" },
        { "Montserrat", juce::Font::bold, "Montserrat", "Bold" },
        { juce::Font::getDefaultMonospacedFontName(), juce::Font::plain, "Noto Mono", "Regular" },
        { "Noto Mono", juce::Font::bold, "Noto Mono", "Regular" },
        { "ChicagoFLF", juce::Font::plain, "Montserrat", "Regular" },
    };

    // Both look-and-feels are checked through their common HalvexLookAndFeel base against the same
    // table.
    for (auto* lf : { static_cast<halvex::HalvexLookAndFeel*> (&flat), static_cast<halvex::HalvexLookAndFeel*> (&velmora) })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name + " style " + juce::String (c.style));
            // A font built from a name carries no typeface yet, so getTypefaceForFont has to
            // resolve it.
            auto face = lf->getTypefaceForFont (juce::Font (c.name, 14.0f, c.style));
            ASSERT_NE (face, nullptr);
            EXPECT_EQ (face->getName(), c.expectedFamily);
            EXPECT_EQ (face->getStyle(), c.expectedStyle);
            // A face could pass the name and style checks with no outlines; a non-empty outline
            // for "A" shows it has real glyphs.
            EXPECT_FALSE (glyphOutline (*face, "A").isEmpty());
        }
    }

    // The display face of the product, also when a style change dropped its typeface.
    for (const auto& font : { velmora.displayFont, juce::Font (velmora.displayFont.getTypefaceName(), 14.0f, juce::Font::bold) })
    {
        // The second font is rebuilt from the family name with the bold style, so it carries no
        // typeface and must be resolved by name.
        auto face = velmora.getTypefaceForFont (font);
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), "Chakra Petch");
        EXPECT_FALSE (glyphOutline (*face, "A").isEmpty());
    }
}

TEST (LookAndFeelFonts, TextInAnyFaceIsDrawnWithTheEmbeddedGlyphs)
{
    VelmoraLookAndFeel velmora;
    const struct
    {
        juce::Font requested, embedded;
    } cases[] = {
        { juce::Font ("Verdana Nowhere", 24.0f, juce::Font::plain), velmora.regularFont.withHeight (24.0f) },
        { juce::Font ("Verdana Nowhere", 24.0f, juce::Font::bold), velmora.boldFont.withHeight (24.0f) },
        { juce::Font (24.0f, juce::Font::bold), velmora.boldFont.withHeight (24.0f) },
        { juce::Font ("Chakra Petch", 24.0f, juce::Font::plain), velmora.displayFont.withHeight (24.0f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested.getTypefaceName());
        // The requested font has to draw pixel for pixel like its embedded counterpart; more than
        // 50 inked pixels shows the text did not vanish.
        const auto drawn = render (velmora, c.requested);
        EXPECT_GT (inkedPixels (drawn), 50);
        EXPECT_TRUE (samePixels (drawn, render (velmora, c.embedded)));
    }
}

TEST (LookAndFeelFonts, TheSharedFontsAreDecodedOncePerLifetimeOfTheirHolders)
{
    // The decode count runs for the whole process, so it is compared with its value before this
    // test.
    const auto before = halvex::HalvexFonts::getDecodeCount();
    {
        halvex::HalvexLookAndFeel a;
        halvex::HalvexFlatLookAndFeel b;
        // Two holders alive at once decode the fonts a single time and share the same typeface.
        EXPECT_EQ (halvex::HalvexFonts::getDecodeCount(), before + 1);
        EXPECT_EQ (a.regularFont.getTypefacePtr(), b.regularFont.getTypefacePtr());
    }
    halvex::HalvexLookAndFeel c;
    // Both earlier holders are destroyed, so a new one decodes again: one more than inside the
    // scope.
    EXPECT_EQ (halvex::HalvexFonts::getDecodeCount(), before + 2);
}
