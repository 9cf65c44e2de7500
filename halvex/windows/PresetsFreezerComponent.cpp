/*
 * Keeps a checklist of parameters in step with a FrozenPresetStateManager, where a selected row
 * means a frozen parameter. The constructor builds rows from the given entries and seeds their
 * selection from the freezer. A click in the list writes every row's state to the freezer. Freezer
 * notifications move single rows without notifying the list. The writingSelection flag stops each
 * direction from echoing the other. Layout and background go to the look-and-feel when it provides
 * HalvexLookAndFeelMethods, otherwise to computeLayout and paintDefaultBackground.
 */
#include "halvex/windows/PresetsFreezerComponent.h"

#include "halvex/editor/AnimatedButtons.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/state/Param.h"
#include "halvex/state/ProcessorParamsSet.h"

namespace halvex
{

// Processor parameters come first, in the processor's order, then the native set's IDs that
// resolve to a parameter. Nothing is deduplicated, so an ID present in both sources gives two
// entries.
std::vector<PresetsFreezerComponent::Entry> PresetsFreezerComponent::parametersOf (juce::AudioProcessor& processor,
                                                                                   const ParamSet* nativeParams)
{
    std::vector<Entry> entries;

    for (auto* p : processor.getParameters())
        entries.push_back ({ ProcessorParamsSet::getParamID (*p), p->getName (1024) });

    if (nativeParams != nullptr)
        for (const auto& id : nativeParams->getParamIDs())
            if (auto* p = nativeParams->getParam (id))
                entries.push_back ({ id, p->name });

    return entries;
}

PresetsFreezerComponent::PresetsFreezerComponent (FrozenPresetStateManager& f, const std::vector<Entry>& parameters)
    : freezer (f),
      saveDefault (std::make_unique<AnimatedTextButton> (TRANS ("Save As Default"))),
      recallDefault (std::make_unique<AnimatedTextButton> (TRANS ("Recall Default"))),
      clearAll (std::make_unique<AnimatedTextButton> (TRANS ("Clear all"))),
      close (std::make_unique<AnimatedTextButton> (TRANS ("Close")))
{
    help.setText (TRANS ("Checked parameters will not get changed when loading presets"), juce::dontSendNotification);
    help.getProperties().set ("fontScale", 0.5);
    help.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (help);

    for (auto* b : { saveDefault.get(), recallDefault.get(), clearAll.get(), close.get() })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    close->setVisible (false);

    // Parameters without a letter in their name (spacers, hidden slots) are not listed.
    const juce::String letters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // rowIDs and names are filled together, so row N of the list always stands for rowIDs[N].
    juce::StringArray names;
    for (const auto& e : parameters)
    {
        if (! e.name.containsAnyOf (letters))
            continue;
        rowIDs.add (e.paramID);
        names.add (e.name);
    }

    list.setMultipleSelectionEnabled (true);
    list.setRowTexts (names);
    // The initial selection mirrors the freezer without notification, so building the panel writes
    // nothing back.
    for (int row = 0; row < rowIDs.size(); ++row)
        list.setRowSelected (row, freezer.isFrozen (rowIDs[row]), juce::dontSendNotification);

    list.addListener (this);
    freezer.addFrozenListener (this);
    addAndMakeVisible (list);
}

PresetsFreezerComponent::~PresetsFreezerComponent()
{
    freezer.removeFrozenListener (this);
    list.removeListener (this);
    for (auto* b : { saveDefault.get(), recallDefault.get(), clearAll.get(), close.get() })
        b->removeListener (this);
}

// Sizes derive from the height, e.g. H=300, W=400: d=10, m=4, b=22, label height t=40, c=380,
// rest=260, button area a=60, list {14,40,376,200}; then y0=240, g=8, a1=48, row one at y1=248
// with height 22, row two at y2=274 with height 22, leaving m=4 below.
PresetsFreezerComponent::Layout PresetsFreezerComponent::computeLayout (int W, int H)
{
    using juce::jmax;
    using juce::jmin;
    using juce::roundToInt;
    Layout l;

    const int d = roundToInt (0.033 * H), m = roundToInt (0.013 * H), b = roundToInt (0.073 * H);

    // Each jmin and jmax keeps tiny or zero sizes from producing negative rectangles.
    const int t = jmin (4 * d, H);
    l.label = { 0, 0, W, t };
    l.labelFontHeight = juce::jlimit (0.1f, 10000.0f, 1.5f * (float) d);

    const int c = jmax (W - 2 * d, 0);
    const int rest = jmax (H - t, 0);
    const int a = jmin (4 * m + 2 * b, rest);

    l.list = { d + m, t, jmax (c - m, 0), rest - a };
    l.rowHeight = 2 * d;

    const int y0 = t + rest - a;
    const int g = jmin (2 * m, a);
    const int a1 = jmax (a - g - m, 0);
    const int y1 = y0 + g, r1 = jmin (b, a1);
    const int y2 = y1 + r1 + jmin (m, a1 - r1), r2 = a1 - r1 - jmin (m, a1 - r1);

    const int best = jmax (saveDefault->getBestWidthForHeight (b), recallDefault->getBestWidthForHeight (b));
    // The right column is at least half of c-m and at most c. For c=380 and m=4 that is max(best,
    // 188), and the left column gets c-w-m.
    const int w = jmin (jmax (best, (c - m) / 2), c);
    const int rightX = d + c - w;
    l.saveDefault = { rightX, y1, w, r1 };
    l.recallDefault = { rightX, y2, w, r2 };

    const int leftW = jmax (c - w - m, 0);
    l.clearAll = { d, y1, leftW, r1 };
    l.close = { d, y2, leftW, r2 };
    return l;
}

void PresetsFreezerComponent::applyDefaultLayout()
{
    const auto l = computeLayout (getWidth(), getHeight());
    help.setBounds (l.label);
    help.setFont (help.getFont().withHeight (l.labelFontHeight));
    list.setPreferredRowHeight (l.rowHeight);
    list.setBounds (l.list);
    list.resized(); // the preferred height may change without a change of bounds
    saveDefault->setBounds (l.saveDefault);
    recallDefault->setBounds (l.recallDefault);
    clearAll->setBounds (l.clearAll);
    close->setBounds (l.close);
}

void PresetsFreezerComponent::paintDefaultBackground (juce::Graphics& g, float hairline)
{
    // A negative trim grows the area 5 px to the left of the list, and the expansion adds 1 px
    // above and below.
    const auto area = list.getBounds().toFloat().withTrimmedLeft (-5.0f).expanded (0.0f, 1.0f);
    const auto colour = findColour (colourIds::freezerPanel);
    g.setColour (colour.darker (0.04f));
    g.fillRoundedRectangle (area, 2.0f);
    g.setColour (colour.darker (0.08f));
    // Insetting by half the stroke keeps the hairline inside the filled shape.
    g.drawRoundedRectangle (area.reduced (hairline * 0.5f), 2.0f, hairline);
}

void PresetsFreezerComponent::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<HalvexLookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawPresetsFreezerBackground (g, *this);
    else
        paintDefaultBackground (g, 1.0f);
}

void PresetsFreezerComponent::resized()
{
    // The window's own close button is not enough inside a host that hides title bars.
    close->setVisible (findParentComponentOfClass<juce::DialogWindow>() != nullptr);

    if (auto* lf = dynamic_cast<HalvexLookAndFeelMethods*> (&getLookAndFeel()))
        lf->layoutPresetsFreezer (*this);
    else
        applyDefaultLayout();
}

void PresetsFreezerComponent::buttonClicked (juce::Button* b)
{
    // Buttons are told apart by pointer identity with the owned instances.
    if (b == saveDefault.get())
        freezer.saveDefaultFrozenStates();
    else if (b == recallDefault.get())
        freezer.recallDefaultFrozenStates();
    else if (b == clearAll.get())
        freezer.unfreezeAll();
    else if (b == close.get())
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->setVisible (false); // the window gives the editor back as it hides
}

void PresetsFreezerComponent::buttonsListBoxSelectionChanged (ButtonsListBox&)
{
    // Selection changes caused by this panel's own writes are ignored here.
    if (writingSelection)
        return;

    // The whole selection is read before the first write: every write notifies listeners,
    // and none of them may change what this one click asked for.
    juce::Array<bool> wanted;
    for (int row = 0; row < rowIDs.size(); ++row)
        wanted.add (list.isRowSelected (row));

    // The flag stays set until the loop ends, so frozenStateChanged returns early for every
    // setFrozen call made below.
    const juce::ScopedValueSetter<bool> writing (writingSelection, true);
    for (int row = 0; row < rowIDs.size(); ++row)
        freezer.setFrozen (rowIDs[row], wanted[row]);
}

void PresetsFreezerComponent::frozenStateChanged (FrozenPresetStateManager&, const juce::String& paramID, bool frozen)
{
    // A change that this panel is writing itself already matches the list, so it is skipped.
    if (writingSelection)
        return;

    // Quietly: a row that follows the freezer must not write the rest of the selection back
    // while the freezer is half-way through recalling or clearing a set.
    list.setRowSelected (rowIDs.indexOf (paramID), frozen, juce::dontSendNotification);
}

} // namespace halvex
