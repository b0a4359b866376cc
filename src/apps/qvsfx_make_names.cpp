// Names of a packed folder that the self-extractor could not make as they are. A POSIX
// file system holds names that an extraction would refuse, take apart or make under
// another name; the builder says so before it packs, rather than ship an installer that
// loses or misplaces those files:
// - everywhere: a name that is not UTF-8 (its characters are unknown, and a member
//   marked UTF-8 must hold UTF-8), "\" (a folder separator to every ZIP reader) and ":"
//   (a drive or a stream, refused by the extraction);
// - for a Windows self-extractor also: what Windows names cannot hold (control
//   characters and * ? " < > |), a component ending in a dot or a blank (Windows drops
//   them), a device name (NUL, COM1.txt, ...), and two names that Windows takes for one
//   file (they differ only in case);
// - without recreated folders (--flat): two files of one name in different folders.
#include <locale.h>
#include <wctype.h>

#include <cstring>
#include <unordered_map>

#include "apps/cli/visible_text.h"
#include "apps/qvsfx_make.h"
#include "common/name_text.h"
#include "extract/device_names.h"

namespace make {

namespace {

// More than this many names are counted, not listed.
constexpr size_t kNamesListed = 20;

const char* unfit_anywhere(const std::string& name) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    if (!utf8_valid(bytes, name.size())) return "the name is not UTF-8";
    if (name.find('\\') != std::string::npos) return "\"\\\" is a folder separator in an archive";
    if (name.find(':') != std::string::npos) return "\":\" names a drive or a stream; the self-extractor refuses it";
    return nullptr;
}

const char* unfit_on_windows(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || std::strchr("*?\"<>|", c)) return "Windows names cannot hold control characters or * ? \" < > |";
    // Each component, the folder's final "/" aside.
    size_t end = name.size() - (name.back() == '/' ? 1 : 0);
    for (size_t start = 0; start < end;) {
        size_t stop = name.find('/', start);
        if (stop == std::string::npos || stop > end) stop = end;
        char last = name[stop - 1];
        if (last == '.' || last == ' ') return "Windows drops the dots and blanks at the end of a name";
        start = stop + 1;
    }
    if (names_windows_device(name.c_str())) return "Windows opens a device for this name";
    return nullptr;
}

#ifdef _WIN32
std::string windows_key(const std::string& name) {
    char key[4 * fs::kPathMax];
    size_t n = fs::fs_name_key(key, sizeof key, name.c_str());
    return std::string(key, n);
}
#else
// Windows compares names upper-cased character by character in UTF-16, so characters
// beyond the Basic Multilingual Plane keep their case; the C library's UTF-8 locale
// has the case mappings (without it, only ASCII is folded).
std::string windows_key(const std::string& name) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::string key;
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    for (size_t at = 0; at < name.size();) {
        long c = utf8_next(bytes, name.size(), &at);
        if (c < 0) {  // a byte of no character (such a name is refused already)
            key += static_cast<char>(bytes[at - 1]);
            continue;
        }
        if (c < 0x10000) {
            if (utf8) c = static_cast<long>(towupper_l(static_cast<wint_t>(c), utf8));
            else if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        }
        char out[4];
        size_t n = utf8_put(out, static_cast<uint32_t>(c));
        key.append(out, n);
    }
    return key;
}
#endif

std::string shown(const std::string& name) { return escaped_controls(name.data(), name.size()); }

class UnfitNames {
public:
    void add(const std::string& name, const std::string& why) {
        if (++count_ <= kNamesListed) note("%s: %s", shown(name).c_str(), why.c_str());
    }
    size_t count() const { return count_; }

private:
    size_t count_ = 0;
};

}  // namespace

bool names_can_be_made(const std::string& folder, const FolderWalk& walk, bool windows, bool flat) {
    UnfitNames unfit;
    for (const FolderEntry& e : walk.entries) {
        const char* why = unfit_anywhere(e.name);
        if (!why && windows) why = unfit_on_windows(e.name);
        if (why) unfit.add(e.name, why);
    }
    if (windows || flat) {
        // Two files may not meet in one output file: the later would replace, or be
        // renamed apart from, the earlier. Folders may meet (their files go into one);
        // without recreated folders only the files' last components count.
        std::unordered_map<std::string, const FolderEntry*> first;
        for (const FolderEntry& e : walk.entries) {
            if (flat && e.directory) continue;
            std::string made = e.directory ? e.name.substr(0, e.name.size() - 1) : e.name;
            if (flat) made = made.substr(made.rfind('/') + 1);
            auto [seen, added] = first.emplace(windows ? windows_key(made) : made, &e);
            if (added || (seen->second->directory && e.directory)) continue;
            const std::string& other = seen->second->name;
            bool same = flat ? other.substr(other.rfind('/') + 1) == made : other == made;
            unfit.add(e.name, same ? "extracted into the same file as " + shown(other) + " (--flat)"
                                   : "Windows takes it for " + shown(other) + ", whose name differs only in case");
        }
    }
    if (unfit.count() == 0) return true;
    if (unfit.count() > kNamesListed) note("... and %u more", static_cast<unsigned>(unfit.count() - kNamesListed));
    return fail("%u name(s) in %s cannot be extracted as they are%s; rename them. Nothing was written",
                static_cast<unsigned>(unfit.count()), folder.c_str(), windows ? " on Windows" : "");
}

}  // namespace make
