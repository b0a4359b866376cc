// The password for encrypted members: asked for on the terminal (twice), or the first
// line of a file. Never taken from the command line, where every user of the machine
// can read it.
#include <cstdio>
#include <cstring>

#include "apps/qvsfx_make.h"
#include "platform/console.h"

namespace make {

namespace {

// Reads one line without echo after showing prompt.
bool ask(const char* prompt, char* buffer, size_t capacity) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    return con::console_read_line(buffer, capacity, false);
}

// The terminal gives UTF-8 text.
bool from_terminal(std::string* password) {
    if (!con::console_is_interactive())
        return fail("--password asks on the terminal, and there is none; give --password-file FILE");
    char first[256], second[256];
    if (!ask("Password: ", first, sizeof first)) return fail("no password was typed");
    if (!ask("Repeat password: ", second, sizeof second)) return fail("the password was not repeated");
    bool same = std::strcmp(first, second) == 0;
    *password = first;
    std::memset(first, 0, sizeof first);
    std::memset(second, 0, sizeof second);
    if (!same) return fail("the two passwords differ");
    return true;
}

// The file's first line, UTF-8 like the command line.
bool from_file(const std::string& path, std::string* password) {
    std::string bytes;
    if (!read_whole_file(path, &bytes)) return fail("cannot read the password file %s", path.c_str());
    std::string line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An editor's UTF-8 byte-order mark would be the password's first three bytes, which
    // nobody types at the self-extractor's prompt.
    if (line.rfind("\xEF\xBB\xBF", 0) == 0)
        return fail("the password file %s begins with a UTF-8 byte-order mark, which would be part of the "
                    "password; save it without one",
                    path.c_str());
    if (!to_program_text(line, password)) return fail("the password is not valid UTF-8");
    return true;
}

}  // namespace

bool obtain_password(Settings& s) {
    // The self-extractor's user types it in a dialog whose texts are UTF-8, so the keys
    // are made from the UTF-8 form.
    if (!(s.password_from_terminal ? from_terminal(&s.password) : from_file(s.password_file, &s.password)))
        return false;
    if (s.password.empty()) return fail("the password is empty");
    if (s.password.size() > kPasswordMax)
        return fail("the password has %u characters; the self-extractor's prompt takes %u",
                    static_cast<unsigned>(s.password.size()), static_cast<unsigned>(kPasswordMax));
    return true;
}

}  // namespace make
