#pragma once

#include "plugin/lookandfeel/VelmoraLookAndFeel.h"

/** Three horizontal colour bands. Message thread only. */
class ThreeBandsComponent : public juce::Component
{
public:
    ThreeBandsComponent();

    /** In the component's own coordinates. */
    juce::Rectangle<int> getBandsArea() const noexcept { return bandsArea; }
    juce::Rectangle<int> getBand (int i) const noexcept { return bands[(size_t) i]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void enablementChanged() override { repaint(); }

private:
    std::array<juce::Rectangle<int>, 3> bands;
    juce::Rectangle<int> bandsArea;
    std::array<juce::Colour, 3> colours;
};

/** The decorative strip above the main panel: the bands, the product title and the maker's
    logo. Clicking the title or the logo sends a change message (the editor shows the about
    overlay). Message thread only. */
class VuvorozezHeaderComponent : public juce::Component, public juce::ChangeBroadcaster, private juce::Button::Listener
{
public:
    VuvorozezHeaderComponent();
    ~VuvorozezHeaderComponent() override;

    ThreeBandsComponent& getBands() noexcept { return bandsComponent; }
    juce::Label& getTitle() noexcept { return mainLabel; }
    juce::Label& getTitleShadow() noexcept { return shadowLabel; }
    juce::Label& getTitleLight() noexcept { return lightLabel; }
    juce::Button& getTitleButton() noexcept { return titleButton; }
    juce::Button& getLogoButton() noexcept { return logoButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override { sendChangeMessage(); }
    juce::Font titleFont (float height);

    VelmoraLookAndFeel colours;
    ThreeBandsComponent bandsComponent;
    juce::Label shadowLabel, lightLabel, mainLabel;
    juce::ImageButton titleButton;
    juce::DrawableButton logoButton { "logo", juce::DrawableButton::ImageStretched };
};
