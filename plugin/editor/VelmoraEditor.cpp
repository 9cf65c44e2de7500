/*
 * Builds the product editor on top of the framework editor. The constructor wires the strip's
 * change message to the hidden about overlay, creates the main panel and the output-gain control
 * from one widget context, and adds the preferences and tips pages to the framework's tabbed
 * window. resized splits the height into header, strip, main panel and footer, then puts the
 * output-gain slider under the strip's logo. The destructor hands every look-and-feel pointer back
 * before the members that own them are destroyed.
 */
#include "plugin/editor/VelmoraEditor.h"

#include "halvex/editor/PluginFooterComponent.h"
#include "halvex/editor/PluginWindowsHolder.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/windows/AnimatedTabbedComponent.h"
#include "halvex/windows/TipsComponent.h"
#include "plugin/editor/VelmoraPrefsComp.h"
#include "plugin/editor/VelmoraTips.h"
#include "plugin/processor/VelmoraConfig.h"
#include "plugin/processor/VelmoraProcessor.h"

VelmoraEditor::VelmoraEditor (VelmoraProcessor& p)
    : halvex::PluginEditor (p),
      processor (p),
      about (p.getName(), p.getVersionDescription()),
      widgetContext (VelmoraMainComponent::contextFor (p, watcher))
{
    // The look-and-feel is a shared resource, so every editor gets the same instance and it lives
    // as long as any pointer holds it.
    setLookAndFeel (&velmoraLookAndFeel.get());

    const auto accent = velmoraLookAndFeel->highlightColour;
    headerLookAndFeel.setColour (halvex::colourIds::barAccent, accent);
    headerBar->setColour (halvex::colourIds::barAccent, accent);
    footerBar->setColour (halvex::colourIds::barAccent, accent);

    setOpaque (true);
    addAndMakeVisible (strip);
    strip.addChangeListener (this);
    about.setAlwaysOnTop (true);
    // The overlay is added hidden and kept on top. changeListenerCallback makes it visible.
    addChildComponent (about);

    mainPanel = std::make_unique<VelmoraMainComponent> (widgetContext);
    addAndMakeVisible (*mainPanel);

    // The control is the tooltip's one writer, on the message thread.
    outputGain = std::make_unique<VelmoraSliderControl> (widgetContext, juce::StringArray { "OutputGain" }, juce::Slider::LinearHorizontal,
                                                         juce::String());
    // The formatter calls the static outputGainTooltip, so the tooltip text and its unit test
    // share one format.
    outputGain->setTooltipFormatter ([] (float dB) { return outputGainTooltip (dB); });
    addAndMakeVisible (*outputGain);

    auto& windows = getWindowsHolder();
    auto& tabs = windows.getTabbedComponent();
    tabs.addPage (TRANS ("Preferences"), new VelmoraPrefsComp (processor.getLocalisation(), getCheckVersionOnStartup(),
                                                               [this] (bool on) { setCheckVersionOnStartup (on); }));
    tabs.addPage (TRANS ("Tips"), createVelmoraTipsPage().release());

    // Each entry looks like a rectangle given as fractions of the editor's size. For example, the
    // tabbed window gets 35% of the width and 75% of the height.
    windows.tabbedRelative = { 0.0f, 0.0f, 0.35f, 0.75f };
    windows.freezerRelative = { 0.0f, 0.0f, 0.25f, 0.7f };
    windows.saveRelative = { 0.0f, 0.0f, 0.3f, 0.7f };
    windows.browserRelative = { 0.0f, 0.0f, 0.45f, 0.7f };
    windows.confirmRelative = { 0.0f, 0.0f, 0.33f, 0.3f };
    windows.titleBarScale = 0.04f;
    windows.tabDepthScale = 0.06f;

    setInitialSize();
    // The product header look-and-feel goes on the header bar after the initial size is set.
    headerBar->setLookAndFeel (&productHeaderLookAndFeel);
}

VelmoraEditor::~VelmoraEditor()
{
    setLookAndFeel (nullptr);
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
    // The bars get the member headerLookAndFeel back so they do not keep pointing at
    // productHeaderLookAndFeel, which is destroyed with this editor.
    headerBar->setLookAndFeel (&headerLookAndFeel);
    footerBar->setLookAndFeel (&headerLookAndFeel);

    // Both controls are destroyed here, while the watcher and widget context they were built from
    // still exist.
    outputGain.reset();
    mainPanel.reset();
    strip.removeChangeListener (this);
}

juce::String VelmoraEditor::getReleaseNotesUrl() { return juce::String (VelmoraConfig::updateServerAddress) + "changeLogMac.php"; }

juce::String VelmoraEditor::getProductPageUrl() { return VelmoraConfig::productPageAddress; }

void VelmoraEditor::resized()
{
    const int W = getWidth(), H = getHeight();

    // Worked through for 1500 x 500: the header is 65 high and the footer 50, which leaves 385.
    // The strip takes 128 of that and the main panel 257.
    const int headerH = juce::jmin (H, (int) (H * 0.13));
    headerBar->setBounds (0, 0, W, headerH);

    const int footerH = juce::jmin (H - headerH, (int) (H * 0.10));
    footerBar->setBounds (0, H - footerH, W, footerH);

    const int rest = H - headerH - footerH;
    const int stripH = juce::jmin (rest, (int) (rest * 0.33333334));
    strip.setBounds (0, headerH, W, stripH);

    if (mainPanel != nullptr)
        mainPanel->setBounds (0, headerH + stripH, W, rest - stripH);

    // The product header look-and-feel reads the editor's current size through these fields.
    productHeaderLookAndFeel.editorHeight = H;
    productHeaderLookAndFeel.editorWidth = W;

    if (outputGain != nullptr)
    {
        const auto logo = strip.getLogoButton().getBounds();
        // The slider starts a little left of the logo and a tenth of the logo's height below it.
        // It is 2e wider than the logo, where e is 2.2% of the logo width.
        const int e = (int) (logo.getWidth() * 0.022);
        const int r = juce::roundToInt (W * 0.13);
        // The height is a tenth of 13% of the width. W = 1500 gives r = 195, so the height is 19,
        // and widths under about 77 give a height of 0.
        outputGain->setBounds (logo.getX() - e, logo.getY() + strip.getY() + (int) (logo.getHeight() * 1.1),
                               juce::jmax (0, logo.getWidth() + 2 * e), r < 10 ? 0 : r / 10);
    }

    // The overlay always covers the whole editor.
    about.setBounds (0, 0, W, H);
}

int VelmoraEditor::getControlParameterIndex (juce::Component& c)
{
    juce::String id;
    // The order of the checks sets the priority when c sits inside more than one kind of widget.
    // Only the widget's first parameter ID is used.
    if (auto* slider = c.findParentComponentOfClass<VelmoraSliderControl>())
        id = slider->getParamIDs()[0];
    else if (auto* toggle = c.findParentComponentOfClass<WidgetToggle>())
        id = toggle->getParamIDs()[0];
    else if (auto* selector = c.findParentComponentOfClass<AlgoTypeComponent>())
        id = selector->getParamIDs()[0];
    else
        return -1;

    // An ID that is not in the parameter tree also gives -1.
    if (auto* parameter = processor.getValueTreeState().getParameter (id))
        return parameter->getParameterIndex();
    return -1;
}

juce::String VelmoraEditor::outputGainTooltip (double dB)
{
    // Zero gets no sign. For example, -3 gives "Output gain: -3.00 dB". The label goes through
    // TRANS, so it follows the active translation.
    return TRANS ("Output gain") + ": " + (dB > 0.0 ? "+" : "") + juce::String (dB, 2) + " dB";
}

void VelmoraEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Messages from any other broadcaster are ignored.
    if (source == &strip)
        about.setVisible (true);
}
