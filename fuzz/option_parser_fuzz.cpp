// libFuzzer target: the option parser and list files. The input up to its first NUL
// byte is the option list, one string per line; what follows the NUL is the text of a
// list file named "l" in the fuzzer's own scratch folder, so "@l", "-I=@l" and "-EXC=@l"
// read it. After the parse the include and exclude lists are reversed as a run does and
// used to select a few names, and the password the first try would read must end inside
// writable storage. A fault ends the input as it would end the run; every list file must
// be closed again by then.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include "archive/zip_reader.h"
#include "options/option_parser.h"
#include "options/option_settings.h"
#include "options/spec_lists.h"

namespace {

// A private folder made current once, so that list-file names resolve inside it; below
// QVSFX_FUZZ_SCRATCH when set (the fuzz scripts keep it in the build folder), else /tmp.
const std::string& scratch_folder() {
    static const std::string folder = [] {
        const char* base = std::getenv("QVSFX_FUZZ_SCRATCH");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qvsfx-options-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern.data());
        if (!made || ::chdir(made) != 0) std::abort();
        return std::string(made);
    }();
    return folder;
}

// The count of descriptors that name a file inside the scratch folder.
int open_scratch_files() {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return 0;
    int open = 0;
    while (dirent* e = ::readdir(fds)) {
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%s", e->d_name);
        ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (std::strncmp(target, scratch_folder().c_str(), scratch_folder().size()) == 0) ++open;
    }
    ::closedir(fds);
    return open;
}

const char* const kNames[] = {"README.TXT", "docs/sub/a.txt", "x.", ".hidden", "a\\b.c", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scratch_folder();
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* nul = static_cast<const char*>(std::memchr(bytes, 0, size));
    const size_t list_size = nul ? static_cast<size_t>(nul - bytes) : size;
    if (FILE* f = std::fopen("l", "wb")) {
        if (nul) std::fwrite(nul + 1, 1, size - list_size - 1, f);
        std::fclose(f);
    }
    // The strings stay alive and writable for the whole parse, as the caller promises.
    std::vector<std::string> strings;
    for (size_t start = 0; start <= list_size;) {
        size_t end = start;
        while (end < list_size && bytes[end] != '\n') ++end;
        strings.emplace_back(bytes + start, end - start);
        strings.back().reserve(strings.back().size() + 40);
        start = end + 1;
    }
    std::vector<char*> list;
    for (std::string& s : strings) list.push_back(s.data());
    list.push_back(nullptr);

    OptionSettings settings;
    ZipReader archive;
    SpecLists specs;
    OptionContext context(settings, archive, specs);
    if (!parse_options(context, list.data())) {
        reverse_include_list(specs);
        for (const char* name : kNames) member_selected_by_name(specs, name, std::strlen(name));
        if (settings.Password && std::strlen(settings.writable_password()) > 4096) std::abort();
    }
    // A fault met inside a list file must not leave it open.
    if (context.open_list_files != 0 || open_scratch_files() != 0) std::abort();
    return 0;
}
