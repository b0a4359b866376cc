#include "engine/console_hooks.h"

namespace {

ConsoleHooks g_hooks;

}  // namespace

void set_console_hooks(const ConsoleHooks& hooks) { g_hooks = hooks; }

void show_usage() {
    if (g_hooks.show_usage) g_hooks.show_usage();
}

void console_print(const char* line) {
    if (g_hooks.console_print) g_hooks.console_print(line);
}

void console_data(const uint8_t* data, size_t length) {
    if (g_hooks.console_data) g_hooks.console_data(data, length);
}

void progress_echo(uint32_t done, uint32_t total) {
    if (g_hooks.progress_echo) g_hooks.progress_echo(done, total);
}
