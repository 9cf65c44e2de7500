/*
 * Maps MIDI controller numbers to parameter IDs through an immutable Bindings snapshot. Writers
 * take writeLock, copy the current snapshot, change the copy with unbind and rebuildNative, and
 * publish it. The audio thread's handleController reads the published pointer while counted in
 * readersInside, which publish waits on before freeing the old snapshot. Learning is split: the
 * audio thread stores a controller and a target, and applyPendingLearn turns them into a binding
 * on the message thread.
 */
#include "halvex/state/ParamsMidiMapper.h"

#include "halvex/state/Param.h"
#include "halvex/state/ProcessorParamsSet.h"

namespace halvex
{

ParamsMidiMapper::ParamsMidiMapper (juce::AudioProcessor& p, ParamSet* native)
    : PresetStateManager ("MIDImapping"), processor (p), nativeParams (native), bindings (new Bindings())
{
}

ParamsMidiMapper::~ParamsMidiMapper() { delete bindings.load(); }

juce::StringArray ParamsMidiMapper::getParamIDs() const { return ProcessorParamsSet::getAllParamIDs (processor, nativeParams); }

int ParamsMidiMapper::controllerForParam (const juce::String& paramID) const
{
    // Holding writeLock stops a writer from publishing over this snapshot and freeing it while it
    // is read.
    const juce::ScopedLock sl (writeLock);
    const auto& map = current().controllerOf;
    const auto found = map.find (paramID);
    return found != map.end() ? found->second : -1;
}

juce::StringArray ParamsMidiMapper::paramsForController (int controller) const
{
    if (! juce::isPositiveAndBelow (controller, numControllers))
        return {};

    const juce::ScopedLock sl (writeLock);
    // The result is a copy, so the caller keeps it after the lock is released.
    return current().paramsOf[(size_t) controller];
}

void ParamsMidiMapper::unbind (Bindings& b, const juce::String& paramID) const
{
    const auto found = b.controllerOf.find (paramID);
    if (found == b.controllerOf.end())
        return;

    const auto old = found->second;
    b.controllerOf.erase (found);

    // A stored controller outside the range has no per-controller entries to clean up.
    if (juce::isPositiveAndBelow (old, numControllers))
    {
        b.paramsOf[(size_t) old].removeString (paramID);
        rebuildNative (b, old);
    }
}

void ParamsMidiMapper::rebuildNative (Bindings& b, int controller) const
{
    // Caches the native Param pointers for one controller so the audio thread needs no ID lookup;
    // IDs unknown to the native set are skipped.
    auto& natives = b.nativeOf[(size_t) controller];
    natives.clear();

    if (nativeParams != nullptr)
        for (const auto& id : b.paramsOf[(size_t) controller])
            if (auto* p = nativeParams->getParam (id))
                natives.push_back (p);
}

void ParamsMidiMapper::publish (std::unique_ptr<Bindings> next)
{
    const auto* old = bindings.exchange (next.release(), std::memory_order_acq_rel);

    // A reader that loaded the old pointer announced itself before loading it, so once the
    // count reads zero after the exchange no reader can still hold it.
    while (readersInside.load (std::memory_order_seq_cst) != 0)
        std::this_thread::yield();

    delete old;
}

void ParamsMidiMapper::mapControllerToParam (int controller, const juce::String& paramID)
{
    {
        const juce::ScopedLock sl (writeLock);

        const auto& map = current().controllerOf;
        const auto found = map.find (paramID);
        const auto old = found != map.end() ? found->second : -1;

        // There is nothing to do when the parameter already has this controller, or when the
        // number is neither -1 nor in 0..127.
        if (old == controller || (controller != -1 && ! juce::isPositiveAndBelow (controller, numControllers)))
            return;

        // The copy is changed and then published whole; the live snapshot is never modified.
        auto next = std::make_unique<Bindings> (current());
        unbind (*next, paramID);

        if (controller != -1)
        {
            next->paramsOf[(size_t) controller].add (paramID);
            next->controllerOf[paramID] = controller;
            rebuildNative (*next, controller);
        }

        publish (std::move (next));
    }

    // Listeners are told only after the lock has been released.
    notifyStateChanged();
}

void ParamsMidiMapper::handleController (int controller, int value) noexcept
{
    if (! juce::isPositiveAndBelow (controller, numControllers))
        return;

    // The increment must come before the load; in the reverse order publish could free a snapshot
    // this call is about to read.
    readersInside.fetch_add (1, std::memory_order_seq_cst);
    const auto* b = bindings.load (std::memory_order_seq_cst);

    for (auto* p : b->nativeOf[(size_t) controller])
        p->setValueFromMidi (value, 2);

    readersInside.fetch_sub (1, std::memory_order_seq_cst);
}

void ParamsMidiMapper::learnController (int controller, Param& target) noexcept
{
    // The target is stored before the controller, and applyPendingLearn takes the controller
    // first, so any controller it sees comes with its target.
    pendingLearnTarget.store (&target);
    pendingLearnController.store (controller);
}

bool ParamsMidiMapper::applyPendingLearn()
{
    // Exchanging with -1 consumes the request, so each learned controller binds once.
    const auto controller = pendingLearnController.exchange (-1);
    auto* target = pendingLearnTarget.load();

    if (controller < 0 || target == nullptr)
        return false;

    mapControllerToParam (controller, target->paramID);
    return true;
}

void ParamsMidiMapper::getState (juce::XmlElement& element)
{
    const juce::ScopedLock sl (writeLock);
    const auto ids = getParamIDs();
    const auto& map = current().controllerOf;

    // Only bound parameters are written, walking the IDs from last to first.
    for (int i = ids.size(); --i >= 0;)
        if (const auto found = map.find (ids[i]); found != map.end())
            element.setAttribute (ids[i], found->second);
}

void ParamsMidiMapper::setState (const juce::XmlElement& element)
{
    bool changed = false;

    {
        const juce::ScopedLock sl (writeLock);
        auto next = std::make_unique<Bindings> (current());

        for (const auto& id : getParamIDs())
        {
            // A parameter without an attribute is unbound, so a loaded element replaces every
            // binding rather than adding to them.
            const auto controller = element.hasAttribute (id) ? element.getIntAttribute (id, -1) : -1;
            const auto found = next->controllerOf.find (id);
            const auto old = found != next->controllerOf.end() ? found->second : -1;

            // Numbers outside 0..127 cannot come from a controller; they unbind like -1.
            const auto wanted = juce::isPositiveAndBelow (controller, numControllers) ? controller : -1;

            if (wanted == old)
                continue;

            unbind (*next, id);

            if (wanted != -1)
            {
                next->paramsOf[(size_t) wanted].add (id);
                next->controllerOf[id] = wanted;
                rebuildNative (*next, wanted);
            }

            changed = true;
        }

        // An element that matches the current bindings publishes nothing.
        if (changed)
            publish (std::move (next));
    }
}

} // namespace halvex
