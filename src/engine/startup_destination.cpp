// The directory that the main dialog first shows.
#include <cstdio>
#include <cstring>

#include "engine/program_state.h"
#include "engine/startup.h"
#include "platform/fs.h"
#include "sfxconfig/sfx_config.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The directory of a fresh temporary name with the prefix "SFX", made in the system's
// temporary directory; the empty file that making the name creates is removed. A drive
// root keeps its separator ("C:\"), and so does the root of a tree without drives ("/").
void temporary_name_directory(char* out) {
    char temp[kPathMax + 1];
    if (fs::fs_temp_path(temp, sizeof temp) == 0) std::snprintf(temp, sizeof temp, ".");
    char name[kPathMax];
    if (fs::fs_temp_file_name(temp, "SFX", name) == 0) return;
    fs::fs_delete(name);
    char* cut = nullptr;
    for (char* p = name; *p; ++p)
        if (is_separator(*p)) cut = p;
    if (!cut) return;
    if (cut == name || cut[-1] == ':')
        cut[1] = '\0';
    else
        *cut = '\0';
    std::snprintf(out, kPathMax, "%s", name);
}

}  // namespace

char* destination() { return program().destination; }

void choose_destination() {
    char* dest = program().destination;
    dest[0] = '\0';
    if (const char* configured = sfx_config().default_directory()) {
        if (configured[1] == ':') {
            std::snprintf(dest, kPathMax, "%s", configured);
        } else {
            // Taken relative to the system's temporary directory. The full name is used
            // from here on: the walk below changes the current directory as it goes, so a
            // relative name would be read against a different directory at every step.
            char temp[kPathMax + 1];
            if (fs::fs_temp_path(temp, sizeof temp) != 0) fs::fs_set_cwd(temp);
            fs::fs_full_path(dest, configured);
            // The dialog shows the configured text and resolves it when Extract is
            // pressed, against the current directory of that moment: the directory the
            // dialog opened in, which is this one when it exists already. Kept relative,
            // "SUB" would then become SUB\SUB; so the configuration keeps the full name.
            sfx_config().set_item_text(sfxblock::kItemDirectory, dest);
        }
        trim_destination(dest);
    }
    if (!dest[0]) temporary_name_directory(dest);
}

void trim_destination(char* path) {
    char* kept = nullptr;
    for (char* p = path; *p; ++p) {
        if (!is_separator(*p) || p == path || p[-1] == ':') continue;
        char separator = *p;
        *p = '\0';
        bool exists = fs::fs_set_cwd(path) == 0;
        *p = separator;
        if (!exists) {
            if (kept)
                *kept = '\0';
            else
                path[0] = '\0';
            return;
        }
        kept = p;
    }
}
