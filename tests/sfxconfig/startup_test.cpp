// Start-up and teardown, engine side: the directory the dialog first shows, the entry's
// adjustments of the configuration to the archive, and the two teardowns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "extract/archive_session.h"
#include "extract/front_end.h"
#include "engine/program_state.h"
#include "engine/startup.h"
#include "options/option_settings.h"
#include "platform/fs.h"
#include "sfxconfig/config_writer.h"
#include "sfxconfig/sfx_config.h"
#include "test_support.h"
#include "zip_builder.h"

namespace {

namespace sfs = std::filesystem;

// Engine paths may hold backslashes on Windows while the test directory's path comes with forward
// slashes, so comparisons pass engine paths through this first.
std::string slashes(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Unlike slashes(), turns both kinds into the one asked for, so "a/b\c" with '\\' becomes "a\b\c".
std::string with_separator(std::string s, char separator) {
    for (char& c : s)
        if (c == '/' || c == '\\') c = separator;
    return s;
}

// The system's temporary directory as the engine sees it, for the time of a test.
class SystemTemp {
public:
    // Saves the old values in the order of kNames, which the destructor relies on to put each back
    // under its own name. A variable that was not set is saved as "", the value that set() takes
    // as a request to remove it.
    explicit SystemTemp(const std::string& dir) {
        for (const char* name : kNames) {
            const char* old = std::getenv(name);
            saved_.push_back(old ? old : "");
            set(name, dir);
        }
    }
    ~SystemTemp() {
        for (size_t i = 0; i < saved_.size(); ++i) set(kNames[i], saved_[i]);
    }

private:
#ifdef _WIN32
    // Windows looks at TMP before TEMP, so both are redirected; with one left alone, a lookup
    // could still reach the real directory.
    static constexpr const char* kNames[] = {"TMP", "TEMP"};
    // An empty value makes _putenv_s remove the variable, which is what restoring an unset one
    // needs.
    static void set(const char* name, const std::string& value) {
        _putenv_s(name, with_separator(value, '\\').c_str());
    }
#else
    static constexpr const char* kNames[] = {"TMPDIR"};
    // setenv with "" would leave the variable present but empty, so the empty value is turned into
    // a removal. The last argument, 1, lets setenv replace an existing value.
    static void set(const char* name, const std::string& value) {
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
#endif
    std::vector<std::string> saved_;
};

// Gives a test its own temporary directory and puts back the process-wide state that the engine
// changes: the current directory, the environment and the configuration. The option settings are
// not among them, so tests that enter the program reset those themselves.
class Startup : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so root is made while the
    // environment still names the real temporary directory, and temp_dir_ can then be built from
    // it. The directory must exist before SystemTemp points the engine at it.
    Startup() : cwd_(sfs::current_path()), temp_dir_(root.file("tmp")) {
        sfs::create_directory(temp_dir_);
        system_temp_ = std::make_unique<SystemTemp>(temp_dir_);
        test::install_message_recorder();
    }
    // Leaves the test directory before root removes it, because Windows does not delete a
    // process's current directory. The error_code form keeps a failure from throwing out of the
    // destructor. The members go after this body in reverse order, so the environment is restored
    // before the directory disappears.
    ~Startup() override {
        std::error_code ec;
        sfs::current_path(cwd_, ec);
        sfx_config().set_config_defaults();
    }
    void make_dirs(const std::vector<std::string>& relative) {
        for (const std::string& d : relative) sfs::create_directories(root.file(d));
    }
    // The root of the file system the test directory is on: "C:\" or "/".
    std::string drive_root() const {
        // "C:/Temp/x" has a colon in second place and gives "C:/"; "/tmp/x" gives "/".
        std::string r = root.path();
        return r.size() > 1 && r[1] == ':' ? r.substr(0, 2) + "/" : "/";
    }
    // Lists the direct entries only, so "SUB/A" shows up as "SUB".
    std::vector<std::string> temp_contents() const {
        std::vector<std::string> names;
        for (const auto& e : sfs::directory_iterator(temp_dir_)) names.push_back(e.path().filename().string());
        return names;
    }

    test::TempDir root;
    sfs::path cwd_;
    std::string temp_dir_;
    std::unique_ptr<SystemTemp> system_temp_;
};

struct DestinationCase {
    const char* what;
    const char* configured;  // {R}: the test directory, {ROOT}: its drive root, {NOPE}: a
                             // directory that exists nowhere; "" for none
    std::vector<std::string> dirs;  // made under the test directory first
    const char* expected;           // {R}, {T}: the system's temporary directory, {ROOT}
};

class DestinationChoice : public Startup, public ::testing::WithParamInterface<DestinationCase> {
protected:
    // Replaces a key until none is left, so a value must not contain its own key or the loop would
    // not end. {NOPE} gets a new random name on each call; a case can use it in the configured
    // text, but an expected path holding it would not match.
    std::string expand(std::string s) const {
        std::string nope = "qvsfx-nope-" + std::to_string(std::random_device{}());
        for (auto [key, value] : {std::pair<std::string, std::string>{"{R}", root.path()},
                                  {"{T}", temp_dir_},
                                  {"{ROOT}", drive_root()},
                                  {"{NOPE}", nope}}) {
            for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
        }
        return s;
    }
};

// Runs each case with both separators, since a configured directory may be written either way. The
// directories are made once, so the second round works on whatever the first left on the disk.
TEST_P(DestinationChoice, FollowsTheConfiguredDirectoryAsFarAsItExists) {
    const DestinationCase& k = GetParam();
    make_dirs(k.dirs);
    for (char separator : {'\\', '/'}) {
        std::string configured = with_separator(expand(k.configured), separator);
        ASSERT_TRUE(sfx_config().set_item_text(sfxblock::kItemDirectory, configured.c_str()));
        choose_destination();
        EXPECT_EQ(slashes(destination()), slashes(expand(k.expected)))
            << k.what << ", configured " << configured;
        // The temporary name that the fallback makes is not left behind.
        EXPECT_THAT(temp_contents(), ::testing::IsSubsetOf(std::vector<std::string>{"SUB"})) << k.what;
    }
}

// A missing last directory is kept, while a directory missing before it cuts the path. With only
// ONE present, ONE/TWO/SUB lacks TWO and ends at ONE; with APPS present, APPS/NEW stays whole. A
// relative path follows the same rule below the temporary directory: SUB/A/B with only SUB gives
// {T}/SUB, and with SUB/A it is kept entirely. When the first directory is missing, the result is
// the temporary directory itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestinationChoice,
    ::testing::Values(
        DestinationCase{"none configured", "", {}, "{T}"},
        DestinationCase{"last directory does not exist yet", "{R}/APPS/NEW", {"APPS"}, "{R}/APPS/NEW"},
        DestinationCase{"every directory exists", "{R}/APPS/NEW", {"APPS/NEW"}, "{R}/APPS/NEW"},
        DestinationCase{"first tested directory missing", "{ROOT}{NOPE}/SUB", {}, "{T}"},
        DestinationCase{"cut at the deepest existing prefix", "{R}/ONE/TWO/SUB", {"ONE"}, "{R}/ONE"},
        DestinationCase{"drive root", "{ROOT}", {}, "{ROOT}"},
        DestinationCase{"relative, under the temporary directory", "SUB/DIR", {"tmp/SUB"}, "{T}/SUB/DIR"},
        DestinationCase{"relative, first directory missing", "SUB/DIR", {}, "{T}"},
        DestinationCase{"relative, two levels deep", "SUB/A/B", {"tmp/SUB/A"}, "{T}/SUB/A/B"},
        DestinationCase{"relative, second level missing", "SUB/A/B", {"tmp/SUB"}, "{T}/SUB"}));

// Both rounds must resolve to the same place. In the first, SUB is missing, the destination is the
// temporary directory, and SUB/DIR is added to it. In the second, the destination is already
// SUB/DIR, so adding the configured text once more would give SUB/DIR/SUB/DIR and fail.
TEST_F(Startup, RelativeConfiguredDirectoryKeepsItsPlaceUnderTheTemporaryDirectory) {
    // The dialog shows the configured text and resolves it later, from the directory
    // it opened in: when that directory exists already, it is the destination itself.
    for (const std::vector<std::string>& existing : {std::vector<std::string>{}, {"tmp/SUB/DIR"}}) {
        make_dirs(existing);
        ASSERT_TRUE(sfx_config().set_item_text(sfxblock::kItemDirectory, "SUB/DIR"));
        choose_destination();
        // Stands in for the directory that the dialog opens in, from which the relative text is
        // then resolved.
        sfs::current_path(destination());
        char resolved[kPathMax];
        fs::fs_full_path(resolved, sfx_config().default_directory());
        EXPECT_EQ(slashes(resolved), temp_dir_ + "/SUB/DIR") << existing.size();
    }
}

TEST_F(Startup, TrimLeavesTheCurrentDirectoryAtTheDeepestExistingPrefix) {
    make_dirs({"ONE/TWO"});
    std::string path = root.path() + "/ONE/TWO/THREE/FOUR";
    // Hands over the string's own buffer, which is shortened in place.
    trim_destination(path.data());
    // The string object keeps its old length after the cut, so the text is read through c_str(),
    // up to the first null byte.
    EXPECT_EQ(slashes(path.c_str()), root.path() + "/ONE/TWO");
    EXPECT_TRUE(sfs::equivalent(sfs::current_path(), root.file("ONE/TWO")));
}

// The counter is static because it has to be read after the object is gone.
struct CountingFrontEnd : FrontEnd {
    ~CountingFrontEnd() override { ++destroyed; }
    static int destroyed;
};
int CountingFrontEnd::destroyed = 0;

// The object passes to the engine, which has to delete it in the teardown; the test never does.
FrontEnd* make_counting_front_end() { return new CountingFrontEnd; }
// Plays the part of a failed allocation.
FrontEnd* make_no_front_end() { return nullptr; }

class ProgramEntryTest : public Startup {
protected:
    // A self-extractor: a program image, the block for record, and the archive.
    std::string write_program(const SfxConfig& record, const test::ZipBuilder& zip, const char* name = "setup.exe") {
        // 1200 is 100 times 12, so the block behind the image starts at a 12-byte aligned offset,
        // where the reader looks for its header. Another length has to stay a multiple of 12.
        std::string image(1200, 'M');
        std::string block(sfxblock::kBlockSize, '\0');
        // The block is told its own offset in the finished file, which is the image's length
        // because it follows directly.
        write_config_block(record, static_cast<uint32_t>(image.size()), reinterpret_cast<uint8_t*>(block.data()));
        std::string path = root.file(name);
        // Image and block are the archive's prefix, and build() by default counts its offsets from
        // the start of the whole file.
        test::write_file(path, zip.build(image + block));
        return path;
    }
    // Reads texts that each end in a null byte, up to an empty one: "A\0B\0\0" gives "A" and "B".
    // An empty first text gives no fields.
    static std::vector<std::string> fields(const char* text) {
        std::vector<std::string> out;
        for (const char* p = text; *p; p += std::strlen(p) + 1) out.emplace_back(p);
        return out;
    }
};

// Sets two flags that the entry must clear and two that it must keep, then checks that
// leave_program() undoes what enter_program() set up. The "|" in the configured lists must come
// back as separate texts.
TEST_F(ProgramEntryTest, AdjustsTheConfigurationToTheArchiveAndTearsDown) {
    make_dirs({"APPS"});
    SfxConfig record;
    record.set_item_text(sfxblock::kItemDirectory, (root.path() + "/APPS/NEW").c_str());
    record.set_item_text(sfxblock::kItemGroups, "Group A|Group B");
    record.set_item_text(sfxblock::kItemExtensions, "^.txt|notepad %1|$.zip|qv %1");
    record.set_flags(SFX_RECREATE_DIRS | SFX_RUN_AFTER | SFX_CREATE_GROUPS | SFX_REGISTER_EXTENSIONS);
    test::ZipBuilder zip;
    zip.add("readme.txt", "hello");
    zip.add("setup.ini", "[setup]");
    std::string path = write_program(record, zip);

    // The count is shared by the whole process, so it starts from zero here.
    CountingFrontEnd::destroyed = 0;
    ProgramEntry entry;
    // The entry holds a bare pointer, so path has to outlive it.
    entry.archive_name = path.c_str();
    entry.make_front_end = make_counting_front_end;
    enter_program(entry);

    EXPECT_TRUE(long_names());
    ASSERT_NE(archive_session(), nullptr);
    EXPECT_EQ(archive_session()->entry_count(), 2u);
    EXPECT_NE(front_end(), nullptr);
    SfxConfig& c = sfx_config();
    // No member lies in a subdirectory, and run-after never starts checked.
    EXPECT_EQ(c.flags(), SFX_CREATE_GROUPS | SFX_REGISTER_EXTENSIONS);
    EXPECT_THAT(fields(c.program_groups()), ::testing::ElementsAre("Group A", "Group B"));
    EXPECT_THAT(fields(c.extension_list()), ::testing::ElementsAre("^.txt", "notepad %1", "$.zip", "qv %1"));
    EXPECT_EQ(slashes(destination()), root.path() + "/APPS/NEW");
    EXPECT_THAT(test::recorded_messages(), ::testing::IsEmpty());

    EXPECT_EQ(leave_program(), 0);
    EXPECT_EQ(archive_session(), nullptr);
    EXPECT_EQ(front_end(), nullptr);
    // Exactly one: zero would mean a leaked front end, two a double deletion.
    EXPECT_EQ(CountingFrontEnd::destroyed, 1);
    EXPECT_EQ(option_settings().command, 0);
    // The fixture does not reset these settings, so what the entry left in them would reach the
    // next test.
    option_settings().reset_defaults();
}

// The nested member is what keeps the flag. With choose_destination off, the configured "SUB" must
// not be acted on: the destination stays empty and the current directory does not move.
TEST_F(ProgramEntryTest, KeepsRecreateDirectoriesForNestedMembersAndTheConsoleKeepsItsDirectory) {
    SfxConfig record;
    record.set_item_text(sfxblock::kItemDirectory, "SUB");
    record.set_flags(SFX_RECREATE_DIRS);
    test::ZipBuilder zip;
    zip.add("docs/guide.txt", "guide");
    std::string path = write_program(record, zip);
    sfs::path before = sfs::current_path();

    ProgramEntry entry;
    entry.archive_name = path.c_str();
    entry.choose_destination = false;
    enter_program(entry);
    EXPECT_EQ(sfx_config().flags(), SFX_RECREATE_DIRS);
    EXPECT_STREQ(destination(), "");
    EXPECT_EQ(sfs::current_path(), before);
    EXPECT_EQ(leave_program(), 0);
    option_settings().reset_defaults();
}

// The nested member a/b.txt does not switch on recreating directories, as the entry's adjustment
// does not add that flag. Without a configured directory the destination is the temporary one, and
// choosing it must leave no file there.
TEST_F(ProgramEntryTest, ProgramWithoutBlockStartsWithDefaults) {
    test::ZipBuilder zip;
    zip.add("a/b.txt", "b");
    std::string path = root.file("plain.exe");
    test::write_file(path, zip.build(std::string(5000, 'M')));
    ProgramEntry entry;
    entry.archive_name = path.c_str();
    enter_program(entry);
    EXPECT_EQ(sfx_config().flags(), 0);
    EXPECT_EQ(sfx_config().window_caption(), nullptr);
    EXPECT_EQ(slashes(destination()), temp_dir_);
    EXPECT_THAT(temp_contents(), ::testing::IsEmpty());
    EXPECT_EQ(leave_program(), 0);
    option_settings().reset_defaults();
}

// The hooks print because a death test runs its statement in another process, where only the exit
// status and standard error come back to the test.
void print_dde_closed() { std::fprintf(stderr, "[dde closed]\n"); }
void print_icon_destroyed() { std::fprintf(stderr, "[icon destroyed]\n"); }

// The statement never calls leave_program(), so the hooks' output can only come from the exit
// itself. It must follow the message, with the DDE hook before the icon hook.
TEST_F(ProgramEntryTest, MissingProgramFileEndsBeforeTheDialogAndTheTeardownRunsAtExit) {
    std::string missing = root.file("gone.exe");
    EXPECT_EXIT(
        {
            test::install_stderr_display();
            set_teardown_hooks({print_dde_closed, print_icon_destroyed});
            ProgramEntry entry;
            entry.archive_name = missing.c_str();
            entry.make_front_end = make_counting_front_end;
            enter_program(entry);
        },
        ::testing::ExitedWithCode(34), ::testing::Truly([](const std::string& out) {
            size_t message = out.find("[Can't find .ZIP file: ");
            size_t dde = out.find("[dde closed]");
            size_t icon = out.find("[icon destroyed]");
            // npos is the largest size_t, so the ascending order together with a found icon text
            // also proves that the DDE text was found.
            return message != std::string::npos && out.find("gone.exe]") != std::string::npos &&
                   message < dde && dde < icon && icon != std::string::npos;
        }));
}

// Enters and leaves twice in one process, then exits: a teardown registered on each entry would
// print its line twice. The second hook is null, so the teardown has to do without it. The second
// part checks that a null front end ends the program with its message and status 50.
TEST_F(ProgramEntryTest, TeardownIsRegisteredOnceAndFrontEndWithoutMemoryIsFatal) {
    test::ZipBuilder zip;
    zip.add("a.txt", "a");
    std::string path = root.file("twice.exe");
    test::write_file(path, zip.build(std::string(100, 'M')));
    EXPECT_EXIT(
        {
            set_teardown_hooks({print_dde_closed, nullptr});
            ProgramEntry entry;
            entry.archive_name = path.c_str();
            enter_program(entry);
            leave_program();
            enter_program(entry);
            leave_program();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Truly([](const std::string& out) {
            size_t first = out.find("[dde closed]");
            return first != std::string::npos && out.find("[dde closed]", first + 1) == std::string::npos;
        }));
    EXPECT_EXIT(
        {
            test::install_stderr_display();
            ProgramEntry entry;
            entry.archive_name = path.c_str();
            entry.make_front_end = make_no_front_end;
            enter_program(entry);
        },
        ::testing::ExitedWithCode(50), ::testing::HasSubstr("[Insufficient memory - 1 ]"));
}

}  // namespace
