/*
 * Builds and adapts animated buttons. Two button subclasses drop popup-menu clicks before the base
 * press handling runs. The factory functions fill one path in three colours to make the images of
 * an animated drawable button. createBarIconButton starts from createPathButton and only retunes
 * its animator. copyBarIconButtonState carries settings from an old button to the one that
 * replaces it.
 */
#include "halvex/editor/AnimatedButtons.h"

namespace halvex
{
namespace
{
    // True for the right button, for control held, or for whatever JUCE itself reports as a
    // popup-menu click. Both mouseDown overrides skip the base handling for any of these.
    bool isPopupMenuClick (const juce::MouseEvent& e) { return e.mods.isRightButtonDown() || e.mods.isCtrlDown() || e.mods.isPopupMenu(); }

    std::unique_ptr<juce::Drawable> filled (const juce::Path& path, juce::Colour colour)
    {
        // Each image is its own DrawablePath that holds the same path and differs only in its
        // fill.
        auto d = std::make_unique<juce::DrawablePath>();
        d->setPath (path);
        d->setFill (colour);
        return d;
    }
} // namespace

AnimatedDrawableButton::AnimatedDrawableButton (const juce::String& name, juce::DrawableButton::ButtonStyle style)
    : AnimatedComponent<juce::DrawableButton> (name, style)
{
}

void AnimatedDrawableButton::mouseDown (const juce::MouseEvent& e)
{
    if (! isPopupMenuClick (e))
        juce::DrawableButton::mouseDown (e);
}

AnimatedFilledPathButton::AnimatedFilledPathButton (const juce::String& name) : AnimatedComponent<FilledPathButton> (name) {}

void AnimatedFilledPathButton::mouseDown (const juce::MouseEvent& e)
{
    if (! isPopupMenuClick (e))
        FilledPathButton::mouseDown (e);
}

std::unique_ptr<AnimatedDrawableButton> createPathButton (const juce::Path& path, juce::Colour normal, juce::Colour over, juce::Colour down)
{
    const auto normalImage = filled (path, normal);
    const auto overImage = filled (path, over);
    const auto downImage = filled (path, down);

    auto button = std::make_unique<AnimatedDrawableButton> (juce::String(), juce::DrawableButton::ImageFitted);
    // The down image is passed twice, as the pressed image and as the normal-on image, so a
    // toggled-on button looks pressed. The unique_ptrs go at return, which is fine because
    // DrawableButton::setImages copies the drawables.
    button->setImages (normalImage.get(), overImage.get(), downImage.get(), nullptr, downImage.get());

    // Runs setup a second time, after the AnimatedComponent constructor. It passes 180 ms and asks
    // for child events, so hovering over the button's drawable child still counts as hovering over
    // the button.
    button->getAnimator().setup (button.get(), 180, true);
    return button;
}

std::unique_ptr<AnimatedDrawableButton> createBarIconButton (const juce::Path& path, juce::Colour normal, juce::Colour over,
                                                             juce::Colour down)
{
    auto button = createPathButton (path, normal, over, down);
    auto& animator = button->getAnimator();
    // setup left every elapsed counter at 180. The enter counter is set to the new 90 ms duration
    // so the entering animation reads as finished until the mouse actually enters.
    animator.setEnterDuration (90);
    animator.setEnterElapsed (90);
    return button;
}

void copyBarIconButtonState (juce::Button& from, juce::Button& to)
{
    to.setClickingTogglesState (from.getClickingTogglesState());
    // Toggle state and radio group are set without notification, so copying never fires onClick or
    // any listener.
    to.setToggleState (from.getToggleState(), juce::dontSendNotification);
    to.setTooltip (from.getTooltip());
    to.setRadioGroupId (from.getRadioGroupId(), juce::dontSendNotification);
    to.setEnabled (from.isEnabled());
    to.onClick = from.onClick;
}

} // namespace halvex
