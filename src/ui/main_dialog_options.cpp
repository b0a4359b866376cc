// The options of the main dialog: the configuration's flags word to the controls and
// back, the enabled state of the controls while idle and while running, and the option
// list a run hands to the engine.
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/report.h"
#include "sfxconfig/sfx_config.h"
#include "ui/fixed_texts.h"
#include "ui/main_dialog.h"
#include "ui/resource_ids.h"
#include "engine/program_state.h"
#include "extract/archive_session.h"

namespace {

// The password entry's first password: a control character that nobody types into the
// password dialog, so that an archive's encrypted members always lead to the question.
constexpr char kPasswordPlaceholder = '\x7F';
constexpr char kPasswordKeyword[] = "-PASSWORD=";
// "-PASSWORD=" and the 32-character password area (31 characters and a terminator).
constexpr size_t kPasswordOptionSize = 44;
static_assert(sizeof kPasswordKeyword - 1 + 32 <= kPasswordOptionSize);

char g_password_option[kPasswordOptionSize];
// The parser may keep pointers into the option texts for the whole run, so they are
// writable program-lifetime arrays.
char g_directories[] = "-DIRECTORIES";
char g_test[] = "-TEST";
char g_overwrite[] = "-OVERWRITE";
char g_never[] = "-NEVER";

// Appends tail to the template text of control id, within capacity characters. A check
// box takes "&" for the mark of its access key, so each "&" of tail (a group "Tools &
// Games", a command "a.exe & b.exe") is doubled to be shown as it is.
void append_to_label(HWND window, int id, const char* tail, int capacity) {
    char text[512];
    int n = GetDlgItemTextA(window, id, text, capacity);
    for (; *tail && n + 1 + (*tail == '&') < capacity; ++tail) {
        if (*tail == '&') text[n++] = '&';
        text[n++] = *tail;
    }
    text[n] = '\0';
    SetDlgItemTextA(window, id, text);
}

void check(HWND window, int id, bool on) { CheckDlgButton(window, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool checked(HWND window, int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }
void enable(HWND window, int id, bool on) { EnableWindow(GetDlgItem(window, id), on); }
void show(HWND window, int id, bool on) { ShowWindow(GetDlgItem(window, id), on ? SW_SHOW : SW_HIDE); }

// The check boxes that mirror one bit of the flags word each.
struct FlagControl {
    int id;
    uint16_t flag;
};
constexpr FlagControl kFlagControls[] = {
    {IDC_RECREATE_DIRS, SFX_RECREATE_DIRS},   {IDC_RUN_AFTER, SFX_RUN_AFTER},
    {IDC_CREATE_GROUPS, SFX_CREATE_GROUPS},   {IDC_REGISTER_EXTENSIONS, SFX_REGISTER_EXTENSIONS},
    {IDC_DISPLAY_MESSAGES, SFX_DISPLAY_MESSAGES},
};

}  // namespace

void init_option_controls(HWND window) {
    SfxConfig& config = sfx_config();
    if (const char* command = config.run_after_command()) append_to_label(window, IDC_RUN_AFTER, command, 512);
    if (config.extension_list())
        append_to_label(window, IDC_REGISTER_EXTENSIONS, format_extension_list(config), 256);
    // The groups text is split into fields; the first holds the group names.
    if (const char* groups = config.program_groups()) append_to_label(window, IDC_CREATE_GROUPS, groups, 256);
    uint16_t flags = config.flags();
    uint16_t overwrite = flags & (SFX_OVERWRITE_ALWAYS | SFX_OVERWRITE_NEVER);
    int radio = overwrite == SFX_OVERWRITE_ALWAYS  ? IDC_OVERWRITE_ALWAYS
                : overwrite == SFX_OVERWRITE_NEVER ? IDC_OVERWRITE_NEVER
                                                   : IDC_OVERWRITE_PROMPT;
    CheckRadioButton(window, IDC_OVERWRITE_PROMPT, IDC_OVERWRITE_NEVER, radio);
    for (const FlagControl& c : kFlagControls) check(window, c.id, flags & c.flag);
}

void read_option_controls(HWND window) {
    SfxConfig& config = sfx_config();
    uint16_t flags = config.flags() & ~(SFX_OVERWRITE_ALWAYS | SFX_OVERWRITE_NEVER);
    if (checked(window, IDC_OVERWRITE_ALWAYS)) flags |= SFX_OVERWRITE_ALWAYS;
    if (checked(window, IDC_OVERWRITE_NEVER)) flags |= SFX_OVERWRITE_NEVER;
    for (const FlagControl& c : kFlagControls) flags = checked(window, c.id) ? flags | c.flag : flags & ~c.flag;
    config.set_flags(flags);
}

void set_idle_controls(HWND window, bool idle) {
    static constexpr int kIdleOnly[] = {IDC_DESTINATION,      IDC_DIRECTORY_LIST,   IDC_DRIVE_LIST,
                                        IDC_EXTRACT,          IDC_TEST,             IDC_ABOUT,
                                        IDC_INFORMATION,      IDC_DISPLAY_MESSAGES, IDC_OVERWRITE_PROMPT,
                                        IDC_OVERWRITE_ALWAYS, IDC_OVERWRITE_NEVER};
    static constexpr int kRunningOnly[] = {IDC_EXTRACTED_LABEL, IDC_WARNINGS_LABEL, IDC_EXTRACTED, IDC_WARNINGS};
    const SfxConfig& config = sfx_config();
    for (int id : kIdleOnly) enable(window, id, idle);
    enable(window, IDC_RECREATE_DIRS, idle && config.archive_has_directories(archive_session()));
    enable(window, IDC_CREATE_GROUPS, idle && config.program_groups());
    enable(window, IDC_REGISTER_EXTENSIONS, idle && config.extension_list());
    enable(window, IDC_RUN_AFTER, idle && config.run_after_command());
    for (int id : kRunningOnly) enable(window, id, !idle);
}

void show_idle_line(HWND window, bool idle) {
    show(window, IDC_PROGRESS_LABEL, !idle);
    show(window, IDC_PROGRESS_NAME, !idle);
    show(window, IDC_PROGRESS_MARK, !idle);
    if (idle) SetDlgItemTextA(window, IDC_IDLE_LINE, idle_line_text());
    show(window, IDC_IDLE_LINE, idle);
}

const char* format_extension_list(SfxConfig& config) {
    constexpr size_t kDisplaySize = 261;
    char* text = new (std::nothrow) char[kDisplaySize];
    if (!text) report_out_of_memory();
    text[0] = '\0';
    size_t used = 0;
    // Fields come in pairs, one pair per extension; the first names it behind a
    // two-character marker.
    const char* field = config.extension_list();
    for (bool first = true; field && *field; first = false) {
        const char* second = field + std::strlen(field) + 1;
        size_t skip = std::strlen(field) < 2 ? std::strlen(field) : 2;
        int n = std::snprintf(text + used, kDisplaySize - used, "%s%s", first ? "" : ";", field + skip);
        used = std::strlen(text);
        if (n < 0 || used + 1 >= kDisplaySize || !*second) break;
        field = second + std::strlen(second) + 1;
    }
    config.extension_display.reset(text);
    return text;
}

char* password_option() {
    std::memset(g_password_option, 0, sizeof g_password_option);
    std::memcpy(g_password_option, kPasswordKeyword, sizeof kPasswordKeyword - 1);
    g_password_option[sizeof kPasswordKeyword - 1] = kPasswordPlaceholder;
    return g_password_option;
}

void build_option_list(uint16_t flags, bool test, char* list[4]) {
    int n = 0;
    if (flags & SFX_RECREATE_DIRS) list[n++] = g_directories;
    if (test)
        list[n++] = g_test;
    else if (flags & SFX_OVERWRITE_ALWAYS)
        list[n++] = g_overwrite;
    else if (flags & SFX_OVERWRITE_NEVER)
        list[n++] = g_never;
    list[n++] = password_option();
    list[n] = nullptr;
}
