// List files: text files whose lines are options and file specs.
#include "options/list_file.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "options/option_parser.h"
#include "options/option_settings.h"
#include "options/spec_lists.h"

namespace {

// Counts a list file as open while it is read.
struct OpenListFile {
    explicit OpenListFile(int& count) : count_(count) { ++count_; }
    ~OpenListFile() { --count_; }
    int& count_;
};

bool is_leading_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A PASSWORD option from a list file points into the line buffer, which the next line
// overwrites and which ends with the list file. Its password moves, whole, to a copy
// the settings own (the command line takes 40 characters, a line up to 250); the
// password prompt answers into the settings' own store and never writes there.
// False when the copy cannot be made.
bool keep_password_from(OptionSettings& s, const char* line) {
    auto at = reinterpret_cast<uintptr_t>(s.password_text);
    auto start = reinterpret_cast<uintptr_t>(line);
    if (!s.password_text || at < start || at >= start + kListLineSize) return true;
    size_t size = std::strlen(s.password_text) + 1;
    OwnedText copy(new (std::nothrow) char[size]);
    if (!copy) return false;
    std::memcpy(copy.get(), s.password_text, size);
    s.list_password = std::move(copy);
    s.password_text = s.list_password.get();
    return true;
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
Fault OptionContext::keep(const Fault& fault) {
    if (!fault || fault.argument() == kept_argument) return fault;
    std::snprintf(kept_argument, sizeof kept_argument, "%s", fault.argument());
    return fault.with_argument(kept_argument);
}

Fault read_list_file(OptionContext& context, const char* name, bool exclude) {
    if (context.open_list_files >= kMaxOpenListFiles) return context.keep(Fault(ErrorCode::ListFileOpenFailed, name));
    ListFileReader reader;
    if (!reader.open(name)) return context.keep(Fault(ErrorCode::ListFileOpenFailed, name));
    OpenListFile counted(context.open_list_files);
    char line[kListLineSize];
    while (reader.read_list_line(line) != 0) {
        char* p = line;
        while (is_leading_space(*p)) ++p;
        Fault fault;
        if (is_option_char(context.settings, *p)) {
            fault = apply_option(context, p + 1);
            if (!fault && !keep_password_from(context.settings, line)) fault = Fault(ErrorCode::OutOfMemory);
        } else if (exclude) {
            if (!add_exclude_spec(context.specs, p)) fault = Fault(ErrorCode::OutOfMemory);
        } else {
            fault = take_plain_string(context, p);
        }
        if (fault) return context.keep(fault);
    }
    return Fault();
}
