// The default stub: always the Windows self-extractor qvsfx.exe, never a program for the
// machine qvsfx-make happens to run on. It is looked for beside qvsfx-make (the Windows
// build, a native build that copied it there, an unpacked folder), then where an
// installation puts it relative to qvsfx-make (QVSFX_STUB_FROM_BIN: the share folder
// seen from the bin folder). A file found there must be a 32-bit x86 Windows program.
#include "apps/qvsfx_make.h"
#include "archive/zip_records.h"

#ifndef QVSFX_STUB_FROM_BIN
#define QVSFX_STUB_FROM_BIN "../share/qvsfx"
#endif

namespace make {

namespace {

constexpr const char* kStubName = "qvsfx.exe";

// The PE image's fields that tell a 32-bit x86 program: the MS-DOS header's pointer to
// the PE header at 0x3C, the signature "PE\0\0", the machine in the file header, the
// optional header's magic (PE32, not PE32+) 24 bytes after the signature.
constexpr size_t kPeOffsetField = 0x3C;
constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr size_t kMagicAfterSignature = 24;

bool is_file(const std::string& path) {
    fs::FileInfo info;
    fs::Handle h = fs::fs_find_first(path.c_str(), &info);
    if (h == fs::kInvalidHandle) return false;
    fs::fs_find_close(h);
    return !(info.attributes & fs::kAttrDirectory);
}

}  // namespace

bool is_windows_x86_program(const std::string& bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < kPeOffsetField + 4 || p[0] != 'M' || p[1] != 'Z') return false;
    uint32_t pe = zip::load_le32(p + kPeOffsetField);
    if (pe > bytes.size() || bytes.size() - pe < kMagicAfterSignature + 2) return false;
    return zip::load_le32(p + pe) == 0x00004550 && zip::load_le16(p + pe + 4) == kMachineI386 &&
           zip::load_le16(p + pe + kMagicAfterSignature) == kMagicPe32;
}

bool default_stub(std::string* path) {
    char self[fs::kPathMax];
    std::string dir = fs::fs_module_file_name(self, sizeof self) ? directory_of(self) : ".";
    const std::string places[] = {dir, dir + "/" + QVSFX_STUB_FROM_BIN};
    for (const std::string& place : places) {
        std::string candidate = place + "/" + kStubName;
        if (!is_file(candidate)) continue;
        std::string bytes;
        if (!read_whole_file(candidate, &bytes)) return fail("cannot read the stub %s", candidate.c_str());
        if (!is_windows_x86_program(bytes))
            return fail("%s is not a 32-bit Windows program; give the stub with --stub FILE", candidate.c_str());
        *path = candidate;
        return true;
    }
    return fail("no Windows self-extractor to put in front: %s is neither beside qvsfx-make (in %s) nor in %s. "
                "Build it (scripts/build.sh win32, then build this tree again, which copies it), install "
                "QVSFX, or give the stub with --stub FILE",
                kStubName, places[0].c_str(), places[1].c_str());
}

}  // namespace make
