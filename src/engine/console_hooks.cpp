/*
 * Forwards console output to the hooks held in the program state; each is read at every call, so a
 * new set applies at once and a null one is skipped.
 */
#include "engine/console_hooks.h"

#include "engine/program_state.h"

void set_console_hooks(const ConsoleHooks& hooks) { program().console = hooks; }

void show_usage() {
    if (auto hook = program().console.show_usage) hook();
}

void console_print(const char* line) {
    if (auto hook = program().console.console_print) hook(line);
}

void console_data(const uint8_t* data, size_t length) {
    if (auto hook = program().console.console_data) hook(data, length);
}

void progress_echo(uint64_t done, uint64_t total) {
    if (auto hook = program().console.progress_echo) hook(done, total);
}
