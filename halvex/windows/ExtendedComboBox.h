#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvex
{

/** A combo box that repaints as the mouse enters and leaves it, so its look-and-feel can
    show a hover state. */
class ExtendedComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    void mouseEnter (const juce::MouseEvent& e) override
    {
        juce::ComboBox::mouseEnter (e);
        repaint();
    }

    void mouseExit (const juce::MouseEvent& e) override
    {
        juce::ComboBox::mouseExit (e);
        repaint();
    }
};

} // namespace halvex
