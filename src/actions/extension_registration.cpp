// File-extension registration: each configured pair either binds the extension to the
// archive file type "qvarcfile" with its open, extract and test verbs over DDE and a
// "New" template, or makes a plain association that opens the file with a command line;
// the "Extensions" profile section follows, and the shell is told of the change.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "actions/actions.h"
#include "actions/placeholder.h"
#include "archive/resource_block.h"
#include "engine/report.h"
#include "sfxconfig/sfx_config.h"

namespace {

struct ShellVerb {
    const char* verb;
    const char* dde_command;
    const char* menu_text;
};
constexpr ShellVerb kVerbs[] = {
    {"open", "[open(\"%1\")]", nullptr},
    {"extract", "[ExtractTo(\"%1\")]", "E&xtract To..."},
    {"test", "[Test(\"%1\")]", "&Test"},
};

constexpr const char* kMachineExtensionsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Extensions";
constexpr uint16_t kEmptyArchiveResource = 6;
constexpr const char* kEmptyArchiveType = "QV_STRING";
// The longest wait for one window to take the broadcast of the changed "Extensions".
constexpr UINT kBroadcastTimeout = 2000;

bool set_default(HKEY key, const char* value) {
    return RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>(std::strlen(value) + 1)) == ERROR_SUCCESS;
}

// Creates parent\path and sets its default value; false when either fails.
bool create_with_value(HKEY parent, const char* path, const char* value) {
    HKEY key;
    if (RegCreateKeyA(parent, path, &key) != ERROR_SUCCESS) return false;
    bool ok = set_default(key, value);
    RegCloseKey(key);
    return ok;
}

// The "New" menu template: the 22-byte empty archive of the program's resources.
bool write_new_file_template(HKEY extension_key) {
    ResourceBlock empty(kEmptyArchiveResource, kEmptyArchiveType);
    if (!empty.data() || empty.size() == 0) return false;
    HKEY shell_new;
    if (RegCreateKeyA(extension_key, "ShellNew", &shell_new) != ERROR_SUCCESS) return false;
    bool ok = RegSetValueExA(shell_new, "Data", 0, REG_BINARY, static_cast<const BYTE*>(empty.data()),
                             empty.size()) == ERROR_SUCCESS;
    RegCloseKey(shell_new);
    return ok;
}

// The verbs of the type key; false at the first failure. without_file: the command
// line with its "%1" left out, which the archive type's verbs run.
bool write_verbs(HKEY type_key, bool archive_type, const char* command, const char* without_file) {
    const char* written = archive_type ? without_file : command;
    for (const ShellVerb& row : kVerbs) {
        char path[64];
        if (row.menu_text) {
            std::snprintf(path, sizeof path, "shell\\%s", row.verb);
            if (!create_with_value(type_key, path, row.menu_text)) return false;
        }
        std::snprintf(path, sizeof path, "shell\\%s\\command", row.verb);
        if (!create_with_value(type_key, path, written)) return false;
        if (!archive_type) return true;  // a plain association has the open verb only
        std::snprintf(path, sizeof path, "shell\\%s\\ddeexec", row.verb);
        if (!create_with_value(type_key, path, row.dde_command)) return false;
        std::unique_ptr<char[]> application = dde_application_name(command);
        if (!application[0]) return false;
        std::snprintf(path, sizeof path, "shell\\%s\\ddeexec\\application", row.verb);
        if (!create_with_value(type_key, path, application.get())) return false;
        std::snprintf(path, sizeof path, "shell\\%s\\ddeexec\\topic", row.verb);
        if (!create_with_value(type_key, path, "system")) return false;
    }
    return true;
}

// The registry part of one pair.
void register_in_registry(const char* extension, bool archive_type, const char* command, const char* without_file,
                          ActionHost& host) {
    delete_key_tree(HKEY_CLASSES_ROOT, extension);
    HKEY extension_key;
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, extension, &extension_key) != ERROR_SUCCESS) {
        host.show(host.text(IDS_EXTENSION_ERROR).get());
        return;
    }
    std::unique_ptr<char[]> prog_id_text = host.text(IDS_FILE_TYPE);
    const char* prog_id = prog_id_text.get();
    bool typed = archive_type && prog_id[0];
    bool ok = true;
    HKEY type_key = extension_key;
    if (typed) {
        ok = set_default(extension_key, prog_id);
        HKEY machine;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMachineExtensionsKey, 0, KEY_SET_VALUE, &machine) == ERROR_SUCCESS) {
            RegDeleteValueA(machine, extension);
            RegCloseKey(machine);
        }
        ok = ok && write_new_file_template(extension_key);
        RegCloseKey(extension_key);
        type_key = nullptr;
        if (ok) {
            delete_key_tree(HKEY_CLASSES_ROOT, prog_id);
            std::unique_ptr<char[]> description = host.text(IDS_FILE_TYPE_NAME);
            ok = description[0] && RegCreateKeyA(HKEY_CLASSES_ROOT, prog_id, &type_key) == ERROR_SUCCESS;
            ok = ok && set_default(type_key, description.get());
        }
    }
    if (ok) ok = write_verbs(type_key, typed, command, without_file);
    if (type_key) RegCloseKey(type_key);
    if (!ok) {
        delete_key_tree(HKEY_CLASSES_ROOT, extension);
        if (typed) delete_key_tree(HKEY_CLASSES_ROOT, prog_id);
        host.show(host.text(IDS_EXTENSION_ERROR).get());
    }
}

}  // namespace

void register_extensions(const SfxConfig& config, const char* destination, ActionHost& host) {
    const char* list = config.extension_list();
    if (!list) return;
    bool changed = false;
    for (const char* ext = list; *ext;) {
        const char* cmd = ext + std::strlen(ext) + 1;
        // An unpaired last field has no command: the list ends there.
        if (!*cmd) break;
        // "%0" and "%1" are replaced in one pass over the configured text: a destination
        // whose name holds "%1" stays as it is.
        std::unique_ptr<char[]> command = replace_placeholder(cmd, destination, "%0");
        std::unique_ptr<char[]> without_file = replace_placeholders(cmd, destination, "%0", "", "%1");
        bool archive_type = ext[0] == '$';
        if (std::strlen(ext) >= 2)
            register_in_registry(ext + 1, archive_type, command.get(), without_file.get(), host);
        const char* name = std::strlen(ext) >= 3 ? ext + 2 : "";
        if (archive_type) {
            WriteProfileStringA("Extensions", name, nullptr);
            changed = true;
        } else {
            std::unique_ptr<char[]> entry = replace_placeholders(cmd, destination, "%0", ext, "%1");
            bool written = WriteProfileStringA("Extensions", name, entry.get()) != 0;
            if (!written) host.show(host.text(IDS_EXTENSION_ERROR).get());
            changed = changed || written;
        }
        ext = cmd + std::strlen(cmd) + 1;
    }
    // Each top-level window is told, but none is waited for long: a program that has
    // stopped answering would otherwise hold the self-extractor at its last step.
    if (changed)
        SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("Extensions"),
                            SMTO_ABORTIFHUNG, kBroadcastTimeout, nullptr);
}

LONG delete_key_tree(HKEY parent, const char* name) {
    if (!name || !*name) return ERROR_BADKEY;
    HKEY key;
    LONG result = RegOpenKeyExA(parent, name, 0, DELETE | KEY_ENUMERATE_SUB_KEYS, &key);
    if (result != ERROR_SUCCESS) return result;
    for (;;) {
        char sub[256];
        result = RegEnumKeyA(key, 0, sub, sizeof sub);
        if (result == ERROR_NO_MORE_ITEMS) {
            result = RegDeleteKeyA(parent, name);
            break;
        }
        if (result != ERROR_SUCCESS) break;
        result = delete_key_tree(key, sub);
        if (result != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
    return result;
}

std::unique_ptr<char[]> dde_application_name(const char* command) {
    size_t n = std::strlen(command);
    std::unique_ptr<char[]> path(new (std::nothrow) char[n + 1]);
    std::unique_ptr<char[]> title(new (std::nothrow) char[n + 1]);
    if (!path || !title) report_out_of_memory();
    if (command[0] == '"') {
        // A quoted program path (one with blanks, written as a command line needs it)
        // ends at its closing quote.
        std::memcpy(path.get(), command + 1, n);
        if (char* quote = std::strchr(path.get(), '"')) *quote = '\0';
    } else {
        std::memcpy(path.get(), command, n + 1);
        // The program path ends at the first white space after its first character.
        for (size_t i = 1; i < n; ++i)
            if (std::isspace(static_cast<unsigned char>(path[i]))) path[i] = '\0';
    }
    if (GetFileTitleA(path.get(), title.get(), static_cast<WORD>(n + 1)) != 0) {
        title[0] = '\0';
        return title;
    }
    if (char* dot = std::strchr(title.get(), '.')) *dot = '\0';
    return title;
}
