#pragma once
// qvsfx-make, the builder of self-extractors: what its source files share.
//
// The file it writes: the stub (a program image), zero filler up to a multiple of 12,
// the configuration block, then a ZIP archive whose offsets count from the start of the
// whole file. It is written to a temporary file beside the output and renamed at the
// end, so a failed run leaves the output as it was.
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/zip_reader.h"
#include "extract/traditional_cipher.h"
#include "platform/file_identity.h"
#include "platform/fs.h"
#include "sfxconfig/sfx_config.h"

namespace make {

// Exit statuses.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The longest password: what the self-extractor's password prompt takes.
constexpr size_t kPasswordMax = 31;

// Shows "qvsfx-make: " and the formatted text on standard error; returns false, so that
// a failing step can end with `return fail(...)`.
bool fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows "qvsfx-make: " and the text without failing: what was left out, and why.
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vreport(const char* format, va_list args);

// The publisher's resources put into a Windows stub (qvsfx_make_stub.cpp).
struct StubEdits {
    std::string icon;                                                   // --icon FILE.ico
    std::vector<std::pair<std::string, std::string>> version_strings;  // --version-info KEY=VALUE
    std::string product_version, file_version;                          // the fixed numbers
    bool elevate = false;                                               // requireAdministrator
    std::string manifest;                                               // --manifest FILE
    bool any() const {
        return !icon.empty() || !version_strings.empty() || !product_version.empty() || !file_version.empty() ||
               elevate || !manifest.empty();
    }
};

struct Settings {
    std::string input;
    std::string output;
    std::string stub;  // empty: the Windows self-extractor that default_stub finds
    int level = 6;     // zlib's default; 0 stores every member; 10 to 12 libdeflate's
    unsigned threads = 0;  // compressing threads (--threads); 0: one per processor
    bool password_from_terminal = false;
    std::string password_file;
    std::string password;  // UTF-8; empty for no encryption
    bool quiet = false;
    bool comment_given = false;
    std::string comment;
    std::string comment_file;  // where the comment came from (--comment @FILE)
    bool follow_links = false;  // pack what links to folders lead to
    // Whether the self-extractor recreates subdirectories: by default when the packed
    // folder has a subfolder (a .zip: always; the self-extractor ignores it for an
    // archive without directories).
    enum class Directories { ByInput, Recreate, Flat } directories = Directories::ByInput;
    SfxConfig config;
    StubEdits edits;
    // Newer file times are taken as this time (--source-date-epoch or SOURCE_DATE_EPOCH,
    // seconds since 1970); -1 when not given.
    int64_t source_date_epoch = -1;
    std::string info;  // --info FILE: describe FILE instead of building
};

// Checks the publisher's resource options as given; false with the usage message in
// problem.
bool check_stub_edits(const StubEdits& edits, std::string* problem);
// Puts the publisher's resources into stub (the file stub_path's bytes), rewriting its
// resource section; checksum_field receives the offset of the PE checksum that is
// filled in once the whole file is written. False, with the message shown, on failure.
bool edit_stub(const StubEdits& edits, const std::string& stub_path, std::string* stub, uint32_t* checksum_field);
// qvsfx-make --info FILE: what a self-extractor holds, on standard output; the exit status.
int show_info(const std::string& path);

// Parses the command line into settings and the configuration record. Returns -1 when
// the run is to go on, else the exit status (help shown: 0; a usage error: 2, with its
// message shown).
int parse_command_line(int argc, char** argv, Settings& settings);
// Builds the self-extractor that the parsed settings describe; returns the exit status.
int build(Settings& settings);
// Resolves the password from the terminal or the password file; false on failure.
bool obtain_password(Settings& settings);
// Command-line and terminal text as the self-extractor's texts, UTF-8; false when it is
// not valid UTF-8.
bool to_program_text(const std::string& text, std::string* out);

// The output, written to a temporary file beside the final name. Positions are whole-file
// offsets, 64 bits wide (Zip64 takes them past 4 GiB).
class Output {
public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    // Removes the temporary file unless commit succeeded.
    ~Output();

    bool open(const std::string& final_name);
    bool write(const void* bytes, size_t count);
    bool write(const std::string& bytes) { return write(bytes.data(), bytes.size()); }
    uint64_t position() const { return position_; }
    bool seek(uint64_t position);
    // Ends the file at the current position.
    bool truncate_here();
    // Writes the PE checksum (when set) and closes the file; the temporary one stays
    // until commit or the destructor.
    bool finish();
    // Closes the file and renames it onto the final name.
    bool commit();
    const std::string& final_name() const { return final_name_; }
    const std::string& temp_name() const { return temp_name_; }
    // The whole-file PE checksum is written at this offset on finish (0: none).
    void set_checksum_field(uint32_t offset) { checksum_field_ = offset; }

private:
    std::string final_name_;
    std::string temp_name_;
    fs::Handle handle_ = fs::kInvalidHandle;
    uint64_t position_ = 0;
    bool committed_ = false;
    uint32_t checksum_field_ = 0;
    bool write_checksum();
};
// Positions h at a whole-file offset; false on failure.
bool seek_to(fs::Handle h, uint64_t position);

// The folder part of a path ("." when it has none).
std::string directory_of(const std::string& path);

// Reads a whole small file (a stub, a comment file); false on failure.
bool read_whole_file(const std::string& path, std::string* bytes);

// Writes the stub, the filler and the configuration block; archive_start receives the
// offset at which the archive begins, windows_stub whether the stub is a Windows program.
bool write_front(Output& out, const Settings& settings, uint32_t* archive_start, bool* windows_stub);
// The stub used when --stub is not given: the Windows self-extractor qvsfx.exe beside
// this program, else where an installation puts it; false, with the places looked at
// named, when neither holds one.
bool default_stub(std::string* path);
// True when bytes begin a 32-bit Windows program for the x86 (a PE image for machine
// 0x14C).
bool is_windows_x86_program(const std::string& bytes);

// What exists at the output name before the run: its identity, to tell it from every
// input.
struct OutputGuard {
    bool exists = false;
    fs::FileIdentity identity;
};
// Refuses (false, with a message) an output that is a folder or one of the named inputs
// (the .zip, the stub, the password or comment file, the icon or manifest).
bool guard_output(const Settings& settings, OutputGuard* guard);

// One file or folder of a packed folder.
struct FolderEntry {
    std::string path;  // on disk, UTF-8
    std::string name;  // relative, "/" separated, UTF-8; directories end with "/"
    bool directory = false;
    uint32_t dos_stamp = 0;
    uint32_t attributes = 0;
    uint64_t size = 0;
};
struct FolderWalk {
    std::vector<FolderEntry> entries;
    uint64_t bytes = 0;
    bool has_folders = false;
};
// Walks the folder settings.input; refuses a file of it that is the output, and says
// which links and repeated folders it left out.
bool walk_folder(const Settings& settings, const OutputGuard& guard, FolderWalk* walk);
// Makes the walk's times reproducible (qvsfx_make_times.cpp): a folder takes the newest
// time of the files below it; times newer than source_date_epoch (when not -1) become it.
void settle_stamps(FolderWalk* walk, int64_t source_date_epoch);

// One member as the central directory records it.
struct Member {
    std::string name;  // as stored: "/" separators, code page 437 or UTF-8
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t version_made_by = 20;  // high byte: the host whose attributes are stored
    uint16_t version_needed = 10;
    uint32_t dos_stamp = 0;
    uint32_t crc = 0;
    uint64_t compressed = 0;
    uint64_t uncompressed = 0;
    uint32_t external_attributes = 0;
    uint64_t local_offset = 0;
    // The local header carries both sizes in a Zip64 extra field: set before the data is
    // written for a file that may reach 4 GiB, so the header keeps its length when it is
    // written again with the sizes.
    bool zip64_local = false;
};
// Zip64 records are written only where a value does not fit its 32-bit (or, for the
// member count, 16-bit) field.
constexpr uint64_t kZip64Threshold = 0xFFFFFFFFu;
constexpr uint64_t kZip64CountThreshold = 0xFFFFu;
// A file at least this large may deflate to 4 GiB or more: its local header reserves
// the Zip64 sizes.
constexpr uint64_t kZip64LocalFrom = 0xFF000000u;
std::string local_header(const Member& m);
std::string central_header(const Member& m);
// The end of a one-disk archive: a Zip64 end record and locator when the count, the
// directory's size or its offset need them (or zip64 asks for them anyway), then the end
// record with comment.
std::string end_record(uint64_t entries, uint64_t directory_size, uint64_t directory_offset,
                       const std::string& comment, bool zip64 = false);

// What moving a wrapped archive's central header to a new local-header offset came to
// (qvsfx_make_moved_header.cpp).
enum class OffsetMove {
    Moved,
    Zip64FieldShort,  // a 32-bit field is all ones but the Zip64 extra field lacks its value
    ExtraFieldFull,   // the offset needs a Zip64 value that the 65,535-byte extra field cannot take
};
const char* offset_move_text(OffsetMove result);
// The central header entry with its local-header offset set to offset, into header:
// where the Zip64 extra field holds the offset, there; else in the 32-bit field when it
// fits; else moved into the Zip64 extra field (which grows, or is put in front of the
// other subfields), the 32-bit field all ones and the version needed raised to 4.5.
// Everything else stays as stored.
OffsetMove moved_central_header(const CentralEntry& entry, uint64_t offset, std::string* header);

// Before anything is written: every file of the walk opens, and the output's volume has
// room for the least the archive takes; false, with the reason shown, otherwise.
bool check_before_packing(const Settings& settings, const FolderWalk& walk);
// Refuses (false, each name said) names of the walk that the self-extractor could not
// extract as they are: for any stub, names that are not UTF-8 or hold "\" or ":"; for a
// Windows stub (windows), names Windows cannot hold or takes for one file; without
// recreated folders (flat), files of one name (qvsfx_make_names.cpp).
bool names_can_be_made(const std::string& folder, const FolderWalk& walk, bool windows, bool flat);
// Packs the walked folder behind the front part.
bool pack_folder(Output& out, const Settings& settings, const FolderWalk& walk);
// Takes the ZIP archive settings.input as it is, with its offsets moved behind the
// front part.
bool wrap_zip(Output& out, const Settings& settings);
// Reads the written archive back with the self-extractor's reader (end record,
// directory, every local header) before the output replaces anything; false, with the
// reader's message shown, when it would not read.
bool check_output(const Output& out);

// The stored form of a UTF-8 member name ("/" separators): as it is, with utf8 set
// (general-purpose bit 11) when it holds anything beyond ASCII.
std::string stored_name(const std::string& name, bool* utf8);

// Traditional ZIP encryption of a member: the 12-byte header, then the data.
class Encryptor {
public:
    Encryptor(const std::string& password, uint8_t check_byte);
    const uint8_t* header() const { return header_; }
    void encrypt(uint8_t* bytes, size_t count);
    // Starts again with the same header (for a member written a second time).
    void restart();

private:
    std::string password_;
    uint8_t plain_header_[kEncryptionHeaderSize];
    uint8_t header_[kEncryptionHeaderSize];
    CipherKeys keys_;
};

// The progress line on a terminal while a folder is packed.
class Progress {
public:
    Progress(bool enabled, uint32_t files, uint64_t bytes);
    // The next member, of size bytes; the previous one counts as done.
    void file(const std::string& name, uint64_t size);
    // Bytes of the current member done.
    void advance(uint64_t bytes);
    // Clears the line.
    void finish();

private:
    void draw(bool force);
    bool enabled_;
    uint32_t files_total_;
    uint64_t bytes_total_;
    uint32_t files_done_ = 0;
    uint64_t bytes_done_ = 0;
    uint64_t bytes_committed_ = 0;
    std::string name_;
    int64_t last_draw_ms_ = -1000;
    bool drawn_ = false;
};

}  // namespace make
