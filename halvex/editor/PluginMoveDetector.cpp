/*
 * Each timer tick rechecks host activity and reports only a change, then, while active and the
 * top-level window has a peer, compares the peer's position with the last one seen and recomputes
 * the combined display and editor scale to report hi-res changes. Listeners hear of transitions
 * only, never of unchanged states.
 */
#include "halvex/editor/PluginMoveDetector.h"

#include <cmath>

namespace halvex
{

PluginMoveDetector::PluginMoveDetector (juce::Component& e) : editor (&e) {}

// A scale of 2.0 or 4.0 counts, while 1.5 (fmod 1.5) and 3.0 (fmod 1.0) do not; 1.0 is excluded by
// the first test.
bool PluginMoveDetector::isHiResScale (double scale) noexcept { return scale > 1.0 && std::fmod (scale, 2.0) == 0.0; }

bool PluginMoveDetector::isHostActive() const
{
    if (editor == nullptr)
        return false;

    if (auto* top = editor->getTopLevelComponent())
        if (auto* peer = top->getPeer())
            if (peer->isFocused())
                return true;

    // The true argument counts child components, so hovering any control of the editor keeps the
    // host active.
    return editor->isMouseOver (true);
}

void PluginMoveDetector::timerCallback()
{
    const bool nowActive = isHostActive();
    if (nowActive != active)
    {
        active = nowActive;
        // The flag is inverted: true tells listeners the host became inactive.
        listeners.call ([this] (Listener& l) { l.hostActivationChanged (! active); });
    }

    // Position and scale are not tracked while inactive, so a move made then is reported on the
    // first active tick.
    if (! active || editor == nullptr)
        return;

    auto* peer = editor->getTopLevelComponent()->getPeer();
    if (peer == nullptr)
        return;

    const auto position = peer->getBounds().getPosition().toFloat();
    // lastPosition starts at the origin, so the first active tick reports a move unless the window
    // sits at 0,0.
    if (position != lastPosition)
    {
        lastPosition = position;
        listeners.call ([] (Listener& l) { l.pluginWindowMoved(); });
    }

    // The display's scale times the host's own scaling of the editor (VST3 content scale),
    // looked at on every tick: a host may change its scale without moving the window.
    const auto screenPos = editor->localPointToGlobal (juce::Point<int>());
    double scale = 1.0;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (screenPos))
        scale = display->scale;
    scale *= (double) juce::Component::getApproximateScaleFactorForComponent (editor.getComponent());

    const bool nowHiRes = isHiResScale (scale);
    if (nowHiRes != hiRes)
    {
        hiRes = nowHiRes;
        listeners.call ([this] (Listener& l) { l.hiResDisplayChanged (hiRes); });
    }
}

} // namespace halvex
