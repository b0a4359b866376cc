// qvsfx-make: builds a self-extracting program from a folder or a ZIP archive.
// "qvsfx-make --help" describes the options.
#include "apps/qvsfx_make.h"

namespace {

// The input without separators at its end (a root keeps its own).
std::string trimmed(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\') && path[path.size() - 2] != ':')
        path.pop_back();
    return path;
}

int build(make::Settings& s) {
    s.input = trimmed(s.input);
    fs::FileInfo info;
    fs::Handle found = fs::fs_find_first(s.input.c_str(), &info);
    if (found == fs::kInvalidHandle) {
        make::fail("cannot find %s", s.input.c_str());
        return make::kExitFailed;
    }
    fs::fs_find_close(found);
    bool folder = (info.attributes & fs::kAttrDirectory) != 0;
    if (!folder && (s.password_from_terminal || !s.password_file.empty())) {
        make::fail("a password encrypts the members of a folder; a .zip input is taken as it is");
        return make::kExitUsage;
    }
    if ((s.password_from_terminal || !s.password_file.empty()) && !make::obtain_password(s)) return make::kExitFailed;

    make::Output out;
    uint32_t archive_start = 0;
    bool done = out.open(s.output) && make::write_front(out, s, &archive_start) &&
                (folder ? make::pack_folder(out, s) : make::wrap_zip(out, s)) && out.commit();
    return done ? make::kExitDone : make::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    static make::Settings settings;
    int status = make::parse_command_line(argc, argv, settings);
    if (status >= 0) return status;
    if (!settings.info.empty()) return make::show_info(settings.info);
    return build(settings);
}
