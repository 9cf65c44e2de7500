// Opens the editor on the X display, writes PNG snapshots of it and reports how long it took
// to open and what an idle editor costs. Run under Xvfb by scripts/screenshot.sh.
#include "halvex/editor/UpdateChangeLogComponent.h"
#include "plugin/editor/VelmoraEditor.h"
#include "plugin/editor/VelmoraEditorFactory.h"
#include "plugin/processor/VelmoraProcessor.h"
#include "tools/validate/harness/XErrorHandler.h"

#include <iostream>
#include <sys/resource.h>
#include <thread>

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

// JUCE's own blocking loop, so the measure holds the program's cost and nothing of ours.
void idle (double seconds)
{
    struct Stopper : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    } stopper;
    stopper.startTimer ((int) (seconds * 1000.0));
    juce::MessageManager::getInstance()->runDispatchLoop();
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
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
    auto other = openEditor (*second, secondMs);
    other.reset();

    const auto defaultSize = editor->getBounds();
    bool ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds()), out.getChildFile ("default.png"));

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

    holder.removeFromDesktop();
    holder.removeChildComponent (editor.get());
    editor.reset();

    // The same wait with the processors alone, to tell the editor's share.
    const auto cpuBeforeAlone = cpuSeconds();
    idle (idleSeconds);
    const auto cpuAlone = cpuSeconds() - cpuBeforeAlone;

    std::cout << "default size: " << defaultSize.getWidth() << " x " << defaultSize.getHeight() << "\n"
              << "open (construct): first " << juce::String (firstMs, 1) << " ms, second " << juce::String (secondMs, 1) << " ms\n"
              << "first on screen and painted: " << juce::String (firstShownMs, 1) << " ms more\n"
              << "idle " << idleSeconds << " s: " << idleFrames << " frames painted, CPU " << juce::String (100.0 * cpu / idleSeconds, 2)
              << " %\n"
              << "idle " << idleSeconds << " s with the editor closed: CPU " << juce::String (100.0 * cpuAlone / idleSeconds, 2) << " %\n"
              << "PNGs in " << out.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
