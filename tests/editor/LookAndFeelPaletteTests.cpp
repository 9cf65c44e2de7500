// The palette of each look-and-feel class, the fonts they choose and their worked examples.
#include "halvex/lookandfeel/AboutAndPrefsLookAndFeel.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/lookandfeel/PluginHeaderLookAndFeel.h"
#include "plugin/lookandfeel/VelmoraHeaderLookAndFeel.h"
#include "plugin/lookandfeel/VelmoraLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using namespace juce;
namespace ids = halvex::colourIds;

// Expected pairs a colour id with the exact ARGB value a look-and-feel must return for it. The id
// is a plain int so that named JUCE ids and raw hexadecimal ids can sit in the same table.
struct Expected
{
    int id;
    // Holds the full 32 bits, alpha included, so 0x00000000 (transparent) and 0xff000000 (opaque
    // black) count as different colours.
    uint32 argb;
};

// Checks every row with EXPECT_EQ rather than ASSERT, so one wrong colour still lets the rest of
// the table be reported. Row order does not matter, and an empty table checks nothing.
void expectColours (LookAndFeel& lf, std::initializer_list<Expected> table)
{
    for (const auto& e : table)
    {
        // The rows have no names, so each failure is tagged with its id in hex to show which row
        // broke.
        SCOPED_TRACE (String::toHexString (e.id));
        // The comparison is exact with no tolerance, so a derived colour that is off by one step
        // in any channel fails here.
        EXPECT_EQ (lf.findColour (e.id).getARGB(), e.argb);
    }
}
} // namespace

// Pins the palette the base class sets up in its constructor; the subclass tests below check some
// of the same ids against their own values.
TEST (LookAndFeelPalette, BaseClassDefaults)
{
    halvex::HalvexLookAndFeel lf;
    // Named JUCE ids come first, then raw ids. Many rows share a few values (0xffd3d3d3,
    // 0xff555555, 0xff000000, 0xffa56b2a), so changing one base colour is expected to move every
    // row that uses it.
    expectColours (lf, {
                           { TextButton::buttonColourId, 0xff808080 },
                           { TextButton::buttonOnColourId, 0xff808080 },
                           { TextButton::textColourOffId, 0xff9c9c9c }, // light grey darkened by 0.65, brightened by 0.3
                           { TextButton::textColourOnId, 0xffa56b2a },
                           { Slider::rotarySliderFillColourId, 0xffa56b2a },
                           { PopupMenu::highlightedTextColourId, 0xffa56b2a },
                           { DrawableButton::backgroundColourId, 0x00000000 },
                           { DrawableButton::backgroundOnColourId, 0x00000000 },
                           { Slider::textBoxBackgroundColourId, 0x00000000 },
                           { Slider::textBoxOutlineColourId, 0x00000000 },
                           { Label::backgroundWhenEditingColourId, 0x00000000 },
                           { TabbedComponent::backgroundColourId, 0x00000000 },
                           { TooltipWindow::textColourId, 0xffd3d3d3 },
                           { TooltipWindow::outlineColourId, 0xff808080 },
                           { BubbleComponent::outlineColourId, 0xff808080 },
                           { TooltipWindow::backgroundColourId, 0xff000000 },
                           { BubbleComponent::backgroundColourId, 0xff000000 },
                           { Slider::textBoxTextColourId, 0xff949494 }, // set twice, the later value wins
                           { Slider::textBoxHighlightColourId, 0xff9babda },
                           { TextEditor::focusedOutlineColourId, 0xff9babda },
                           { DirectoryContentsDisplayComponent::highlightColourId, 0xff9babda },
                           { TabbedButtonBar::tabTextColourId, 0xff000000 },
                           { TabbedButtonBar::frontTextColourId, 0xff000000 },
                           { DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
                           { AlertWindow::textColourId, 0xff000000 },
                           { TabbedButtonBar::tabOutlineColourId, 0xff555555 },
                           { ProgressBar::foregroundColourId, 0xff555555 },
                           { ResizableWindow::backgroundColourId, 0xffd3d3d3 },
                           { AlertWindow::backgroundColourId, 0xffd3d3d3 },
                           { ProgressBar::backgroundColourId, 0xffdfdfdf },

                           { 0x0cdaa210, 0xffffffff },
                           { 0x0c323dea, 0xff555555 },
                           { 0x0c9acbe0, 0xffd3d3d3 },
                           { 0x0cd3ead3, 0xffd3d3d3 },
                           { 0x0cd2efd3, 0xffd3d3d3 },
                           { 0x0cef0210, 0xffd3d3d3 },
                           { 0x0cef14a0, 0xff000000 },
                           { 0x0c9366fe, 0xffd3d3d3 },
                           { 0x0c9a43fe, 0xff9babda },
                           { 0x0c326600, 0xffdedede },
                           { 0x0cd2e3d3, 0xffd5d5d5 },
                           { 0x0c326320, 0xff000000 },
                           { 0x0cddeed3, 0xff000000 },
                           { 0x0c9bbafe, 0xffb7c3e4 },
                           { 0x0c326322, 0xff000000 },
                           { 0x0cddeed5, 0xff000000 },
                           { 0x0c8efc40, 0xffd3d3d3 },
                           { 0x0c9147e0, 0xff555555 },
                           { 0x0c9a2be0, 0xff000000 },
                           { 0x0c9a2eb0, 0x00ffffff },
                           { 0x0c010101, 0xff000000 },
                           { 0x0c988c21, 0x00000000 },
                           { 0x0cd70e33, 0xffd3d3d3 },
                           { 0x00c89320, 0xffd3d3d3 },
                           { 0x0c32aada, 0x00000000 },
                           { 0x0c32aadd, 0xffd3d3d3 },
                           { 0x0c32aade, 0xffd3d3d3 },
                           { 0x0c32aadf, 0xffd3d3d3 },
                           { 0x0cbdef31, 0xffcacaca },
                           { 0x0cbdef32, 0xff000000 },
                           { 0x0c9a2f31, 0xff000000 },
                           { 0x0c9a3ef1, 0xff333333 },
                           { 0x0cfe3380, 0xff8b8b8b },
                           { 0x0cd12612, 0xffa4a4a4 },
                           { 0x0cd19812, 0xffa56b2a },
                           { 0x0cd124e2, 0xff808080 },
                           { 0x0cd1241a, 0xff969696 },
                           { 0x0cd123f2, 0xff808080 },
                           { 0x0ced29c2, 0xffa56b2a },
                           { 0x01320100, 0xff555555 },
                           { 0x01320101, 0xff555555 },
                           { 0x01320102, 0xff555555 },
                           { 0x01320103, 0xffffa500 },
                           { 0x01320104, 0xffd3d3d3 },
                           { 0x01320105, 0xffadd8e6 },
                           { 0x0c098cf0, 0xff000000 },
                           { 0x0c0921f0, 0xffa56b2a },
                           { 0x0c9921f0, 0xff9babda },
                           { 0x0ce38cf0, 0xffa56b2a },
                           { 0x0c109cf0, 0xff000000 },
                           { 0x0c23eef0, 0xff555555 },
                           { 0x0c6b0101, 0xffcd853f },
                           { 0x0ce42eb0, 0xff9babda },
                           { 0x0c72ec21, 0xff111111 },
                           { 0x0c72ec23, 0xff414141 },
                           { 0x0c72ec22, 0xff707070 },
                           { 0x0c73ac21, 0xff111111 },
                           { 0x0c729f23, 0xff111111 },
                           { 0x0c729f25, 0xff111111 },
                           { 0x0ae02310, 0xff808080 },
                           { 0x0ae0a910, 0xff9c9c9c },
                       });
}

// The flat class replaces some entries of the base palette and leaves the rest alone. The last two
// rows of the first table confirm that base values the flat palette does not list come through
// unchanged.
TEST (LookAndFeelPalette, FlatClassOverrides)
{
    halvex::HalvexFlatLookAndFeel flat;
    // The entry count is pinned so that an added or removed palette entry shows up here even when
    // the table below does not check that id.
    EXPECT_EQ (halvex::HalvexFlatLookAndFeel::getFlatPalette().size(), 26u);
    // Transparent button fills (0x00000000) pair with grey text off (0xff808080) and gold text on
    // (0xffaa8800), which overrides the base class's 0xffa56b2a.
    expectColours (flat, {
                             { Label::textColourId, 0xffd3d3d3 },
                             { CaretComponent::caretColourId, 0xffd3d3d3 },
                             { TextButton::buttonColourId, 0x00000000 },
                             { TextButton::buttonOnColourId, 0x00000000 },
                             { 0x0ae02310, 0x00000000 },
                             { 0x01320100, 0x00000000 },
                             { 0x01320101, 0x00000000 },
                             { 0x01320102, 0x00000000 },
                             { TextButton::textColourOffId, 0xff808080 },
                             { 0x0ae0a910, 0xff808080 },
                             { 0x0c32aade, 0xff808080 },
                             { TextButton::textColourOnId, 0xffaa8800 },
                             { 0x01320103, 0xffaa8800 },
                             { ToggleButton::textColourId, 0xff000000 },
                             { 0x01320104, 0xff555555 },
                             { 0x01320105, 0xff646464 },
                             { 0x0c098986, 0xff333333 },
                             { 0x0c098126, 0xff1a1a1a },
                             { 0x0c098127, 0xff121212 },
                             { 0x0cdaa210, 0xff94b3d4 }, // set twice, the second wins
                             { 0x0cdaa211, 0xff0088ee },
                             { 0x0cd19812, 0xffff0000 },
                             { PopupMenu::highlightedTextColourId, 0xffff0000 },
                             { 0x0c32aadf, 0xff8b0000 },
                             { PopupMenu::backgroundColourId, 0xff191919 },
                             // Untouched base values stay.
                             { Slider::textBoxTextColourId, 0xff949494 },
                             { 0x0c9a2f31, 0xff000000 },
                         });

    // Changing the accent moves only the ids tied to it. Five ids take 0xffcf7f3b, but 0x01320103
    // keeps 0xffaa8800 even though it had the same value as TextButton::textColourOnId before the
    // change. The accent therefore follows particular ids, not every entry that happened to hold
    // the same colour.
    flat.setAccentColour (Colour (0xffcf7f3b));
    expectColours (flat, {
                             { PopupMenu::highlightedTextColourId, 0xffcf7f3b },
                             { 0x0cdaa210, 0xffcf7f3b },
                             { TextButton::textColourOnId, 0xffcf7f3b },
                             { 0x0cd19812, 0xffcf7f3b },
                             { 0x0ced29c2, 0xffcf7f3b },
                             { 0x01320103, 0xffaa8800 },
                         });
}

TEST (LookAndFeelPalette, HeaderWindowsAndProductClasses)
{
    // The header class makes the popup background, highlighted background and header text one dark
    // colour, 0xff191919, so a highlighted row shows only by its text.
    halvex::PluginHeaderLookAndFeel header;
    expectColours (header, {
                               { PopupMenu::backgroundColourId, 0xff191919 },
                               { PopupMenu::highlightedBackgroundColourId, 0xff191919 },
                               { PopupMenu::headerTextColourId, 0xff191919 },
                               { PopupMenu::textColourId, 0xffaeaeae },
                               { ids::popupSectionHeader, 0xffaaaaaa },
                           });

    halvex::PluginWindowsLookAndFeel windows;
    halvex::AboutAndPrefsLookAndFeel aboutAndPrefs;
    // The two classes must give the same colours, so one table serves both. The casts give the
    // braced list a single element type, LookAndFeel*.
    for (auto* lf : { static_cast<LookAndFeel*> (&windows), static_cast<LookAndFeel*> (&aboutAndPrefs) })
        expectColours (*lf, {
                                { Label::textColourId, 0xff000000 },
                                { TextButton::textColourOffId, 0xffffffff },
                                { TextButton::textColourOnId, 0xffffffff },
                                { TextButton::buttonColourId, 0x00000000 }, // the flat transparent colour, darkened
                                { TextEditor::focusedOutlineColourId, 0xff94b3d4 },
                                { TextEditor::highlightColourId, 0xff94b3d4 },
                                { TreeView::selectedItemBackgroundColourId, 0xff94b3d4 },
                                { TextEditor::backgroundColourId, Colour (0xffd3d3d3).brighter (0.5f).getARGB() },
                                { TreeView::backgroundColourId, Colour (0xffd3d3d3).brighter (0.5f).getARGB() },
                                { ListBox::backgroundColourId, 0x00ffffff },
                                { 0x0c9366fe, 0xffd3d3d3 },
                                { 0x0c8efc40, 0xffd3d3d3 },
                                { PopupMenu::highlightedTextColourId, 0xff000000 },
                                { ComboBox::arrowColourId, 0xff000000 },
                                { CaretComponent::caretColourId, 0xff808080 },
                            });

    // The public colour members are checked first, then the palette built from them. For example,
    // backgroundColour 0xff141619 reappears as the button, slider background, thumb and popup
    // background, and textColour 0xffdbb98b reappears as label, toggle, track and popup text.
    VelmoraLookAndFeel velmora;
    EXPECT_EQ (velmora.backgroundColour.getARGB(), 0xff141619u);
    EXPECT_EQ (velmora.frozenColour.getARGB(), 0xff468692u);
    EXPECT_EQ (velmora.accentColour.getARGB(), 0xffc74a09u);
    EXPECT_EQ (velmora.highlightColour.getARGB(), 0xffcf7f3bu);
    EXPECT_EQ (velmora.textColour.getARGB(), 0xffdbb98bu);
    // Both shadows are partly transparent: alpha 0x1f on black and 0x14 on white.
    EXPECT_EQ (velmora.knobShadowColour.getARGB(), 0x1f000000u);
    EXPECT_EQ (velmora.lightShadowColour.getARGB(), 0x14ffffffu);
    expectColours (velmora, {
                                { Label::backgroundColourId, 0x00000000 },
                                { ComboBox::backgroundColourId, 0x00000000 },
                                { ComboBox::outlineColourId, 0x00000000 },
                                { ComboBox::buttonColourId, 0x00000000 },
                                { ComboBox::arrowColourId, 0x00000000 },
                                { ComboBox::textColourId, 0xffffa500 },
                                { TextButton::buttonColourId, 0xff141619 },
                                { TextButton::textColourOnId, 0xff141619 },
                                { Slider::backgroundColourId, 0xff141619 },
                                { Slider::thumbColourId, 0xff141619 },
                                { PopupMenu::backgroundColourId, 0xff141619 },
                                { PopupMenu::headerTextColourId, 0xff141619 },
                                { Label::textColourId, 0xffdbb98b },
                                { TextButton::buttonOnColourId, 0xffdbb98b },
                                { TextButton::textColourOffId, 0xffdbb98b },
                                { ToggleButton::textColourId, 0xffdbb98b },
                                { Slider::trackColourId, 0xffdbb98b },
                                { PopupMenu::textColourId, 0xffdbb98b },
                                { PopupMenu::highlightedBackgroundColourId, 0xffdbb98b },
                                { PopupMenu::highlightedTextColourId, 0xffcf7f3b },
                                { Slider::textBoxTextColourId, 0xff949494 },
                            });

    VelmoraHeaderLookAndFeel velmoraHeader;
    // The popup text grey 0xffaeaeae matches PluginHeaderLookAndFeel above, and the red 0xffff0000
    // on 0x0cd19812 matches the flat class's value for that id.
    expectColours (velmoraHeader, { { PopupMenu::textColourId, 0xffaeaeae }, { 0x0cd19812, 0xffff0000 } });
}

// Popup fonts scale with the shared editorHeight field down to a floor of 11. For the base class,
// 700 / 35 gives 20.
TEST (LookAndFeelFontChoices, PopupMenuHeights)
{
    halvex::HalvexLookAndFeel base;
    EXPECT_FLOAT_EQ (base.getPopupMenuFont().getHeight(), 11.0f); // 100 / 35 is below the floor
    base.editorHeight = 700;
    EXPECT_FLOAT_EQ (base.getPopupMenuFont().getHeight(), 20.0f);
    EXPECT_EQ (base.getPopupMenuFont().getTypefaceName(), "Montserrat");
    Slider slider;
    // The slider popup font also gives 20 at editorHeight 700, but in a monospaced typeface rather
    // than the popup menu's.
    EXPECT_FLOAT_EQ (base.getSliderPopupFont (slider).getHeight(), 20.0f);
    EXPECT_EQ (base.getSliderPopupFont (slider).getTypefaceName(), "Noto Mono");

    // The header class scales by about 1/30 instead of 1/35. For example, 400 gives 13.33 and 800
    // gives 26.67, while 300 gives 10 and 100 gives 3.33, and both of those rise to the floor of
    // 11.
    halvex::PluginHeaderLookAndFeel header;
    const struct
    {
        int editorHeight;
        float fontHeight;
    } cases[] = { { 400, 400.0f * 0.033333335f }, { 300, 11.0f }, { 100, 11.0f }, { 800, 800.0f * 0.033333335f } };
    for (const auto& c : cases)
    {
        header.editorHeight = c.editorHeight;
        // Streams editorHeight into the failure message so the failing case can be told apart
        // inside the loop.
        EXPECT_NEAR (header.getPopupMenuFont().getHeight(), c.fontHeight, 1e-4f) << c.editorHeight;
    }
    header.editorHeight = 400;
    // The same 400 case, checked against the rounded figure 13.3 with a looser tolerance, as a
    // readable cross-check of the product above.
    EXPECT_NEAR (header.getPopupMenuFont().getHeight(), 13.3f, 0.05f);
}

// Label fonts depend on the label's size, its properties, and the component it sits in.
TEST (LookAndFeelFontChoices, LabelAndButtonFonts)
{
    halvex::HalvexFlatLookAndFeel flat;

    Label plain;
    plain.setSize (100, 20);
    plain.getProperties().set ("fontScale", 1.5);
    // These results fit 0.7 × height × fontScale: 0.7 × 20 × 1.5 = 21.
    EXPECT_FLOAT_EQ (flat.getLabelFont (plain).getHeight(), 21.0f);
    EXPECT_FALSE (flat.getLabelFont (plain).isBold());
    // The "bold" property turns the font bold without changing its height.
    plain.getProperties().set ("bold", true);
    EXPECT_TRUE (flat.getLabelFont (plain).isBold());

    Component tooltipDisplay;
    // The flag is set on the parent, not on the label, so the label's font depends on where it is
    // placed.
    tooltipDisplay.getProperties().set ("tooltipDisplay", true);
    Label inTooltip;
    inTooltip.setSize (100, 20);
    inTooltip.getProperties().set ("fontScale", 1.5);
    tooltipDisplay.addAndMakeVisible (inTooltip);
    // With the same size and the same fontScale, the label inside the tooltipDisplay parent gets
    // 18 instead of 21.
    EXPECT_FLOAT_EQ (flat.getLabelFont (inTooltip).getHeight(), 18.0f);

    Slider slider;
    Label textBox;
    // Making the label a child of a Slider is what makes it count as the slider's text box here.
    slider.addAndMakeVisible (textBox);
    textBox.setSize (40, 10);
    // 0.7 × 10 = 7, using the box's height.
    EXPECT_FLOAT_EQ (flat.getLabelFont (textBox).getHeight(), 7.0f);
    textBox.getProperties().set ("vertical", true);
    // With "vertical" set, the width takes the place of the height: 0.7 × 40 = 28.
    EXPECT_FLOAT_EQ (flat.getLabelFont (textBox).getHeight(), 28.0f);

    halvex::HalvexLookAndFeel base;
    Label baseLabel;
    baseLabel.setFont (Font (17.0f));
    // The base class keeps the label's own font height, 17, instead of deriving one from the
    // label's size, and still applies "bold".
    EXPECT_FLOAT_EQ (base.getLabelFont (baseLabel).getHeight(), 17.0f);
    baseLabel.getProperties().set ("bold", true);
    EXPECT_TRUE (base.getLabelFont (baseLabel).isBold());

    VelmoraLookAndFeel velmora;
    TextButton button;
    // A 30-pixel button gets 24 but a 10-pixel one gets 10, so the font height is not one fixed
    // fraction of the button height.
    EXPECT_FLOAT_EQ (velmora.getTextButtonFont (button, 30).getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (velmora.getTextButtonFont (button, 10).getHeight(), 10.0f);
    Label label;
    label.setSize (50, 20);
    // A 50 × 20 label gets 18, in the product's own typeface.
    EXPECT_FLOAT_EQ (velmora.getLabelFont (label).getHeight(), 18.0f);
    EXPECT_EQ (velmora.getLabelFont (label).getTypefaceName(), "Chakra Petch");

    halvex::PluginWindowsLookAndFeel windows;
    // The windows class gives 18 for a 24-pixel button.
    EXPECT_FLOAT_EQ (windows.getTextButtonFont (button, 24).getHeight(), 18.0f);
}
