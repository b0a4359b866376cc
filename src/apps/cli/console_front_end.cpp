/*
 * Puts the engine's questions to a person on standard error and turns the typed line into the
 * answer code the engine takes. When the run is not interactive, each question goes to the base
 * class before anything is printed. The end of input counts as an answer too: it abandons the run,
 * skips all passwords, or calls end_run_ where a name is needed. quit_ is set by q or the end of
 * input at the overwrite question, and by the end of input at the new name.
 */
#include "apps/cli/console_front_end.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "apps/cli/console_output.h"
#include "platform/console.h"

namespace {

// Standard output is flushed first so that the prompt comes after the lines already written, and
// standard error last so that the prompt is visible before the read waits.
void ask(const char* prompt) {
    std::fflush(stdout);
    print_console_text(stderr, prompt);
    std::fflush(stderr);
}

}  // namespace

int ConsoleFrontEnd::ask_overwrite(const char* path, const CentralEntry& entry) {
    if (!interactive_) return FrontEnd::ask_overwrite(path, entry);
    for (;;) {
        char prompt[600];
        std::snprintf(prompt, sizeof prompt, "replace %s? [y]es, [n]o, [A]ll, [N]one, [r]ename, [q]uit: ", path);
        ask(prompt);
        char answer[16];
        if (!con::console_read_line(answer, sizeof answer, true)) answer[0] = 'q';
        // Case matters for n, N and A: n gives 'N' for this file, N gives 'V' for none at all, and
        // a small a is asked again, as an empty line is.
        switch (answer[0]) {
        case 'y': case 'Y': return 'Y';
        case 'n': return 'N';
        case 'A': return 'A';
        case 'N': return 'V';
        case 'r': case 'R': return 'R';
        case 'q': case 'Q': quit_ = true; return kAnswerAbandon;
        default: break;
        }
    }
}

int ConsoleFrontEnd::ask_new_name(const char* prompt, char* buffer, uint32_t capacity) {
    if (!interactive_) return FrontEnd::ask_new_name(prompt, buffer, capacity);
    ask(prompt);
    // The run asks again until it has a name, which no input will give any more.
    if (!con::console_read_line(buffer, capacity, true)) {
        quit_ = true;
        end_run_();
    }
    // An empty line gives 0, which tells the caller that there is no name yet.
    return buffer[0] ? 1 : 0;
}

int ConsoleFrontEnd::ask_last_disk() {
    if (!interactive_) return FrontEnd::ask_last_disk();
    ask("Insert the last disk of the set and press Enter (q to quit): ");
    char answer[16];
    if (!con::console_read_line(answer, sizeof answer, true) || answer[0] == 'q') return kAnswerAbandon;
    return kAnswerGoOn;
}

int ConsoleFrontEnd::ask_disk(int number) {
    if (!interactive_) return FrontEnd::ask_disk(number);
    char prompt[80];
    std::snprintf(prompt, sizeof prompt, "Insert disk %d and press Enter (q to quit): ", number);
    ask(prompt);
    char answer[16];
    if (!con::console_read_line(answer, sizeof answer, true) || answer[0] == 'q') return kAnswerAbandon;
    return kAnswerGoOn;
}

int ConsoleFrontEnd::ask_password(const char* member_name, char* buffer, uint32_t capacity) {
    if (!interactive_) return FrontEnd::ask_password(member_name, buffer, capacity);
    char prompt[600];
    std::snprintf(prompt, sizeof prompt, "%s is encrypted. Password (empty: skip, \"-\": skip all): ", member_name);
    for (;;) {
        ask(prompt);
        char typed[256];
        if (!con::console_read_line(typed, sizeof typed, false)) return kPasswordSkipAll;
        if (typed[0] == '\0') return kPasswordSkip;
        if (std::strcmp(typed, "-") == 0) return kPasswordSkipAll;
        // The run keeps a typed password in capacity bytes: a longer one cut short would
        // be another password, and the member would be "Incorrect" for no visible reason.
        if (std::strlen(typed) < capacity) {
            // The + 1 copies the terminator too, for which the test above has left room.
            std::memcpy(buffer, typed, std::strlen(typed) + 1);
            return kPasswordTry;
        }
        char refused[160];
        std::snprintf(refused, sizeof refused,
                      "a password typed here has at most %u bytes; give a longer one with -PASSWORD=",
                      static_cast<unsigned>(capacity - 1));
        ask(refused);
        std::fputc('\n', stderr);
    }
}
