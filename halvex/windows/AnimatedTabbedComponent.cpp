/*
 * Builds a top-tabbed container whose tab buttons are AnimatedTabBarButton instances and whose
 * pages take the look-and-feel's window background colour. Each addPage call also sets every
 * existing tab button to trigger on mouse-down.
 */
#include "halvex/windows/AnimatedTabbedComponent.h"

#include "halvex/editor/AnimatedButtons.h"
#include "halvex/lookandfeel/HalvexColourIds.h"

namespace halvex
{

AnimatedTabbedComponent::AnimatedTabbedComponent() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    setOutline (0);
    setOpaque (false);
}

void AnimatedTabbedComponent::addPage (const juce::String& name, juce::Component* page)
{
    // Passing true makes the tabbed component delete the page when the tab is removed or the
    // component is destroyed.
    addTab (name, findColour (colourIds::windowBackground), page, true);
    setTabsTriggeredOnMouseDown();
}

void AnimatedTabbedComponent::setTabsTriggeredOnMouseDown()
{
    // All buttons are walked, not only the new one, so earlier tabs keep the behaviour too.
    for (int i = 0; i < getNumTabs(); ++i)
        if (auto* b = getTabbedButtonBar().getTabButton (i))
            b->setTriggeredOnMouseDown (true);
}

juce::TabBarButton* AnimatedTabbedComponent::createTabButton (const juce::String& name, int)
{
    return new AnimatedTabBarButton (name, getTabbedButtonBar());
}

} // namespace halvex
