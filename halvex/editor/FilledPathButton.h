#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvex
{

/** A button that shows an icon path, drawn entirely by the look-and-feel. Message thread only. */
class FilledPathButton : public juce::Button
{
public:
    /** The icon's fill is stateColourId plus the state bits (1 over, 2 down), or onColourId when
        the button is on. The background uses the same three colours in another order: pressed
        stateColourId, hovered stateColourId + 2, otherwise stateColourId + 1. */
    enum ColourIds
    {
        stateColourId = 0x01320100,
        onColourId = 0x01320103,
        outlineColourId = 0x01320104,
        outlineOnColourId = 0x01320105,
    };

    struct HalvexLookAndFeelMethods
    {
        virtual ~HalvexLookAndFeelMethods() = default;
        virtual void drawFilledPathButton (juce::Graphics&, FilledPathButton&, bool isMouseOver, bool isButtonDown) = 0;
    };

    explicit FilledPathButton (const juce::String& name = {});

    void setPath (const juce::Path&, const juce::AffineTransform& = {});
    const juce::Path& getPath() const noexcept { return path; }
    const juce::AffineTransform& getTransform() const noexcept { return transform; }

    /** The background colour of a state: pressed, else hovered, else normal. */
    juce::Colour getBackgroundColour (bool isMouseOver, bool isButtonDown) const;

protected:
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    juce::Path path;
    juce::AffineTransform transform;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilledPathButton)
};

} // namespace halvex
