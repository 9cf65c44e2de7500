#pragma once

#include "plugin/lookandfeel/VelmoraLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** PLACEHOLDER until the decorative strip (VuvorozezHeaderComponent) lands: the same seam,
    a change broadcaster whose message opens the about overlay and a logo button the editor
    places the output-gain slider under. It fills its area with the panel background and
    shows the logo as a plain outlined box at a provisional place. */
class StripPlaceholder : public juce::Component, public juce::ChangeBroadcaster, private juce::Button::Listener
{
public:
    StripPlaceholder();
    ~StripPlaceholder() override;

    juce::Button& getLogoButton() noexcept { return logo; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override { sendChangeMessage(); }

    VelmoraLookAndFeel colours;
    juce::TextButton logo;
};
