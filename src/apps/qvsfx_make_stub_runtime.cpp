// Linked into the default stub only (with --wrap=__cxa_demangle). The run-time's default
// terminate handler demangles the name of an uncaught exception's type before it aborts,
// and its demangler alone is 36 KB of a static Windows program, too much for a program
// whose configuration block must start within its first 300,000 bytes. The product
// throws no exceptions; should the run-time ever terminate, it prints the name as it
// is stored instead.
#include <cstddef>

extern "C" char* __wrap___cxa_demangle(const char*, char*, size_t*, int* status) {
    if (status) *status = -2;  // "not a valid mangled name"
    return nullptr;
}
