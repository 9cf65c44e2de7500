#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace halvex
{

/** The footer's help line: instead of floating tooltip windows, it shows the tooltip of the
    component under the mouse in place. Runs of text between "**" markers are drawn bold.

    Message thread only: its text is read from components on its own timer and set by its
    owner, never from the thread that changed a parameter. */
class TooltipDisplayComponent : public juce::Component, public juce::Timer
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x0c32aada,
        boldTextColourId = 0x0c32aadd,
        normalTextColourId = 0x0c32aade,
        defaultTextColourId = 0x0c32aadf,
    };

    static constexpr int periodMs = 40;

    TooltipDisplayComponent();
    ~TooltipDisplayComponent() override;

    void setJustification (juce::Justification j) { justification = j.getFlags(); }
    /** Shown while no tooltip applies. */
    void setDefaultText (const juce::String&);

    /** Applies the rules of one poll to C as the component under the mouse (null: none). */
    void updateFromComponent (juce::Component* c);

    /** The tooltip C would show: empty when C or an ancestor is disabled, when the host is in
        the background, when C has no tooltip or a modal component keeps events from it. */
    juce::String findTooltipFor (juce::Component* c) const;

    const juce::String& getShownText() const noexcept { return shownText; }
    const juce::AttributedString& getAttributedText() const noexcept { return attributed; }
    /** How often the drawn text was rebuilt; it is rebuilt only when the text or the
        component under the mouse changed. */
    int getNumTextUpdates() const noexcept { return textUpdates; }
    /** Where the text is drawn: the left margin is a third of the height. */
    juce::Rectangle<int> getTextArea() const;

    /** Whether the host is the foreground application; tests replace it. */
    std::function<bool()> isHostInForeground = [] { return juce::Process::isForegroundProcess(); };

    /** Splits TEXT at "**": pieces alternate normal and bold, starting normal, and the piece
        after the last marker is normal. */
    static void appendMarkedUp (juce::AttributedString&, const juce::String& text, const juce::Font&, juce::Colour normal,
                                juce::Colour bold);

    void paint (juce::Graphics&) override;
    void resized() override { updateText(); }
    void colourChanged() override;
    void lookAndFeelChanged() override { colourChanged(); }
    void timerCallback() override;

private:
    void updateText();

    juce::String shownText, defaultText;
    juce::Font font;
    juce::Component* lastComponent = nullptr; // compared only, never dereferenced
    juce::String lastTipRead;
    juce::AttributedString attributed;
    int justification = juce::Justification::centredLeft;
    int textUpdates = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipDisplayComponent)
};

} // namespace halvex
