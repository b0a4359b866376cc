#pragma once
// The backward scan for the end-of-central-directory record: the last occurrence of
// its signature at an offset no greater than the file size minus 22. The file is read
// through windows of at most 1,024 bytes from the end towards the start; each further
// window starts 1,002 bytes before the previous one, so consecutive windows overlap by
// the 22 bytes of one record and every offset is examined once a record fits.
#include <cstdint>

#include "archive/zip_records.h"

// The last position p (p + 4 <= buffer + length) whose four bytes are signature, or null.
const uint8_t* find_signature_backward(uint32_t signature, const uint8_t* buffer, uint32_t length);

constexpr uint32_t kEndScanWindow = 1024;
constexpr uint32_t kEndScanStep = kEndScanWindow - zip::kEndSize;

// read_at(offset, buffer, count) returns the bytes read. On a hit, the record's 22
// bytes are copied to record and its offset returned through offset. file_size may be
// any limit below the file's size: the scan then looks for a record that ends before it.
template <typename ReadAt>
bool scan_for_end_record(uint64_t file_size, ReadAt read_at, uint64_t* offset,
                         uint8_t record[zip::kEndSize]) {
    if (file_size < zip::kEndSize) return false;
    uint8_t window[kEndScanWindow];
    uint64_t start = file_size > kEndScanWindow ? file_size - kEndScanWindow : 0;
    for (;;) {
        uint32_t want = file_size - start < kEndScanWindow ? static_cast<uint32_t>(file_size - start) : kEndScanWindow;
        uint32_t got = read_at(start, window, want);
        if (got >= zip::kEndSize) {
            // Offsets got - 22 down to 0 of the window.
            const uint8_t* hit = find_signature_backward(zip::kEndSignature, window,
                                                         got - static_cast<uint32_t>(zip::kEndSize) + 4);
            if (hit) {
                *offset = start + static_cast<uint64_t>(hit - window);
                for (size_t i = 0; i < zip::kEndSize; ++i) record[i] = hit[i];
                return true;
            }
        }
        if (start == 0) return false;
        start = start > kEndScanStep ? start - kEndScanStep : 0;
    }
}

