#pragma once

#include <dlfcn.h>

namespace Validate
{
/** Hosts install an X error handler (their toolkit does); JUCE only does so in its own
    applications. Without one, Xlib's default exits on the first harmless error, such as a
    property JUCE sets with an atom a server without a window manager lacks. Every program of
    ours that opens editors outside a JUCE application calls this first. */
inline void installXErrorHandler()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
    {
        using Handler = int (*) (void*, void*);
        if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
    }
}
} // namespace Validate
