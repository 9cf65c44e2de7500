/*
 * Declares the look-and-feel for the secondary windows: rounded window and text-editor backgrounds
 * with hairline outlines, toggle buttons and tick boxes sized from the button height, and a
 * text-button font taken from the button height.
 */
#pragma once

#include "halvex/lookandfeel/HalvexFlatLookAndFeel.h"

namespace halvex
{

/** The secondary windows: presets browser, save-preset, freezer and confirmations. */
class PluginWindowsLookAndFeel : public HalvexFlatLookAndFeel
{
public:
    // Overrides colours the base palette has set, so the base constructor must run first.
    PluginWindowsLookAndFeel();

    void fillResizableWindowBackground (juce::Graphics&, int w, int h, const juce::BorderSize<int>&, juce::ResizableWindow&) override;
    void drawResizableWindowBorder (juce::Graphics&, int w, int h, const juce::BorderSize<int>&, juce::ResizableWindow&) override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                      bool isHighlighted, bool isDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
};

} // namespace halvex
