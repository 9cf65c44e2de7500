#pragma once

#include "halvex/editor/ControlAttachments.h"
#include "halvex/editor/FreezableParamWidget.h"
#include "plugin/lookandfeel/VelmoraLookAndFeel.h"

#include <memory>
#include <vector>

/** A knob or slider with its label, tied to one parameter, or to two through a two-thumb
    slider. Its tooltip shows the current value(s). Message thread only. */
class VelmoraSliderControl : public juce::Component, public halvex::FreezableParamWidget, public juce::ChangeBroadcaster
{
public:
    VelmoraSliderControl (halvex::ParamWidgetContext&, const juce::StringArray& paramIDs, juce::Slider::SliderStyle,
                          const juce::String& labelText);
    ~VelmoraSliderControl() override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getLabel() noexcept { return label; }

    /** The tooltip of a one-parameter control from its value in the parameter's units,
        instead of the parameter's own text. */
    void setTooltipFormatter (std::function<juce::String (float)>);

    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;
    void enablementChanged() override { repaint(); }
    // Colours not set on the control come from the look-and-feel it ends up under.
    void lookAndFeelChanged() override { updateLabelColour(); }
    void parentHierarchyChanged() override { updateLabelColour(); }

private:
    void frozenFlagChanged (const juce::String&, bool) override;
    void updateLabelColour();
    void updateTooltip();
    bool isRotary() const noexcept;

    VelmoraLookAndFeel colours;
    halvex::ChangeWatcher& watcher;
    juce::Slider slider;
    juce::Label label;
    std::vector<juce::RangedAudioParameter*> parameters;
    std::unique_ptr<halvex::SliderParamAttachment> attachment;
    std::unique_ptr<halvex::TwoValueSliderAttachment> twoValueAttachment;
    std::vector<int> tooltipWatches;
    std::function<juce::String (float)> tooltipFormatter;
};

/** The on/off toggle; its tooltip says what a click would do. Message thread only. */
class WidgetToggle : public juce::ToggleButton, public halvex::FreezableParamWidget
{
public:
    WidgetToggle (halvex::ParamWidgetContext&, const juce::String& paramID);

    void setOffTooltip (const juce::String& t);
    void setOnTooltip (const juce::String& t);

    void buttonStateChanged() override;

private:
    juce::String offTooltip, onTooltip;
};

/** The algorithm selector: a stepped knob with one button per algorithm around it, each
    joined to its step by a connector. Message thread only. */
class AlgoTypeComponent : public juce::Component, public halvex::FreezableParamWidget, private juce::Button::Listener
{
public:
    AlgoTypeComponent (halvex::ParamWidgetContext&, const juce::String& paramID, const juce::StringArray& names);
    ~AlgoTypeComponent() override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getLabel() noexcept { return label; }
    juce::TextButton& getButton (int i) noexcept { return *buttons[(size_t) i]; }
    int getNumAlgorithms() const noexcept { return n; }
    juce::Point<float> getAnchor (int i) const noexcept { return anchors[(size_t) i]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void enablementChanged() override { repaint(); }
    void colourChanged() override { updateLabelColour(); }
    void lookAndFeelChanged() override { updateLabelColour(); }
    void parentHierarchyChanged() override { updateLabelColour(); }

private:
    void buttonClicked (juce::Button*) override;
    void showSelectedAlgorithm();
    void frozenFlagChanged (const juce::String&, bool) override;
    void updateLabelColour();

    VelmoraLookAndFeel colours;
    halvex::ChangeWatcher& watcher;
    int n = 0;
    juce::Slider slider;
    std::unique_ptr<halvex::SliderParamAttachment> attachment;
    juce::Label label { {}, "Mode" };
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    std::vector<juce::Point<float>> anchors;
    int valueWatch = 0;
};
