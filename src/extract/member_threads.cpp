// The run's choice of threads: one when there is one processor (unless more were asked
// for), when asked for one, and whenever members cannot be decoded out of the user's
// sight: output that is one stream, a spanned set (its disks are questions), freshen and
// update (they compare with the files the run itself makes), password prompts, and the
// overwrite question with files already in the destination. Everything else goes to
// one thread per processor, at most 16.
#include "archive/central_entry.h"
#include "extract/archive_session.h"
#include "extract/extract_run.h"
#include "extract/member_pipeline.h"
#include "options/option_settings.h"
#include "platform/fs.h"
#include "platform/threads.h"

namespace {

constexpr uint32_t kMostThreads = 16;

bool holds_encrypted_member(const ArchiveSession& session) {
    const CentralEntry* entries = session.entries();
    for (uint32_t i = 0; i < session.entry_count(); ++i)
        if (entries[i].encrypted()) return true;
    return false;
}

// Anything but "." and ".." in the directory (base ends with "/" or is empty).
bool directory_has_entries(const char* base) {
    char pattern[kPathMax];
    if (!join_path(pattern, base, "*")) return true;
    fs::FileInfo info;
    fs::Handle search = fs::fs_find_first(pattern, &info);
    if (search == fs::kInvalidHandle) return false;
    bool found = false;
    do {
        const char* n = info.name;
        if (!(n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))) found = true;
    } while (!found && fs::fs_find_next(search, &info) == 0);
    fs::fs_find_close(search);
    return found;
}

}  // namespace

uint32_t member_threads(const ExtractRun& run) {
    const RunContext& c = run.context;
    const OptionSettings& settings = c.settings;
    if (!kMemberWorkers) return 1;
    uint32_t threads = c.threads != 0 ? c.threads : thr::processor_count();
    if (threads > kMostThreads) threads = kMostThreads;
    if (threads <= 1 || c.session.entry_count() < 2) return 1;
    if (settings.command != CommandExtract && settings.command != CommandTest) return 1;
    if (c.session.spanned() || settings.extract_mode != ExtractAll) return 1;
    if (settings.Password != 0 && holds_encrypted_member(c.session)) return 1;
    if (settings.command == CommandExtract && settings.Overwrite == OverwriteAsk &&
        directory_has_entries(run.base_directory))
        return 1;
    return threads;
}
