/*
 * Supplies the framework's base look-and-feel: a default palette of JUCE and framework colour ids
 * applied at construction, fonts copied from a shared HalvexFonts holder, folder icons, window
 * buttons, and unit-sized paths for logos and header and footer icons. Every font request resolves
 * to one of the embedded faces. Drawing methods read colours from the component being drawn where
 * one is at hand and fall back to this look-and-feel's own colours. Several layout and background
 * hooks hand the work to the panel's own default layout or painting.
 */
#include "halvex/lookandfeel/HalvexLookAndFeel.h"

#include "halvex/editor/PluginEditor.h"

#include "halvex/editor/AnimatedButtons.h"
#include "halvex/lookandfeel/FolderIcons.h"
#include "halvex/lookandfeel/HalvexColourIds.h"

namespace halvex
{
namespace
{
    using juce::Colour;

    // Builds the list of id and colour pairs that applyPalette sets in order, so where an id
    // appears twice the later entry wins.
    HalvexLookAndFeel::Palette makeDefaultPalette()
    {
        using namespace juce;
        namespace ids = colourIds;

        const Colour transparent (0x00000000), black (0xff000000), grey (0xff808080), lightGrey (0xffd3d3d3), darkGrey (0xff555555);
        const Colour accent (0xffa56b2a), selection (0xff9babda);
        // Light grey darkened by 0.65 and then brightened by 0.3; the same colour serves
        // text-button off text and flat-button text.
        const auto buttonText = Colours::lightgrey.darker (0.65f).brighter (0.3f);

        return {
            { TextButton::buttonColourId, grey },
            { TextButton::buttonOnColourId, grey },
            { TextButton::textColourOffId, buttonText },
            { TextButton::textColourOnId, accent },
            { Slider::rotarySliderFillColourId, accent },
            { PopupMenu::highlightedTextColourId, accent },
            { DrawableButton::backgroundColourId, transparent },
            { DrawableButton::backgroundOnColourId, transparent },
            { Slider::textBoxBackgroundColourId, transparent },
            { Slider::textBoxOutlineColourId, transparent },
            { Label::backgroundWhenEditingColourId, transparent },
            { TabbedComponent::backgroundColourId, transparent },
            { TooltipWindow::textColourId, lightGrey },
            { TooltipWindow::outlineColourId, grey },
            { BubbleComponent::outlineColourId, grey },
            { TooltipWindow::backgroundColourId, black },
            { BubbleComponent::backgroundColourId, black },
            // The text box colour is set twice; the later value is the one in force.
            { Slider::textBoxTextColourId, grey },
            { Slider::textBoxTextColourId, Colour (0xff949494) },
            { Slider::textBoxHighlightColourId, selection },
            { TextEditor::focusedOutlineColourId, selection },
            { DirectoryContentsDisplayComponent::highlightColourId, selection },
            { TabbedButtonBar::tabTextColourId, black },
            { TabbedButtonBar::frontTextColourId, black },
            { DirectoryContentsDisplayComponent::textColourId, black },
            { AlertWindow::textColourId, black },
            { TabbedButtonBar::tabOutlineColourId, darkGrey },
            { ProgressBar::foregroundColourId, darkGrey },
            { ResizableWindow::backgroundColourId, lightGrey },
            { AlertWindow::backgroundColourId, lightGrey },
            { ProgressBar::backgroundColourId, Colour (0xffdfdfdf) },

            { ids::windowAccent, Colour (0xffffffff) },
            { ids::popupSectionHeader, darkGrey },
            { ids::browserFactoryTab, lightGrey },
            { ids::browserUserTab, lightGrey },
            { ids::browserRecentTab, lightGrey },
            { ids::confirmBackground, lightGrey },
            { ids::confirmText, black },
            { ids::presetsTable, lightGrey },
            { ids::presetsTableSelectedRow, selection },
            { ids::presetsTableEvenRow, Colour (0xffdedede) },
            { ids::presetsTableOddRow, Colour (0xffd5d5d5) },
            { ids::presetsCellTextOdd, black },
            { ids::presetsCellTextEven, black },
            { ids::presetsModel1, Colour (0xffb7c3e4) },
            { ids::presetsModel2, black },
            { ids::presetsModel3, black },
            { ids::freezerPanel, lightGrey },
            { ids::presetInfoCaption, darkGrey },
            { ids::presetInfoText, black },
            { ids::savePresetBackground, Colour (0x00ffffff) },
            { ids::savePresetText, black },
            { ids::buttonsListBox, transparent },
            { ids::windowBackground, lightGrey },
            { ids::updateNoticePanel, lightGrey },
            { ids::tooltipDisplay, transparent },
            { ids::editorColour1, lightGrey },
            { ids::editorColour2, lightGrey },
            { ids::editorColour3, lightGrey },
            { ids::displayTextBackground, Colour (0xffcacaca) },
            { ids::displayTextText, black },
            { ids::barBackground, black },
            { ids::barSeparator, Colour (0xff333333) },
            { ids::headerColour1, Colour (0xff8b8b8b) },
            { ids::headerIconOver, Colour (0xffa4a4a4) },
            { ids::barAccent, accent },
            { ids::headerArrowIcon, grey },
            { ids::barColour2, Colour (0xff969696) },
            { ids::barIcon, grey },
            { ids::barColour4, accent },
            { ids::filledPathBackground, darkGrey },
            { ids::filledPathOver, darkGrey },
            { ids::filledPathDown, darkGrey },
            { ids::filledPathOn, Colour (0xffffa500) },
            { ids::filledPathOutline, lightGrey },
            { ids::filledPathOutlineOn, Colour (0xffadd8e6) },
            { ids::widget1, black },
            { ids::widget2, accent },
            { ids::widget3, selection },
            { ids::widget4, accent },
            { ids::widget5, black },
            { ids::widget6, darkGrey },
            { ids::bubble1, Colour (0xffcd853f) },
            { ids::bubble2, selection },
            { ids::draggable1, Colour (0xff111111) },
            { ids::draggable2, Colour (0xff414141) },
            { ids::draggable3, Colour (0xff707070) },
            { ids::draggableSlot1, Colour (0xff111111) },
            { ids::draggableSlot2, Colour (0xff111111) },
            { ids::draggableSlot3, Colour (0xff111111) },
            { ids::flatButtonBackground, grey },
            { ids::flatButtonText, buttonText },
        };
    }

    /** The first FreezableParamWidget or PluginWidget ancestor decides the frozen accent; neither
    exists yet, so nothing is frozen or active. */
    bool usesFrozenAccent (const juce::Component&) { return false; }
} // namespace

/** The minimise, maximise and close buttons of document windows: a shape for each state. */
class HalvexLookAndFeel_DocumentWindowButton : public juce::Button
{
public:
    // Both shapes are kept by value; minimise and close pass the same path for both, so toggling
    // changes nothing for them.
    HalvexLookAndFeel_DocumentWindowButton (const juce::String& name, juce::Colour c, juce::Path normal, juce::Path toggled)
        : juce::Button (name), colour (c), normalShape (std::move (normal)), toggledShape (std::move (toggled))
    {
    }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override
    {
        // Disabled buttons draw at 40% alpha; pressing darkens and hovering brightens, and
        // pressing wins when both hold.
        auto c = colour.withMultipliedAlpha (isEnabled() ? 1.0f : 0.4f);
        if (isButtonDown)
            c = c.darker (0.3f);
        else if (isMouseOver)
            c = c.brighter (0.3f);

        // The toggled state picks the second shape, which only the maximise button makes
        // different.
        const auto& shape = getToggleState() ? toggledShape : normalShape;
        // The shape keeps its proportions inside the bounds inset by 20% of the height on every
        // side; a 20 px tall button leaves a 4 px margin.
        const auto area = getLocalBounds().toFloat().reduced ((float) getHeight() * 0.2f);
        g.setColour (c);
        g.fillPath (shape, shape.getTransformToScaleToFit (area, true));
    }

private:
    juce::Colour colour;
    juce::Path normalShape, toggledShape;
};

const HalvexLookAndFeel::Palette& HalvexLookAndFeel::getDefaultPalette()
{
    // Built on the first call and kept for the life of the process; every later call returns the
    // same list.
    static const Palette palette = makeDefaultPalette();
    return palette;
}

// These initialisers read from fonts, so that member must be declared before them; the icon array
// order must match how getFolderIcon indexes it by FolderIcon value.
HalvexLookAndFeel::HalvexLookAndFeel()
    : regularFont (fonts.get().regular),
      boldFont (fonts.get().bold),
      monoFont (fonts.get().mono),
      folderIcons { createFolderIcon (plainFolder), createFolderIcon (curveFolder), createFolderIcon (gearFolder),
                    createFolderIcon (midiFolder) }
{
    // Every instance starts from the same colours; later applyPalette or setColour calls overwrite
    // individual ids.
    applyPalette (getDefaultPalette());
}

HalvexLookAndFeel::~HalvexLookAndFeel() = default;

void HalvexLookAndFeel::applyPalette (const Palette& palette)
{
    for (const auto& [id, colour] : palette)
        setColour (id, colour);
}

juce::Typeface::Ptr HalvexLookAndFeel::getTypefaceFor (const juce::Font& font) const
{
    // No italic face is embedded: italics fall back to the upright face of the same weight.
    return (font.isBold() ? boldFont : regularFont).getTypefacePtr();
}

juce::Typeface::Ptr HalvexLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // On Linux a name that is not installed ("Verdana", a bold style of an embedded face)
    // resolves to an empty typeface and the text disappears, so every name maps onto an
    // embedded face. Monospaced requests get the embedded mono face, the same on every system.
    const auto& name = font.getTypefaceName();

    // Matching the embedded mono face's own name as well keeps a font already made from monoFont
    // on that face.
    if (name == juce::Font::getDefaultMonospacedFontName() || name == monoFont.getTypefaceName())
        return monoFont.getTypefacePtr();

    return getTypefaceFor (font);
}

// Scales with editor height with a floor of 11: a 385 px editor gives 11, a 700 px editor gives
// 20.
float HalvexLookAndFeel::getPopupMenuFontHeight() { return juce::jmax (11.0f, (float) editorHeight / 35.0f); }

juce::Font HalvexLookAndFeel::getPopupMenuFont() { return regularFont.withHeight (getPopupMenuFontHeight()); }

juce::Font HalvexLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    // Same height rule as getPopupMenuFontHeight, but in the mono face.
    return monoFont.withHeight (juce::jmax (11.0f, (float) editorHeight / 35.0f));
}

juce::Font HalvexLookAndFeel::getLabelFont (juce::Label& label)
{
    // A label opts into the bold face through a "bold" property; the height always comes from the
    // label's own font.
    const auto& face = label.getProperties()["bold"] ? boldFont : regularFont;
    return face.withHeight (label.getFont().getHeight());
}

// Out-of-range values are clamped to the first or last icon, so the array index stays within 0..3.
const juce::Image& HalvexLookAndFeel::getFolderIcon (FolderIcon icon) const { return folderIcons[juce::jlimit (0, 3, (int) icon)]; }

void HalvexLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&, const juce::String& filename,
                                            juce::Image* icon, const juce::String& fileSizeDescription,
                                            const juce::String& fileTimeDescription, bool isDirectory, bool, int,
                                            juce::DirectoryContentsDisplayComponent& dcc)
{
    // The display may not be a Component; then the folder style is plain and the text colour comes
    // from this look-and-feel.
    auto* display = dynamic_cast<juce::Component*> (&dcc);
    // The icon column is 1.5 row heights wide, and text starts right after it: a 24 px row gives x
    // = 36.
    const auto x = juce::roundToInt (1.5f * (float) height);
    // On hi-res displays the icon keeps a 1 px inset on all sides; otherwise 2 px at top and
    // bottom.
    const auto iconArea = hiRes ? juce::Rectangle<int> (1, 1, x - 2, height - 2) : juce::Rectangle<int> (1, 2, x - 2, height - 4);
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;

    if (isDirectory)
    {
        // The display's iconFolderStyle property picks the folder image: 1 curve, 2 gear, 3 midi,
        // anything else plain.
        const int style = display != nullptr ? (int) display->getProperties()["iconFolderStyle"] : 0;
        const auto which = style == 1 ? curveFolder : style == 2 ? gearFolder : style == 3 ? midiFolder : plainFolder;
        g.drawImageWithin (getFolderIcon (which), iconArea.getX(), iconArea.getY(), iconArea.getWidth(), iconArea.getHeight(), placement);
    }
    else if (icon != nullptr && icon->isValid())
    {
        g.drawImageWithin (*icon, iconArea.getX(), iconArea.getY(), iconArea.getWidth(), iconArea.getHeight(), placement);
    }
    else if (auto* d = getDefaultDocumentFileImage())
    {
        // Drawn only when the file has no valid icon of its own and a default document image
        // exists.
        d->drawWithin (g, iconArea.toFloat(), placement, 1.0f);
    }

    const auto textColourId = juce::DirectoryContentsDisplayComponent::textColourId;
    g.setColour (display != nullptr ? display->findColour (textColourId) : findColour (textColourId));
    g.setFont (regularFont.withHeight (0.5f * (float) height));

    // Wide file rows split into name, size and time columns at 70% and 80% of the width; width 600
    // and height 24 give name 36..420, size 420..472 and time 480..592, each right column ending 8
    // px short.
    if (width > 450 && ! isDirectory)
    {
        const auto s = juce::roundToInt (0.7f * (float) width);
        const auto t = juce::roundToInt (0.8f * (float) width);
        g.drawFittedText (filename, x, 0, s - x, height, juce::Justification::centredLeft, 1);

        // Size and time use a fixed dark grey at 0.3 of the row height rather than the display's
        // text colour.
        g.setColour (juce::Colour (0xff555555));
        g.setFont (regularFont.withHeight (0.3f * (float) height));
        g.drawFittedText (fileSizeDescription, s, 0, t - s - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, t, 0, width - t - 8, height, juce::Justification::centredRight, 1);
    }
    else
    {
        g.drawFittedText (filename, x, 0, width - x, height, juce::Justification::centredLeft, 1);
    }
}

void HalvexLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    // The grip contrasts with the bar background; hovering brightens it, but not while a drag is
    // under way.
    auto colour = findColour (colourIds::barBackground).contrasting (0.3f);
    if (isMouseOver && ! isMouseDragging)
        colour = colour.brighter (0.4f);

    g.setColour (colour);
    const auto fw = (float) w, fh = (float) h;
    // Four diagonals from the bottom edge to the right edge, starting 0, 30, 60 and 90% along; the
    // extra pixel past each edge lets the strokes reach the corner.
    for (const auto k : { 0.0f, 0.3f, 0.6f, 0.9f })
        g.drawLine (k * fw, fh + 1.0f, fw + 1.0f, k * fh, 1.0f);
}

juce::CaretComponent* HalvexLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The caller takes ownership of the returned caret.
    return new MyCaretComponent (keyFocusOwner);
}

juce::Button* HalvexLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // Shapes are drawn in a unit square; the button scales them to its size when painting.
    juce::Path shape, toggled;
    const auto cross = 0.15f;

    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        // Minimise is a bar across the bottom fifth.
        shape.addRectangle (0.0f, 0.8f, 1.0f, 0.2f);
        return new HalvexLookAndFeel_DocumentWindowButton ("minimise", juce::Colour (0xffaa8811), shape, shape);
    }

    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        shape.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
        shape.addRectangle (0.15f, 0.3f, 0.7f, 0.55f);
        // Even-odd filling turns each inner rectangle into a hole, giving an outlined frame; the
        // toggled shape is a smaller frame in the lower-left.
        shape.setUsingNonZeroWinding (false);
        toggled.addRectangle (0.0f, 0.3f, 0.7f, 0.7f);
        toggled.addRectangle (0.12f, 0.5f, 0.46f, 0.38f);
        toggled.setUsingNonZeroWinding (false);
        return new HalvexLookAndFeel_DocumentWindowButton ("maximise", juce::Colour (0xff119911), shape, toggled);
    }

    // Any other button type gets the close cross: two diagonal strokes 0.15 wide.
    shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, cross);
    shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, cross);
    return new HalvexLookAndFeel_DocumentWindowButton ("close", juce::Colour (0xffdd1100), shape, shape);
}

void HalvexLookAndFeel::layoutHeader (PluginHeaderComponent& header, juce::Component* const* parts)
{
    auto* editor = header.findParentComponentOfClass<PluginEditor>();
    // Without an editor ancestor the header assumes landscape; a square editor counts as portrait.
    const bool landscape = editor == nullptr || editor->getWidth() > editor->getHeight();
    const auto layout = PluginHeaderComponent::computeLayout (header.getWidth(), header.getHeight(), landscape);
    // parts must hold numParts non-null components in the order computeLayout returns their
    // bounds.
    for (int i = 0; i < PluginHeaderComponent::numParts; ++i)
        parts[i]->setBounds (layout.parts[i]);
}

// The logos: the maker's mark on the left (two interlocking rings), the product's wave on the
// right. Drawn as paths so they scale with the bar.
juce::Path HalvexLookAndFeel::getHeaderLogoPath (bool left)
{
    juce::Path p;
    if (left)
    {
        // Two 10-unit discs overlapping by 3 units, each with a 6-unit disc inside; the even-odd
        // rule leaves any area covered an even number of times empty, such as each inner disc.
        p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
        p.addEllipse (2.0f, 2.0f, 6.0f, 6.0f);
        p.addEllipse (7.0f, 0.0f, 10.0f, 10.0f);
        p.addEllipse (9.0f, 2.0f, 6.0f, 6.0f);
        p.setUsingNonZeroWinding (false);
        return p;
    }

    juce::Path wave;
    wave.startNewSubPath (0.0f, 5.0f);
    // Sixty-four points at 0.5-unit steps (x from 0.5 to 32) around y = 5, a 0.6-per-unit sine
    // under a slower sine envelope of amplitude 4, then stroked 1.2 wide into an outline that can
    // be filled.
    for (int i = 1; i <= 64; ++i)
    {
        const float x = (float) i * 0.5f;
        wave.lineTo (x, 5.0f + 4.0f * std::sin (x * 0.6f) * std::sin (x * 0.1f));
    }
    juce::PathStrokeType (1.2f).createStrokedPath (p, wave);
    return p;
}

// The message label keeps its own plain look-and-feel; the layout is the dialog's formula.
void HalvexLookAndFeel::layoutConfirmDialog (ConfirmDialogComponent& dialog, juce::Label&, juce::TextButton&, juce::TextButton&)
{
    dialog.applyDefaultLayout();
}

void HalvexLookAndFeel::drawFilledPathButton (juce::Graphics& g, FilledPathButton& button, bool isMouseOver, bool isButtonDown)
{
    // Draws at normal scale with no rotation; other callers can pass their own scale and rotation
    // to drawFilledPathButtonIcon.
    drawFilledPathButtonIcon (g, button, isMouseOver, isButtonDown, 1.0f, 0.0f);
}

void HalvexLookAndFeel::drawFilledPathButtonIcon (juce::Graphics& g, FilledPathButton& button, bool isMouseOver, bool isButtonDown,
                                                  float scale, float rotation)
{
    g.fillAll (button.getBackgroundColour (isMouseOver, isButtonDown));

    auto path = button.getPath();
    // Order matters: the button's own transform first, then fit into the 10%-inset area, then
    // rotate and scale about that area's centre so the icon stays centred.
    path.applyTransform (button.getTransform());
    const auto area = button.getLocalBounds().toFloat().reduced (0.1f * (float) button.getWidth(), 0.1f * (float) button.getHeight());
    path.applyTransform (path.getTransformToScaleToFit (area, true));
    const auto centre = area.getCentre();
    path.applyTransform (juce::AffineTransform::rotation (rotation, centre.x, centre.y).scaled (scale, scale, centre.x, centre.y));

    const auto on = button.getToggleState();
    // Toggled buttons use the on colour; otherwise, unless usesFrozenAccent applies, the id is
    // stateColourId plus 1 for hover and 2 for pressed, so hovered and pressed reads stateColourId
    // + 3 and the four state ids must be consecutive.
    auto fill = on ? button.findColour (FilledPathButton::onColourId)
                : usesFrozenAccent (button)
                    ? findColour (colourIds::frozenAccent)
                    : button.findColour (FilledPathButton::stateColourId + (isMouseOver ? 1 : 0) + (isButtonDown ? 2 : 0));
    g.setColour (fill);
    g.fillPath (path);
    // The outline is stroked at hairline width over the fill, in the on or off outline colour.
    g.setColour (button.findColour (on ? FilledPathButton::outlineOnColourId : FilledPathButton::outlineColourId));
    g.strokePath (path, juce::PathStrokeType (getHairline()));
}

void HalvexLookAndFeel::paintBarBackground (juce::Graphics& g, juce::Component& bar, bool separatorAtTop)
{
    g.fillAll (bar.findColour (colourIds::barBackground));

    auto line = bar.findColour (colourIds::barSeparator);
    // A transparent separator colour draws no line at all.
    if (line.isTransparent())
        return;

    // Disabled bars draw the separator at half alpha.
    if (! bar.isEnabled())
        line = line.withMultipliedAlpha (0.5f);

    // A strip of hairline thickness starting at y: one crisp pixel row, or half a row on a
    // hi-res display (the bottom half of the last row for the header).
    const auto y = separatorAtTop ? 0.0f : (float) bar.getHeight() - 1.0f + (hiRes ? 0.5f : 0.0f);
    g.setColour (line);
    g.fillRect (juce::Rectangle<float> (0.0f, y, (float) bar.getWidth(), getHairline()));
}

juce::Path HalvexLookAndFeel::getHeaderIconPath (int type)
{
    juce::Path p;

    // Both arrows start as a right-pointing triangle in a 10 by 12 box; previous is turned half a
    // turn about its centre (5, 6) to point left.
    if (type == nextPresetButton || type == previousPresetButton)
    {
        p.addTriangle (0.0f, 0.0f, 10.0f, 6.0f, 0.0f, 12.0f);
        if (type == previousPresetButton)
            p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi, 5.0f, 6.0f));
        return p;
    }

    if (type == undoButton || type == redoButton)
    {
        // A hooked arrow: a half-ring turning back, with its head at the open end.
        juce::Path arc;
        // A half circle of radius 5 about (7, 8), stroked 2.2 wide, with the triangle as the head
        // near its top; redo mirrors undo about x = 7.
        arc.addCentredArc (7.0f, 8.0f, 5.0f, 5.0f, 0.0f, 0.0f, juce::MathConstants<float>::pi, true);
        juce::PathStrokeType (2.2f).createStrokedPath (p, arc);
        p.addTriangle (7.5f, -0.5f, 7.5f, 6.5f, 3.0f, 3.0f);
        if (type == redoButton)
            p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, 7.0f, 0.0f));
        return p;
    }

    // Other types return an empty path, which createHeaderButton turns into no button.
    return p;
}

juce::Path HalvexLookAndFeel::getFooterIconPath (int icon)
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    juce::Path p;

    if (icon == midiIcon)
    {
        // A five-pin socket seen from the front: a ring, the pins on its lower arc, a key notch.
        juce::Path ring;
        ring.addEllipse (1.0f, 1.0f, 18.0f, 18.0f);
        juce::PathStrokeType (2.0f).createStrokedPath (p, ring);
        for (int i = 0; i < 5; ++i)
        {
            // Five pins 45 degrees apart, from 225 to 405 degrees, 5.5 units from the centre (10,
            // 10); each is a 2.6-unit dot centred on its point.
            const auto angle = pi * (0.75f + 0.25f * (float) i) + pi * 0.5f;
            p.addEllipse (10.0f + 5.5f * std::cos (angle) - 1.3f, 10.0f + 5.5f * std::sin (angle) - 1.3f, 2.6f, 2.6f);
        }
        p.addRectangle (8.8f, 2.8f, 2.4f, 2.4f);
        return p;
    }

    if (icon == freezerIcon)
    {
        // Three crossed strokes, each with a chevron near both ends.
        juce::Path lines;
        // Three copies of one arm turned by 0, 60 and 120 degrees about (10, 10); the chevrons at
        // y 4.5 and 15.5 have their tips toward the nearer end of the stroke.
        for (int i = 0; i < 3; ++i)
        {
            juce::Path arm;
            arm.startNewSubPath (10.0f, 1.0f);
            arm.lineTo (10.0f, 19.0f);
            for (const float y : { 4.5f, 15.5f })
            {
                const float dir = y < 10.0f ? -1.0f : 1.0f;
                arm.startNewSubPath (7.0f, y - 3.0f * dir);
                arm.lineTo (10.0f, y);
                arm.lineTo (13.0f, y - 3.0f * dir);
            }
            arm.applyTransform (juce::AffineTransform::rotation ((float) i * pi / 3.0f, 10.0f, 10.0f));
            lines.addPath (arm);
        }
        // Stroking with rounded joints and caps turns the lines into an outline that can be
        // filled.
        juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, lines);
        return p;
    }

    if (icon == preferencesIcon)
    {
        // A gear: eight teeth around a ring with a hole.
        p.addStar ({ 10.0f, 10.0f }, 8, 7.0f, 9.8f, pi / 8.0f);
        p.addEllipse (6.5f, 6.5f, 7.0f, 7.0f);
        p.setUsingNonZeroWinding (false);
        return p;
    }

    return p;
}

std::unique_ptr<AnimatedDrawableButton> HalvexLookAndFeel::createHeaderButton (int type)
{
    const auto path = getHeaderIconPath (type);
    // Types without a shape give no button, so callers must check for nullptr.
    if (path.isEmpty())
        return nullptr;

    // Preset arrows use their own colour and undo and redo the general bar icon colour; all share
    // the hover and accent colours.
    const auto normal =
        findColour (type == nextPresetButton || type == previousPresetButton ? colourIds::headerArrowIcon : colourIds::barIcon);
    return createPathButton (path, normal, findColour (colourIds::headerIconOver), findColour (colourIds::barAccent));
}

} // namespace halvex

//==============================================================================
namespace halvex
{

void HalvexLookAndFeel::layoutPresetsFreezer (PresetsFreezerComponent& panel) { panel.applyDefaultLayout(); }

void HalvexLookAndFeel::drawPresetsFreezerBackground (juce::Graphics& g, PresetsFreezerComponent& panel)
{
    // The panel paints itself, given this look-and-feel's hairline width.
    panel.paintDefaultBackground (g, getHairline());
}

int HalvexLookAndFeel::getButtonsListBoxPreferredRowHeight (ButtonsListBox& list) { return list.getPreferredRowHeight(); }

void HalvexLookAndFeel::drawButtonsListBoxRow (juce::Graphics& g, ButtonsListBox& list, juce::Button& row, bool selected, bool isMouseOver,
                                               bool isButtonDown)
{
    const auto area = row.getLocalBounds().toFloat();
    const auto h = area.getHeight();

    // Selected rows are tinted with the list's window accent at half alpha.
    if (selected)
        g.fillAll (list.findColour (colourIds::windowAccent).withMultipliedAlpha (0.5f));

    auto hover = isMouseOver && row.isEnabled() ? 1.0f : 0.0f;
    // A running animator supplies the hover amount so the tint fades; without one it jumps between
    // 0 and 1 with the mouse.
    if (auto* animator = GenericComponentAnimator::find (row); animator != nullptr && animator->isAnimating())
        hover = animator->getHoverProgress();
    // At most a 6% black wash at full hover.
    if (hover > 0.0f)
        g.fillAll (juce::Colours::black.withAlpha (0.06f * hover));

    // The tick box is 60% of the row height, rounded and at least 1, inset 0.3 h and vertically
    // centred: a 20 px row gives a 12 px box at (6, 4) and text from x = 24.
    const auto box = juce::jmax (1.0f, std::round (0.6f * h));
    const auto boxX = 0.3f * h;
    drawTickBox (g, row, boxX, 0.5f * (h - box), box, box, selected, row.isEnabled(), isMouseOver, isButtonDown);

    const auto textX = juce::roundToInt (boxX + box + 0.3f * h);
    auto colour = list.findColour (juce::Label::textColourId);
    if (! row.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    g.setColour (colour);
    // Text is 60% of the row height, treating rows taller than 30 px as 30 (so at most 18), and
    // never below 1.
    g.setFont (regularFont.withHeight (juce::jmax (1.0f, 0.6f * juce::jmin (h, 30.0f))));
    g.drawFittedText (row.getButtonText(), textX, 0, row.getWidth() - textX - 2, row.getHeight(), juce::Justification::centredLeft, 1);
}

} // namespace halvex
