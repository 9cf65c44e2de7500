/*
 * Popup-menu colours for the header and footer bars, and a popup-menu font that grows with the
 * editor height but never drops below 11.
 */
#include "halvex/lookandfeel/PluginHeaderLookAndFeel.h"

#include "halvex/lookandfeel/HalvexColourIds.h"

namespace halvex
{

PluginHeaderLookAndFeel::PluginHeaderLookAndFeel()
{
    const juce::Colour menu (0xff191919);
    setColour (juce::PopupMenu::backgroundColourId, menu);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, menu);
    setColour (juce::PopupMenu::headerTextColourId, menu);
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffaeaeae));
    setColour (colourIds::popupSectionHeader, juce::Colour (0xffaaaaaa));
}

// For example, a 600-pixel editor gives 600 × 0.0333 = 20, while the default height of 100 gives
// 3.3, which is raised to 11.
float PluginHeaderLookAndFeel::getPopupMenuFontHeight() { return juce::jmax (11.0f, (float) editorHeight * popupMenuFontFactor); }

} // namespace halvex
