#pragma once

#include "halvex/editor/DisplayTextComponent.h"

namespace halvex
{

/** The "Tips" page of the tabbed preferences window: a scrollable, read-only list of usage
    tips, each behind a bullet. The product fills it. Message thread only. */
class TipsComponent : public juce::Component
{
public:
    TipsComponent();

    /** Replaces the tips; the text is rebuilt at once. */
    void setTips (const juce::StringArray&);
    const juce::StringArray& getTips() const noexcept { return tips; }
    const juce::String& getText() const noexcept { return text; }

    /** The text height as a share of the page height; 0 or less leaves the font alone. */
    void setFontScale (float);
    float getFontScale() const noexcept { return fontScale; }

    /** One colour for the frame's outline and fill (transparent hides the frame). */
    void setFrameColour (juce::Colour);

    DisplayTextComponent& getDisplay() noexcept { return display; }

    void resized() override;

private:
    DisplayTextComponent display;
    juce::StringArray tips;
    const juce::String bullet;
    juce::String text;
    float fontScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TipsComponent)
};

} // namespace halvex
