#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvex
{

/** A framed read-only text area for longer texts such as a change log. Message thread only. */
class DisplayTextComponent : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x0cbdef31,
        textColourId = 0x0cbdef32,
    };

    DisplayTextComponent();

    juce::TextEditor& getTextEditor() noexcept { return editor; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;
    void lookAndFeelChanged() override;

private:
    juce::TextEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayTextComponent)
};

} // namespace halvex
