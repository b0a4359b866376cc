// List files: text files whose lines are options and file specs.
#include "options/list_file.h"

#include <cstring>

#include "archive/archive_session.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "options/option_parser.h"
#include "options/option_settings.h"
#include "options/spec_lists.h"

namespace {

int g_open_list_files = 0;

struct OpenListFile {
    OpenListFile() { ++g_open_list_files; }
    ~OpenListFile() { --g_open_list_files; }
};

bool is_leading_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A PASSWORD option from a list file points into the line buffer, which the next line
// overwrites and which ends with the list file. Its password moves, whole, to a buffer
// of the line's size that lives as long as the program; the password prompt answers
// into the settings' own store and never writes here.
char g_list_password[kListLineSize];

void keep_password_from(const char* line) {
    OptionSettings& s = option_settings();
    auto at = reinterpret_cast<uintptr_t>(s.password_text);
    auto start = reinterpret_cast<uintptr_t>(line);
    if (!s.password_text || at < start || at >= start + kListLineSize) return;
    std::memmove(g_list_password, s.password_text, std::strlen(s.password_text) + 1);
    s.password_text = g_list_password;
}

}  // namespace

ListFileReader::~ListFileReader() {
    if (file_ != fs::kInvalidHandle) fs::fs_close(file_);
}

bool ListFileReader::open(const char* name) {
    file_ = fs::fs_open(name, fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, fs::kAttrNormal);
    position_ = end_ = 0;
    at_end_ = false;
    return file_ != fs::kInvalidHandle;
}

// A short read means the file has no more; a read that returns nothing ends it too.
bool ListFileReader::refill() {
    if (at_end_) return false;
    uint32_t got = 0;
    if (fs::fs_read(file_, buffer_, kListReadSize, &got) != 0) got = 0;
    if (got == 0) return false;
    if (got < kListReadSize) at_end_ = true;
    position_ = 0;
    end_ = got;
    return true;
}

uint32_t ListFileReader::read_list_line(char* line) {
    uint32_t length = 0;
    auto keep = [&](char c) {
        if (length < kListLineKept) line[length++] = c;
    };
    bool carriage_return = false;
    for (;;) {
        if (position_ == end_ && !refill()) break;
        char c = static_cast<char>(buffer_[position_++]);
        if (c == '\n') {
            carriage_return = false;
            break;
        }
        if (carriage_return) keep('\r');
        carriage_return = c == '\r';
        if (!carriage_return) keep(c);
    }
    // A carriage return that no line feed follows is an ordinary character.
    if (carriage_return) keep('\r');
    line[length] = '\0';
    return length;
}

// An empty line ends the list: the lines after it are not read. A line that begins
// with the list character is a file spec like any other, not a list file.
void read_list_file(const char* name, bool exclude) {
    if (g_open_list_files >= kMaxOpenListFiles) report_fatal(ErrorCode::ListFileOpenFailed, name);
    ListFileReader reader;
    if (!reader.open(name)) report_fatal(ErrorCode::ListFileOpenFailed, name);
    OpenListFile counted;
    char line[kListLineSize];
    while (reader.read_list_line(line) != 0) {
        char* p = line;
        while (is_leading_space(*p)) ++p;
        if (is_option_char(*p)) {
            apply_option_or_fail(p + 1);
            keep_password_from(line);
        } else if (exclude) {
            add_exclude_spec(archive_session()->specs(), p);
        } else {
            take_plain_string(p);
        }
    }
}
