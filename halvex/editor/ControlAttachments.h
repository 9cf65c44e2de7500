#pragma once

#include "halvex/editor/ParamAttachments.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvex
{

/** A slider tied to one host parameter: the parameter's range and default (double-click),
    one gesture (one undo step) per drag, changes from any thread shown at the watcher's next
    poll. Building it never writes the parameter. Message thread only. */
class SliderParamAttachment
{
public:
    SliderParamAttachment (juce::RangedAudioParameter&, juce::Slider&, ChangeWatcher&, juce::UndoManager* = nullptr);
    ~SliderParamAttachment();

private:
    void sliderMoved();

    juce::Slider& slider;
    HostParamAttachment attachment;
    bool ignoreCallbacks = false, inGesture = false;

    JUCE_DECLARE_NON_COPYABLE (SliderParamAttachment)
};

/** A toggle button tied to one host parameter; each click is one undo step. On strictly above
    one half, as the processor reads such switches. Message thread only. */
class ButtonParamAttachment
{
public:
    ButtonParamAttachment (juce::RangedAudioParameter&, juce::Button&, ChangeWatcher&, juce::UndoManager* = nullptr);
    ~ButtonParamAttachment();

private:
    juce::Button& button;
    HostParamAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ButtonParamAttachment)
};

/** A two-thumb slider tied to two host parameters sharing one range: the lower thumb to the
    first, the upper thumb to the second.

    Parameter changes only move the thumbs; they never write back. A pair stored crossed (the
    lower parameter above the upper one) therefore stays as it is when an editor opens: the
    slider cannot draw crossed thumbs, so the lower thumb stops at the upper one. Only the
    user's drag writes the parameters, as one gesture (one undo step) on the parameter of the
    dragged thumb; dragging a thumb past the other pushes the other one, and its parameter,
    along. A right-button drag writes nothing. Message thread only. */
class TwoValueSliderAttachment : private juce::Slider::Listener
{
public:
    TwoValueSliderAttachment (juce::RangedAudioParameter& lower, juce::RangedAudioParameter& upper, juce::Slider&, ChangeWatcher&,
                              juce::UndoManager* = nullptr);
    ~TwoValueSliderAttachment() override;

private:
    void showParameters();
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void writeFromSlider();

    juce::Slider& slider;
    HostParamAttachment lowerAttachment, upperAttachment;
    HostParamAttachment* dragged = nullptr;
    HostParamAttachment* pushed = nullptr;
    bool ignoreCallbacks = false, rightButtonDrag = false;

    JUCE_DECLARE_NON_COPYABLE (TwoValueSliderAttachment)
};

} // namespace halvex
