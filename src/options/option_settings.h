#pragma once
// Stand-in settings record until the option parser arrives: only the fields that
// command dispatch reads.
#include <cstdint>

enum Command : int {
    CommandExtract = 6,
    CommandTest = 9,
    CommandHelp = 10,
    CommandPrint = 12,
    CommandConsole = 13,
    CommandVersion = 21,
};

struct OptionSettings {
    int command = CommandExtract;
    // String lists: NUL-terminated strings followed by an empty one; null when none.
    const char* include_values = nullptr;
    const char* exclude_values = nullptr;
    char list_char = '@';
};

OptionSettings& option_settings();
