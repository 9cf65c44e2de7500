#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace halvex
{

/** A secondary window living inside the editor as a child component. While at least one such
    window of the editor is showing, the editor's other children are disabled (windows and the
    component named "dialogWorkaroundTb" excepted), so the editor is used only through the
    windows; when the last one hides, exactly the children it disabled are enabled again.
    The close button hides the window and tells the listeners. Message thread only. */
class NonModalTopWindow : public juce::DialogWindow, private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void windowClosed (NonModalTopWindow&) = 0;
    };

    static constexpr int keepOnTopPeriodMs = 61;

    /** The content stays owned by the caller; the window only shows it. */
    NonModalTopWindow (const juce::String& title, juce::Colour background, juce::Component* content, juce::Component* editor,
                       bool keepOnTop);
    ~NonModalTopWindow() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    juce::Component* getEditor() const noexcept { return editor.getComponent(); }
    juce::Component* getContent() const noexcept { return content.get(); }

    /** Extra space between the window frame and its content. */
    void setContentInsets (juce::BorderSize<int>);

    /** The number of windows currently showing over this editor. */
    static int getNumShowing (juce::Component& editor);

    /** Whether the host counts as the foreground application for an editor: its top-level
        window has the keyboard focus or the mouse is over it (Linux has no other test). */
    static bool isHostActive (juce::Component& editor);

    /** What the keep-on-top timer asks; tests replace it. */
    std::function<bool (juce::Component& editor)> hostIsActive = isHostActive;

    void closeButtonPressed() override;
    void visibilityChanged() override;
    juce::BorderSize<int> getContentComponentBorder() override;

private:
    void timerCallback() override;
    void setBlocking (bool);

    juce::WeakReference<juce::Component> content;
    juce::Component::SafePointer<juce::Component> editor;
    juce::ListenerList<Listener> listeners;
    juce::BorderSize<int> contentInsets;
    bool blocking = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NonModalTopWindow)
};

} // namespace halvex
