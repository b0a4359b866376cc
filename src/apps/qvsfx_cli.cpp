// qvsfx-cli: the extraction engine on the console. Its command line is an option list
// in the engine's own vocabulary; the first string that is not an option names the
// archive (a .zip, or a self-extractor: the offsets count from the start of the file),
// later ones select members, "@file" reads a list file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "apps/cli/console_front_end.h"
#include "apps/cli/console_output.h"
#include "apps/cli/unmatched_specs.h"
#include "engine/console_hooks.h"
#include "engine/front_end_seams.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "engine/run_command.h"
#include "engine/startup.h"
#include "extract/archive_session.h"
#include "extract/extract_run.h"
#include "options/option_parser.h"
#include "options/option_settings.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/interrupt.h"

namespace {

ConsoleEvents* g_events = nullptr;

// Ends the run before its end, on the run's own thread, where nothing is half done: the
// member being written is removed, the files that workers moved aside come back, and the
// lines shown so far are all written.
void cut_run_short() {
    if (g_events) g_events->finish();
    if (ExtractRun* run = program().run) {
        program().run = nullptr;
        discard_partial_output(*run);
    }
    std::fflush(nullptr);
}

// An interruption during the run (Ctrl-C, a termination request) ends it here; then the
// process ends the way the interruption ends it.
void end_if_interrupted() {
    if (!con::interrupt_noted()) return;
    cut_run_short();
    con::end_interrupted();
}

// The user left the run at a question: the status of an abandoned run, unless an
// interruption ended the question.
void end_abandoned_run() {
    end_if_interrupted();
    cut_run_short();
    std::exit(static_cast<int>(ErrorCode::UserAbandoned));
}

// The run's events, each of which may end an interrupted run first.
class RunEvents final : public ConsoleEvents {
public:
    using ConsoleEvents::ConsoleEvents;
    intptr_t send(uint32_t event, uintptr_t wparam, intptr_t lparam) override {
        end_if_interrupted();
        return ConsoleEvents::send(event, wparam, lparam);
    }
};

void usage() {
    std::fputs(
        "usage: qvsfx-cli [options] ARCHIVE [member ...] [@listfile]\n"
        "       qvsfx-cli --list ARCHIVE\n"
        "Extracts or tests the members of a ZIP archive or of a self-extractor.\n"
        "\n"
        "  --dest=DIR, --dest DIR   extract below DIR (made when missing) instead of here\n"
        "  --list               list the central directory\n"
        "  -q, --quiet          no member lines: warnings and errors only\n"
        "  --threads=N          decode members on N threads (default: one per processor,\n"
        "                       at most 16; 1: one thread)\n"
        "  -EXTRACT[=ALL|FRESHEN|UPDATE]   extract (the default command)\n"
        "  -TEST                test the members, write nothing\n"
        "  -PRINT[=FILE]        append every member to FILE (PRN by default)\n"
        "  -CONSOLE             decode the members, discard the data\n"
        "  -DIRECTORIES         recreate the stored directories\n"
        "  -OVERWRITE | -NEVER  replace existing files / never replace them\n"
        "                       (otherwise asked on a terminal, replaced in scripts)\n"
        "  -PASSWORD[=TEXT]     try encrypted members (asked on a terminal)\n"
        "  -INCLUDE=SPEC  -EXCLUDE=SPEC   select members by one wildcard spec each\n"
        "                       (its commas are part of it; @FILE reads a list file)\n"
        "  -AFTER=DATE  -BEFORE=DATE   select members by date\n"
        "  -MASK=[-]HIDDEN,[-]SYSTEM,[-]READONLY   attributes to keep\n"
        "  -VOLUME=CURRENT      apply volume-label members\n"
        "  -HELP  -VERSION\n"
        #ifdef _WIN32
        "Keywords may be shortened to any unambiguous beginning; \"/\" works as \"-\".\n"
#else
        "Keywords may be shortened to any unambiguous beginning.\n"
#endif
        "\n"
        "exit status: 0 done; 1 done with warnings; 2 a member failed its check (the\n"
        "damaged file is removed); 3-56 fatal error (number of the message); 113,\n"
        "121-126 damaged archive; 20 after -VERSION; 255 quit at a question\n",
        stderr);
}

void print_line(const char* line) {
    print_console_text(stdout, line);
    std::fputc('\n', stdout);
}

void print_authentic(const char* code, const char* owner, const char* details) {
    std::printf("Authentic files Verified!   # %s\n", code);
    print_line(owner);
    if (*details) print_line(details);
}

void echo_progress(uint64_t done, uint64_t total) {
    end_if_interrupted();
    if (g_events) g_events->progress(done, total);
}

// Makes dir and its parents; 0 when it exists afterwards.
int make_destination(const char* dir) {
    char path[fs::kPathMax];
    std::snprintf(path, sizeof path, "%s", dir);
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/' && *p != '\\') continue;
        char keep = *p;
        *p = '\0';
        fs::fs_make_dir(path);
        *p = keep;
    }
    fs::fs_make_dir(path);
    // A directory is what the program can enter; a lookup would not find a drive's root
    // ("A:\").
    char here[fs::kPathMax];
    if (fs::fs_get_cwd(here) != 0 || fs::fs_set_cwd(path) != 0) return 1;
    fs::fs_set_cwd(here);
    return 0;
}

void list_directory(ArchiveSession& session) {
    std::printf("Archive: ");
    print_line(session.full_path());
    std::printf("%10s %10s %-6s %-16s %s\n", "Length", "Packed", "Method", "Date    Time", "Name");
    uint64_t total = 0;
    for (uint32_t i = 0; i < session.entry_count(); ++i) {
        const CentralEntry& e = session.entries()[i];
        uint32_t d = e.dos_date(), t = e.dos_time();
        std::printf("%10llu %10llu %-6u %04u-%02u-%02u %02u:%02u ", static_cast<unsigned long long>(e.uncompressed_size()),
                    static_cast<unsigned long long>(e.compressed_size()),
                    e.method(), 1980 + (d >> 9), (d >> 5) & 15, d & 31, t >> 11, (t >> 5) & 63);
        print_console_text(stdout, e.name(), e.name_length());
        std::fputc('\n', stdout);
        total += e.uncompressed_size();
    }
    std::printf("%10llu %21s %u member(s)\n", static_cast<unsigned long long>(total), "", session.entry_count());
}

}  // namespace

int main(int argc, char** argv) {
    set_message_display(show_on_stderr);
    set_authentic_display(print_authentic);
    ConsoleHooks hooks;
    hooks.show_usage = usage;
    hooks.console_print = print_line;
    hooks.progress_echo = echo_progress;
    set_console_hooks(hooks);
    fs::fs_set_long_names(true);

    bool interactive = con::console_is_interactive();
    ConsoleFrontEnd questions(interactive, end_abandoned_run);
    set_front_end(&questions);
    ArchiveSession* session = new ArchiveSession;
    set_archive_session(session);

    // The console's own switches come out of the list; the rest is the engine's.
    std::vector<char*> list;
    const char* dest = nullptr;
    bool listing = false;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            usage();
            return 0;
        }
        if (std::strcmp(argv[i], "--list") == 0) {
            listing = true;
        } else if (std::strncmp(argv[i], "--dest=", 7) == 0) {
            // An empty value (a script's empty variable) is a missing one: the members
            // must not go into the current directory instead.
            dest = argv[i] + 7;
            if (!*dest) report_fatal_usage(ErrorCode::UnknownOption, argv[i]);
        } else if (std::strcmp(argv[i], "--dest") == 0) {
            if (i + 1 == argc || !argv[i + 1][0]) report_fatal_usage(ErrorCode::UnknownOption, argv[i]);
            dest = argv[++i];
        } else if (std::strncmp(argv[i], "--threads=", 10) == 0) {
            uint32_t count = member_thread_count(argv[i] + 10);
            if (count == 0) report_fatal_usage(ErrorCode::UnknownOption, argv[i]);
            set_member_threads(count);
        } else if (std::strcmp(argv[i], "-q") == 0 || std::strcmp(argv[i], "--quiet") == 0) {
            quiet = true;
        } else {
            list.push_back(argv[i]);
        }
    }
    list.push_back(nullptr);
#ifndef _WIN32
    // Paths begin with "/" here, so only "-" introduces an option.
    option_settings().alt_option_char = option_settings().option_char;
#endif
    // The archive's name when the command line gives it (the first string that is no
    // option, before any list file): one longer than a path would be cut to the name of
    // another file, which the run would open in its place.
    const char* typed_archive = nullptr;
    for (char* const* s = list.data(); *s; ++s) {
        if (is_option_char(option_settings(), (*s)[0])) continue;
        if (!is_list_char(option_settings(), (*s)[0])) {
            if (std::strlen(*s) >= fs::kPathMax) report_fatal(ErrorCode::ArchiveNotFound, *s);
            typed_archive = *s;
        }
        break;
    }
    parse_option_list(list.data());
    // The engine looks for a name without an extension with ".zip" added; a file of
    // exactly the typed name (an archive or a self-extractor saved without one, as Linux
    // names are) is the archive meant. A pattern keeps its ".zip" (Windows would find any
    // file for "data\*").
    fs::FileInfo typed_file;
    if (typed_archive && std::strcmp(session->given_name(), typed_archive) != 0 &&
        !std::strpbrk(typed_archive, "*?") && fs::fs_find_file(typed_archive, &typed_file) &&
        !(typed_file.attributes & fs::kAttrDirectory))
        session->set_archive_path(typed_archive);

    OptionSettings& settings = option_settings();
    if (command_needs_archive(settings.command) || listing) {
        if (!session->given_name()[0]) report_fatal_usage(ErrorCode::NoArchiveNamed, "");
        open_session(*session);
    }
    if (listing) {
        list_directory(*session);
        return 0;
    }
    if (dest) {
        // Cut to a path's length it would name another folder, where the members would go.
        if (std::strlen(dest) >= fs::kPathMax || make_destination(dest) != 0)
            report_fatal(ErrorCode::CannotOpenForWrite, dest);
    }
    RunEvents events(interactive, quiet, con::console_is_terminal(stdout));
    g_events = &events;
    set_event_sink(&events);
    con::note_interrupts();
    const bool specs_given = user_gave_specs(*session, option_settings());
    run_command(dest ? dest : "");
    // A question that an interruption ended stopped the run.
    end_if_interrupted();
    events.finish();
    set_event_sink(nullptr);
    g_events = nullptr;
    std::fflush(stdout);
    int status = questions.quit() ? static_cast<int>(ErrorCode::UserAbandoned) : run_status();
    // Members asked for that the archive does not hold: the run did not do all it was
    // asked, which a script must see (a warning's status, unless a worse one stands).
    if (specs_given && !questions.quit() && report_unmatched_specs(*session) != 0 && status == 0)
        status = kStatusWarnings;
    set_archive_session(nullptr);
    delete session;
    set_front_end(nullptr);
    return status;
}
