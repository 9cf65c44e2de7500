#pragma once

#include "halvex/editor/PluginBarComponent.h"
#include "halvex/editor/PluginMoveDetector.h"
#include "halvex/editor/UpdateChangeLogComponent.h"
#include "halvex/lookandfeel/AboutAndPrefsLookAndFeel.h"
#include "halvex/lookandfeel/PluginHeaderLookAndFeel.h"
#include "halvex/lookandfeel/PluginWindowsLookAndFeel.h"
#include "halvex/state/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace halvex
{

class PluginProcessor;
class PluginFooterComponent;
class HalvexLookAndFeel;
class PluginWindowsHolder;
class PluginHeaderComponent;

/** The framework's editor: the framework look-and-feels, the header and footer bars, the
    update notice and the update check, the resizing rules, the window-move detector and
    preset files dropped on the editor. The product editor derives from it, lays out its own
    parts and finishes construction with setInitialSize. Message thread only. */
class PluginEditor :
    public juce::AudioProcessorEditor,
    public UpdateChecker::Listener,
    public UpdateChangeLogComponent::Listener,
    public juce::FileDragAndDropTarget,
    public PluginMoveDetector::Listener
{
public:
    struct SizeLimits
    {
        int minWidth, minHeight, maxWidth, maxHeight;
    };

    explicit PluginEditor (PluginProcessor&);
    ~PluginEditor() override;

    virtual juce::String getReleaseNotesUrl() = 0;
    virtual juce::String getProductPageUrl() = 0;
    virtual SizeLimits getSizeLimits() = 0;
    virtual double getAspectRatio() = 0;

    /** What the processor does right after making an editor: the update check when due, the
        download page, the size limits and ratio applied to the current bounds. */
    void finishOpening();

    // UpdateChecker::Listener / UpdateChangeLogComponent::Listener
    void versionChecked (UpdateChecker&, bool newerAvailable, juce::int64 releaseDate) override;
    void changeLogReceived (UpdateChecker&, const juce::String& changeLog) override;
    void changeLogClosed() override;

    // FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void fileDragEnter (const juce::StringArray&, int, int) override {}
    void fileDragExit (const juce::StringArray&) override {}
    void filesDropped (const juce::StringArray&, int, int) override;

    virtual void setHiResLookAndFeel (bool on);

    // PluginMoveDetector::Listener
    void pluginWindowMoved() override;
    void hostActivationChanged (bool becameInactive) override;
    void hiResDisplayChanged (bool isHiRes) override;

    void focusLost (FocusChangeType) override;

    //==============================================================================
    PluginProcessor& getPluginProcessor() noexcept { return pluginProcessor; }
    UpdateChecker* getUpdateChecker() noexcept { return updateChecker.get(); }
    UpdateChangeLogComponent& getUpdateNotice() noexcept { return updateNotice; }
    bool isUpdateNoticeShowing() const noexcept { return updateNoticeShowing; }
    /** The preferences' update-check switch: kept here and stored as "checkVersionOnStartup". */
    bool getCheckVersionOnStartup() const noexcept { return checkVersionOnStartup; }
    void setCheckVersionOnStartup (bool);
    juce::ComponentBoundsConstrainer& getSizeConstrainer() noexcept { return constrainer; }
    PluginBarComponent& getHeaderBar() noexcept { return *headerBar; }
    PluginFooterComponent& getFooterBar() noexcept { return *footerBar; }
    PluginWindowsHolder& getWindowsHolder() noexcept { return *windowsHolder; }
    PluginHeaderComponent& getHeader() noexcept;
    PluginMoveDetector& getMoveDetector() noexcept { return *moveDetector; }
    HalvexLookAndFeel& getSharedLookAndFeel() noexcept { return *sharedLookAndFeel; }

    /** The display the resize rules use for a screen position: the first whose total area
        holds it, else the one whose centre is nearest (the earlier on a tie). */
    static const juce::Displays::Display* findDisplayFor (juce::Point<int> screenPosition);
    static const juce::Displays::Display* findDisplayFor (juce::Point<int> screenPosition, const juce::Array<juce::Displays::Display>&);

    /** The initial size: the size stored in the processor, else the preferences' default
        size (kept from the last resize by the corner), else 0.618 of the main display's
        user width at the editor's ratio. Values below 1 count as missing. */
    static juce::Point<int> computeInitialSize (int mainDisplayWidth, int storedWidth, int storedHeight, int defaultWidth,
                                                int defaultHeight, double aspectRatio);

    /** The user area the resize rules use for a screen position; tests replace it. */
    std::function<juce::Rectangle<int> (juce::Point<int>)> userAreaFor = [] (juce::Point<int> p)
    {
        auto* d = findDisplayFor (p);
        return d != nullptr ? d->userArea : juce::Rectangle<int>();
    };

    /** The resize rules, for the user area of the editor's display (message thread). Called
        whenever the editor's size changes; tests call it with a chosen display area. */
    void applySizeRules (juce::Rectangle<int> userArea);

protected:
    /** The product constructor's last step: the stored size, the size new instances take,
        or a share of the main display at the editor's ratio. */
    void setInitialSize();

    juce::SharedResourcePointer<HalvexLookAndFeel> sharedLookAndFeel;
    PluginWindowsLookAndFeel windowsLookAndFeel;
    AboutAndPrefsLookAndFeel aboutAndPrefsLookAndFeel;
    PluginHeaderLookAndFeel headerLookAndFeel;
    std::unique_ptr<PluginBarComponent> headerBar;
    std::unique_ptr<PluginFooterComponent> footerBar;
    std::unique_ptr<PluginWindowsHolder> windowsHolder;

private:
    class SizeWatcher;

    void setChildrenEnabled (bool);
    void forEachBarLookAndFeel (const std::function<void (HalvexLookAndFeel&)>&);

    PluginProcessor& pluginProcessor;
    UpdateChangeLogComponent updateNotice;
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<UpdateChecker> updateChecker;
    bool checkVersionOnStartup = true, allowHiResUI = true;
    juce::int64 lastVersionCheck = 0, lastChangeLogTime = 0;
    bool updateNoticeShowing = false;
    juce::TextButton dialogWorkaroundButton;
    std::unique_ptr<PluginMoveDetector> moveDetector;
    std::unique_ptr<SizeWatcher> sizeWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};

} // namespace halvex
