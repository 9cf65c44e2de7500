#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvex
{

/** A button that shows an icon path, drawn entirely by the look-and-feel. Message thread only. */
class FilledPathButton : public juce::Button
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x01320100,
        backgroundOverColourId = 0x01320101,
        backgroundDownColourId = 0x01320102,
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
