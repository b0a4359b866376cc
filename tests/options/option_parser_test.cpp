// The option keyword table, keyword and value matching, every handler, and the fatal
// outcome of every bad option (by exit status and message text).
#include "options_fixture.h"

#include <cstring>

#include "engine/console_hooks.h"
#include "options/option_table.h"
#include "options/selection_date.h"

namespace {

using test::OptionsTest;
using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// The stored table: keyword, code and the shortest abbreviation that selects it alone.
struct Row {
    // A leading minus belongs to the keyword itself. On an option list "--D" is therefore the
    // option character followed by "-D", which selects "-DIRECTORIES".
    const char* keyword;
    // For the rows that choose a command, this is also the number left in the command setting: 6
    // for EXTRACT, 9 for TEST, 21 for VERSION.
    uint16_t code;
    // Must be the true minimum, because the test also tries it with its last character removed and
    // expects that not to select the row.
    const char* shortest;
};

// Rows are compared with the stored table by index, so a new keyword has to go in at the same
// position here. It can also lengthen its neighbours' abbreviations: HEADER and HELP share "HE",
// so they need "HEA" and "HEL".
constexpr Row kRows[] = {
    {"AFTER", 23, "A"},        {"-AFTER", 71, "-A"},      {"BEFORE", 25, "B"},      {"-BEFORE", 72, "-B"},
    {"CONSOLE", 13, "C"},      {"DIRECTORIES", 28, "DI"}, {"-DIRECTORIES", 74, "-D"}, {"DOSNAME", 29, "DO"},
    {"EXCLUDE", 30, "EXC"},    {"EXTENDED", 31, "EXTE"},  {"-EXTENDED", 76, "-E"},  {"EXTRACT", 6, "EXTR"},
    {"HEADER", 34, "HEA"},     {"-HEADER", 78, "-H"},     {"HELP", 10, "HEL"},      {"INCLUDE", 37, "I"},
    {"LISTCHAR", 39, "L"},     {"MASK", 41, "MA"},        {"MORE", 44, "MO"},       {"-MORE", 81, "-M"},
    {"NEVER", 47, "N"},        {"-NEVER", 83, "-N"},      {"OPTIONCHAR", 49, "OP"}, {"OVERWRITE", 50, "OV"},
    {"-OVERWRITE", 85, "-O"},  {"PASSWORD", 52, "PA"},    {"-PASSWORD", 86, "-P"},  {"PRINT", 12, "PR"},
    {"TEST", 9, "T"},          {"VERSION", 21, "VE"},     {"VOLUME", 66, "VO"},     {"-VOLUME", 90, "-V"},
    {"WARNING", 51, "W"},      {"-WARNING", 87, "-W"},    {"ZIPDATE", 70, "Z"},     {"-ZIPDATE", 91, "-Z"},
};

TEST(KeywordTable, RowsInStoredOrderAndTheirShortestAbbreviations) {
    // Stops the test on a size mismatch, since the loop below indexes kRows up to the size of the
    // stored table.
    ASSERT_EQ(kOptionTableSize, std::size(kRows));
    for (size_t i = 0; i < kOptionTableSize; ++i) {
        const Row& row = kRows[i];
        EXPECT_STREQ(kOptionTable[i].keyword, row.keyword);
        EXPECT_EQ(kOptionTable[i].code, row.code) << row.keyword;
        // The "=x" form is tried on each row, even those whose option takes no value. Matching
        // looks only at the part before the equals sign and leaves judging the value to the
        // option's handler.
        for (std::string text : {std::string(row.shortest), std::string(row.keyword), std::string(row.shortest) + "=x"}) {
            KeywordMatch m = match_keyword(text.c_str());
            ASSERT_EQ(m.result, KeywordMatch::Unique) << text;
            // Compares addresses, so the match has to point into the stored table itself and not
            // at an equal copy.
            EXPECT_EQ(m.entry, &kOptionTable[i]) << text;
        }
        // One character less selects another row, several rows or none.
        std::string shorter(row.shortest, std::strlen(row.shortest) - 1);
        KeywordMatch m = match_keyword(shorter.c_str());
        // Only a unique match on this same row is a failure. "A" shortens to the empty string,
        // which is not found, while "DI" shortens to "D", which DIRECTORIES and DOSNAME share.
        EXPECT_FALSE(m.result == KeywordMatch::Unique && m.entry == &kOptionTable[i]) << shorter;
    }
}

struct KeywordCase {
    std::string text;
    KeywordMatch::Result result;
    // A null pointer here skips the check of the entry.
    const char* keyword;  // for Unique
};

class Keywords : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(Keywords, Match) {
    const KeywordCase& c = GetParam();
    KeywordMatch m = match_keyword(c.text.c_str());
    // Has to stop the test on a wrong result, because the entry is dereferenced below for the
    // cases that expect a unique match.
    ASSERT_EQ(m.result, c.result) << c.text;
    if (c.keyword) {
        EXPECT_STREQ(m.entry->keyword, c.keyword);
    }
}

// Letter case is ignored, and a comma ends the keyword just as an equals sign does, so "MA,x" is
// MASK. An empty keyword part is not found, although it is formally a prefix of every row, whereas
// a lone "-" is ambiguous among the minus rows. Text longer than the keyword, as in "TESTS", does
// not match it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keywords,
    ::testing::Values(KeywordCase{"t", KeywordMatch::Unique, "TEST"}, KeywordCase{"T", KeywordMatch::Unique, "TEST"},
                      KeywordCase{"tEsT", KeywordMatch::Unique, "TEST"},
                      KeywordCase{"D", KeywordMatch::Ambiguous, nullptr},
                      KeywordCase{"-D", KeywordMatch::Unique, "-DIRECTORIES"},
                      KeywordCase{"EXT", KeywordMatch::Ambiguous, nullptr},
                      KeywordCase{"EX", KeywordMatch::Ambiguous, nullptr},
                      KeywordCase{"", KeywordMatch::NotFound, nullptr},
                      KeywordCase{"=x", KeywordMatch::NotFound, nullptr},
                      KeywordCase{"+X", KeywordMatch::NotFound, nullptr},
                      KeywordCase{"TESTS", KeywordMatch::NotFound, nullptr},
                      KeywordCase{"MA,x", KeywordMatch::Unique, "MASK"},
                      KeywordCase{"-", KeywordMatch::Ambiguous, nullptr},
                      // Longer than any work copy of the keyword: the part before "="
                      // still decides, and nothing after it is looked at.
                      KeywordCase{"TEST=" + std::string(300, 'x'), KeywordMatch::Unique, "TEST"},
                      KeywordCase{"TEST" + std::string(300, 'x'), KeywordMatch::NotFound, nullptr},
                      KeywordCase{std::string(78, 'I') + "=x", KeywordMatch::NotFound, nullptr}));

struct ValueCase {
    const ValueTable* table;
    const char* value;
    bool found;
    int32_t number;
};

class Values : public ::testing::TestWithParam<ValueCase> {};

TEST_P(Values, Match) {
    const ValueCase& c = GetParam();
    // A start value that no case expects, so a match that reports success without storing a number
    // fails the comparison below.
    int32_t number = 12345;
    ASSERT_EQ(match_value(c.value, *c.table, &number), c.found) << c.value;
    // The number is checked only after a match; what it holds after a failed one is left open.
    if (c.found) {
        EXPECT_EQ(number, c.number) << c.value;
    }
}

// For an attribute, the minus form yields its bit and the plain or plus form the complement of
// that bit: "-h" gives 2 and "H" gives ~2, which is -3. Matching stops at a comma, so "H,-s"
// yields the number for H alone. An ambiguous value such as "N" for the zip date has no case here,
// because it ends the process with status 5; the fatal cases below cover it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Values,
    ::testing::Values(ValueCase{&kZipDateValues, "NE", true, 3}, ValueCase{&kZipDateValues, "no", true, 0},
                      ValueCase{&kZipDateValues, "NONE", true, 0}, ValueCase{&kZipDateValues, "o", true, 2},
                      ValueCase{&kZipDateValues, "RETAIN", true, 1}, ValueCase{&kZipDateValues, "NONEX", false, 0},
                      ValueCase{&kZipDateValues, "X", false, 0}, ValueCase{&kZipDateValues, "", false, 0},
                      ValueCase{&kZipDateValues, "=N", false, 0},
                      ValueCase{&kAttributeValues, "H", true, -3}, ValueCase{&kAttributeValues, "+h", true, -3},
                      ValueCase{&kAttributeValues, "-h", true, 2}, ValueCase{&kAttributeValues, "-S", true, 4},
                      ValueCase{&kAttributeValues, "r", true, -2}, ValueCase{&kAttributeValues, "-READONLY", true, 1},
                      ValueCase{&kAttributeValues, "N", true, 7}, ValueCase{&kAttributeValues, "H,-s", true, -3},
                      ValueCase{&kExtractModeValues, "F,X", true, 1}, ValueCase{&kExtractModeValues, "up", true, 2},
                      ValueCase{&kExtractModeValues, "FRESHENX", false, 0},
                      ValueCase{&kVersionValues, "MI", true, 1}, ValueCase{&kVolumeValues, "CUR", true, 1},
                      ValueCase{&kExtendedValues, "s", true, 0}, ValueCase{&kDirectoryValues, "YES", false, 0}));

// Options that are taken, with the number field they set.
struct NumberCase {
    // Parsed as one list in this order, so a case can show how a later option changes what an
    // earlier one set.
    std::vector<std::string> options;
    // A pointer to member lets one test body check whichever int32_t setting the case names.
    int32_t OptionSettings::*field;
    int32_t expected;
};

class TakenOptions : public OptionsTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(TakenOptions, SetTheirField) {
    const NumberCase& c = GetParam();
    // Without an archive name, a command such as TEST would end the process with status 26 before
    // the field could be checked.
    name_archive();
    std::vector<char*> list;
    for (const std::string& o : c.options) list.push_back(keep(o));
    // The parser is given no count; the null pointer marks the end of the list.
    list.push_back(nullptr);
    parse_option_list(list.data());
    EXPECT_EQ(settings().*c.field, c.expected) << c.options.back();
}

using S = OptionSettings;
// Where an option is followed by its minus form, the expected 0 is a real change and not just the
// starting value. The last command given wins, yet "-TEST=U" sets both the command and the extract
// mode. Minus forms ignore a value, so "--D=YES" is taken although "-DIRECTORIES=YES" is fatal. A
// page count may be negative and have blanks before it, and one too large for the field stops at
// 2147483647. "--NEVER" and "--O" both return Overwrite to 0, whichever option had set it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TakenOptions,
    ::testing::Values(NumberCase{{"-t"}, &S::command, 9}, NumberCase{{"-T"}, &S::command, 9},
                      NumberCase{{"/TEST"}, &S::command, 9}, NumberCase{{"-TEST", "-EXTR"}, &S::command, 6},
                      NumberCase{{"-HEL"}, &S::command, 10}, NumberCase{{"-C=ignored"}, &S::command, 13},
                      NumberCase{{"--D"}, &S::Path, 0}, NumberCase{{"--D"}, &S::Recurse, 0},
                      NumberCase{{"-DI"}, &S::Recurse, 1}, NumberCase{{"--D=YES"}, &S::Recurse, 0},
                      NumberCase{{"-DO"}, &S::dos_names, 1},
                      NumberCase{{"-EXTRACT=FRESH"}, &S::extract_mode, 1},
                      NumberCase{{"-EXTRACT=F,X"}, &S::extract_mode, 1},
                      NumberCase{{"-TEST=U"}, &S::extract_mode, 2}, NumberCase{{"-TEST=U"}, &S::command, 9},
                      NumberCase{{"-TEST=U", "-EXTRACT=ALL"}, &S::extract_mode, 0},
                      NumberCase{{"-EXTE=SKIP"}, &S::extended, 0}, NumberCase{{"-EXTE=N"}, &S::extended, 1},
                      NumberCase{{"--E"}, &S::extended, 0},
                      NumberCase{{"-HEA"}, &S::Header, 1}, NumberCase{{"-HEA", "--H"}, &S::Header, 0},
                      NumberCase{{"-MORE=24"}, &S::page_lines, 24}, NumberCase{{"-MORE= -3"}, &S::page_lines, -3},
                      NumberCase{{"-MORE=99999999999"}, &S::page_lines, 2147483647},
                      NumberCase{{"-MORE"}, &S::More, 1}, NumberCase{{"-MORE", "--M"}, &S::More, 0},
                      NumberCase{{"-NEVER"}, &S::Overwrite, 1}, NumberCase{{"-OVERWRITE"}, &S::Overwrite, 2},
                      NumberCase{{"-OV", "--NEVER"}, &S::Overwrite, 0}, NumberCase{{"-N", "--O"}, &S::Overwrite, 0},
                      NumberCase{{"-WARN"}, &S::Pause, 1}, NumberCase{{"-W", "--W"}, &S::Pause, 0},
                      NumberCase{{"-ZIPDATE"}, &S::ZipDate, 1}, NumberCase{{"-Z=NE"}, &S::ZipDate, 3},
                      NumberCase{{"-Z=OLD", "--Z"}, &S::ZipDate, 0},
                      NumberCase{{"-VERSION"}, &S::version_detail, 2},
                      NumberCase{{"-VERSION=MINOR"}, &S::version_detail, 5},
                      NumberCase{{"-VERSION=ST"}, &S::version_detail, 1},
                      NumberCase{{"-VERSION=MAJ"}, &S::version_detail, 2},
                      NumberCase{{"-VERSION"}, &S::command, 21},
                      NumberCase{{"-VOLUME"}, &S::Volume, 1}, NumberCase{{"-VOLUME=NO"}, &S::Volume, 0},
                      NumberCase{{"-VOLUME=CUR"}, &S::Volume, 1}, NumberCase{{"-VOLUME", "--V"}, &S::Volume, 0},
                      NumberCase{{"-PA"}, &S::Password, 1}, NumberCase{{"-PA", "--P"}, &S::Password, 0}));

TEST_F(OptionsTest, MaskKeepsWithLettersAndDropsWithMinus) {
    name_archive();
    parse({"-MASK=H"});
    EXPECT_EQ(settings().Mask, ~kMaskHidden);
    // Settings carry over from one parse to the next, so these two attributes are cleared in
    // addition to the hidden bit cleared above.
    parse({"-MA=s,+READ"});
    EXPECT_EQ(settings().Mask, ~(kMaskHidden | kMaskSystem | kMaskReadOnly));
    // Starts from no bits at all, so that the bits added by the minus forms are the only ones in
    // the result.
    settings().Mask = 0;
    parse({"-MASK=-h,-s"});
    EXPECT_EQ(settings().Mask, kMaskHidden | kMaskSystem);
    // Without a value the option is accepted and leaves the mask as it was.
    parse({"-MASK"});
    EXPECT_EQ(settings().Mask, kMaskHidden | kMaskSystem);
    // NONE brings in all three attribute bits: 1 for read-only, 2 for hidden and 4 for system, 7
    // together.
    parse({"-MASK=NONE"});
    EXPECT_EQ(settings().Mask, 7u);
}

TEST_F(OptionsTest, VolumeDriveLetters) {
    name_archive();
    // A single letter is a drive, even where it could abbreviate a value word: "N" is drive N,
    // while "NO" turns the volume setting off.
    parse({"-VOLUME=N"});
    ASSERT_NE(settings().volume_drive, nullptr);
    EXPECT_STREQ(settings().volume_drive.get(), "N:\\");
    // A word that is no known value counts by its first letter alone, and the letter keeps its
    // case.
    parse({"-VOLUME=drive"});
    EXPECT_STREQ(settings().volume_drive.get(), "d:\\");
    EXPECT_EQ(settings().Volume, 1);
    // CUR drops the stored drive but leaves the volume setting on, so a null drive together with
    // Volume 1 is a valid state.
    parse({"-VOLUME=CUR"});
    EXPECT_EQ(settings().volume_drive, nullptr);
    EXPECT_EQ(settings().Volume, 1);
}

TEST_F(OptionsTest, HeaderTextIsAfterTheLastEquals) {
    name_archive();
    parse({"-HEADER=a=b"});
    EXPECT_STREQ(settings().header_text.get(), "b");
    // The minus form turns the header off and still stores the text given with it.
    parse({"--HEADER=c"});
    EXPECT_STREQ(settings().header_text.get(), "c");
    EXPECT_EQ(settings().Header, 0);
    // Giving the option without a value drops the earlier text, unlike a bare PRINT, which keeps
    // its device.
    parse({"-HEADER"});
    EXPECT_EQ(settings().header_text, nullptr);
}

TEST_F(OptionsTest, PrintDevice) {
    name_archive();
    parse({"-PRINT"});
    EXPECT_EQ(settings().command, CommandPrint);
    EXPECT_STREQ(settings().print_device.get(), "PRN");
    parse({"-PRINT=LPT1"});
    EXPECT_STREQ(settings().print_device.get(), "LPT1");
    // Without an equals sign the device named earlier stays; PRN is filled in only when there is
    // none yet.
    parse({"-PR"});
    EXPECT_STREQ(settings().print_device.get(), "LPT1");
    // An equals sign with nothing after it goes back to PRN, even though another device was
    // stored.
    parse({"-PRINT="});
    EXPECT_STREQ(settings().print_device.get(), "PRN");
}

TEST_F(OptionsTest, PasswordPointsIntoItsOwnOptionText) {
    name_archive();
    // The pointer is held here because the test compares addresses, not just text.
    char* option = keep("-PASSWORD=Secret");
    char* list[] = {option, nullptr};
    parse_option_list(list);
    EXPECT_EQ(settings().Password, 1);
    // "-PASSWORD=" is 10 characters long, so the value starts at offset 10. The setting points
    // into the option string and is no copy, so that string has to live as long as the password is
    // used.
    EXPECT_EQ(settings().password_text, option + 10);
    EXPECT_STREQ(settings().password_text, "Secret");
    parse({"--PASSWORD"});
    EXPECT_EQ(settings().Password, 0);
    // The minus form clears only the flag; the pointer to the earlier value stays.
    EXPECT_EQ(settings().password_text, option + 10);
}

TEST_F(OptionsTest, PasswordWithoutValueStartsEmptyWithRoomForThePrompt) {
    name_archive();
    for (const char* option : {"-PASSWORD", "-PASSWORD="}) {
        // Old text is planted on each pass, so the empty password seen below proves that both
        // spellings clear the store.
        std::strcpy(settings().password_store, "stale");
        parse({option});
        EXPECT_EQ(settings().Password, 1);
        EXPECT_EQ(settings().password_text, settings().password_store) << option;
        EXPECT_STREQ(settings().password_text, "") << option;
        // The writable pointer is this same store, so text written through it becomes the password
        // without setting password_text again.
        EXPECT_EQ(settings().writable_password(), settings().password_store);
    }
    // Room for the 31 characters a prompt can answer with, plus the terminator.
    EXPECT_EQ(sizeof settings().password_store, 32u);
}

TEST_F(OptionsTest, SelectionDates) {
    name_archive();
    // Twelve twelve twelve reads the same in every regional order: 12 December 2012.
    const uint32_t december_12_2012 = ((2012u - 1980) * 512 + 12 * 32 + 12) << 16;
    parse({"-AFTER=121212"});
    EXPECT_EQ(settings().SelectDate, kSelectAfter);
    // The date sits in the upper 16 bits in DOS form, with the year since 1980 from bit 9, the
    // month from bit 5 and the day from bit 0: 32 * 512 + 12 * 32 + 12 = 16780. The lower half,
    // where a time would be, is zero.
    EXPECT_EQ(settings().AfterDate, december_12_2012);
    // Without a value the limit is today's date. The two limits have separate flag bits, so the
    // one set above stays in force.
    parse({"-BEFORE"});
    EXPECT_EQ(settings().SelectDate, kSelectAfter | kSelectBefore);
    EXPECT_EQ(settings().BeforeDate, today_selection_date());
    // Removes this limit's flag and its date together and leaves the other limit alone.
    parse({"--A"});
    EXPECT_EQ(settings().SelectDate, kSelectBefore);
    EXPECT_EQ(settings().AfterDate, 0u);
    parse({"--B"});
    EXPECT_EQ(settings().SelectDate, 0u);
    EXPECT_EQ(settings().BeforeDate, 0u);
}

TEST_F(OptionsTest, OptionCharTakesEffectForTheStringsThatFollow) {
    name_archive();
    // The slash still introduces an option after the change, but the minus no longer does.
    // "-NEVER" is therefore a plain string, and as the archive is already named it becomes an
    // include; otherwise it would have changed Overwrite.
    parse({"-OPTIONCHAR=+", "+TEST", "/OVERWRITE", "-NEVER"});
    EXPECT_EQ(settings().option_char, '+');
    EXPECT_EQ(settings().command, CommandTest);
    EXPECT_EQ(settings().Overwrite, OverwriteAlways);
    EXPECT_THAT(includes(), ElementsAre("-NEVER"));
    // An empty value leaves the current character in place, which is why the next string can still
    // start with a plus.
    parse({"+OPTIONCHAR=", "+LISTCHAR=#"});
    EXPECT_EQ(settings().option_char, '+');
    EXPECT_EQ(settings().list_char, '#');
}

TEST_F(OptionsTest, IncludeAndExcludeReplaceTheStoredListsThenAdd) {
    name_archive();
    // These stand for stored lists. The first INCLUDE or EXCLUDE of a run discards them, and later
    // ones add to what has been given since.
    settings().include_values = string_list_append(nullptr, "*.doc");
    settings().exclude_values = string_list_append(nullptr, "*.bak");
    // "-EXC" has no value, so it discards the stored excludes and adds nothing in their place.
    parse({"-INCLUDE=*.txt", "-I=a\\b.c", "-EXC"});
    EXPECT_EQ(settings().include_given, 1);
    EXPECT_EQ(settings().exclude_given, 1);
    // The values keep the text as typed and in the order given, while the lists used for selection
    // have forward slashes and the newest entry first.
    EXPECT_THAT(strings_of(settings().include_values.get()), ElementsAre("*.txt", "a\\b.c"));
    EXPECT_EQ(settings().exclude_values, nullptr);
    EXPECT_THAT(includes(), ElementsAre("a/b.c", "*.txt"));
    parse({"-EXCLUDE=*.o", "-EXCLUDE=*.obj"});
    EXPECT_THAT(strings_of(settings().exclude_values.get()), ElementsAre("*.o", "*.obj"));
    EXPECT_THAT(excludes(), ElementsAre("*.obj", "*.o"));
}

TEST_F(OptionsTest, PlainStringNamesTheArchiveFirstThenIsAnInclude) {
    // An option before it does not count: the first plain string names the archive, and .zip is
    // added when it has no extension. The next plain string is an include.
    parse({"-TEST", "archive", "b\\c.txt"});
    EXPECT_STREQ(session().given_name(), "archive.zip");
    EXPECT_THAT(includes(), ElementsAre("b/c.txt"));
}

TEST_F(OptionsTest, HelpAndVersionNeedNoArchive) {
    // No archive is named in this test, so reaching the next line already shows that the command
    // does not end with status 26.
    parse({"-HELP"});
    EXPECT_EQ(settings().command, CommandHelp);
    parse({"-VERSION"});
    EXPECT_EQ(settings().command, CommandVersion);
    EXPECT_FALSE(command_needs_archive(CommandHelp));
    EXPECT_FALSE(command_needs_archive(CommandVersion));
    for (int32_t c : {CommandExtract, CommandTest, CommandPrint, CommandConsole})
        EXPECT_TRUE(command_needs_archive(c));
}

TEST_F(OptionsTest, NoArchiveWithTestEndsWith26AndShowsUsage) {
    // The statement runs in a child process, so the hook set inside it does not reach other tests.
    // The hook writes to stderr because that is the output the matcher examines.
    EXPECT_EXIT(
        {
            ConsoleHooks hooks;
            hooks.show_usage = [] { std::fprintf(stderr, "<usage>\n"); };
            set_console_hooks(hooks);
            parse({"-TEST"});
        },
        ExitedWithCode(26), ::testing::AllOf(HasSubstr("[No .ZIP file specified ]"), HasSubstr("<usage>")));
}

// A bad option ends the process with its number; the message shows the option text
// after the option character (for 5, the value from its first character on).
struct FatalCase {
    const char* option;
    // The process exit status, which is also the number of the error.
    int status;
    // The message without its square brackets, which the test adds.
    const char* shown;
};

class FatalOptions : public OptionsTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalOptions, EndWithNumberAndText) {
    const FatalCase& c = GetParam();
    // With an archive named, the bad option is the only reason left for the process to end.
    name_archive();
    // Including both brackets makes the substring cover the whole message, so extra text after the
    // option would fail the case.
    EXPECT_EXIT(parse({c.option}), ExitedWithCode(c.status), HasSubstr(std::string("[") + c.shown + "]"));
}

// Status 4 is for an ambiguous keyword and 5 for an ambiguous value. Both use the same words, but
// 5 shows only the value it stopped at: "-MASK=H,-" reports "-", because H had already been taken.
// An equals sign with nothing after it is an error for several options that are fine without a
// value, such as "-DIR=", "-TEST=" and "-VOLUME=". A page count without digits is refused just as
// 0 is, and a date needs six digits, so both "12319" and "12a195" fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, FatalOptions,
    ::testing::Values(FatalCase{"-D", 4, "Ambiguous option command specified -  D"},
                      FatalCase{"-EXT", 4, "Ambiguous option command specified -  EXT"},
                      FatalCase{"/ex=x", 4, "Ambiguous option command specified -  ex=x"},
                      FatalCase{"-", 3, "Unknown or illegal option -  "},
                      FatalCase{"-=x", 3, "Unknown or illegal option -  =x"},
                      FatalCase{"-+X", 3, "Unknown or illegal option -  +X"},
                      FatalCase{"/Q", 3, "Unknown or illegal option -  Q"},
                      FatalCase{"-DIRECTORIES=YES", 16, "Unknown or illegal directory option -  DIRECTORIES=YES"},
                      FatalCase{"-DIR=", 16, "Unknown or illegal directory option -  DIR="},
                      FatalCase{"-MASK=-", 5, "Ambiguous option command specified -  -"},
                      FatalCase{"-MASK=H,-", 5, "Ambiguous option command specified -  -"},
                      FatalCase{"-MASK=X", 12, "Unknown or illegal mask option -  MASK=X"},
                      FatalCase{"-MASK=H,", 12, "Unknown or illegal mask option -  MASK=H,"},
                      FatalCase{"-ZIPDATE=N", 5, "Ambiguous option command specified -  N"},
                      FatalCase{"-ZIPDATE=Q", 8, "Unknown or illegal zipdate option -  ZIPDATE=Q"},
                      FatalCase{"-EXTRACT=X", 17, "Unknown or illegal extract option -  EXTRACT=X"},
                      FatalCase{"-TEST=", 18, "Unknown or illegal test option -  TEST="},
                      FatalCase{"-VERSION=X", 20, "Unknown or illegal version option -  VERSION=X"},
                      FatalCase{"-VERSION=M", 5, "Ambiguous option command specified -  M"},
                      FatalCase{"-EXTENDED=X", 21, "Unknown or illegal extended option -  EXTENDED=X"},
                      FatalCase{"-MORE=0", 22, "Illegal more count specified -  MORE=0"},
                      FatalCase{"-MORE=abc", 22, "Illegal more count specified -  MORE=abc"},
                      FatalCase{"-AFTER=12319", 23, "Bad .ZIP select date specified -  AFTER=12319"},
                      FatalCase{"-BEFORE=12a195", 23, "Bad .ZIP select date specified -  BEFORE=12a195"},
                      FatalCase{"-AFTER=", 23, "Bad .ZIP select date specified -  AFTER="},
                      FatalCase{"-VOLUME=1", 24, "Illegal volume drive specified -  VOLUME=1"},
                      FatalCase{"-VOLUME=", 24, "Illegal volume drive specified -  VOLUME="},
                      FatalCase{"@no-such-list.lst", 41, "Can't open list file:  no-such-list.lst"}));

}  // namespace
