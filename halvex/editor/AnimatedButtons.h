#pragma once

#include "halvex/editor/ComponentMouseAnimator.h"
#include "halvex/editor/FilledPathButton.h"

#include <memory>

namespace halvex
{

using AnimatedTextButton = AnimatedComponent<juce::TextButton>;
using AnimatedToggleButton = AnimatedComponent<juce::ToggleButton>;
using AnimatedTabBarButton = AnimatedComponent<juce::TabBarButton>;
using HalvexSlider = AnimatedComponent<juce::Slider>;

/** An animated image button that ignores popup-menu clicks (the right button or control
    held): those open a menu elsewhere and must neither press nor toggle it. */
class AnimatedDrawableButton : public AnimatedComponent<juce::DrawableButton>
{
public:
    AnimatedDrawableButton (const juce::String& name, juce::DrawableButton::ButtonStyle);
    void mouseDown (const juce::MouseEvent&) override;
};

/** The icon button of the flat windows, with the same rule for popup-menu clicks. */
class AnimatedFilledPathButton : public AnimatedComponent<FilledPathButton>
{
public:
    explicit AnimatedFilledPathButton (const juce::String& name = {});
    void mouseDown (const juce::MouseEvent&) override;
};

/** An image-fitted animated button showing a path: filled in the normal colour, in the over
    colour under the mouse and in the down colour while pressed or toggled on. Every animation
    runs 180 ms. */
std::unique_ptr<AnimatedDrawableButton> createPathButton (const juce::Path&, juce::Colour normal, juce::Colour over, juce::Colour down);

/** The icon buttons of the header and footer bars: the path filled in the normal colour, in
    the bar's hover colour under the mouse and in its accent while pressed or toggled on.
    Hover-in runs twice as fast as the other animations. The caller adds it and sets its
    tooltip and listener. */
std::unique_ptr<AnimatedDrawableButton> createBarIconButton (const juce::Path&, juce::Colour normal, juce::Colour over, juce::Colour down);

/** Copies what a rebuilt bar icon button must keep from the one it replaces: toggle state,
    clicking-toggles flag, tooltip, radio group, enablement and click callback. JUCE does not
    expose a button's listener list, so listeners are added again by their owner. */
void copyBarIconButtonState (juce::Button& from, juce::Button& to);

} // namespace halvex
