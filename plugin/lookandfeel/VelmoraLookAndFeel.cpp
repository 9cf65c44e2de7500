#include "plugin/lookandfeel/VelmoraLookAndFeel.h"

#include "VelmoraFontData.h"

juce::Typeface::Ptr VelmoraLookAndFeel::getDisplayTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (VelmoraFontData::ChakraPetchBold_ttf,
                                                    (size_t) VelmoraFontData::ChakraPetchBold_ttfSize);
}

VelmoraLookAndFeel::VelmoraLookAndFeel() : displayFont (getDisplayTypeface()), buttonAndLabelFont (displayFont)
{
    using namespace juce;
    const Colour transparent (0x00000000);

    for (const auto id : { (int) Label::backgroundColourId, (int) ComboBox::backgroundColourId, (int) ComboBox::outlineColourId,
                           (int) ComboBox::buttonColourId, (int) ComboBox::arrowColourId })
        setColour (id, transparent);

    setColour (ComboBox::textColourId, Colour (0xffffa500));

    for (const auto id : { (int) TextButton::buttonColourId, (int) TextButton::textColourOnId, (int) Slider::backgroundColourId,
                           (int) Slider::thumbColourId, (int) PopupMenu::backgroundColourId, (int) PopupMenu::headerTextColourId })
        setColour (id, backgroundColour);

    for (const auto id : { (int) Label::textColourId, (int) TextButton::buttonOnColourId, (int) TextButton::textColourOffId,
                           (int) ToggleButton::textColourId, (int) Slider::trackColourId, (int) PopupMenu::textColourId,
                           (int) PopupMenu::highlightedBackgroundColourId })
        setColour (id, textColour);

    setColour (PopupMenu::highlightedTextColourId, highlightColour);
}

juce::Typeface::Ptr VelmoraLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() == displayFont.getTypefaceName())
        return displayFont.getTypefacePtr();
    return HalvexLookAndFeel::getTypefaceForFont (font);
}

juce::Font VelmoraLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return buttonAndLabelFont.withHeight (juce::jmax (0.8f * (float) buttonHeight, 10.0f));
}

juce::Font VelmoraLookAndFeel::getLabelFont (juce::Label& label)
{
    return buttonAndLabelFont.withHeight (0.9f * (float) label.getHeight());
}
