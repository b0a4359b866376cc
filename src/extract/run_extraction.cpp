// The walk over the selected members in the configured order.
#include <cstring>
#include <new>

#include "extract/archive_session.h"
#include "extract/authenticity.h"
#include "extract/extract_run.h"
#include "extract/member_pipeline.h"
#include "extract/run_host.h"
#include "options/option_settings.h"
#include "options/sort_members.h"
#include "options/spec_lists.h"

namespace {

// Sort keys 8 and above walk the sorted list backwards.
constexpr int32_t kReverseSortBase = 8;

bool obtain(std::unique_ptr<uint8_t[]>& buffer, uint32_t size) {
    buffer.reset(new (std::nothrow) uint8_t[size]);
    return buffer != nullptr;
}

}  // namespace

Fault run_extraction(ExtractRun& run) {
    const RunContext& context = run.context;
    ArchiveSession& archive = context.session;
    uint32_t n = archive.entry_count();
    if (n == 0) return Fault();

    join_path(run.base_directory, context.destination, "");
    end_with_slash(run.base_directory);
    uint32_t threads = member_threads(run);
    // Workers bring their own buffers; the run's own are for one thread.
    if (!kMemberWorkers || threads < 2 || !start_member_workers(run, threads)) {
        if (!obtain(run.work, run.work_size)) return Fault(ErrorCode::ExtractBuffers);
        // Cleared once, so that a distance reaching before a member's output can only
        // ever copy bytes of this archive, never uninitialised memory.
        if (!obtain(run.window, run.window_size)) return Fault(ErrorCode::ExtractBuffers);
        std::memset(run.window.get(), 0, run.window_size);
        if (!obtain(run.input, run.input_size)) return Fault(ErrorCode::ExtractBuffers);
    }

    OptionSettings& settings = context.settings;
    int32_t s = settings.SortExtract;
    bool backwards = static_cast<uint32_t>(s) >= kReverseSortBase;
    sort_members(backwards ? static_cast<uint32_t>(s) - kReverseSortBase : static_cast<uint32_t>(s), archive.entries(), n,
                 archive.spanned());

    CentralEntry* entries = archive.entries();
    for (uint32_t i = 0; i < n; ++i) {
        const CentralEntry& entry = entries[backwards ? n - 1 - i : i];
        if (!select_member(context, entry) || !check_extract_mode(run, entry)) continue;
        bool stop = false;
        Fault fault = kMemberWorkers && run.pipeline ? extract_member_in_turn(run, entry, &stop)
                                                     : extract_member(run, entry, &stop);
        if (fault) {
            // The fault ends the process: the member being written (a write that failed,
            // a read of the archive that did) is not left behind half made, whichever
            // front end runs and whether or not it tears the run down at its exit.
            discard_partial_output(run);
            return fault;
        }
        if (stop) break;
    }
    if (kMemberWorkers && run.pipeline)
        if (Fault fault = finish_member_workers(run)) return fault;
    return av_verify(archive.authenticity(), context.host);
}

bool select_member(const RunContext& context, const CentralEntry& entry) {
    if (!member_selected_by_name(context.session.specs(), entry.name(), entry.name_length())) return false;
    const OptionSettings& settings = context.settings;
    uint32_t t = entry.dos_stamp();
    if ((settings.SelectDate & kSelectAfter) && t < settings.AfterDate) return false;
    if ((settings.SelectDate & kSelectBefore) && t > settings.BeforeDate) return false;
    return true;
}

bool check_extract_mode(const ExtractRun& run, const CentralEntry& entry) {
    const OptionSettings& settings = run.context.settings;
    bool selected = true;
    uint32_t length = entry.name_length();
    if (settings.extract_mode != ExtractAll &&
        (settings.command == CommandExtract || settings.command == CommandTest)) {
        const char* base = run.base_directory;
        size_t base_length = std::strlen(base);
        if (length > kPathMax) length = kPathMax;
        if (base_length + length > kPathMax) return false;
        char path[2 * kPathMax + 1];
        std::memcpy(path, base, base_length);
        std::memcpy(path + base_length, entry.name(), length);
        path[base_length + length] = '\0';
        slashes_forward(path);
        fs::FileInfo found;
        bool exists = fs::fs_find_file(path, &found);
        uint32_t t = entry.dos_stamp();
        if (exists && t <= found.modified) selected = false;
        if (settings.extract_mode == ExtractFreshen && !exists) selected = false;
    }
    // A directory member: a trailing "/", or the MS-DOS attributes of one.
    if (settings.Recurse == 0 && entry.is_directory()) selected = false;
    return selected;
}
