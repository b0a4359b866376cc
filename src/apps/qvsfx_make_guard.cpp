// The output never replaces an input: not the .zip taken, not the stub, not the password
// or comment file, not the icon or manifest put into the stub, not a file of the packed
// folder (the walk checks those against the
// identity found here). Two names are the same file when their identities are equal,
// which also catches hard links, symbolic links and names that differ only in case on
// Windows.
#include "apps/qvsfx_make.h"

namespace make {

namespace {

bool same_file(const OutputGuard& guard, const std::string& path) {
    fs::FileIdentity id;
    return guard.exists && !path.empty() && fs::fs_identity(path.c_str(), &id) == 0 && id == guard.identity;
}

}  // namespace

bool guard_output(const Settings& s, OutputGuard* guard) {
    *guard = OutputGuard{};
    fs::FileInfo info;
    fs::Handle found = fs::fs_find_first(s.output.c_str(), &info);
    if (found == fs::kInvalidHandle) return true;
    fs::fs_find_close(found);
    if (info.attributes & fs::kAttrDirectory) return fail("the output %s is a folder", s.output.c_str());
    guard->exists = fs::fs_identity(s.output.c_str(), &guard->identity) == 0;
    struct Named {
        const char* what;
        const std::string& path;
    };
    const Named inputs[] = {{"the input", s.input},
                            {"the stub", s.stub},
                            {"the password file", s.password_file},
                            {"the comment file", s.comment_file},
                            {"the icon", s.edits.icon},
                            {"the manifest", s.edits.manifest}};
    for (const Named& input : inputs)
        if (same_file(*guard, input.path))
            return fail("the output %s is %s %s; write the self-extractor to another file", s.output.c_str(),
                        input.what, input.path.c_str());
    return true;
}

}  // namespace make
