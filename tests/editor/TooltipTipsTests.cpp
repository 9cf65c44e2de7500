/*
 * Tests the tooltip line, the tips page, and how editor texts follow processor changes. Double
 * asterisks in tooltip text become bold runs, checked run by run with their fonts and colours. The
 * display's polling gives text only for enabled components of a foreground host outside any modal
 * component, and rebuilds only when the source component changes. The tips page's text and font
 * scaling are checked, and every tip must be translated. Values changed on other threads must
 * reach tooltips and footer texts only when work is run on the message thread.
 */
#include "halvex/editor/PluginFooterComponent.h"
#include "halvex/editor/PluginWindowsHolder.h"
#include "halvex/editor/TooltipDisplayComponent.h"
#include "halvex/lookandfeel/HalvexLookAndFeel.h"
#include "halvex/windows/AnimatedTabbedComponent.h"
#include "halvex/windows/TipsComponent.h"
#include "plugin/editor/VelmoraTips.h"
#include "tests/editor/EditorFixture.h"

#include <thread>

using halvex::TooltipDisplayComponent;

namespace
{
struct TextRun
{
    juce::String text;
    bool bold;
};

// Turns each attribute of the string into its text slice and bold flag, in order, so whole runs
// can be compared.
std::vector<TextRun> runsOf (const juce::AttributedString& s)
{
    std::vector<TextRun> runs;
    for (int i = 0; i < s.getNumAttributes(); ++i)
    {
        const auto& a = s.getAttribute (i);
        runs.push_back ({ s.getText().substring (a.range.getStart(), a.range.getEnd()), a.font.isBold() });
    }
    return runs;
}

// A bar of two controls with tooltips and one without, inside a parent that can be disabled.
struct Controls : juce::Component
{
    // Both sliders get the same tooltip. That lets the rebuild counter show that the display
    // follows the component, not just the text.
    Controls()
    {
        for (auto* s : { &a, &b })
            s->setTooltip ("same help");
        for (auto* c : { (juce::Component*) &a, (juce::Component*) &b, (juce::Component*) &plain })
            addAndMakeVisible (c);
    }
    juce::Slider a, b;
    juce::Component plain;
};

// The display is fixed at 630 by 29, and its host-foreground check returns the public field, so
// tests can put the host in the background.
struct Display : TooltipDisplayComponent
{
    Display()
    {
        setLookAndFeel (&lf.get());
        isHostInForeground = [this] { return foreground; };
        setSize (630, 29);
    }
    // The look-and-feel is cleared in the destructor body, which runs before the lf member is
    // destroyed, so the component never points at a freed look-and-feel.
    ~Display() override { setLookAndFeel (nullptr); }
    juce::SharedResourcePointer<halvex::HalvexLookAndFeel> lf;
    bool foreground = true;
};
} // namespace

TEST (TooltipDisplay, DoubleStarsMarkBoldRuns)
{
    struct Case
    {
        const char* text;
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        // The header's preset tooltip: the name bold, the rest from the colon on normal.
        { "**Warm Room** : slow and wide", { { "Warm Room", true }, { " : slow and wide", false } } },
        // A single marker opens no bold run (equal neighbouring runs merge).
        { "before**after", { { "beforeafter", false } } },
        // Whatever follows the last marker is normal, even where the alternation says bold.
        { "**a**b**c", { { "a", true }, { "bc", false } } },
        { "x**y**", { { "x", false }, { "y", true } } },
        { "no markers", { { "no markers", false } } },
    };
    const juce::Font font (20.0f);
    for (const auto& c : cases)
    {
        juce::AttributedString s;
        // Grey is the normal colour and white the bold one; the loop checks each run's colour
        // against its bold flag.
        TooltipDisplayComponent::appendMarkedUp (s, c.text, font, juce::Colours::grey, juce::Colours::white);
        const auto runs = runsOf (s);
        ASSERT_EQ (runs.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_EQ (runs[i].text, c.runs[i].text) << c.text;
            EXPECT_EQ (runs[i].bold, c.runs[i].bold) << c.text;
            EXPECT_EQ (s.getAttribute ((int) i).colour, c.runs[i].bold ? juce::Colours::white : juce::Colours::grey) << c.text;
        }
    }
}

TEST (TooltipDisplay, PollingRulesAndRebuilds)
{
    Controls controls;
    Display display;

    display.updateFromComponent (&controls.a);
    EXPECT_EQ (display.getShownText(), "same help");
    // The update count after the first call is the baseline. Polling a again must leave it
    // unchanged, and moving to b must raise it by one.
    const int afterFirst = display.getNumTextUpdates();

    // Moving within one control rebuilds nothing; another control with the same text does.
    display.updateFromComponent (&controls.a);
    EXPECT_EQ (display.getNumTextUpdates(), afterFirst);
    display.updateFromComponent (&controls.b);
    EXPECT_EQ (display.getNumTextUpdates(), afterFirst + 1);

    // A component without a tooltip clears the line.
    display.updateFromComponent (&controls.plain);
    EXPECT_TRUE (display.getShownText().isEmpty());
    EXPECT_TRUE (display.getAttributedText().getText().isEmpty());

    // A disabled ancestor, the host in the background, or nothing under the mouse: no text.
    controls.setEnabled (false);
    EXPECT_EQ (display.findTooltipFor (&controls.a), "");
    controls.setEnabled (true);
    display.foreground = false;
    EXPECT_EQ (display.findTooltipFor (&controls.a), "");
    display.foreground = true;
    EXPECT_EQ (display.findTooltipFor (nullptr), "");
    EXPECT_EQ (display.findTooltipFor (&controls.a), "same help");

    // A modal component keeps the tooltips of what lies outside it.
    controls.b.enterModalState (false);
    EXPECT_EQ (display.findTooltipFor (&controls.a), "");
    EXPECT_EQ (display.findTooltipFor (&controls.b), "same help");
    controls.b.exitModalState (0);

    // The default text stands in while nothing is shown.
    display.setDefaultText ("idle");
    EXPECT_EQ (display.getAttributedText().getText(), "idle");
}

TEST (TooltipDisplay, TextStartsAThirdOfTheHeightIn)
{
    Display display;
    // The text area starts 29 / 3 = 9 pixels in, rounded down, and is 630 - 9 = 621 wide.
    EXPECT_EQ (display.getTextArea(), juce::Rectangle<int> (9, 0, 621, 29));
    EXPECT_FALSE (display.isOpaque()) << "the default background is transparent";

    display.setColour (TooltipDisplayComponent::backgroundColourId, juce::Colours::black);
    display.setColour (TooltipDisplayComponent::normalTextColourId, juce::Colours::white);
    EXPECT_TRUE (display.isOpaque());

    juce::Label help;
    help.setTooltip ("Help");
    display.updateFromComponent (&help);

    // The columns are scanned from the left for the first pixel brighter than 0.3, which is the
    // white text on the black background. The first ink has to fall between the 9-pixel inset and
    // a few pixels past it.
    const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
    int firstInk = -1;
    for (int x = 0; x < image.getWidth() && firstInk < 0; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.3f)
            {
                firstInk = x;
                break;
            }
    EXPECT_GE (firstInk, 9);
    EXPECT_LE (firstInk, 12);
}

TEST (TipsPage, TextFontAndFrame)
{
    auto page = createVelmoraTipsPage();
    const auto tips = velmoraTips();
    ASSERT_EQ (tips.size(), 6);

    juce::String expected;
    for (auto& t : tips)
        expected << juce::String::charToString ((juce::juce_wchar) 0x2022) << "  " << t << "\n\n";
    EXPECT_EQ (page->getText(), expected);
    EXPECT_EQ (page->getDisplay().getTextEditor().getText(), expected);

    // On this platform the fine-drag tip names Ctrl only.
    EXPECT_EQ (tips[1], "If you need more precision while dragging a knob, press ctrl");
    EXPECT_FALSE (page->getText().containsIgnoreCase ("cmd"));

    // The outline colour equals the display's background, so the frame cannot be seen.
    EXPECT_EQ (page->getDisplay().findColour (juce::TextEditor::outlineColourId),
               page->getDisplay().findColour (halvex::DisplayTextComponent::backgroundColourId));
    EXPECT_FLOAT_EQ (page->getFontScale(), 0.06f);

    // The expected sizes match the height times 0.06, rounded down, with 0.1 when that comes to
    // nothing: 250 gives 15, 375 gives 22.5 and so 22, and 4 gives 0.24 and so 0.1.
    for (const auto& [h, font] : { std::pair { 250, 15.0f }, std::pair { 375, 22.0f }, std::pair { 4, 0.1f } })
    {
        page->setSize (300, h);
        EXPECT_EQ (page->getDisplay().getBounds(), page->getLocalBounds());
        EXPECT_FLOAT_EQ (page->getDisplay().getTextEditor().getFont().getHeight(), font) << h;
    }
}

TEST (TipsPage, EveryTipIsTranslated)
{
    for (const auto& code : { "fr", "es", "pt" })
    {
        // A tip counts as translated if either the framework table or the product table changes
        // it. A tip that translates to itself in both is a missing entry.
        const juce::LocalisedStrings framework (halvex::LocalisedStringsManager::getFrameworkTable (code), false);
        const juce::LocalisedStrings product (VelmoraLocalisedStringsManager::getProductTable (code), false);
        for (const auto& tip : velmoraTips())
            EXPECT_TRUE (framework.translate (tip) != tip || product.translate (tip) != tip) << code << ": " << tip;
    }
}

// Tooltip texts change only on the message thread, however the value changed: a parameter
// moved by a host thread, MIDI switched by a state restore on the host's state thread.
TEST_F (EditorFixture, TooltipTextsChangeOnlyOnTheMessageThread)
{
    open();
    editor->setSize (900, 300);
    auto& footer = editor->getFooterBar();
    auto& gainSlider = editor->getOutputGain();
    auto tooltipOfGain = [&] { return gainSlider.getSlider().getTooltip(); };
    const auto gainBefore = tooltipOfGain();
    ASSERT_EQ (footer.getMidiToggle().getTooltip(), "Enable MIDI");

    // The host thread moves the gain to 6 dB and turns MIDI on. It is joined before any check, so
    // both changes are complete while no tooltip has changed yet.
    std::thread host (
        [this]
        {
            auto* gain = processor->getValueTreeState().getParameter ("OutputGain");
            gain->setValueNotifyingHost (gain->convertTo0to1 (6.0f));
            processor->setMidiEnabled (true);
        });
    host.join();

    EXPECT_EQ (tooltipOfGain(), gainBefore);
    EXPECT_EQ (footer.getMidiToggle().getTooltip(), "Enable MIDI");
    EXPECT_FALSE (footer.getMidiToggle().getToggleState());

    // The change watcher is polled and the processor's pending work is run on the test's thread.
    // Only then do the gain tooltip, the MIDI tooltip and the toggle show the new values.
    editor->getChangeWatcher().pollNow();
    processor->dispatchMessageThreadWork();
    EXPECT_EQ (tooltipOfGain(), "Output gain: +6.00 dB");
    EXPECT_EQ (footer.getMidiToggle().getTooltip(), "Disable MIDI");
    EXPECT_TRUE (footer.getMidiToggle().getToggleState());
}

// A host restoring its state on its own thread makes the mapping manager announce the
// restored preset there; the footer's texts still change only on the message thread.
TEST_F (EditorFixture, MappingPresetRestoredOnAHostThreadShowsFromTheMessageThread)
{
    open();
    auto& footer = editor->getFooterBar();
    auto& midi = *processor->getMidiPresetManager();
    // Mine is saved and captured in the state block. Other is saved afterwards, so it is what the
    // footer shows before the restore.
    ASSERT_TRUE (midi.savePreset (midi.getUserFolder(), "Mine"));
    juce::MemoryBlock withMine;
    processor->getStateInformation (withMine);
    ASSERT_TRUE (midi.savePreset (midi.getUserFolder(), "Other"));
    ASSERT_EQ (footer.getMidiMenuButton().getButtonText(), "MIDI : Other");

    std::thread host ([&] { processor->setStateInformation (withMine.getData(), (int) withMine.getSize()); });
    host.join();
    // After the restore on the host thread, the manager already names Mine, but the footer still
    // shows Other.
    ASSERT_TRUE (midi.getCurrentPreset().endsWith ("Mine" + midi.getExtension()));
    EXPECT_EQ (footer.getMidiMenuButton().getButtonText(), "MIDI : Other");

    // Running the footer's pending update here, on the test's thread, brings the button to Mine
    // and marks a user mapping preset as current.
    footer.handleUpdateNowIfNeeded();
    EXPECT_EQ (footer.getMidiMenuButton().getButtonText(), "MIDI : Mine");
    EXPECT_TRUE (footer.isUserMidiPresetCurrent());
}

TEST_F (EditorFixture, TipsIsTheSecondPageOfTheTabbedWindow)
{
    open();
    auto& tabs = editor->getWindowsHolder().getTabbedComponent();
    ASSERT_EQ (tabs.getNumTabs(), 2);
    EXPECT_EQ (tabs.getTabNames()[1], "Tips");
    auto* tips = dynamic_cast<halvex::TipsComponent*> (tabs.getTabContentComponent (1));
    ASSERT_NE (tips, nullptr);
    EXPECT_EQ (tips->getTips(), velmoraTips());
    // The Tips tab's button reacts on mouse down, not on release.
    EXPECT_TRUE (tabs.getTabbedButtonBar().getTabButton (1)->getTriggeredOnMouseDown());
}
