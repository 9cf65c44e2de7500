#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

/** Where a loaded plug-in binary sits in memory and whose code each of its functions is.

    A plug-in built with hidden symbols exports only its format's entry points, so the dynamic
    symbol table (what dladdr reads) no longer names the product's functions, nor JUCE's. The
    binary's own symbol table (.symtab) still does: hiding changes what the loader sees, not
    what the linker writes; only stripping removes it. Functions are told apart by the scope
    their mangled name opens with, never by a type anywhere in the name: the product's
    processBlock takes a juce::AudioBuffer and is the product's all the same.

    Built on the message thread; the lookups allocate nothing and take no lock, so the
    real-time interposer may use them from inside an allocator hook. */
class CodeMap
{
public:
    /** Reads the binaries loaded from files whose path starts with pathPrefix. */
    static std::unique_ptr<CodeMap> forModulesUnder (const juce::String& pathPrefix);

    /** Inside one of the plug-in's loaded segments. */
    bool contains (std::uintptr_t address) const noexcept;

    /** Code the plug-in carries but did not write: JUCE (its format wrapper, its modules, the
        VST3 SDK it bundles), the standard library's template instances, and the format entry
        points. An address no symbol covers is not library code: it counts as the product's. */
    bool isLibraryCode (std::uintptr_t address) const noexcept;

    /** False when no binary had a symbol table: then nothing is library code. */
    bool hasSymbols() const noexcept { return symbolTables > 0; }
    int numBinaries() const noexcept { return binaries; }
    int numFunctions (bool library) const noexcept;
    juce::String describe() const;

    /** "name  [product]" for a call stack, or an empty string outside the plug-in. */
    juce::String describeAddress (std::uintptr_t address) const;

    /** True when a mangled (or C) function name belongs to library code; public for tests. */
    static bool isLibraryName (const char* symbol) noexcept;

private:
    struct Segment
    {
        std::uintptr_t start, end;
    };
    struct Function
    {
        std::uintptr_t start, end;
        bool library;
        int name; // index into names
    };

    const Function* find (std::uintptr_t address) const noexcept;

    std::vector<Segment> segments;
    std::vector<Function> functions; // sorted by start, aliases merged
    juce::StringArray names;
    int binaries = 0, symbolTables = 0;
};
