#include "halvex/windows/NonModalTopWindow.h"

namespace halvex
{

namespace
{

    // What the showing windows of one editor share: how many are showing and which children
    // they disabled. It lives in the editor's properties, so it dies with the editor.
    struct Blocker : public juce::ReferenceCountedObject
    {
        int numShowing = 0;
        juce::Array<juce::Component::SafePointer<juce::Component>> disabled;

        static constexpr const char* key = "halvexWindowBlocker";

        static Blocker* find (juce::Component& editor) { return dynamic_cast<Blocker*> (editor.getProperties()[key].getObject()); }

        static Blocker& get (juce::Component& editor)
        {
            if (auto* b = find (editor))
                return *b;

            auto* b = new Blocker();
            editor.getProperties().set (key, juce::var (b));
            return *b;
        }
    };

    bool staysEnabled (juce::Component& child)
    {
        return dynamic_cast<NonModalTopWindow*> (&child) != nullptr || child.getName() == "dialogWorkaroundTb";
    }

} // namespace

NonModalTopWindow::NonModalTopWindow (const juce::String& title, juce::Colour background, juce::Component* contentToShow,
                                      juce::Component* editorToBlock, bool keepOnTop)
    : juce::DialogWindow (title, background, true, false), content (contentToShow), editor (editorToBlock)
{
    setUsingNativeTitleBar (false);
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    if (contentToShow != nullptr)
        setContentNonOwned (contentToShow, false);

    if (keepOnTop)
        startTimer (keepOnTopPeriodMs);
}

NonModalTopWindow::~NonModalTopWindow()
{
    stopTimer();
    setBlocking (false);
    clearContentComponent();
}

void NonModalTopWindow::setContentInsets (juce::BorderSize<int> insets)
{
    contentInsets = insets;
    resized();
}

juce::BorderSize<int> NonModalTopWindow::getContentComponentBorder()
{
    auto border = juce::DialogWindow::getContentComponentBorder();
    return { border.getTop() + contentInsets.getTop(), border.getLeft() + contentInsets.getLeft(),
             border.getBottom() + contentInsets.getBottom(), border.getRight() + contentInsets.getRight() };
}

int NonModalTopWindow::getNumShowing (juce::Component& e)
{
    auto* b = Blocker::find (e);
    return b != nullptr ? b->numShowing : 0;
}

bool NonModalTopWindow::isHostActive (juce::Component& e)
{
    if (auto* top = e.getTopLevelComponent())
        if (auto* peer = top->getPeer())
            if (peer->isFocused())
                return true;

    return e.isMouseOver (true);
}

void NonModalTopWindow::closeButtonPressed()
{
    setVisible (false);
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.windowClosed (*this); });
}

void NonModalTopWindow::visibilityChanged()
{
    juce::DialogWindow::visibilityChanged();
    setBlocking (isVisible());
}

// Counting keeps a second window from re-enabling the editor when the first one closes, and
// remembering what was disabled keeps a control that was disabled before disabled after.
void NonModalTopWindow::setBlocking (bool shouldBlock)
{
    if (shouldBlock == blocking || editor == nullptr)
        return;

    blocking = shouldBlock;
    auto& b = Blocker::get (*editor);

    if (shouldBlock)
    {
        if (b.numShowing++ > 0)
            return;

        b.disabled.clearQuick();
        for (auto* child : editor->getChildren())
            if (child->isEnabled() && ! staysEnabled (*child))
            {
                b.disabled.add (child);
                child->setEnabled (false);
            }
        return;
    }

    if (--b.numShowing > 0)
        return;

    b.numShowing = 0;
    for (auto& child : b.disabled)
        if (child != nullptr)
            child->setEnabled (true);
    b.disabled.clearQuick();
}

// Linux cannot tell whether the host is the foreground application; the editor's own focus
// or the mouse over it stands for that.
void NonModalTopWindow::timerCallback()
{
    if (editor == nullptr)
        return;

    const bool onTop = isVisible() && hostIsActive != nullptr && hostIsActive (*editor);
    if (onTop != isAlwaysOnTop())
        setAlwaysOnTop (onTop);
}

} // namespace halvex
