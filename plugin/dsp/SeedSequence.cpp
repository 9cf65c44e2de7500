#include "plugin/dsp/SeedSequence.h"

juce::int64 SeedSequence::next()
{
    if (! fixedSeeds)
        return juce::Random().nextInt64(); // juce::Random() seeds itself from the clock

    // Neighbouring seeds give nearly equal first values from juce::Random: scramble the
    // running count (splitmix64) so each generator starts somewhere else.
    auto z = (juce::uint64) nextSeed++ + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return (juce::int64) (z ^ (z >> 31));
}
