// The window every secondary window uses, and the two-button question shown in one.
#include "halvex/windows/ConfirmDialogComponent.h"
#include "halvex/windows/NonModalTopWindow.h"
#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

namespace
{
// An editor stand-in: a control, a control its owner disabled, the workaround button and two
// windows over it.
struct BlockedEditor
{
    juce::Component editor, knob, disabledKnob, contentA, contentB;
    juce::TextButton workaround;
    halvex::NonModalTopWindow windowA { "A", juce::Colours::grey, &contentA, &editor, false };
    halvex::NonModalTopWindow windowB { "B", juce::Colours::grey, &contentB, &editor, false };

    BlockedEditor()
    {
        editor.setSize (600, 400);
        workaround.setName ("dialogWorkaroundTb");
        disabledKnob.setEnabled (false);
        for (auto* c : { &knob, &disabledKnob, (juce::Component*) &workaround })
            editor.addAndMakeVisible (c);
        editor.addChildComponent (windowA);
        editor.addChildComponent (windowB);
    }
};

struct ClosedListener : halvex::NonModalTopWindow::Listener
{
    int closed = 0;
    void windowClosed (halvex::NonModalTopWindow&) override { ++closed; }
};

struct Answers : halvex::ConfirmDialogComponent::Listener
{
    juce::Array<bool> firstButton;
    void confirmDialogAnswered (halvex::ConfirmDialogComponent&, bool first) override { firstButton.add (first); }
};
} // namespace

// Each window counts itself once: the editor is released only when the last one hides, the
// windows themselves are never disabled, and a control disabled before stays disabled.
TEST (WindowBasics, ShowingWindowsDisableTheEditorButNotThemselvesAndRestoreExactly)
{
    BlockedEditor e;

    e.windowA.setVisible (true);
    EXPECT_FALSE (e.knob.isEnabled());
    EXPECT_TRUE (e.workaround.isEnabled());
    EXPECT_TRUE (e.windowA.isEnabled());
    EXPECT_TRUE (e.windowB.isEnabled());
    EXPECT_TRUE (e.contentA.isEnabled());

    e.windowB.setVisible (true);
    e.windowB.setVisible (true); // showing twice counts once
    EXPECT_EQ (halvex::NonModalTopWindow::getNumShowing (e.editor), 2);

    e.windowA.setVisible (false);
    EXPECT_FALSE (e.knob.isEnabled()) << "the other window is still open";
    EXPECT_TRUE (e.windowB.isEnabled());

    ClosedListener listener;
    e.windowB.addListener (&listener);
    e.windowB.closeButtonPressed();
    EXPECT_FALSE (e.windowB.isVisible());
    EXPECT_EQ (listener.closed, 1);
    EXPECT_EQ (halvex::NonModalTopWindow::getNumShowing (e.editor), 0);
    EXPECT_TRUE (e.knob.isEnabled());
    EXPECT_FALSE (e.disabledKnob.isEnabled());
    e.windowB.removeListener (&listener);
}

TEST (WindowBasics, AWindowDestroyedWhileShowingReleasesTheEditor)
{
    juce::Component editor, knob;
    editor.addAndMakeVisible (knob);
    {
        halvex::NonModalTopWindow window ("W", juce::Colours::grey, nullptr, &editor, false);
        editor.addAndMakeVisible (window);
        EXPECT_FALSE (knob.isEnabled());
    }
    EXPECT_TRUE (knob.isEnabled());
    EXPECT_EQ (halvex::NonModalTopWindow::getNumShowing (editor), 0);
}

// Linux has no foreground-application test: the window floats while the editor counts as
// active (focus or mouse) and stops floating when it does not.
TEST (WindowBasics, KeepOnTopFollowsTheHostActivity)
{
    juce::Component editor;
    bool active = true;
    halvex::NonModalTopWindow window ("W", juce::Colours::grey, nullptr, &editor, true);
    window.hostIsActive = [&active] (juce::Component&) { return active; };
    editor.addAndMakeVisible (window);

    pumpMessages (3 * halvex::NonModalTopWindow::keepOnTopPeriodMs);
    EXPECT_TRUE (window.isAlwaysOnTop());

    active = false;
    pumpMessages (3 * halvex::NonModalTopWindow::keepOnTopPeriodMs);
    EXPECT_FALSE (window.isAlwaysOnTop());

    halvex::NonModalTopWindow plain ("P", juce::Colours::grey, nullptr, &editor, false);
    plain.hostIsActive = [] (juce::Component&) { return true; };
    editor.addAndMakeVisible (plain);
    pumpMessages (3 * halvex::NonModalTopWindow::keepOnTopPeriodMs);
    EXPECT_FALSE (plain.isAlwaysOnTop()) << "without the flag no timer runs";
}

// W x H, the two buttons' best widths, then message, first and second button and the font.
TEST (WindowBasics, ConfirmDialogLayoutFormula)
{
    struct Case
    {
        int W, H, w1, w2;
        juce::Rectangle<int> message, first, second;
        float font;
    };
    const Case cases[] = {
        // c 6, iw 308, lh 31, b 25, g 20; (61 + 20 + 40) / 2 = 60.5 rounds to even 60.
        { 320, 100, 61, 40, { 6, 6, 308, 31 }, { 94, 50, 61, 25 }, { 175, 50, 40, 25 }, 18.75f },
        // b = roundToInt (32.5) = 32 (half to even); c 10, iw 475, lh 40, g 31.
        { 495, 130, 70, 45, { 10, 10, 475, 40 }, { 164, 64, 70, 32 }, { 265, 64, 45, 32 }, 24.0f },
        // Nothing to lay out: no negative widths, the buttons straddle the origin.
        { 0, 0, 10, 10, { 0, 0, 0, 0 }, { -10, 0, 10, 0 }, { 0, 0, 10, 0 }, 0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.W) + " x " + juce::String (c.H));
        const auto l = halvex::ConfirmDialogComponent::computeLayout (c.W, c.H, c.w1, c.w2);
        EXPECT_EQ (l.message, c.message);
        EXPECT_EQ (l.first, c.first);
        EXPECT_EQ (l.second, c.second);
        EXPECT_FLOAT_EQ (l.messageFontHeight, c.font);
    }
}

TEST (WindowBasics, ConfirmDialogLaysOutItsPartsAndAnswersWhichButton)
{
    halvex::ConfirmDialogComponent dialog ("Update preset with current settings?", "cancel", "ok");
    dialog.setSize (495, 150);

    const int b = halvex::ConfirmDialogComponent::buttonHeightFor (150);
    const auto expected = halvex::ConfirmDialogComponent::computeLayout (495, 150, dialog.getFirstButton().getBestWidthForHeight (b),
                                                                         dialog.getSecondButton().getBestWidthForHeight (b));
    EXPECT_EQ (dialog.getMessageLabel().getBounds(), expected.message);
    EXPECT_EQ (dialog.getFirstButton().getBounds(), expected.first);
    EXPECT_EQ (dialog.getSecondButton().getBounds(), expected.second);
    EXPECT_FLOAT_EQ (dialog.getMessageLabel().getFont().getHeight(), expected.messageFontHeight);

    // Opaque exactly when its background is.
    dialog.setColour (halvex::ConfirmDialogComponent::backgroundColourId, juce::Colour (0xffd3d3d3));
    EXPECT_TRUE (dialog.isOpaque());
    dialog.setColour (halvex::ConfirmDialogComponent::backgroundColourId, juce::Colour (0x80d3d3d3));
    EXPECT_FALSE (dialog.isOpaque());

    Answers answers;
    dialog.addListener (&answers);
    dialog.getFirstButton().triggerClick();
    pumpMessages (30);
    dialog.getSecondButton().triggerClick();
    pumpMessages (30);
    EXPECT_EQ (answers.firstButton, juce::Array<bool> ({ true, false }));
    dialog.removeListener (&answers);
}
