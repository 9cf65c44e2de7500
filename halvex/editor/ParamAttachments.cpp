/*
 * Connects controls to host parameters and to the framework's Param objects without registering
 * anything on the parameters themselves. Each attachment gives the ChangeWatcher two things: a
 * function that reads the parameter's current value as bits, and a callback, sendInitialUpdate,
 * that passes the value to onChange in the parameter's own units. Writes from the control go
 * straight to the parameter and are followed by markSeen on the same handle. Gestures open a new
 * undo transaction first when an undo manager was given.
 */
#include "ParamAttachments.h"

namespace halvex
{

HostParamAttachment::HostParamAttachment (juce::RangedAudioParameter& p, ChangeWatcher& w, std::function<void (float)> callback,
                                          juce::UndoManager* um)
    : parameter (p), watcher (w), onChange (std::move (callback)), undoManager (um)
{
    // The reader captures the parameter by reference and the callback captures this, so both must
    // stay valid until the destructor unwatches the handle.
    handle = watcher.watch ([&p] { return ChangeWatcher::bitsOf (p.getValue()); }, [this] { sendInitialUpdate(); });
}

HostParamAttachment::~HostParamAttachment()
{
    watcher.unwatch (handle);
}

void HostParamAttachment::sendInitialUpdate()
{
    if (onChange != nullptr)
        onChange (parameter.convertFrom0to1 (parameter.getValue()));
}

void HostParamAttachment::setValue (float newValue)
{
    const auto normalised = parameter.convertTo0to1 (newValue);
    // Compared in normalised form, so a control that resends the current value does not notify the
    // host; markSeen below runs either way.
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
    watcher.markSeen (handle);
}

void HostParamAttachment::setValueAsCompleteGesture (float newValue)
{
    beginGesture();
    setValueAsPartOfGesture (newValue);
    endGesture();
}

void HostParamAttachment::beginGesture()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    parameter.beginChangeGesture();
}

void HostParamAttachment::setValueAsPartOfGesture (float newValue)
{
    setValue (newValue);
}

void HostParamAttachment::endGesture()
{
    parameter.endChangeGesture();
}

//==============================================================================
NativeParamAttachment::NativeParamAttachment (Param& p, ChangeWatcher& w, std::function<void (double)> callback, juce::UndoManager* um)
    : param (p), watcher (w), onChange (std::move (callback)), undoManager (um)
{
    handle = watcher.watch ([&p] { return ChangeWatcher::bitsOf (p.getValue()); }, [this] { sendInitialUpdate(); });
}

NativeParamAttachment::~NativeParamAttachment()
{
    watcher.unwatch (handle);
}

void NativeParamAttachment::sendInitialUpdate()
{
    if (onChange != nullptr)
        onChange (param.getValue());
}

void NativeParamAttachment::setValue (double newValue)
{
    param.setValue (newValue, ParamSource::user, undoManager);
    watcher.markSeen (handle);
}

void NativeParamAttachment::setValueAsCompleteGesture (double newValue)
{
    // No endGesture call follows, since for native parameters it does nothing.
    beginGesture();
    setValue (newValue);
}

void NativeParamAttachment::beginGesture()
{
    // One undo step per gesture: the parameter's own actions coalesce within a transaction.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
}

void NativeParamAttachment::setValueAsPartOfGesture (double newValue)
{
    setValue (newValue);
}

} // namespace halvex
