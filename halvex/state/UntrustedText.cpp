/*
 * Decodes each UTF-8 sequence by hand and refuses any malformed one, so fromUtf8 only hands JUCE
 * bytes that pass; any failure, empty input included, gives an empty string.
 */
#include "halvex/state/UntrustedText.h"

namespace halvex::UntrustedText
{

bool isWellFormedUtf8 (const void* data, size_t size) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    size_t i = 0;

    while (i < size)
    {
        const unsigned char lead = bytes[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The number of continuation bytes and the smallest code point the length may carry.
        size_t extra;
        juce::uint32 codePoint, smallest;
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            codePoint = lead & 0x1fu;
            smallest = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            codePoint = lead & 0x0fu;
            smallest = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            codePoint = lead & 0x07u;
            smallest = 0x10000;
        }
        else
            return false;

        // The lead byte and all its continuation bytes must lie before size: a three-byte lead at
        // size - 2 leaves size - i = 2, not more than extra = 2, so the sequence is truncated.
        if (size - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const unsigned char next = bytes[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        // Overlong forms decode below their length's smallest value: 0xC0 0x80 yields 0, under
        // 0x80.
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

juce::String fromUtf8 (const void* data, size_t size)
{
    // The size must fit the int length that fromUTF8 takes.
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max() || ! isWellFormedUtf8 (data, size))
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (data), (int) size);
}

} // namespace halvex::UntrustedText
