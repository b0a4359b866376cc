#include "apps/sfx/unattended.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "actions/actions.h"
#include "actions/placeholder.h"
#include "apps/sfx/report_lines.h"
#include "engine/console_hooks.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "engine/run_command.h"
#include "extract/front_end.h"
#include "platform/fs.h"
#include "sfxconfig/sfx_config.h"
#include "ui/main_dialog.h"
#include "ui/main_dialog_state.h"
#include "ui/message_box.h"
#include "ui/res_string.h"
#include "ui/resource_ids.h"

namespace {

class UnattendedFrontEnd final : public FrontEnd {
public:
    int ask_overwrite(const char* path, const CentralEntry&) override {
        report_warning(WarningCode::KeptExisting, path);
        return 'N';
    }
};

// Texts, messages and questions of the actions after extraction: messages become lines,
// every configured action runs.
class UnattendedActionHost final : public ActionHost {
public:
    std::unique_ptr<char[]> text(uint32_t id) override { return load_res_string(id); }
    void show(const char* text) override { report_line(text, false); }
    bool ask(const char*) override { return true; }
    void show_error(const char* text, const char* title) override {
        char line[kResStringCapacity + kPathMax + 4];
        std::snprintf(line, sizeof line, "%s: %s", title, text);
        report_line(line);
    }
    bool allowed() override { return true; }
    void pump() override { pump_messages(nullptr); }
};

// The /passive window's side of the events: what the main dialog shows of a run.
class ProgressWindow final : public EventSink {
public:
    HWND window = nullptr;
    intptr_t send(uint32_t event, uintptr_t wparam, intptr_t lparam) override {
        if (window) on_progress_event(window, event, wparam, lparam);
        return 0;
    }
};

INT_PTR CALLBACK progress_proc(HWND window, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    centre_on_desktop(window);
    set_main_title(window);
    return TRUE;
}

char g_bootstrap_folder[kPathMax];

void expand(const char* text, char* out) {
    DWORD n = ExpandEnvironmentStringsA(text, out, kPathMax);
    if (n == 0 || n > kPathMax) report_fatal(ErrorCode::CannotOpenForWrite, text);
}

// Leaves any folder of the run for the temporary directory.
void enter_temp_directory() {
    char temp[kPathMax];
    if (GetTempPathA(sizeof temp, temp) != 0) SetCurrentDirectoryA(temp);
}

// A fresh folder under the temporary directory: the system's unique temporary name,
// made a folder.
void make_fresh_folder(char* out) {
    char temp[kPathMax];
    if (GetTempPathA(sizeof temp, temp) == 0 || GetTempFileNameA(temp, "QVS", 0, out) == 0)
        report_fatal(ErrorCode::CannotOpenForWrite, temp);
    fs::fs_delete(out);
    if (!CreateDirectoryA(out, nullptr)) report_fatal(ErrorCode::CannotOpenForWrite, out);
}

void remove_tree(const char* folder) {
    char pattern[kPathMax];
    std::snprintf(pattern, sizeof pattern, "%s\\*", folder);
    fs::FileInfo found;
    fs::Handle search = fs::fs_find_first(pattern, &found);
    if (search != fs::kInvalidHandle) {
        do {
            if (!std::strcmp(found.name, ".") || !std::strcmp(found.name, "..")) continue;
            char path[kPathMax];
            std::snprintf(path, sizeof path, "%s\\%s", folder, found.name);
            fs::fs_set_attributes(path, fs::kAttrNormal);
            if (found.attributes & fs::kAttrDirectory)
                remove_tree(path);
            else
                fs::fs_delete(path);
        } while (fs::fs_find_next(search, &found) == 0);
        fs::fs_find_close(search);
    }
    RemoveDirectoryA(folder);
}

// Makes the destination (a full path) and enters it; a destination that cannot be made
// is a fatal error.
void enter_destination(char* dest) {
    for (char* p = dest; *p; ++p)
        if (*p == '/') *p = '\\';
    char full[kPathMax];
    DWORD n = GetFullPathNameA(dest, kPathMax, full, nullptr);
    if (n != 0 && n < kPathMax) std::memcpy(dest, full, n + 1);
    if (SetCurrentDirectoryA(dest)) return;
    char made[kPathMax];
    std::memcpy(made, dest, kPathMax);
    if (!create_directory_path(made)) report_fatal(ErrorCode::CannotOpenForWrite, dest);
}

// The destination when /dest gives none: the configured one (without a drive, taken
// under the temporary directory, as the dialog takes it), else the current directory.
void default_destination(char* dest) {
    if (const char* configured = sfx_config().default_directory()) {
        if (configured[1] != ':' && configured[0] != '\\') enter_temp_directory();
        std::snprintf(dest, kPathMax, "%s", configured);
        return;
    }
    if (GetCurrentDirectoryA(kPathMax, dest) == 0) std::snprintf(dest, kPathMax, ".");
}

// The password option's text after "=" (kPasswordSize bytes): the first line of the file.
void read_password_file(const char* file, char* password) {
    HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) report_fatal(ErrorCode::ListFileOpenFailed, file);
    DWORD got = 0;
    ReadFile(h, password, kPasswordSize - 1, &got, nullptr);
    CloseHandle(h);
    password[got] = '\0';
    password[std::strcspn(password, "\r\n")] = '\0';
}

void show_line(const char* text) { report_line(text); }

// A verified authenticity record as lines, where the dialog shows a box or the details
// viewer: the code, the owner, the details when there are any.
void show_authentic_lines(const char* code, const char* owner, const char* details) {
    char line[kResStringCapacity + 8];
    std::snprintf(line, sizeof line, ResString(IDS_AUTHENTIC_TITLE), code);
    report_line(line, false);
    report_line(owner, false);
    if (*details) report_line(details, false);
}

// Extraction (or test) into dest, then the actions unless told otherwise; the run's
// status.
int extract_unattended(const SfxSwitches& s, char* dest, bool actions) {
    SfxConfig& config = sfx_config();
    if (!s.test) {
        enter_destination(dest);
        std::snprintf(destination(), kPathMax, "%s", dest);
    }
    uint16_t flags = static_cast<uint16_t>(config.flags() & ~SFX_DISPLAY_MESSAGES);
    if (s.overwrite)
        flags = static_cast<uint16_t>((flags & ~(SFX_OVERWRITE_ALWAYS | SFX_OVERWRITE_NEVER)) |
                                      (s.overwrite == 'A' ? SFX_OVERWRITE_ALWAYS : SFX_OVERWRITE_NEVER));
    // Without SFX_DISPLAY_MESSAGES from here on: the progress window shows the dialog's
    // events, and with the bit each warning would wait in a message box for someone.
    config.set_flags(flags);
    static char* list[4];
    build_option_list(flags, s.test, list);
    if (s.password_file[0]) {
        // The password entry comes last.
        int last = 0;
        while (list[last + 1]) ++last;
        read_password_file(s.password_file, std::strchr(list[last], '=') + 1);
    }
    parse_option_list(list);
    set_member_threads(s.threads);

    ProgressWindow progress;
    if (s.mode != SfxSwitches::Mode::Silent) {
        progress.window = CreateDialogParamA(static_cast<HINSTANCE>(program_instance()),
                                             MAKEINTRESOURCEA(IDD_PROGRESS), nullptr, progress_proc, 0);
        pump_messages(progress.window);
    }
    // A long member sends no events for a while: the window is kept answering after
    // each write.
    static HWND progress_window;
    progress_window = progress.window;
    ConsoleHooks hooks;
    if (progress_window) hooks.progress_echo = [](uint64_t, uint64_t) { pump_messages(progress_window); };
    set_console_hooks(hooks);
    ReportedLines lines(&progress);
    set_event_sink(&lines);
    dialog_state::test_mode = s.test;
    run_command();
    lines.finish();
    set_event_sink(nullptr);
    if (progress.window) DestroyWindow(progress.window);

    int status = run_status();
    if (status >= kStatusCheckFailed) return status;
    if (!actions) flags &= static_cast<uint16_t>(~(SFX_CREATE_GROUPS | SFX_REGISTER_EXTENSIONS));
    // The loaded block never presets the program (its bit is cleared at load): it runs
    // when one is configured, except with /silent, which needs /run for it.
    flags &= static_cast<uint16_t>(~SFX_RUN_AFTER);
    if (actions && (s.mode != SfxSwitches::Mode::Silent || s.run)) flags |= SFX_RUN_AFTER;
    config.set_flags(flags);
    UnattendedActionHost host;
    ActionInputs inputs{config, format_extension_list(config), destination(), status, s.test};
    run_post_extraction(inputs, host);
    return status;
}

}  // namespace

void start_unattended_reporting(const SfxSwitches& s) {
    set_message_display(show_line);
    set_authentic_display(show_authentic_lines);
    if (!open_report_lines(s.log)) report_fatal(ErrorCode::CannotOpenForWrite, s.log);
}

FrontEnd* make_unattended_front_end() { return new (std::nothrow) UnattendedFrontEnd; }

int show_switches_usage(const SfxSwitches& s) {
    open_report_lines("");
    char text[2048 + 2 * kPathMax];
    int status = 0;
    const char* shown = kSwitchesUsage;
    if (s.unknown[0]) {
        std::snprintf(text, sizeof text, "%s %s\n\n%s", message_text(ErrorCode::UnknownOption), s.unknown,
                      kSwitchesUsage);
        status = static_cast<int>(ErrorCode::UnknownOption);
        shown = text;
    }
    report_line(shown, status != 0);
    if (s.mode != SfxSwitches::Mode::Silent)
        MessageBoxA(nullptr, shown, message_caption(nullptr), status ? MB_ICONEXCLAMATION | MB_OK : MB_OK);
    return status;
}

int run_unattended(const SfxSwitches& s) {
    expand_configured_destination();
    char dest[kPathMax];
    if (s.dest[0])
        expand(s.dest, dest);
    else
        default_destination(dest);
    int status = extract_unattended(s, dest, !s.no_actions);
    close_report_lines();
    return status;
}

void remove_bootstrap_folder() {
    if (!g_bootstrap_folder[0]) return;
    enter_temp_directory();
    remove_tree(g_bootstrap_folder);
    g_bootstrap_folder[0] = '\0';
}

int run_bootstrapper(const SfxSwitches& given) {
    SfxSwitches s = given;
    if (s.mode == SfxSwitches::Mode::Dialog) s.mode = SfxSwitches::Mode::Passive;
    s.test = false;
    if (!s.any) open_report_lines("");
    char dest[kPathMax];
    make_fresh_folder(dest);
    std::memcpy(g_bootstrap_folder, dest, kPathMax);
    int status = extract_unattended(s, dest, false);
    const char* configured = sfx_config().run_after_command();
    if (status < kStatusCheckFailed && configured) {
        std::unique_ptr<char[]> command = replace_placeholder(configured, destination_for_actions(destination()), "%0");
        // A program that the folder holds is started from there: CreateProcess looks beside
        // the running program first, and would start the self-extractor itself again when
        // both are called setup.exe.
        char program[kPathMax];
        command_program(command.get(), program);
        char found[kPathMax];
        const char* application =
            SearchPathA(destination(), program, ".exe", kPathMax, found, nullptr) ? found : nullptr;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (CreateProcessA(application, command.get(), nullptr, nullptr, TRUE, 0, nullptr, destination(), &startup,
                           &process)) {
            WaitForSingleObject(process.hProcess, INFINITE);
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            status = static_cast<int>(code);
        } else {
            char line[kPathMax + 16];
            std::snprintf(line, sizeof line, "can't run: %s", command.get());
            report_line(line);
            status = kStatusWarnings;
        }
    }
    remove_bootstrap_folder();
    close_report_lines();
    return status;
}

void expand_configured_destination() {
    SfxConfig& config = sfx_config();
    const char* configured = config.default_directory();
    if (!configured || !std::strchr(configured, '%')) return;
    char expanded[kPathMax];
    expand(configured, expanded);
    config.set_item_text(sfxblock::kItemDirectory, expanded);
}
