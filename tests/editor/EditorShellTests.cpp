// The editor shell: its size rules, layout, update notice, about overlay and the promise that
// opening it changes nothing in the processor.
#include "halvex/editor/PluginFooterComponent.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "tests/editor/EditorFixture.h"

namespace
{
juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }
} // namespace

TEST (EditorInitialSize, FollowsStoredSizeThenPreferencesThenTheMainDisplay)
{
    struct Case
    {
        int display, storedW, storedH, prefW, prefH, w, h;
    };
    // Rows are display width, stored width and height, preferred width and height, then the
    // expected size; -1 and 0 both count as unset. Row three shows each side falls back on its
    // own: the preferred 1000 sets the width while the height stays at the display-derived 264
    // instead of 1000 / 3 = 333.
    const Case cases[] = {
        { 1440, -1, -1, -1, -1, 889, 296 },      // 889 = (int) (1440 x 0.618); roundToInt (889 / 3)
        { 1280, -1, -1, -1, -1, 791, 264 },      // the 1280-wide screen the host tests use
        { 1280, 0, 0, 1000, -1, 1000, 264 },     // a default width from the preferences
        { 1280, 0, 0, 0, 0, 791, 264 },          // "abc" reads as 0 and falls back
        { 1280, 900, 300, 1000, 400, 900, 300 }, // the processor's stored size wins
    };
    for (const auto& c : cases)
    {
        // The last argument is the 3:1 ratio that turns the derived width into a height, as in 791
        // / 3 = 263.67, rounded to 264.
        const auto size = halvex::PluginEditor::computeInitialSize (c.display, c.storedW, c.storedH, c.prefW, c.prefH, 3.0);
        // The streamed fields identify which row failed.
        EXPECT_EQ (size, juce::Point<int> (c.w, c.h)) << c.display << " " << c.storedW << " " << c.prefW;
    }
}

TEST_F (EditorFixture, OpensAtTheStoredSizeAndReopensWhereItWasLeft)
{
    // An unreadable default width reads as 0 and must not override the size the processor holds.
    prefs().setValue ("defaultWidth", "abc");
    // Stored before opening, so the new editor starts from this size.
    processor->setEditorSize (900, 300);
    open();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 900, 300));

    editor->setSize (1200, 400);
    // Destroying the editor must leave 1200 x 400 in the processor; the shrink rows below show the
    // size is already written on each resize, not only at destruction.
    editor.reset();
    EXPECT_EQ (processor->getEditorWidth(), 1200);
    EXPECT_EQ (processor->getEditorHeight(), 400);

    // A fresh editor on the same processor restores the size the last one was left at.
    open();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1200, 400));
    // A host resize (not the corner) is not carried over to new instances.
    EXPECT_FALSE (prefs().containsKey ("defaultHeight"));
}

TEST_F (EditorFixture, ConstrainerKeepsRatioThreeWithinTheLimits)
{
    open();
    auto& c = editor->getSizeConstrainer();
    EXPECT_EQ (c.getFixedAspectRatio(), 3.0);
    EXPECT_EQ (c.getMinimumWidth(), 250);
    EXPECT_EQ (c.getMinimumHeight(), 180);

    // Rows are the size asked for and the size allowed. 100 x 40 is below the minimum height, so
    // the height goes up to 180 and the width follows to 540, above the 250 minimum; 3000 x 1000
    // is clamped to 1500 x 500, still 3:1.
    struct Case
    {
        juce::Rectangle<int> asked, expected;
    };
    // Dragging the right edge: the height follows the width.
    const Case cases[] = {
        { { 0, 0, 900, 600 }, { 0, 0, 900, 300 } },
        { { 0, 0, 100, 40 }, { 0, 0, 540, 180 } },
        { { 0, 0, 3000, 1000 }, { 0, 0, 1500, 500 } },
    };
    for (const auto& k : cases)
    {
        auto bounds = k.asked;
        // The previous bounds are the editor's current ones and only the stretching-right flag is
        // set; the result is compared with its origin zeroed because only the size is checked.
        c.checkBounds (bounds, editor->getBounds(), {}, false, false, false, true);
        EXPECT_EQ (bounds.withZeroOrigin(), k.expected) << k.asked.toString();
        // A second check on the ratio itself, within 0.01, so a row cannot pass with a distorted
        // shape.
        EXPECT_NEAR (bounds.getWidth() / (double) bounds.getHeight(), 3.0, 0.01);
    }
}

TEST_F (EditorFixture, ShrinksToFitItsDisplay)
{
    open();
    struct Case
    {
        juce::Rectangle<int> area;
        int w, h, expectedW, expectedH, maxW, maxH;
    };
    // In each row the maximum is the area's width and its height less 90 (800 gives 710, 500 gives
    // 410). An oversized editor shrinks to 10 below the maximum on its tighter side, keeping 3:1:
    // 1280 - 10 = 1270 wide, 1270 / 3 gives 423; 410 - 10 = 400 high, 400 x 3 = 1200. Row two
    // keeps 1500 x 500 although above the 410 maximum, because its height is not greater than the
    // area's 500.
    const Case cases[] = {
        { { 0, 0, 1280, 800 }, 1400, 467, 1270, 423, 1280, 710 },
        { { 0, 0, 2000, 500 }, 1500, 500, 1500, 500, 2000, 410 }, // 500 is not below 500
        { { 0, 0, 2000, 500 }, 1800, 600, 1200, 400, 2000, 410 },
    };
    for (const auto& c : cases)
    {
        // Set before each resize, so the limits checked below come from this area.
        userArea = c.area;
        editor->setSize (c.w, c.h);
        EXPECT_EQ (editor->getWidth(), c.expectedW) << c.area.toString() << " " << c.w;
        EXPECT_EQ (editor->getHeight(), c.expectedH);
        EXPECT_EQ (editor->getSizeConstrainer().getMaximumWidth(), c.maxW);
        EXPECT_EQ (editor->getSizeConstrainer().getMaximumHeight(), c.maxH);
        // The shrunken width, not the 1400 or 1800 asked for, is what the processor keeps.
        EXPECT_EQ (processor->getEditorWidth(), c.expectedW);
    }
}

TEST (EditorDisplays, PicksTheDisplayHoldingThePointElseTheNearestCentre)
{
    juce::Array<juce::Displays::Display> displays;
    // Display 0 at the origin, display 1 directly to its right, display 2 below and left of both;
    // each user area drops the top 30 rows.
    for (auto area : { juce::Rectangle<int> (0, 0, 1280, 1024), { 1280, 0, 1920, 1080 }, { -1000, 2000, 1000, 800 } })
    {
        juce::Displays::Display d;
        d.totalArea = area;
        d.userArea = area.withTrimmedTop (30);
        displays.add (d);
    }
    struct Case
    {
        juce::Point<int> position;
        int expected;
    };
    // For (-500, -500), outside every display, the centres are (640, 512), (2240, 540) and (-500,
    // 2400); the first is nearest at about 1524, against 2931 and 2900.
    const Case cases[] = {
        { { 10, 10 }, 0 },      { { 1280, 500 }, 1 }, // the left edge belongs to the display it starts
        { { 5000, 100 }, 1 },                         // off screen to the right: the nearest centre
        { { -2000, 2500 }, 2 },                       // below left
        { { -500, -500 }, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (halvex::PluginEditor::findDisplayFor (c.position, displays), &displays.getReference (c.expected))
            << c.position.toString();

    // With no displays there is nothing to pick, so the result is null rather than a fallback.
    EXPECT_EQ (halvex::PluginEditor::findDisplayFor ({}, {}), nullptr);
}

TEST_F (EditorFixture, LayoutFollowsTheFormulas)
{
    open();
    struct Case
    {
        int w, h;
        juce::Rectangle<int> header, footer, strip, main;
    };
    // In every row the four parts stack with no gap or overlap: for 791 x 264, header 0..34, strip
    // 34..102, main 102..238, footer 238..264, so the main panel takes what the other three leave.
    // The footer is a tenth of the height (26.4 gives 26, then 30 and 40).
    const Case cases[] = {
        { 791, 264, { 0, 0, 791, 34 }, { 0, 238, 791, 26 }, { 0, 34, 791, 68 }, { 0, 102, 791, 136 } },
        { 900, 300, { 0, 0, 900, 39 }, { 0, 270, 900, 30 }, { 0, 39, 900, 77 }, { 0, 116, 900, 154 } },
        { 1200, 400, { 0, 0, 1200, 52 }, { 0, 360, 1200, 40 }, { 0, 52, 1200, 102 }, { 0, 154, 1200, 206 } },
    };
    for (const auto& c : cases)
    {
        editor->setSize (c.w, c.h);
        EXPECT_EQ (editor->getHeaderBar().getBounds(), c.header) << c.w;
        EXPECT_EQ (editor->getFooterBar().getBounds(), c.footer) << c.w;
        EXPECT_EQ (editor->getStrip().getBounds(), c.strip) << c.w;
        EXPECT_EQ (editor->getMainPanel().getBounds(), c.main) << c.w;
        // Both overlays cover the whole editor at every size.
        EXPECT_EQ (editor->getAbout().getBounds(), editor->getLocalBounds());
        EXPECT_EQ (editor->getUpdateNotice().getBounds(), editor->getLocalBounds());
        // The look-and-feel is kept informed of the editor width on each resize.
        EXPECT_EQ (editor->getProductHeaderLookAndFeel().editorWidth, c.w);

        // The output-gain bar under the logo: widened by 2.2 % each side, a tenth of 13 % of W high.
        const auto logo = editor->getStrip().getLogoButton().getBounds();
        const int e = (int) (logo.getWidth() * 0.022);
        // The logo's bounds are relative to the strip, so the strip's top is added, and the bar
        // starts 1.1 logo heights below the logo's top. The height uses integer division: 1200
        // gives 156 / 10 = 15, 900 gives 117 / 10 = 11, 791 gives 103 / 10 = 10.
        const juce::Rectangle<int> gain (logo.getX() - e, logo.getY() + c.strip.getY() + (int) (logo.getHeight() * 1.1),
                                         logo.getWidth() + 2 * e, juce::roundToInt (c.w * 0.13) / 10);
        EXPECT_EQ (editor->getOutputGain().getBounds(), gain) << c.w;
    }
}

TEST (EditorHiRes, OnlyEvenIntegerScalesAboveOneCountAsHiRes)
{
    // Only 2.0 and 4.0 count: 1.0 is not above one, and 1.5, 2.5 and 3.0 are not even integers.
    const std::pair<double, bool> cases[] = {
        { 1.0, false }, { 1.5, false }, { 2.0, true }, { 2.5, false }, { 3.0, false }, { 4.0, true }
    };
    for (const auto& [scale, hiRes] : cases)
        EXPECT_EQ (halvex::PluginMoveDetector::isHiResScale (scale), hiRes) << scale;
}

TEST_F (EditorFixture, HiResDisplayTurnsHairlinesFineUnlessThePreferenceForbidsIt)
{
    // Each pass sets the preference and then opens a new editor, so every editor sees the value
    // from its start; "1" allows fine hairlines, "0" forbids them.
    for (const auto* allow : { "1", "0" })
    {
        editor.reset();
        prefs().setValue ("allowHiResUI", allow);
        open();
        auto& lf = dynamic_cast<halvex::HalvexLookAndFeel&> (editor->getLookAndFeel());
        // A hi-res display switches the look-and-feel's flag on only when allowed; a normal
        // display switches it off whatever the preference.
        editor->hiResDisplayChanged (true);
        EXPECT_EQ (lf.hiRes, juce::String (allow) == "1") << allow;
        editor->hiResDisplayChanged (false);
        EXPECT_FALSE (lf.hiRes);
    }
}

TEST_F (EditorFixture, DroppedPresetFileLoadsUndoably)
{
    open();
    auto& presets = *processor->getPresetManager();
    auto* mix = processor->getValueTreeState().getParameter ("Mix");
    mix->setValueNotifyingHost (0.25f);
    const auto file = presetFile (folders.user(), "Dropped");
    ASSERT_TRUE (presets.savePreset (file));
    // Mix is saved at 0.25, then moved to 0.75 and the history cleared, so the only undoable step
    // afterwards can come from the drop.
    mix->setValueNotifyingHost (0.75f);
    processor->getUndoManager().clearUndoHistory();

    // Files without the preset extension, and an empty list, are refused.
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ folders.user().getChildFile ("notes.txt").getFullPathName() }));
    EXPECT_FALSE (editor->isInterestedInFileDrag ({}));
    // Both paths carry the preset extension and the second names no existing file, yet the drag is
    // still accepted.
    const juce::StringArray dropped { file.getFullPathName(), "/elsewhere/second" + presets.getExtension() };
    ASSERT_TRUE (editor->isInterestedInFileDrag (dropped));

    // The mix returns to the 0.25 saved in the real file.
    editor->filesDropped (dropped, 10, 10);
    EXPECT_FLOAT_EQ (mix->getValue(), 0.25f);
    EXPECT_TRUE (processor->getUndoManager().canUndo());
    // Undo puts back 0.75, so the load went through the processor's undo manager.
    processor->getUndoManager().undo();
    EXPECT_FLOAT_EQ (mix->getValue(), 0.75f);
}

TEST (EditorTooltip, OutputGainShowsTwoDecimalsAndASignAboveZero)
{
    // Positive values get a plus sign, zero and negatives none beyond their own minus, always with
    // two decimals.
    const std::pair<double, const char*> cases[] = {
        { 1.5, "Output gain: +1.50 dB" },
        { -3.0, "Output gain: -3.00 dB" },
        { 0.0, "Output gain: 0.00 dB" },
        { 12.0, "Output gain: +12.00 dB" },
    };
    for (const auto& [dB, text] : cases)
        EXPECT_EQ (VelmoraEditor::outputGainTooltip (dB), juce::String (text));
}

TEST_F (EditorFixture, OpeningChangesNoParameterAndLeavesThePresetUnmodified)
{
    auto& tree = processor->getValueTreeState();
    // A state the editor must show as it is: the high-pass above the low-pass.
    for (auto [id, value] : { std::pair { "Hipass", 0.9f }, { "Lowpass", 0.1f }, { "OutputGain", 0.7f } })
        tree.getParameter (id)->setValueNotifyingHost (value);
    // Cleared so that any undoable change the editor makes while opening would show at the end.
    processor->getUndoManager().clearUndoHistory();
    const bool modifiedBefore = processor->getPresetManager()->isModified();

    juce::Array<float> before;
    // Normalised values of every parameter, compared one by one after the editor has run a while.
    for (auto* p : processor->getParameters())
        before.add (p->getValue());

    open();
    // A resize and a round of message pumping give layout and any posted updates the chance to
    // touch parameters.
    editor->setSize (1200, 400);
    pumpMessages (100);

    for (int i = 0; i < processor->getParameters().size(); ++i)
        EXPECT_EQ (processor->getParameters()[i]->getValue(), before[i]) << processor->getParameters()[i]->getName (64);
    EXPECT_EQ (processor->getPresetManager()->isModified(), modifiedBefore);
    EXPECT_FALSE (processor->getUndoManager().canUndo());
    // The tooltip matches the decibel value of the stored 0.7, so the editor read the gain without
    // writing it.
    EXPECT_EQ (editor->getOutputGain().getSlider().getTooltip(),
               VelmoraEditor::outputGainTooltip (tree.getParameter ("OutputGain")->convertFrom0to1 (0.7f)));
}

TEST_F (EditorFixture, UpdateCheckStartsOnlyWhenDue)
{
    struct Case
    {
        bool startup;
        juce::int64 lastCheckAgoMs;
        bool starts;
    };
    // Rows: whether this is a startup open, how long ago the last check was, and whether a check
    // begins. Only a startup open that finds the last check at least an interval old starts one;
    // twice the interval lies well past it.
    const Case cases[] = {
        { true, 2 * halvex::UpdateChecker::checkIntervalMs, true },
        { true, 1000, false }, // a second editor within the day
        { false, 2 * halvex::UpdateChecker::checkIntervalMs, false },
    };
    for (const auto& c : cases)
    {
        editor.reset();
        // The last check time is kept as text, in milliseconds since the epoch.
        prefs().setValue ("lastVersionCheck", juce::String (juce::Time::currentTimeMillis() - c.lastCheckAgoMs));
        open (c.startup);
        ASSERT_NE (editor->getUpdateChecker(), nullptr);
        // The request waits 245 ms before it goes out; stopping now contacts nobody.
        EXPECT_EQ (editor->getUpdateChecker()->isRunning(), c.starts);
        // Stopped at once so no request leaves and the next row starts from a fresh editor.
        editor->getUpdateChecker()->stop();
    }
}

TEST_F (EditorFixture, VersionAnswerRecordsTheCheckAndFetchesTheChangeLogWhenDue)
{
    open();
    auto& checker = *editor->getUpdateChecker();
    const auto now = juce::Time::currentTimeMillis();

    // A negative answer records the check time, here within a minute of now, writes no change-log
    // time and leaves the checker stopped.
    editor->versionChecked (checker, false, 0);
    EXPECT_NEAR ((double) prefs().getValue ("lastVersionCheck").getLargeIntValue(), (double) now, 60000.0);
    EXPECT_FALSE (prefs().containsKey ("lastChangeLogTime"));
    EXPECT_FALSE (checker.isRunning());

    editor->versionChecked (checker, true, now); // released today: fetch the change log
    EXPECT_TRUE (checker.isChangeLogMode());
    EXPECT_TRUE (checker.isRunning());
    // The change-log time is present once the fetch has begun and been stopped.
    checker.stop();
    EXPECT_TRUE (prefs().containsKey ("lastChangeLogTime"));
}

TEST_F (EditorFixture, UpdateNoticeShowsANonEmptyChangeLogAndDisablesTheEditorUntilClosed)
{
    open();
    editor->setSize (1200, 400);
    auto& notice = editor->getUpdateNotice();
    auto& checker = *editor->getUpdateChecker();

    // An empty change log shows nothing.
    editor->changeLogReceived (checker, {});
    EXPECT_FALSE (notice.isVisible());

    juce::String opened;
    // The browser call is replaced so the click only records the address.
    notice.openInBrowser = [&] (const juce::String& address) { opened = address; };
    editor->changeLogReceived (checker, "1.2.0: a new mode");
    EXPECT_TRUE (notice.isVisible());
    EXPECT_TRUE (editor->isUpdateNoticeShowing());
    EXPECT_EQ (notice.getText().getTextEditor().getText(), "1.2.0: a new mode");
    // While the notice shows, the editor's panels are disabled but the notice itself stays usable.
    EXPECT_FALSE (editor->getMainPanel().isEnabled());
    EXPECT_FALSE (editor->getHeaderBar().isEnabled());
    EXPECT_TRUE (notice.isEnabled());

    notice.getDownloadButton().triggerClick();
    // Messages are pumped before checking, so effects posted to the message loop are included.
    pumpMessages (50);
    EXPECT_EQ (opened, "https://quarno.audio/velmora");
    EXPECT_FALSE (notice.isVisible());
    EXPECT_FALSE (editor->isUpdateNoticeShowing());
    EXPECT_TRUE (editor->getMainPanel().isEnabled());

    // Shown again, then dismissed with the close button: it hides and opens nothing.
    editor->changeLogReceived (checker, "again");
    opened = {};
    notice.getCloseButton().triggerClick();
    pumpMessages (50);
    EXPECT_TRUE (opened.isEmpty());
    EXPECT_FALSE (notice.isVisible());
}

TEST (UpdateNotice, PanelAndItsPaintingFollowTheOverlaySize)
{
    halvex::UpdateChangeLogComponent notice;
    notice.setSize (1000, 400);
    // For a 1000 x 400 overlay the 560 x 200 panel is centred: (1000 - 560) / 2 = 220 and (400 -
    // 200) / 2 = 100.
    EXPECT_EQ (notice.getPanelBounds(), juce::Rectangle<int> (220, 100, 560, 200));

    // Inside the panel: margin 10, inner 540 x 180, rows of 21; the title on top, the
    // buttons at the bottom right.
    EXPECT_EQ (notice.getTitle().getBounds(), juce::Rectangle<int> (230, 110, 540, 21));
    // The close button's bottom-right corner sits 10 inside the panel's: 100 + 200 - 10 = 290 and
    // 220 + 560 - 10 = 770; the download button ends one 21-pixel row to its left.
    EXPECT_EQ (notice.getCloseButton().getBottom(), 290);
    EXPECT_EQ (notice.getCloseButton().getRight(), 770);
    EXPECT_EQ (notice.getDownloadButton().getRight(), 770 - notice.getCloseButton().getWidth() - 21);
    EXPECT_EQ (notice.getText().getBounds(), juce::Rectangle<int> (230, 138, 540, 131));

    const auto panel = notice.findColour (halvex::colourIds::updateNoticePanel);
    // The text area takes its colours from the panel colour: slightly darker behind, strongly
    // contrasting for the text.
    EXPECT_EQ (notice.getText().findColour (halvex::DisplayTextComponent::backgroundColourId), panel.darker (0.1f));
    EXPECT_EQ (notice.getText().findColour (halvex::DisplayTextComponent::textColourId), panel.contrasting (0.8f));

    notice.setVisible (true);
    // Scale 1, so image pixels match the overlay's own coordinates.
    const auto image = notice.createComponentSnapshot (notice.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (pixel (image, 5, 5).getAlpha(), 0x66); // the dimmed editor around the panel
    EXPECT_EQ (pixel (image, 225, 200), panel);       // the panel's margin
    EXPECT_NE (pixel (image, 220, 100), panel);       // its corner (radius 4) is rounded off
}

TEST_F (EditorFixture, LogoOpensTheAboutOverlayAndAClickAnywhereClosesIt)
{
    open();
    editor->setSize (1200, 400);
    auto& about = editor->getAbout();
    EXPECT_FALSE (about.isVisible());

    editor->getStrip().getLogoButton().triggerClick();
    // Messages are pumped after the click before the overlay is checked.
    pumpMessages (100);
    ASSERT_TRUE (about.isVisible());

    juce::String opened;
    about.openInBrowser = [&] (const juce::String& address) { opened = address; };
    // Builds a single mouse-down at p in the overlay's own coordinates and hands it straight to
    // mouseDown, without going through the desktop.
    auto click = [&] (juce::Point<int> p)
    {
        const auto pos = p.toFloat();
        const auto now = juce::Time::getCurrentTime();
        about.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &about,
                                           &about, now, pos, now, 1, false));
    };

    // A click away from the link closes the overlay and opens nothing.
    click ({ 5, 5 });
    EXPECT_FALSE (about.isVisible());
    EXPECT_TRUE (opened.isEmpty());

    about.setVisible (true);
    // A click on the link both closes the overlay and opens the site address.
    click (about.getLinkLabel().getBounds().getCentre());
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (opened, AboutComponent::webSite);
}

TEST (AboutOverlay, LayoutFollowsTheFormulas)
{
    AboutComponent about ("Velmora", "v1.1.0");
    // The name is shown in capitals, whatever case it is given in.
    EXPECT_EQ (about.getNameLabel().getText(), "VELMORA");
    about.setSize (1200, 400);
    // d = 12, ih = 376, iw = 1176, m = 37, v = 30, hb = 18, r = 12, u = 81.
    EXPECT_EQ (about.getMakerLabel().getBounds(), juce::Rectangle<int> (12, 370, 1176, 18));
    EXPECT_EQ (about.getNameLabel().getBounds(), juce::Rectangle<int> (12, 93, 1176, 111));
    EXPECT_EQ (about.getVersionLabel().getBounds(), juce::Rectangle<int> (12, 192, 1176, 30));
    const auto link = about.getLinkLabel().getBounds();
    EXPECT_EQ (link.getY(), 246);
    EXPECT_EQ (link.getHeight(), 30);
    // The link is centred on 600, half of 1200, and narrower than the full 1176 inner width.
    EXPECT_NEAR (link.getCentreX(), 600, 1);
    EXPECT_LT (link.getWidth(), 400);

    const auto image = about.createComponentSnapshot (about.getLocalBounds(), true, 1.0f);
    // A pixel near the corner, inside the margin, shows the overlay's opaque background.
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colour (0xff121212));
}

TEST_F (EditorFixture, SnapshotShowsBarsAndPanelInTheirColours)
{
    open();
    editor->setSize (900, 300);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // The header's bar colour is expected on both bars: y 10 lies in the header (0..39), y 290 in
    // the footer (270..300).
    const auto bar = editor->getHeaderBar().findColour (halvex::colourIds::barBackground);
    EXPECT_EQ (pixel (image, 450, 10), bar);
    EXPECT_EQ (pixel (image, 450, 290), bar);
    // x 3, y 250 lies in the main panel (116..270), left of its content.
    EXPECT_EQ (pixel (image, 3, 250), VelmoraLookAndFeel().backgroundColour); // the panel's left margin
}

TEST_F (EditorFixture, SecondEditorSharesTheFrameworkLookAndFeel)
{
    open();
    auto other = VelmoraProcessor::create (loopbackOnly (2));
    std::unique_ptr<juce::AudioProcessorEditor> second (createVelmoraEditor (*other));
    // Both editors hand out the same look-and-feel object, and while any editor lives it is the
    // framework default.
    auto* shared = &static_cast<VelmoraEditor*> (second.get())->getSharedLookAndFeel();
    EXPECT_EQ (&editor->getSharedLookAndFeel(), shared);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

    second.reset();
    // Removing one editor leaves the shared object in place for the one that remains.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->getSharedLookAndFeel());
    editor.reset();
    // Once the last editor is gone, the default is no longer a Halvex look-and-feel.
    EXPECT_EQ (dynamic_cast<halvex::HalvexLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    // The second processor is released only after its editor.
    other.reset();
}

TEST_F (EditorFixture, HostLearnsWhichParameterAComponentDrives)
{
    open();
    auto& panel = editor->getMainPanel();
    // Maps a parameter ID to the index the host sees.
    auto indexOf = [this] (const char* id) { return processor->getValueTreeState().getParameter (id)->getParameterIndex(); };
    struct Case
    {
        juce::Component* component;
        int expected;
    };
    // Each slider reports the index of the parameter it drives; the filter drives two and reports
    // its first; the others report -1.
    const Case cases[] = {
        { &editor->getOutputGain().getSlider(), indexOf ("OutputGain") },
        { &panel.getFilter().getSlider(), indexOf (panel.getFilter().getParamIDs()[0].toRawUTF8()) }, // the first of its two
        { &panel.getEchoDelay().getSlider(), indexOf ("EchoDelay") },
        { &panel.getAlgorithmSelector().getSlider(), indexOf ("Mode") },
        { &panel.getEchoToggle(), -1 }, // the widget itself is not among its ancestors
        { editor.get(), -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (editor->getControlParameterIndex (*c.component), c.expected) << c.component->getName();
}
