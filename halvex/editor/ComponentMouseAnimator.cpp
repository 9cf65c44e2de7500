/*
 * Times the hover, press and appear animations of one component using a single state and one
 * elapsed counter per kind of animation. Each mouse or visibility event zeroes its own counter,
 * sets the state and starts the timer. Each tick adds the interval to every counter and repaints
 * the component. The timer stops once every counter has reached its duration. The progress getters
 * turn the enter, exit and down counters into 0..1 values for drawing code.
 */
#include "halvex/editor/ComponentMouseAnimator.h"

namespace halvex
{

ComponentMouseAnimator::~ComponentMouseAnimator()
{
    stopTimer();
    detach();
}

void ComponentMouseAnimator::detach()
{
    // The component is held through a SafePointer, so a component that has already been deleted
    // reads as null and no listener removal is tried.
    if (component != nullptr)
    {
        component->removeMouseListener (this);
        component->removeComponentListener (this);
    }
    component = nullptr;
}

void ComponentMouseAnimator::setup (juce::Component* c, int durationMs, bool wantsChildEvents)
{
    // Because it detaches first, a second setup, such as the one createPathButton runs on an
    // AnimatedComponent, does not leave the old listeners registered.
    stopTimer();
    detach();

    component = c;
    if (c != nullptr)
    {
        c->addMouseListener (this, wantsChildEvents);
        c->addComponentListener (this);
    }

    enterDuration = exitDuration = downDuration = upDuration = appearDuration = durationMs;
    enterElapsed = exitElapsed = downElapsed = upElapsed = appearElapsed = durationMs;
}

void ComponentMouseAnimator::start (int& elapsed, State newState)
{
    elapsed = 0;
    state = newState;
    startTimer (interval);
}

void ComponentMouseAnimator::mouseEnter (const juce::MouseEvent&)
{
    // Ignores repeated enter events, which can also arrive from child components because child
    // events are wanted.
    if (hovering)
        return;

    hovering = true;
    if (state != entering)
        start (enterElapsed, entering);
}

void ComponentMouseAnimator::mouseExit (const juce::MouseEvent& e)
{
    if (component == nullptr || ! hovering)
        return;

    // Moving onto a child (or back from it) is not leaving. On screen, the hit test also tells
    // a child from something covering the component; off screen only the bounds can tell.
    const auto pos = e.getEventRelativeTo (component).getPosition();
    // Example: the mouse moves from the component onto a child inside it. The position is still
    // within the bounds, and reallyContains counts children, so hovering stays true. Without a
    // peer only the bounds test applies.
    const bool stillOver =
        component->getLocalBounds().contains (pos) && (component->getPeer() == nullptr || component->reallyContains (pos, true));
    if (stillOver)
        return;

    hovering = false;
    if (state != leaving)
        start (exitElapsed, leaving);
}

void ComponentMouseAnimator::mouseDown (const juce::MouseEvent&)
{
    if (state != pressed)
        start (downElapsed, pressed);
}

void ComponentMouseAnimator::mouseUp (const juce::MouseEvent&)
{
    if (state != released)
        start (upElapsed, released);
}

void ComponentMouseAnimator::componentVisibilityChanged (juce::Component& c)
{
    if (c.isVisible() && state != appearing)
        start (appearElapsed, appearing);
}

void ComponentMouseAnimator::tick()
{
    for (auto* counter : { &enterElapsed, &exitElapsed, &downElapsed, &upElapsed, &appearElapsed, &spareElapsed })
        *counter += interval;

    // spareDuration is never changed from 0, so the spare counter never keeps the animation
    // running.
    const bool finished = appearElapsed >= appearDuration && upElapsed >= upDuration && downElapsed >= downDuration
                          && exitElapsed >= exitDuration && enterElapsed >= enterDuration && spareElapsed >= spareDuration;

    // Example: with 40 ms ticks and 180 ms durations, a hover that starts at 0 finishes on the
    // fifth tick, at 200 ms. That tick still repaints, so the final frame is drawn.
    if (finished && state != idle)
    {
        state = idle;
        stopTimer();
    }

    if (component != nullptr)
        component->repaint();
}

float ComponentMouseAnimator::getHoverProgress() const
{
    if (state != idle)
    {
        // While animating, an unfinished enter takes precedence over an unfinished exit. For
        // example, enterElapsed 80 of 180 gives about 0.44.
        if (enterDuration > 0 && enterElapsed < enterDuration)
            return (float) enterElapsed / (float) enterDuration;
        if (exitDuration > 0 && exitElapsed < exitDuration)
            return 1.0f - (float) exitElapsed / (float) exitDuration;
    }

    // At rest, or once both counters have finished during another animation, the value follows the
    // hover flag alone; a disabled component always reads 0 here.
    return hovering && component != nullptr && component->isEnabled() ? 1.0f : 0.0f;
}

float ComponentMouseAnimator::getMouseDownProgress() const
{
    // A zero duration would divide by zero, so it returns 1, the same as at rest.
    if (component == nullptr || ! component->isEnabled() || state == idle || downDuration <= 0)
        return 1.0f;
    // The result is clamped because downElapsed keeps growing past its duration while another
    // animation holds the state away from idle.
    return juce::jlimit (0.0f, 1.0f, (float) downElapsed / (float) downDuration);
}

ComponentMouseAnimator* GenericComponentAnimator::find (juce::Component& c)
{
    // Only components derived from GenericComponentAnimator, such as every AnimatedComponent, have
    // an animator to find.
    if (auto* a = dynamic_cast<GenericComponentAnimator*> (&c))
        return &a->getAnimator();
    return nullptr;
}

} // namespace halvex
