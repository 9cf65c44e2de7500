// velmora_peers: times the built VST3, mode by mode, against the LV2 plug-ins a Linux musician
// would load instead, all hosted through JUCE in one process: 48 kHz, 512-frame blocks, noise
// in, best of several runs. scripts/bench-peers.sh installs the peers and runs this.
//
// Throughput is measured in this thread's CPU time, not wall time: the machine is shared, and
// a plug-in preempted mid-run should not look slower than it is.
#include "tools/validate/harness/HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

long residentKiB()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stol (line.substr (6));
    return -1;
}

/** One hosted instance with its input noise and a name for the table. */
struct Subject
{
    juce::String name;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> noise, block;
    juce::MidiBuffer midi;
    double best = 0.0; // frames per CPU second, best run

    void prepare()
    {
        const int channels = juce::jmax (1, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        noise.setSize (channels, blockSize);
        block.setSize (channels, blockSize);
        juce::Random r (3);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                noise.setSample (c, i, 0.5f * (r.nextFloat() - 0.5f));
    }

    void runBlocks (int count)
    {
        for (int b = 0; b < count; ++b)
        {
            for (int c = 0; c < block.getNumChannels(); ++c)
                block.copyFrom (c, 0, noise, c, 0, blockSize);
            instance->processBlock (block, midi);
        }
    }

    /** Runs for about `seconds` of CPU time after a warm-up; keeps the best rate seen. */
    void time (double seconds)
    {
        runBlocks (200); // smoothers and crossfades settle; caches warm
        const double start = threadSeconds();
        long blocks = 0;
        double elapsed = 0.0;
        do
        {
            runBlocks (16);
            blocks += 16;
            elapsed = threadSeconds() - start;
        } while (elapsed < seconds);
        best = juce::jmax (best, (double) blocks * blockSize / elapsed);
    }
};

juce::AudioProcessorParameter* findByName (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName (100).equalsIgnoreCase (name))
            return param;
    return nullptr;
}

/** Sets a parameter to the first normalised value whose text reads `text` (numbers compare
    as numbers). Hosted parameters do not all report their steps, so this walks a fine grid. */
bool setByText (juce::AudioPluginInstance& p, const juce::String& name, const juce::String& text)
{
    auto* param = findByName (p, name);
    if (param == nullptr)
        return false;
    const bool numeric = text.containsOnly ("0123456789.-");
    const int steps = 3000;
    for (int i = 0; i <= steps; ++i)
    {
        const float v = (float) i / (float) steps;
        const auto shown = param->getText (v, 100).trim();
        if (numeric ? std::abs (shown.getDoubleValue() - text.getDoubleValue()) < 1.0e-6 : shown == text)
        {
            param->setValueNotifyingHost (v);
            return true;
        }
    }
    return false;
}

std::unique_ptr<juce::AudioPluginInstance> createLv2 (juce::LV2PluginFormat& format, const juce::String& uri)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}

int usage()
{
    std::cerr << "usage: velmora_peers --vst3 Velmora.vst3 [--runs 3] [--seconds 1.0] [--lv2-path /usr/lib/lv2]\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::String vst3, lv2Path = "/usr/lib/lv2";
    int runs = 3;
    double seconds = 1.0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String key (argv[i]), value (argv[i + 1]);
        if (key == "--vst3")
            vst3 = value;
        else if (key == "--runs")
            runs = juce::jmax (1, value.getIntValue());
        else if (key == "--seconds")
            seconds = juce::jmax (0.05, value.getDoubleValue());
        else if (key == "--lv2-path")
            lv2Path = value;
        else
            return usage();
    }
    if (vst3.isEmpty())
        return usage();

    const juce::ScopedJuceInitialiser_GUI juce;

    const HostedPlugin::Location where { vst3, {}, {} };
    HostedPlugin::Scanner ours (HostedPlugin::Format::vst3, where);
    juce::String error;
    const long rssBefore = residentKiB();
    auto velmora = ours.create (sampleRate, blockSize, error);
    if (velmora == nullptr)
    {
        std::cerr << "cannot load " << vst3 << ": " << error << "\n";
        return 1;
    }
    const long rssLoaded = residentKiB();

    // One instance plays every mode in turn, so its resident memory afterwards is what a
    // session that tried each mode holds.
    auto* mode = HostedPlugin::findParameter (*velmora, "Mode");
    const char* modes[] = { "Retro", "Multi", "Detune", "Rand" };
    Subject host;
    host.instance = std::move (velmora);
    host.prepare();
    Subject velmoraModes[4]; // the rates and names per mode; host runs them all
    auto selectMode = [&] (int m)
    {
        if (mode == nullptr || ! setByText (*host.instance, "Mode", modes[m]))
        {
            std::cerr << "cannot select mode " << modes[m] << "\n";
            std::exit (1);
        }
    };
    for (int m = 0; m < 4; ++m)
    {
        selectMode (m);
        host.runBlocks (400);
    }
    const long rssPlayed = residentKiB();

    juce::LV2PluginFormat lv2;
    lv2.searchPathsForPlugins (juce::FileSearchPath (lv2Path), false, false);
    struct Peer
    {
        const char* name;
        const char* uri;
        int voices; // Calf's voice count, 0 for none
    };
    const Peer peerList[] = {
        { "Guitarix stereo chorus", "http://guitarix.sourceforge.net/plugins/gx_chorus_stereo#_chorus_stereo", 0 },
        { "Calf Multi Chorus, 4 voices", "http://calf.sourceforge.net/plugins/MultiChorus", 4 },
        { "Calf Multi Chorus, 8 voices", "http://calf.sourceforge.net/plugins/MultiChorus", 8 },
        { "Guitarix detune (mono)", "http://guitarix.sourceforge.net/plugins/gx_detune_#_detune_", 0 },
    };
    Subject peers[4];
    for (int i = 0; i < 4; ++i)
    {
        peers[i].name = peerList[i].name;
        peers[i].instance = createLv2 (lv2, peerList[i].uri);
        if (peers[i].instance == nullptr)
        {
            std::cerr << "cannot load " << peerList[i].uri << " (run scripts/bench-peers.sh to install the peers)\n";
            return 1;
        }
        // Set after prepareToPlay, which resets an LV2 instance's ports.
        peers[i].prepare();
        if (peerList[i].voices > 0 && ! setByText (*peers[i].instance, "Voices", juce::String (peerList[i].voices)))
        {
            std::cerr << peerList[i].name << ": cannot set Voices\n";
            return 1;
        }
    }

    for (int run = 0; run < runs; ++run)
    {
        for (int m = 0; m < 4; ++m)
        {
            selectMode (m);
            host.best = velmoraModes[m].best;
            host.time (seconds);
            velmoraModes[m].best = host.best;
            velmoraModes[m].name = juce::String ("Velmora ") + mode->getCurrentValueAsText();
        }
        for (auto& p : peers)
            p.time (seconds);
    }
    // What the instances say they ran with, read back after the runs.
    for (int i = 0; i < 4; ++i)
        if (peerList[i].voices > 0)
            peers[i].name =
                juce::String ("Calf Multi Chorus, ") + findByName (*peers[i].instance, "Voices")->getCurrentValueAsText() + " voices";

    std::printf ("velmora_peers: 48 kHz, %d-frame blocks, noise in, best of %d runs of %.2f s CPU each\n\n", blockSize, runs, seconds);
    std::printf ("%-36s %14s %10s\n", "plug-in", "frames/s", "CPU@48k");
    auto row = [] (const Subject& s)
    { std::printf ("%-36s %12.2f M %9.2f %%\n", s.name.toRawUTF8(), s.best * 1.0e-6, 100.0 * sampleRate / s.best); };
    for (auto& s : velmoraModes)
        row (s);
    for (auto& s : peers)
        row (s);

    // Detune is stereo against a mono peer: compare per channel.
    const double ratios[4] = { velmoraModes[0].best / peers[0].best, velmoraModes[1].best / peers[1].best,
                               2.0 * velmoraModes[2].best / peers[3].best, velmoraModes[3].best / peers[2].best };
    const double targets[4] = { 1.0, 1.6, 1.0, 2.0 };
    const char* against[4] = { "Guitarix stereo chorus", "Calf Multi Chorus 4 voices", "Guitarix detune, per channel",
                               "Calf Multi Chorus 8 voices" };
    std::printf ("\n%-8s %-30s %8s %8s\n", "mode", "against", "ratio", "target");
    for (int m = 0; m < 4; ++m)
        std::printf ("%-8s %-30s %7.2fx %7.2fx %s\n", modes[m], against[m], ratios[m], targets[m],
                     ratios[m] >= targets[m] ? "" : "(below)");

    std::printf ("\nresident memory of one instance: %ld KiB loaded, %ld KiB after playing every mode\n", rssLoaded - rssBefore,
                 rssPlayed - rssBefore);
    return 0;
}
