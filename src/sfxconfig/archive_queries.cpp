// What the configuration's users ask about the open archive.
#include <cstring>

#include "archive/zip_reader.h"
#include "sfxconfig/sfx_config.h"

bool SfxConfig::archive_has_directories(const ZipReader* session) const {
    if (!session) return false;
    for (uint32_t i = 0; i < session->entry_count(); ++i) {
        const CentralEntry& entry = session->entries()[i];
        // The search is bounded by the stored name length, so it needs no terminator; the first
        // match ends the loop.
        if (std::memchr(entry.name(), '/', entry.name_length())) return true;
    }
    return false;
}

const char* SfxConfig::archive_comment(const ZipReader* session) const {
    if (!session || !session->end_record()) return nullptr;
    // A zero length gives null, so callers need not tell an empty comment from a missing one.
    if (zip::load_le16(session->end_record() + zip::kEndCommentLength) == 0) return nullptr;
    return session->archive_comment();
}
