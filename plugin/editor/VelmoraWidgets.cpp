/*
 * Implements three widgets tied to host parameters. The slider control binds its slider to one
 * parameter, or to the first two through a two-thumb attachment, and keeps one watch per parameter
 * that rebuilds its tooltip whenever that value's bits change; the watches are dropped in its
 * destructor. The toggle only swaps its tooltip with its state. The algorithm selector pairs a
 * stepped knob with radio buttons: a click moves the knob and, through its attachment, the
 * parameter, while parameter changes return through a watch that turns on the matching button. Its
 * resized places anchors on the knob's arc and paint draws a connector from each to its button;
 * frozen flags recolour the labels.
 */
#include "plugin/editor/VelmoraWidgets.h"

#include <cmath>

using juce::roundToInt;

namespace
{
constexpr float rotaryStart = 3.9444442f, rotaryEnd = 8.621926f;

// Covers the four rotary styles, which sit next to each other in the style enumeration.
bool isRotaryStyle (juce::Slider::SliderStyle s) { return s >= juce::Slider::Rotary && s <= juce::Slider::RotaryHorizontalVerticalDrag; }

// The parameter's text for its current normalised value, then its unit label after a space.
juce::String valueText (const juce::RangedAudioParameter& p) { return p.getText (p.getValue(), 2) + " " + p.getLabel(); }
} // namespace

//==============================================================================
VelmoraSliderControl::VelmoraSliderControl (halvex::ParamWidgetContext& context, const juce::StringArray& paramIDs,
                                            juce::Slider::SliderStyle style, const juce::String& labelText)
    : halvex::FreezableParamWidget (context, *this, paramIDs[0]), watcher (context.watcher)
{
    // The first ID went to the base constructor; the rest are registered after it in order, so
    // getParamIDs lists them all.
    for (int i = 1; i < paramIDs.size(); ++i)
        addParam (paramIDs[i]);

    setOpaque (true);
    // Cached as an image, which is why enablement changes must call repaint explicitly.
    setBufferedToImage (true);

    slider.setSliderStyle (style);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The final true stops a drag at the ends instead of wrapping round.
    slider.setRotaryParameters (rotaryStart, rotaryEnd, true);
    addAndMakeVisible (slider);

    label.setText (labelText, juce::dontSendNotification);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setInterceptsMouseClicks (false, false);
    // Rotary labels are laid out centred under the knob, linear ones bottom-left above the slider.
    if (isRotaryStyle (style))
    {
        label.setJustificationType (juce::Justification::centred);
        label.getProperties().set ("knobShadow", true);
    }
    else
    {
        label.setJustificationType (juce::Justification::bottomLeft);
        label.getProperties().set ("lightShadow", true);
    }
    addAndMakeVisible (label);

    // Unknown IDs give null entries, which are kept so that positions match getParamIDs.
    for (const auto& id : getParamIDs())
        parameters.push_back (context.tree.getParameter (id));

    // One parameter gets a plain attachment; with two or more, only the first two drive a
    // two-thumb slider. A null among them leaves the slider unattached, though the tooltip still
    // lists every non-null one.
    if (parameters.size() == 1 && parameters[0] != nullptr)
        attachment = std::make_unique<halvex::SliderParamAttachment> (*parameters[0], slider, watcher, context.undoManager);
    else if (parameters.size() >= 2 && parameters[0] != nullptr && parameters[1] != nullptr)
        twoValueAttachment =
            std::make_unique<halvex::TwoValueSliderAttachment> (*parameters[0], *parameters[1], slider, watcher, context.undoManager);

    // The tooltip follows the parameters on the message thread, whoever changed them.
    for (auto* p : parameters)
        if (p != nullptr)
            tooltipWatches.push_back (
                watcher.watch ([p] { return halvex::ChangeWatcher::bitsOf (p->getValue()); }, [this] { updateTooltip(); }));
    // Set once now; after that only the watches refresh it.
    updateTooltip();
    updateLabelColour();
}

VelmoraSliderControl::~VelmoraSliderControl()
{
    // Every watch captures this, so each handle is removed before the control goes away.
    for (auto h : tooltipWatches)
        watcher.unwatch (h);
}

bool VelmoraSliderControl::isRotary() const noexcept { return isRotaryStyle (slider.getSliderStyle()); }

void VelmoraSliderControl::paint (juce::Graphics& g)
{
    // The background is filled only while the control is opaque, which the constructor sets.
    if (isOpaque())
        g.fillAll (colours.backgroundColour);
}

void VelmoraSliderControl::resized()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto& props = getProperties();

    if (! isRotary())
    {
        if (label.getText().isEmpty())
        {
            slider.setBounds (getLocalBounds());
            return;
        }
        // For non-negative H this is 0.47 H: the label takes the top part and the slider starts at
        // its floored bottom; at H = 100 the label is 47 tall and the slider runs from 47 to 94,
        // leaving the rest empty.
        const auto lh = juce::jmin (H, 0.47f * H);
        // Shifted 2 px left and widened by the same amount, so for integer widths it still ends at
        // the right edge.
        label.setBounds (-2, 0, (int) std::ceil (W - 2.0f) + 2, (int) std::ceil (lh));
        const auto top = (int) std::floor (lh);
        slider.setBounds (0, top, getWidth(), (int) std::ceil (lh + juce::jmin (H - lh, 0.47f * H)) - top);
        return;
    }

    // The small variants put the knob in 60% of the width and the label in the other 40%; at W =
    // 100, H = 50, kw = 60 and s = 48, so the knob sits at y = 1 and x = 6 for smallLeft or x = 46
    // for smallRight.
    if (props["smallLeft"] || props["smallRight"])
    {
        const auto kw = 0.6f * W;
        const auto s = (int) juce::jmin (0.97f * (float) roundToInt (kw), 0.97f * (float) roundToInt (H));
        const auto rest = 0.4f * W;
        const auto gap = juce::jmin (rest, 0.13f * rest);
        const auto lh = 0.3f * H;
        const auto sliderY = (roundToInt (H) - s) / 2;
        if (props["smallLeft"])
        {
            slider.setBounds ((roundToInt (kw) - s) / 2, sliderY, s, s);
            label.setJustificationType (juce::Justification::centredLeft);
            // The left-knob label is raised by a quarter of its height from centre; the right-knob
            // one below is lowered by the same amount.
            label.setBounds (roundToInt (kw + gap + (rest - gap - (float) s) / 2.0f), roundToInt ((H - lh) / 2.0f - 0.25f * lh), s,
                             roundToInt (lh));
        }
        else
        {
            slider.setBounds ((roundToInt (0.6f * W) - s) / 2 + roundToInt (0.4f * W), sliderY, s, s);
            label.setJustificationType (juce::Justification::centredRight);
            label.setBounds (roundToInt ((rest - gap - (float) s) / 2.0f), roundToInt ((H - lh) / 2.0f + 0.25f * lh), s, roundToInt (lh));
        }
        return;
    }

    // The default rotary layout fits a square knob in the top three quarters: at W = 80, H = 100,
    // a = 75 and s = 74, giving a knob at (3, 0) and a 74 by 15 label at y = 74.
    const auto a = juce::jmin (H, 0.75f * H);
    const auto s = (int) juce::jmin (0.99f * (float) roundToInt (W), 0.99f * (float) roundToInt (a));
    slider.setBounds ((roundToInt (W) - s) / 2, (roundToInt (a) - s) / 2, s, s);
    label.setBounds (roundToInt ((float) (roundToInt (W) / 2) - 0.5f * (float) s), roundToInt (0.74f * H), s, roundToInt (0.15f * H));
}

void VelmoraSliderControl::colourChanged()
{
    // Colours are given to the control; the look-and-feel reads some of them from the slider.
    for (auto id : { juce::Slider::thumbColourId, juce::Slider::trackColourId })
        if (isColourSpecified (id))
            slider.setColour (id, findColour (id));
    updateLabelColour();
}

void VelmoraSliderControl::updateLabelColour()
{
    // Rotary labels take the track colour and linear ones the thumb colour; the frozen colour
    // replaces it only when every parameter of the control is frozen.
    const auto normal = findColour (isRotary() ? juce::Slider::trackColourId : juce::Slider::thumbColourId);
    label.setColour (juce::Label::textColourId, areAllParamsFrozen() ? colours.frozenColour : normal);
}

void VelmoraSliderControl::frozenFlagChanged (const juce::String&, bool)
{
    updateLabelColour();
    repaint();
    // Listeners of this broadcaster hear about the frozen change asynchronously, after the label
    // is already recoloured.
    sendChangeMessage();
}

void VelmoraSliderControl::setTooltipFormatter (std::function<juce::String (float)> formatter)
{
    tooltipFormatter = std::move (formatter);
    // Rebuilt at once, so the new format shows without waiting for a value change.
    updateTooltip();
}

void VelmoraSliderControl::updateTooltip()
{
    juce::String text;
    if (parameters.size() == 1)
    {
        if (auto* p = parameters[0]; p != nullptr)
            text = tooltipFormatter != nullptr ? tooltipFormatter (p->convertFrom0to1 (p->getValue())) : valueText (*p);
    }
    else
    {
        // Each parameter adds three spaces, its name cut to 100 characters and its value text, all
        // on one line; with no parameters the tooltip is empty.
        for (auto* p : parameters)
            if (p != nullptr)
                text << "   " << p->getName (100) << ": " << valueText (*p);
    }
    slider.setTooltip (text);
}

//==============================================================================
WidgetToggle::WidgetToggle (halvex::ParamWidgetContext& context, const juce::String& paramID)
    : halvex::FreezableParamWidget (context, *this, paramID)
{
}

void WidgetToggle::setOffTooltip (const juce::String& t)
{
    offTooltip = t;
    // JUCE also calls this on each change of the button's mouse state, so the tooltip is refreshed
    // around every click.
    buttonStateChanged();
}

void WidgetToggle::setOnTooltip (const juce::String& t)
{
    onTooltip = t;
    buttonStateChanged();
}

void WidgetToggle::buttonStateChanged() { setTooltip (getToggleState() ? onTooltip : offTooltip); }

//==============================================================================
AlgoTypeComponent::AlgoTypeComponent (halvex::ParamWidgetContext& context, const juce::String& paramID, const juce::StringArray& names)
    : halvex::FreezableParamWidget (context, *this, paramID), watcher (context.watcher)
{
    setOpaque (true);
    setBufferedToImage (true);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    label.setJustificationType (juce::Justification::centred);
    label.getProperties().set ("knobShadow", true);
    label.setInterceptsMouseClicks (false, false);

    auto* parameter = context.tree.getParameter (paramID);
    // With no parameter the name count is used; n is the smaller of steps and names, so surplus
    // names get no button.
    const int steps = parameter != nullptr ? parameter->getNumSteps() : names.size();
    n = juce::jmin (steps, names.size());

    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    slider.setRotaryParameters (rotaryStart, rotaryEnd, true);
    addAndMakeVisible (slider);
    addAndMakeVisible (label);

    if (parameter != nullptr)
    {
        attachment = std::make_unique<halvex::SliderParamAttachment> (*parameter, slider, watcher, context.undoManager);
        // Watched after the attachment, so the knob has moved before the buttons follow it.
        valueWatch = watcher.watch ([parameter] { return halvex::ChangeWatcher::bitsOf (parameter->getValue()); },
                                    [this] { showSelectedAlgorithm(); });
    }
    // The knob's whole travel covers the algorithms only; a stored value above them sits at the end.
    slider.setRange (0.0, (double) juce::jmax (1, n - 1), 1.0);
    if (parameter != nullptr)
        slider.setValue (parameter->convertFrom0to1 (parameter->getValue()), juce::dontSendNotification);

    for (int i = 0; i < n; ++i)
    {
        auto b = std::make_unique<juce::TextButton> (names[i]);
        b->setClickingTogglesState (true);
        // Selection happens on mouse down, not on release.
        b->setTriggeredOnMouseDown (true);
        // Turning one button on turns the others off.
        b->setRadioGroupId (12345);
        b->getProperties().set ("lightShadow", true);
        b->addListener (this);
        addAndMakeVisible (*b);
        buttons.push_back (std::move (b));
    }
    // Sized here but filled in resized; paint skips drawing until the slider has a width.
    anchors.resize ((size_t) n);
    showSelectedAlgorithm();
    updateLabelColour();
}

AlgoTypeComponent::~AlgoTypeComponent()
{
    // A handle of 0 means no parameter was found and nothing was watched.
    if (valueWatch != 0)
        watcher.unwatch (valueWatch);
}

void AlgoTypeComponent::buttonClicked (juce::Button* b)
{
    // The radio group also "clicks" the button it turns off; only the one turned on selects.
    if (! b->getToggleState())
        return;
    for (int i = 0; i < n; ++i)
        if (buttons[(size_t) i].get() == b)
        {
            // The attachment turns the knob's move into one parameter change (one undo step).
            slider.setValue (i, juce::sendNotificationSync);
            showSelectedAlgorithm();
        }
}

void AlgoTypeComponent::showSelectedAlgorithm()
{
    // A knob value outside 0 to n - 1 leaves every button as it was.
    const auto i = roundToInt (slider.getValue());
    if (i >= 0 && i < n)
        buttons[(size_t) i]->setToggleState (true, juce::dontSendNotification);
    repaint();
}

void AlgoTypeComponent::frozenFlagChanged (const juce::String&, bool)
{
    updateLabelColour();
    repaint();
}

void AlgoTypeComponent::updateLabelColour()
{
    // Only the first parameter's frozen flag is checked.
    label.setColour (juce::Label::textColourId, isParamFrozen (0) ? colours.frozenColour : findColour (juce::Slider::trackColourId));
}

void AlgoTypeComponent::resized()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // Even counts get a larger knob; at W = H = 200 with four algorithms, a = 150, s = 101, kx =
    // 49 and ky = 26.
    const auto k = n % 2 == 0 ? 0.67f : 0.6f;
    const auto a = roundToInt (juce::jmin (H, 0.75f * H));
    const auto s = (int) std::ceil (juce::jmin ((float) a * k, (float) roundToInt (W) * k));
    const auto kx = (roundToInt (W) - s) / 2;
    const auto ky = s / 40 + (a - s) / 2;
    slider.setBounds (kx, ky, s, s);

    const auto cx = (float) kx + (float) s / 2.0f;
    label.setBounds (roundToInt (cx - 0.5f * (float) s), roundToInt (0.74f * H), s, roundToInt (0.15f * H));

    const auto cy = (float) ky + (float) s / 2.0f;
    const auto r = (float) s / 2.0f + 0.05f * H;
    const auto& rp = slider.getRotaryParameters();
    for (int j = 0; j < n; ++j)
    {
        // Steps are spread evenly over the knob's rotary arc, angles measured clockwise from 12
        // o'clock, so anchor j lies where the pointer rests at step j, at a radius of half the
        // knob plus 5% of the height.
        const auto angle = rp.startAngleRadians + (float) j * (rp.endAngleRadians - rp.startAngleRadians) / (float) juce::jmax (1, n - 1);
        anchors[(size_t) j] = { cx + r * std::sin (angle), cy - r * std::cos (angle) };
    }

    const auto bh = 0.23f * (float) slider.getHeight();
    const auto leftEdge = (int) std::ceil ((float) kx - (float) s / 10.0f);
    const auto rightEdge = (int) std::floor ((float) kx + (float) s + (float) s / 10.0f);
    // The first half of the buttons go on the left and the rest on the right; with an odd count
    // the middle one sits above the knob.
    const auto half = n / 2;
    auto higher = [&] (int j) { return (int) std::floor (anchors[(size_t) j].y - 0.6f * bh); };
    auto lower = [&] (int j) { return (int) std::ceil (anchors[(size_t) j].y - 0.4f * bh); };
    for (int j = 0; j < n; ++j)
    {
        auto& b = *buttons[(size_t) j];
        const auto bw = b.getBestWidthForHeight ((int) bh);
        if (n % 2 == 1 && j == half)
            b.setBounds (roundToInt (cx - (float) bw / 2.0f), (int) std::floor (anchors[(size_t) j].y - 1.3f * bh), bw, (int) bh);
        else if (j < half)
            b.setBounds (leftEdge - bw, j % 2 == 0 ? lower (j) : higher (j), bw, (int) bh);
        else
            b.setBounds (rightEdge, j % 2 == 0 ? higher (j) : lower (j), bw, (int) bh);
    }
}

void AlgoTypeComponent::paint (juce::Graphics& g)
{
    g.fillAll (colours.backgroundColour);
    // Nothing is drawn before layout or when there are no algorithms.
    if (n == 0 || slider.getWidth() <= 0)
        return;

    const auto centre = slider.getBounds().toFloat().getCentre();
    // The selected connector is scaled by 1/f, about 0.95 when enabled and 0.83 when not; the
    // others by 0.8.
    const auto f = isEnabled() ? 1.05f : 1.2f; // isEnabled() is false when an ancestor is disabled
    const auto selected = roundToInt (slider.getValue());
    const auto base = label.findColour (juce::Label::textColourId);
    auto scaled = [] (juce::Colour c, float m)
    {
        // Each colour channel is multiplied and clamped to 0 to 255, with alpha kept; 200 at 0.8
        // gives 160.
        auto ch = [m] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0.0f, 255.0f, (float) v * m); };
        return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
    };

    for (int j = 0; j < n; ++j)
    {
        const auto button = buttons[(size_t) j]->getBounds().toFloat();
        const auto anchor = anchors[(size_t) j];
        const auto by = button.getCentreY();
        // Where the line from the knob's centre through the anchor meets the button's centre row.
        juce::Point<float> elbow;
        // When the anchor is level with the knob's centre the line never reaches another row, so
        // the elbow is put midway to the button's centre, which also avoids dividing by zero.
        if (std::abs (anchor.y - centre.y) < 1.0e-6f)
            elbow = (centre + juce::Point<float> (button.getCentreX(), by)) * 0.5f;
        else
            elbow = { centre.x + (anchor.x - centre.x) * (by - centre.y) / (anchor.y - centre.y), by };
        // The connector ends at the button edge nearer the elbow: the right edge for left-side
        // buttons, the left edge for right-side ones.
        const auto edgeX = std::abs (button.getX() - elbow.x) < std::abs (button.getRight() - elbow.x) ? button.getX() : button.getRight();

        juce::Path p;
        p.addLineSegment ({ centre, elbow }, 2.0f);
        p.addLineSegment ({ elbow, { edgeX, by } }, 2.0f);
        g.setColour (scaled (base, j == selected ? 1.0f / f : 0.8f));
        g.fillPath (p);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x0d));
        // A faint outline is drawn half a pixel lower, after the fill.
        g.strokePath (p, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.0f, 0.5f));
    }
}
