// The check at the end of every run: the record is unscrambled, decrypted with the key
// made from the marked members' sum, and its check value compared; the authenticity
// code and owner text are shown on success, a warning is raised otherwise.
#include <cstring>
#include <memory>
#include <new>

#include "archive/zip_records.h"
#include "extract/authenticity.h"
#include "extract/authenticity_record.h"
#include "extract/run_host.h"
#include "extract/traditional_cipher.h"

Fault av_verify(AvAccumulator& acc, RunHost& host) {
    if (acc.record_count == 0) {
        if (acc.marked) host.warning(WarningCode::AuthenticityFailed, "");
        return Fault();
    }
    if (acc.record_count >= 2) {
        host.warning(WarningCode::AuthenticityFailed, "");
        return Fault();
    }
    char key[9];
    av_record_key(acc.total, key);
    uint32_t size = zip::load_le16(acc.record + 2);
    if (size < kAvRecordHeaderSize) {
        host.warning(WarningCode::AuthenticityFailed2, "");
        return Fault();
    }
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size + 5]);
    if (!copy) return Fault(ErrorCode::OutOfMemory);
    std::memcpy(copy.get(), acc.record, size + 4);
    copy[size + 4] = 0;
    uint8_t* data = copy.get() + 4;
    for (uint32_t i = 0; i < size; ++i) data[i] ^= av_mask_byte(i, size);
    CipherKeys keys;
    decrypt_header(keys, key, data);
    decrypt_buffer(keys, data + kAvRecordHeaderSize, size - kAvRecordHeaderSize);

    uint32_t check = zip::load_le32(data + 4);
    uint32_t verification = zip::load_le32(data + 8);
    const char* owner = reinterpret_cast<const char*>(data + kAvRecordHeaderSize);
    // The owner text ends at its NUL, or at the NUL put after the data.
    uint32_t owner_length = static_cast<uint32_t>(std::strlen(owner));
    if (owner_length == 0 || av_check_value(verification, owner, owner_length) != check) {
        host.warning(WarningCode::AuthenticityFailed2, "");
        return Fault();
    }
    uint32_t details_at = kAvRecordHeaderSize + owner_length + 1;
    const char* details = details_at < size ? reinterpret_cast<const char*>(data + details_at) : "";
    char code[7];
    av_code(verification, code);
    host.show_authentic(code, owner, details);
    return Fault();
}
