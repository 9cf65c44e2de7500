/*
 * Holds an icon path and its transform for a button and leaves all painting to a look-and-feel
 * that implements HalvexLookAndFeelMethods.
 */
#include "halvex/editor/FilledPathButton.h"

namespace halvex
{

FilledPathButton::FilledPathButton (const juce::String& name) : juce::Button (name) {}

void FilledPathButton::setPath (const juce::Path& p, const juce::AffineTransform& t)
{
    path = p;
    transform = t;
    repaint();
}

juce::Colour FilledPathButton::getBackgroundColour (bool isMouseOver, bool isButtonDown) const
{
    if (isButtonDown)
        return findColour (stateColourId);
    return findColour (stateColourId + (isMouseOver ? 2 : 1));
}

void FilledPathButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // With any other look-and-feel the button paints nothing at all.
    if (auto* lf = dynamic_cast<HalvexLookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawFilledPathButton (g, *this, isMouseOver, isButtonDown);
}

} // namespace halvex
