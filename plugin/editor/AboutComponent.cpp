/*
 * Fills four centred labels that share this overlay's look-and-feel and stacks them top to bottom
 * inside a margin, with the maker line pinned to the bottom. The labels let clicks through, so
 * mouseDown sees every click. mouseDown opens the site when the click lands in the narrowed link
 * bounds, then hides the overlay.
 */
#include "plugin/editor/AboutComponent.h"

#include <cmath>

AboutComponent::AboutComponent (const juce::String& productName, const juce::String& versionText)
{
    name.setText (productName.toUpperCase(), juce::dontSendNotification);
    version.setText (versionText, juce::dontSendNotification);
    link.setText (webSiteText, juce::dontSendNotification);
    maker.setText ("2026 Quarno", juce::dontSendNotification);

    for (auto* l : { &name, &version, &link, &maker })
    {
        l->setLookAndFeel (&lookAndFeel);
        l->setJustificationType (juce::Justification::centred);
        l->setInterceptsMouseClicks (false, false); // every click reaches the overlay
        addAndMakeVisible (l);
    }
    applyColours();
    setOpaque (true);
}

AboutComponent::~AboutComponent()
{
    // Detaches the labels from the member look-and-feel so that no label keeps pointing at it
    // during teardown.
    for (auto* l : { &name, &version, &link, &maker })
        l->setLookAndFeel (nullptr);
}

void AboutComponent::applyColours()
{
    name.setColour (juce::Label::textColourId, lookAndFeel.accentColour);
    version.setColour (juce::Label::textColourId, lookAndFeel.textColour);
    link.setColour (juce::Label::textColourId, lookAndFeel.highlightColour);
    maker.setColour (juce::Label::textColourId, lookAndFeel.textColour);
}

void AboutComponent::paint (juce::Graphics& g) { g.fillAll (backgroundColour); }

void AboutComponent::resized()
{
    const int H = getHeight(), W = getWidth();
    // Worked through for H = 600: d = 18, ih = 564, m = 56, v = 45, hb = 28 and r = 18, so the
    // maker line sits at y = 554 with height 28.
    const int d = (int) (0.03f * (float) H);
    const int ih = juce::jmax (H - 2 * d, 0), iw = juce::jmax (W - 2 * d, 0);
    const int m = (int) (0.1f * (float) ih);
    const int v = (int) (0.08f * (float) ih);
    const int hb = juce::jmin ((int) (0.05f * (float) ih), ih);
    const int r = m / 3;

    maker.setBounds (d, d + ih - hb, iw, hb);

    // Continuing H = 600: u = 123 and rest = 413, so the name sits at y = 141 with height 168 and
    // rest drops to 245.
    const int u = juce::jmin ((int) (2.2f * (float) m), ih - hb);
    int rest = ih - hb - u;

    const int n = juce::jmin (3 * m, rest);
    name.setBounds (d, d + u, iw, n);
    rest -= n;

    // The version starts r pixels above the name's bottom edge, so the two boxes overlap. With H =
    // 600 that gives y = 291.
    const int versionY = d + u + n - r;
    const int h2 = juce::jmin (v, rest);
    version.setBounds (d, versionY, iw, h2);
    rest -= h2;

    const int g1 = juce::jmin (r, rest);
    const int g2 = juce::jmin (r, rest - g1);
    // Each gap and height is capped by what is left, so a small component shrinks the link instead
    // of pushing it past the maker line. With H = 600 the link sits at y = 372 with height 45.
    link.setBounds (d, versionY + h2 + g1 + g2, iw, juce::jmin (v, rest - g1 - g2));

    // Only a click near the text counts as a click on the link.
    const auto textWidth = (int) std::ceil (lookAndFeel.getLabelFont (link).getStringWidthFloat (link.getText()));
    link.setBounds (link.getBounds().withSizeKeepingCentre (juce::roundToInt (1.2 * textWidth), link.getHeight()));
}

void AboutComponent::mouseDown (const juce::MouseEvent& e)
{
    // openInBrowser is tested first because it can be replaced with an empty function.
    if (link.getBounds().contains (e.getPosition()) && openInBrowser)
        openInBrowser (webSite);

    // Any click hides the overlay, including one that opened the link.
    setVisible (false);
}
