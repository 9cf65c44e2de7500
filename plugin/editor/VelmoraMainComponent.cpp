/*
 * Lays out the main panel: the mode selector, four sets of rate, depth and width knobs, of which
 * only the selected mode's set is visible, the echo knobs with their toggle, and the filter and
 * mix sliders with labels under their ends. Watchers on the mode and echo-enable parameters call
 * showParameters on the message thread, which picks the visible knob set and enables the echo
 * knobs. A FrozenEcho helper tracks the frozen flags of the echo and mix parameters and calls
 * showFrozenFlags, which recolours the echo toggle and the dry and wet labels. resized derives
 * every position from a width unit of W / 45.
 */
#include "plugin/editor/VelmoraMainComponent.h"

#include "plugin/processor/VelmoraParameterTexts.h"
#include "plugin/processor/VelmoraProcessor.h"

#include <cmath>

using juce::roundToInt;

namespace
{
juce::Colour darkerBy (juce::Colour c, float amount)
{
    // Each colour channel is divided by 1 + amount, and alpha is left unchanged. For example, 200
    // with amount 0.1 becomes 181.
    auto ch = [amount] (juce::uint8 v) { return (juce::uint8) ((float) v / (1.0f + amount)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}
} // namespace

/** The echo toggle's text and the dry/wet labels follow the frozen flags of parameters whose
    controls are elsewhere. Not a component, so the look-and-feel never takes it for a widget. */
class VelmoraMainComponent::FrozenEcho : public halvex::FreezableParamWidget
{
public:
    // The parameter given to the base gets index 0, and each addParam takes the next index:
    // EchoDelay 1, EchoEnable 2, Mix 3.
    FrozenEcho (halvex::ParamWidgetContext& c, VelmoraMainComponent& o) : halvex::FreezableParamWidget (c, o, "EchoFeedback"), owner (o)
    {
        addParam ("EchoDelay");
        addParam ("EchoEnable");
        addParam ("Mix");
    }

    // The echo counts as frozen only when feedback, delay and enable are all frozen.
    bool echoAllFrozen() const noexcept { return isParamFrozen (0) && isParamFrozen (1) && isParamFrozen (2); }
    bool mixFrozen() const noexcept { return isParamFrozen (3); }

private:
    // Whichever flag changed, the owner recolours everything from the current flags.
    void frozenFlagChanged (const juce::String&, bool) override { owner.showFrozenFlags(); }
    VelmoraMainComponent& owner;
};

VelmoraMainComponent::VelmoraMainComponent (halvex::ParamWidgetContext& c)
    : watcher (c.watcher),
      modeParameter (c.tree.getParameter ("Mode")),
      echoParameter (c.tree.getParameter ("EchoEnable")),
      algorithm (c, "Mode", { "Retro", "Multi", "Detune", "Rand" }),
      echoDelay (c, { "EchoDelay" }, juce::Slider::RotaryVerticalDrag, "DLY"),
      echoFeedback (c, { "EchoFeedback" }, juce::Slider::RotaryVerticalDrag, "FBK"),
      echoToggle (c, "EchoEnable"),
      filter (c, { "Hipass", "Lowpass" }, juce::Slider::TwoValueHorizontal, "Filter"),
      mix (c, { "Mix" }, juce::Slider::LinearHorizontal, {})
{
    setOpaque (true);
    addAndMakeVisible (algorithm);

    auto colour = [] (VelmoraSliderControl& control, juce::Colour thumb, juce::Colour track)
    {
        control.setColour (juce::Slider::thumbColourId, thumb);
        control.setColour (juce::Slider::trackColourId, track);
    };

    // Builds one knob set per mode. chorusModeName(i) prefixes the parameter IDs, so set i drives
    // that mode's own rate, depth and width.
    for (size_t i = 0; i < 4; ++i)
    {
        const auto name = chorusModeName ((int) i);
        rate[i] = std::make_unique<VelmoraSliderControl> (c, juce::StringArray { name + "Rate" }, juce::Slider::RotaryVerticalDrag, "Rate");
        depth[i] =
            std::make_unique<VelmoraSliderControl> (c, juce::StringArray { name + "Depth" }, juce::Slider::RotaryVerticalDrag, "Depth");
        width[i] =
            std::make_unique<VelmoraSliderControl> (c, juce::StringArray { name + "Width" }, juce::Slider::RotaryVerticalDrag, "Width");
        addAndMakeVisible (*rate[i]);
        addAndMakeVisible (*depth[i]);
        addAndMakeVisible (*width[i]);
        colour (*rate[i], colours.backgroundColour, colours.highlightColour);
        colour (*depth[i], colours.backgroundColour, colours.highlightColour);
        colour (*width[i], colours.backgroundColour, colours.accentColour);
    }
    // Only the third mode's depth knob is marked centred.
    depth[2]->getSlider().getProperties().set ("centered", true);

    addAndMakeVisible (echoDelay);
    addAndMakeVisible (echoFeedback);
    colour (echoDelay, colours.backgroundColour, colours.textColour);
    colour (echoFeedback, colours.backgroundColour, colours.textColour);
    // The two echo knobs are marked as the right and left small halves of a shared space, and
    // their sliders as small.
    echoDelay.getProperties().set ("smallRight", true);
    echoDelay.getSlider().getProperties().set ("small", true);
    echoFeedback.getProperties().set ("smallLeft", true);
    echoFeedback.getSlider().getProperties().set ("small", true);
    // It overlaps the delay knob's bounds; each draws its knob in its own half.
    echoFeedback.setOpaque (false);

    addAndMakeVisible (echoToggle);
    echoToggle.setButtonText ("Echo");
    echoToggle.setOffTooltip ("Turn on the Echo");
    echoToggle.setOnTooltip ("Bypass the Echo");
    // Without the EchoEnable parameter the toggle gets no attachment and the echo knobs follow the
    // default echoOn.
    if (echoParameter != nullptr)
        echoAttachment = std::make_unique<halvex::ButtonParamAttachment> (*echoParameter, echoToggle, c.watcher, c.undoManager);

    addAndMakeVisible (filter);
    // Double-clicking the filter does not reset it, while double-clicking mix returns it to 50.
    filter.getSlider().setDoubleClickReturnValue (false, 0.0);

    addAndMakeVisible (mix);
    mix.getSlider().getProperties().set ("centered", true);
    mix.getSlider().setDoubleClickReturnValue (true, 50.0);

    colour (filter, colours.accentColour, colours.textColour);
    colour (mix, colours.accentColour, colours.textColour);
    filterLowLabel.setJustificationType (juce::Justification::bottomLeft);
    dryLabel.setJustificationType (juce::Justification::bottomLeft);
    filterHiLabel.setJustificationType (juce::Justification::bottomRight);
    wetLabel.setJustificationType (juce::Justification::bottomRight);
    for (auto* l : { &filterLowLabel, &filterHiLabel, &dryLabel, &wetLabel })
    {
        l->setInterceptsMouseClicks (false, false);
        // All four end labels start in the accent colour darkened by 0.1. showFrozenFlags later
        // recolours dry and wet.
        l->setColour (juce::Label::textColourId, darkerBy (colours.accentColour, 0.1f));
        addAndMakeVisible (*l);
    }

    // Polled on the message thread: automation on the audio thread only stores the value.
    if (modeParameter != nullptr)
        modeWatch =
            c.watcher.watch ([p = modeParameter] { return halvex::ChangeWatcher::bitsOf (p->getValue()); }, [this] { showParameters(); });
    if (echoParameter != nullptr)
        echoWatch =
            c.watcher.watch ([p = echoParameter] { return halvex::ChangeWatcher::bitsOf (p->getValue()); }, [this] { showParameters(); });
    // Applies the current mode and echo state once, since the watchers only react to later
    // changes.
    showParameters();

    // Created last. showFrozenFlags does nothing until this pointer is set, then runs once to
    // apply the current flags.
    frozenFlags = std::make_unique<FrozenEcho> (c, *this);
    showFrozenFlags();
}

halvex::ParamWidgetContext VelmoraMainComponent::contextFor (VelmoraProcessor& p, halvex::ChangeWatcher& watcher)
{
    return { p.getValueTreeState(), &p.getUndoManager(), *p.getFreezer(), p.getFreezerChanges(), watcher };
}

VelmoraMainComponent::~VelmoraMainComponent()
{
    // An ID of 0 means the watch was never registered, because its parameter was missing.
    if (modeWatch != 0)
        watcher.unwatch (modeWatch);
    if (echoWatch != 0)
        watcher.unwatch (echoWatch);
}

void VelmoraMainComponent::showParameters()
{
    if (modeParameter != nullptr)
        algorithmIndex = juce::jlimit (0, 3, roundToInt (modeParameter->convertFrom0to1 (modeParameter->getValue())));
    if (echoParameter != nullptr)
        echoOn = echoParameter->convertFrom0to1 (echoParameter->getValue()) > 0.5f;

    for (size_t i = 0; i < 4; ++i)
    {
        const bool shown = (int) i == algorithmIndex;
        rate[i]->setVisible (shown);
        depth[i]->setVisible (shown);
        width[i]->setVisible (shown);
    }
    // Turning the echo off disables its knobs but keeps them visible.
    echoDelay.setEnabled (echoOn);
    echoFeedback.setEnabled (echoOn);
}

void VelmoraMainComponent::showFrozenFlags()
{
    if (frozenFlags == nullptr)
        return;
    echoToggle.setColour (juce::ToggleButton::textColourId, frozenFlags->echoAllFrozen() ? colours.frozenColour : colours.textColour);
    // The dry and wet labels share one colour, because both follow the single Mix parameter.
    const auto mixColour = frozenFlags->mixFrozen() ? colours.frozenColour : darkerBy (colours.accentColour, 0.1f);
    dryLabel.setColour (juce::Label::textColourId, mixColour);
    wetLabel.setColour (juce::Label::textColourId, mixColour);
}

void VelmoraMainComponent::paint (juce::Graphics& g) { g.fillAll (colours.backgroundColour); }

void VelmoraMainComponent::resized()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto u = W / 45.0f;

    algorithm.setBounds (0, 0, roundToInt (juce::jmax (0.0f, 0.285f * W)), roundToInt (H));

    // Worked through for 1500 x 257: u ≈ 33.3, a = 360, rest ≈ 1073.3, area = 765, g ≈ 8.3 and kw
    // ≈ 748.3.
    const auto a = juce::jmin (W, 0.24f * W);
    const auto rest = juce::jmax (0.0f, W - a - 2.0f * u);
    const auto area = juce::jmin (rest, 0.51f * W);
    const auto g = u / 4.0f;
    const auto kw = juce::jmax (0.0f, area - 2.0f * g);

    const auto x0 = roundToInt (a + u + g);
    // Continuing the example: x0 = 402 and c = 187, so each knob is 188 wide. The columns start at
    // 402, 590, 778 and 966.
    const auto c = (int) (kw / 4.0f);
    const auto kW = roundToInt (juce::jmin (kw, (float) (c + 1)));
    const auto kH = roundToInt (juce::jmax (0.0f, H));

    const auto x1 = x0 + c + 1, x2 = x1 + c + 1, x3 = x2 + c + 1;
    for (size_t i = 0; i < 4; ++i)
    {
        rate[i]->setBounds (x0, 0, kW, kH);
        depth[i]->setBounds (x1, 0, kW, kH);
        width[i]->setBounds (x2, 0, kW, kH);
    }

    // Both echo knobs sit in the fourth column, inset by a tenth of a knob width. In the example
    // ex = 984, ew = 169 and eh = 93, with feedback at y = 12 and delay at y = 89.
    const auto ex = x3 + (int) (0.1f * (float) kW);
    const auto ew = (int) (0.9f * (float) kW);
    const auto eh = (int) (0.365f * (float) kH);
    echoFeedback.setBounds (ex, (int) (0.05f * (float) kH), ew, eh);
    echoDelay.setBounds (ex, (int) (0.35f * (float) kH), ew, eh);

    // The toggle takes the place and size of a knob label.
    const auto labelArea = width[0]->getLabel().getBounds();
    const auto lw = labelArea.getWidth(), lh = labelArea.getHeight();
    // The toggle is centred under the fourth column and shifted right by half of 0.65 of the label
    // height.
    echoToggle.setBounds (x3 + kW / 2 - lw / 2 + roundToInt ((float) roundToInt ((float) lh * 0.65f) * 0.5f), labelArea.getY(), lw, lh);

    const auto extra = juce::jmin (rest - area, 0.6f * u);
    // In the example, extra = 20, so the sliders start at x = 1182 and are 278 wide.
    const auto xr = roundToInt (g + (float) (x3 + kW) + extra);
    const auto r = rest - area - extra;
    const auto wr = roundToInt (r - juce::jmin (r, 0.3f * u));

    const auto Hf = juce::jmax (0.0f, H);
    // Each slider is s high, with a top gap and a middle gap of s / 3.8. Every piece is capped by
    // the height that is left. In the example the filter sits at y = 18 and mix at about y = 103,
    // each about 68 high.
    const auto s = 0.2631579f * Hf;
    const auto t = s / 3.8f;
    const auto top = juce::jmin (Hf, t);
    const auto fh = juce::jmin (Hf - top, s);
    filter.setBounds (xr, roundToInt (top), wr, roundToInt (fh));
    const auto g2 = juce::jmin (Hf - top - fh, t);
    const auto y2 = top + fh + g2;
    const auto mh = juce::jmin (Hf - top - fh - g2, s);
    mix.setBounds (xr, roundToInt (y2), wr, roundToInt (mh));

    // Under the two ends of a slider: dry and wet under the mix, low and high under the filter.
    auto placeEndLabels = [&] (juce::Label& left, juce::Label& right, float sliderY, float sliderH)
    {
        const auto M = roundToInt (sliderH), Y = roundToInt (sliderY);
        const auto h = (int) ((float) M * 0.35f);
        const auto labelH = juce::jmin (h, M);
        // Both labels get the same box, and their bottom-left and bottom-right justification puts
        // them at opposite ends. In the example, M = 68 and h = 23, so y = Y + 62.
        const auto y = Y + M - labelH + (int) std::ceil ((float) h * 0.7f);
        left.setBounds (xr, y, wr, labelH);
        right.setBounds (xr, y, wr, labelH);
    };
    placeEndLabels (dryLabel, wetLabel, y2, mh);
    placeEndLabels (filterLowLabel, filterHiLabel, top, fh);
}
