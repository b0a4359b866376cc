// Taking an existing ZIP archive as it is: its members' bytes are copied unchanged
// (local headers, data, data descriptors), and only the offsets that the central
// directory and the end records hold are moved to count from the start of the new file.
//
// The archive is read by the self-extractor's own reader, with the stored header bytes
// kept as they are and data in front of the archive recognised the usual way: the
// central directory ends where the end record starts, so its real position less its
// recorded offset is the amount by which every recorded offset falls short. Whatever
// lies before the first member (an older stub, for instance) is left out.
//
// A Zip64 archive is moved the same way: a local-header offset kept in a Zip64 extra
// field moves there, one that the move carries to 4 GiB or beyond moves into one (the
// header grows), and the end records are written anew, with a Zip64 end record and
// locator when the input had them or a value now needs them. (The Zip64 end record's
// extensible data, which only PKWARE's directory encryption uses, is not carried over.)
#include <algorithm>

#include "apps/qvsfx_make.h"
#include "archive/zip_reader.h"
#include "archive/zip_records.h"
#include "engine/messages.h"

namespace make {

namespace {

// Exactly count bytes of the reader's file at position.
bool read_at(ZipReader& reader, uint64_t position, void* buffer, uint32_t count) {
    reader.seek_to(position);
    return !reader.read_archive_exact(buffer, count);
}

// What the end records say that a self-extractor cannot take, or null: a disk other
// than the first in the Zip64 end record, or in the traditional one where it is not all
// ones (which leaves the number to the Zip64 record).
const char* unsupported(ZipReader& reader) {
    const uint8_t* e = reader.end_record();
    const DirectoryPlace& place = reader.directory_place();
    auto other_disk = [](uint16_t disk) { return disk != 0 && disk != zip::kZip64Marker16; };
    if (place.disk != 0 || place.directory_disk != 0 || other_disk(zip::load_le16(e + zip::kEndDisk)) ||
        other_disk(zip::load_le16(e + zip::kEndDirectoryDisk)) ||
        zip::load_le16(e + zip::kEndEntriesHere) != zip::load_le16(e + zip::kEndEntriesTotal))
        return "%s is a spanned archive; give the whole archive in one file";
    return nullptr;
}

}  // namespace

bool wrap_zip(Output& out, const Settings& settings) {
    const char* name = settings.input.c_str();
    ZipReader reader;
    ReaderOptions options;
    options.convert_names = false;
    options.keep_whole_headers = true;  // the headers are copied into the new archive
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
    if (fault) return fail("%s is damaged: %s", name, fault.kind() == Fault::Kind::Archive
                                                           ? message_text(fault.archive_fault())
                                                           : message_text(fault.error()));

    // The members' bytes run from the first local header to the directory.
    uint64_t shift = reader.offset_shift();
    uint64_t directory_start = reader.directory_place().offset + shift;
    uint64_t archive_start = directory_start;
    for (uint32_t i = 0; i < reader.entry_count(); ++i) {
        const CentralEntry& e = reader.entries()[i];
        if (e.local_offset() + shift + zip::kLocalSize > directory_start || reader.open_member(e))
            return fail("%s is damaged: the local header of member %u is not where the directory says", name, i + 1);
        archive_start = std::min(archive_start, e.local_offset() + shift);
    }

    // Every offset moves by the same amount: the new position of the archive's start
    // less its old one.
    uint64_t new_start = out.position();
    auto moved = [&](uint64_t old_position) { return old_position - archive_start + new_start; };
    std::string directory, header;
    for (uint32_t i = 0; i < reader.entry_count(); ++i) {
        const CentralEntry& e = reader.entries()[i];
        OffsetMove result = moved_central_header(e, moved(e.local_offset() + shift), &header);
        if (result != OffsetMove::Moved)
            return fail("%s: member %u cannot be moved: %s", name, i + 1, offset_move_text(result));
        directory += header;
    }

    std::string chunk(1 << 20, '\0');
    for (uint64_t pos = archive_start; pos < directory_start;) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(chunk.size(), directory_start - pos));
        if (!read_at(reader, pos, chunk.data(), n)) return fail("cannot read %s", name);
        if (!out.write(chunk.data(), n)) return false;
        pos += n;
    }
    if (!out.write(directory)) return false;
    std::string comment(reader.archive_comment(), reader.archive_comment_length());
    return out.write(end_record(reader.entry_count(), directory.size(), moved(directory_start),
                                settings.comment_given ? settings.comment : comment, reader.directory_place().zip64));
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
