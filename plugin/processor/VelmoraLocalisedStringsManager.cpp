/*
 * Looks up a language's compiled-in product translation table and adds it to the current mappings,
 * but only for known language codes with a non-empty table.
 */
#include "plugin/processor/VelmoraLocalisedStringsManager.h"

#include "VelmoraTranslations.h"

juce::String VelmoraLocalisedStringsManager::getProductTable (const juce::String& code)
{
    if (! getLanguageCodes().contains (code))
        return {};

    int size = 0;
    // The resource name is the code plus "_txt"; a missing resource gives an empty string.
    const auto* data = VelmoraTranslations::getNamedResource ((code + "_txt").toRawUTF8(), size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

void VelmoraLocalisedStringsManager::addProductStrings (const juce::String& code)
{
    if (const auto table = getProductTable (code); table.isNotEmpty())
        addToCurrentMappings (table);
}
