#pragma once
// Console-output hooks. They do nothing in the self-extractor; a console front end
// installs its own to print usage, version lines, member data and progress echoes.
#include <cstddef>
#include <cstdint>

struct ConsoleHooks {
    void (*show_usage)() = nullptr;
    void (*console_print)(const char* line) = nullptr;
    // CONSOLE command: member data as it is decoded.
    void (*console_data)(const uint8_t* data, size_t length) = nullptr;
    // Progress echo while a member is processed: bytes done of the member's total.
    void (*progress_echo)(uint64_t done, uint64_t total) = nullptr;
};

void set_console_hooks(const ConsoleHooks& hooks);

void show_usage();
void console_print(const char* line);
void console_data(const uint8_t* data, size_t length);
void progress_echo(uint64_t done, uint64_t total);
