#pragma once

#include "halvex/editor/ChangeWatcher.h"
#include "halvex/state/Param.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace halvex
{

/** Connects a control to a host parameter, with juce::ParameterAttachment's interface.
    Unlike JUCE's, it registers nothing with the parameter: a host automating on the audio
    thread would otherwise post a message from there (a lock, and an allocation when the
    queue grows). Changes reach the control through a ChangeWatcher instead.

    Message thread only, for every member and for the callback. */
class HostParamAttachment
{
public:
    /** onChange receives the value in the parameter's own units. */
    HostParamAttachment (juce::RangedAudioParameter&, ChangeWatcher&, std::function<void (float)> onChange,
                         juce::UndoManager* = nullptr);
    ~HostParamAttachment();

    /** Calls onChange with the current value. */
    void sendInitialUpdate();

    void setValueAsCompleteGesture (float newValue);
    void beginGesture();
    void setValueAsPartOfGesture (float newValue);
    void endGesture();

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

private:
    void setValue (float newValue);

    juce::RangedAudioParameter& parameter;
    ChangeWatcher& watcher;
    std::function<void (float)> onChange;
    juce::UndoManager* undoManager;
    int handle = 0;

    JUCE_DECLARE_NON_COPYABLE (HostParamAttachment)
};

/** The same for the framework's native parameters. Changes a user makes through it are
    undoable (one step per gesture) when an undo manager is given.

    Message thread only, for every member and for the callback. */
class NativeParamAttachment
{
public:
    NativeParamAttachment (Param&, ChangeWatcher&, std::function<void (double)> onChange, juce::UndoManager* = nullptr);
    ~NativeParamAttachment();

    void sendInitialUpdate();

    void setValueAsCompleteGesture (double newValue);
    void beginGesture();
    void setValueAsPartOfGesture (double newValue);
    void endGesture() {}

    Param& getParam() const noexcept { return param; }

private:
    void setValue (double newValue);

    Param& param;
    ChangeWatcher& watcher;
    std::function<void (double)> onChange;
    juce::UndoManager* undoManager;
    int handle = 0;

    JUCE_DECLARE_NON_COPYABLE (NativeParamAttachment)
};

} // namespace halvex
