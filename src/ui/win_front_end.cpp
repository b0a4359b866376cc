/*
 * Answers the engine's questions with modal dialogs and message boxes, and translates the buttons
 * into the answer codes of the FrontEnd interface. make_win_front_end keeps a pointer to the new
 * object, through which set_prompt_owner later names the window that owns the questions; without a
 * live object that call does nothing. The overwrite question and the plain password share the
 * buffer text_, so each replaces the other's content.
 */
#include "ui/win_front_end.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "archive/central_entry.h"
#include "engine/report.h"
#include "ui/message_box.h"
#include "ui/prompt_dialogs.h"
#include "ui/res_string.h"
#include "ui/resource_ids.h"
#include "ui/text_format.h"

namespace {

WinFrontEnd* g_front_end = nullptr;

// Copies at most capacity - 1 characters of source and terminates them.
void copy_limited(char* buffer, uint32_t capacity, const char* source) {
    // With a capacity of 0, capacity - 1 would wrap to 4294967295 and the copy would run past the
    // buffer.
    if (capacity == 0) return;
    size_t n = std::strlen(source);
    if (n > capacity - 1) n = capacity - 1;
    std::memcpy(buffer, source, n);
    buffer[n] = '\0';
}

// 13 for OK, 27 for Cancel or a closed box.
int ask_ok_cancel(HWND owner, const char* text) {
    return owned_message_box(owner, text, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK ? kAnswerGoOn : kAnswerAbandon;
}

}  // namespace

FrontEnd* make_win_front_end() {
    g_front_end = new (std::nothrow) WinFrontEnd;
    return g_front_end;
}

void set_prompt_owner(HWND owner) {
    if (g_front_end) g_front_end->set_owner(owner);
}

WinFrontEnd::~WinFrontEnd() {
    // The comparison keeps the pointer to a newer front end when an older one is destroyed.
    if (g_front_end == this) g_front_end = nullptr;
}

const char* WinFrontEnd::compose_overwrite_question(const char* path, const CentralEntry& entry) {
    ResString exists(IDS_FILE_EXISTS);
    ResString with_this_one(IDS_WITH_THIS_ONE);
    char size[28], date[12];
    WIN32_FIND_DATAA found;
    // The search yields the size and time of the existing file without opening it.
    HANDLE search = FindFirstFileA(path, &found);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        FILETIME local;
        WORD dos_date = 0, dos_time = 0;
        FileTimeToLocalFileTime(&found.ftLastWriteTime, &local);
        FileTimeToDosDateTime(&local, &dos_date, &dos_time);
        // Date in the high half and time in the low half, the same layout as entry.dos_stamp(), so
        // both files go through the same formatters.
        uint32_t stamp = static_cast<uint32_t>(dos_date) << 16 | dos_time;
        std::snprintf(text_, sizeof text_, exists, path, format_size(static_cast<uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow, size),
                      format_dos_date(stamp, date), format_dos_time(stamp));
    } else {
        // When the file's data cannot be read, the first part of the question is the bare path.
        std::snprintf(text_, sizeof text_, "%s", path);
    }
    size_t used = std::strlen(text_);
    uint32_t stamp = entry.dos_stamp();
    // The second part is appended within the space left. size, date and the static time text can
    // be reused, as their first contents are already in text_.
    std::snprintf(text_ + used, sizeof text_ - used, with_this_one, format_size(entry.uncompressed_size(), size),
                  format_dos_date(stamp, date), format_dos_time(stamp));
    return text_;
}

int WinFrontEnd::ask_overwrite(const char* path, const CentralEntry& entry) {
    // Esc and a dialog that could not be opened (-1) fall to the default and answer 'N'.
    switch (show_overwrite_dialog(owner_, compose_overwrite_question(path, entry))) {
    case IDC_OVERWRITE_YES: return 'Y';
    case IDC_OVERWRITE_EVERY: return 'A';
    case IDC_OVERWRITE_NONE: return 'V';
    default: return 'N';
    }
}

int WinFrontEnd::ask_last_disk() { return ask_ok_cancel(owner_, ResString(IDS_INSERT_LAST_DISK)); }

int WinFrontEnd::ask_disk(int number) {
    ResString format(IDS_INSERT_DISK);
    // The 32 spare characters hold the number, at most 11 characters for an int, and the
    // terminator.
    size_t size = std::strlen(format) + 32;
    std::unique_ptr<char[]> text(new (std::nothrow) char[size]);
    if (!text) report_out_of_memory();
    std::snprintf(text.get(), size, format, number);
    return ask_ok_cancel(owner_, text.get());
}

void WinFrontEnd::ask_password_plain(char* buffer, uint32_t capacity) {
    // Cleared first, so that any end but OK hands back an empty password instead of the text left
    // from an earlier question.
    text_[0] = '\0';
    if (run_password_dialog(owner_, nullptr) == IDC_PASSWORD_OK) copy_limited(text_, sizeof text_, password_store());
    copy_limited(buffer, capacity, text_);
}

int WinFrontEnd::ask_yes_no(const char* question) { return ask_owned_question(owner_, question) ? 1 : 0; }

int WinFrontEnd::ask_password(const char* member_name, char* buffer, uint32_t capacity) {
    // buffer is written only for OK; the skip answers leave it as it was.
    switch (run_password_dialog(owner_, member_name)) {
    case IDC_PASSWORD_OK: copy_limited(buffer, capacity, password_store()); return kPasswordTry;
    case IDC_PASSWORD_SKIP_ALL: return kPasswordSkipAll;
    default: return kPasswordSkip;
    }
}
