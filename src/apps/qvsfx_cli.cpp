// qvsfx-cli: the console front end of the extraction engine. For now it lists an
// archive's central directory: "qvsfx-cli --list ARCHIVE".
#include <cstdio>
#include <cstring>

#include "archive/archive_session.h"
#include "engine/program_state.h"
#include "engine/front_end_seams.h"
#include "engine/report.h"
#include "platform/codepage.h"
#include "platform/fs.h"

namespace {

void print_to_stderr(const char* text) { std::fprintf(stderr, "%s\n", text); }

void usage() {
    std::fprintf(stderr,
                 "usage: qvsfx-cli --list ARCHIVE\n"
                 "  Lists the members of a ZIP archive or of a self-extractor.\n"
                 "exit status: 0 done; 3-56 fatal error; 121-126 damaged archive\n");
}

void list_directory(ArchiveSession& session) {
    std::printf("Archive: %s\n", session.full_path());
    std::printf("%10s %10s %-6s %-16s %s\n", "Length", "Packed", "Method", "Date    Time", "Name");
    uint64_t total = 0;
    for (uint32_t i = 0; i < session.entry_count(); ++i) {
        const CentralEntry& e = session.entries()[i];
        uint32_t d = e.dos_date(), t = e.dos_time();
        char shown[4 * fs::kPathMax];
        cp::ansi_to_console(shown, sizeof shown, e.name(), e.name_length());
        std::printf("%10u %10u %-6u %04u-%02u-%02u %02u:%02u %s\n", e.uncompressed_size(),
                    e.compressed_size(), e.method(), 1980 + (d >> 9), (d >> 5) & 15, d & 31, t >> 11,
                    (t >> 5) & 63, shown);
        total += e.uncompressed_size();
    }
    std::printf("%10llu %21s %u member(s)\n", static_cast<unsigned long long>(total), "",
                session.entry_count());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--list") != 0) {
        usage();
        return 2;
    }
    set_message_display(print_to_stderr);
    fs::fs_set_long_names(true);
    auto* session = new ArchiveSession;
    set_archive_session(session);
    session->set_archive_name(argv[2]);
    session->open_archive();
    session->read_end_record();
    list_directory(*session);
    set_archive_session(nullptr);
    delete session;
    return 0;
}
