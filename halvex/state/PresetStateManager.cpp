/*
 * Stores each manager's state as one child element of a shared document: addStateTo appends a new
 * child filled by getState, and loadStateFrom finds that child by tag, letter case ignored, passes
 * it to setState, then tells the listeners.
 */
#include "halvex/state/PresetStateManager.h"

namespace halvex
{

PresetStateManager::PresetStateManager (const juce::String& elementName) : name (elementName) {}

PresetStateManager::~PresetStateManager() = default;

const juce::XmlElement* PresetStateManager::findChild (const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

bool PresetStateManager::canLoadState (const juce::XmlElement& document) const { return findChild (document, name) != nullptr; }

void PresetStateManager::addStateTo (juce::XmlElement& document)
{
    auto* element = document.createNewChildElement (name);
    getState (*element);
}

bool PresetStateManager::loadStateFrom (const juce::XmlElement& document)
{
    if (! canLoadState (document))
        return false;

    // Checked again because an override of canLoadState may accept a document that lacks this
    // element; setState is then skipped, but listeners are still notified.
    if (auto* element = findChild (document, name))
        setState (*element);

    notifyStateChanged();
    return true;
}

void PresetStateManager::notifyStateChanged()
{
    listeners.call ([this] (Listener& l) { l.presetStateChanged (*this); });
}

} // namespace halvex
