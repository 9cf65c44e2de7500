#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvex
{

/** The header or footer bar as an empty bar: its background and the separator on the side
    facing the editor, drawn by a HalvexLookAndFeel. The bars' buttons and texts come later. */
class PluginBarComponent : public juce::Component
{
public:
    explicit PluginBarComponent (bool separatorAtTop);
    void paint (juce::Graphics&) override;

private:
    const bool separatorAtTop;
};

} // namespace halvex
