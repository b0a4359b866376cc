// qvsfx-make's run once the command line is parsed: the checks that come before any
// writing (the input, the stub, the output against every input, the folder walk), then
// the output written and committed.
#include "apps/qvsfx_make.h"

namespace make {

namespace {

// The input without separators at its end (a root keeps its own).
std::string trimmed(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\') && path[path.size() - 2] != ':')
        path.pop_back();
    return path;
}

// The subdirectory option as chosen, or by the input: a folder with subfolders, or a
// .zip (the self-extractor ignores the option for an archive without directories).
void choose_directories(Settings& s, bool folder, const FolderWalk& walk) {
    using D = Settings::Directories;
    bool recreate = s.directories == D::Recreate || (s.directories == D::ByInput && (!folder || walk.has_folders));
    uint16_t flags = s.config.flags();
    flags = recreate ? static_cast<uint16_t>(flags | SFX_RECREATE_DIRS) : static_cast<uint16_t>(flags & ~SFX_RECREATE_DIRS);
    s.config.set_flags(flags);
}

}  // namespace

int build(Settings& s) {
    s.input = trimmed(s.input);
    fs::FileInfo info;
    fs::Handle found = fs::fs_find_first(s.input.c_str(), &info);
    if (found == fs::kInvalidHandle) {
        fail("cannot find %s", s.input.c_str());
        return kExitFailed;
    }
    fs::fs_find_close(found);
    bool folder = (info.attributes & fs::kAttrDirectory) != 0;
    if (!folder && (s.password_from_terminal || !s.password_file.empty())) {
        fail("a password encrypts the members of a folder; a .zip input is taken as it is");
        return kExitUsage;
    }
    if (s.stub.empty() && !default_stub(&s.stub)) return kExitFailed;
    OutputGuard guard;
    if (!guard_output(s, &guard)) return kExitFailed;
    // The folder is walked before the temporary file exists, so it cannot be packed.
    FolderWalk walk;
    if (folder && !walk_folder(s, guard, &walk)) return kExitFailed;
    // Names that no self-extractor can make are refused first: a "\" in a name is also
    // what makes its file unreadable here. What Windows cannot make waits for the stub.
    bool flat = s.directories == Settings::Directories::Flat;
    if (folder && (!names_can_be_made(s.input, walk, false, flat) || !check_before_packing(s, walk)))
        return kExitFailed;
    settle_stamps(&walk, s.source_date_epoch);
    choose_directories(s, folder, walk);
    if ((s.password_from_terminal || !s.password_file.empty()) && !obtain_password(s)) return kExitFailed;

    Output out;
    uint32_t archive_start = 0;
    bool windows_stub = false;
    bool done = out.open(s.output) && write_front(out, s, &archive_start, &windows_stub) &&
                (folder ? (!windows_stub || names_can_be_made(s.input, walk, true, flat)) && pack_folder(out, s, walk)
                        : wrap_zip(out, s)) &&
                out.finish() && check_output(out) && out.commit();
    return done ? kExitDone : kExitFailed;
}

}  // namespace make
