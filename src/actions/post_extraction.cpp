// The sequence after a run: the summary of how it went, then the program groups, the
// extensions and the program, as the configuration offers and the user left checked.
// With warnings each action is confirmed by a question that carries the summary.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actions/actions.h"
#include "sfxconfig/sfx_config.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/post_extraction.h"
#include "ui/res_string.h"
#include "ui/resource_ids.h"

namespace {

constexpr int kSummarySize = 512;

// The summary: empty without warnings, else the warning count in the run's format.
void compose_summary(char* out, int warnings, bool test) {
    out[0] = '\0';
    if (warnings != 0)
        std::snprintf(out, kSummarySize, ResString(test ? IDS_TEST_WARNINGS : IDS_EXTRACTION_WARNINGS), warnings);
}

// The summary, then the question's string and the configured text, cut at 511 characters.
void compose_question(char* out, int warnings, uint32_t question, const char* text) {
    compose_summary(out, warnings, false);
    size_t n = std::strlen(out);
    std::snprintf(out + n, kSummarySize - n, "%s%s", static_cast<const char*>(ResString(question)), text ? text : "");
}

// With warnings the action is asked for; without, it runs unasked.
bool confirmed(HWND window, int warnings, uint32_t question, const char* text) {
    if (warnings == 0) return true;
    char composed[kSummarySize];
    compose_question(composed, warnings, question, text);
    return ask_owned_question(window, composed);
}

}  // namespace

void run_post_extraction(HWND window, bool test) {
    char count_text[16] = {};
    GetDlgItemTextA(window, IDC_WARNINGS, count_text, sizeof count_text);
    int warnings = std::atoi(count_text);
    SfxConfig& config = sfx_config();
    uint16_t flags = config.flags();
    bool display = flags & SFX_DISPLAY_MESSAGES;

    if (warnings == 0 && (test || display)) show_message(ResString(test ? IDS_TEST_OK : IDS_EXTRACTION_DONE));
    char summary[kSummarySize];
    compose_summary(summary, warnings, test);
    if (warnings != 0 && test) show_message(summary);
    if (test) return;

    if (actions_allowed() && (flags & SFX_CREATE_GROUPS) &&
        confirmed(window, warnings, IDS_GROUPS_QUESTION, config.program_groups()))
        create_program_groups(destination_for_actions());
    if (actions_allowed() && (flags & SFX_REGISTER_EXTENSIONS) &&
        confirmed(window, warnings, IDS_EXTENSIONS_QUESTION, format_extension_list(config)))
        register_extensions(destination_for_actions());
    if (actions_allowed() && (flags & SFX_RUN_AFTER) &&
        confirmed(window, warnings, IDS_RUN_QUESTION, config.run_after_command()))
        run_configured_program(window);

    bool any_action = flags & (SFX_RUN_AFTER | SFX_CREATE_GROUPS | SFX_REGISTER_EXTENSIONS);
    if (warnings != 0 && display && (!actions_allowed() || !any_action)) show_message(summary);
}

const char* destination_for_actions() {
    static char shared[MAX_PATH + 2];
    char* destination = main_destination();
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

void run_configured_program(HWND window) {
    const char* command = sfx_config().run_after_command();
    if (!command) return;
    UINT result = WinExec(command, SW_SHOWNORMAL);
    if (result >= 32) return;
    // Codes without a text of their own show "Unknown Error.".
    std::unique_ptr<char[]> text = load_res_string(IDS_START_FAILED_BASE + result);
    if (!text[0]) text = load_res_string(IDS_START_UNKNOWN);
    MessageBoxA(window, text.get(), command, MB_ICONSTOP | MB_OK);
}
