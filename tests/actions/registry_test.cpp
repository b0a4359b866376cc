// File-extension registration against the Windows registry (Wine's): the layout of the
// archive file type and of a plain association, the profile entries, and the helpers.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "actions/actions.h"
#include "engine/program_state.h"
#include "sfxconfig/sfx_config.h"
#include "ui/dialog_action_host.h"

namespace {

// Reads a value under root as text. Without name it is the key's default value: a key that exists
// without one reads as "", so "<missing>" means that the key itself could not be read. With name
// the key has to be opened first, and "<missing>" stands for a failure of either step.
std::string default_value(HKEY root, const std::string& path, const char* name = nullptr) {
    char value[512] = {};
    LONG size = sizeof value;
    if (!name) {
        if (RegQueryValueA(root, path.c_str(), value, &size) != ERROR_SUCCESS) return "<missing>";
        return value;
    }
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "<missing>";
    DWORD n = sizeof value;
    LONG status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &n);
    RegCloseKey(key);
    // Built from the byte count, not up to the first NUL: the ShellNew data is 22 bytes long,
    // zeros from the fifth on. For a text value n would count a stored terminator too.
    return status == ERROR_SUCCESS ? std::string(value, n) : "<missing>";
}

// Puts list into the configuration that register_with_texts hands on, so a test calls this first.
// A failed assertion leaves this helper, not the test that called it.
void configure_extensions(const char* list) {
    SfxConfig& config = sfx_config();
    ASSERT_TRUE(config.set_item_text(sfxblock::kItemExtensions, list));
    // extension_list() gives null for an empty list, and then there is nothing to split.
    if (char* text = config.extension_list()) split_bar_list(text);
}

// With the program's string table, as the dialog's actions run.
void register_with_texts(const char* destination) {
    DialogActionHost host(nullptr);
    register_extensions(sfx_config(), destination, host);
}

TEST(ExtensionRegistration, ArchiveTypeAndPlainAssociation) {
    // Clears what an earlier run may have left; the results are ignored, since the keys need not
    // exist.
    delete_key_tree(HKEY_CLASSES_ROOT, ".qvz");
    delete_key_tree(HKEY_CLASSES_ROOT, ".qvt");
    // What a plain association replaces is deleted first, default value included.
    RegSetValueA(HKEY_CLASSES_ROOT, ".qvt", REG_SZ, "old", 3);
    // The list holds pairs of extension and command: "$" marks the archive type, "^" a plain
    // association. In a command %0 is the destination and %1 the file.
    configure_extensions("$.qvz|C:\\My Tools\\app.exe %0 %1|^.qvt|notepad.exe %1");
    register_with_texts("C:\\DEST\\");

    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, ".qvz"), "qvarcfile");
    // The signature and 18 zero bytes are the 22-byte end record of an empty zip, which the
    // shell's New menu writes into a new file.
    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, ".qvz\\ShellNew", "Data"),
              std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, "qvarcfile"), "QVARC File");
    // Each row has the verb, its DDE command and the text of the verb's key. The "<missing>" of
    // open is a mark to skip that last check, not a value expected in the registry.
    const char* verbs[][3] = {{"open", "[open(\"%1\")]", "<missing>"},
                              {"extract", "[ExtractTo(\"%1\")]", "E&xtract To..."},
                              {"test", "[Test(\"%1\")]", "&Test"}};
    for (auto& v : verbs) {
        std::string shell = std::string("qvarcfile\\shell\\") + v[0];
        EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, shell + "\\command"), "C:\\My Tools\\app.exe C:\\DEST\\ ");
        EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, shell + "\\ddeexec"), v[1]);
        // The program path ends at the first blank: "C:\My".
        EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, shell + "\\ddeexec\\application"), "My");
        EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, shell + "\\ddeexec\\topic"), "system");
        if (std::string(v[2]) != "<missing>") {
            EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, shell), v[2]);
        }
    }
    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, ".qvt\\shell\\open\\command"), "notepad.exe %1");
    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, ".qvt"), "");  // no default value in that form
    char entry[128] = {};
    // In the profile entry the file is written as "^" and the extension, so %1 becomes ^.qvt,
    // while the registry command above keeps %1.
    GetProfileStringA("Extensions", "qvt", "", entry, sizeof entry);
    EXPECT_STREQ(entry, "notepad.exe ^.qvt");
    // The archive type makes no profile entry, so the default handed in comes back.
    GetProfileStringA("Extensions", "qvz", "<none>", entry, sizeof entry);
    EXPECT_STREQ(entry, "<none>");

    // .qvz has the subkey ShellNew, and RegDeleteKey refuses a key with subkeys: success here
    // shows that the whole tree was taken down.
    EXPECT_EQ(delete_key_tree(HKEY_CLASSES_ROOT, ".qvz"), ERROR_SUCCESS);
    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, ".qvz"), "<missing>");
    delete_key_tree(HKEY_CLASSES_ROOT, ".qvt");
    delete_key_tree(HKEY_CLASSES_ROOT, "qvarcfile");
    // A null string deletes the entry from the section.
    WriteProfileStringA("Extensions", "qvt", nullptr);
}

TEST(ExtensionRegistration, DestinationIsNotSearchedForTheFilePlaceholder) {
    // A folder may be named with "%1" in it: the command lines keep it as it is, and
    // only the configured "%1" stands for the file.
    configure_extensions("$.qvz|%0app.exe %1|^.qvt|%0view.exe %1 /x%0");
    // For the archive type "%0app.exe %1" gives C:\A%1B\app.exe and a blank. Filling in %0 first
    // and then searching the result for %1 would give C:\AB\app.exe.
    register_with_texts("C:\\A%1B\\");

    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, "qvarcfile\\shell\\open\\command"), "C:\\A%1B\\app.exe ");
    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, "qvarcfile\\shell\\test\\ddeexec\\application"), "app");
    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, ".qvt\\shell\\open\\command"), "C:\\A%1B\\view.exe %1 /xC:\\A%1B\\");
    char entry[128] = {};
    GetProfileStringA("Extensions", "qvt", "", entry, sizeof entry);
    EXPECT_STREQ(entry, "C:\\A%1B\\view.exe ^.qvt /xC:\\A%1B\\");

    delete_key_tree(HKEY_CLASSES_ROOT, ".qvz");
    delete_key_tree(HKEY_CLASSES_ROOT, ".qvt");
    delete_key_tree(HKEY_CLASSES_ROOT, "qvarcfile");
    WriteProfileStringA("Extensions", "qvt", nullptr);
}

TEST(ExtensionRegistration, QuotedProgramPath) {
    // A program path with blanks, quoted as a command line needs it: the DDE name is the
    // quoted program's, and the registration stands.
    delete_key_tree(HKEY_CLASSES_ROOT, ".qvz");
    configure_extensions("$.qvz|\"%0My Tools\\app.exe\" \"%1\"");
    register_with_texts("C:\\DEST\\");

    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, ".qvz"), "qvarcfile");
    // Emptying %1 leaves its pair of quotes standing.
    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, "qvarcfile\\shell\\open\\command"),
              "\"C:\\DEST\\My Tools\\app.exe\" \"\"");
    // The blank in My Tools does not end a quoted path; the closing quote does.
    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, "qvarcfile\\shell\\extract\\ddeexec\\application"), "app");

    delete_key_tree(HKEY_CLASSES_ROOT, ".qvz");
    delete_key_tree(HKEY_CLASSES_ROOT, "qvarcfile");
}

TEST(ExtensionRegistration, KeyTreeAndApplicationNames) {
    // An empty or null path would stand for the root key itself, so both are refused.
    EXPECT_EQ(delete_key_tree(HKEY_CLASSES_ROOT, ""), ERROR_BADKEY);
    EXPECT_EQ(delete_key_tree(HKEY_CLASSES_ROOT, nullptr), ERROR_BADKEY);
    EXPECT_NE(delete_key_tree(HKEY_CLASSES_ROOT, ".no-such-qv-key"), ERROR_SUCCESS);
    // The name runs from the last backslash to the first dot after it, letter case kept. An
    // unquoted path ends at a blank or a tab, a quoted one at its closing quote: "tool.v2.exe"
    // before a tab gives "tool".
    EXPECT_STREQ(dde_application_name("C:\\APPS\\APP.EXE %1").get(), "APP");
    EXPECT_STREQ(dde_application_name("app").get(), "app");
    EXPECT_STREQ(dde_application_name("C:\\x\\tool.v2.exe\targ").get(), "tool");
    EXPECT_STREQ(dde_application_name("\"C:\\My Tools\\App.exe\" %1").get(), "App");
    EXPECT_STREQ(dde_application_name("\"C:\\My Tools\\app\"").get(), "app");
}

TEST(ExtensionRegistration, EmptyListRegistersNothing) {
    configure_extensions("");
    EXPECT_EQ(sfx_config().extension_list(), nullptr);
    register_with_texts("C:\\DEST\\");
    // Holds only while the tests that create qvarcfile remove it again at their end.
    EXPECT_EQ(default_value(HKEY_CLASSES_ROOT, "qvarcfile"), "<missing>");
}

}  // namespace
