/*
 * Shows the tooltip of whatever component is under the mouse inside the footer, rather than in a
 * floating window. Each timer tick reads the main mouse source and passes the component under it
 * to updateFromComponent. That method asks findTooltipFor for the text and calls updateText only
 * when the text or the component changed. updateText turns "**" markers into bold runs through
 * appendMarkedUp, and paint lays the result out in the area from getTextArea.
 */
#include "halvex/editor/TooltipDisplayComponent.h"

namespace halvex
{

// Runs the colour hook once so the opacity flag and the default text are set up before the first
// paint.
TooltipDisplayComponent::TooltipDisplayComponent() { colourChanged(); }

// Stops the timer first so no poll runs while the members it reads are being destroyed.
TooltipDisplayComponent::~TooltipDisplayComponent() { stopTimer(); }

void TooltipDisplayComponent::setDefaultText (const juce::String& text)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (defaultText == text)
        return;
    defaultText = text;
    // A new default is visible only while no tooltip is shown, so the rebuild is skipped
    // otherwise; updateText picks the default up later, once the tooltip clears.
    if (shownText.isEmpty())
        updateText();
}

void TooltipDisplayComponent::timerCallback()
{
    // Touch input has no hover, so a touch source counts as no component under the mouse, which
    // clears any tooltip shown.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    updateFromComponent (source.isTouch() ? nullptr : source.getComponentUnderMouse());
}

juce::String TooltipDisplayComponent::findTooltipFor (juce::Component* c) const
{
    // isEnabled is false when any ancestor is disabled too.
    if (c == nullptr || ! c->isEnabled())
        return {};

    // An app in the background shows no tooltips; the check is skipped when the hook has been
    // cleared to null.
    if (isHostInForeground != nullptr && ! isHostInForeground())
        return {};

    auto* client = dynamic_cast<juce::TooltipClient*> (c);
    if (client == nullptr)
        return {};

    // While a modal component is up, only it, its descendants and the components it lets events
    // through to keep their tooltips.
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        if (! (modal == c || modal->isParentOf (c) || modal->canModalEventBeSentToComponent (c)))
            return {};

    return client->getTooltip();
}

void TooltipDisplayComponent::updateFromComponent (juce::Component* c)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto text = findTooltipFor (c);

    // Only a change of text or of component leads to a rebuild. Staying on one component returns
    // early. Moving between two buttons with the same tip changes only the component and still
    // rebuilds.
    if (text != lastTipRead)
    {
        lastTipRead = text;
        lastComponent = c;
    }
    else
    {
        const bool sameComponent = c == lastComponent;
        lastComponent = c;
        if (sameComponent)
            return;
    }

    // Empty text while a tooltip is shown clears it back to the default; empty text with nothing
    // shown rebuilds nothing.
    if (text.isNotEmpty())
    {
        shownText = text;
        updateText();
    }
    else if (shownText.isNotEmpty())
    {
        shownText.clear();
        updateText();
    }
}

void TooltipDisplayComponent::appendMarkedUp (juce::AttributedString& out, const juce::String& text, const juce::Font& normalFont,
                                              juce::Colour normal, juce::Colour bold)
{
    // Empty pieces, such as the one before a leading marker, add no run.
    auto add = [&] (const juce::String& piece, bool isBold)
    {
        if (piece.isNotEmpty())
            out.append (piece, isBold ? normalFont.boldened() : normalFont, isBold ? bold : normal);
    };

    const juce::String marker ("**");
    int start = 0;
    bool isBold = false;

    // "a **b** c" gives "a " normal, "b" bold and " c" normal; with an odd marker count, as in
    // "x**y", the last piece is still normal because it is always added with false.
    for (int next = text.indexOf (marker); next >= 0; next = text.indexOf (start, marker))
    {
        add (text.substring (start, next), isBold);
        isBold = ! isBold;
        start = next + marker.length();
    }

    add (text.substring (start), false);
}

void TooltipDisplayComponent::updateText()
{
    ++textUpdates;
    attributed.clear();
    // The font follows the component height (40 pixels high gives 18-pixel text), which is why
    // resized rebuilds the text.
    font = font.withHeight (0.45f * (float) getHeight());

    if (shownText.isEmpty())
    {
        if (defaultText.isNotEmpty())
            attributed.append (defaultText, font, findColour (defaultTextColourId));
    }
    else
        appendMarkedUp (attributed, shownText, font, findColour (normalTextColourId), findColour (boldTextColourId));

    repaint();
}

juce::Rectangle<int> TooltipDisplayComponent::getTextArea() const
{
    // The margin is a third of the height but never more than the width: 300 x 30 gives a 10-pixel
    // margin and a text area from x 10 to x 300.
    const int m = juce::jmin (getWidth(), getHeight() / 3);
    return { m, 0, getWidth() - m, getHeight() };
}

void TooltipDisplayComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    const auto area = getTextArea();
    // Nothing is laid out when there is no text or the repainted region misses the text area; the
    // background is filled either way.
    if (attributed.getText().isEmpty() || ! g.getClipBounds().intersects (area))
        return;

    attributed.setJustification (justification);
    juce::TextLayout layout;
    layout.createLayout (attributed, (float) area.getWidth());
    layout.draw (g, area.toFloat());
}

void TooltipDisplayComponent::colourChanged()
{
    // Claims opacity only for a fully opaque background, so a translucent one lets the parent
    // paint underneath; the rebuild then picks up the new text colours.
    setOpaque (findColour (backgroundColourId).getAlpha() == 0xff);
    updateText();
}

} // namespace halvex
