// qvsfx-make's command line: long options, the configuration texts checked against the
// sizes of their items before anything is written.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apps/qvsfx_make.h"
#include "apps/qvsfx_make_compress.h"
#include "common/name_text.h"

#ifndef QVSFX_VERSION
// Stands in when the build defines no QVSFX_VERSION; --version prints whichever text is in force.
#define QVSFX_VERSION "unknown"
#endif

namespace make {

namespace {

// Written out with fputs, not printf, so the "%0", "%1" and "%TEMP%" in it stand as they are and
// need no doubling. The lines about levels 10 to 12 depend on QVSFX_HAVE_LIBDEFLATE, so the help
// tells what this very build can do.
const char kUsage[] =
    "usage: qvsfx-make [OPTION]... -o OUTPUT.exe INPUT\n"
    "       qvsfx-make --info FILE\n"
    "Makes a self-extracting program: the stub, its configuration, then INPUT as a ZIP\n"
    "archive whose offsets count from the start of the whole file. INPUT is a folder,\n"
    "packed here, or a .zip file, taken as it is.\n"
    "\n"
    "Output:\n"
    "  -o, --output FILE        the self-extractor to write; replaced only when complete\n"
    "      --stub FILE          the program in front of the archive. Default: the Windows\n"
    "                           self-extractor qvsfx.exe, beside qvsfx-make or in\n"
    "                           ../share/qvsfx from it (an installation); none found is an\n"
    "                           error. A program for another system only through --stub\n"
    "\n"
    "Packing a folder:\n"
    "  -l, --level N            deflate level 1 to 9 (default 6); 0 stores every file;\n"
#if QVSFX_HAVE_LIBDEFLATE
    "                           10 to 12 compress smaller, slower (libdeflate; files\n"
    "                           over 64 MiB at level 9)\n"
#else
    "                           (10 to 12 need libdeflate, which this build lacks)\n"
#endif
    "  -j, --threads N          compress on N threads (1 to 16; default: one per\n"
    "                           processor); the output is the same for every N\n"
    "      --password           encrypt with the traditional ZIP cipher; the password\n"
    "                           (at most 31 characters) is asked for on the terminal\n"
    "      --password-file FILE encrypt; the password is the first line of FILE\n"
    "  -q, --quiet              no progress line\n"
    "      --follow-links       pack what links to folders lead to (by default they are\n"
    "                           skipped and named); a link back into a folder that holds\n"
    "                           it, or to a folder packed already, is still skipped\n"
    "      --comment TEXT|@FILE the archive comment (replaces a .zip input's own)\n"
    "\n"
    "What the self-extractor's dialog offers and does (texts: 260 characters):\n"
    "      --dest DIR           destination directory; one without a drive is taken\n"
    "                           under the user's temporary directory\n"
    "      --caption TEXT       window caption\n"
    "      --run COMMAND        command offered to run after extraction\n"
    "      --run-after          store that option checked (the self-extractor still\n"
    "                           starts with it unchecked)\n"
    "      --temp-run           a bootstrapper: extract into a fresh folder under\n"
    "                           %TEMP%, run the --run command there, wait, remove the\n"
    "                           folder and end with the command's exit status\n"
    "      --group NAME         program group offered to create (its name as shown)\n"
    "      --group-command TEXT a Program Manager DDE command for it; repeatable, in\n"
    "                           order; \"%0\" stands for the destination (1,039 characters\n"
    "                           for the name and commands together)\n"
    "      --extension MARKER.EXT=COMMAND\n"
    "                           file extension offered to register; repeatable. MARKER\n"
    "                           \"$\" binds .EXT to the archive file type, \"^\" makes a\n"
    "                           plain association with COMMAND (\"%0\": destination,\n"
    "                           \"%1\": the file); 259 characters for all together\n"
    "      --recreate-dirs      recreate subdirectories: the default when the folder has\n"
    "                           subfolders, and for a .zip input (ignored for an archive\n"
    "                           without directories)\n"
    "      --flat               extract every file into the destination itself\n"
    "      --overwrite=prompt|always|never\n"
    "                           what to do with existing files (default prompt)\n"
    "      --display-messages   show warnings and the summary in message boxes\n"
    "      --create-groups      preset the program-group option checked\n"
    "      --register-extensions\n"
    "                           preset the extension option checked\n"
    "  \"|\" separates fields in the group and extension items, so no field may hold one.\n"
    "\n"
    "The publisher's resources (the stub must be a Windows program; its resource section\n"
    "is rewritten; sign the result afterwards):\n"
    "      --icon FILE.ico      the program's icon: every image of FILE.ico\n"
    "      --version-info KEY=VALUE\n"
    "                           a version text; repeatable. KEY: ProductName,\n"
    "                           ProductVersion, FileVersion, CompanyName, FileDescription,\n"
    "                           LegalCopyright, OriginalFilename, Comments, InternalName,\n"
    "                           LegalTrademarks, PrivateBuild, SpecialBuild\n"
    "      --product-version N.N.N.N, --file-version N.N.N.N\n"
    "                           the version numbers (and their texts unless given)\n"
    "      --elevate            the manifest asks for administrator rights\n"
    "                           (requireAdministrator; the default is asInvoker)\n"
    "      --manifest FILE      the application manifest, replaced whole\n"
    "\n"
    "Reproducible output: members in a fixed order, times from the files, a folder's time\n"
    "the newest of what it holds (1980-01-01 when it holds no file).\n"
    "      --source-date-epoch SECONDS\n"
    "                           file times newer than this (seconds since 1970) become it;\n"
    "                           the SOURCE_DATE_EPOCH variable does the same\n"
    "\n"
    "      --info FILE          what the self-extractor FILE holds: its stub, its\n"
    "                           configuration, its members and whether it is signed\n"
    "\n"
    "  -h, --help               this text\n"
    "      --version            the version\n"
    "\n"
    "Exit status: 0 when the output is complete; 1 when anything failed (the output is\n"
    "then untouched); 2 for a usage error.\n";

// Holds the options that can only be judged once the whole command line is read, because they
// depend on each other or share one item. Options that stand alone go straight into Settings.
// build_configuration turns the texts and flags kept here into the configuration, so the order of
// the options on the command line does not matter to its checks.
struct Collected {
    std::string dest, caption, run, group;
    // Kept apart from the text because --group "" must be refused as an empty name, not taken for
    // a missing option. It also reveals a second --group.
    bool group_given = false;
    std::vector<std::string> group_commands;
    std::vector<std::string> extensions;
    // SFX_ bits gathered by set_flag and apply_overwrite. With neither overwrite bit set, existing
    // files are prompted for, which is why 0 is a proper start.
    uint16_t flags = 0;
    // Only a mark; it reaches Settings after the check that no password file was given as well.
    bool password_option = false;
    // What a refused option ends with: a usage error, or a failure (a file that names no
    // readable file, like the comment file).
    int refused_status = kExitUsage;
};

// The attribute lets the compiler check the arguments against the format, which is argument 1,
// with the values from argument 2 on.
int usage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Returns the exit status, so parse_command_line can report and leave in a single return
// statement.
int usage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
    std::fputs("Try 'qvsfx-make --help'.\n", stderr);
    return kExitUsage;
}

bool usage_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The bool form of usage() for the option handlers: kExitUsage differs from kExitDone, so the
// result is false. The message is formatted here first because usage() takes plain arguments and
// no va_list; text beyond 1,023 bytes is cut off. It is then passed through "%s", so a percent
// sign in what the user typed is not read as a format.
bool usage_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return usage("%s", text) == kExitDone;
}

enum class Takes { Nothing, Value };

// One option as the parser sees it. short_name is 0 for a row with a long form only. The handlers
// are plain function pointers, so a lambda in the table may not capture anything; all state comes
// in through the two references.
struct OptionRow {
    const char* long_name;
    char short_name;
    Takes takes;
    // Gets an empty value when the option takes none. On false the handler has printed its message
    // already, and the parser ends with Collected::refused_status without adding another.
    bool (*apply)(Settings&, Collected&, const std::string& value);
};

// The | works on int, hence the cast back to 16 bits. Returning true lets a row of the table end
// with this call.
bool set_flag(Collected& c, uint16_t flag) {
    c.flags = static_cast<uint16_t>(c.flags | flag);
    return true;
}

// A number from low to high written in plain digits, or -1.
int small_number(const std::string& v, int low, int high) {
    // These tests must come before stoi, which throws on text without digits and on numbers too
    // large for int. Two digits at most also means that "007" is refused while "07" reads as 7,
    // and that high cannot usefully exceed 99. A sign is no digit, so -1 stays free to mean
    // refused.
    if (v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos) return -1;
    int n = std::stoi(v);
    return n >= low && n <= high ? n : -1;
}

// The value of an option that names a file. An empty one would read as the option's
// absence (no encryption, the default stub, no icon), so it is refused.
bool file_value(const char* option, std::string* field, const std::string& v) {
    if (v.empty()) return usage_error("--%s takes a file name, not an empty value", option);
    *field = v;
    return true;
}

// Reads up to 12 in every build so that a level this build lacks gets its own message. With a
// kMaxLevel of 9, "10" gives n = 10 and the libdeflate message, while "13" gives -1 and the range
// message.
bool apply_level(Settings& s, Collected&, const std::string& v) {
    int n = small_number(v, 0, 12);
    if (n > kMaxLevel) return usage_error("--level %d needs libdeflate, which this build of qvsfx-make lacks", n);
    if (n < 0) return usage_error("--level takes 0 to %d, not '%s'", kMaxLevel, v.c_str());
    s.level = n;
    return true;
}

bool apply_threads(Settings& s, Collected&, const std::string& v) {
    // small_number reads two digits, so this holds only as long as kMaxThreads stays below 100.
    int n = small_number(v, 1, static_cast<int>(kMaxThreads));
    if (n < 0) return usage_error("--threads takes 1 to %u, not '%s'", kMaxThreads, v.c_str());
    s.threads = static_cast<unsigned>(n);
    return true;
}

bool apply_overwrite(Settings&, Collected& c, const std::string& v) {
    // Both bits go before a new one is set, so the last --overwrite wins: "always" followed by
    // "never" leaves only SFX_OVERWRITE_NEVER. Without this step both would be set. "prompt" is
    // the state with neither bit.
    c.flags &= static_cast<uint16_t>(~(SFX_OVERWRITE_ALWAYS | SFX_OVERWRITE_NEVER));
    if (v == "prompt") return true;
    if (v == "always") return set_flag(c, SFX_OVERWRITE_ALWAYS);
    if (v == "never") return set_flag(c, SFX_OVERWRITE_NEVER);
    return usage_error("--overwrite takes prompt, always or never, not '%s'", v.c_str());
}

// The text comes from the argument itself or, after "@", from a file. Only the argument is checked
// as UTF-8; the bytes of a file are taken as they are. comment_given is set even for an empty
// text, which keeps --comment "" distinct from no option at all.
bool apply_comment(Settings& s, Collected& c, const std::string& v) {
    s.comment_given = true;
    if (!v.empty() && v[0] == '@') {
        s.comment_file = v.substr(1);
        if (s.comment_file.empty()) return usage_error("--comment @FILE takes a file name after \"@\"");
        if (!read_whole_file(s.comment_file, &s.comment)) {
            c.refused_status = kExitFailed;
            return fail("cannot read the comment file %s", v.c_str() + 1);
        }
    } else if (!to_program_text(v, &s.comment)) {
        return usage_error("the comment is not valid UTF-8");
    }
    // The end record of a ZIP archive stores the comment's length in 16 bits, so 65,535 bytes pass
    // and 65,536 do not. The limit counts bytes, not characters, and covers both sources of the
    // text.
    if (s.comment.size() > 0xFFFF) return usage_error("the comment has %u bytes; a ZIP comment holds 65,535",
                                                      static_cast<unsigned>(s.comment.size()));
    return true;
}

// ByInput means that neither option was given so far. Repeating the same option is harmless, but
// the opposite one is refused, unlike --overwrite, where the last one wins.
bool directories(Settings& s, Settings::Directories choice) {
    if (s.directories != Settings::Directories::ByInput && s.directories != choice)
        return usage_error("--recreate-dirs and --flat exclude each other");
    s.directories = choice;
    return true;
}

// No prompt and no check here: --password-file may still follow, so parse_command_line compares
// the two after the loop.
bool apply_password(Settings&, Collected& c, const std::string&) {
    c.password_option = true;
    return true;
}

bool apply_version_info(Settings& s, Collected&, const std::string& v) {
    size_t equals = v.find('=');
    // A position of 0 would mean an empty key.
    if (equals == std::string::npos || equals == 0)
        return usage_error("--version-info takes KEY=VALUE, not '%s'", v.c_str());
    // Keys are compared exactly, so two spellings that differ in case count as two keys here.
    for (auto& kv : s.edits.version_strings)
        if (kv.first == v.substr(0, equals)) return usage_error("--version-info gives %s twice", kv.first.c_str());
    // The split is at the first "=", so the value may hold more of them: "Comments=a=b" gives the
    // key "Comments" and the value "a=b". An empty value is kept.
    s.edits.version_strings.emplace_back(v.substr(0, equals), v.substr(equals + 1));
    return true;
}

// Seconds since 1970, as SOURCE_DATE_EPOCH gives them; up to the last DOS year, 2107.
bool apply_epoch(Settings& s, const char* what, const std::string& v) {
    constexpr int64_t kLastDosSecond = 4354819199;
    // The order matters: stoll runs only after the text is known to be one to ten digits, which
    // fit in 64 bits, so it cannot throw. The what argument names the source in the message, since
    // both the option and the environment variable come through here.
    if (v.empty() || v.size() > 10 || v.find_first_not_of("0123456789") != std::string::npos ||
        std::stoll(v) > kLastDosSecond)
        return usage_error("%s takes a number of seconds since 1970, not '%s'", what, v.c_str());
    // 0 is a valid time; a negative field is what parse_command_line takes as not given.
    s.source_date_epoch = std::stoll(v);
    return true;
}

// The options the parser looks up; "--", help and version are handled before the lookup and have
// no row. A new option needs a row here and its text in kUsage. A handler that only stores its
// value lets a repeated option replace the earlier one. A lambda that returns an assignment of
// true both sets the field and reports success.
const OptionRow kOptions[] = {
    {"output", 'o', Takes::Value,
     [](Settings& s, Collected&, const std::string& v) { return file_value("output", &s.output, v); }},
    {"stub", 0, Takes::Value, [](Settings& s, Collected&, const std::string& v) { return file_value("stub", &s.stub, v); }},
    {"level", 'l', Takes::Value, apply_level},
    {"threads", 'j', Takes::Value, apply_threads},
    {"password", 0, Takes::Nothing, apply_password},
    {"password-file", 0, Takes::Value,
     [](Settings& s, Collected&, const std::string& v) { return file_value("password-file", &s.password_file, v); }},
    {"quiet", 'q', Takes::Nothing, [](Settings& s, Collected&, const std::string&) { return s.quiet = true; }},
    {"comment", 0, Takes::Value, apply_comment},
    {"dest", 0, Takes::Value, [](Settings&, Collected& c, const std::string& v) { c.dest = v; return true; }},
    {"caption", 0, Takes::Value, [](Settings&, Collected& c, const std::string& v) { c.caption = v; return true; }},
    {"run", 0, Takes::Value, [](Settings&, Collected& c, const std::string& v) { c.run = v; return true; }},
    {"run-after", 0, Takes::Nothing, [](Settings&, Collected& c, const std::string&) { return set_flag(c, SFX_RUN_AFTER); }},
    {"temp-run", 0, Takes::Nothing, [](Settings&, Collected& c, const std::string&) { return set_flag(c, SFX_TEMP_RUN); }},
    {"group", 0, Takes::Value,
     [](Settings&, Collected& c, const std::string& v) {
         if (c.group_given) return usage_error("--group is given once: the group item holds one name");
         c.group_given = true;
         c.group = v;
         return true;
     }},
    {"group-command", 0, Takes::Value,
     [](Settings&, Collected& c, const std::string& v) {
         // Kept in the order given and unchecked until build_configuration, so a command may come
         // before its --group.
         c.group_commands.push_back(v);
         return true;
     }},
    {"extension", 0, Takes::Value,
     [](Settings&, Collected& c, const std::string& v) {
         c.extensions.push_back(v);
         return true;
     }},
    {"recreate-dirs", 0, Takes::Nothing,
     [](Settings& s, Collected&, const std::string&) { return directories(s, Settings::Directories::Recreate); }},
    {"flat", 0, Takes::Nothing,
     [](Settings& s, Collected&, const std::string&) { return directories(s, Settings::Directories::Flat); }},
    {"follow-links", 0, Takes::Nothing,
     [](Settings& s, Collected&, const std::string&) { return s.follow_links = true; }},
    {"overwrite", 0, Takes::Value, apply_overwrite},
    {"display-messages", 0, Takes::Nothing,
     [](Settings&, Collected& c, const std::string&) { return set_flag(c, SFX_DISPLAY_MESSAGES); }},
    {"create-groups", 0, Takes::Nothing,
     [](Settings&, Collected& c, const std::string&) { return set_flag(c, SFX_CREATE_GROUPS); }},
    {"register-extensions", 0, Takes::Nothing,
     [](Settings&, Collected& c, const std::string&) { return set_flag(c, SFX_REGISTER_EXTENSIONS); }},
    {"icon", 0, Takes::Value,
     [](Settings& s, Collected&, const std::string& v) { return file_value("icon", &s.edits.icon, v); }},
    {"version-info", 0, Takes::Value, apply_version_info},
    {"product-version", 0, Takes::Value,
     [](Settings& s, Collected&, const std::string& v) { s.edits.product_version = v; return true; }},
    {"file-version", 0, Takes::Value,
     [](Settings& s, Collected&, const std::string& v) { s.edits.file_version = v; return true; }},
    {"elevate", 0, Takes::Nothing, [](Settings& s, Collected&, const std::string&) { return s.edits.elevate = true; }},
    {"manifest", 0, Takes::Value,
     [](Settings& s, Collected&, const std::string& v) { return file_value("manifest", &s.edits.manifest, v); }},
    {"source-date-epoch", 0, Takes::Value,
     [](Settings& s, Collected&, const std::string& v) { return apply_epoch(s, "--source-date-epoch", v); }},
    {"info", 0, Takes::Value, [](Settings& s, Collected&, const std::string& v) { return file_value("info", &s.info, v); }},
};

// Matches whole names only; a shortened name is unknown. "--=x" yields an empty name, which fits
// no row.
const OptionRow* find_long(const std::string& name) {
    for (const OptionRow& row : kOptions)
        if (name == row.long_name) return &row;
    return nullptr;
}

// Rows without a short form hold 0, which cannot match: the parser passes the second character of
// an argument at least two characters long, and that is never the terminator.
const OptionRow* find_short(char name) {
    for (const OptionRow& row : kOptions)
        if (row.short_name == name) return &row;
    return nullptr;
}

// A field of a "|"-separated item: UTF-8, not empty, without "|".
bool field(const char* what, const std::string& text, std::string* out) {
    if (!to_program_text(text, out)) return usage_error("%s is not valid UTF-8", what);
    if (out->empty()) return usage_error("%s is empty", what);
    // A bar inside would split the field when the item is read: the one group command "a|b" would
    // become two, and an extension's pairs would shift.
    if (out->find('|') != std::string::npos) return usage_error("%s holds \"|\", which separates fields", what);
    return true;
}

// Puts text into item id, checked against what the item holds.
bool set_item(SfxConfig& config, uint16_t id, const char* what, const std::string& text) {
    // A refusal by set_item_text is reported as a text that is too long. The result of find_item
    // is dereferenced without a test, so id must be one of the items it knows.
    if (!config.set_item_text(id, text.c_str()))
        return usage_error("%s has %u characters; the self-extractor keeps %u", what,
                           static_cast<unsigned>(text.size()),
                           sfxblock::item_text_limit(*sfxblock::find_item(id)));
    return true;
}

// For an item that is a single text. Unlike field(), it accepts an empty text, which is what an
// option not given leaves, and a "|", since nothing is split here.
bool plain_item(SfxConfig& config, uint16_t id, const char* what, const std::string& text) {
    std::string value;
    if (!to_program_text(text, &value)) return usage_error("%s is not valid UTF-8", what);
    return set_item(config, id, what, value);
}

// "MARKER.EXT=COMMAND" as the two fields "MARKER.EXT" and "COMMAND".
bool extension_fields(const std::string& option, std::string* out) {
    // For "$.txt=notepad %1" equals is 5, and the item gains "$.txt|notepad %1". The size test
    // comes before option[1] is read. The shortest key is a marker, a dot and one letter, so
    // "$.a=b" with equals at 3 passes and "$.=b" with equals at 2 does not. Later "=" signs belong
    // to the command.
    size_t equals = option.find('=');
    if (equals == std::string::npos || option.size() < 3 || (option[0] != '$' && option[0] != '^') ||
        option[1] != '.' || equals < 3)
        return usage_error("--extension takes MARKER.EXT=COMMAND with MARKER \"$\" or \"^\", not '%s'", option.c_str());
    std::string key, command;
    if (!field("the extension", option.substr(0, equals), &key)) return false;
    if (!field("the extension's command", option.substr(equals + 1), &command)) return false;
    // The search starts at 1 to skip the marker, and the one for a dot at 2 to skip the dot that
    // must be there. "$.tar.gz" is thus refused, and the message shows ".tar.gz" without its
    // marker.
    if (key.find_first_of("=\\/ ", 1) != std::string::npos || key.find('.', 2) != std::string::npos)
        return usage_error("'%s' is not a file extension", key.c_str() + 1);
    // out collects all --extension options, so a bar goes before each pair but the first: two of
    // them give "$.a|x|^.b|y".
    if (!out->empty()) *out += '|';
    *out += key + '|' + command;
    return true;
}

// Fills s.config from the collected options. Its failures are all usage errors and are reported
// before it returns false. The caller must have read the whole command line, as the checks below
// look for options that may come in either order.
bool build_configuration(Settings& s, const Collected& c) {
    SfxConfig& config = s.config;
    // Has to come first, or the defaults would replace the items set below.
    config.set_config_defaults();
    if (!plain_item(config, sfxblock::kItemDirectory, "--dest", c.dest)) return false;
    if (!plain_item(config, sfxblock::kItemCaption, "--caption", c.caption)) return false;
    if (!plain_item(config, sfxblock::kItemRunCommand, "--run", c.run)) return false;

    if (!c.group_given && !c.group_commands.empty()) return usage_error("--group-command needs --group");
    if (c.group_given) {
        if (c.group_commands.empty()) return usage_error("--group needs at least one --group-command");
        std::string groups, one;
        if (!field("the group name", c.group, &groups)) return false;
        for (const std::string& command : c.group_commands) {
            if (!field("a group command", command, &one)) return false;
            // The name leads and the commands follow in their order, as in "Tools|first|second".
            groups += '|' + one;
        }
        // The limit applies to the joined text, bars included, so it can only be checked after the
        // last command. Without --group this item keeps its default.
        if (!set_item(config, sfxblock::kItemGroups, "the group item (name and commands)", groups)) return false;
    }
    std::string extensions;
    for (const std::string& e : c.extensions)
        if (!extension_fields(e, &extensions)) return false;
    // Runs without --extension too and then stores an empty text.
    if (!set_item(config, sfxblock::kItemExtensions, "the extension item", extensions)) return false;

    // From here on, a flag without the data it acts on is refused rather than stored: a run option
    // without a command, a preset group option without a group, a preset extension option without
    // an extension.
    if ((c.flags & SFX_RUN_AFTER) && c.run.empty()) return usage_error("--run-after needs --run");
    if ((c.flags & SFX_TEMP_RUN) && c.run.empty()) return usage_error("--temp-run needs --run");
    if ((c.flags & SFX_CREATE_GROUPS) && !c.group_given) return usage_error("--create-groups needs --group");
    if ((c.flags & SFX_REGISTER_EXTENSIONS) && c.extensions.empty())
        return usage_error("--register-extensions needs --extension");
    // Reached only when every check has passed. The choice between --recreate-dirs and --flat is
    // not among these bits; it stays in s.directories.
    config.set_flags(c.flags);
    return true;
}

}  // namespace

// Checks but does not convert: the bytes go over unchanged. On false, out keeps what it held.
bool to_program_text(const std::string& text, std::string* out) {
    if (!utf8_valid(reinterpret_cast<const uint8_t*>(text.data()), text.size())) return false;
    *out = text;
    return true;
}

// Reads the arguments into s in one pass, then checks what spans several options. It returns -1
// when the command line is accepted and there is work to do; another result is the exit status to
// end with, kExitDone after the help or the version. After an error s may be partly filled.
int parse_command_line(int argc, char** argv, Settings& s) {
    Collected c;
    bool options_end = false;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" is too short for an option and counts as an input. An input whose name starts
        // with "-" has to follow "--".
        if (options_end || arg.size() < 2 || arg[0] != '-') {
            inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        // Acts as soon as it is reached: an error further left is reported first, and nothing to
        // the right is looked at. After an option that takes a value it is that value, as in "-o
        // --help".
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return kExitDone;
        }
        if (arg == "--version") {
            std::printf("qvsfx-make %s\n", QVSFX_VERSION);
            return kExitDone;
        }
        const OptionRow* row = nullptr;
        std::string value;
        bool has_value = false;
        if (arg[1] == '-') {
            size_t equals = arg.find('=');
            // In "--level=9" equals is 7, so the name is the 5 characters from position 2. Without
            // "=" the name runs to the end.
            std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            row = find_long(name);
            if (!row) return usage("unknown option '%s'", arg.c_str());
            // has_value is kept beside the text because "--dest=" gives an empty value, which must
            // not make the parser take the next argument instead.
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                has_value = true;
            }
        } else {
            row = find_short(arg[1]);
            if (!row) return usage("unknown option '%s'", arg.c_str());
            // The rest of a short option is its value: "-l9" gives "9", and "-l=9" gives "=9",
            // which apply_level refuses. Short options cannot be joined; "-qo" reads as -q with
            // the value "o" and is refused below.
            if (arg.size() > 2) {
                value = arg.substr(2);
                has_value = true;
            }
        }
        if (row->takes == Takes::Nothing && has_value) {
            if (std::strcmp(row->long_name, "password") == 0)
                return usage("a password on the command line is visible to every user of the "
                                   "machine; give --password to be asked for it, or --password-file FILE");
            return usage("--%s takes no value", row->long_name);
        }
        if (row->takes == Takes::Value && !has_value) {
            if (i + 1 >= argc) return usage("--%s needs a value", row->long_name);
            // The next argument is taken whatever it looks like, even "--" or another option's
            // name. Advancing i here keeps the loop from reading it a second time.
            value = argv[++i];
        }
        if (!row->apply(s, c, value)) return c.refused_status;
    }
    // file_value refuses an empty name, so a text here means that --info was given. This return
    // skips everything below: no input or output is needed, and the configuration is not built.
    if (!s.info.empty()) {
        if (!inputs.empty() || !s.output.empty()) return usage("--info FILE takes no input and no output");
        return -1;
    }
    std::string problem;
    if (!check_stub_edits(s.edits, &problem)) return usage("%s", problem.c_str());
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    // The option outranks the variable, which is read only while the field is still negative; with
    // the option given, a malformed variable goes unnoticed. A variable set to nothing counts as
    // unset.
    if (s.source_date_epoch < 0 && epoch && *epoch && !apply_epoch(s, "SOURCE_DATE_EPOCH", epoch)) return kExitUsage;
    if (inputs.size() != 1)
        return usage(inputs.empty() ? "no input folder or .zip file given" : "more than one input given");
    s.input = inputs[0];
    if (s.output.empty()) return usage("no output given (-o FILE)");
    if (c.password_option && !s.password_file.empty())
        return usage("--password and --password-file exclude each other");
    // Only the wish is recorded; the password itself is not asked for here.
    s.password_from_terminal = c.password_option;
    // Returns kExitUsage rather than c.refused_status, since no check in there involves a file.
    if (!build_configuration(s, c)) return kExitUsage;
    return -1;
}

}  // namespace make
