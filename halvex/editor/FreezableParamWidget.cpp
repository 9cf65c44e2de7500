/*
 * Tracks the frozen flags of one or more parameters for a widget. It keeps a cached flag for each
 * parameter ID, at the same index as the ID. A watch on the context's freezer change counter calls
 * refreshFlags. refreshFlags rereads every flag and reports only the ones that changed to
 * frozenFlagChanged, which here repaints the owner.
 */
#include "halvex/editor/FreezableParamWidget.h"

namespace halvex
{

FreezableParamWidget::FreezableParamWidget (ParamWidgetContext& context, juce::Component& o, const juce::String& firstParamID)
    : freezer (context.freezer), owner (o), watcher (context.watcher)
{
    addParam (firstParamID);
    const auto* changes = &context.freezerChanges;
    // The probe captures the counter's address, so the context must outlive this widget. Any
    // change to the counter leads to a reread of every flag.
    watchHandle = watcher.watch ([changes] { return (std::uint64_t) changes->get(); }, [this] { refreshFlags(); });
}

FreezableParamWidget::~FreezableParamWidget() { watcher.unwatch (watchHandle); }

void FreezableParamWidget::addParam (const juce::String& paramID)
{
    // Duplicate IDs are ignored, which keeps paramIDs and frozen aligned index by index.
    if (paramIDs.contains (paramID))
        return;
    paramIDs.add (paramID);
    frozen.add (freezer.isFrozen (paramID));
}

bool FreezableParamWidget::areAllParamsFrozen() const noexcept
{
    // With no parameters this would return true, but the constructor always adds one.
    for (auto f : frozen)
        if (! f)
            return false;
    return true;
}

void FreezableParamWidget::frozenFlagChanged (const juce::String&, bool) { owner.repaint(); }

void FreezableParamWidget::refreshFlags()
{
    for (int i = 0; i < paramIDs.size(); ++i)
    {
        const bool now = freezer.isFrozen (paramIDs[i]);
        if (now != frozen[i])
        {
            frozen.set (i, now);
            frozenFlagChanged (paramIDs[i], now);
        }
    }
}

} // namespace halvex
