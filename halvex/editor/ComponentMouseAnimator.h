#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvex
{

/** The timing of a component's hover, press and appear animations. It listens to the
    component's mouse and visibility, runs a timer only while an animation is in progress,
    and repaints the component on each tick; look-and-feels ask it for progress values while
    drawing. Message thread only. */
class ComponentMouseAnimator : private juce::Timer, public juce::MouseListener, public juce::ComponentListener
{
public:
    enum State
    {
        idle = 0,
        entering = 1,
        leaving = 2,
        pressed = 3,
        released = 4,
        appearing = 5,
    };

    ComponentMouseAnimator() = default;
    ~ComponentMouseAnimator() override;

    /** Attaches to a component (detaching from the previous one) and sets every duration and
        every elapsed counter to duration, so nothing animates until the next event. */
    void setup (juce::Component*, int durationMs, bool wantsChildEvents);

    void setInterval (int ms) noexcept { interval = ms; }
    int getInterval() const noexcept { return interval; }

    void setEnterDuration (int ms) noexcept { enterDuration = ms; }
    void setExitDuration (int ms) noexcept { exitDuration = ms; }
    void setDownDuration (int ms) noexcept { downDuration = ms; }
    void setUpDuration (int ms) noexcept { upDuration = ms; }
    void setAppearDuration (int ms) noexcept { appearDuration = ms; }
    void setEnterElapsed (int ms) noexcept { enterElapsed = ms; }

    int getEnterDuration() const noexcept { return enterDuration; }
    int getExitDuration() const noexcept { return exitDuration; }
    int getDownDuration() const noexcept { return downDuration; }

    State getState() const noexcept { return (State) state; }
    bool isAnimating() const noexcept { return state != idle; }
    bool isHovering() const noexcept { return hovering; }

    /** 0..1: grows while the mouse enters, shrinks while it leaves, otherwise 1 while the mouse
        is over the enabled component and 0 when it is not. */
    float getHoverProgress() const;

    /** 0..1 over the press duration after each press; 1 at rest or when disabled. */
    float getMouseDownProgress() const;

    /** Advances the animation by one interval, as the timer does (tests step it by hand). */
    void tick();

private:
    void timerCallback() override { tick(); }
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void componentVisibilityChanged (juce::Component&) override;

    void detach();
    void start (int& elapsed, State newState);

    juce::Component::SafePointer<juce::Component> component;
    int interval = 40;
    int enterElapsed = 0, exitElapsed = 0, downElapsed = 0, upElapsed = 0, appearElapsed = 0, spareElapsed = 0;
    int spareDuration = 0, enterDuration = 0, exitDuration = 0, downDuration = 0, upDuration = 0, appearDuration = 0;
    int state = idle;
    bool hovering = false;

    JUCE_DECLARE_NON_COPYABLE (ComponentMouseAnimator)
};

/** Carries an animator; drawing code finds it by a dynamic cast of the component. */
class GenericComponentAnimator
{
public:
    virtual ~GenericComponentAnimator() = default;

    ComponentMouseAnimator& getAnimator() noexcept { return animator; }
    const ComponentMouseAnimator& getAnimator() const noexcept { return animator; }

    /** The animator of a component, or nullptr when it has none. */
    static ComponentMouseAnimator* find (juce::Component&);

protected:
    ComponentMouseAnimator animator;
};

/** A JUCE component class with an animator attached to itself and its children. The
    animator is declared after the component, so it detaches before the component goes. */
template<typename ComponentType>
class AnimatedComponent : public ComponentType, public GenericComponentAnimator
{
public:
    static constexpr int defaultDurationMs = 180;

    template<typename... Args>
    explicit AnimatedComponent (Args&&... args) : ComponentType (std::forward<Args> (args)...)
    {
        animator.setup (this, defaultDurationMs, true);
    }
};

} // namespace halvex
