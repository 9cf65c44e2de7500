#pragma once

#include "halvex/editor/PluginEditor.h"
#include "plugin/editor/AboutComponent.h"
#include "plugin/editor/StripPlaceholder.h"
#include "plugin/lookandfeel/VelmoraHeaderLookAndFeel.h"
#include "plugin/lookandfeel/VelmoraLookAndFeel.h"

class VelmoraProcessor;

/** The product editor: the decorative strip, the main panel and the output-gain slider
    between the framework's header and footer bars, and the about overlay the strip's logo
    opens. Message thread only. */
class VelmoraEditor : public halvex::PluginEditor, private juce::Slider::Listener, private juce::ChangeListener
{
public:
    explicit VelmoraEditor (VelmoraProcessor&);
    ~VelmoraEditor() override;

    juce::String getReleaseNotesUrl() override;
    juce::String getProductPageUrl() override;
    SizeLimits getSizeLimits() override { return { 250, 180, 1500, 800 }; }
    double getAspectRatio() override { return 3.0; }

    void resized() override;

    /** "Output gain: +1.50 dB": two decimals, a plus sign above zero. */
    static juce::String outputGainTooltip (double dB);

    AboutComponent& getAbout() noexcept { return about; }
    StripPlaceholder& getStrip() noexcept { return strip; }
    juce::Component& getMainPanel() noexcept { return *mainPanel; }
    juce::Slider& getOutputGain() noexcept { return *outputGain; }
    VelmoraHeaderLookAndFeel& getProductHeaderLookAndFeel() noexcept { return productHeaderLookAndFeel; }

private:
    void sliderValueChanged (juce::Slider*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::SharedResourcePointer<VelmoraLookAndFeel> velmoraLookAndFeel;
    VelmoraProcessor& processor;
    AboutComponent about;
    VelmoraHeaderLookAndFeel productHeaderLookAndFeel;
    StripPlaceholder strip;
    // PLACEHOLDERS until the main panel and the widgets land: an empty panel, and a plain
    // slider that shows the output gain without attachment (it changes nothing).
    std::unique_ptr<juce::Component> mainPanel;
    std::unique_ptr<juce::Slider> outputGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraEditor)
};
