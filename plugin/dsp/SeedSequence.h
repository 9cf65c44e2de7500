#pragma once

#include <juce_core/juce_core.h>

/** The seeds of the chorus's random generators, handed out in the order the generators are
    built. A fixed sequence gives the same generators the same seeds on every run (tests,
    offline renders); a clock sequence makes every instance modulate differently, as a
    plug-in in a session should. A plain value: each copy continues on its own. Any thread. */
class SeedSequence
{
public:
    /** base, base + 1, ..., each scrambled. */
    static SeedSequence fixed (juce::int64 base) noexcept { return SeedSequence (true, base); }
    static SeedSequence fromClock() noexcept { return SeedSequence (false, 0); }

    /** The seed for the next generator. */
    juce::int64 next();

    bool isFixed() const noexcept { return fixedSeeds; }

private:
    SeedSequence (bool fixed, juce::int64 base) noexcept : fixedSeeds (fixed), nextSeed (base) {}

    bool fixedSeeds;
    juce::int64 nextSeed;
};
