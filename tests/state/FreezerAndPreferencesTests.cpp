// Freeze flags keep parameters through preset loads; the user's default freeze set starts
// every new instance; preferences booleans are "1" or nothing.
#include "tests/state/StateTestSupport.h"

namespace
{
// Each check gets its own instance from makeInstance; freezer() reaches that instance's
// frozen-state manager.
class Freezer : public StateTest
{
protected:
    std::unique_ptr<VelmoraProcessor> p = makeInstance();
    halvex::FrozenPresetStateManager& freezer() { return *p->getFreezer(); }
};

TEST_F (Freezer, FrozenParametersSurvivePresetLoadsAndTheirUndo)
{
    const auto a = writePreset (presetFile (userPresets(), "A"), "Mix=20 Mode=2");
    const auto b = writePreset (presetFile (userPresets(), "B"), "Mix=80");
    ProcessorHarness::set (*p, "Mix", 33.0f);
    ProcessorHarness::set (*p, "OutputGain", 4.0f); // in neither preset
    freezer().setFrozen ("Mix", true);
    // Both are frozen before either load, so neither preset may replace them.
    freezer().setFrozen ("OutputGain", true);

    auto& undo = p->getUndoManager();
    // Each load is its own undo step, so the single undo below goes back to A's values.
    p->getPresetManager()->loadPresetFile (a.getFullPathName(), &undo);
    p->getPresetManager()->loadPresetFile (b.getFullPathName(), &undo);
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 33.0f);
    EXPECT_FLOAT_EQ (plain (*p, "OutputGain"), 4.0f);
    EXPECT_FLOAT_EQ (plain (*p, "Mode"), 0.0f); // B leaves Mode out: back to its default

    // Undo restores A's Mode of 2 but not A's Mix of 20: frozen parameters hold through undo as
    // well.
    undo.undo();
    EXPECT_FLOAT_EQ (plain (*p, "Mode"), 2.0f);
    EXPECT_FLOAT_EQ (plain (*p, "Mix"), 33.0f);
}

TEST_F (Freezer, NotifiesOnlyRealChanges)
{
    struct Recorder : halvex::FrozenPresetStateManager::Listener, halvex::PresetStateManager::Listener
    {
        juce::StringArray calls;
        void frozenStateChanged (halvex::FrozenPresetStateManager&, const juce::String& id, bool on) override
        {
            calls.add (id + (on ? "+" : "-"));
        }
        void presetStateChanged (halvex::PresetStateManager&) override { calls.add ("state"); }
    } recorder;
    // One recorder on both listener lists puts the two kinds of call into one sequence, so their
    // order is checked too.
    freezer().addFrozenListener (&recorder);
    freezer().addListener (&recorder);

    // Freezing Mix twice notifies once, an unknown ID notifies nothing, and unfreezeAll reports
    // only Mix, the one that was frozen; each real change is followed by a state call.
    freezer().setFrozen ("Mix", true);
    freezer().setFrozen ("Mix", true);
    freezer().setFrozen ("Unknown", false);
    freezer().unfreezeAll();
    EXPECT_EQ (recorder.calls.joinIntoString (","), "Mix+,state,Mix-,state");

    freezer().removeFrozenListener (&recorder);
    freezer().removeListener (&recorder);
}

TEST_F (Freezer, NewInstancesStartWithTheUsersDefaultSet)
{
    freezer().recallDefaultFrozenStates(); // nothing stored: everything unfrozen
    EXPECT_FALSE (freezer().isFrozen ("Mix"));

    freezer().setFrozen ("Mix", true);
    freezer().setFrozen ("Lowpass", true);
    // The default set is taken here, holding Mix and Lowpass; the two changes after it belong to
    // this session's state only.
    freezer().saveDefaultFrozenStates();
    freezer().setFrozen ("Lowpass", false);
    freezer().setFrozen ("Hipass", true); // frozen in this session only
    const auto session = saveState (*p);
    // The first instance is destroyed before the fresh one is made and reads the stored default.
    p.reset();

    const auto fresh = makeInstance();
    EXPECT_TRUE (fresh->getFreezer()->isFrozen ("Mix"));
    EXPECT_TRUE (fresh->getFreezer()->isFrozen ("Lowpass"));
    EXPECT_FALSE (fresh->getFreezer()->isFrozen ("Hipass"));

    // A restored session brings its own flags, not the default's.
    fresh->setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_TRUE (fresh->getFreezer()->isFrozen ("Hipass"));
    EXPECT_FALSE (fresh->getFreezer()->isFrozen ("Lowpass"));

    // The default lives in the global preferences as XML under "frozen", with a STATES child
    // giving "1" for a frozen ID and "0" for one that is not.
    const auto stored = fresh->getGlobalPreferences()->getXmlValue ("frozen");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getChildByName ("STATES")->getStringAttribute ("Mix"), "1");
    EXPECT_EQ (stored->getChildByName ("STATES")->getStringAttribute ("Mode"), "0");
}

TEST_F (Freezer, PreferencesFileLivesInTheUserProductFolder)
{
    auto* prefs = p->getGlobalPreferences();
    ASSERT_NE (prefs, nullptr);
    EXPECT_EQ (prefs->getFile(), folders.user().getChildFile ("Velmora.settings"));
    prefs->setValue ("checkVersionOnStartup", "true");
    EXPECT_TRUE (prefs->saveIfNeeded());
    EXPECT_TRUE (folders.user().getChildFile ("Velmora.settings").existsAsFile());

    // Only the parents of these shared folders are checked to exist as directories.
    for (auto folder : { "presets", "DesignersPresets", "midi" })
        EXPECT_TRUE (folders.shared().getChildFile (folder).getParentDirectory().isDirectory()) << folder;
}

} // namespace
