#pragma once

#include "halvex/editor/PluginEditor.h"
#include "plugin/editor/AboutComponent.h"
#include "plugin/editor/VelmoraMainComponent.h"
#include "plugin/editor/VelmoraWidgets.h"
#include "plugin/editor/VuvorozezHeaderComponent.h"
#include "plugin/lookandfeel/VelmoraHeaderLookAndFeel.h"
#include "plugin/lookandfeel/VelmoraLookAndFeel.h"

class VelmoraProcessor;

/** The product editor: the decorative strip, the main panel and the output-gain slider
    between the framework's header and footer bars, and the about overlay the strip's logo
    opens. Message thread only. */
class VelmoraEditor : public halvex::PluginEditor, private juce::ChangeListener
{
public:
    explicit VelmoraEditor (VelmoraProcessor&);
    ~VelmoraEditor() override;

    juce::String getReleaseNotesUrl() override;
    juce::String getProductPageUrl() override;
    SizeLimits getSizeLimits() override { return { 250, 180, 1500, 800 }; }
    double getAspectRatio() override { return 3.0; }

    void resized() override;

    /** The host index of the parameter the widget around c (not c itself) drives: the nearest
        slider control, else toggle, else mode selector; -1 when there is none. */
    int getControlParameterIndex (juce::Component& c) override;

    /** "Output gain: +1.50 dB": two decimals, a plus sign above zero. */
    static juce::String outputGainTooltip (double dB);

    AboutComponent& getAbout() noexcept { return about; }
    VuvorozezHeaderComponent& getStrip() noexcept { return strip; }
    VelmoraMainComponent& getMainPanel() noexcept { return *mainPanel; }
    VelmoraSliderControl& getOutputGain() noexcept { return *outputGain; }
    halvex::ChangeWatcher& getChangeWatcher() noexcept { return watcher; }
    VelmoraHeaderLookAndFeel& getProductHeaderLookAndFeel() noexcept { return productHeaderLookAndFeel; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::SharedResourcePointer<VelmoraLookAndFeel> velmoraLookAndFeel;
    VelmoraProcessor& processor;
    AboutComponent about;
    VelmoraHeaderLookAndFeel productHeaderLookAndFeel;
    VuvorozezHeaderComponent strip;
    // Every control hears about its parameters through this; it outlives them.
    halvex::ChangeWatcher watcher;
    halvex::ParamWidgetContext widgetContext;
    std::unique_ptr<VelmoraMainComponent> mainPanel;
    std::unique_ptr<VelmoraSliderControl> outputGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraEditor)
};
