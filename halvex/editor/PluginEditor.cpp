/*
 * Builds the framework part of the plug-in editor and keeps its size within the rules of the
 * display it sits on. The constructor installs the shared look-and-feel as the default and creates
 * the windows holder, the header and footer bars and the update notice. It wires the bars'
 * callbacks to the windows holder; the product subclass then calls setInitialSize, and
 * finishOpening applies the size limits and starts a due update check. Every resize, whatever its
 * source, goes through SizeWatcher to applySizeRules, which either shrinks the editor again or
 * stores the size in the processor and the bar look-and-feels. The destructor takes things down so
 * that nothing still refers to a component or look-and-feel being removed.
 */
#include "halvex/editor/PluginEditor.h"

#include "halvex/editor/PluginFooterComponent.h"
#include "halvex/editor/PluginHeaderComponent.h"
#include "halvex/editor/PluginWindowsHolder.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/lookandfeel/HalvexLookAndFeel.h"
#include "halvex/state/PluginProcessor.h"
#include "halvex/windows/NonModalTopWindow.h"

namespace halvex
{

// The editor's size changes reach the resize rules through a component listener on the
// editor itself, so they run whoever resized it (host, resizer, the rules themselves).
class PluginEditor::SizeWatcher : public juce::ComponentListener
{
public:
    explicit SizeWatcher (PluginEditor& e) : editor (e) { editor.addComponentListener (this); }
    ~SizeWatcher() override { editor.removeComponentListener (this); }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (! wasResized)
            return;

        // The notice always covers the whole editor, even while hidden.
        editor.updateNotice.setBounds (editor.getLocalBounds());
        // Uses the display under the editor's on-screen top-left corner; an empty area, as when no
        // display is found, skips the rules.
        const auto area = editor.userAreaFor (editor.getScreenPosition());
        if (! area.isEmpty())
            editor.applySizeRules (area);
    }

private:
    PluginEditor& editor;
};

PluginEditor::PluginEditor (PluginProcessor& p) : juce::AudioProcessorEditor (p), pluginProcessor (p)
{
    aboutAndPrefsLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId,
                                        sharedLookAndFeel->findColour (colourIds::windowAccent));

    updateNotice.setVisible (false);
    updateNotice.setBufferedToImage (true);
    updateNotice.setOpaque (false);

    // Texts whose font has no typeface yet resolve through the default look-and-feel; ours
    // maps them to the embedded faces instead of a system face.
    juce::LookAndFeel::setDefaultLookAndFeel (&sharedLookAndFeel.get());
    dialogWorkaroundButton.setName ("dialogWorkaroundTb");

    // The detector is polled once by hand before its timer starts, so isHiRes already has an
    // answer for the first hiResDisplayChanged call. That call runs before the bars exist, which
    // is why hiResDisplayChanged checks headerBar.
    moveDetector = std::make_unique<PluginMoveDetector> (*this);
    moveDetector->timerCallback();
    moveDetector->startTimer (PluginMoveDetector::periodMs);
    hiResDisplayChanged (moveDetector->isHiRes());
    moveDetector->addListener (this);

    // Without preferences the members keep their defaults: no timestamps, and both the update
    // check and the hi-res UI allowed.
    if (auto* prefs = pluginProcessor.getGlobalPreferences())
    {
        lastVersionCheck = prefs->getValue ("lastVersionCheck").getLargeIntValue();
        lastChangeLogTime = prefs->getValue ("lastChangeLogTime").getLargeIntValue();
        checkVersionOnStartup = prefs->getValue ("checkVersionOnStartup", "1") == "1";
        allowHiResUI = prefs->getValue ("allowHiResUI", "1") == "1";
    }

    windowsHolder = std::make_unique<PluginWindowsHolder> (pluginProcessor, *this);
    // Empty slots in the holder get no look-and-feel.
    for (auto& w : windowsHolder->getWindows())
        if (w != nullptr)
            w->setLookAndFeel (&windowsLookAndFeel);
    windowsHolder->getTabbedWindow().setLookAndFeel (&aboutAndPrefsLookAndFeel);

    auto header = std::make_unique<PluginHeaderComponent> (this, &pluginProcessor);
    // Each logo opens the tabbed window at a different tab; the footer's preferences button shares
    // tab 0 with the right logo.
    header->onLeftLogoClicked = [this] { windowsHolder->showTabbedWindow (1); };
    header->onRightLogoClicked = [this] { windowsHolder->showTabbedWindow (0); };
    headerBar = std::move (header);
    headerBar->setLookAndFeel (&headerLookAndFeel);
    addAndMakeVisible (*headerBar);
    footerBar = std::make_unique<PluginFooterComponent> (this, &pluginProcessor);
    footerBar->setLookAndFeel (&headerLookAndFeel);
    footerBar->getSaveConfirmationWindow().setLookAndFeel (&windowsLookAndFeel);
    footerBar->onPreferencesClicked = [this] { windowsHolder->showTabbedWindow (0); };
    footerBar->onFreezerClicked = [this] { windowsHolder->showFreezerWindow(); };
    footerBar->onMidiSaveAsRequested = [this] { windowsHolder->showMidiSaveWindow(); };
    footerBar->onMidiBrowseRequested = [this] { windowsHolder->showMidiBrowserWindow(); };
    addAndMakeVisible (*footerBar);

    setConstrainer (&constrainer);
    setResizable (true, true);
    addAndMakeVisible (dialogWorkaroundButton);
    // Created only after the bars exist, since applySizeRules dereferences headerBar through
    // forEachBarLookAndFeel.
    sizeWatcher = std::make_unique<SizeWatcher> (*this);

    updateChecker = pluginProcessor.createUpdateChecker();
    if (updateChecker != nullptr)
        updateChecker->addListener (this);

    updateNotice.setLookAndFeel (&windowsLookAndFeel);
    // Added hidden; changeLogReceived shows it, and SizeWatcher sizes it to the whole editor.
    addChildComponent (updateNotice);
    updateNotice.addListener (this);
}

PluginEditor::~PluginEditor()
{
    // The move detector is stopped and unhooked first, so no timer or listener call reaches the
    // editor while its parts are destroyed.
    moveDetector->stopTimer();
    moveDetector->removeListener (this);
    juce::PopupMenu::dismissAllActiveMenus();
    updateNotice.removeListener (this);
    updateNotice.setLookAndFeel (nullptr);
    // Removed before the bars go, so a resize during teardown cannot run the rules on a null
    // headerBar.
    sizeWatcher.reset();

    // Each component lets go of its look-and-feel before either the component or the look-and-feel
    // is destroyed.
    footerBar->setLookAndFeel (nullptr);
    headerBar->setLookAndFeel (nullptr);
    footerBar.reset();
    headerBar.reset();
    for (auto& w : windowsHolder->getWindows())
        if (w != nullptr)
            w->setLookAndFeel (nullptr);
    windowsHolder.reset();
    if (updateChecker != nullptr)
        updateChecker->removeListener (this);
    updateChecker.reset(); // returns at once whatever the network does
    moveDetector.reset();

    // The default is cleared only when this editor holds the last reference to the shared instance
    // and that instance is still the default. Other open editors keep using it, and JUCE's default
    // does not outlive the object it points to.
    if (sharedLookAndFeel.getReferenceCount() == 1 && &juce::LookAndFeel::getDefaultLookAndFeel() == &sharedLookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

PluginHeaderComponent& PluginEditor::getHeader() noexcept { return static_cast<PluginHeaderComponent&> (*headerBar); }

void PluginEditor::finishOpening()
{
    if (updateChecker != nullptr && UpdateChecker::isCheckDue (pluginProcessor.getGlobalPreferences(), juce::Time::currentTimeMillis()))
        updateChecker->start();

    updateNotice.setDownloadPage (getProductPageUrl());

    // Limits first, then the ratio, then checkComponentBounds applies both to the size
    // setInitialSize chose.
    const auto limits = getSizeLimits();
    constrainer.setSizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
    constrainer.setFixedAspectRatio (getAspectRatio());
    constrainer.checkComponentBounds (this);
}

juce::Point<int> PluginEditor::computeInitialSize (int s, int storedWidth, int storedHeight, int defaultWidth, int defaultHeight,
                                                   double aspectRatio)
{
    // Worked example: a main display 1920 wide with no stored or default size gives base 1186.56,
    // so w = 1186 and, at ratio 1.5, h = roundToInt (1186 / 1.5) = 791. Width and height fall back
    // separately, so a stored width can pair with a derived height.
    const float base = (float) ((float) s * 0.618);

    int w = storedWidth;
    if (w < 1)
        w = defaultWidth;
    if (w < 1)
        w = (int) base;

    int h = storedHeight;
    if (h < 1)
        h = defaultHeight;
    if (h < 1)
        h = juce::roundToInt ((int) base / aspectRatio);

    return { w, h };
}

void PluginEditor::setInitialSize()
{
    auto* prefs = pluginProcessor.getGlobalPreferences();
    // getIntValue reads leading digits as atoi does: "abc" is 0, which counts as missing.
    auto pref = [prefs] (const char* key) { return prefs != nullptr ? prefs->getValue (key, "-1").getIntValue() : -1; };

    // Without a primary display s stays 0, and when nothing is stored either the result is 0 by 0.
    int s = 0;
    if (auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        s = main->userArea.getWidth();

    const auto size = computeInitialSize (s, pluginProcessor.getEditorWidth(), pluginProcessor.getEditorHeight(), pref ("defaultWidth"),
                                          pref ("defaultHeight"), getAspectRatio());
    setSize (size.x, size.y);
}

const juce::Displays::Display* PluginEditor::findDisplayFor (juce::Point<int> position)
{
    return findDisplayFor (position, juce::Desktop::getInstance().getDisplays().displays);
}

const juce::Displays::Display* PluginEditor::findDisplayFor (juce::Point<int> position,
                                                             const juce::Array<juce::Displays::Display>& displays)
{
    // An empty display list gives nullptr, which userAreaFor turns into an empty rectangle.
    const juce::Displays::Display* nearest = nullptr;
    double best = 0.0;

    for (auto& d : displays)
    {
        if (d.totalArea.contains (position))
            return &d;

        const auto distance = d.totalArea.getCentre().toDouble().getDistanceFrom (position.toDouble());
        if (nearest == nullptr || distance < best)
        {
            nearest = &d;
            best = distance;
        }
    }
    return nearest;
}

void PluginEditor::applySizeRules (juce::Rectangle<int> userArea)
{
    const int uw = userArea.getWidth(), uh = userArea.getHeight();
    const int W = getWidth(), H = getHeight();
    const auto ratio = getAspectRatio();

    // The maximum is the user area less 90 pixels of height, but never below the minimum, so a
    // small display cannot push the maximum under the minimum.
    constrainer.setMaximumSize (juce::jmax (uw, constrainer.getMinimumWidth()), juce::jmax (uh - 90, constrainer.getMinimumHeight()));

    // Worked example: a user area of 1600 by 1000 and an editor 1800 wide at ratio 2.0 give 1590
    // by 795. That setSize comes back through SizeWatcher, and on that pass the editor fits, so
    // the new size is stored. Only one branch runs per call.
    if (uw < W)
    {
        setSize (uw - 10, juce::roundToInt ((uw - 10) / ratio));
        return;
    }
    if (uh < H)
    {
        // With uh 900 and ratio 1.6 the editor becomes 1280 by 800, leaving 100 pixels of height.
        setSize (juce::roundToInt (ratio * (uh - 100)), uh - 100);
        return;
    }

    // Reached only when the editor fits the user area in both directions; only such sizes are
    // stored in the processor and handed to the look-and-feels.
    juce::PopupMenu::dismissAllActiveMenus();
    pluginProcessor.setEditorSize (W, H);

    // A size chosen by dragging the corner is the one later new instances open at.
    if (resizableCorner != nullptr && resizableCorner->isMouseButtonDown())
        if (auto* prefs = pluginProcessor.getGlobalPreferences())
        {
            prefs->setValue ("defaultWidth", juce::String (W));
            prefs->setValue ("defaultHeight", juce::String (H));
        }

    forEachBarLookAndFeel (
        [W, H] (HalvexLookAndFeel& lf)
        {
            lf.editorHeight = H;
            lf.editorWidth = W;
        });
}

void PluginEditor::forEachBarLookAndFeel (const std::function<void (HalvexLookAndFeel&)>& f)
{
    f (windowsLookAndFeel);
    f (aboutAndPrefsLookAndFeel);
    // The header is visited only while its look-and-feel is a PluginHeaderLookAndFeel; the other
    // two are always visited.
    if (auto* header = dynamic_cast<PluginHeaderLookAndFeel*> (&headerBar->getLookAndFeel()))
        f (*header);
}

//==============================================================================
void PluginEditor::versionChecked (UpdateChecker& checker, bool newerAvailable, juce::int64 releaseDate)
{
    const auto now = juce::Time::currentTimeMillis();
    checker.handleVersionAnswer (pluginProcessor.getGlobalPreferences(), newerAvailable, releaseDate, now);
    lastVersionCheck = now;
    // Read back after handleVersionAnswer, so the member matches the preferences once the answer
    // is handled.
    if (auto* prefs = pluginProcessor.getGlobalPreferences())
        lastChangeLogTime = prefs->getValue ("lastChangeLogTime").getLargeIntValue();
}

void PluginEditor::changeLogReceived (UpdateChecker&, const juce::String& changeLog)
{
    // An empty change log shows nothing and leaves the controls enabled.
    if (changeLog.isEmpty())
        return;

    updateNotice.setChangeLog (changeLog);
    updateNoticeShowing = true;
    updateNotice.toFront (false);
    updateNotice.setVisible (true);
    // Disabling every child includes the notice, so it is enabled again afterwards; the rest of
    // the editor stays inert until changeLogClosed.
    setChildrenEnabled (false);
    updateNotice.setEnabled (true);
}

void PluginEditor::setCheckVersionOnStartup (bool on)
{
    checkVersionOnStartup = on;
    if (auto* prefs = pluginProcessor.getGlobalPreferences())
        prefs->setValue ("checkVersionOnStartup", on ? "1" : "0");
}

void PluginEditor::changeLogClosed()
{
    updateNoticeShowing = false;
    updateNotice.setVisible (false);
    setChildrenEnabled (true);
}

void PluginEditor::setChildrenEnabled (bool enabled)
{
    for (auto* child : getChildren())
        child->setEnabled (enabled);
}

//==============================================================================
bool PluginEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    auto* presets = pluginProcessor.getPresetManager();
    // Only the first dropped file's extension is checked, and only that file is loaded.
    return presets != nullptr && ! files.isEmpty() && juce::File (files[0]).hasFileExtension (presets->getExtension());
}

void PluginEditor::filesDropped (const juce::StringArray& files, int, int)
{
    if (! isInterestedInFileDrag (files))
        return;

    // The state lock is held for the load, as the footer does around its preset manager calls, and
    // the processor's undo manager is passed along.
    const juce::ScopedLock sl (pluginProcessor.getStateLock());
    pluginProcessor.getPresetManager()->loadPresetFile (files[0], &pluginProcessor.getUndoManager());
}

void PluginEditor::setHiResLookAndFeel (bool on)
{
    // Only a HalvexLookAndFeel carries the flag; the repaint happens either way.
    if (auto* lf = dynamic_cast<HalvexLookAndFeel*> (&getLookAndFeel()))
        lf->hiRes = on;
    repaint();
}

// Open popup menus are closed when the window moves, when the host goes inactive and when the
// editor loses focus.
void PluginEditor::pluginWindowMoved() { juce::PopupMenu::dismissAllActiveMenus(); }

void PluginEditor::hostActivationChanged (bool becameInactive)
{
    if (becameInactive)
        juce::PopupMenu::dismissAllActiveMenus();
}

void PluginEditor::hiResDisplayChanged (bool isHiRes)
{
    // Hi-res drawing needs both a hi-res display and the allowHiResUI preference.
    const bool on = isHiRes && allowHiResUI;
    windowsLookAndFeel.hiRes = on;
    aboutAndPrefsLookAndFeel.hiRes = on;
    // headerBar is still null during the first call, which comes from the constructor.
    if (headerBar != nullptr)
        if (auto* header = dynamic_cast<PluginHeaderLookAndFeel*> (&headerBar->getLookAndFeel()))
            header->hiRes = on;
    setHiResLookAndFeel (on);
}

void PluginEditor::focusLost (FocusChangeType) { juce::PopupMenu::dismissAllActiveMenus(); }

} // namespace halvex
