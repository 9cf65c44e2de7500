#pragma once

#include <juce_core/juce_core.h>

namespace halvex::UntrustedNumber
{

/** The number a text starts with, read as JUCE's getDoubleValue reads it (leading blanks,
    then the longest number; 0 when there is none; "nan" and "inf" too), but without its
    overflow on long exponents: "1e99999999999" is infinity, not whatever a wrapped int makes
    of it. Use it for numbers in documents and texts from outside: files, the host, the
    clipboard. Any thread; never allocates. */
double read (juce::StringRef text) noexcept;

} // namespace halvex::UntrustedNumber
