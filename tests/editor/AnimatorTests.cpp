// The hover and press timing the look-and-feels draw from, and the small framework buttons.
#include "halvex/editor/AnimatedButtons.h"

#include <gtest/gtest.h>

namespace
{
// Builds a mouse event to pass straight to the handlers, with the component as both event
// component and originator, one timestamp for the event and the mouse-down, one click and no drag.
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             pos,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &c,
             &c,
             now,
             pos,
             now,
             1,
             false };
}

// Records the hover progress before any tick and after each tick, so the result has ticks + 1
// entries.
std::vector<float> hoverSteps (halvex::ComponentMouseAnimator& a, int ticks)
{
    std::vector<float> steps { a.getHoverProgress() };
    for (int i = 0; i < ticks; ++i)
    {
        a.tick();
        steps.push_back (a.getHoverProgress());
    }
    return steps;
}

// The ASSERT ends the check at a length mismatch before any element is indexed; each element may
// then differ by up to 1e-6.
void expectSteps (const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-6f) << "step " << i;
}
} // namespace

TEST (ComponentMouseAnimator, HeaderIconButtonHoverRisesOver90msAndFallsOver180ms)
{
    juce::Path shape;
    shape.addTriangle (0.0f, 0.0f, 10.0f, 5.0f, 0.0f, 10.0f);
    auto button = halvex::createBarIconButton (shape, juce::Colours::grey, juce::Colours::lightgrey, juce::Colours::orange);
    button->setBounds (0, 0, 40, 20);
    auto& animator = button->getAnimator();
    // The animator is reached through its mouse-listener base so the tests can call its enter,
    // exit, down and up handlers without a real mouse.
    auto& listener = static_cast<juce::MouseListener&> (animator);

    EXPECT_EQ (animator.getEnterDuration(), 90);
    EXPECT_EQ (animator.getExitDuration(), 180);
    EXPECT_EQ (animator.getHoverProgress(), 0.0f); // right after setup, with the mouse elsewhere

    listener.mouseEnter (mouseEvent (*button, { 5.0f, 5.0f }));
    EXPECT_EQ (animator.getState(), halvex::ComponentMouseAnimator::entering);
    // Each tick advances the animation by 40 ms, so a 90 ms rise reads 0, 40/90 and 80/90, then
    // clamps at 1 on the third tick.
    expectSteps (hoverSteps (animator, 3), { 0.0f, 40.0f / 90.0f, 80.0f / 90.0f, 1.0f });
    EXPECT_FALSE (animator.isAnimating());
    EXPECT_EQ (animator.getHoverProgress(), 1.0f); // idle with the mouse over it

    listener.mouseExit (mouseEvent (*button, { 60.0f, 5.0f }));
    EXPECT_EQ (animator.getState(), halvex::ComponentMouseAnimator::leaving);
    // A 180 ms fall at 40 ms a tick reads 1 - 40k/180 for k up to 4, then 0 once 200 ms passes
    // 180.
    expectSteps (hoverSteps (animator, 5),
                 { 1.0f, 1.0f - 40.0f / 180.0f, 1.0f - 80.0f / 180.0f, 1.0f - 120.0f / 180.0f, 1.0f - 160.0f / 180.0f, 0.0f });
    EXPECT_FALSE (animator.isAnimating());
}

TEST (ComponentMouseAnimator, MovingOntoAChildIsNotLeaving)
{
    halvex::AnimatedComponent<juce::Component> parent;
    juce::Component child;
    parent.setBounds (0, 0, 100, 50);
    parent.setVisible (true);
    child.setBounds (50, 0, 50, 50);
    parent.addAndMakeVisible (child);
    auto& animator = parent.getAnimator();
    auto& listener = static_cast<juce::MouseListener&> (animator);

    listener.mouseEnter (mouseEvent (parent, { 10.0f, 10.0f }));
    // These ticks are meant to finish the rise; the ASSERT stops the test if the animation is
    // still running.
    hoverSteps (animator, 5);
    ASSERT_FALSE (animator.isAnimating());

    // The parent reports an exit as the mouse moves onto its child, then the child an enter.
    listener.mouseExit (mouseEvent (parent, { 60.0f, 10.0f }));
    listener.mouseEnter (mouseEvent (child, { 10.0f, 10.0f }));
    // An exit immediately followed by an enter on the child leaves the parent hovered at full
    // progress, with no fall started.
    EXPECT_FALSE (animator.isAnimating());
    EXPECT_TRUE (animator.isHovering());
    EXPECT_EQ (animator.getHoverProgress(), 1.0f);

    // x 70 in the child's coordinates lies outside its 50-wide bounds, so this exit is a real one
    // and starts the fall.
    listener.mouseExit (mouseEvent (child, { 70.0f, 10.0f }));
    EXPECT_EQ (animator.getState(), halvex::ComponentMouseAnimator::leaving);

    // Hovered but disabled shows nothing.
    listener.mouseEnter (mouseEvent (parent, { 10.0f, 10.0f }));
    hoverSteps (animator, 6);
    // Disabling overrides the hover: the progress reads 0 even though the mouse entered and the
    // rise has had six ticks.
    parent.setEnabled (false);
    EXPECT_EQ (animator.getHoverProgress(), 0.0f);
}

TEST (ComponentMouseAnimator, MouseDownProgressRunsOverThePressAndRestsAtOne)
{
    halvex::AnimatedTextButton button;
    button.setBounds (0, 0, 40, 20);
    auto& animator = button.getAnimator();
    // With a 120 ms press at 40 ms a tick, the mouse-down progress reads 0, then 1/3, then reaches
    // 1 on the third tick.
    animator.setup (&button, 120, true);
    auto& listener = static_cast<juce::MouseListener&> (animator);

    // Before any press, the mouse-down progress rests at 1.
    EXPECT_EQ (animator.getMouseDownProgress(), 1.0f);
    listener.mouseDown (mouseEvent (button, { 5.0f, 5.0f }));
    EXPECT_EQ (animator.getState(), halvex::ComponentMouseAnimator::pressed);
    EXPECT_EQ (animator.getMouseDownProgress(), 0.0f);
    animator.tick();
    EXPECT_NEAR (animator.getMouseDownProgress(), 40.0f / 120.0f, 1e-6f);
    animator.tick();
    animator.tick();
    EXPECT_EQ (animator.getMouseDownProgress(), 1.0f);
    EXPECT_FALSE (animator.isAnimating());

    listener.mouseUp (mouseEvent (button, { 5.0f, 5.0f }));
    EXPECT_EQ (animator.getState(), halvex::ComponentMouseAnimator::released);
    // Disabled after the release, the progress still reads its resting value of 1.
    button.setEnabled (false);
    EXPECT_EQ (animator.getMouseDownProgress(), 1.0f);

    // Becoming visible starts the appear animation.
    button.setVisible (false);
    // The animator ticks while the button is hidden; showing the button again must put the
    // animator in its appearing state.
    hoverSteps (animator, 4);
    button.setVisible (true);
    EXPECT_EQ (animator.getState(), halvex::ComponentMouseAnimator::appearing);
}

TEST (AnimatedIconButtons, PopupMenuClicksNeitherPressNorToggle)
{
    juce::Path shape;
    shape.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
    auto drawable = halvex::createBarIconButton (shape, juce::Colours::grey, juce::Colours::lightgrey, juce::Colours::orange);
    halvex::AnimatedFilledPathButton filled;

    // The factory-made bar icon button and the filled-path button go through the same checks.
    for (auto* button : { static_cast<juce::Button*> (drawable.get()), static_cast<juce::Button*> (&filled) })
    {
        auto& asComponent = static_cast<juce::Component&> (*button); // where the mouse handlers are public
        juce::Component parent;
        parent.setBounds (0, 0, 100, 100);
        parent.addAndMakeVisible (*button);
        button->setBounds (0, 0, 40, 20);
        button->setClickingTogglesState (true);
        int clicks = 0;
        button->onClick = [&clicks] { ++clicks; };

        // A right click and a ctrl-left click are both popup-menu clicks: neither presses the
        // button, and neither release toggles it or fires onClick.
        for (const auto mods : { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier) })
        {
            asComponent.mouseDown (mouseEvent (*button, { 5.0f, 5.0f }, mods));
            EXPECT_FALSE (button->isDown());
            asComponent.mouseUp (mouseEvent (*button, { 5.0f, 5.0f }, mods));
        }
        EXPECT_EQ (clicks, 0);
        EXPECT_FALSE (button->getToggleState());

        // A plain left press still sets the button down, which shows that the earlier presses were
        // refused because of their modifiers.
        asComponent.mouseDown (mouseEvent (*button, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier));
        EXPECT_TRUE (button->isDown());
        asComponent.mouseUp (mouseEvent (*button, { 5.0f, 5.0f }));
        // The button outlives this loop's parent, so it is detached before that parent is
        // destroyed at the end of the pass.
        parent.removeChildComponent (button);
    }
}

TEST (AnimatedIconButtons, ARebuiltBarButtonKeepsItsSettings)
{
    juce::Path shape;
    shape.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    auto old = halvex::createBarIconButton (shape, juce::Colours::grey, juce::Colours::lightgrey, juce::Colours::orange);
    old->setClickingTogglesState (true);
    old->setToggleState (true, juce::dontSendNotification);
    old->setTooltip ("MIDI");
    old->setRadioGroupId (7);
    old->setEnabled (false);
    int clicks = 0;
    old->onClick = [&clicks] { ++clicks; };

    // The button is rebuilt with other colours; the checks below expect clicking-toggles, toggle
    // state, tooltip, radio group, enabled flag and onClick to be carried over.
    auto rebuilt = halvex::createBarIconButton (shape, juce::Colours::white, juce::Colours::lightgrey, juce::Colours::red);
    halvex::copyBarIconButtonState (*old, *rebuilt);
    EXPECT_TRUE (rebuilt->getClickingTogglesState());
    EXPECT_TRUE (rebuilt->getToggleState());
    EXPECT_EQ (rebuilt->getTooltip(), "MIDI");
    EXPECT_EQ (rebuilt->getRadioGroupId(), 7);
    EXPECT_FALSE (rebuilt->isEnabled());
    rebuilt->onClick();
    EXPECT_EQ (clicks, 1);
    // The rebuilt button keeps the bar buttons' 90 ms enter duration.
    EXPECT_EQ (rebuilt->getAnimator().getEnterDuration(), 90);
}
