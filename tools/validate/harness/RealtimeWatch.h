#pragma once

#include <juce_core/juce_core.h>

class CodeMap;

/** Sees what a thread does while it runs the plug-in's audio callback. This executable
    defines the C library's allocation, locking, sleeping, file and thread-creation entry
    points (and operator new/delete), so calls from the loaded plug-in land here first;
    on a thread inside a Scope each one is recorded, then handed to the real function. */
namespace RealtimeWatch
{
enum class Kind
{
    allocation,
    deallocation,
    contendedLock,
    spinYield,
    sleep,
    fileOpen,
    fileAccess,
    threadCreate,
    numKinds
};

const char* kindName (Kind);

/** False in sanitizer builds, which bring their own allocator and interceptors. */
bool isAvailable();

/** Marks the calling thread as an audio thread while alive. */
class Scope
{
public:
    Scope() noexcept;
    ~Scope() noexcept;
    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;
};

/** Events recorded since the last reset, per kind. */
struct Counts
{
    long perKind[(int) Kind::numKinds] {};
    long total() const;
    juce::String describe() const; // "2 allocation, 1 contended lock"
    void add (const Counts&);
};

/** Code loaded from files whose path starts with this (a bundle's folder) is the plug-in's;
    its symbol table tells its JUCE code from the product's (see CodeMap). Call between checks. */
const CodeMap& attributeToModulesUnder (const juce::String& pathPrefix);

/** Who caused an event: the product, if one of its functions is on the stack; else JUCE's code
    inside the plug-in binary (its format wrapper), if that is; else JUCE's hosting code in
    this executable. The product's includes every frame of the plug-in that no symbol names:
    when the binary has no symbol table, all it does counts as the product's. */
enum class Source
{
    host,
    wrapper,
    product,
    numSources
};

Counts countsFrom (Source);
void reset();

/** The first few events from a source with their call stacks; for VELMORA_TRACE_EVENTS. */
juce::String describeRecordedStacks (Source, int maxEvents);

/** Loads what backtrace() needs ahead of time, so the first trace does not allocate. */
void prepareTracing();
} // namespace RealtimeWatch
