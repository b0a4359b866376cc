// The sequence after a run: the summary of how it went, then the program groups, the
// extensions and the program, as the configuration offers and the user left checked.
// With warnings each action is confirmed by a question that carries the summary.
#include <cstdio>
#include <cstring>

#include "actions/actions.h"
#include "actions/placeholder.h"
#include "sfxconfig/sfx_config.h"

namespace {

constexpr int kSummarySize = 512;

// The summary: empty without warnings, else the warning count in the run's format.
void compose_summary(ActionHost& host, char* out, int warnings, bool test) {
    out[0] = '\0';
    if (warnings != 0)
        std::snprintf(out, kSummarySize, host.text(test ? IDS_TEST_WARNINGS : IDS_EXTRACTION_WARNINGS).get(), warnings);
}

// The summary, then the question's string and the configured text, cut at 511 characters.
void compose_question(ActionHost& host, char* out, int warnings, uint32_t question, const char* text) {
    compose_summary(host, out, warnings, false);
    size_t n = std::strlen(out);
    std::snprintf(out + n, kSummarySize - n, "%s%s", host.text(question).get(), text ? text : "");
}

// With warnings the action is asked for; without, it runs unasked.
bool confirmed(ActionHost& host, int warnings, uint32_t question, const char* text) {
    if (warnings == 0) return true;
    char composed[kSummarySize];
    compose_question(host, composed, warnings, question, text);
    return host.ask(composed);
}

}  // namespace

void run_post_extraction(const ActionInputs& in, ActionHost& host) {
    const SfxConfig& config = in.config;
    int warnings = in.warnings;
    bool test = in.test;
    uint16_t flags = config.flags();
    bool display = flags & SFX_DISPLAY_MESSAGES;

    if (warnings == 0 && (test || display)) host.show(host.text(test ? IDS_TEST_OK : IDS_EXTRACTION_DONE).get());
    char summary[kSummarySize];
    compose_summary(host, summary, warnings, test);
    if (warnings != 0 && test) host.show(summary);
    if (test) return;

    if (host.allowed() && (flags & SFX_CREATE_GROUPS) &&
        confirmed(host, warnings, IDS_GROUPS_QUESTION, config.program_groups()))
        create_program_groups(config, destination_for_actions(in.destination), host);
    if (host.allowed() && (flags & SFX_REGISTER_EXTENSIONS) &&
        confirmed(host, warnings, IDS_EXTENSIONS_QUESTION, in.extension_display))
        register_extensions(config, destination_for_actions(in.destination), host);
    if (host.allowed() && (flags & SFX_RUN_AFTER) &&
        confirmed(host, warnings, IDS_RUN_QUESTION, config.run_after_command()))
        run_configured_program(config, destination_for_actions(in.destination), host);

    bool any_action = flags & (SFX_RUN_AFTER | SFX_CREATE_GROUPS | SFX_REGISTER_EXTENSIONS);
    if (warnings != 0 && display && (!host.allowed() || !any_action)) host.show(summary);
}

const char* destination_for_actions(char* destination) {
    static char shared[MAX_PATH + 2];
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(destination, MAX_PATH, full, nullptr);
    if (n != 0 && n < MAX_PATH) std::memcpy(destination, full, n + 1);
    DWORD s = GetShortPathNameA(destination, shared, sizeof shared);
    if (s == 0 || s >= sizeof shared) std::snprintf(shared, sizeof shared, "%s", destination);
    size_t len = std::strlen(shared);
    if (len == 0 || shared[len - 1] != '\\') {
        if (len + 1 < sizeof shared) {
            shared[len] = '\\';
            shared[len + 1] = '\0';
        }
    }
    return shared;
}

void run_configured_program(const SfxConfig& config, const char* destination, ActionHost& host) {
    const char* configured = config.run_after_command();
    if (!configured) return;
    // "%0" stands for the destination, as in the group and extension texts.
    std::unique_ptr<char[]> command = replace_placeholder(configured, destination, "%0");
    UINT result = WinExec(command.get(), SW_SHOWNORMAL);
    if (result >= 32) return;
    // Codes without a text of their own show "Unknown Error.".
    std::unique_ptr<char[]> text = host.text(IDS_START_FAILED_BASE + result);
    if (!text[0]) text = host.text(IDS_START_UNKNOWN);
    host.show_error(text.get(), command.get());
}
