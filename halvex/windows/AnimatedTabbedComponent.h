#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvex
{

/** The tabbed content of the preferences window: tabs at the top with hover animations, no
    outline, not opaque (the window's background shows through). Message thread only. */
class AnimatedTabbedComponent : public juce::TabbedComponent
{
public:
    AnimatedTabbedComponent();

    /** Adds an owned page in the window colour of the look-and-feel; every tab button then
        reacts on mouse-down, so a page opens as soon as its tab is pressed. */
    void addPage (const juce::String& name, juce::Component* page);

    void setTabsTriggeredOnMouseDown();

protected:
    juce::TabBarButton* createTabButton (const juce::String& name, int index) override;
};

} // namespace halvex
