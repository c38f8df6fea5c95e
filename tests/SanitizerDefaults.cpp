// The sanitizers' settings, built into every program of a sanitizer build so
// that the game, the tests and the soak all run the same way, however started.

// Halt at the first report, with a stack.
extern "C" const char* __asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// Leaks in the system's own libraries that the game cannot free, so that
// LeakSanitizer speaks only of the game's code. libX11's input method copies
// the values that SDL's X11 driver sets when it creates its input context
// (XCreateIC), and destroying the context does not free them: 16 bytes in 2
// blocks, once per run, only with a real X display. The same leak is listed
// for valgrind in valgrind.supp. SDL 1.2's compatibility library leaves
// SDL 2's and D-Bus's start-up allocations behind at exit (about 1.5 KB in a
// real X window), some of them through the sanitizers' own runtime.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\nleak:libSDL2-2.0.so\nleak:libdbus-1.so\nleak:libubsan.so\n";
}
