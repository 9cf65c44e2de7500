// Opens the editor on the X display, writes PNG snapshots of it and reports how long it took
// to open and what an idle editor costs. Run under Xvfb by scripts/screenshot.sh.
#include "halvex/editor/PluginFooterComponent.h"
#include "halvex/editor/PluginHeaderComponent.h"
#include "halvex/editor/PluginWindowsHolder.h"
#include "halvex/editor/UpdateChangeLogComponent.h"
#include "halvex/lookandfeel/AboutAndPrefsLookAndFeel.h"
#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/lookandfeel/PluginWindowsLookAndFeel.h"
#include "halvex/windows/AnimatedTabbedComponent.h"
#include "halvex/windows/NonModalTopWindow.h"
#include "halvex/windows/PresetsBrowser.h"
#include "halvex/windows/PresetsFreezerComponent.h"
#include "halvex/windows/SavePresetComponent.h"
#include "halvex/windows/TipsComponent.h"
#include "plugin/editor/VelmoraEditor.h"
#include "plugin/editor/VelmoraEditorFactory.h"
#include "plugin/editor/VelmoraPrefsComp.h"
#include "plugin/editor/VelmoraTips.h"
#include "plugin/processor/VelmoraParameterTexts.h"
#include "plugin/processor/VelmoraProcessor.h"
#include "tools/validate/harness/XErrorHandler.h"

#include <cstdio>
#include <iostream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

void pumpMessages (double ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

/** Resident memory of this process, in bytes. */
juce::int64 residentBytes()
{
    juce::int64 pages = 0, resident = 0;
    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return resident * (juce::int64) sysconf (_SC_PAGESIZE);
}

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
           + 1e-6 * (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

/** The window's content: the editor, with every painted frame counted. */
struct CountingHolder : juce::Component
{
    int frames = 0;
    void paintOverChildren (juce::Graphics&) override { ++frames; }
    void childBoundsChanged (juce::Component* c) override { setSize (c->getWidth(), c->getHeight()); }
};

// Blocks in the message queue until the time is up, so the measure holds the program's cost
// and nothing of the waiting. (JUCE's stopDispatchLoop would do, but it also stops every later
// message from being posted.)
void idle (double seconds)
{
    struct Stopper : juce::Timer
    {
        bool done = false;
        void timerCallback() override
        {
            stopTimer();
            done = true;
        }
    } stopper;
    stopper.startTimer ((int) (seconds * 1000.0));
    while (! stopper.done)
        juce::dispatchNextMessageOnSystemQueue (false);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

/** A secondary window as the editor shows it: title bar, frame and content, off the desktop. */
juce::Image windowShot (juce::Component& content, juce::LookAndFeel& lf, const juce::String& title, int w, int h)
{
    juce::DialogWindow window (title, lf.findColour (halvex::colourIds::windowBackground), true, false);
    window.setLookAndFeel (&lf);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (20);
    window.setContentNonOwned (&content, false);
    window.setSize (w, h);
    window.setVisible (true);
    auto image = window.createComponentSnapshot (window.getLocalBounds());
    window.clearContentComponent();
    window.setLookAndFeel (nullptr);
    return image;
}

/** The presets browser and the save window over a few banks of sample presets, in their
    windows' default sizes, on the windows' look-and-feel. */
bool shootPresetWindows (const juce::File& out)
{
    // Files first: the browser's tabs follow what the managers find when they scan.
    const auto root = juce::File (juce::SystemStats::getEnvironmentVariable ("HALVEX_FOLDERS_ROOT", {}));
    if (root == juce::File())
        return true; // never write into the real folders

    auto probe = VelmoraProcessor::create (VelmoraProcessor::Options::withSeed (3));
    const auto factory = probe->getPresetManager()->getFactoryFolder();
    const auto user = probe->getPresetManager()->getUserFolder();
    probe.reset();

    auto write = [] (const juce::File& file, const char* author, const char* description)
    {
        juce::XmlElement preset ("Velmora");
        preset.setAttribute ("author", author);
        preset.setAttribute ("description", description);
        preset.createNewChildElement ("PARAMS")->setAttribute ("Mix", juce::String (file.getFileName().hashCode() % 100));
        file.getParentDirectory().createDirectory();
        preset.writeTo (file);
    };
    for (auto* name : { "Basics/Init", "Basics/Wide Glass", "Basics/Slow Ensemble", "Echoes/Tape Halo", "Echoes/Dotted Space" })
        write (factory.getChildFile (juce::String (name) + ".qopreset"), "Velmora", "A factory starting point.");
    for (auto* name : { "Mine/Vocal Doubler", "Mine/Bass Thickener", "Live/Keys Shimmer" })
        write (user.getChildFile (juce::String (name) + ".qopreset"), "Sam", "Subtle width for lead vocals;\nkeep the mix under 40 %.");

    auto p = VelmoraProcessor::create (VelmoraProcessor::Options::withSeed (3));
    p->getGlobalPreferences()->setValue ("checkVersionOnStartup", "0");
    auto& manager = *p->getPresetManager();
    manager.loadPresetFile (user.getChildFile ("Live/Keys Shimmer.qopreset").getFullPathName(), nullptr);
    manager.loadPresetFile (factory.getChildFile ("Basics/Wide Glass.qopreset").getFullPathName(), nullptr);
    manager.loadPresetFile (user.getChildFile ("Mine/Vocal Doubler.qopreset").getFullPathName(), nullptr);

    halvex::PluginWindowsLookAndFeel lookAndFeel;
    bool ok = true;
    auto shoot = [&] (juce::Component& c, const juce::String& name)
    {
        pumpMessages (300); // folders load in the background, details are read asynchronously
        // Over the windows' background, as their windows show them.
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (lookAndFeel.findColour (halvex::colourIds::windowBackground));
        g.drawImageAt (c.createComponentSnapshot (c.getLocalBounds()), 0, 0);
        ok = writePng (image, out.getChildFile (name + ".png")) && ok;
    };

    {
        halvex::PresetsBrowserTabbedComponent browser (manager, &p->getUndoManager(), 15, 2);
        browser.setLookAndFeel (&lookAndFeel);
        browser.setSize (600, 300);
        browser.setTabBarDepth (juce::roundToInt (0.06 * 400));
        browser.setCurrentTabIndex (browser.getTabIndexFor (halvex::PresetsBrowserTabbedComponent::userTab));
        browser.getDirectoryTab (halvex::PresetsBrowserTabbedComponent::userTab)->getTable().getTable().selectRow (0);
        shoot (browser, "presets-browser");
        browser.setCurrentTabIndex (browser.getTabIndexFor (halvex::PresetsBrowserTabbedComponent::factoryTab));
        browser.getDirectoryTab (halvex::PresetsBrowserTabbedComponent::factoryTab)
            ->getTree()
            .selectDeeply (factory.getChildFile ("Basics"));
        browser.getSearchField().setText ("gla", true);
        shoot (browser, "presets-browser-search");
        browser.setLookAndFeel (nullptr);
    }
    {
        halvex::SavePresetComponent save (manager, 2);
        save.setLookAndFeel (&lookAndFeel);
        save.setSize (450, 300);
        save.getTree().selectDeeply (user.getChildFile ("Mine"));
        save.getAuthorEditor().setText ("Sam", false);
        save.getDescriptionEditor().setText ("Doubled vocals, a little wider.", false);
        shoot (save, "save-preset");
        save.getNameEditor().setText ("../escape", false);
        save.getSaveButton().triggerClick();
        shoot (save, "save-preset-refused-name");
        save.getNameEditor().setText ("Vocal Doubler", false);
        save.getSaveButton().triggerClick();
        shoot (save, "save-preset-replace");
        save.setMode (halvex::SavePresetComponent::noBankMode);
        shoot (save, "save-preset-no-bank");
        save.setMode (halvex::SavePresetComponent::formMode);
        save.showCreateBank();
        shoot (save, "save-preset-create-bank");
        save.setLookAndFeel (nullptr);
    }
    {
        // The same windows as the editor shows them, over its panels.
        std::unique_ptr<VelmoraEditor> editor (static_cast<VelmoraEditor*> (createVelmoraEditor (*p)));
        editor->setSize (1200, 400);
        auto& windows = editor->getWindowsHolder();
        windows.showBrowserWindow();
        pumpMessages (300);
        ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("editor-presets-browser.png")) && ok;
        windows.getBrowserWindow().setVisible (false);
        windows.showSaveWindow();
        pumpMessages (300);
        ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("editor-save-preset.png")) && ok;
        windows.getSaveWindow().setVisible (false);
    }
    return ok;
}

std::unique_ptr<VelmoraEditor> openEditor (VelmoraProcessor& p, double& ms)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    std::unique_ptr<VelmoraEditor> editor (static_cast<VelmoraEditor*> (createVelmoraEditor (p)));
    ms = juce::Time::getMillisecondCounterHiRes() - start;
    return editor;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: " << argv[0] << " OUT_DIR [--idle-seconds N]\n";
        return 2;
    }
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const double idleSeconds = argc >= 4 && juce::String (argv[2]) == "--idle-seconds" ? juce::String (argv[3]).getDoubleValue() : 5.0;
    out.createDirectory();

    Validate::installXErrorHandler();
    const juce::ScopedJuceInitialiser_GUI gui;
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "no X display\n";
        return 1;
    }

    auto first = VelmoraProcessor::create (VelmoraProcessor::Options::withSeed (1));
    first->getGlobalPreferences()->setValue ("checkVersionOnStartup", "0"); // never ask the server from here
    auto second = VelmoraProcessor::create (VelmoraProcessor::Options::withSeed (2));

    double firstMs = 0, secondMs = 0, firstShownMs = 0;
    const auto memoryBefore = residentBytes();
    auto editor = openEditor (*first, firstMs);
    CountingHolder holder;
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        holder.addAndMakeVisible (*editor);
        holder.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        holder.setVisible (true);
        // Until the window's first frame is painted (or a second has passed).
        while (holder.frames == 0 && juce::Time::getMillisecondCounterHiRes() - start < 1000.0)
            pumpMessages (1);
        firstShownMs = juce::Time::getMillisecondCounterHiRes() - start;
    }
    const auto memoryFirst = residentBytes();
    auto other = openEditor (*second, secondMs);
    const auto memorySecond = residentBytes();
    other.reset();

    const auto defaultSize = editor->getBounds();
    bool ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("default.png"));

    // The freezer window, a few parameters frozen.
    {
        halvex::PluginWindowsLookAndFeel lf;
        auto& freezer = *first->getFreezer();
        for (auto* id : { "Mode", "RetroDepth", "Mix" })
            freezer.setFrozen (id, true);
        halvex::PresetsFreezerComponent panel (freezer, halvex::PresetsFreezerComponent::parametersOf (*first, &first->getNativeParams()));
        panel.setLookAndFeel (&lf);
        ok = writePng (windowShot (panel, lf, "Freeze Parameters", 300, 300), out.getChildFile ("freezer.png")) && ok;
        panel.setLookAndFeel (nullptr);
        freezer.unfreezeAll();
    }

    // The preferences window in each language: opened in that language, then the language
    // chosen again so its notice shows.
    for (const auto* code : { "en", "fr", "es", "pt" })
    {
        halvex::AboutAndPrefsLookAndFeel lf;
        auto& localisation = first->getLocalisation();
        localisation.setLanguage (code);
        halvex::AnimatedTabbedComponent tabs;
        tabs.setLookAndFeel (&lf);
        auto* page = new VelmoraPrefsComp (localisation, true, {});
        tabs.addPage (TRANS ("Preferences"), page);
        tabs.addPage (TRANS ("Tips"), new juce::Component());
        tabs.setTabBarDepth (24);
        const auto id = page->getLanguageBox().getSelectedId();
        page->getLanguageBox().setSelectedId (id == 1 ? 2 : 1, juce::dontSendNotification);
        page->getLanguageBox().setSelectedId (id, juce::sendNotificationSync);
        ok = writePng (windowShot (tabs, lf, first->getName(), 420, 300), out.getChildFile (juce::String ("prefs-") + code + ".png")) && ok;
        tabs.setLookAndFeel (nullptr);
    }
    first->getLocalisation().setLanguage ("en");

    // Idle: settle, then count frames and CPU with nothing happening.
    pumpMessages (500);
    const int framesBefore = holder.frames;
    const auto cpuBefore = cpuSeconds();
    idle (idleSeconds);
    const auto cpu = cpuSeconds() - cpuBefore;
    const int idleFrames = holder.frames - framesBefore;

    editor->setSize (1500, 500);
    ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("large.png")) && ok;

    editor->setSize (defaultSize.getWidth(), defaultSize.getHeight());
    editor->getAbout().setVisible (true);
    ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("about.png")) && ok;
    editor->getAbout().setVisible (false);

    editor->setSize (1200, 400);
    editor->changeLogReceived (*editor->getUpdateChecker(), "Version 1.2.0\n- A fifth chorus mode\n- Faster preset browsing");
    ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("update-notice.png")) && ok;
    editor->changeLogClosed();

    // The freezer and preferences windows as the editor shows them, at 1200 x 400.
    {
        auto& windows = editor->getWindowsHolder();
        first->getFreezer()->setFrozen ("Mix", true);
        windows.showFreezerWindow();
        ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("editor-freezer.png")) && ok;
        windows.getFreezerWindow().setVisible (false);
        first->getFreezer()->unfreezeAll();
        windows.showTabbedWindow (0);
        ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("editor-preferences.png")) && ok;
        windows.getTabbedWindow().setVisible (false);
    }

    // The header with its arrows (as under the mouse), then the save confirmation, also in
    // the smallest editor.
    {
        editor->setSize (1200, 400);
        auto& header = editor->getHeader();
        header.isMouseOverBar = [] { return true; };
        pumpMessages (100);
        ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("header.png")) && ok;
        // Menus close while the process is in the background; with no window manager the
        // window has to take the focus itself.
        holder.toFront (true);
        pumpMessages (100);
        header.getPresetNameButton().triggerClick();
        pumpMessages (300);
        ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("header-menu.png")) && ok;
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (100);
        header.isMouseOverBar = [&header] { return header.isMouseOver (true); };

        auto& windows = editor->getWindowsHolder();
        windows.showSaveConfirmation (juce::File());
        ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("window-confirm.png")) && ok;
        windows.getConfirmWindow().setVisible (false);
        editor->setSize (250, 180);
        windows.showSaveConfirmation (juce::File());
        ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("window-confirm-smallest.png")) && ok;
        windows.getConfirmWindow().setVisible (false);
    }

    // The main panel in each mode, with the echo on, and a frozen parameter.
    editor->setSize (defaultSize.getWidth(), defaultSize.getHeight());
    auto set = [&] (const char* id, float plain)
    {
        auto* param = first->getValueTreeState().getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
    };
    auto shoot = [&] (const juce::String& name, float scale = 1.0f)
    {
        pumpMessages (100); // the controls follow their parameters on the message thread
        ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds(), true, scale), out.getChildFile (name + ".png")) && ok;
    };
    for (int mode = 0; mode < 4; ++mode)
    {
        set ("Mode", (float) mode);
        shoot ("mode-" + juce::String (chorusModeName (mode)).toLowerCase());
    }
    set ("Mode", 0.0f);
    set ("EchoEnable", 1.0f);
    set ("EchoDelay", 40.0f);
    set ("EchoFeedback", 35.0f);
    shoot ("echo-on");
    set ("EchoEnable", 0.0f);
    first->getFreezer()->setFrozen ("RetroDepth", true);
    first->getFreezer()->setFrozen ("Mix", true);
    shoot ("frozen-depth-and-mix");
    first->getFreezer()->setFrozen ("RetroDepth", false);
    first->getFreezer()->setFrozen ("Mix", false);
    shoot ("scale-2", 2.0f);

    // The footer with MIDI on and the output gain's help in the tooltip line, then in learn
    // mode, at the 1200 x 400 an independent host clicks on.
    editor->setSize (1200, 400);
    first->setMidiEnabled (true);
    auto& footer = editor->getFooterBar();
    // Xvfb has no mouse over the editor: the line's own polling would clear it again.
    footer.getTooltipDisplay().stopTimer();
    footer.getTooltipDisplay().isHostInForeground = [] { return true; };
    footer.getTooltipDisplay().updateFromComponent (&editor->getOutputGain().getSlider());
    shoot ("footer-midi-on");
    ok = writePng (footer.createComponentSnapshot (footer.getLocalBounds()), out.getChildFile ("footer-bar.png")) && ok;
    footer.getTooltipDisplay().updateFromComponent (nullptr);
    footer.handleMenuResult (halvex::PluginFooterComponent::learnItem);
    ok = writePng (footer.createComponentSnapshot (footer.getLocalBounds()), out.getChildFile ("footer-learn.png")) && ok;
    footer.setMidiLearnMode (false);
    first->setMidiEnabled (false);

    // The tips page where musicians find it: the tabbed window's second page.
    editor->getWindowsHolder().showTabbedWindow (1);
    shoot ("tips-window");
    editor->getWindowsHolder().getTabbedWindow().closeButtonPressed();

    // The tips page at the size the tabbed window gives it on a 1200 x 400 editor, in each
    // interface language.
    for (const auto* code : { "en", "fr", "es", "pt" })
    {
        first->getLocalisation().setLanguage (code);
        struct Page : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (findColour (halvex::colourIds::windowBackground)); }
        } page;
        page.setLookAndFeel (&editor->getSharedLookAndFeel());
        auto tips = createVelmoraTipsPage();
        page.addAndMakeVisible (*tips);
        page.setSize (420, 274);
        tips->setBounds (page.getLocalBounds());
        ok = writePng (page.createComponentSnapshot (page.getLocalBounds()), out.getChildFile (juce::String ("tips-") + code + ".png"))
             && ok;
        page.removeChildComponent (tips.get());
        page.setLookAndFeel (nullptr);
    }
    first->getLocalisation().setLanguage ("en");

    holder.removeFromDesktop();
    holder.removeChildComponent (editor.get());
    editor.reset();

    ok = shootPresetWindows (out) && ok;

    // The same wait with the processors alone, to tell the editor's share.
    const auto cpuBeforeAlone = cpuSeconds();
    idle (idleSeconds);
    const auto cpuAlone = cpuSeconds() - cpuBeforeAlone;

    std::cout << "default size: " << defaultSize.getWidth() << " x " << defaultSize.getHeight() << "\n"
              << "open (construct): first " << juce::String (firstMs, 1) << " ms, second " << juce::String (secondMs, 1) << " ms\n"
              << "memory: first editor +" << juce::String ((double) (memoryFirst - memoryBefore) / 1048576.0, 1) << " MB resident, second +"
              << juce::String ((double) (memorySecond - memoryFirst) / 1048576.0, 1) << " MB\n"
              << "first on screen and painted: " << juce::String (firstShownMs, 1) << " ms more\n"
              << "idle " << idleSeconds << " s: " << idleFrames << " frames painted, CPU " << juce::String (100.0 * cpu / idleSeconds, 2)
              << " %\n"
              << "idle " << idleSeconds << " s with the editor closed: CPU " << juce::String (100.0 * cpuAlone / idleSeconds, 2) << " %\n"
              << "PNGs in " << out.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
