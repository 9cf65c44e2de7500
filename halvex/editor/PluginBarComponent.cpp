/*
 * Paints an empty bar and its separator through a HalvexLookAndFeel.
 */
#include "halvex/editor/PluginBarComponent.h"

#include "halvex/lookandfeel/HalvexLookAndFeel.h"

namespace halvex
{

PluginBarComponent::PluginBarComponent (bool atTop) : separatorAtTop (atTop) { setOpaque (true); }

void PluginBarComponent::paint (juce::Graphics& g)
{
    // The bar is opaque, so the fallback fills every pixel when another look-and-feel is set.
    if (auto* lf = dynamic_cast<HalvexLookAndFeel*> (&getLookAndFeel()))
        lf->paintBarBackground (g, *this, separatorAtTop);
    else
        g.fillAll (juce::Colours::black);
}

} // namespace halvex
