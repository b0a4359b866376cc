#pragma once
// The self-extractor's command-line switches. Without any, the program shows its dialog
// exactly as it always did; with them it can run from a script or a deployment tool.
// A switch starts with "/" or "-", is matched without regard to case, and takes its
// value after "=" or as the next argument (/dest DIR and /dest=DIR alike).
#include "common/paths.h"

struct SfxSwitches {
    enum class Mode { Dialog, Silent, Passive };
    Mode mode = Mode::Dialog;
    // The command line held at least one argument.
    bool any = false;
    bool help = false;
    bool test = false;
    bool no_actions = false;
    bool run = false;
    // 0: the configured policy; 'A': /overwrite; 'V': /never.
    char overwrite = 0;
    // /threads=N: threads that decode members (1 to 999); 0: one per processor.
    unsigned threads = 0;
    char dest[kPathMax] = {};
    char password_file[kPathMax] = {};
    char log[kPathMax] = {};
    // The first argument that is no switch of this program, as given; empty when none.
    char unknown[kPathMax] = {};
};

// Splits the program's command line (program name first) as Windows programs do:
// blanks separate arguments, double quotes group them, backslashes before a quote
// escape it. Fills switches; an argument not understood goes to switches.unknown.
void parse_switches(const char* command_line, SfxSwitches& switches);

// The program that a command line starts, without its quotes, into program (kPathMax
// bytes); empty when the line is blank.
void command_program(const char* command, char* program);

// The switches and exit statuses, as /? shows them.
extern const char kSwitchesUsage[];
