#pragma once

#include "halvex/editor/FilledPathButton.h"
#include "halvex/editor/PluginHeaderComponent.h"
#include "halvex/lookandfeel/HalvexFonts.h"
#include "halvex/windows/ButtonsListBox.h"
#include "halvex/windows/ConfirmDialogComponent.h"
#include "halvex/windows/PresetsFreezerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace halvex
{

class AnimatedDrawableButton;

/** The framework's base look-and-feel: the default palette, the embedded fonts, the folder
    icons and the drawing shared by every style.

    Each framework component that paints itself declares a nested HalvexLookAndFeelMethods
    interface which this class implements. The components still to come (header and footer
    bars, the windows, the presets browser, widgets, bubbles, draggables) add theirs to the
    base list when they arrive.

    Message thread only, apart from construction (see HalvexFonts). */
class HalvexLookAndFeel :
    public juce::LookAndFeel_V3,
    public PluginHeaderComponent::HalvexLookAndFeelMethods,
    public PresetsFreezerComponent::HalvexLookAndFeelMethods,
    public ButtonsListBox::HalvexLookAndFeelMethods,
    public ConfirmDialogComponent::HalvexLookAndFeelMethods,
    public FilledPathButton::HalvexLookAndFeelMethods
{
public:
    enum FolderIcon
    {
        plainFolder,
        curveFolder,
        gearFolder,
        midiFolder,
    };

    using Palette = std::vector<std::pair<int, juce::Colour>>;

    /** The text caret, in the caret colour of the component it sits in. */
    class MyCaretComponent : public juce::CaretComponent
    {
    public:
        using juce::CaretComponent::CaretComponent;
        void paint (juce::Graphics& g) override { g.fillAll (findColour (caretColourId, true)); }
    };

    HalvexLookAndFeel();
    ~HalvexLookAndFeel() override;

    /** The base palette in the order it is applied; computed once per process. */
    static const Palette& getDefaultPalette();

    /** Sets each pair in order, so a later pair with the same identifier wins. */
    void applyPalette (const Palette&);

    // Fonts ---------------------------------------------------------------------------------
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** The font height the base and header styles use for popup menus. */
    virtual float getPopupMenuFontHeight();

    // Shared drawing ------------------------------------------------------------------------
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename, juce::Image* icon,
                             const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory,
                             bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;

    void drawFilledPathButton (juce::Graphics&, FilledPathButton&, bool isMouseOver, bool isButtonDown) override;

    /** The header's parts by the bar's layout rule (PluginHeaderComponent::computeLayout). */
    void layoutHeader (PluginHeaderComponent&, juce::Component* const* parts) override;
    juce::Path getHeaderLogoPath (bool left) override;

    void layoutConfirmDialog (ConfirmDialogComponent&, juce::Label& message, juce::TextButton& first, juce::TextButton& second) override;

    void layoutPresetsFreezer (PresetsFreezerComponent&) override;
    void drawPresetsFreezerBackground (juce::Graphics&, PresetsFreezerComponent&) override;

    int getButtonsListBoxPreferredRowHeight (ButtonsListBox&) override;
    /** A tick box and the row's text; a selected row on the window accent. */
    void drawButtonsListBoxRow (juce::Graphics&, ButtonsListBox&, juce::Button& row, bool selected, bool isMouseOver,
                                bool isButtonDown) override;

    /** Header and footer bars: the bar colour, and a separator along the edge facing the
        editor (the bottom of the header, the top of the footer). */
    virtual void paintBarBackground (juce::Graphics&, juce::Component& bar, bool separatorAtTop);

    enum HeaderButton
    {
        nextPresetButton = 2,
        previousPresetButton = 3,
        undoButton = 4,
        redoButton = 5,
    };

    /** The header's icon buttons; nullptr for an unknown type. */
    virtual std::unique_ptr<AnimatedDrawableButton> createHeaderButton (int type);

    /** The outline of a header icon (the previous arrow is the next arrow turned round). */
    static juce::Path getHeaderIconPath (int type);

    enum FooterIcon
    {
        midiIcon,
        freezerIcon,
        preferencesIcon,
    };

    /** The footer's icons: a MIDI socket, a snowflake and a gear. */
    static juce::Path getFooterIconPath (int icon);

    const juce::Image& getFolderIcon (FolderIcon) const;

    /** A hairline's thickness and the inset that centres it on a pixel row. */
    float getHairline() const noexcept { return hiRes ? 0.5f : 1.0f; }
    float getHairlineInset() const noexcept { return hiRes ? 0.25f : 0.5f; }

    int editorHeight = 100;
    int editorWidth = 100;
    bool hiRes = false;

protected:
    /** The icon fitted into the button inset by 10 %, then scaled and rotated about its centre. */
    void drawFilledPathButtonIcon (juce::Graphics&, FilledPathButton&, bool isMouseOver, bool isButtonDown, float scale, float rotation);

    juce::Typeface::Ptr getTypefaceFor (const juce::Font& regularOrBold) const;

private:
    HalvexFonts fonts;

public:
    const juce::Font regularFont;
    const juce::Font boldFont;
    const juce::Font monoFont;

private:
    juce::Image folderIcons[4];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvexLookAndFeel)
};

} // namespace halvex
