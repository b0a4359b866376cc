#pragma once
// The option keyword table and the abbreviation-aware matching of keywords and values.
// Keywords and value words are stored in upper case; an option or value may be any
// leading part of one that selects it alone, in any ASCII case.
#include <cstddef>
#include <cstdint>

#include "common/fault.h"

struct OptionContext;

// A handler's result: kOptionTaken when the option was taken; else the number to report
// with the option text as its argument; or kOptionFault when the handler met a fault
// with an argument of its own (an ambiguous value, a list file's fault, no memory),
// which it left in the context's fault.
constexpr ErrorCode kOptionTaken{};
constexpr ErrorCode kOptionFault = static_cast<ErrorCode>(-1);

// A handler receives what the options act on, the whole option text after the option
// character (unchanged, so PASSWORD can point into it) and its row's option code.
using OptionHandler = ErrorCode (*)(OptionContext& context, char* text, uint16_t code);

struct OptionEntry {
    const char* keyword;
    uint16_t code;
    OptionHandler handler;
};

// Option codes. A keyword that begins with "-" is the negated form of its option.
enum OptionCode : uint16_t {
    OptExtract = 6,
    OptTest = 9,
    OptHelp = 10,
    OptPrint = 12,
    OptConsole = 13,
    OptVersion = 21,
    OptAfter = 23,
    OptBefore = 25,
    OptDirectories = 28,
    OptDosName = 29,
    OptExclude = 30,
    OptExtended = 31,
    OptHeader = 34,
    OptInclude = 37,
    OptListChar = 39,
    OptMask = 41,
    OptMore = 44,
    OptNever = 47,
    OptOptionChar = 49,
    OptOverwrite = 50,
    OptWarning = 51,
    OptPassword = 52,
    OptVolume = 66,
    OptZipDate = 70,
    OptNotAfter = 71,
    OptNotBefore = 72,
    OptNotDirectories = 74,
    OptNotExtended = 76,
    OptNotHeader = 78,
    OptNotMore = 81,
    OptNotNever = 83,
    OptNotOverwrite = 85,
    OptNotPassword = 86,
    OptNotWarning = 87,
    OptNotVolume = 90,
    OptNotZipDate = 91,
};

// The 36 rows, in the order they are searched.
extern const OptionEntry kOptionTable[];
extern const size_t kOptionTableSize;

struct KeywordMatch {
    enum Result { NotFound, Unique, Ambiguous } result;
    const OptionEntry* entry;  // the row when Unique
};

// The row whose keyword the option's part before "=" or "," is a leading part of.
KeywordMatch match_keyword(const char* text);

// One row of a value table: a word and the number it stands for.
struct OptionValue {
    const char* word;
    int32_t number;
};

struct ValueTable {
    const OptionValue* rows;
    size_t count;
};

extern const ValueTable kExtractModeValues;
extern const ValueTable kVersionValues;
extern const ValueTable kExtendedValues;
extern const ValueTable kAttributeValues;
extern const ValueTable kVolumeValues;
extern const ValueTable kZipDateValues;
extern const ValueTable kDirectoryValues;

// Looks value up in table; true with *number set when found. A value that selects more
// than one word is not found and sets *ambiguous (ErrorCode 5 for the caller to report,
// with the value as its argument).
bool match_value(const char* value, const ValueTable& table, int32_t* number, bool* ambiguous = nullptr);
