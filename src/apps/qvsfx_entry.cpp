// The self-extractor's entry point, in place of the C run-time's start-up object.
//
// The run-time's start-up code prepares what this program never uses: argc and argv
// with wildcard expansion, thread-local storage and its callbacks, the relocation of
// data imported from DLLs without an import declaration, a handler that turns processor
// exceptions into signals, and unwind tables for all of it: about 10 KB of the program.
// What the program needs of it is done here: the static constructors run (__main, which
// also registers the static destructors with atexit), WinMain gets the module handle,
// and its status ends the process through exit, which runs the atexit functions and
// flushes the C streams. The system's C run-time DLL initialises itself when it loads; the
// floating-point unit keeps the system's default precision (the program's only doubles
// are sums of byte counts, exact either way).
#include <windows.h>

#include <cstdlib>

extern "C" void __main();

// The run-time's start-up object also carried atexit, which for a program hands the
// function to the system run-time's exit list; exit runs that list, last in first.
extern "C" int atexit(void (*function)()) {
    return _onexit(reinterpret_cast<_onexit_t>(function)) ? 0 : -1;
}

extern "C" [[noreturn]] void qvsfx_entry() {
    __main();
    // WinMain reads the command line itself (GetCommandLineA) and opens its dialog as
    // the open-file dialog does: neither of the last two arguments is used.
    std::exit(WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOWDEFAULT));
}
