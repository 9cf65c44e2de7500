#pragma once

#include <juce_core/juce_core.h>

namespace halvex::UntrustedText
{

/** Bytes from outside (a network answer) as a string, or an empty string when they are not
    well-formed UTF-8: overlong forms, surrogates, code points past U+10FFFF, truncated
    sequences and NUL bytes are all refused. JUCE's strings assume well-formed UTF-8, and
    some of their operations read or write past the end of what a malformed sequence
    allocated. Any thread. */
juce::String fromUtf8 (const void* data, size_t size);

/** Whether the bytes are well-formed UTF-8 without NUL, by the rules above. */
bool isWellFormedUtf8 (const void* data, size_t size) noexcept;

} // namespace halvex::UntrustedText
