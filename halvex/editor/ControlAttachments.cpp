/*
 * Ties JUCE sliders and buttons to host parameters through HostParamAttachment. When a parameter
 * changes, the attachment's callback moves the control with notifications off and the
 * ignoreCallbacks guard set, so the control's handlers never write that value back. User actions
 * flow the other way, as gestures. The two-thumb attachment records which thumb is dragged and
 * which is pushed, so one drag can change both parameters.
 */
#include "halvex/editor/ControlAttachments.h"

namespace halvex
{

namespace
{
    /** The slider follows the parameter's own range, skew or custom mapping included. */
    void applyRange (juce::Slider& slider, const juce::RangedAudioParameter& parameter)
    {
        const auto& range = parameter.getNormalisableRange();
        // The lambdas capture the range by value, so the slider's mapping does not rely on the
        // parameter's range reference. They ignore the slider's own start and end arguments, and
        // values pass through float on each conversion.
        auto convertFrom0To1 = [range] (double, double, double v) { return (double) range.convertFrom0to1 ((float) v); };
        auto convertTo0To1 = [range] (double, double, double v) { return (double) range.convertTo0to1 ((float) v); };
        auto snapToLegal = [range] (double, double, double v) { return (double) range.snapToLegalValue ((float) v); };
        slider.setNormalisableRange ({ (double) range.start, (double) range.end, convertFrom0To1, convertTo0To1, snapToLegal });
    }
} // namespace

//==============================================================================
SliderParamAttachment::SliderParamAttachment (juce::RangedAudioParameter& p, juce::Slider& s, ChangeWatcher& watcher, juce::UndoManager* um)
    : slider (s),
      attachment (
          p, watcher,
          [this] (float v)
          {
              // While this guard is set, sliderMoved returns at once, so showing a parameter
              // change never writes it back.
              const juce::ScopedValueSetter<bool> svs (ignoreCallbacks, true);
              slider.setValue (v, juce::dontSendNotification);
          },
          um)
{
    applyRange (slider, p);
    // The double-click value is the parameter's default converted from 0..1 into its real range.
    slider.setDoubleClickReturnValue (true, p.convertFrom0to1 (p.getDefaultValue()));
    // This runs before onValueChange is installed, so whatever it does to the slider cannot reach
    // sliderMoved.
    attachment.sendInitialUpdate();
    slider.onValueChange = [this] { sliderMoved(); };
    // The slider reports its own wheel, key and double-click moves as short drags too.
    slider.onDragStart = [this]
    {
        inGesture = true;
        attachment.beginGesture();
    };
    slider.onDragEnd = [this]
    {
        inGesture = false;
        attachment.endGesture();
    };
}

SliderParamAttachment::~SliderParamAttachment()
{
    // These lambdas capture this. Clearing them keeps a slider that outlives the attachment from
    // calling into a destroyed object.
    slider.onValueChange = nullptr;
    slider.onDragStart = nullptr;
    slider.onDragEnd = nullptr;
}

void SliderParamAttachment::sliderMoved()
{
    if (ignoreCallbacks)
        return;
    // Inside a drag, each move joins the open gesture. A move outside a drag, for example one made
    // by code that sends a notification, becomes a complete gesture of its own.
    if (inGesture)
        attachment.setValueAsPartOfGesture ((float) slider.getValue());
    else
        attachment.setValueAsCompleteGesture ((float) slider.getValue());
}

//==============================================================================
ButtonParamAttachment::ButtonParamAttachment (juce::RangedAudioParameter& p, juce::Button& b, ChangeWatcher& watcher, juce::UndoManager* um)
    : button (b),
      attachment (
          p, watcher,
          [this] (float v)
          {
              const juce::ScopedValueSetter<bool> svs (ignoreCallbacks, true);
              // On means strictly above 0.5. For example, 0.5 shows off and 0.51 shows on.
              button.setToggleState (v > 0.5f, juce::dontSendNotification);
          },
          um)
{
    attachment.sendInitialUpdate();
    button.onClick = [this]
    {
        // A click that arrives while the toggle state is being set from the parameter writes
        // nothing.
        if (! ignoreCallbacks)
            attachment.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
    };
}

ButtonParamAttachment::~ButtonParamAttachment() { button.onClick = nullptr; }

//==============================================================================
TwoValueSliderAttachment::TwoValueSliderAttachment (juce::RangedAudioParameter& lower, juce::RangedAudioParameter& upper, juce::Slider& s,
                                                    ChangeWatcher& watcher, juce::UndoManager* um)
    : slider (s),
      lowerAttachment (
          lower, watcher, [this] (float) { showParameters(); }, um),
      upperAttachment (
          upper, watcher, [this] (float) { showParameters(); }, um)
{
    // Both thumbs use the lower parameter's range, because the two parameters share one range.
    applyRange (slider, lower);
    showParameters();
    // The listener is added only after the thumbs are placed, so the initial showParameters cannot
    // trigger a write.
    slider.addListener (this);
}

TwoValueSliderAttachment::~TwoValueSliderAttachment() { slider.removeListener (this); }

void TwoValueSliderAttachment::showParameters()
{
    auto& lo = lowerAttachment.getParameter();
    auto& hi = upperAttachment.getParameter();
    const juce::ScopedValueSetter<bool> svs (ignoreCallbacks, true);
    // Lower thumb to the bottom first, so the upper one is never held back by its old place.
    slider.setMinValue (slider.getMinimum(), juce::dontSendNotification, false);
    slider.setMaxValue (hi.convertFrom0to1 (hi.getValue()), juce::dontSendNotification, false);
    slider.setMinValue (lo.convertFrom0to1 (lo.getValue()), juce::dontSendNotification, false);
}

void TwoValueSliderAttachment::writeFromSlider()
{
    auto write = [this] (HostParamAttachment& a, double v)
    {
        auto& p = a.getParameter();
        // A thumb pushed by the dragged one changes within the same undo step.
        if (dragged != nullptr && &a != dragged && pushed == nullptr && p.convertTo0to1 ((float) v) != p.getValue())
        {
            pushed = &a;
            p.beginChangeGesture();
        }
        // Both thumbs are written on every move, even a thumb whose value has not changed.
        a.setValueAsPartOfGesture ((float) v);
    };
    write (lowerAttachment, slider.getMinValue());
    write (upperAttachment, slider.getMaxValue());
}

void TwoValueSliderAttachment::sliderValueChanged (juce::Slider*)
{
    // Right-button drags never write. Both the flag latched at drag start and the live button
    // state are checked.
    if (ignoreCallbacks || rightButtonDrag || juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return;
    writeFromSlider();
}

void TwoValueSliderAttachment::sliderDragStarted (juce::Slider*)
{
    rightButtonDrag = juce::ModifierKeys::currentModifiers.isRightButtonDown();
    // A value of 2 means the max thumb; any other value is treated as the lower thumb.
    dragged = slider.getThumbBeingDragged() == 2 ? &upperAttachment : &lowerAttachment;
    dragged->beginGesture();
}

void TwoValueSliderAttachment::sliderDragEnded (juce::Slider*)
{
    // The slider reports a thumb's moves asynchronously and its drag's end at once: what the
    // drag left is written now, inside the gesture, and a late report then finds it written.
    if (rightButtonDrag)
        showParameters();
    else
        writeFromSlider();
    // The pushed thumb's gesture closes before the dragged one's. Both pointers are then cleared,
    // so the next drag starts with no pushed thumb.
    if (pushed != nullptr)
        pushed->getParameter().endChangeGesture();
    if (dragged != nullptr)
        dragged->endGesture();
    dragged = pushed = nullptr;
    rightButtonDrag = false;
}

} // namespace halvex
