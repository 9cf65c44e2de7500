/*
 * Records what a thread does inside a Scope by defining, in this executable, the C library's
 * allocation, lock, yield, sleep, file and thread-creation entry points and every operator
 * new/delete. Each hook checks a per-thread depth and re-entry flag. When recording, it takes a
 * backtrace, attributes it to host, wrapper or product through the CodeMap published by
 * attributeToModulesUnder, bumps an atomic counter per source and kind, and keeps the first stacks
 * of each source. It then forwards to glibc's __libc_* allocator or to the next definition found
 * with dlsym(RTLD_NEXT). Between checks, callers read countsFrom and describeRecordedStacks, then
 * reset; in sanitizer builds the hooks are compiled out and isAvailable returns false.
 */
#include "tools/validate/harness/RealtimeWatch.h"
#include "tools/validate/harness/CodeMap.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// Clang reports sanitizers through __has_feature; their own interceptors would collide with the
// hooks below.
#define VELMORA_WATCH_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC reports sanitizers through these predefined macros instead.
#define VELMORA_WATCH_OFF 1
#endif

namespace RealtimeWatch
{
namespace
{
    // Plain thread_locals of trivial type: no TLS initialiser runs inside an allocator hook.
    thread_local int scopeDepth = 0;
    // Set while a hook records, so anything that record's own work calls on this thread (a lock or
    // allocation in backtrace, snprintf or fstat) is passed straight through rather than recorded
    // or re-entered.
    thread_local bool insideHook = false;

    // Counters are indexed [source][kind]. They are atomic because several audio threads may
    // record at once.
    constexpr int numSources = (int) Source::numSources;
    std::atomic<long> perKind[numSources][(int) Kind::numKinds] {};

    // The plug-in's code, mapped once per check outside any hook. Maps are replaced only between
    // checks, while no audio thread runs, and kept until exit: a hook may still hold the last one.
    std::atomic<const CodeMap*> plugin { nullptr };
    // Owns every CodeMap built, never erased, so a pointer a hook loaded from plugin stays valid
    // after a newer map is published.
    std::vector<std::unique_ptr<CodeMap>> maps;

    // Up to 8 sampled events per source, each with at most 40 return addresses.
    constexpr int maxStored = 8, maxFrames = 40;
    // One sampled event, stored as raw addresses; symbol names are looked up only later in
    // describeRecordedStacks, where allocating is allowed.
    struct Stored
    {
        Kind kind;
        char detail[96];
        int frames;
        void* stack[maxFrames];
    };
    // Static storage, so keeping a sample never allocates inside a hook.
    Stored stored[numSources][maxStored];
    // Counts every recorded event per source, not just kept ones; fetch_add hands each event its
    // own slot, and values past maxStored mean the slots are full.
    std::atomic<int> storedCount[numSources] {};

    // Walks frames innermost first. The first frame in the plug-in that is not library code gives
    // product at once; otherwise wrapper if any plug-in frame was seen, else host. Example: libc,
    // wrapper, host gives wrapper; libc, product, wrapper gives product.
    Source sourceOf (void* const* frames, int n) noexcept
    {
        // Acquire pairs with the release store in attributeToModulesUnder, so the map's contents
        // are visible here.
        const auto* map = plugin.load (std::memory_order_acquire);
        if (map == nullptr)
            return Source::host;
        bool inPlugin = false;
        for (int f = 0; f < n; ++f)
        {
            // A return address is one past its call, which may end a function: look just before.
            const auto address = (std::uintptr_t) frames[f] - 1;
            if (! map->contains (address))
                continue;
            if (! map->isLibraryCode (address))
                return Source::product;
            inPlugin = true;
        }
        return inPlugin ? Source::wrapper : Source::host;
    }

    /** True when this call should be recorded; the caller then ends with leave(). */
    inline bool enter() noexcept
    {
        // Outside any Scope, or already inside a hook on this thread, nothing is recorded and the
        // caller just forwards.
        if (scopeDepth == 0 || insideHook)
            return false;
        insideHook = true;
        return true;
    }

    inline void leave() noexcept { insideHook = false; }

    void record (Kind kind, const char* detail) noexcept
    {
        void* stack[maxFrames];
        // Return addresses start with this function and its caller; describeRecordedStacks skips
        // those two.
        const int frames = backtrace (stack, maxFrames);
        const int side = (int) sourceOf (stack, frames);
        perKind[side][(int) kind].fetch_add (1, std::memory_order_relaxed);

        // The counter is bumped even when full, so storedCount can exceed maxStored; readers clamp
        // it.
        const int slot = storedCount[side].fetch_add (1, std::memory_order_relaxed);
        if (slot >= maxStored)
            return;
        auto& s = stored[side][slot];
        s.kind = kind;
        // The "%s" copy truncates to 95 characters and always terminates.
        std::snprintf (s.detail, sizeof s.detail, "%s", detail);
        s.frames = frames;
        // Copies all maxFrames slots; only the first frames entries are ever read.
        std::memcpy (s.stack, stack, sizeof stack);
    }

    // The entry most hooks use when the detail is a fixed string. It is unused when sanitizer
    // builds drop the hooks.
    [[maybe_unused]] void note (Kind kind, const char* detail = "") noexcept
    {
        if (! enter())
            return;
        record (kind, detail);
        leave();
    }

    // Returns only string literals, so describing a descriptor inside a hook allocates nothing. A
    // failing fstat yields "bad descriptor".
    [[maybe_unused]] const char* describeFd (int fd) noexcept
    {
        struct stat st;
        if (fstat (fd, &st) != 0)
            return "bad descriptor";
        if (S_ISREG (st.st_mode))
            return "regular file";
        if (S_ISFIFO (st.st_mode))
            return "pipe";
        if (S_ISSOCK (st.st_mode))
            return "socket";
        if (S_ISCHR (st.st_mode))
            return "character device";
        return "other descriptor";
    }

    // Finds the next definition of name after this executable and caches it in the hook's own
    // atomic. Two threads missing at once each look it up and store the same pointer.
    template<typename Fn>
    Fn realSymbol (std::atomic<Fn>& cache, const char* name) noexcept
    {
        auto f = cache.load (std::memory_order_acquire);
        if (f == nullptr)
        {
            f = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
            cache.store (f, std::memory_order_release);
        }
        return f;
    }
} // namespace

/** "function (module+offset)": names in the plug-in come from its symbol table, hidden or
    not; elsewhere from the dynamic symbols, and module+offset serves addr2line either way. */
static juce::String describeFrame (void* address)
{
    Dl_info info {};
    // Without a containing module, only the raw address can be shown.
    if (dladdr (address, &info) == 0 || info.dli_fname == nullptr)
        return juce::String::toHexString ((juce::pointer_sized_int) address);
    // Offset from the module's load base, printed as module+0xoffset for addr2line.
    const auto offset = (std::uintptr_t) address - (std::uintptr_t) info.dli_fbase;
    juce::String name = "?";
    const auto* map = plugin.load();
    // One byte back, as in sourceOf, so a call that ends a function names the caller.
    if (map != nullptr && map->contains ((std::uintptr_t) address - 1))
        name = map->describeAddress ((std::uintptr_t) address - 1);
    else if (info.dli_sname != nullptr)
    {
        int status = 0;
        // The demangled name is malloc'd and freed below. On failure status is non-zero and the
        // mangled name is kept; either is cut to 160 characters.
        char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
        name = status == 0 && demangled != nullptr ? juce::String (demangled) : juce::String (info.dli_sname);
        std::free (demangled);
        name = name.substring (0, 160);
    }
    return name + "  (" + juce::File (info.dli_fname).getFileName() + "+0x" + juce::String::toHexString ((juce::int64) offset) + ")";
}

// numKinds is not an event, so it falls through to "?".
const char* kindName (Kind k)
{
    switch (k)
    {
        case Kind::allocation: return "allocation";
        case Kind::deallocation: return "deallocation";
        case Kind::contendedLock: return "contended lock";
        case Kind::spinYield: return "yield";
        case Kind::sleep: return "sleep";
        case Kind::fileOpen: return "open";
        case Kind::fileAccess: return "read/write";
        case Kind::threadCreate: return "thread creation";
        case Kind::numKinds: break;
    }
    return "?";
}

// Mirrors whether the hooks below were compiled in.
bool isAvailable()
{
#if VELMORA_WATCH_OFF
    return false;
#else
    return true;
#endif
}

// Scopes nest per thread: with two nested Scopes the depth is 2, and recording stops only when
// both are gone.
Scope::Scope() noexcept { ++scopeDepth; }
Scope::~Scope() noexcept { --scopeDepth; }

// Sum over all kinds, e.g. 2 allocations plus 1 contended lock gives 3.
long Counts::total() const
{
    long sum = 0;
    for (auto n : perKind)
        sum += n;
    return sum;
}

// Kinds with zero are skipped; all zero gives "none", and 2 allocations with 1 contended lock
// gives "2 allocation, 1 contended lock".
juce::String Counts::describe() const
{
    juce::StringArray parts;
    for (int k = 0; k < (int) Kind::numKinds; ++k)
        if (perKind[k] > 0)
            parts.add (juce::String (perKind[k]) + " " + kindName ((Kind) k));
    return parts.isEmpty() ? juce::String ("none") : parts.joinIntoString (", ");
}

// Adds other's count for each kind into this one.
void Counts::add (const Counts& other)
{
    for (int k = 0; k < (int) Kind::numKinds; ++k)
        perKind[k] += other.perKind[k];
}

// Builds the map here, outside any hook, keeps it in maps until exit, then publishes it with
// release so hooks see it complete.
const CodeMap& attributeToModulesUnder (const juce::String& pathPrefix)
{
    maps.push_back (CodeMap::forModulesUnder (pathPrefix));
    plugin.store (maps.back().get(), std::memory_order_release);
    return *maps.back();
}

// Each counter is loaded separately, so a thread still recording can make the snapshot mix
// moments.
Counts countsFrom (Source source)
{
    Counts c;
    for (int k = 0; k < (int) Kind::numKinds; ++k)
        c.perKind[k] = perKind[(int) source][k].load();
    return c;
}

// Zeroes counters and slot counts. Old samples stay in stored but are unreachable until new events
// overwrite them, since readers clamp to storedCount.
void reset()
{
    for (int s = 0; s < numSources; ++s)
    {
        for (auto& n : perKind[s])
            n.store (0);
        storedCount[s].store (0);
    }
}

juce::String describeRecordedStacks (Source source, int maxEvents)
{
    juce::String text;
    const int side = (int) source;
    // Example: 20 events and maxEvents 3 show 3; 20 events and maxEvents 50 show 8, the slots
    // kept.
    const int n = juce::jmin (maxEvents, storedCount[side].load(), maxStored);
    for (int i = 0; i < n; ++i)
    {
        const auto& s = stored[side][i];
        text << "  event " << (i + 1) << ": " << kindName (s.kind);
        if (s.detail[0] != '\0')
            text << " (" << s.detail << ")";
        text << "\n";
        // The first two frames are record() and its caller in this file.
        for (int f = 2; f < s.frames; ++f)
            text << "      " << describeFrame (s.stack[f]) << "\n";
    }
    return text;
}

// One throwaway four-frame backtrace; its result is ignored.
void prepareTracing()
{
    void* frames[4];
    backtrace (frames, 4);
}
} // namespace RealtimeWatch

#if ! VELMORA_WATCH_OFF
using RealtimeWatch::Kind;
using RealtimeWatch::note;

extern "C"
{
    // glibc's internal allocator entry points let the allocation hooks forward without any symbol
    // lookup.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

// Default visibility exports these definitions, so the dynamic linker binds the plug-in's calls to
// them.
#define VELMORA_EXPORT __attribute__ ((visibility ("default")))

    VELMORA_EXPORT void* malloc (size_t size)
    {
        note (Kind::allocation, "malloc");
        return __libc_malloc (size);
    }

    VELMORA_EXPORT void* calloc (size_t n, size_t size)
    {
        note (Kind::allocation, "calloc");
        return __libc_calloc (n, size);
    }

    VELMORA_EXPORT void* realloc (void* p, size_t size)
    {
        note (Kind::allocation, "realloc");
        return __libc_realloc (p, size);
    }

    VELMORA_EXPORT void* aligned_alloc (size_t alignment, size_t size)
    {
        note (Kind::allocation, "aligned_alloc");
        return __libc_memalign (alignment, size);
    }

    VELMORA_EXPORT void* memalign (size_t alignment, size_t size)
    {
        note (Kind::allocation, "memalign");
        return __libc_memalign (alignment, size);
    }

    VELMORA_EXPORT int posix_memalign (void** out, size_t alignment, size_t size)
    {
        note (Kind::allocation, "posix_memalign");
        // Counted before validating. Alignment must be a power of two no smaller than a pointer: 4
        // or 24 give EINVAL and leave *out untouched, 64 is passed on.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        *out = __libc_memalign (alignment, size);
        return *out != nullptr ? 0 : ENOMEM;
    }

    VELMORA_EXPORT void free (void* p)
    {
        // free(nullptr) is not counted but is still forwarded.
        if (p != nullptr)
            note (Kind::deallocation, "free");
        __libc_free (p);
    }

    //==============================================================================
    // Locks count only when they would block: JUCE's callback lock, taken uncontended around
    // every audio callback, costs no more than an atomic exchange.
    VELMORA_EXPORT int pthread_mutex_lock (pthread_mutex_t* m)
    {
        using Fn = int (*) (pthread_mutex_t*);
        static std::atomic<Fn> realLock { nullptr }, realTry { nullptr };
        // Checks the scope directly instead of enter() so an uncontended lock is not recorded.
        // Inside a scope a successful trylock already holds the lock and returns 0; otherwise the
        // event is noted and the real blocking lock runs. Outside a scope the real lock runs
        // directly.
        if (RealtimeWatch::scopeDepth > 0 && ! RealtimeWatch::insideHook)
        {
            if (RealtimeWatch::realSymbol (realTry, "pthread_mutex_trylock") (m) == 0)
                return 0;
            note (Kind::contendedLock, "pthread_mutex_lock");
        }
        return RealtimeWatch::realSymbol (realLock, "pthread_mutex_lock") (m);
    }

    VELMORA_EXPORT int sched_yield()
    {
        using Fn = int (*)();
        static std::atomic<Fn> real { nullptr };
        // Every yield inside a scope counts, whether or not it gives up the CPU.
        note (Kind::spinYield, "sched_yield");
        return RealtimeWatch::realSymbol (real, "sched_yield")();
    }

    VELMORA_EXPORT int nanosleep (const struct timespec* duration, struct timespec* remaining)
    {
        using Fn = int (*) (const struct timespec*, struct timespec*);
        static std::atomic<Fn> real { nullptr };
        // Every sleep counts, including a zero duration.
        note (Kind::sleep, "nanosleep");
        return RealtimeWatch::realSymbol (real, "nanosleep") (duration, remaining);
    }

    VELMORA_EXPORT int clock_nanosleep (clockid_t clock, int flags, const struct timespec* duration, struct timespec* remaining)
    {
        using Fn = int (*) (clockid_t, int, const struct timespec*, struct timespec*);
        static std::atomic<Fn> real { nullptr };
        note (Kind::sleep, "clock_nanosleep");
        return RealtimeWatch::realSymbol (real, "clock_nanosleep") (clock, flags, duration, remaining);
    }

    VELMORA_EXPORT int usleep (useconds_t microseconds)
    {
        using Fn = int (*) (useconds_t);
        static std::atomic<Fn> real { nullptr };
        note (Kind::sleep, "usleep");
        return RealtimeWatch::realSymbol (real, "usleep") (microseconds);
    }

    VELMORA_EXPORT unsigned int sleep (unsigned int seconds)
    {
        using Fn = unsigned int (*) (unsigned int);
        static std::atomic<Fn> real { nullptr };
        note (Kind::sleep, "sleep");
        return RealtimeWatch::realSymbol (real, "sleep") (seconds);
    }

    //==============================================================================
    namespace
    {
        // The mode argument exists only with O_CREAT or O_TMPFILE; O_TMPFILE is compared as a
        // whole mask because it shares bits with O_DIRECTORY. Otherwise 0 is passed on and not
        // read.
        mode_t modeArgument (int flags, va_list args)
        {
            return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t) va_arg (args, int) : 0;
        }
    } // namespace

    VELMORA_EXPORT int open (const char* path, int flags, ...)
    {
        using Fn = int (*) (const char*, int, ...);
        static std::atomic<Fn> real { nullptr };
        va_list args;
        va_start (args, flags);
        const auto mode = modeArgument (flags, args);
        va_end (args);
        // The path is the detail, cut to 95 characters when stored.
        note (Kind::fileOpen, path);
        // The mode is always passed; the real open reads it only when the flags call for it.
        return RealtimeWatch::realSymbol (real, "open") (path, flags, mode);
    }

    VELMORA_EXPORT int open64 (const char* path, int flags, ...)
    {
        using Fn = int (*) (const char*, int, ...);
        static std::atomic<Fn> real { nullptr };
        va_list args;
        va_start (args, flags);
        const auto mode = modeArgument (flags, args);
        va_end (args);
        note (Kind::fileOpen, path);
        return RealtimeWatch::realSymbol (real, "open64") (path, flags, mode);
    }

    VELMORA_EXPORT int openat (int dir, const char* path, int flags, ...)
    {
        using Fn = int (*) (int, const char*, int, ...);
        static std::atomic<Fn> real { nullptr };
        va_list args;
        va_start (args, flags);
        const auto mode = modeArgument (flags, args);
        va_end (args);
        note (Kind::fileOpen, path);
        return RealtimeWatch::realSymbol (real, "openat") (dir, path, flags, mode);
    }

    VELMORA_EXPORT int openat64 (int dir, const char* path, int flags, ...)
    {
        using Fn = int (*) (int, const char*, int, ...);
        static std::atomic<Fn> real { nullptr };
        va_list args;
        va_start (args, flags);
        const auto mode = modeArgument (flags, args);
        va_end (args);
        note (Kind::fileOpen, path);
        return RealtimeWatch::realSymbol (real, "openat64") (dir, path, flags, mode);
    }

    VELMORA_EXPORT FILE* fopen (const char* path, const char* mode)
    {
        using Fn = FILE* (*) (const char*, const char*);
        static std::atomic<Fn> real { nullptr };
        note (Kind::fileOpen, path);
        return RealtimeWatch::realSymbol (real, "fopen") (path, mode);
    }

    VELMORA_EXPORT FILE* fopen64 (const char* path, const char* mode)
    {
        using Fn = FILE* (*) (const char*, const char*);
        static std::atomic<Fn> real { nullptr };
        note (Kind::fileOpen, path);
        return RealtimeWatch::realSymbol (real, "fopen64") (path, mode);
    }

    VELMORA_EXPORT ssize_t read (int fd, void* buffer, size_t size)
    {
        using Fn = ssize_t (*) (int, void*, size_t);
        static std::atomic<Fn> real { nullptr };
        // Uses enter/record/leave directly so fstat and snprintf run with insideHook set; the
        // detail lives on this stack frame.
        if (RealtimeWatch::enter())
        {
            char detail[64];
            std::snprintf (detail, sizeof detail, "read from a %s", RealtimeWatch::describeFd (fd));
            RealtimeWatch::record (Kind::fileAccess, detail);
            RealtimeWatch::leave();
        }
        return RealtimeWatch::realSymbol (real, "read") (fd, buffer, size);
    }

    VELMORA_EXPORT ssize_t write (int fd, const void* buffer, size_t size)
    {
        using Fn = ssize_t (*) (int, const void*, size_t);
        static std::atomic<Fn> real { nullptr };
        if (RealtimeWatch::enter())
        {
            char detail[64];
            std::snprintf (detail, sizeof detail, "write to a %s", RealtimeWatch::describeFd (fd));
            RealtimeWatch::record (Kind::fileAccess, detail);
            RealtimeWatch::leave();
        }
        return RealtimeWatch::realSymbol (real, "write") (fd, buffer, size);
    }

    VELMORA_EXPORT int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*start) (void*), void* argument)
    {
        using Fn = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);
        static std::atomic<Fn> real { nullptr };
        // Only the creation is counted; the new thread has its own depth of zero.
        note (Kind::threadCreate, "pthread_create");
        return RealtimeWatch::realSymbol (real, "pthread_create") (thread, attributes, start, argument);
    }
} // extern "C"

//==============================================================================
VELMORA_EXPORT void* operator new (size_t size)
{
    // Counted before allocating, so a failing request still counts.
    note (Kind::allocation, "operator new");
    // A zero size becomes 1, so each call returns a distinct non-null pointer; failure throws
    // bad_alloc.
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
VELMORA_EXPORT void* operator new[] (size_t size)
{
    note (Kind::allocation, "operator new[]");
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
VELMORA_EXPORT void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    note (Kind::allocation, "operator new");
    // The nothrow form returns null on failure instead of throwing.
    return __libc_malloc (size == 0 ? 1 : size);
}
VELMORA_EXPORT void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    note (Kind::allocation, "operator new[]");
    return __libc_malloc (size == 0 ? 1 : size);
}
VELMORA_EXPORT void* operator new (size_t size, std::align_val_t a)
{
    note (Kind::allocation, "aligned operator new");
    // The requested alignment goes to memalign; zero size again becomes 1.
    if (void* p = __libc_memalign ((size_t) a, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
VELMORA_EXPORT void* operator new[] (size_t size, std::align_val_t a)
{
    note (Kind::allocation, "aligned operator new[]");
    if (void* p = __libc_memalign ((size_t) a, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
VELMORA_EXPORT void* operator new (size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    note (Kind::allocation, "aligned operator new");
    return __libc_memalign ((size_t) a, size == 0 ? 1 : size);
}
VELMORA_EXPORT void* operator new[] (size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    note (Kind::allocation, "aligned operator new[]");
    return __libc_memalign ((size_t) a, size == 0 ? 1 : size);
}

namespace
{
// All twelve delete forms route here. Size and alignment are ignored since __libc_free needs
// neither, and null is forwarded without being counted.
inline void release (void* p) noexcept
{
    if (p != nullptr)
        note (Kind::deallocation, "operator delete");
    __libc_free (p);
}
} // namespace

VELMORA_EXPORT void operator delete (void* p) noexcept { release (p); }
VELMORA_EXPORT void operator delete[] (void* p) noexcept { release (p); }
VELMORA_EXPORT void operator delete (void* p, size_t) noexcept { release (p); }
VELMORA_EXPORT void operator delete[] (void* p, size_t) noexcept { release (p); }
VELMORA_EXPORT void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
VELMORA_EXPORT void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
VELMORA_EXPORT void operator delete (void* p, std::align_val_t) noexcept { release (p); }
VELMORA_EXPORT void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
VELMORA_EXPORT void operator delete (void* p, size_t, std::align_val_t) noexcept { release (p); }
VELMORA_EXPORT void operator delete[] (void* p, size_t, std::align_val_t) noexcept { release (p); }
VELMORA_EXPORT void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
VELMORA_EXPORT void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
#endif
