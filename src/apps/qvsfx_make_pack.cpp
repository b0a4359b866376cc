// Packing a walked folder (qvsfx_make_walk.cpp): members in the walk's order, deflated
// (qvsfx_make_compress.cpp: zlib, or libdeflate for levels 10 to 12; on the workers when
// there are several threads) or stored when deflating does not make them smaller,
// optionally encrypted.
#include <algorithm>
#include <memory>

#include <zlib.h>

#include "apps/qvsfx_make.h"
#include "apps/qvsfx_make_compress.h"
#include "archive/zip_records.h"
#include "platform/console.h"

namespace make {

namespace {

constexpr uint32_t kChunk = kPackChunk;
// Version made by: format 2.0 on MS-DOS (FAT, host 0) or Windows NTFS (host 10).
constexpr uint16_t kMadeByFat = 20;
constexpr uint16_t kMadeByNtfs = 10 << 8 | 20;

// A member's data source: the file, read from its start as often as needed.
class Source {
public:
    explicit Source(const FolderEntry& e) : entry_(e) {}
    ~Source() { close(); }
    bool open() {
        close();
        handle_ = fs::fs_open(entry_.path.c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, fs::kAttrNormal);
        if (handle_ == fs::kInvalidHandle) return fail("cannot read %s", entry_.path.c_str());
        total_ = 0;
        return true;
    }
    // Reads up to kChunk bytes; false on a read error. got 0: the end.
    bool read(uint8_t* buffer, uint32_t* got) {
        if (fs::fs_read(handle_, buffer, kChunk, got) != 0) return fail("cannot read %s", entry_.path.c_str());
        total_ += *got;
        return true;
    }
    uint64_t total() const { return total_; }

private:
    void close() {
        if (handle_ != fs::kInvalidHandle) fs::fs_close(handle_);
        handle_ = fs::kInvalidHandle;
    }
    const FolderEntry& entry_;
    fs::Handle handle_ = fs::kInvalidHandle;
    uint64_t total_ = 0;
};

class Packer {
public:
    Packer(Output& out, const Settings& s, Progress& progress, ParallelCompressor* workers)
        : out_(out), settings_(s), progress_(progress), workers_(workers) {}
    // Entry `index` of the walk; entries are added in the walk's order.
    bool add(const FolderEntry& e, size_t index, Member* m);

private:
    bool crc_pass(const FolderEntry& e, Source& src, uint32_t* crc);
    // Deflates into the output; *helped is false when the result is not smaller.
    bool deflate_pass(const FolderEntry& e, Source& src, Member* m, bool* helped);
    // Writes a member compressed in memory; *helped as for deflate_pass.
    bool put_compressed(Compressed& c, Member* m, bool* helped);
    // The member's compressed form made ahead (by the workers, or here for libdeflate's
    // levels), or null when deflate_pass streams it.
    Compressed* prepared(const FolderEntry& e, size_t index);
    bool store_pass(const FolderEntry& e, Source& src, Member* m);
    bool put(uint8_t* bytes, size_t count);

    Output& out_;
    const Settings& settings_;
    Progress& progress_;
    ParallelCompressor* workers_;
    Compressed own_;
    std::unique_ptr<Encryptor> encryptor_;
    uint8_t in_[kChunk];
    uint8_t buffer_[kChunk];
};

bool Packer::put(uint8_t* bytes, size_t count) {
    if (encryptor_) encryptor_->encrypt(bytes, count);
    return out_.write(bytes, count);
}

bool Packer::crc_pass(const FolderEntry&, Source& src, uint32_t* crc) {
    uLong c = crc32(0L, Z_NULL, 0);
    uint32_t got = 0;
    do {
        if (!src.read(in_, &got)) return false;
        c = crc32(c, in_, got);
    } while (got != 0);
    *crc = static_cast<uint32_t>(c);
    return true;
}

bool Packer::deflate_pass(const FolderEntry& e, Source& src, Member* m, bool* helped) {
    DeflateResult r;
    bool started = false;
    bool ok = zlib_deflate(
        settings_.level, e.size, [&](uint8_t* b, uint32_t* got) { return src.read(b, got); },
        [&](uint8_t* b, size_t n) { return put(b, n); }, [&](uint32_t n) { progress_.advance(n); }, &r, &started);
    if (!started) return fail("cannot start compressing %s", e.path.c_str());
    if (!ok) return false;
    *helped = r.helped;
    if (!*helped) return true;
    m->crc = r.crc;
    m->uncompressed = r.total;
    m->compressed = r.packed;
    return true;
}

Compressed* Packer::prepared(const FolderEntry& e, size_t index) {
    if (workers_) return workers_->take(index);
    if (settings_.level <= 9 || !compressed_in_memory(e, settings_.level)) return nullptr;
    compress_in_memory(e, settings_.level, &own_);
    return &own_;
}

bool Packer::put_compressed(Compressed& c, Member* m, bool* helped) {
    progress_.advance(c.total);
    *helped = c.deflated;
    if (!c.deflated) return true;
    if (!put(c.data.data(), c.data.size())) return false;
    m->crc = c.crc;
    m->uncompressed = c.total;
    m->compressed = c.data.size();
    return true;
}

bool Packer::store_pass(const FolderEntry&, Source& src, Member* m) {
    uLong crc = crc32(0L, Z_NULL, 0);
    uint32_t got = 0;
    do {
        if (!src.read(in_, &got)) return false;
        crc = crc32(crc, in_, got);
        if (!put(in_, got)) return false;
    } while (got != 0);
    m->crc = static_cast<uint32_t>(crc);
    m->uncompressed = m->compressed = src.total();
    return true;
}

bool Packer::add(const FolderEntry& e, size_t index, Member* m) {
    bool utf8 = false;
    m->name = stored_name(e.name, &utf8);
    m->flags = utf8 ? zip::kFlagUtf8Name : 0;
    // Both hosts store MS-DOS attributes, and the self-extractor keeps them for both.
    // A UTF-8 name is marked as coming from NTFS: Info-ZIP's unzip passes a FAT name
    // through its OEM table even when bit 11 says UTF-8, which garbles it.
    m->version_made_by = utf8 ? kMadeByNtfs : kMadeByFat;
    m->dos_stamp = e.dos_stamp;
    m->external_attributes = e.attributes;
    m->local_offset = out_.position();
    m->zip64_local = e.size >= kZip64LocalFrom;
    progress_.file(e.name, e.size);
    Compressed* ahead = prepared(e, index);
    if (e.directory) return out_.write(local_header(*m));

    Source src(e);
    if (!src.open()) return false;
    encryptor_.reset();
    uint32_t known_crc = 0;
    if (!settings_.password.empty()) {
        // The header's last byte lets a reader check the password: the CRC's high byte,
        // so the CRC has to be known before the data is written.
        if (!crc_pass(e, src, &known_crc) || !src.open()) return false;
        encryptor_ = std::make_unique<Encryptor>(settings_.password, static_cast<uint8_t>(known_crc >> 24));
        m->flags |= zip::kFlagEncrypted;
    }
    if (!out_.write(local_header(*m))) return false;
    uint64_t data_start = out_.position();
    if (encryptor_ && !out_.write(encryptor_->header(), kEncryptionHeaderSize)) return false;

    bool deflated = false;
    if (settings_.level > 0) {
        bool ok = ahead && ahead->prepared ? put_compressed(*ahead, m, &deflated) : deflate_pass(e, src, m, &deflated);
        if (workers_) workers_->release(index);
        if (!ok) return false;
        if (deflated) {
            m->method = 8;
            // Bits 1 and 2 tell the deflate level: maximum, normal, fast, super fast.
            m->flags |= settings_.level >= 8 ? 0x2 : settings_.level == 2 ? 0x4 : settings_.level == 1 ? 0x6 : 0;
        }
    }
    if (!deflated) {
        if (!out_.seek(data_start) || !src.open()) return false;
        if (encryptor_) {
            encryptor_->restart();
            if (!out_.write(encryptor_->header(), kEncryptionHeaderSize)) return false;
        }
        if (!store_pass(e, src, m) || !out_.truncate_here()) return false;
        m->method = 0;
    }
    if (encryptor_) {
        if (m->crc != known_crc) return fail("%s changed while it was packed", e.path.c_str());
        m->compressed += kEncryptionHeaderSize;
    }
    m->version_needed = m->method == 8 || encryptor_ ? 20 : 10;
    // A file that grew past 4 GiB while it was packed has no room for its sizes.
    if (!m->zip64_local && (m->compressed >= kZip64Threshold || m->uncompressed >= kZip64Threshold))
        return fail("%s changed while it was packed", e.path.c_str());
    uint64_t end = out_.position();
    return out_.seek(m->local_offset) && out_.write(local_header(*m)) && out_.seek(end);
}

}  // namespace

bool pack_folder(Output& out, const Settings& settings, const FolderWalk& walk) {
    Progress progress(!settings.quiet && con::console_is_interactive(), static_cast<uint32_t>(walk.entries.size()),
                      walk.bytes);
    std::unique_ptr<ParallelCompressor> workers;
    unsigned threads = settings.threads != 0 ? settings.threads : default_threads();
    if (threads > 1 && settings.level > 0)
        workers = std::make_unique<ParallelCompressor>(walk.entries, settings.level, threads);
    auto packer = std::make_unique<Packer>(out, settings, progress, workers.get());
    std::vector<Member> members;
    for (size_t i = 0; i < walk.entries.size(); ++i) {
        const FolderEntry& e = walk.entries[i];
        Member m;
        if (!packer->add(e, i, &m)) {
            progress.finish();
            return false;
        }
        members.push_back(m);
    }
    progress.finish();

    uint64_t directory_offset = out.position();
    for (const Member& m : members)
        if (!out.write(central_header(m))) return false;
    uint64_t directory_size = out.position() - directory_offset;
    return out.write(end_record(members.size(), directory_size, directory_offset, settings.comment));
}

}  // namespace make
