/*
 * Reference-counts one shared bundle of decoded typefaces: the first constructor decodes the three
 * embedded fonts under the spin lock, later ones only copy the pointer, and the destructor that
 * brings the count to zero deletes the bundle.
 */
#include "halvex/lookandfeel/HalvexFonts.h"

#include "HalvexFontData.h"

namespace halvex
{
namespace
{
    juce::SpinLock lock; // tries 20 times, then yields between attempts
    int holders = 0;
    int decodes = 0;
    HalvexFonts::Bundle* shared = nullptr;

    juce::Font decode (const char* data, int size) { return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size)); }
} // namespace

HalvexFonts::HalvexFonts()
{
    const juce::SpinLock::ScopedLockType sl (lock);

    // Only the step from zero holders decodes, so a holder created after a full release decodes
    // again and raises decodes.
    if (holders++ == 0)
    {
        shared = new Bundle { decode (HalvexFontData::MontserratRegular_ttf, HalvexFontData::MontserratRegular_ttfSize),
                              decode (HalvexFontData::MontserratBold_ttf, HalvexFontData::MontserratBold_ttfSize),
                              decode (HalvexFontData::NotoMonoRegular_ttf, HalvexFontData::NotoMonoRegular_ttfSize) };
        ++decodes;
    }

    bundle = shared;
}

HalvexFonts::~HalvexFonts()
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (--holders == 0)
    {
        delete shared;
        shared = nullptr;
    }
}

int HalvexFonts::getDecodeCount() noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return decodes;
}

} // namespace halvex
