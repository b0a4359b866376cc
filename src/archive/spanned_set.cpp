/*
 * Recognises a volume of a multi-disk archive on a removable drive and moves the reader between
 * volumes. check_spanned_set examines the file through a handle of its own and leaves the reader's
 * stream alone. switch_volume drops that stream, has the host ask for the disk, reopens the
 * archive and compares the disk's label with the wanted number, repeating until they agree.
 */
#include "archive/spanned_set.h"

#include <cctype>

#include "archive/end_record_scan.h"
#include "archive/zip_reader.h"
#include "platform/fs.h"
#include "platform/volumes.h"

namespace {

// The spanning marker at the start of a first volume, or at offset 32 of a first
// volume that is a self-extractor ("MZ").
bool has_spanning_marker(const uint8_t* head, uint32_t got) {
    if (got >= 4 && zip::load_le32(head) == zip::kSpanningMarker) return true;
    // The four marker bytes at offset 32 end at 36, the size of the caller's buffer.
    return got >= 36 && head[0] == 'M' && head[1] == 'Z' && zip::load_le32(head + 32) == zip::kSpanningMarker;
}

}  // namespace

int label_number(const char* label) {
    int n = 0;
    // A label shorter than eight characters ends here, before label + 8 is read. "PKBACK# 002"
    // passes and gives 2.
    for (int i = 0; i < 8; ++i)
        if (!label[i]) return 0;
    const char* p = label + 8;
    while (*p == ' ') ++p;
    while (std::isdigit(static_cast<unsigned char>(*p)) && n < 100000) n = n * 10 + (*p++ - '0');
    return n;
}

int check_spanned_set(ZipReader& session) {
    if (drive_type_of(session.drive_path()) != fs::kDriveRemovable) return kNotSpanned;
    fs::Handle h = fs::fs_open(session.name(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting,
                               fs::kAttrNormal);
    if (h == fs::kInvalidHandle) return kNotSpanned;
    uint8_t head[36];
    uint32_t got = 0;
    int result = kNotSpanned;
    if (fs::fs_read(h, head, sizeof head, &got) == 0 && has_spanning_marker(head, got)) {
        result = kFirstVolume;
    } else {
        uint64_t size = 0;
        fs::fs_seek(h, 0, &size, fs::kSeekEnd);
        auto read_at = [h](uint64_t offset, uint8_t* buffer, uint32_t count) {
            uint32_t n = 0;
            // Zero bytes make the scan skip this window and go on towards the start.
            if (fs::fs_seek(h, static_cast<int64_t>(offset), nullptr, fs::kSeekBegin) != 0) return 0u;
            fs::fs_read(h, buffer, count, &n);
            return n;
        };
        uint64_t offset = 0;
        uint8_t record[zip::kEndSize];
        // An end record naming disk 0 belongs to an archive that is complete in one file, so the
        // result stays kNotSpanned.
        if (scan_for_end_record(size, read_at, &offset, record) && zip::load_le16(record + zip::kEndDisk) != 0)
            result = kOtherVolume;
    }
    fs::fs_close(h);
    return result;
}

int volume_number(const ZipReader& session) {
    char root[4] = {session.drive_path()[0], ':', '\\', '\0'};
    char label[64] = {};
    if (fs::fs_volume_label(root, label, sizeof label) != 0) return -1;
    return label_number(label);
}

// For n = 2 the host is asked for disk 3 and the label must read 3.
Fault switch_volume(ZipReader& session, uint16_t n) {
    for (;;) {
        // Dropped before the prompt, so the file is not held open while the disk is changed.
        session.drop_stream();
        if (session.host() && !session.host()->ask_disk(n + 1)) return Fault(ErrorCode::Aborted);
        if (Fault fault = session.reopen_archive()) return fault;
        // Without a host every disk counts as inserted: nobody could change it.
        if (!session.host()) break;
        int number = volume_number(session);
        // An unreadable label (-1) is accepted because it cannot contradict the user; a label
        // without a number gives 0, never matches, and the question is repeated.
        if (number == n + 1 || number == -1) break;
    }
    // Reached only with an accepted volume; after a fault the reader keeps the old disk number but
    // its former stream is gone.
    session.set_current_disk(n);
    return Fault();
}
