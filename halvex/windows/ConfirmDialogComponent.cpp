/*
 * Shows a centred message above two text buttons and tells every listener which button was
 * pressed. resized passes the layout to the look-and-feel when it implements
 * HalvexLookAndFeelMethods; otherwise it uses the proportional computeLayout. Colour and
 * look-and-feel changes refresh the opacity and the message colour, and a look-and-feel change
 * also lays the parts out again.
 */
#include "halvex/windows/ConfirmDialogComponent.h"

namespace halvex
{

ConfirmDialogComponent::ConfirmDialogComponent (const juce::String& text, const juce::String& firstText, const juce::String& secondText)
    : messageLookAndFeel (std::make_unique<juce::LookAndFeel_V3>()), first (firstText), second (secondText)
{
    // The label uses its own LookAndFeel_V3, owned here, which the destructor detaches before it
    // is freed.
    message.setLookAndFeel (messageLookAndFeel.get());
    message.setText (text, juce::dontSendNotification);
    message.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (message);

    for (auto* b : { &first, &second })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    updateColours();
}

ConfirmDialogComponent::~ConfirmDialogComponent() { message.setLookAndFeel (nullptr); }

int ConfirmDialogComponent::buttonHeightFor (int H) { return juce::roundToInt (0.25 * H); }

// Worked example, W=400, H=200, w1=81, w2=96: c=8, iw=384, lh=64, b=50, g=25, font 37.5. The
// message is {8,8,384,64}. x=192-101=91 and y=128-25=103, so first is {91,103,81,50} and second is
// {197,103,96,50}.
ConfirmDialogComponent::Layout ConfirmDialogComponent::computeLayout (int W, int H, int w1, int w2)
{
    Layout l;
    const int c = juce::roundToInt (0.02 * W);
    const int iw = juce::jmax (W - 2 * c, 0);
    // The height below the top margin is split into thirds, and the buttons are centred vertically
    // on the line two thirds down.
    const int lh = juce::jmax (H - c, 0) / 3;
    const int b = buttonHeightFor (H);
    const int g = (int) (0.067 * iw);

    l.buttonHeight = b;
    l.messageFontHeight = 0.75f * (float) b;
    l.message = { c, c, iw, lh };

    const int x = (int) (0.5 * iw) - juce::roundToInt ((w1 + g + w2) / 2.0);
    const int y = 2 * lh - b / 2;
    l.first = { x, y, w1, b };
    l.second = { x + w1 + g, y, w2, b };
    return l;
}

void ConfirmDialogComponent::applyDefaultLayout()
{
    const int b = buttonHeightFor (getHeight());
    // The buttons' best widths are asked for at the same height that computeLayout gives them.
    const auto l = computeLayout (getWidth(), getHeight(), first.getBestWidthForHeight (b), second.getBestWidthForHeight (b));
    message.setFont (juce::Font (l.messageFontHeight));
    message.setBounds (l.message);
    first.setBounds (l.first);
    second.setBounds (l.second);
}

void ConfirmDialogComponent::resized()
{
    if (auto* lf = dynamic_cast<HalvexLookAndFeelMethods*> (&getLookAndFeel()))
        lf->layoutConfirmDialog (*this, message, first, second);
    else
        applyDefaultLayout();
}

void ConfirmDialogComponent::paint (juce::Graphics& g) { g.fillAll (findColour (backgroundColourId)); }

void ConfirmDialogComponent::updateColours()
{
    // The component is opaque only when its background is fully opaque, so that anything
    // translucent gets painted behind it.
    setOpaque (findColour (backgroundColourId).getAlpha() == 0xff);
    message.setColour (juce::Label::textColourId, findColour (messageColourId));
}

void ConfirmDialogComponent::colourChanged()
{
    updateColours();
    repaint();
}

void ConfirmDialogComponent::lookAndFeelChanged()
{
    updateColours();
    resized();
}

void ConfirmDialogComponent::buttonClicked (juce::Button* b)
{
    const bool isFirst = b == &first;
    // The checker stops the remaining listeners from being called if one of them deletes the
    // dialog.
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this, isFirst] (Listener& l) { l.confirmDialogAnswered (*this, isFirst); });
}

} // namespace halvex
