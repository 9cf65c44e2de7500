#pragma once

#include "halvex/state/FrozenPresetStateManager.h"
#include "halvex/windows/ButtonsListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace halvex
{

class ParamSet;

/** The freezer panel: one row per parameter, selected exactly while the parameter is frozen,
    and the buttons that save, recall and clear the frozen set. Message thread only. */
class PresetsFreezerComponent :
    public juce::Component,
    private juce::Button::Listener,
    private ButtonsListBox::Listener,
    private FrozenPresetStateManager::Listener
{
public:
    struct Entry
    {
        juce::String paramID, name;
    };

    struct Layout
    {
        juce::Rectangle<int> label, list, saveDefault, recallDefault, clearAll, close;
        int rowHeight = 0;
        float labelFontHeight = 0.0f;
    };

    class HalvexLookAndFeelMethods
    {
    public:
        virtual ~HalvexLookAndFeelMethods() = default;
        virtual void layoutPresetsFreezer (PresetsFreezerComponent&) = 0;
        virtual void drawPresetsFreezerBackground (juce::Graphics&, PresetsFreezerComponent&) = 0;
    };

    /** The processor's parameters in order, then the native ones, each with its name. */
    static std::vector<Entry> parametersOf (juce::AudioProcessor&, const ParamSet* nativeParams);

    PresetsFreezerComponent (FrozenPresetStateManager&, const std::vector<Entry>& parameters);
    ~PresetsFreezerComponent() override;

    /** The described layout for a W x H panel; button widths come from the look-and-feel. */
    Layout computeLayout (int width, int height);
    /** Applies computeLayout to the children (the look-and-feel's default). */
    void applyDefaultLayout();
    /** The rounded panel behind the list (the look-and-feel's default drawing). */
    void paintDefaultBackground (juce::Graphics&, float hairline);

    const juce::StringArray& getRowParamIDs() const noexcept { return rowIDs; }
    ButtonsListBox& getList() noexcept { return list; }
    juce::Label& getHelpLabel() noexcept { return help; }
    juce::TextButton& getSaveDefaultButton() noexcept { return *saveDefault; }
    juce::TextButton& getRecallDefaultButton() noexcept { return *recallDefault; }
    juce::TextButton& getClearAllButton() noexcept { return *clearAll; }
    juce::TextButton& getCloseButton() noexcept { return *close; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void buttonsListBoxSelectionChanged (ButtonsListBox&) override;
    void frozenStateChanged (FrozenPresetStateManager&, const juce::String& paramID, bool frozen) override;

    FrozenPresetStateManager& freezer;
    juce::Label help;
    std::unique_ptr<juce::TextButton> saveDefault, recallDefault, clearAll, close;
    ButtonsListBox list;
    juce::StringArray rowIDs;
    // Set while the panel writes the selection into the freezer: the freezer's answers
    // describe a selection the list already shows.
    bool writingSelection = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsFreezerComponent)
};

} // namespace halvex
