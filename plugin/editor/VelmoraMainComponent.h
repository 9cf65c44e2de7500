/*
 * Declares the panel that owns every sound control and hands out references to them, so the owner
 * can wire, colour and test each one. Rate, depth and width exist once per algorithm slot, four
 * slots each, held by pointer, while the echo, filter and mix controls are direct members. The
 * panel keeps a reference to the owner's change watcher, pointers to two parameters, the shown
 * algorithm and echo state, two watch handles and the frozen-flag helper. The four getters for the
 * corner labels give direct access to the text shown around the filter and mix controls.
 */
#pragma once

#include "plugin/editor/VelmoraWidgets.h"

#include <array>

class VelmoraProcessor;

/** The panel with every sound control: the algorithm selector, the selected algorithm's
    rate/depth/width trio, the echo section, the filter and the mix. Message thread only. */
class VelmoraMainComponent : public juce::Component
{
public:
    explicit VelmoraMainComponent (halvex::ParamWidgetContext&);
    /** What the product's widgets take from its processor; the watcher is the owner's. */
    static halvex::ParamWidgetContext contextFor (VelmoraProcessor&, halvex::ChangeWatcher&);
    ~VelmoraMainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    AlgoTypeComponent& getAlgorithmSelector() noexcept { return algorithm; }
    /* The mode indexes a four-slot array with no check, so it must lie in 0 to 3 and that slot's
       control must already exist; the same holds for getDepth and getWidthControl. */
    VelmoraSliderControl& getRate (int mode) noexcept { return *rate[(size_t) mode]; }
    VelmoraSliderControl& getDepth (int mode) noexcept { return *depth[(size_t) mode]; }
    VelmoraSliderControl& getWidthControl (int mode) noexcept { return *width[(size_t) mode]; }
    VelmoraSliderControl& getEchoDelay() noexcept { return echoDelay; }
    VelmoraSliderControl& getEchoFeedback() noexcept { return echoFeedback; }
    WidgetToggle& getEchoToggle() noexcept { return echoToggle; }
    VelmoraSliderControl& getFilter() noexcept { return filter; }
    VelmoraSliderControl& getMix() noexcept { return mix; }
    juce::Label& getDryLabel() noexcept { return dryLabel; }
    juce::Label& getWetLabel() noexcept { return wetLabel; }
    juce::Label& getFilterLowLabel() noexcept { return filterLowLabel; }
    juce::Label& getFilterHiLabel() noexcept { return filterHiLabel; }

private:
    class FrozenEcho;

    void showParameters();
    void showFrozenFlags();

    /* Held by reference, so the owner's watcher must outlive this panel. */
    halvex::ChangeWatcher& watcher;
    VelmoraLookAndFeel colours;
    juce::RangedAudioParameter* modeParameter;
    juce::RangedAudioParameter* echoParameter;
    int algorithmIndex = 0;
    bool echoOn = true;

    juce::Label filterLowLabel { "filterLowLabel", "Low" }, filterHiLabel { "filterHiLabel", "Hi" }, dryLabel { "dryLabel", "Dry" },
        wetLabel { "wetLabel", "Wet" };
    AlgoTypeComponent algorithm;
    /* Index is the algorithm slot: entry i of each array belongs to slot i, and the pointer is
       dereferenced unchecked by the getters above. */
    std::array<std::unique_ptr<VelmoraSliderControl>, 4> rate, depth, width;
    VelmoraSliderControl echoDelay, echoFeedback;
    WidgetToggle echoToggle;
    /* Created separately from the toggle, so it may be absent until set up. */
    std::unique_ptr<halvex::ButtonParamAttachment> echoAttachment;
    VelmoraSliderControl filter;
    VelmoraSliderControl mix;
    std::unique_ptr<FrozenEcho> frozenFlags;
    int modeWatch = 0, echoWatch = 0;
};
