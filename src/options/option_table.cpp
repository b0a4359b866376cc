// The keyword table, the value tables, and matching against them.
#include "options/option_table.h"

#include "options/option_handlers.h"

const OptionEntry kOptionTable[] = {
    {"AFTER", OptAfter, handle_date_selection},
    {"-AFTER", OptNotAfter, handle_date_selection},
    {"BEFORE", OptBefore, handle_date_selection},
    {"-BEFORE", OptNotBefore, handle_date_selection},
    {"CONSOLE", OptConsole, handle_command},
    {"DIRECTORIES", OptDirectories, handle_directories},
    {"-DIRECTORIES", OptNotDirectories, handle_directories},
    {"DOSNAME", OptDosName, handle_dos_name},
    {"EXCLUDE", OptExclude, handle_include_exclude},
    {"EXTENDED", OptExtended, handle_extended},
    {"-EXTENDED", OptNotExtended, handle_extended},
    {"EXTRACT", OptExtract, handle_extract_or_test},
    {"HEADER", OptHeader, handle_header},
    {"-HEADER", OptNotHeader, handle_header},
    {"HELP", OptHelp, handle_command},
    {"INCLUDE", OptInclude, handle_include_exclude},
    {"LISTCHAR", OptListChar, handle_option_chars},
    {"MASK", OptMask, handle_mask},
    {"MORE", OptMore, handle_more},
    {"-MORE", OptNotMore, handle_more},
    {"NEVER", OptNever, handle_overwrite_mode},
    {"-NEVER", OptNotNever, handle_overwrite_mode},
    {"OPTIONCHAR", OptOptionChar, handle_option_chars},
    {"OVERWRITE", OptOverwrite, handle_overwrite_mode},
    {"-OVERWRITE", OptNotOverwrite, handle_overwrite_mode},
    {"PASSWORD", OptPassword, handle_password},
    {"-PASSWORD", OptNotPassword, handle_password},
    {"PRINT", OptPrint, handle_print},
    {"TEST", OptTest, handle_extract_or_test},
    {"VERSION", OptVersion, handle_version},
    {"VOLUME", OptVolume, handle_volume},
    {"-VOLUME", OptNotVolume, handle_volume},
    {"WARNING", OptWarning, handle_warning_pause},
    {"-WARNING", OptNotWarning, handle_warning_pause},
    {"ZIPDATE", OptZipDate, handle_zipdate},
    {"-ZIPDATE", OptNotZipDate, handle_zipdate},
};
const size_t kOptionTableSize = sizeof kOptionTable / sizeof kOptionTable[0];

namespace {

constexpr OptionValue kExtractModeRows[] = {{"ALL", 0}, {"FRESHEN", 1}, {"UPDATE", 2}};
constexpr OptionValue kVersionRows[] = {{"MAJOR", 0}, {"MINOR", 1}, {"STEP", 2}};
constexpr OptionValue kExtendedRows[] = {{"NONE", 1}, {"SKIP", 0}};
// A negative number keeps its attribute (it is ANDed into Mask and clears one bit);
// zero or more drops attributes (it is ORed in).
constexpr OptionValue kAttributeRows[] = {
    {"HIDDEN", -3},   {"+HIDDEN", -3},   {"-HIDDEN", 2},    {"SYSTEM", -5},    {"+SYSTEM", -5},
    {"-SYSTEM", 4},   {"READONLY", -2},  {"+READONLY", -2}, {"-READONLY", 1},  {"NONE", 7},
};
constexpr OptionValue kVolumeRows[] = {{"NONE", 0}, {"CURRENT", 1}};
constexpr OptionValue kZipDateRows[] = {{"NONE", 0}, {"NEWEST", 3}, {"OLDEST", 2}, {"RETAIN", 1}};

template <size_t N>
constexpr ValueTable table_of(const OptionValue (&rows)[N]) {
    return {rows, N};
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Keywords and values begin with an ASCII letter or digit, "-" or "+".
bool may_begin_word(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '+';
}

// A keyword or value ends at the end of the option, at its "=" or at a ",".
bool ends_word(char c) { return c == '\0' || c == '=' || c == ','; }

}  // namespace

const ValueTable kExtractModeValues = table_of(kExtractModeRows);
const ValueTable kVersionValues = table_of(kVersionRows);
const ValueTable kExtendedValues = table_of(kExtendedRows);
const ValueTable kAttributeValues = table_of(kAttributeRows);
const ValueTable kVolumeValues = table_of(kVolumeRows);
const ValueTable kZipDateValues = table_of(kZipDateRows);
const ValueTable kDirectoryValues = {nullptr, 0};

// The option is compared in place, ignoring ASCII case, rather than through a
// fixed-size upper-case copy: an option of any length can neither overflow a buffer
// nor have its keyword part cut.
KeywordMatch match_keyword(const char* text) {
    KeywordMatch match{KeywordMatch::NotFound, nullptr};
    if (!may_begin_word(text[0])) return match;
    size_t best = 0;
    for (size_t i = 0; i < kOptionTableSize; ++i) {
        const char* keyword = kOptionTable[i].keyword;
        size_t n = 0;
        while (keyword[n] && upper(text[n]) == keyword[n]) ++n;
        if (n == 0 || !ends_word(text[n])) continue;
        if (n > best) {
            best = n;
            match = {KeywordMatch::Unique, &kOptionTable[i]};
        } else if (n == best) {
            match.result = KeywordMatch::Ambiguous;
        }
    }
    if (match.result == KeywordMatch::Ambiguous) match.entry = nullptr;
    return match;
}

// Each row that agrees with the characters matched so far either extends the match
// (and becomes the result, as the only hit) or differs at the next character (another
// hit). More than one hit at the end means the value selects several words.
bool match_value(const char* value, const ValueTable& table, int32_t* number, bool* ambiguous) {
    if (ambiguous) *ambiguous = false;
    if (!may_begin_word(value[0])) return false;
    size_t k = 0;
    int hits = 0;
    const OptionValue* result = nullptr;
    for (size_t i = 0; i < table.count; ++i) {
        const char* word = table.rows[i].word;
        if (upper(value[0]) != word[0]) continue;
        size_t same = 0;
        while (same < k && upper(value[same]) == word[same]) ++same;
        if (same < k) continue;
        if (upper(value[k]) != word[k]) {
            ++hits;
            continue;
        }
        while (word[k] && upper(value[k]) == word[k]) ++k;
        result = &table.rows[i];
        hits = 1;
    }
    if (hits == 0 || !result) return false;
    if (hits > 1) {
        if (ambiguous) *ambiguous = true;
        return false;
    }
    if (!ends_word(value[k])) return false;
    *number = result->number;
    return true;
}
