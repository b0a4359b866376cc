#pragma once
// The option list and list files: each string is an option (after the option
// character), a list file (after the list character), or the archive name or a file
// spec. Every step returns success or the fault to report; the engine reports it.
#include <cstdint>

#include "common/fault.h"

class OptionSettings;
class ZipReader;
struct SpecLists;

// What the options act on: the settings record, the archive that the first plain string
// names, and the include and exclude lists. open_list_files counts the list files being
// read, one inside another. The context lives until a fault it returned is reported.
struct OptionContext {
    OptionContext(OptionSettings& settings, ZipReader& archive, SpecLists& specs)
        : settings(settings), archive(archive), specs(specs) {}

    OptionSettings& settings;
    ZipReader& archive;
    SpecLists& specs;
    int open_list_files = 0;
    // The fault an option handler met (see kOptionFault).
    Fault fault;
    // The argument of a fault met while a list file was read: its line and name do not
    // outlive the reading.
    char kept_argument[512] = {};

    // fault with its argument copied into kept_argument (when it is not there already).
    Fault keep(const Fault& fault);
};

// list: strings ended by a null pointer. They must stay alive and unchanged for the
// whole run: password_text points into the PASSWORD option's text, and the password
// prompt writes the typed password there, so that option's text needs 32 writable
// characters after its "=". Without an archive name for a command that needs one:
// ErrorCode 26, shown with the usage text.
Fault parse_options(OptionContext& context, char* const* list);
// Reads list file name: its option lines are applied, its other lines become exclude
// file specs (exclude true) or the archive name or include file specs.
Fault read_list_file(OptionContext& context, const char* name, bool exclude);
// text is the option without its option character; the fault carries the option text
// (for ErrorCode 5, the value).
Fault apply_option(OptionContext& context, char* text);
// True when c is the option character or the alternative one ("/"). The stored settings
// may make the option or the list character NUL; the end of a string is never either,
// or an empty string (or a line of blanks) would be read as an option or a list file's
// name from the bytes behind its end.
bool is_option_char(const OptionSettings& settings, char c);
// True when c is the list character; never for the end of a string, as above.
bool is_list_char(const OptionSettings& settings, char c);
// Every command except HELP and VERSION works on an archive.
bool command_needs_archive(int32_t command);

// A plain string names the archive when it has none yet and is an include file spec
// otherwise.
Fault take_plain_string(OptionContext& context, const char* text);

// A list file named inside a list file is read while the outer one stays open, each
// with a reader of its own; this many may be open at once, so that a list file that
// names itself ends with ErrorCode 41 rather than exhausting the stack.
constexpr int kMaxOpenListFiles = 8;
