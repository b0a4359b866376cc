// Archives written by real tools (Info-ZIP zip, Python's zipfile), appended to a program
// image the way a self-extractor carries them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "extract/archive_session.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "engine/startup.h"
#include "test_support.h"

namespace {

// Lists the names through the engine's session calls. Being a set, the result ignores directory
// order and would hide a duplicate name.
std::set<std::string> names_in(const std::string& path) {
    ArchiveSession s;
    set_archive_session(&s);
    s.set_archive_name(path.c_str());
    open_session(s);
    std::set<std::string> names;
    for (uint32_t i = 0; i < s.entry_count(); ++i) {
        names.emplace(s.entries()[i].name(), s.entries()[i].name_length());
        // Opening each member reaches its local header through the stored offset, so a wrong
        // offset shows up here even when the directory itself reads well.
        end_on_fault(s.open_member(s.entries()[i]));  // every local header checks out
    }
    // The session was registered by address and is a local, so it is unregistered before it goes
    // out of scope.
    set_archive_session(nullptr);
    return names;
}

TEST(ToolArchives, InfoZipArchiveAppendedToAProgramOpensWithAdjustedOffsets) {
    if (!test::have_tool("zip")) GTEST_SKIP() << "Info-ZIP zip not available";
    test::TempDir dir;
    std::string d = dir.path();
    // Zipping from inside src keeps that prefix out of the names. After the append, every stored
    // offset is 70000 too small until zip -A rewrites it.
    ASSERT_EQ(test::run_shell("cd '" + d + "' && mkdir -p src/sub && echo one > src/a.txt && "
                              "head -c 200000 /dev/urandom > src/sub/b.bin && (cd src && zip -qr ../p.zip .) && "
                              "head -c 70000 /dev/zero > setup.exe && cat p.zip >> setup.exe && "
                              "zip -qA setup.exe"),
              0);
    EXPECT_THAT(names_in(d + "/setup.exe"),
                ::testing::UnorderedElementsAre("a.txt", "sub/", "sub/b.bin"));
}

TEST(ToolArchives, PythonZipfileWithCommentAndUtf8Names) {
    if (!test::have_tool("python3")) GTEST_SKIP() << "python3 not available";
    test::TempDir dir;
    // The comment puts the 22-byte end record 3022 bytes before the end of the file. The doubled
    // backslash leaves the escape for Python to decode.
    std::string script = "import zipfile\n"
                         "with zipfile.ZipFile('" + dir.file("py.zip") + "', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                         "    z.comment = b'c' * 3000\n"
                         "    z.writestr('caf\\u00e9.txt', 'x' * 100)\n"
                         "    z.writestr('d/e.txt', 'y')\n";
    test::write_file(dir.file("make.py"), script);
    ASSERT_EQ(test::run_shell("python3 '" + dir.file("make.py") + "'"), 0);
    // No "d/" is expected, because writestr adds no entry for a parent directory.
    EXPECT_THAT(names_in(dir.file("py.zip")), ::testing::UnorderedElementsAre("caf\u00e9.txt", "d/e.txt"));
}

}  // namespace
