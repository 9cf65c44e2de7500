/*
 * Builds one bulleted text from a list of tips for a DisplayTextComponent, and sizes its font from
 * the page height once a positive font scale is set. Both setTips and setFontScale call resized,
 * so the height is applied at once.
 */
#include "halvex/windows/TipsComponent.h"

namespace halvex
{

TipsComponent::TipsComponent() : bullet (juce::String::charToString ((juce::juce_wchar) 0x2022))
{
    setBufferedToImage (true);
    addAndMakeVisible (display);
}

void TipsComponent::setTips (const juce::StringArray& newTips)
{
    tips = newTips;
    text.clear();
    // Each tip becomes the bullet, two spaces, the tip and a blank line, so tips "a" and "b" give
    // "• a", blank line, "• b", blank line.
    for (auto& tip : tips)
        text << bullet << "  " << tip << "\n\n";

    display.getTextEditor().setText (text, false);
    resized();
}

void TipsComponent::setFontScale (float scale)
{
    fontScale = scale;
    // A placeholder height until the first layout knows the page's size.
    auto& editor = display.getTextEditor();
    editor.applyFontToAllText (editor.getFont().withHeight (0.1f));
    resized();
}

void TipsComponent::setFrameColour (juce::Colour c)
{
    display.setColour (juce::TextEditor::outlineColourId, c);
    display.setColour (DisplayTextComponent::backgroundColourId, c);
}

void TipsComponent::resized()
{
    display.setBounds (getLocalBounds());

    if (fontScale > 0.0f)
    {
        // Example: scale 0.05 on a 300-pixel page gives 15; a zero-height page still gets 0.1.
        const auto height = juce::jlimit (0.1f, 10000.0f, (float) juce::roundToInt (fontScale * (float) getHeight()));
        auto& editor = display.getTextEditor();
        editor.applyFontToAllText (editor.getFont().withHeight (height));
    }
}

} // namespace halvex
