#pragma once

#include "halvex/editor/DisplayTextComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace halvex
{

/** The update notice: an overlay over the whole editor with a panel holding the change log
    of a newer version and the way to its download page. Message thread only. */
class UpdateChangeLogComponent : public juce::Component, private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Either button: the notice is done with. */
        virtual void changeLogClosed() = 0;
    };

    UpdateChangeLogComponent();
    ~UpdateChangeLogComponent() override;

    void setChangeLog (const juce::String& text);
    void setDownloadPage (const juce::String& address) { downloadPage = address; }
    const juce::String& getDownloadPage() const noexcept { return downloadPage; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Opens an address in the browser; tests replace it. */
    std::function<void (const juce::String&)> openInBrowser = [] (const juce::String& address)
    { juce::URL (address).launchInDefaultBrowser(); };

    /** The panel inside the overlay: (0.22, 0.25, 0.56, 0.5) of its size, truncated. */
    juce::Rectangle<int> getPanelBounds() const;

    juce::Label& getTitle() noexcept { return title; }
    DisplayTextComponent& getText() noexcept { return text; }
    juce::TextButton& getDownloadButton() noexcept { return downloadButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;
    void lookAndFeelChanged() override;

    static constexpr float panelX = 0.22f, panelY = 0.25f, panelW = 0.56f, panelH = 0.5f;

private:
    void buttonClicked (juce::Button*) override;
    void applyTextColours();

    juce::Label title;
    DisplayTextComponent text;
    juce::TextButton downloadButton, closeButton;
    // Kept as text: copying an empty juce::URL hands memcpy a null pointer.
    juce::String downloadPage;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChangeLogComponent)
};

} // namespace halvex
