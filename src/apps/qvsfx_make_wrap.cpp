// Taking an existing ZIP archive as it is: its members' bytes are copied unchanged
// (local headers, data, data descriptors), and only the offsets that the central
// directory and the end record hold are moved to count from the start of the new file.
//
// The archive is read by the self-extractor's own reader, with the stored header bytes
// kept as they are and data in front of the archive recognised the usual way: the
// central directory ends where the end record starts, so its real position less its
// recorded offset is the amount by which every recorded offset falls short. Whatever
// lies before the first member (an older stub, for instance) is left out.
#include <algorithm>
#include <cstring>

#include "apps/qvsfx_make.h"
#include "archive/zip_reader.h"
#include "archive/zip_records.h"
#include "engine/messages.h"

namespace make {

namespace {

constexpr uint32_t kZip64Locator = 0x07064B50;
constexpr uint32_t kZip64LocatorSize = 20;

uint32_t header_total(const CentralEntry& e) {
    return static_cast<uint32_t>(zip::kCentralSize) + e.stored_name_length() + e.extra_length() + e.comment_length();
}

// Exactly count bytes of the reader's file at position.
bool read_at(ZipReader& reader, uint32_t position, void* buffer, uint32_t count) {
    FileStream& in = *reader.stream();
    uint32_t got = 0;
    in.seek(static_cast<int32_t>(position), fs::kSeekBegin);
    return in.position() == position && in.read(buffer, count, &got) == 0 && got == count;
}

// What the end record says that a self-extractor cannot take, or null.
const char* unsupported(ZipReader& reader) {
    const uint8_t* e = reader.end_record();
    if (zip::load_le16(e + zip::kEndDisk) != 0 || zip::load_le16(e + zip::kEndDirectoryDisk) != 0 ||
        zip::load_le16(e + zip::kEndEntriesHere) != zip::load_le16(e + zip::kEndEntriesTotal))
        return "%s is a spanned archive; give the whole archive in one file";
    uint8_t locator[4];
    uint32_t end = reader.end_record_offset();
    if (zip::load_le16(e + zip::kEndEntriesTotal) == 0xFFFF || zip::load_le32(e + zip::kEndDirectorySize) == 0xFFFFFFFF ||
        zip::load_le32(e + zip::kEndDirectoryOffset) == 0xFFFFFFFF ||
        (end >= kZip64LocatorSize && read_at(reader, end - kZip64LocatorSize, locator, 4) &&
         zip::load_le32(locator) == kZip64Locator))
        return "%s is a Zip64 archive, which a self-extractor cannot read";
    return nullptr;
}

}  // namespace

bool wrap_zip(Output& out, const Settings& settings) {
    const char* name = settings.input.c_str();
    ZipReader reader;
    ReaderOptions options;
    options.convert_names = false;
    options.accept_shifted_start = true;
    reader.set_options(options);
    reader.set_archive_path(name);
    if (reader.open_archive()) return fail("cannot read %s", name);
    Fault fault = reader.read_end_record();
    if (!reader.end_record()) {
        if (fault.kind() == Fault::Kind::Archive && (fault.archive_fault() == ArchiveFault::NoEndRecord ||
                                                     fault.archive_fault() == ArchiveFault::FileTooSmall))
            return fail("%s is not a ZIP archive (no end record)", name);
        return fail("cannot read %s", name);
    }
    if (const char* why = unsupported(reader)) return fail(why, name);
    if (fault.kind() == Fault::Kind::Archive && fault.archive_fault() == ArchiveFault::TooManyFiles)
        return fail("%s holds %u members; a self-extractor reads at most %u", name,
                    zip::load_le16(reader.end_record() + zip::kEndEntriesTotal), kMemberLimit - 1);
    if (fault) return fail("%s is damaged: %s", name, fault.kind() == Fault::Kind::Archive
                                                           ? message_text(fault.archive_fault())
                                                           : message_text(fault.error()));

    // The members' bytes run from the first local header to the directory.
    uint32_t shift = reader.offset_shift();
    uint32_t directory_start = zip::load_le32(reader.end_record() + zip::kEndDirectoryOffset) + shift;
    uint32_t archive_start = directory_start;
    std::string directory;
    for (uint32_t i = 0; i < reader.entry_count(); ++i) {
        const CentralEntry& e = reader.entries()[i];
        if (e.local_offset() == 0xFFFFFFFF || e.compressed_size() == 0xFFFFFFFF || e.uncompressed_size() == 0xFFFFFFFF)
            return fail("%s is a Zip64 archive, which a self-extractor cannot read", name);
        if (e.local_offset() + shift + zip::kLocalSize > directory_start || reader.open_member(e))
            return fail("%s is damaged: the local header of member %u is not where the directory says", name, i + 1);
        archive_start = std::min(archive_start, e.local_offset() + shift);
        directory.append(reinterpret_cast<const char*>(e.header()), header_total(e));
    }

    // Every offset moves by the same amount: the new position of the archive's start
    // less its old one.
    uint64_t new_start = out.position();
    auto moved = [&](uint64_t old_position) { return old_position - archive_start + new_start; };
    if (moved(reader.end_record_offset()) > kZipLimit)
        return fail("%s would pass 4 GiB, the most a ZIP archive addresses", name);
    auto* d = reinterpret_cast<uint8_t*>(directory.data());
    for (size_t at = 0; at < directory.size();) {
        CentralEntry e(d + at);
        zip::store_le32(d + at + zip::kCentralLocalOffset, static_cast<uint32_t>(moved(e.local_offset() + shift)));
        at += header_total(e);
    }

    std::string chunk(1 << 20, '\0');
    for (uint32_t pos = archive_start; pos < directory_start;) {
        uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(chunk.size()), directory_start - pos);
        if (!read_at(reader, pos, chunk.data(), n)) return fail("cannot read %s", name);
        if (!out.write(chunk.data(), n)) return false;
        pos += n;
    }
    if (!out.write(directory)) return false;
    std::string comment(reader.archive_comment(), reader.archive_comment_length());
    return out.write(end_record(reader.entry_count(), static_cast<uint32_t>(directory.size()),
                                static_cast<uint32_t>(moved(directory_start)),
                                settings.comment_given ? settings.comment : comment));
}

bool check_output(const Output& out) {
    ZipReader reader;
    reader.set_archive_path(out.temp_name().c_str());
    Fault fault = reader.open_archive();
    if (!fault) fault = reader.read_end_record();
    for (uint32_t i = 0; !fault && i < reader.entry_count(); ++i) fault = reader.open_member(reader.entries()[i]);
    if (!fault) return true;
    const char* text =
        fault.kind() == Fault::Kind::Archive ? message_text(fault.archive_fault()) : message_text(fault.error());
    return fail("the self-extractor would not read what was written to %s: %s%s", out.temp_name().c_str(), text,
                fault.argument());
}

}  // namespace make
