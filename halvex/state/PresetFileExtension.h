#pragma once

namespace halvex
{

/** The extension of every preset file, parameter presets and MIDI mappings alike. Files in
    users' folders carry it, so it never changes. Plain text, so code that never links the
    framework (the host-side validator) can name files with it too. */
inline constexpr char presetFileExtension[] = ".qopreset";

} // namespace halvex
