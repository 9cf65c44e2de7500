/*
 * Supplies the usage tips as translated strings and builds the tips page from them. TRANS looks
 * each text up in the translation installed when velmoraTips is called, so the list follows the
 * language current at that moment. createVelmoraTipsPage fills a fresh page, removes its frame,
 * shows its display and sets the text scale, then hands ownership to the caller.
 */
#include "plugin/editor/VelmoraTips.h"

#include "halvex/windows/TipsComponent.h"

juce::StringArray velmoraTips()
{
    // Adjacent string literals are joined before TRANS sees them, so each long tip is looked up as
    // one whole key.
    return {
        TRANS ("The interface is fully resizable (drag the bottom-right corner)"),
        TRANS ("If you need more precision while dragging a knob, press ctrl"),
        TRANS ("Double-click a knob to reset it to its default factory value"),
        TRANS ("Right-click on the preset name to copy/paste the current state using the system clipboard"),
        TRANS ("If you want to lock a parameter so that it does not change when you load a preset, check it in the 'freezer' which is "
               "accessible through the 'presets' menu"),
        TRANS ("In the presets browser : right click on a preset to show a contextual menu with some options (rename, show, set as "
               "default...) renaming is only available for user's presets. Double-clicking on a user's preset name also turns on "
               "renaming. press enter to validate the new name or click anywhere to cancel."),
    };
}

std::unique_ptr<halvex::TipsComponent> createVelmoraTipsPage()
{
    // The page is new on each call; nothing here keeps a pointer to it.
    auto page = std::make_unique<halvex::TipsComponent>();
    page->setTips (velmoraTips());
    // Frameless: the page sits straight on the tab's background.
    page->setFrameColour (juce::Colours::transparentBlack);
    page->getDisplay().setVisible (true);
    page->setFontScale (0.06f);
    return page;
}
