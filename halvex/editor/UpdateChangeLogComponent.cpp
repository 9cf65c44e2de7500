/*
 * Draws a dimming overlay with a rounded panel holding a title, the change log and two buttons,
 * all laid out from fractions of the overlay's own size. The text box colours are derived from the
 * panel colour and reapplied whenever the colours or the look-and-feel change. Either button tells
 * the listeners that the notice is done. The download button first hands the stored page address
 * to openInBrowser.
 */
#include "halvex/editor/UpdateChangeLogComponent.h"

#include "halvex/lookandfeel/HalvexColourIds.h"

namespace halvex
{

UpdateChangeLogComponent::UpdateChangeLogComponent() : downloadButton (TRANS ("proceed to download page")), closeButton (TRANS ("close"))
{
    title.setText (TRANS ("A new version is available") + ":", juce::dontSendNotification);
    for (auto* c : std::initializer_list<juce::Component*> { &title, &text, &downloadButton, &closeButton })
        addAndMakeVisible (c);

    downloadButton.addListener (this);
    closeButton.addListener (this);
    applyTextColours();
}

UpdateChangeLogComponent::~UpdateChangeLogComponent()
{
    downloadButton.removeListener (this);
    closeButton.removeListener (this);
}

void UpdateChangeLogComponent::setChangeLog (const juce::String& changeLog) { text.getTextEditor().setText (changeLog, false); }

juce::Rectangle<int> UpdateChangeLogComponent::getPanelBounds() const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Each edge is truncated separately: a 1000 x 500 overlay gives a panel at (220, 125) sized
    // 560 x 250.
    return { (int) (panelX * w), (int) (panelY * h), (int) (panelW * w), (int) (panelH * h) };
}

void UpdateChangeLogComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x66));

    const auto panel = getPanelBounds();
    g.setColour (findColour (colourIds::updateNoticePanel));
    // The corner radius is 2 percent of the panel height, truncated to whole pixels: 5 for a
    // 250-pixel panel.
    g.fillRoundedRectangle (panel.toFloat(), (float) (int) (0.02f * (float) panel.getHeight()));
}

void UpdateChangeLogComponent::resized()
{
    const auto panel = getPanelBounds();
    const int pw = panel.getWidth(), ph = panel.getHeight();
    // A 560 x 250 panel gives a margin of 12, leaving 536 x 226. r is then 27, so the title takes
    // 27, the gap 9, the buttons 27 and the change log the remaining 163. Each jmin keeps the rows
    // from overrunning a very short panel.
    const int m = juce::jmin ((int) (0.05f * (float) pw), (int) (0.05f * (float) ph));
    const int iw = juce::jmax (pw - 2 * m, 0), ih = juce::jmax (ph - 2 * m, 0);
    const int x = panel.getX() + m, y = panel.getY() + m;
    const int r = (int) (0.12f * (float) ih);

    const int titleH = juce::jmin (r, ih);
    title.setBounds (x, y, iw, titleH);
    int rest = ih - titleH;
    const int gap = juce::jmin (r / 3, rest);
    rest -= gap;
    const int buttonsH = juce::jmin (r, rest);
    rest -= buttonsH;

    const int buttonsY = y + ih - buttonsH;
    // changeWidthToFitText also sets the height, which setBounds then replaces with buttonsH. The
    // close button sits at the right edge and the download button r pixels to its left.
    closeButton.changeWidthToFitText (r);
    closeButton.setBounds (x + iw - closeButton.getWidth(), buttonsY, closeButton.getWidth(), buttonsH);
    downloadButton.changeWidthToFitText (r);
    const int downloadRight = x + iw - closeButton.getWidth() - r;
    downloadButton.setBounds (downloadRight - downloadButton.getWidth(), buttonsY, downloadButton.getWidth(), buttonsH);

    text.setBounds (x, y + titleH + gap, iw, rest);
    // The clamp keeps the font height positive when r is 0 in a tiny component.
    text.getTextEditor().applyFontToAllText (juce::Font (juce::jlimit (0.1f, 10000.0f, 0.5f * (float) r)));
}

void UpdateChangeLogComponent::applyTextColours()
{
    const auto panel = findColour (colourIds::updateNoticePanel);
    // These colours are stored on the text component itself, so they must be set again after any
    // colour or look-and-feel change.
    text.setColour (DisplayTextComponent::backgroundColourId, panel.darker (0.1f));
    text.setColour (DisplayTextComponent::textColourId, panel.contrasting (0.8f));
}

void UpdateChangeLogComponent::colourChanged() { applyTextColours(); }

void UpdateChangeLogComponent::lookAndFeelChanged() { applyTextColours(); }

void UpdateChangeLogComponent::buttonClicked (juce::Button* b)
{
    // The page opens only when an address was given and a launcher is set; the listeners hear
    // changeLogClosed for both buttons, after any browser call.
    if (b == &downloadButton && downloadPage.isNotEmpty() && openInBrowser)
        openInBrowser (downloadPage);

    listeners.call ([] (Listener& l) { l.changeLogClosed(); });
}

} // namespace halvex
