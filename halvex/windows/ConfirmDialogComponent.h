#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvex
{

/** A question with two buttons, shown inside a window instead of a system alert. A press
    tells every listener which button it was. Message thread only. */
class ConfirmDialogComponent : public juce::Component, private juce::Button::Listener
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x0cef0210,
        messageColourId = 0x0cef14a0,
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void confirmDialogAnswered (ConfirmDialogComponent&, bool firstButton) = 0;
    };

    /** Where the parts go in a W x H dialog whose buttons are w1 and w2 wide at the button
        height. */
    struct Layout
    {
        juce::Rectangle<int> message, first, second;
        float messageFontHeight = 0.0f;
        int buttonHeight = 0;
    };

    /** The button height the layout uses for a dialog H high. */
    static int buttonHeightFor (int H);
    static Layout computeLayout (int W, int H, int w1, int w2);

    struct HalvexLookAndFeelMethods
    {
        virtual ~HalvexLookAndFeelMethods() = default;
        virtual void layoutConfirmDialog (ConfirmDialogComponent&, juce::Label& message, juce::TextButton& first,
                                          juce::TextButton& second) = 0;
    };

    ConfirmDialogComponent (const juce::String& message, const juce::String& firstButtonText, const juce::String& secondButtonText);
    ~ConfirmDialogComponent() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    juce::Label& getMessageLabel() noexcept { return message; }
    juce::TextButton& getFirstButton() noexcept { return first; }
    juce::TextButton& getSecondButton() noexcept { return second; }

    /** The layout of computeLayout with the buttons' best widths, used when the current
        look-and-feel has no layout of its own. */
    void applyDefaultLayout();

    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;
    void lookAndFeelChanged() override;

private:
    void buttonClicked (juce::Button*) override;
    void updateColours();

    // The message keeps a plain look-and-feel, with its own font, whatever the dialog uses.
    std::unique_ptr<juce::LookAndFeel_V3> messageLookAndFeel;
    juce::Label message;
    juce::TextButton first, second;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDialogComponent)
};

} // namespace halvex
