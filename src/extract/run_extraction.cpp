// The walk over the selected members in the configured order.
#include <cstring>
#include <new>

#include "archive/archive_session.h"
#include "engine/report.h"
#include "extract/authenticity.h"
#include "extract/extract_run.h"
#include "options/option_settings.h"
#include "options/sort_members.h"
#include "options/spec_lists.h"

namespace {

// Sort keys 8 and above walk the sorted list backwards.
constexpr int32_t kReverseSortBase = 8;

// Ends the base directory with "/" (backslashes become "/") unless it is empty.
void prepare_base_directory(char* base) {
    size_t n = std::strlen(base);
    if (n == 0) return;
    for (char* p = base; *p; ++p)
        if (*p == '\\') *p = '/';
    if (base[n - 1] != '/' && n + 1 < fs::kPathMax) {
        base[n] = '/';
        base[n + 1] = '\0';
    }
}

std::unique_ptr<uint8_t[]> obtain(uint32_t size) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
    if (!buffer) report_fatal(ErrorCode::ExtractBuffers, "");
    return buffer;
}

}  // namespace

int32_t run_extraction(ArchiveSession& archive) {
    uint32_t n = archive.entry_count();
    if (n == 0) return 0;
    prepare_base_directory(archive.destination());

    ExtractRun run;
    run.archive = &archive;
    run.base_directory = archive.destination();
    run.work = obtain(run.work_size);
    // Cleared once, so that a distance reaching before a member's output can only ever
    // copy bytes of this archive, never uninitialised memory.
    run.window = obtain(run.window_size);
    std::memset(run.window.get(), 0, run.window_size);
    run.input = obtain(run.input_size);

    OptionSettings& settings = option_settings();
    int32_t s = settings.SortExtract;
    bool backwards = static_cast<uint32_t>(s) >= kReverseSortBase;
    sort_members(backwards ? static_cast<uint32_t>(s) - kReverseSortBase : static_cast<uint32_t>(s), archive.entries(), n);

    CentralEntry* entries = archive.entries();
    for (uint32_t i = 0; i < n; ++i) {
        const CentralEntry& entry = entries[backwards ? n - 1 - i : i];
        if (!select_member(archive, entry) || !check_extract_mode(archive, entry)) continue;
        if (extract_member(run, entry) != 0) break;
    }
    av_verify(archive.authenticity());
    return run.good_count;
}

bool select_member(ArchiveSession& archive, const CentralEntry& entry) {
    if (!member_selected_by_name(archive.specs(), entry.name(), entry.name_length())) return false;
    const OptionSettings& settings = option_settings();
    uint32_t t = entry.dos_stamp();
    if ((settings.SelectDate & kSelectAfter) && t < settings.AfterDate) return false;
    if ((settings.SelectDate & kSelectBefore) && t > settings.BeforeDate) return false;
    return true;
}

bool check_extract_mode(ArchiveSession& archive, const CentralEntry& entry) {
    const OptionSettings& settings = option_settings();
    bool selected = true;
    uint32_t length = entry.name_length();
    if (settings.extract_mode != ExtractAll &&
        (settings.command == CommandExtract || settings.command == CommandTest)) {
        const char* base = archive.destination();
        size_t base_length = std::strlen(base);
        if (length > fs::kPathMax) length = fs::kPathMax;
        if (base_length + length > fs::kPathMax) return false;
        char path[2 * fs::kPathMax + 1];
        std::memcpy(path, base, base_length);
        std::memcpy(path + base_length, entry.name(), length);
        path[base_length + length] = '\0';
        for (char* p = path; *p; ++p)
            if (*p == '\\') *p = '/';
        fs::FileInfo found;
        fs::Handle search = fs::fs_find_first(path, &found);
        bool exists = search != fs::kInvalidHandle;
        uint32_t t = entry.dos_stamp();
        if (exists && t <= found.modified) selected = false;
        if (settings.extract_mode == ExtractFreshen && !exists) selected = false;
        if (exists) fs::fs_find_close(search);
    }
    if (settings.Recurse == 0 && entry.name_length() != 0 && entry.name()[entry.name_length() - 1] == '/')
        selected = false;
    return selected;
}
