// The figures of the main dialog: free space, space required, space extracted so far.
#include <cstdint>

#include "extract/archive_session.h"
#include "engine/program_state.h"
#include "platform/fs.h"
#include "ui/main_dialog.h"
#include "ui/main_dialog_state.h"
#include "ui/resource_ids.h"
#include "ui/text_format.h"

namespace {

// Kilobytes rounded up, held at the largest figure the dialog shows.
int32_t kilobytes_rounded_up(double bytes) {
    double k = bytes / 1024.0;
    if (k >= 2147483647.0) return INT32_MAX;
    auto whole = static_cast<int32_t>(k);
    return whole < k ? whole + 1 : whole;
}

}  // namespace

void update_available_space(HWND window) {
    // A drive that cannot be asked shows 0K. The product is computed in 64 bits and held
    // at the largest figure, so that a drive with more than 4 TB free does not wrap.
    DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
    GetDiskFreeSpaceA(nullptr, &sectors, &bytes, &free_clusters, &clusters);
    uint64_t cluster = static_cast<uint64_t>(sectors) * bytes;
    uint64_t free_k = cluster >= 1024 ? cluster / 1024 * free_clusters : cluster * free_clusters / 1024;
    if (free_k > INT32_MAX) free_k = INT32_MAX;
    SetDlgItemTextA(window, IDC_AVAILABLE, format_kilobytes(static_cast<int32_t>(free_k)));
    char directory[fs::kPathMax];
    if (GetCurrentDirectoryA(sizeof directory, directory) == 0) directory[0] = '\0';
    SetDlgItemTextA(window, IDC_DESTINATION, directory);
}

int32_t required_kilobytes() {
    const ArchiveSession* session = archive_session();
    double total = 0.0;
    for (uint32_t i = 0; i < session->entry_count(); ++i) total += session->entries()[i].uncompressed_size();
    return kilobytes_rounded_up(total);
}

int32_t add_extracted_file(const char* name) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(name, &found);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        dialog_state::extracted_total += static_cast<double>(static_cast<uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow);
    }
    return kilobytes_rounded_up(dialog_state::extracted_total);
}
