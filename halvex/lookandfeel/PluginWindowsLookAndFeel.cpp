/*
 * Restyles the secondary windows on top of the flat look-and-feel. The constructor overrides
 * palette entries, and windows and text editors are drawn as rounded rectangles. Toggle buttons
 * size their tick box, gap and text from the button height alone. Tick boxes, fills and outlines
 * read the window accent and the hairline helpers, so they follow the palette and the hiRes flag.
 */
#include "halvex/lookandfeel/PluginWindowsLookAndFeel.h"

#include "halvex/lookandfeel/HalvexColourIds.h"

namespace halvex
{

PluginWindowsLookAndFeel::PluginWindowsLookAndFeel()
{
    using namespace juce;
    // Read before any colour is set here, so the accent is whatever the base classes' palette
    // holds.
    const auto accent = findColour (colourIds::windowAccent);
    const Colour lightGrey (0xffd3d3d3);

    setColour (Label::textColourId, Colours::black);
    setColour (TextButton::textColourOffId, Colours::white);
    setColour (TextButton::textColourOnId, Colours::white);
    // Darkened from the base button colour, which must already be set when this runs.
    setColour (TextButton::buttonColourId, findColour (TextButton::buttonColourId).darker (0.4f));
    setColour (TextEditor::focusedOutlineColourId, accent);
    setColour (TextEditor::highlightColourId, accent);
    setColour (TreeView::selectedItemBackgroundColourId, accent);
    setColour (TextEditor::backgroundColourId, lightGrey.brighter (0.5f));
    setColour (TreeView::backgroundColourId, lightGrey.brighter (0.5f));
    // Fully transparent, so whatever sits behind a list box shows through.
    setColour (ListBox::backgroundColourId, Colours::white.withAlpha (0.0f));
    setColour (colourIds::presetsTable, lightGrey);
    setColour (colourIds::freezerPanel, lightGrey);
    setColour (PopupMenu::highlightedTextColourId, Colours::black);
    setColour (ComboBox::arrowColourId, Colours::black);
    setColour (CaretComponent::caretColourId, Colour (0xff808080));
}

void PluginWindowsLookAndFeel::fillResizableWindowBackground (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                                              juce::ResizableWindow& window)
{
    g.setColour (window.findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
}

void PluginWindowsLookAndFeel::drawResizableWindowBorder (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                                          juce::ResizableWindow& window)
{
    // The window's outline: its background made contrasting.
    g.setColour (window.findColour (juce::ResizableWindow::backgroundColourId).contrasting (0.5f));
    // A one-pixel outline half a pixel in, then a grey hairline drawn over it: with hiRes on it is
    // 0.5 thick and inset 0.25, otherwise 1 thick and inset 0.5.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f, 4.0f, 1.0f);

    g.setColour (juce::Colour (0xff808080));
    g.drawRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h).reduced (getHairlineInset()), 4.0f, getHairline());
}

juce::Font PluginWindowsLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Three quarters of the button height: a 24-pixel button gets an 18-pixel font.
    return regularFont.withHeight (0.75f * (float) buttonHeight);
}

void PluginWindowsLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    const auto h = (float) button.getHeight();
    const auto w = 0.75f * h;
    // For a 24-pixel button, w = 18 and the tick box side b = round(16.2) = 16, placed at x = 6
    // and y = (24 − 16) / 2 = 4.
    const auto b = (float) juce::roundToInt (0.9f * w);

    drawTickBox (g, button, w / 3.0f, (h - b) * 0.5f, b, b, button.getToggleState(), button.isEnabled(), isHighlighted, isDown);

    // The text starts at b plus half of w, which is round(16 + 9) = 25 for the same button, and
    // keeps 2 pixels clear on the right.
    const auto textX = juce::roundToInt (b + (float) juce::roundToInt (0.5f * w));
    auto colour = button.findColour (juce::ToggleButton::textColourId);
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    g.setColour (colour);
    g.setFont (regularFont.withHeight (w));
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(), juce::Justification::centredLeft,
                      10);
}

void PluginWindowsLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                                            bool isEnabled, bool isHighlighted, bool)
{
    // A light grey box edged in the window accent, with a black tick.
    const juce::Rectangle<float> box (x, y, w, h);
    // A disabled box draws its fill, edge and tick at half alpha.
    const auto alpha = isEnabled ? 1.0f : 0.5f;
    g.setColour (juce::Colour (0xffd3d3d3).withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (findColour (colourIds::windowAccent).withMultipliedAlpha (alpha));
    g.drawRoundedRectangle (box.reduced (0.5f), 2.0f, isHighlighted ? 2.0f : 1.0f);

    if (ticked)
    {
        const auto tick = getTickShape (0.75f);
        g.setColour (juce::Colours::black.withMultipliedAlpha (alpha));
        // Stretched rather than kept in proportion into the box inset by a fifth on each side, so
        // a 16-pixel box leaves a 9.6-pixel square.
        g.fillPath (tick, tick.getTransformToScaleToFit (box.reduced (w / 5.0f, h / 5.0f), false));
    }
}

void PluginWindowsLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);
}

void PluginWindowsLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor gets no outline at all.
    if (! editor.isEnabled())
        return;

    // A read-only editor keeps the plain outline even when it has focus, and focus on a child of
    // the editor counts too.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (getHairlineInset()), 3.0f,
                            getHairline());
}

} // namespace halvex
