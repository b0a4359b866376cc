// qvsfx-make --info FILE: what a self-extractor holds, for a publisher to check before
// shipping it: the stub and its resources, the configuration block, the members (read
// with the engine's own archive reader, as the self-extractor reads them) and whether a
// signature is attached.
#include <cstdio>
#include <cstring>

#include "apps/cli/visible_text.h"
#include "apps/ico_file.h"
#include "apps/pe_image.h"
#include "apps/pe_resources.h"
#include "apps/qvsfx_make.h"
#include "apps/version_info.h"
#include "archive/file_stream.h"
#include "engine/front_end_seams.h"
#include "engine/program_state.h"
#include "engine/startup.h"
#include "extract/archive_session.h"
#include "platform/console.h"

namespace make {

namespace {

// A text from the file on the console, its control characters escaped: the file may
// come from anywhere, and its names and texts must not act on the terminal.
void write_visible(FILE* stream, const char* text, size_t length) {
    std::string visible = escaped_controls(text, length);
    con::console_write(stream, visible.data(), visible.size());
}

// The label is printed as it is and only the text is escaped, so text from the file belongs in the
// second argument. It ends at its first NUL.
void print_text(const char* label, const char* text) {
    std::fputs(label, stdout);
    write_visible(stdout, text, std::strlen(text));
    std::fputc('\n', stdout);
}

// A comma goes before a digit when the digits left, itself included, are a multiple of three. For
// 1234567 that is at index 1 (six left) and index 4 (three left), giving 1,234,567. Index 0 is
// left out, so 123456 gets no leading comma.
std::string thousands(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Installed by show_members as the engine's message display. Messages go to stderr, apart from the
// listing on stdout.
void show_engine_error(const char* text) {
    std::fputs("qvsfx-make: ", stderr);
    write_visible(stderr, text, std::strlen(text));
    std::fputc('\n', stderr);
}

// The first bytes of the file (what holds the stub and the configuration) and its size.
bool read_front(const std::string& path, std::string* bytes, uint64_t* size) {
    FileStream f(path.c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, fs::kAttrNormal);
    if (!f.is_open()) return false;
    *size = f.seek(0, fs::kSeekEnd);
    // Measuring the size moved the position to the end, so it goes back before the read.
    f.seek(0, fs::kSeekBegin);
    // Only the front is loaded, however large the archive behind it; size still reports the whole
    // file, which show_stub needs to check ranges beyond the front.
    bytes->assign(static_cast<size_t>(std::min<uint64_t>(*size, sfxblock::kScanLimit + sfxblock::kBlockSize)), '\0');
    uint32_t got = 0;
    if (f.read(bytes->data(), static_cast<uint32_t>(bytes->size()), &got) != 0) return false;
    bytes->resize(got);
    return true;
}

std::string version_text(const version::Numbers& n) {
    return std::to_string(n.part[0]) + "." + std::to_string(n.part[1]) + "." + std::to_string(n.part[2]) + "." +
           std::to_string(n.part[3]);
}

// The resources a publisher sets: the icon's images, the version, the execution level.
void show_resources(const pe::Image& image) {
    std::vector<pe::Resource> resources;
    if (pe::read_resources(image, &resources) != pe::Fault::None) {
        std::printf("Resources: damaged\n");
        return;
    }
    for (const pe::Resource& r : resources) {
        if (r.type.is(pe::kTypeGroupIcon) && r.name.is(3) && r.data.size() >= 6) {
            const auto* p = reinterpret_cast<const uint8_t*>(r.data.data());
            // An icon group is a 6-byte header, with the image count in its last two bytes,
            // followed by 14-byte entries.
            uint32_t count = zip::load_le16(p + 4);
            std::printf("Icon: %u image(s):", count);
            // The count comes from the file, so the data's real length bounds the loop as well.
            // Two images need 6 + 28 = 34 bytes; with a count of 2 but only 20 bytes, one image is
            // listed.
            for (uint32_t i = 0; i < count && 6 + 14 * (i + 1) <= r.data.size(); ++i) {
                const uint8_t* e = p + 6 + 14 * i;
                // Width and height are single bytes, in which 0 stands for 256.
                std::printf("%s %ux%u %u-bit", i ? "," : "", e[0] ? e[0] : 256, e[1] ? e[1] : 256,
                            zip::load_le16(e + 6));
            }
            std::printf("\n");
        }
        if (r.type.is(pe::kTypeVersion)) {
            version::Info info;
            std::vector<std::pair<std::string, std::string>> texts;
            if (!version::read_version_resource(r.data, &info, &texts)) {
                std::printf("Version: damaged\n");
                continue;
            }
            std::printf("Version: file %s, product %s\n", version_text(info.file_version).c_str(),
                        version_text(info.product_version).c_str());
            for (const auto& [key, value] : texts) print_text("  ", (key + ": " + value).c_str());
        }
        if (r.type.is(pe::kTypeManifest)) {
            // Skips the six characters of level= and the opening quote, then reads up to the next
            // quote of either kind: level="asInvoker" gives asInvoker. Without the attribute, or
            // without a closing quote, end is npos and the text is "not given".
            size_t at = r.data.find("level=");
            size_t end = at == std::string::npos ? at : r.data.find_first_of("\"'", at + 7);
            print_text("Execution level: ", end == std::string::npos ? "not given" : r.data.substr(at + 7, end - at - 7).c_str());
        }
    }
}

// The stub: its kind and size, and for a Windows program its resources and signature.
void show_stub(const std::string& front, uint64_t file_size, uint32_t block_offset, bool* signed_file) {
    pe::Image image;
    *signed_file = false;
    // The parser gets the file's full size beside the front, because the front may be only a part
    // of the file.
    if (image.parse(front, file_size) == pe::Fault::None) {
        bool gui = image.subsystem() == pe::kSubsystemGui;
        std::printf("Stub: %s, %s bytes\n", gui ? "Windows self-extractor" : "Windows console program",
                    thousands(image.image_end()).c_str());
        show_resources(image);
        // Unlike the other directories, this one holds a file offset in its address field, so it
        // can be compared with the file size. The sum is made in 64 bits so that large values
        // cannot wrap round.
        pe::Directory security = image.directory(pe::kDirectorySecurity);
        *signed_file = security.size != 0 && uint64_t{security.rva} + security.size <= file_size;
        if (*signed_file) std::printf("Signed: yes (Authenticode certificates, %s bytes)\n", thousands(security.size).c_str());
        return;
    }
    // The literal is in two pieces because E is a hexadecimal digit: written as one, the escape
    // would take it in.
    bool elf = front.size() >= 4 && std::memcmp(front.data(), "\x7F" "ELF", 4) == 0;
    if (block_offset == 0)
        std::printf("Stub: %s, no configuration block behind it\n", elf ? "native" : "unknown");
    else
        std::printf("Stub: %s, %s bytes\n", elf ? "native" : "unknown", thousands(block_offset).c_str());
}

// Lists the options whose bits are set, in the table's order; "none" is printed only when the
// whole word is zero.
void show_flags(uint16_t flags) {
    struct Named {
        uint16_t bit;
        const char* option;
    };
    static const Named kNamed[] = {{SFX_RECREATE_DIRS, "--recreate-dirs"},   {SFX_OVERWRITE_ALWAYS, "--overwrite=always"},
                                   {SFX_OVERWRITE_NEVER, "--overwrite=never"}, {SFX_DISPLAY_MESSAGES, "--display-messages"},
                                   {SFX_RUN_AFTER, "--run-after"},         {SFX_CREATE_GROUPS, "--create-groups"},
                                   {SFX_REGISTER_EXTENSIONS, "--register-extensions"}, {SFX_TEMP_RUN, "--temp-run"}};
    std::printf("  Options:");
    for (const Named& n : kNamed)
        if (flags & n.bit) std::printf(" %s", n.option);
    std::printf(flags ? "\n" : " none\n");
}

// Where the configuration block starts (what the stub and its filler take); 0 without one.
uint32_t block_offset(const std::string& path) {
    FileStream f(path.c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, fs::kAttrNormal);
    static SfxConfig config;
    // A successful search leaves the position at the block's body, just behind its header, so the
    // header's size is taken off to get the start.
    return f.is_open() && config.find_config_block(f) != 0 ? f.position() - sfxblock::kHeaderSize : 0;
}

// The configuration block as stored (before a self-extractor adjusts its flags).
void show_configuration(const std::string& path) {
    FileStream f(path.c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, fs::kAttrNormal);
    static SfxConfig config;
    uint32_t length = f.is_open() ? config.find_config_block(f) : 0;
    if (length == 0) {
        std::printf("Configuration: none\n");
        return;
    }
    // Taken before the read moves the position: both the key and the reported offset are worked
    // out from it.
    uint32_t body_at = f.position();
    uint32_t got = 0;
    // The length is checked against the capacity before the read, so a block that claims too much
    // is reported as damaged and never overruns the body. A short read counts as damaged too.
    bool valid = length <= config.capacity && f.read(config.body, length, &got) == 0 && got == length;
    if (valid) {
        // The key depends on where the body starts in the file. The validity check makes sense
        // only on the unscrambled text, so it comes second.
        SfxConfig::unscramble(config.body, got, sfxblock::key_before(body_at));
        valid = config.config_is_valid();
    }
    uint32_t block_offset = body_at - sfxblock::kHeaderSize;
    if (!valid) {
        std::printf("Configuration: damaged (the self-extractor shows \"%s\"), at offset %s\n", kInvalidOptionsText,
                    thousands(block_offset).c_str());
        return;
    }
    // The item texts end inside their areas whatever the block held.
    for (const sfxblock::ItemLayout& item : sfxblock::kItems)
        config.body[item.offset + sfxblock::kItemTextField + item.area - 1] = '\0';
    std::printf("Configuration: at offset %s\n", thousands(block_offset).c_str());
    const struct {
        const char* label;
        const char* text;
    } items[] = {{"  Caption: ", config.window_caption()},
                 {"  Destination: ", config.default_directory()},
                 {"  Run after extraction: ", config.run_after_command()},
                 {"  Program group: ", config.program_groups()},
                 {"  Extensions: ", config.extension_list()}};
    // An item whose text is null is left out, label and all.
    for (const auto& item : items)
        if (item.text) print_text(item.label, item.text);
    show_flags(config.flags());
}

void show_members(const std::string& path) {
    // The display is set before the session opens, so that what the engine reports while opening
    // already goes to stderr.
    set_message_display(show_engine_error);
    ArchiveSession* session = new ArchiveSession;
    set_archive_session(session);
    session->set_archive_path(path.c_str());  // the file as named, no ".zip" added
    open_session(*session);
    uint64_t total = 0;
    // A pass of its own, because the total is printed in the heading, ahead of the members.
    for (uint32_t i = 0; i < session->entry_count(); ++i) total += session->entries()[i].uncompressed_size();
    std::printf("Members: %u, %s bytes\n", session->entry_count(), thousands(total).c_str());
    for (uint32_t i = 0; i < session->entry_count(); ++i) {
        const CentralEntry& e = session->entries()[i];
        // Copied by its stored length, which gives print_text the terminated string it needs.
        std::string name(e.name(), e.name_length());
        // The largest 64-bit size takes 26 characters with its commas; with two blanks on each
        // side and the NUL that makes 31, so it fits.
        char size[32];
        std::snprintf(size, sizeof size, "  %12s  ", thousands(e.uncompressed_size()).c_str());
        print_text(size, name.c_str());
    }
    // The engine's pointer is cleared before the delete, so it never refers to a freed session.
    set_archive_session(nullptr);
    delete session;
}

}  // namespace

// Only a file whose front cannot be read returns kExitFailed here. Damaged resources or a damaged
// configuration are printed as findings and the report goes on.
int show_info(const std::string& path) {
    std::string front;
    uint64_t size = 0;
    if (!read_front(path, &front, &size)) {
        fail("cannot read %s", path.c_str());
        return kExitFailed;
    }
    print_text("File: ", path.c_str());
    std::printf("Size: %s bytes\n", thousands(size).c_str());
    bool signed_file = false;
    show_stub(front, size, block_offset(path), &signed_file);
    // show_stub prints the line for a signed file itself; the flag is also false for a stub that
    // is not a Windows program, so "no" is printed for both kinds here.
    if (!signed_file) std::printf("Signed: no\n");
    show_configuration(path);
    // Flushed before the engine runs, so that its messages on stderr do not appear ahead of the
    // lines already printed.
    std::fflush(stdout);
    show_members(path);
    std::fflush(stdout);
    return kExitDone;
}

}  // namespace make
