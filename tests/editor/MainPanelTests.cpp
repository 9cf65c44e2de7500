// The main panel and its widgets: the worked layout examples as tables, the controls driving
// and following their parameters, and pixel probes of the renders.
// VELMORA_SNAPSHOT_DIR=folder also writes the renders there as PNG files, to look at.
#include "tests/editor/PanelHost.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <thread>

namespace juce
{
// Declared here by hand to match the library's definition, so that settle() can run queued
// messages one at a time without a full message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using juce::Rectangle;

// Renders the component and its children at scale 1 and returns the image for the pixel probes
// below. The file is written only when the environment variable names a folder.
juce::Image snapshot (juce::Component& c, const juce::String& name)
{
    auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    const auto dir = juce::SystemStats::getEnvironmentVariable ("VELMORA_SNAPSHOT_DIR", {});
    if (dir.isNotEmpty())
    {
        const auto file = juce::File (dir).getChildFile (name + ".png");
        // FileOutputStream appends to an existing file, so the old PNG is removed first; otherwise
        // a rerun would leave a file holding two images.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    return image;
}

/** Pixels within a small distance of a colour, inside an area. */
int countNear (const juce::Image& image, Rectangle<int> area, juce::Colour colour, int tolerance = 6)
{
    int n = 0;
    // Clipping to the image means a probe area that reaches past the edge reads no pixels out of
    // range. A probe that misses the image entirely counts 0.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Alpha is ignored, and each colour channel must be within the tolerance inclusive.
            // With tolerance 6, a target red of 100 accepts any red from 94 to 106.
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++n;
        }
    return n;
}

// The component is both the event target and its originator, and the press and the event share one
// timestamp. The final argument marks the event as dragged whenever it is not at the press point.
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos, juce::ModifierKeys mods,
                             int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now, downPos, now, clicks,
                             pos != downPos);
}

/** A left-button drag from one point to another of a component, as one gesture. */
void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to)
{
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (mouseEvent (c, from, from, left));
    // The midpoint makes two drag steps, so the code under test sees an ongoing gesture rather
    // than a single jump.
    c.mouseDrag (mouseEvent (c, (from + to) * 0.5f, from, left));
    c.mouseDrag (mouseEvent (c, to, from, left));
    // Released with no buttons held, as a real mouse-up reports.
    c.mouseUp (mouseEvent (c, to, from, {}));
}

/** Lets the parameter tree copy values into its state (where the undo steps are recorded). */
void settle()
{
    // Its timer slows to 500 ms when idle.
    const auto end = juce::Time::getMillisecondCounterHiRes() + 600.0;
    // Runs pending messages for 600 ms, just past the idle timer period. It sleeps 1 ms whenever
    // the queue is empty, so the loop does not spin.
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

// Each test gets its own processor, so parameter values, frozen flags and undo history never carry
// over from one test to the next.
struct MainPanel : ::testing::Test
{
    std::unique_ptr<VelmoraProcessor> processor = VelmoraProcessor::create();

    // Takes a plain value in the parameter's own units and converts it through the parameter's
    // range. For example, set ("Mix", 80) reaches the parameter as its normalised form of 80.
    void set (const char* id, float plainValue)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }
    halvex::FrozenPresetStateManager& freezer() { return *processor->getFreezer(); }

    /** A fresh instance: its very first edits must be undoable too (the parameter tree
        writes a value it does not hold yet without an undo step). */
    void startUndoableSession() { processor->getUndoManager().clearUndoHistory(); }
};
} // namespace

TEST_F (MainPanel, LayoutOfThe900By300Panel)
{
    PanelHost host (*processor);
    auto& panel = *host.panel;
    const struct
    {
        const char* what;
        juce::Component& c;
        Rectangle<int> expected;
    } cases[] = {
        { "algorithm selector", panel.getAlgorithmSelector(), { 0, 0, 256, 300 } }, // roundToInt (256.5): halves to even
        { "rate", panel.getRate (0), { 241, 0, 113, 300 } },
        { "depth", panel.getDepth (1), { 354, 0, 113, 300 } },
        { "width", panel.getWidthControl (3), { 467, 0, 113, 300 } },
        { "echo feedback", panel.getEchoFeedback(), { 591, 15, 101, 109 } },
        { "echo delay", panel.getEchoDelay(), { 591, 105, 101, 109 } },
        { "filter", panel.getFilter(), { 710, 21, 167, 79 } },
        { "mix", panel.getMix(), { 710, 120, 167, 79 } },
        { "dry label", panel.getDryLabel(), { 710, 191, 167, 27 } },
        { "wet label", panel.getWetLabel(), { 710, 191, 167, 27 } },
        // Placed by the same rule under the filter (21 + 79 - 27 + 19).
        { "low label", panel.getFilterLowLabel(), { 710, 92, 167, 27 } },
        { "hi label", panel.getFilterHiLabel(), { 710, 92, 167, 27 } },
    };
    // Streams the case name into each failure message, since all rows run through the same EXPECT.
    for (const auto& c : cases)
        EXPECT_EQ (c.c.getBounds(), c.expected) << c.what;

    // The toggle takes a knob label's size and row: label of a 113 x 300 knob is (0, 222, 111, 45).
    const auto label = panel.getWidthControl (0).getLabel().getBounds();
    EXPECT_EQ (label, Rectangle<int> (0, 222, 111, 45));
    // x3 + kW / 2 - lw / 2 + roundToInt (29 * 0.5): 14.5 goes to the even 14.
    EXPECT_EQ (panel.getEchoToggle().getBounds(), Rectangle<int> (580 + 56 - 55 + 14, 222, 111, 45));
}

// Changing only the height must leave every x position and width as it is at a height of 300,
// while the knobs stretch to the full panel height.
TEST_F (MainPanel, ColumnsDependOnTheWidthOnly)
{
    for (int h : { 120, 300, 451 })
    {
        PanelHost host (*processor, 900, h);
        auto& panel = *host.panel;
        EXPECT_EQ (panel.getAlgorithmSelector().getWidth(), 256);
        EXPECT_EQ (panel.getRate (2).getX(), 241);
        EXPECT_EQ (panel.getDepth (2).getX(), 354);
        EXPECT_EQ (panel.getWidthControl (2).getX(), 467);
        EXPECT_EQ (panel.getEchoDelay().getX(), 591);
        EXPECT_EQ (panel.getEchoDelay().getWidth(), 101);
        EXPECT_EQ (panel.getMix().getX(), 710);
        EXPECT_EQ (panel.getMix().getWidth(), 167);
        EXPECT_EQ (panel.getRate (2).getHeight(), h);
    }
}

// Each row builds a fresh control, so a layout flag set for one row never reaches the next.
TEST_F (MainPanel, KnobAndSelectorGeometry)
{
    PanelHost host (*processor);
    auto& c = host.context;
    const struct
    {
        const char* what;
        const char* flag;
        int w, h;
        Rectangle<int> slider, label;
    } knobs[] = {
        { "plain knob", nullptr, 100, 100, { 13, 0, 74, 74 }, { 13, 74, 74, 15 } },
        { "small left", "smallLeft", 100, 60, { 1, 1, 58, 58 }, { 54, 16, 58, 18 } },
        { "small right", "smallRight", 100, 60, { 41, 1, 58, 58 }, { -12, 26, 58, 18 } },
    };
    for (const auto& k : knobs)
    {
        VelmoraSliderControl control (c, { "Mix" }, juce::Slider::RotaryVerticalDrag, "Mix");
        if (k.flag != nullptr)
            control.getProperties().set (k.flag, true);
        control.setSize (k.w, k.h);
        EXPECT_EQ (control.getSlider().getBounds(), k.slider) << k.what;
        EXPECT_EQ (control.getLabel().getBounds(), k.label) << k.what;
    }

    VelmoraSliderControl linear (c, { "Mix" }, juce::Slider::LinearHorizontal, "Mix");
    linear.setSize (167, 79);
    // The label runs from 0 to 38 and the slider starts at 37, so the two overlap by one pixel;
    // the label is also shifted 2 pixels left.
    EXPECT_EQ (linear.getLabel().getBounds(), Rectangle<int> (-2, 0, 167, 38));
    EXPECT_EQ (linear.getSlider().getBounds(), Rectangle<int> (0, 37, 167, 38));

    AlgoTypeComponent selector (c, "Mode", { "Retro", "Multi", "Detune", "Rand" });
    selector.setSize (300, 100);
    EXPECT_EQ (selector.getNumAlgorithms(), 4);
    // The 51-pixel knob is centred in 300: (300 - 51) / 2 = 124.5, which becomes 124. The label
    // sits 10 pixels below the knob, at 13 + 51 + 10 = 74.
    EXPECT_EQ (selector.getSlider().getBounds(), Rectangle<int> (124, 13, 51, 51));
    EXPECT_EQ (selector.getLabel().getBounds(), Rectangle<int> (124, 74, 51, 15));
    // Left buttons end just left of the knob, right ones start just right of it; upper ones higher.
    for (int j = 0; j < 4; ++j)
    {
        const auto b = selector.getButton (j).getBounds();
        EXPECT_EQ (b.getHeight(), 11) << j; // (int) (0.23 * 51)
        if (j < 2)
            EXPECT_EQ (b.getRight(), 119) << j; // ceil (124 - 5.1)
        else
            EXPECT_EQ (b.getX(), 180) << j; // floor (124 + 51 + 5.1)
    }
    // Button 1 sits above button 0 on the left, and button 2 sits above button 3 on the right.
    EXPECT_LT (selector.getButton (1).getY(), selector.getButton (0).getY());
    EXPECT_LT (selector.getButton (2).getY(), selector.getButton (3).getY());
}

TEST_F (MainPanel, ShowsTheSelectedModesTrioAndTheEchoState)
{
    PanelHost host (*processor);
    auto& panel = *host.panel;
    const struct
    {
        float mode;
        int trio;
        float echo;
        bool echoKnobsEnabled;
    } cases[] = { { 0.0f, 0, 1.0f, true }, { 2.0f, 2, 0.0f, false }, { 7.0f, 3, 0.5f, false }, { 1.0f, 1, 0.51f, true } };
    for (const auto& c : cases)
    {
        // From another thread, as host automation: nothing moves until the message thread looks.
        std::thread (
            [&]
            {
                set ("Mode", c.mode);
                set ("EchoEnable", c.echo);
            })
            .join();
        // Nothing the editor shows changes until this poll runs on the message thread.
        host.watcher.pollNow();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (panel.getRate (i).isVisible(), i == c.trio) << c.mode;
            EXPECT_EQ (panel.getDepth (i).isVisible(), i == c.trio) << c.mode;
            EXPECT_EQ (panel.getWidthControl (i).isVisible(), i == c.trio) << c.mode;
        }
        EXPECT_EQ (panel.getEchoDelay().isEnabled(), c.echoKnobsEnabled) << c.echo;
        EXPECT_EQ (panel.getEchoFeedback().isEnabled(), c.echoKnobsEnabled) << c.echo;
        EXPECT_TRUE (panel.getEchoDelay().isVisible());
        EXPECT_EQ (panel.getEchoToggle().getToggleState(), c.echoKnobsEnabled) << c.echo;
        // The tooltip names the action a click would take, so it is the opposite of the current
        // echo state.
        EXPECT_EQ (panel.getEchoToggle().getTooltip(), c.echoKnobsEnabled ? "Bypass the Echo" : "Turn on the Echo");
    }
}

TEST_F (MainPanel, OpeningChangesNoParameterEvenWithCrossedFilters)
{
    // Hipass is set above Lowpass, the filters cross, and Mode is set past the last algorithm.
    // Opening the editor must show all of this without correcting any of it.
    set ("Hipass", 5000.0f);
    set ("Lowpass", 1000.0f);
    set ("Mode", 9.0f);
    set ("EchoEnable", 0.5f);
    settle();
    // Cleared after settle(), so any undo step found later can only have come from the editor.
    processor->getUndoManager().clearUndoHistory();
    std::vector<float> before;
    for (auto* p : processor->getParameters())
        before.push_back (p->getValue());

    {
        // Scoped so the host is destroyed before the comparison, which checks that tearing the
        // editor down writes nothing either.
        PanelHost host (*processor);
        host.watcher.pollNow();
        settle();
        auto& selector = host.panel->getAlgorithmSelector();
        EXPECT_EQ (selector.getSlider().getValue(), 3.0) << "Mode 9 sits at the knob's end";
        EXPECT_TRUE (selector.getButton (3).getToggleState());
        EXPECT_FALSE (selector.getButton (0).getToggleState());
        auto& filter = host.panel->getFilter().getSlider();
        EXPECT_NEAR (filter.getMaxValue(), 1000.0, 0.01);
        EXPECT_NEAR (filter.getMinValue(), 1000.0, 0.01) << "the lower thumb stops at the upper one";
    }

    // Compares normalised values exactly, so even a rounding write by a control would fail here
    // and name the parameter.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (processor->getParameters()[(int) i]->getValue(), before[i]) << processor->getParameters()[(int) i]->getName (40);
    EXPECT_FALSE (processor->getUndoManager().canUndo());
}

TEST_F (MainPanel, FilterThumbsFollowTheirParametersAndWriteOnlyOnDrags)
{
    PanelHost host (*processor);
    auto& control = host.panel->getFilter();
    auto& slider = control.getSlider();
    EXPECT_EQ (slider.getMinValue(), 20.0);
    EXPECT_EQ (slider.getMaxValue(), 20000.0);
    const auto& range = processor->getValueTreeState().getParameter ("Hipass")->getNormalisableRange();
    for (float hz : { 20.0f, 440.0f, 9000.0f })
        EXPECT_NEAR (slider.valueToProportionOfLength (hz), range.convertTo0to1 (hz), 1.0e-6) << "the parameter's skew";

    set ("Hipass", 300.0f); // message thread: shown at the next poll, like any other change
    std::thread ([&] { set ("Lowpass", 5000.0f); }).join();
    // After both writes, on either thread, the thumbs have not moved before the poll.
    EXPECT_EQ (slider.getMaxValue(), 20000.0);
    host.watcher.pollNow();
    EXPECT_NEAR (slider.getMinValue(), 300.0, 0.01);
    EXPECT_NEAR (slider.getMaxValue(), 5000.0, 0.01);
    EXPECT_EQ (control.getSlider().getTooltip().indexOf ("   Hipass: "), 0) << control.getSlider().getTooltip();
    EXPECT_TRUE (control.getSlider().getTooltip().contains ("   Lowpass: "));

    // A right-button drag writes nothing, and the thumbs go back to the parameters.
    const auto saved = juce::ModifierKeys::currentModifiers;
    // The slider reads the global modifier state, so it is set to the right button for the drag
    // and restored afterwards so that later tests are unaffected.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // Moves the thumb away from the parameter without writing it, so the test can show the thumb
    // returning to 300 after the drag.
    slider.setMinValue (800.0, juce::sendNotificationSync);
    const auto from = (float) slider.getPositionOfValue (300.0);
    drag (slider, { from, slider.getHeight() * 0.5f }, { from + 30.0f, slider.getHeight() * 0.5f });
    juce::ModifierKeys::currentModifiers = saved;
    settle();
    EXPECT_NEAR (host.plain ("Hipass"), 300.0f, 0.01f);
    EXPECT_NEAR (slider.getMinValue(), 300.0, 0.01);

    // Dragging the lower thumb right is one gesture on Hipass; Lowpass stays.
    startUndoableSession();
    host.panel->setBounds (0, 0, 900, 300);
    // The thumb's position is read after the panel is laid out at 900 × 300, so the drag starts on
    // the lower thumb.
    const auto thumbX = (float) slider.getPositionOfValue (slider.getMinValue());
    drag (slider, { thumbX, slider.getHeight() * 0.5f }, { thumbX + 30.0f, slider.getHeight() * 0.5f });
    EXPECT_GT (host.plain ("Hipass"), 300.0f);
    EXPECT_NEAR (host.plain ("Lowpass"), 5000.0f, 0.01f);
    settle();
    // A single undo must bring Hipass back to 300, so the whole drag counts as one step.
    ASSERT_TRUE (processor->getUndoManager().undo());
    settle();
    EXPECT_NEAR (host.plain ("Hipass"), 300.0f, 0.01f);

    // Past the upper thumb, the lower one pushes it and its parameter along, in one step.
    startUndoableSession();
    const auto y = slider.getHeight() * 0.5f;
    const auto upperX = (float) slider.getPositionOfValue (5000.0);
    // Dragging from the lower thumb to 20 pixels past the upper one makes Hipass and Lowpass
    // equal. A single undo must restore both, and no further step is left afterwards.
    drag (slider, { (float) slider.getPositionOfValue (300.0), y }, { upperX + 20.0f, y });
    EXPECT_GT (host.plain ("Lowpass"), 5000.0f);
    EXPECT_NEAR (host.plain ("Hipass"), host.plain ("Lowpass"), 0.01f);
    EXPECT_NEAR (slider.getMaxValue(), host.plain ("Lowpass"), 0.01);
    settle();
    ASSERT_TRUE (processor->getUndoManager().undo());
    settle();
    EXPECT_NEAR (host.plain ("Hipass"), 300.0f, 0.01f);
    EXPECT_NEAR (host.plain ("Lowpass"), 5000.0f, 0.01f);
    EXPECT_FALSE (processor->getUndoManager().canUndo());
}

TEST_F (MainPanel, KnobDragIsOneUndoStepAndDoubleClickResets)
{
    PanelHost host (*processor);
    // Mode 1 makes trio 1 visible, so its depth knob can be dragged.
    set ("Mode", 1.0f);
    host.watcher.pollNow();
    startUndoableSession();

    auto& depth = host.panel->getDepth (1).getSlider();
    const auto before = host.plain ("MultiDepth");
    const auto centre = depth.getLocalBounds().toFloat().getCentre();
    // Dragging 40 pixels up on a vertical-drag rotary raises the value.
    drag (depth, centre, centre - juce::Point<float> (0.0f, 40.0f));
    EXPECT_GT (host.plain ("MultiDepth"), before);
    settle();
    ASSERT_TRUE (processor->getUndoManager().undo());
    settle();
    EXPECT_FLOAT_EQ (host.plain ("MultiDepth"), before);
    EXPECT_FALSE (processor->getUndoManager().canUndo()) << "the whole drag was one step";

    // Double-click: the mix returns to 50, the filter stays where it is.
    set ("Mix", 80.0f);
    set ("Hipass", 200.0f);
    host.watcher.pollNow();
    // Double-clicking resets the mix to 50 but does nothing to the filter, which stays at 200.
    for (auto* slider : { &host.panel->getMix().getSlider(), &host.panel->getFilter().getSlider() })
    {
        const auto p = slider->getLocalBounds().toFloat().getCentre();
        slider->mouseDoubleClick (mouseEvent (*slider, p, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    }
    EXPECT_FLOAT_EQ (host.plain ("Mix"), 50.0f);
    EXPECT_NEAR (host.plain ("Hipass"), 200.0f, 0.01f);
}

TEST_F (MainPanel, AlgorithmButtonsAndEchoToggleDriveTheirParameters)
{
    PanelHost host (*processor);
    auto& selector = host.panel->getAlgorithmSelector();
    startUndoableSession();

    auto& detune = selector.getButton (2);
    const auto p = detune.getLocalBounds().toFloat().getCentre();
    juce::Component& asComponent = detune;
    // Called through the Component reference, where the handler is public. The button acts on the
    // press, so the mode is already 2 before the release.
    asComponent.mouseDown (mouseEvent (detune, p, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))); // fires on press
    asComponent.mouseUp (mouseEvent (detune, p, p, {}));
    EXPECT_FLOAT_EQ (host.plain ("Mode"), 2.0f);
    EXPECT_TRUE (detune.getToggleState());
    EXPECT_FALSE (selector.getButton (0).getToggleState());
    host.watcher.pollNow();
    EXPECT_TRUE (host.panel->getDepth (2).isVisible());
    settle();

    auto& toggle = host.panel->getEchoToggle();
    toggle.setToggleState (false, juce::sendNotificationSync); // as a click does
    EXPECT_FLOAT_EQ (host.plain ("EchoEnable"), 0.0f);
    host.watcher.pollNow();
    EXPECT_FALSE (host.panel->getEchoDelay().isEnabled());

    settle();
    // Undo runs in reverse order: the echo step comes back first, then the mode step.
    ASSERT_TRUE (processor->getUndoManager().undo());
    settle();
    EXPECT_FLOAT_EQ (host.plain ("EchoEnable"), 1.0f);
    ASSERT_TRUE (processor->getUndoManager().undo());
    settle();
    EXPECT_FLOAT_EQ (host.plain ("Mode"), 0.0f);
    host.watcher.pollNow();
    EXPECT_TRUE (selector.getButton (0).getToggleState());
}

TEST_F (MainPanel, FrozenParametersColourTheirLabels)
{
    PanelHost host (*processor);
    auto& panel = *host.panel;
    VelmoraLookAndFeel lf;
    const auto toggleText = [&] { return panel.getEchoToggle().findColour (juce::ToggleButton::textColourId); };
    const auto filterLabel = [&] { return panel.getFilter().getLabel().findColour (juce::Label::textColourId); };

    // Freezing only the echo knobs leaves the toggle's text in the normal colour, because
    // EchoEnable itself is not frozen.
    freezer().setFrozen ("EchoDelay", true);
    freezer().setFrozen ("EchoFeedback", true);
    freezer().setFrozen ("Hipass", true);
    host.watcher.pollNow();
    EXPECT_EQ (toggleText(), lf.textColour);
    // The filter label goes frozen only when both Hipass and Lowpass are frozen.
    EXPECT_EQ (filterLabel(), lf.accentColour) << "one of two frozen keeps the normal colour";

    freezer().setFrozen ("EchoEnable", true);
    freezer().setFrozen ("Lowpass", true);
    freezer().setFrozen ("Mix", true);
    host.watcher.pollNow();
    EXPECT_EQ (toggleText(), lf.frozenColour);
    EXPECT_EQ (filterLabel(), lf.frozenColour);
    EXPECT_EQ (panel.getDryLabel().findColour (juce::Label::textColourId), lf.frozenColour);
    EXPECT_EQ (panel.getEchoDelay().getLabel().findColour (juce::Label::textColourId), lf.frozenColour);

    freezer().setFrozen ("Mix", false);
    host.watcher.pollNow();
    const auto dim = panel.getWetLabel().findColour (juce::Label::textColourId);
    // Unfreezing Mix dims the wet label to the accent divided by 1.1, kept opaque. For red, 0xc7 =
    // 199 gives 199 / 1.1 = 180.9, which truncates to 180.
    EXPECT_EQ (dim.getRed(), (juce::uint8) (lf.accentColour.getRed() / 1.1f));
    EXPECT_EQ (dim.getAlpha(), 0xff);
}

TEST_F (MainPanel, RendersOfEachModeEchoOffAndAFrozenKnob)
{
    PanelHost host (*processor);
    VelmoraLookAndFeel lf;
    const auto knobArea = host.panel->getRate (0).getBounds();
    const auto echoArea = host.panel->getEchoDelay().getBounds().getUnion (host.panel->getEchoFeedback().getBounds());

    for (int mode = 0; mode < 4; ++mode)
    {
        set ("Mode", (float) mode);
        host.watcher.pollNow();
        const auto image = snapshot (host, "panel-" + chorusModeName (mode).toLowerCase());
        // Pixel (2, 2) must be exactly the background colour, so the panel's corner is filled.
        EXPECT_EQ (image.getPixelAt (2, 2), lf.backgroundColour) << mode;
        EXPECT_GT (countNear (image, knobArea, lf.highlightColour), 50) << "rate and depth knobs drawn, mode " << mode;
        EXPECT_EQ (countNear (image, knobArea, lf.frozenColour), 0);
    }

    // Uses tolerance 10 because the knob text is anti-aliased. The echo-on image is taken while
    // EchoEnable still holds the default the first test expects to be 1.
    const auto echoOn = countNear (snapshot (host, "panel-echo-on"), echoArea, lf.textColour, 10);
    set ("EchoEnable", 0.0f);
    host.watcher.pollNow();
    const auto echoOff = countNear (snapshot (host, "panel-echo-off"), echoArea, lf.textColour, 10);
    EXPECT_GT (echoOn, 100);
    EXPECT_LT (echoOff, echoOn / 4) << "disabled echo knobs are dimmed";

    // After the loop Mode is 3, so trio 3's rate knob is the visible one and can show the frozen
    // colour.
    freezer().setFrozen ("RandRate", true);
    host.watcher.pollNow();
    EXPECT_GT (countNear (snapshot (host, "panel-frozen-rate"), host.panel->getRate (3).getBounds(), lf.frozenColour), 50);
}

TEST_F (MainPanel, OutputGainControlFollowsAutomationOnlyOnTheMessageThread)
{
    PanelHost host (*processor);
    VelmoraSliderControl gain (host.context, { "OutputGain" }, juce::Slider::LinearHorizontal, {});
    gain.setSize (120, 30);
    // With an empty label name the slider fills the whole 120 × 30 control.
    EXPECT_EQ (gain.getSlider().getBounds(), Rectangle<int> (0, 0, 120, 30)) << "no label: the slider takes it all";

    auto* parameter = processor->getValueTreeState().getParameter ("OutputGain");
    const auto tooltipBefore = gain.getSlider().getTooltip();
    const auto sliderBefore = gain.getSlider().getValue();
    long allocations = -1;
    std::thread automation (
        [&]
        {
            // Counts allocations on the automating thread only. Fifty writes, ending at 50 / 100 =
            // 0.5, must allocate nothing.
            const AllocationGuard guard;
            for (int i = 1; i <= 50; ++i)
                parameter->setValueNotifyingHost ((float) i / 100.0f);
            allocations = guard.count();
        });
    automation.join();
    EXPECT_EQ (allocations, 0) << "the automating thread allocated (a tooltip or a message)";
    EXPECT_EQ (gain.getSlider().getTooltip(), tooltipBefore) << "nothing the editor owns is written off the message thread";
    EXPECT_EQ (gain.getSlider().getValue(), sliderBefore);

    host.watcher.pollNow();
    // After the poll, the tooltip is the parameter's text for 0.5, capped at 2 characters,
    // followed by a space and the parameter's label.
    EXPECT_EQ (gain.getSlider().getTooltip(), parameter->getText (0.5f, 2) + " " + parameter->getLabel());
    EXPECT_NEAR (gain.getSlider().getValue(), parameter->convertFrom0to1 (0.5f), 1.0e-4);
}

TEST_F (MainPanel, AtTheEditorsProportionsTheSelectorsButtonsClearTheKnobs)
{
    // A 900 x 300 editor (aspect 3) leaves the panel about half its height.
    PanelHost host (*processor, 900, 150);
    snapshot (host, "panel-900x150");
    auto& selector = host.panel->getAlgorithmSelector();
    // The label colour must match the host's look-and-feel instance, not a separately constructed
    // one.
    EXPECT_EQ (selector.getLabel().findColour (juce::Label::textColourId), host.lookAndFeel->textColour)
        << "the selector's label takes the track colour of the look-and-feel it is shown with";
    for (int j = 0; j < 4; ++j)
    {
        const auto b = selector.getButton (j).getBounds();
        EXPECT_GE (b.getX(), 0) << j;
        EXPECT_LE (b.getRight(), host.panel->getRate (0).getX()) << j;
        EXPECT_FALSE (b.intersects (selector.getSlider().getBounds())) << j;
    }
}
