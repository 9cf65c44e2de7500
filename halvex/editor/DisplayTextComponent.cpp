/*
 * Shows a read-only multi-line TextEditor inset one pixel inside a rounded frame that this
 * component paints itself. The component's own colour ids are passed on to the editor when it is
 * built and whenever the colours or the look-and-feel change.
 */
#include "halvex/editor/DisplayTextComponent.h"

#include "halvex/lookandfeel/HalvexLookAndFeel.h"

namespace halvex
{

DisplayTextComponent::DisplayTextComponent()
{
    editor.setMultiLine (true);
    editor.setReadOnly (true);
    addAndMakeVisible (editor);
    // Called once at construction so the editor takes this component's colours from the start.
    colourChanged();
}

// The one-pixel inset keeps the frame visible around the editor. jmax stops the size going
// negative when the component is less than 2 pixels wide or tall.
void DisplayTextComponent::resized() { editor.setBounds (1, 1, juce::jmax (getWidth() - 2, 0), juce::jmax (getHeight() - 2, 0)); }

void DisplayTextComponent::paint (juce::Graphics& g)
{
    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) juce::jmax (getWidth() - 1, 0), (float) juce::jmax (getHeight() - 1, 0), 2.0f);

    g.setColour (findColour (juce::TextEditor::outlineColourId));
    // The Halvex look-and-feel supplies the hairline width and inset. Any other look-and-feel gets
    // a plain one-pixel rectangle.
    if (auto* lf = dynamic_cast<HalvexLookAndFeel*> (&getLookAndFeel()))
    {
        const auto inset = lf->getHairlineInset();
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (inset), 2.0f, lf->getHairline());
    }
    else
    {
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f), 1.0f);
    }
}

void DisplayTextComponent::colourChanged()
{
    editor.setColour (juce::TextEditor::backgroundColourId, findColour (backgroundColourId));
    editor.setColour (juce::TextEditor::textColourId, findColour (textColourId));
    // The text colour id only affects text added later, so the existing text is recoloured here
    // too.
    editor.applyColourToAllText (findColour (textColourId));
}

void DisplayTextComponent::lookAndFeelChanged() { colourChanged(); }

} // namespace halvex
