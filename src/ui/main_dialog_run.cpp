// Extract and Test: the destination, made on request, then one run of the engine and the
// actions after it. The dialog closes after its run.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/run_command.h"
#include "platform/fs.h"
#include "sfxconfig/sfx_config.h"
#include "ui/main_dialog.h"
#include "ui/main_dialog_state.h"
#include "ui/message_box.h"
#include "ui/dialog_action_host.h"
#include "ui/res_string.h"
#include "ui/resource_ids.h"
#include "ui/win_front_end.h"
#include "engine/program_state.h"

namespace {

// A string-table format with one text filled in; the texts are at most 255 characters.
void compose(char* out, size_t size, uint32_t format_id, const char* argument) {
    std::snprintf(out, size, ResString(format_id), argument);
}

// The actions after the run, with what the run left: the warning count the dialog
// shows, the configuration and the destination the user chose.
void run_actions_after(HWND window, bool test) {
    char count_text[16] = {};
    GetDlgItemTextA(window, IDC_WARNINGS, count_text, sizeof count_text);
    SfxConfig& config = sfx_config();
    ActionInputs inputs{config, format_extension_list(config), destination(), std::atoi(count_text), test};
    DialogActionHost host(window);
    run_post_extraction(inputs, host);
}

}  // namespace

char* read_destination(HWND window, char* buffer, int capacity) {
    char text[fs::kPathMax];
    GetDlgItemTextA(window, IDC_DESTINATION, text, sizeof text);
    size_t n = std::strlen(text);
    if (n > 1 && text[n - 1] == '\\' && text[n - 2] != ':') text[n - 1] = '\0';
    char* file_part = nullptr;
    DWORD full = GetFullPathNameA(text, capacity, buffer, &file_part);
    if (full == 0 || full >= static_cast<DWORD>(capacity)) std::snprintf(buffer, capacity, "%s", text);
    SetDlgItemTextA(window, IDC_DESTINATION, buffer);
    return buffer;
}

bool confirm_create_directory(HWND window, const char* path) {
    char question[kResStringCapacity + fs::kPathMax];
    compose(question, sizeof question, IDS_CREATE_DIR, path);
    return ask_owned_question(window, question);
}

bool create_directory_path(char* path) {
    size_t length = std::strlen(path);
    bool had_separator = length > 0 && path[length - 1] == '\\';
    if (had_separator) path[length - 1] = '\0';
    CreateDirectoryA(path, nullptr);
    // Each directory from the top down; a root ("\" at the start, "X:\") is passed over.
    for (char* p = path; *p; ++p) {
        if (*p != '\\' || p == path || p[-1] == ':') continue;
        *p = '\0';
        CreateDirectoryA(path, nullptr);
        if (!SetCurrentDirectoryA(path) && !CreateDirectoryA(path, nullptr)) return false;
        *p = '\\';
    }
    CreateDirectoryA(path, nullptr);
    bool made = SetCurrentDirectoryA(path);
    if (had_separator) path[length - 1] = '\\';
    return made;
}

void show_create_directory_error(HWND window, const char* path) {
    char text[kResStringCapacity + fs::kPathMax];
    std::snprintf(text, sizeof text, "%s%s", ResString(IDS_CANNOT_CREATE_DIR).text(), path);
    show_owned_message(window, text);
}

bool confirm_exit(HWND window) { return ask_owned_question(window, ResString(IDS_EXIT_QUESTION)); }

void start_run(HWND window, bool test) {
    read_option_controls(window);
    static char* list[4];
    build_option_list(sfx_config().flags(), test, list);
    set_idle_controls(window, false);
    show_idle_line(window, false);
    if (test) {
        EnableWindow(GetDlgItem(window, IDC_EXTRACTED_LABEL), FALSE);
        EnableWindow(GetDlgItem(window, IDC_EXTRACTED), FALSE);
    }
    SendMessageA(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window, IDC_CANCEL)), TRUE);
    set_prompt_owner(window);
    parse_option_list(list);
    dialog_state::engine_running = true;
    run_command();
    dialog_state::engine_running = false;
    run_actions_after(window, test);
    set_main_window(nullptr);
    EndDialog(window, IDOK);
}
