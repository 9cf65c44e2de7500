// The button list and the freezer panel: their layouts, and one consistent frozen set per
// user action whichever way the change arrives.
#include "halvex/editor/PluginWindowsHolder.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/lookandfeel/PluginWindowsLookAndFeel.h"
#include "halvex/windows/NonModalTopWindow.h"
#include "halvex/windows/PresetsFreezerComponent.h"
#include "tests/editor/EditorFixture.h"

#include <map>

namespace
{
struct Listing : halvex::ButtonsListBox::Listener
{
    // Counts selection-change notifications, so the tests can tell which changes notify listeners.
    int calls = 0;
    void buttonsListBoxSelectionChanged (halvex::ButtonsListBox&) override { ++calls; }
};

// Every notification the freezer sends, in order.
struct FreezerLog : halvex::FrozenPresetStateManager::Listener
{
    std::vector<std::pair<juce::String, bool>> events;
    void frozenStateChanged (halvex::FrozenPresetStateManager&, const juce::String& id, bool frozen) override
    {
        // Events are kept in arrival order with the frozen flag, so repeats for one parameter can
        // be found.
        events.emplace_back (id, frozen);
    }
};

void click (juce::Button& b)
{
    b.triggerClick(); // posted, as a real click's callback is
    // The posted click callback is delivered before the helper returns, so checks after click()
    // see its effect.
    pumpMessages (20);
}

// IDs come back in getParamIDs order, so a comparison with an unsorted list depends on that order.
juce::StringArray frozenIDs (halvex::FrozenPresetStateManager& freezer)
{
    juce::StringArray ids;
    for (const auto& id : freezer.getParamIDs())
        if (freezer.isFrozen (id))
            ids.add (id);
    return ids;
}

// Row indices map to parameter IDs through getRowParamIDs, so the result follows row order.
juce::StringArray selectedIDs (halvex::PresetsFreezerComponent& panel)
{
    juce::StringArray ids;
    for (int row = 0; row < panel.getRowParamIDs().size(); ++row)
        if (panel.getList().isRowSelected (row))
            ids.add (panel.getRowParamIDs()[row]);
    return ids;
}
} // namespace

TEST (ButtonsListBox, ShortListsStretchTheirRowsOverTheWholeHeight)
{
    struct Case
    {
        int rows, height, preferred, expected;
    };
    // The expected height is the larger of the preferred height and height divided by rows rounded
    // up, and at least 1. For example, 200 / 7 = 28.57 gives 29, 200 / 11 = 18.2 gives the
    // preferred 20, and 0 / 2 with preferred 0 gives 1.
    const Case cases[] {
        { 3, 300, 20, 100 },                      // three rows in a list taller than three preferred rows
        { 4, 200, 20, 50 },  { 7, 200, 20, 29 },  // 28.57 rounds up
        { 10, 200, 20, 20 }, { 11, 200, 20, 20 }, // never below the preferred height
        { 30, 200, 20, 20 }, { 2, 0, 0, 1 },      // at least one pixel
    };

    for (const auto& c : cases)
    {
        // A fresh list per case keeps the row height from one case out of the next.
        halvex::ButtonsListBox list;
        juce::StringArray texts;
        for (int i = 0; i < c.rows; ++i)
            texts.add ("row " + juce::String (i));
        list.setRowTexts (texts);
        list.setPreferredRowHeight (c.preferred);
        // The width is fixed at 200; only the height affects the row height.
        list.setBounds (0, 0, 200, c.height);
        EXPECT_EQ (list.getListBox().getRowHeight(), c.expected) << c.rows << " rows in " << c.height;
    }
}

TEST (ButtonsListBox, RowClicksSelectOneOrToggleEachInMultipleSelection)
{
    halvex::ButtonsListBox list;
    Listing listener;
    list.addListener (&listener);
    list.setRowTexts ({ "a", "b", "c" });
    list.setBounds (0, 0, 100, 90);

    // Returns the button inside a row's component, the thing a user actually clicks.
    auto row = [&] (int r) -> juce::Button& { return list.getRowComponent (r)->getButton(); };

    click (row (1));
    click (row (2));
    EXPECT_FALSE (list.isRowSelected (1));
    EXPECT_TRUE (list.isRowSelected (2));
    // In single selection a click on the selected row does not deselect it.
    click (row (2)); // a selected row stays selected when only one may be
    EXPECT_TRUE (list.isRowSelected (2));
    EXPECT_TRUE (row (2).getToggleState());

    // With multiple selection on, each click toggles only its own row, so row 2 is deselected and
    // row 0 added.
    list.setMultipleSelectionEnabled (true);
    click (row (0));
    click (row (2));
    EXPECT_TRUE (list.isRowSelected (0));
    EXPECT_FALSE (list.isRowSelected (2));
    EXPECT_FALSE (row (2).getToggleState());
    // Five clicks produced four notifications, so the repeated click on the already selected row 2
    // sent none.
    EXPECT_EQ (listener.calls, 4);

    // A change made in code with dontSendNotification leaves the count at 4.
    list.setRowSelected (1, true, juce::dontSendNotification);
    EXPECT_TRUE (row (1).getToggleState()) << "the buttons show selections made in code";
    EXPECT_TRUE (list.isRowSelected (0)) << "and one row's change leaves the others";
    EXPECT_EQ (listener.calls, 4);
    list.removeListener (&listener);
}

TEST (FreezerLayout, PanelOf300By300)
{
    auto make = [] (int count)
    {
        std::vector<halvex::PresetsFreezerComponent::Entry> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back ({ "p" + juce::String (i), "Param " + juce::String (i) });
        return entries;
    };

    juce::AudioProcessorGraph dummy;
    // The freezer is built over an empty graph with null arguments; the panel only needs it for
    // the frozen set.
    halvex::FrozenPresetStateManager freezer (dummy, nullptr, nullptr);
    // The look-and-feel supplies the freezer panel colour that the pixel checks read back.
    halvex::PluginWindowsLookAndFeel lf;

    halvex::PresetsFreezerComponent panel (freezer, make (20));
    panel.setLookAndFeel (&lf);
    panel.setBounds (0, 0, 300, 300);

    // d = 10, m = 4, b = 22: the label on top, the list indented by 14, two button rows of 22
    // after gaps of 8 and 4.
    EXPECT_EQ (panel.getHelpLabel().getBounds(), juce::Rectangle<int> (0, 0, 300, 40));
    // The list is inset 14 pixels on the left and 10 on the right: 300 - 14 - 10 = 276. It runs
    // 200 pixels below the 40-pixel label.
    EXPECT_EQ (panel.getList().getBounds(), juce::Rectangle<int> (14, 40, 276, 200));
    // 20 rows in 200 pixels would be 10 each, so the preferred height of 20 wins and the list
    // scrolls.
    EXPECT_EQ (panel.getList().getListBox().getRowHeight(), 20);
    const auto right = panel.getSaveDefaultButton().getBounds();
    // 248 is the list's bottom, 240, plus the gap of 8.
    EXPECT_EQ (right.getY(), 248);
    EXPECT_EQ (right.getHeight(), 22);
    EXPECT_EQ (right.getRight(), 290);
    EXPECT_GE (right.getWidth(), 138); // half of c - m at least
    // 274 is 248 + 22 + 4, the second button row under the first.
    EXPECT_EQ (panel.getRecallDefaultButton().getBounds(), right.withY (274));
    // "Clear all" runs from x 10 to 4 pixels short of the right-hand column, whatever that
    // column's width turns out to be.
    EXPECT_EQ (panel.getClearAllButton().getBounds(), juce::Rectangle<int> (10, 248, 280 - right.getWidth() - 4, 22));
    EXPECT_EQ (panel.getCloseButton().getBounds(), panel.getClearAllButton().getBounds().withY (274));
    EXPECT_FALSE (panel.getCloseButton().isVisible()) << "only inside a window";

    halvex::PresetsFreezerComponent few (freezer, make (4));
    few.setLookAndFeel (&lf);
    few.setBounds (0, 0, 300, 300);
    // 200 / 4 = 50 exceeds the preferred 20, so four rows stretch.
    EXPECT_EQ (few.getList().getListBox().getRowHeight(), 50) << "fewer rows share the 200 pixels";

    // Names without a letter are not listed; the rows keep their identifiers in order.
    halvex::PresetsFreezerComponent filtered (freezer, { { "a", "Mix" }, { "b", "--" }, { "c", "12" }, { "d", "Gain 2" } });
    // "--" and "12" contain no letter and are dropped; the remaining rows keep their input order.
    EXPECT_EQ (filtered.getRowParamIDs(), juce::StringArray ({ "a", "d" }));

    // The panel behind the list: 5 pixels further left, in the panel colour darkened.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    const auto colour = lf.findColour (halvex::colourIds::freezerPanel);
    // The list starts at 14, so the darker background starts at 9. Pixel 11 lies on it, and pixel
    // 5 lies outside it and stays transparent.
    EXPECT_EQ (image.getPixelAt (11, 150), colour.darker (0.04f));
    EXPECT_EQ (image.getPixelAt (5, 150).getAlpha(), 0);

    panel.setLookAndFeel (nullptr);
    few.setLookAndFeel (nullptr);
}

struct FreezerPanel : EditorFixture
{
    halvex::FrozenPresetStateManager& freezer() { return *processor->getFreezer(); }

    std::unique_ptr<halvex::PresetsFreezerComponent> makePanel()
    {
        // The panel is built from the processor's own parameters without opening the editor, so
        // these tests need no window.
        auto panel = std::make_unique<halvex::PresetsFreezerComponent> (
            freezer(), halvex::PresetsFreezerComponent::parametersOf (*processor, &processor->getNativeParams()));
        panel->setBounds (0, 0, 300, 300);
        return panel;
    }

    juce::Button& row (halvex::PresetsFreezerComponent& panel, const juce::String& id)
    {
        const auto index = panel.getRowParamIDs().indexOf (id);
        // The row is scrolled into view before its component is fetched and clicked.
        panel.getList().getListBox().scrollToEnsureRowIsOnscreen (index);
        return panel.getList().getRowComponent (index)->getButton();
    }
};

TEST_F (FreezerPanel, RowsFollowTheFrozenSetBothWays)
{
    // Freezing before the panel exists checks that the panel reads the current set when it is
    // built.
    freezer().setFrozen ("Mix", true);
    auto panel = makePanel();
    EXPECT_EQ (panel->getRowParamIDs(), freezer().getParamIDs()) << "every product parameter has a name";
    EXPECT_EQ (selectedIDs (*panel), juce::StringArray ("Mix")) << "frozen before the panel existed";

    click (row (*panel, "EchoDelay"));
    // Clicking a frozen row unfreezes it, so only EchoDelay remains frozen.
    click (row (*panel, "Mix"));
    EXPECT_EQ (frozenIDs (freezer()), juce::StringArray ("EchoDelay"));

    // From a widget on the main panel or a loaded state.
    panel->getList().getListBox().scrollToEnsureRowIsOnscreen (0);
    freezer().setFrozen ("Hipass", true); // the last rows, out of view
    EXPECT_EQ (selectedIDs (*panel), juce::StringArray ({ "EchoDelay", "Hipass" }));
    // Updating selections from the freezer must not scroll the list to the changed row.
    EXPECT_EQ (panel->getList().getListBox().getViewport()->getViewPositionY(), 0) << "without scrolling";
    EXPECT_TRUE (row (*panel, "Hipass").getToggleState());
    freezer().setFrozen ("NotAParameter", true); // ignored by the panel
    EXPECT_EQ (selectedIDs (*panel).size(), 2);
}

TEST_F (FreezerPanel, EachButtonGivesOneConsistentFrozenSet)
{
    auto panel = makePanel();
    FreezerLog log;
    freezer().addFrozenListener (&log);

    for (auto* id : { "Mode", "RetroRate", "Mix", "Lowpass" })
        click (row (*panel, id));
    // Save Default writes the frozen set to the preferences as XML under "frozen", with a STATES
    // child holding one attribute per parameter.
    click (panel->getSaveDefaultButton());
    std::unique_ptr<juce::XmlElement> stored (prefs().getXmlValue ("frozen"));
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->getChildByName ("STATES")->getBoolAttribute ("Mix"));

    // A click still waiting to be delivered when "Clear all" is pressed must not freeze
    // its row afterwards.
    row (*panel, "Hipass").triggerClick();
    // The pending click on Hipass has not been delivered yet when Clear all runs; the checks below
    // require that it is not applied afterwards.
    click (panel->getClearAllButton());
    EXPECT_TRUE (frozenIDs (freezer()).isEmpty());
    EXPECT_TRUE (selectedIDs (*panel).isEmpty());

    struct Step
    {
        const char* name;
        juce::Button& button;
        juce::StringArray expected;
    };
    // EchoFeedback is frozen after the default was saved, so Recall Default must also unfreeze it.
    click (row (*panel, "EchoFeedback"));
    const Step steps[] {
        { "Recall Default", panel->getRecallDefaultButton(), { "Mode", "RetroRate", "Lowpass", "Mix" } },
        { "Clear all", panel->getClearAllButton(), {} },
        { "Recall Default again", panel->getRecallDefaultButton(), { "Mode", "RetroRate", "Lowpass", "Mix" } },
    };

    for (const auto& step : steps)
    {
        log.events.clear();
        click (step.button);

        auto expected = step.expected;
        // Both sides are sorted because frozen and selected IDs come back in parameter order, not
        // the order the steps list them in.
        expected.sort (true);
        auto frozen = frozenIDs (freezer());
        frozen.sort (true);
        auto selected = selectedIDs (*panel);
        selected.sort (true);
        EXPECT_EQ (frozen, expected) << step.name;
        EXPECT_EQ (selected, expected) << step.name;

        // One notification per parameter at most: nothing was flipped back half-way.
        std::map<juce::String, int> perParam;
        // Any parameter reported twice in one step was changed and then changed back, which the
        // single-notification rule rules out.
        for (const auto& [id, on] : log.events)
            EXPECT_EQ (++perParam[id], 1) << step.name << ": " << id;
    }
    freezer().removeFrozenListener (&log);
}

TEST_F (FreezerPanel, CheckedParametersKeepTheirValueThroughPresetLoadsAndShowFrozenOnTheMainPanel)
{
    open();
    editor->setSize (1200, 400);
    auto panel = makePanel();
    auto& mix = *processor->getValueTreeState().getParameter ("Mix");
    auto& presets = *processor->getPresetManager();

    mix.setValueNotifyingHost (0.25f);
    // The preset saved with Mix at 0.25 is parsed once and reloaded twice below.
    const auto file = juce::File::createTempFile (".qopreset");
    ASSERT_TRUE (presets.savePreset (file));
    const auto document = juce::parseXML (file);
    ASSERT_NE (document, nullptr);

    mix.setValueNotifyingHost (0.75f);
    click (row (*panel, "Mix"));
    presets.loadFromDocument (*document, file);
    // A frozen parameter keeps its current value when a preset is loaded.
    EXPECT_FLOAT_EQ (mix.getValue(), 0.75f);

    click (row (*panel, "EchoDelay"));
    // Gives the main panel time to receive the frozen change before its label colour is read.
    pumpMessages (100);
    const auto& lf = editor->getMainPanel().getLookAndFeel();
    EXPECT_EQ (editor->getMainPanel().getEchoDelay().getLabel().findColour (juce::Label::textColourId),
               dynamic_cast<const VelmoraLookAndFeel&> (lf).frozenColour);

    click (row (*panel, "Mix"));
    presets.loadFromDocument (*document, file);
    // Once Mix is unfrozen, the same document sets it back to the saved 0.25.
    EXPECT_FLOAT_EQ (mix.getValue(), 0.25f);
    file.deleteFile();
}

TEST_F (FreezerPanel, CloseShowsOnlyInAWindowAndHidesItWithoutChangingTheSet)
{
    freezer().setFrozen ("Mix", true);
    auto panel = makePanel();
    EXPECT_FALSE (panel->getCloseButton().isVisible());

    juce::DialogWindow window ("Freeze Parameters", juce::Colours::lightgrey, true, false);
    // The content is set as non-owned, so the unique_ptr keeps ownership of the panel.
    window.setContentNonOwned (panel.get(), false);
    window.setSize (300, 320);
    window.setVisible (true);
    EXPECT_TRUE (panel->getCloseButton().isVisible());

    // Close only hides the window; the frozen set stays as it was.
    click (panel->getCloseButton());
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (frozenIDs (freezer()), juce::StringArray ("Mix"));
    window.clearContentComponent();
}

TEST_F (FreezerPanel, FreezerWindowOfTheEditorHoldsThePanel)
{
    // A user area of 4000 x 3000 leaves room for the window at its own size.
    userArea = { 0, 0, 4000, 3000 };
    open();
    editor->setSize (1200, 400);
    auto& holder = editor->getWindowsHolder();
    auto& panel = holder.getFreezerContent();
    auto& window = holder.getFreezerWindow();

    holder.showFreezerWindow();
    ASSERT_TRUE (window.isVisible());
    EXPECT_EQ (window.getWidth(), 300); // 300 x 280 raised to the minimum
    EXPECT_EQ (window.getHeight(), 300);
    EXPECT_EQ (panel.getParentComponent(), &window);
    EXPECT_TRUE (window.getLocalBounds().contains (panel.getBounds()));
    EXPECT_TRUE (panel.getCloseButton().isVisible());
    // While the freezer window shows, the editor's main panel is disabled.
    EXPECT_FALSE (editor->getMainPanel().isEnabled()) << "the window keeps the editor for itself";

    click (row (panel, "Mix"));
    EXPECT_TRUE (freezer().isFrozen ("Mix"));

    click (panel.getCloseButton());
    EXPECT_FALSE (window.isVisible());
    EXPECT_TRUE (editor->getMainPanel().isEnabled());
    EXPECT_TRUE (freezer().isFrozen ("Mix"));
}
