#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvex
{

/** Polls, every 59 ms, whether the host is active, whether the editor's window moved and
    whether it sits on a hi-res display, and tells its listeners when one of them changes.
    Linux gives no reliable "host application is active" query, so the host counts as
    active while the editor's top-level window has the keyboard focus or the mouse is over
    the editor. Message thread only. */
class PluginMoveDetector : public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void pluginWindowMoved() = 0;
        virtual void hostActivationChanged (bool becameInactive) = 0;
        virtual void hiResDisplayChanged (bool isHiRes) = 0;
    };

    static constexpr int periodMs = 59;

    explicit PluginMoveDetector (juce::Component& editor);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    bool isHiRes() const noexcept { return hiRes; }
    bool isActive() const noexcept { return active; }

    /** An even integer scale above 1 (2, 4...): hairlines may be half a logical pixel. */
    static bool isHiResScale (double scale) noexcept;

    void timerCallback() override;

private:
    bool isHostActive() const;

    juce::Component::SafePointer<juce::Component> editor;
    juce::ListenerList<Listener> listeners;
    bool active = false;
    juce::Point<float> lastPosition;
    bool hiRes = false;

    JUCE_DECLARE_NON_COPYABLE (PluginMoveDetector)
};

} // namespace halvex
