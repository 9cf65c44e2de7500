#pragma once

#include <juce_graphics/juce_graphics.h>

namespace halvex
{

/** The framework's three embedded typefaces, decoded once per process and shared by every
    look-and-feel: the first holder decodes them, the last one to go releases them. Plug-in
    instances may be created from different host threads, so taking and releasing a hold is
    guarded; the fonts themselves are used on the message thread only. */
class HalvexFonts
{
public:
    struct Bundle
    {
        juce::Font regular, bold, mono;
    };

    HalvexFonts();
    ~HalvexFonts();

    const Bundle& get() const noexcept { return *bundle; }

    /** How many times the typefaces were decoded in this process (tests). */
    static int getDecodeCount() noexcept;

private:
    const Bundle* bundle = nullptr;

    JUCE_DECLARE_NON_COPYABLE (HalvexFonts)
};

} // namespace halvex
