// The output file and its front part: the stub, the filler and the configuration block.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "apps/qvsfx_make.h"
#include "apps/pe_image.h"
#include "archive/zip_records.h"
#include "platform/interrupt.h"
#include "sfxconfig/config_writer.h"

namespace make {

std::string directory_of(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return ".";
    if (cut == 0) return path.substr(0, 1);
    if (path[cut - 1] == ':') return path.substr(0, cut + 1);
    return path.substr(0, cut);
}

void vreport(const char* format, va_list args) {
    std::fputs("qvsfx-make: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

bool fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
    return false;
}

void note(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
}

bool seek_to(fs::Handle h, uint64_t position) {
    return fs::fs_seek(h, static_cast<int64_t>(position), nullptr, fs::kSeekBegin) == 0;
}

Output::~Output() {
    if (handle_ != fs::kInvalidHandle) fs::fs_close(handle_);
    if (!committed_ && !temp_name_.empty()) fs::fs_delete(temp_name_.c_str());
    con::keep_on_interrupt();
}

bool Output::open(const std::string& final_name) {
    final_name_ = final_name;
    std::string dir = directory_of(final_name);
    char temp[fs::kPathMax];
    // Ctrl-C or a termination request from here on removes the temporary file (one that
    // comes while it is made waits until it is named); on Windows that happens on
    // another thread while the file is open, hence the sharing.
    con::hold_interrupts();
    bool made = fs::fs_temp_file_name(dir.c_str(), "qvm", temp) != 0;
    if (made) con::remove_on_interrupt(temp);
    con::release_interrupts();
    if (!made) return fail("cannot create a file in %s", dir.c_str());
    temp_name_ = temp;
    // Read access too: the PE checksum is summed over the finished file.
    handle_ = fs::fs_open(temp, fs::kGenericRead | fs::kGenericWrite, fs::kShareDelete, fs::kCreateAlways,
                          fs::kAttrNormal);
    if (handle_ == fs::kInvalidHandle) return fail("cannot write %s", temp);
    position_ = 0;
    return true;
}

bool Output::write(const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        uint32_t chunk = count > 0x100000 ? 0x100000 : static_cast<uint32_t>(count);
        uint32_t written = 0;
        if (fs::fs_write(handle_, p, chunk, &written) != 0 || written != chunk)
            return fail("cannot write %s (disk full?)", temp_name_.c_str());
        p += chunk;
        count -= chunk;
        position_ += chunk;
    }
    return true;
}

bool Output::seek(uint64_t position) {
    if (!seek_to(handle_, position)) return fail("cannot position in %s", temp_name_.c_str());
    position_ = position;
    return true;
}

bool Output::truncate_here() {
    if (fs::fs_truncate(handle_) != 0) return fail("cannot shorten %s", temp_name_.c_str());
    return true;
}

bool Output::write_checksum() {
    uint64_t end = position_;
    pe::ImageChecksum sum(checksum_field_);
    std::string chunk(1 << 20, '\0');
    if (!seek(0)) return false;
    for (uint64_t done = 0; done < end;) {
        uint32_t got = 0;
        if (fs::fs_read(handle_, chunk.data(), static_cast<uint32_t>(chunk.size()), &got) != 0 || got == 0)
            return fail("cannot read back %s", temp_name_.c_str());
        sum.add(reinterpret_cast<const uint8_t*>(chunk.data()), got);
        done += got;
    }
    uint8_t field[4];
    zip::store_le32(field, sum.value());
    return seek(checksum_field_) && write(field, sizeof field) && seek(end);
}

bool Output::finish() {
    if (handle_ == fs::kInvalidHandle) return true;
    if (checksum_field_ != 0 && !write_checksum()) return false;
    if (fs::fs_close(handle_) != 0) {
        handle_ = fs::kInvalidHandle;
        return fail("cannot write %s (disk full?)", temp_name_.c_str());
    }
    handle_ = fs::kInvalidHandle;
    return true;
}

bool Output::commit() {
    if (!finish()) return false;
    if (fs::fs_rename(temp_name_.c_str(), final_name_.c_str()) != 0)
        return fail("cannot replace %s", final_name_.c_str());
    committed_ = true;
    con::keep_on_interrupt();
    if (fs::fs_make_executable(final_name_.c_str()) != 0)
        return fail("%s is written but could not be made executable", final_name_.c_str());
    return true;
}

bool read_whole_file(const std::string& path, std::string* bytes) {
    fs::Handle h = fs::fs_open(path.c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, fs::kAttrNormal);
    if (h == fs::kInvalidHandle) return false;
    bytes->clear();
    char buffer[65536];
    for (;;) {
        uint32_t got = 0;
        if (fs::fs_read(h, buffer, sizeof buffer, &got) != 0) {
            fs::fs_close(h);
            return false;
        }
        if (got == 0) break;
        bytes->append(buffer, got);
    }
    fs::fs_close(h);
    return true;
}

bool write_front(Output& out, const Settings& settings, uint32_t* archive_start, bool* windows_stub) {
    const std::string& stub_path = settings.stub;
    std::string stub;
    if (!read_whole_file(stub_path, &stub)) return fail("cannot read the stub %s", stub_path.c_str());
    if (stub.empty()) return fail("the stub %s is empty", stub_path.c_str());
    *windows_stub = is_windows_x86_program(stub);
    // The publisher's resources first: the checks below apply to the stub as written.
    uint32_t checksum_field = 0;
    if (settings.edits.any() && !edit_stub(settings.edits, stub_path, &stub, &checksum_field)) return false;
    out.set_checksum_field(checksum_field);
    uint64_t block_offset = (stub.size() + sfxblock::kHeaderSize - 1) / sfxblock::kHeaderSize * sfxblock::kHeaderSize;
    // The self-extractor looks for its block in 12-byte steps over its first 300,000 bytes.
    if (block_offset + sfxblock::kHeaderSize > sfxblock::kScanLimit)
        return fail("the stub %s has %u bytes; a self-extractor finds its configuration only in its first "
                    "%u bytes (strip the stub's symbols: strip, or i686-w64-mingw32-strip)",
                    stub_path.c_str(), static_cast<unsigned>(stub.size()), sfxblock::kScanLimit);
    // A header already in front of the block would be found before it: one in the stub,
    // or one that the filler completes (a stub that ends in the signature, with fewer
    // than 12 bytes of it after the last multiple of 12, gets zeros for the rest).
    std::string filler(block_offset - stub.size(), '\0');
    std::string front = stub + filler;
    const auto* p = reinterpret_cast<const uint8_t*>(front.data());
    for (size_t at = 0; at + sfxblock::kHeaderSize <= front.size(); at += sfxblock::kHeaderSize)
        if (zip::load_le32(p + at) == sfxblock::block_signature() &&
            zip::load_le32(p + at + sfxblock::kHeaderVersion) >> 16 <= sfxblock::kBlockVersion >> 16)
            return fail("the stub %s holds a configuration header at offset %u (a self-extractor cannot be a stub)",
                        stub_path.c_str(), static_cast<unsigned>(at));
    uint8_t block[sfxblock::kBlockSize];
    write_config_block(settings.config, static_cast<uint32_t>(block_offset), block);
    if (!out.write(front) || !out.write(block, sizeof block)) return false;
    *archive_start = static_cast<uint32_t>(out.position());
    return true;
}

}  // namespace make
