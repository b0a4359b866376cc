#include "apps/sfx/switches.h"

#include <cstdio>
#include <cstring>

#include "engine/run_command.h"

// Short lines without columns: a message box wraps long ones and draws them in a
// proportional font.
const char kSwitchesUsage[] =
    "Switches (\"/\" or \"-\", any case):\n"
    "/silent or /s: no window at all, no questions\n"
    "/passive: the progress window only, no questions\n"
    "/dest=DIR: extract into DIR (made when missing)\n"
    "/overwrite: replace existing files\n"
    "/never: keep existing files (otherwise as configured;\n"
    "    \"ask\" keeps them with a warning)\n"
    "/test: test the members, write nothing\n"
    "/password-file=FILE: the password is its first line\n"
    "/log=FILE: append the member lines and messages\n"
    "/noactions: no program groups, extensions, program\n"
    "/run: run the configured program even when silent\n"
    "/threads=N: decode members on N threads (1: one)\n"
    "/? or /help: this text\n"
    "\n"
    "Exit status:\n"
    "0 done\n"
    "1 warnings (skipped or kept files)\n"
    "2 a member failed its check\n"
    "3-56 fatal error (the message's number)\n"
    "113, 121-126 damaged archive (number + 60)\n"
    "255 cancelled\n"
    "(the most severe when several apply)";

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Copies the next argument from p into out (at most kPathMax - 1 characters kept; a
// longer one sets *cut); returns where the argument ended, or null at the end of the line.
const char* next_argument(const char* p, char* out, bool* cut) {
    while (is_blank(*p)) ++p;
    if (!*p) return nullptr;
    size_t n = 0;
    bool quoted = false;
    auto put = [&](char c) {
        if (n + 1 < kPathMax)
            out[n++] = c;
        else
            *cut = true;
    };
    while (*p && (quoted || !is_blank(*p))) {
        size_t backslashes = 0;
        while (p[backslashes] == '\\') ++backslashes;
        if (p[backslashes] == '"') {
            for (size_t i = 0; i < backslashes / 2; ++i) put('\\');
            p += backslashes;
            if (backslashes % 2) {
                put('"');
            } else if (quoted && p[1] == '"') {
                put('"');
                ++p;
            } else {
                quoted = !quoted;
            }
            ++p;
        } else if (backslashes) {
            for (size_t i = 0; i < backslashes; ++i) put('\\');
            p += backslashes;
        } else {
            put(*p++);
        }
    }
    out[n] = '\0';
    return p;
}

// The program's name ends at its closing quote or the first blank; no escapes.
const char* skip_program_name(const char* p) {
    if (*p == '"') {
        const char* close = std::strchr(p + 1, '"');
        return close ? close + 1 : p + std::strlen(p);
    }
    while (*p && !is_blank(*p)) ++p;
    return p;
}

bool same(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        if (x != *b) return false;
    }
    return *a == *b;
}

}  // namespace

void command_program(const char* command, char* program) {
    bool cut = false;
    program[0] = '\0';
    next_argument(command, program, &cut);
}

void parse_switches(const char* line, SfxSwitches& s) {
    const char* p = skip_program_name(line ? line : "");
    char arg[kPathMax];
    // An argument cut to the buffer is never taken: a destination or log so shortened
    // would name another folder or file.
    bool cut = false;
    while ((p = next_argument(p, arg, &cut)) != nullptr) {
        s.any = true;
        // An empty argument ("") is no switch, and has no name after a first character.
        char* name = arg[0] ? arg + 1 : arg;
        char* value = std::strchr(name, '=');
        if (value) *value++ = '\0';
        // The switches with a value take it after "=" or as the next argument. An empty
        // value (a script's empty variable) is a missing one: "/dest=" must not extract
        // into the current directory.
        auto take = [&](char* into) {
            if (value) {
                std::snprintf(into, kPathMax, "%s", value);
                return into[0] != '\0';
            }
            const char* after = next_argument(p, into, &cut);
            if (!after) return false;
            p = after;
            return into[0] != '\0';
        };
        bool known = arg[0] == '/' || arg[0] == '-';
        bool plain = known && !value;
        if (!known) {
        } else if (plain && (same(name, "silent") || same(name, "s"))) {
            s.mode = SfxSwitches::Mode::Silent;
        } else if (plain && same(name, "passive")) {
            if (s.mode == SfxSwitches::Mode::Dialog) s.mode = SfxSwitches::Mode::Passive;
        } else if (plain && (same(name, "?") || same(name, "help"))) {
            s.help = true;
        } else if (plain && same(name, "overwrite")) {
            s.overwrite = 'A';
        } else if (plain && same(name, "never")) {
            s.overwrite = 'V';
        } else if (plain && same(name, "test")) {
            s.test = true;
        } else if (plain && same(name, "noactions")) {
            s.no_actions = true;
        } else if (plain && same(name, "run")) {
            s.run = true;
        } else if (same(name, "dest")) {
            known = take(s.dest);
        } else if (same(name, "password-file")) {
            known = take(s.password_file);
        } else if (same(name, "log")) {
            known = take(s.log);
        } else if (same(name, "threads")) {
            char count[kPathMax];
            known = take(count) && (s.threads = member_thread_count(count)) != 0;
        } else {
            known = false;
        }
        if (cut) known = false;
        if (!known && !s.unknown[0]) {
            if (value) value[-1] = '=';
            std::snprintf(s.unknown, sizeof s.unknown, "%s", arg);
        }
    }
}
