/*
 * Counts heap allocations made on a thread while an AllocationGuard is alive there. It replaces
 * the C allocation functions and the global operator new and delete with versions that note the
 * call and then forward to glibc's __libc_ entry points. The counter and nesting depth are
 * thread_local, so allocations on other threads never count. A guard records the counter when
 * built, and count() returns the growth since then; nested guards share one counter, and frees are
 * never counted. Setting the tracing environment variable prints a backtrace to stderr for the
 * first two counted allocations on a thread.
 */
#include "tests/support/AllocationGuard.h"

#include <cstddef>
#include <cstdlib>
#include <execinfo.h>
#include <new>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
// A depth instead of a flag, so nested guards keep counting until the outermost one ends.
thread_local int guardDepth = 0;
thread_local long allocationCount = 0;

// Marked maybe_unused because sanitizer builds define none of the hooks that call it.
[[maybe_unused]] inline void noteAllocation() noexcept
{
    if (guardDepth > 0)
    {
        ++allocationCount;
        // Only allocations 1 and 2 are traced, so a busy section does not flood stderr;
        // backtrace_symbols_fd writes straight to descriptor 2 without building an allocated
        // string array.
        if (std::getenv ("VELMORA_TRACE_ALLOCATIONS") != nullptr && allocationCount < 3)
        {
            void* frames[32];
            const int n = backtrace (frames, 32);
            backtrace_symbols_fd (frames, n, 2);
        }
    }
}
} // namespace

// count() compares against this thread's counter, so a guard must be read on the thread that
// created it.
AllocationGuard::AllocationGuard() : startCount (allocationCount) { ++guardDepth; }
AllocationGuard::~AllocationGuard() { --guardDepth; }
long AllocationGuard::count() const { return allocationCount - startCount; }

// Sanitizer builds bring their own allocator; the guard is then a no-op. GCC names them with
// macros, clang 14 only through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELMORA_NO_ALLOCATION_HOOKS 1
#endif
#endif
#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__) && ! defined(VELMORA_NO_ALLOCATION_HOOKS)
// These definitions replace the C library's for the whole program, and forwarding to the __libc_
// names keeps them from calling themselves.
extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t n, size_t size)
    {
        noteAllocation();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        // aligned_alloc forwards to the same memalign entry that memalign uses.
        return __libc_memalign (alignment, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        noteAllocation();
        *out = __libc_memalign (alignment, size);
        return *out != nullptr ? 0 : 12;
    }

    // Frees are forwarded without being counted; the guard counts allocations only.
    void free (void* p) { __libc_free (p); }
}

void* operator new (size_t size)
{
    noteAllocation();
    // A zero-size request asks for one byte so each call returns a distinct non-null pointer, and
    // failure throws bad_alloc instead of returning null.
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// The array forms forward to the single forms, so each allocation is counted once.
void* operator new[] (size_t size) { return operator new (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t& t) noexcept { return operator new (size, t); }
void* operator new (size_t size, std::align_val_t a)
{
    noteAllocation();
    if (void* p = __libc_memalign ((size_t) a, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t size, std::align_val_t a) { return operator new (size, a); }
// Every delete form ignores size and alignment and frees directly.
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }
#endif
