#pragma once

#include "halvex/editor/ChangeWatcher.h"
#include "halvex/state/ChangeCounter.h"
#include "halvex/state/FrozenPresetStateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvex
{

/** What a parameter widget needs from its processor, and no more. Read while a widget is
    built; the objects it names must outlive the widget, the context itself need not. */
struct ParamWidgetContext
{
    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager* undoManager;
    FrozenPresetStateManager& freezer;
    /** Bumped on any thread whenever the frozen set changes. */
    const ChangeCounter& freezerChanges;
    ChangeWatcher& watcher;
};

/** Tracks whether a widget's parameters are frozen. The flags are read again on the message
    thread after each change of the frozen set, wherever that change came from.
    Message thread only. */
class FreezableParamWidget
{
public:
    FreezableParamWidget (ParamWidgetContext&, juce::Component& owner, const juce::String& firstParamID);
    virtual ~FreezableParamWidget();

    /** Ignored when the identifier is already present. */
    void addParam (const juce::String& paramID);

    const juce::StringArray& getParamIDs() const noexcept { return paramIDs; }
    bool isParamFrozen (int index) const noexcept { return frozen[index]; }
    bool areAllParamsFrozen() const noexcept;

protected:
    /** Called for each parameter whose flag changed; the default repaints the owner. */
    virtual void frozenFlagChanged (const juce::String& paramID, bool isFrozen);

private:
    void refreshFlags();

    FrozenPresetStateManager& freezer;
    juce::Component& owner;
    ChangeWatcher& watcher;
    juce::StringArray paramIDs;
    juce::Array<bool> frozen;
    int watchHandle = 0;

    JUCE_DECLARE_NON_COPYABLE (FreezableParamWidget)
};

} // namespace halvex
