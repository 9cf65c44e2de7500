#pragma once

#include "plugin/lookandfeel/VelmoraLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The about overlay: the product name, its version, the maker's web site and a line with
    the year and the maker, over the whole editor. A click anywhere hides it; a click on the
    link opens the web site first. Message thread only. */
class AboutComponent : public juce::Component
{
public:
    AboutComponent (const juce::String& productName, const juce::String& versionText);
    ~AboutComponent() override;

    static constexpr const char* webSite = "https://quarno.audio";
    static constexpr const char* webSiteText = "quarno.audio";

    /** Opens an address in the browser; tests replace it. */
    std::function<void (const juce::String&)> openInBrowser = [] (const juce::String& address)
    { juce::URL (address).launchInDefaultBrowser(); };

    juce::Label& getNameLabel() noexcept { return name; }
    juce::Label& getVersionLabel() noexcept { return version; }
    juce::Label& getLinkLabel() noexcept { return link; }
    juce::Label& getMakerLabel() noexcept { return maker; }

    const juce::Colour backgroundColour { 0xff121212 };

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void colourChanged() override { applyColours(); }

private:
    void applyColours();

    VelmoraLookAndFeel lookAndFeel;
    juce::Label name, version, link, maker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
