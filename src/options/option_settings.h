#pragma once
// The settings record: every setting of the engine, filled in three layers (built-in
// defaults, the stored archiver settings, then the option list). The engine keeps the
// program's one record and hands it to the parts that read or change it.
//
// Fields whose names are capitalised carry the names under which the archiver stores
// them; the stored-settings reader copies up to 4 bytes straight into each, which is
// why every number and flag here is a 32-bit field.
#include <cstdint>
#include <memory>

#include "options/string_list.h"

using OwnedText = std::unique_ptr<char[]>;

// Values of `command`: the option code of the command option.
enum Command : int32_t {
    CommandExtract = 6,
    CommandTest = 9,
    CommandHelp = 10,
    CommandPrint = 12,
    CommandConsole = 13,
    CommandVersion = 21,
};

// Values of `extract_mode`.
enum ExtractMode : int32_t {
    ExtractAll = 0,
    ExtractFreshen = 1,
    ExtractUpdate = 2,
};

// Values of `Overwrite`.
enum OverwriteMode : int32_t {
    OverwriteAsk = 0,
    OverwriteNever = 1,
    OverwriteAlways = 2,
};

// Bits of `SelectDate`.
constexpr uint32_t kSelectAfter = 0x1;
constexpr uint32_t kSelectBefore = 0x2;

// Bits of `Mask`: a set bit drops that attribute when a file's attributes are restored.
constexpr uint32_t kMaskReadOnly = 0x1;
constexpr uint32_t kMaskHidden = 0x2;
constexpr uint32_t kMaskSystem = 0x4;

// The password prompt answers with at most 31 characters and a terminator.
constexpr int kPasswordSize = 32;
// The longest text describe_kept_attributes writes ("Read-Only, Hidden, System").
constexpr int kKeptAttributesTextSize = 26;

class OptionSettings {
public:
    // Sets alt_option_char to "/", the defaults, and clears include_given and
    // exclude_given (which reset_defaults leaves alone).
    OptionSettings();
    OptionSettings(const OptionSettings&) = delete;
    OptionSettings& operator=(const OptionSettings&) = delete;
    ~OptionSettings() = default;

    // The three operations, in this slot order.
    // Writes into text (kKeptAttributesTextSize characters) the names of the attributes
    // that mask keeps; returns text.
    virtual char* describe_kept_attributes(uint32_t mask, char* text);
    // Overlays the stored archiver settings; returns the registry's error code of
    // opening their key, or the result of closing it.
    virtual int32_t load_stored_settings();
    // Every field below to its default (except version_detail, page_lines,
    // include_given, exclude_given and alt_option_char); owned texts and lists released.
    virtual void reset_defaults();

    // Every field to zero and every owned text and list released, as at the end of the
    // program when start-up releases the archive session.
    void clear();

    // The storage the first password try reads and the password prompt answers into
    // (kPasswordSize writable bytes): password_text when there is one, else the record's
    // own buffer, empty, which password_text then points at.
    char* writable_password();

    // Defaults: reset_defaults. version_detail and page_lines start at 0 and are not reset.
    int32_t command{};
    int32_t Algorithm{};
    int32_t Comment{};
    int32_t Compression{};
    int32_t Attributes{};
    int32_t extract_mode{};
    int32_t Overwrite{};
    uint32_t Mask{};
    int32_t Path{};
    uint32_t SelectDate{};
    int32_t SortExtract{};
    int32_t SortView{};
    int32_t version_detail{};
    int32_t View{};
    int32_t ZipDate{};
    int32_t page_lines{};
    int32_t extended{};
    int32_t Header{};
    int32_t KeepDate{};
    int32_t More{};
    int32_t Move{};
    int32_t Newer{};
    int32_t exclude_given{};
    int32_t include_given{};
    int32_t Password{};
    int32_t Pause{};
    int32_t Recurse{};
    int32_t Span{};
    int32_t Volume{};
    int32_t dos_names{};
    char option_char{};
    char list_char{};
    char alt_option_char{};
    // Not owned: points at the PASSWORD value inside its option text, or at
    // password_store; null for none.
    char* password_text{};
    // "X:\" in a 260-character text; null for none.
    OwnedText volume_drive;
    StringList include_values;
    StringList exclude_values;
    OwnedText header_text;
    // The device or file that PRINT writes every member to; null for none.
    OwnedText print_device;
    // Selection dates: DOS date in the high 16 bits, 0 (midnight) in the low 16.
    uint32_t AfterDate{};
    uint32_t BeforeDate{};
    int32_t Spansize{};

    // Where password_text points when its option gave no writable storage of its own:
    // PASSWORD without a value, and PASSWORD from a list-file line (whose buffer does not
    // outlive the list file).
    char password_store[kPasswordSize] = {};
    // A PASSWORD value from a list-file line, kept whole after the line is gone.
    OwnedText list_password;
};
