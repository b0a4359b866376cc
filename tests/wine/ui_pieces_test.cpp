// The user interface's pieces that need no dialog: number, date and time texts, the
// option list, the extension list, the destination's creation, the caption store and
// string loading. Run under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sfxconfig/config_block.h"
#include "sfxconfig/sfx_config.h"
#include "test_support.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/res_string.h"
#include "ui/resource_ids.h"
#include "ui/text_format.h"

namespace {

// The digits are copied into a local array because insert_thousands_separators takes a writable
// buffer, and the std::string return value is built before that array goes out of scope. strcpy
// does not check the length, so the digits and their terminator must fit in 32 bytes.
std::string with_separators(const char* digits) {
    char text[32];
    std::strcpy(text, digits);
    return insert_thousands_separators(text);
}

// Groups of three are counted from the right over every character, the minus sign included. So
// "-1234" becomes "-1,234K", while the four characters of "-123" split after the sign and give
// "-,123K".
TEST(NumberText, ThousandsSeparators) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0K"},           {999, "999K"},           {1000, "1,000K"},  {7957864, "7,957,864K"},
                 {INT32_MAX, "2,147,483,647K"}, {-1234, "-1,234K"}, {-123, "-,123K"}};
    // Wrapping the expected text in std::string makes the comparison go by content and not by
    // pointer.
    for (const auto& c : cases) EXPECT_EQ(format_kilobytes(c.value), std::string(c.text)) << c.value;
    EXPECT_EQ(with_separators("1234567"), "1,234,567");
    EXPECT_EQ(with_separators("999"), "999");
    // The largest 64-bit value needs 20 digits, 6 commas and a terminator, 27 bytes in all, so 28
    // is enough for any size.
    char size[28];
    EXPECT_STREQ(format_size(4294967295u, size), "4,294,967,295");
    // Members past 4 GiB, in the overwrite question.
    EXPECT_STREQ(format_size(4831838208ull, size), "4,831,838,208");
    EXPECT_STREQ(format_size(UINT64_MAX, size), "18,446,744,073,709,551,615");
}

// Packs a DOS date and time: years since 1980 in the top 7 bits, then month, day, hour, minute and
// second. Seconds are stored halved, so an odd second is lost. The 7 year bits end at 2107, which
// is why that year appears among the date cases.
constexpr uint32_t stamp(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<uint32_t>((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second / 2);
}

// Order '1' puts the day first, '2' the year and '0' the month; an unknown order such as 'x' is
// treated like '0'. Years show their last two digits, so 2107 reads "07". A month or day of 0
// shows as 01, and so does month 13, while its day 5 is kept.
TEST(DateText, OrdersSeparatorsAndOddFields) {
    const struct {
        uint32_t stamp;
        char order, separator;
        const char* text;
    } cases[] = {
        {stamp(1995, 12, 31, 23, 59, 58), '1', '.', "31.12.95"},
        {stamp(1995, 12, 31, 23, 59, 58), '0', '/', "12/31/95"},
        {stamp(1995, 12, 31, 23, 59, 58), '2', '-', "95-12-31"},
        {stamp(1995, 12, 31, 0, 0, 0), 'x', '/', "12/31/95"},
        {stamp(2000, 1, 1, 0, 0, 0), '0', '/', "01/01/00"},
        {stamp(2107, 1, 1, 0, 0, 0), '0', '/', "01/01/07"},
        {stamp(2001, 0, 0, 0, 0, 0), '0', '/', "01/01/01"},
        {stamp(2001, 13, 5, 0, 0, 0), '0', '/', "01/05/01"},
    };
    for (const auto& c : cases) {
        char text[12];
        EXPECT_STREQ(format_dos_date_as(c.stamp, c.order, c.separator, text), c.text);
    }
    EXPECT_STREQ(format_dos_time(stamp(1995, 12, 31, 23, 59, 58)), "23:59:58");
    // Second 1 is packed as 1 / 2 = 0, so the text ends in ":00".
    EXPECT_STREQ(format_dos_time(stamp(1995, 12, 31, 7, 5, 1)), "07:05:00");
}

// Walks the array up to its null pointer. A bar follows each entry, the last one too, so the entry
// boundaries can be compared and an empty list gives "".
std::string joined(char* const* list) {
    std::string out;
    for (; *list; ++list) out += std::string(*list) + "|";
    return out;
}

// Entries come in a fixed order: directories, then at most one of overwrite, never or test, then
// the password, which is present even with no flags. Overwrite wins when the never flag is set as
// well, and test mode replaces "-NEVER". Flags such as SFX_RUN_AFTER add no entry.
TEST(OptionList, FromTheFlagsWord) {
    const std::string password = std::string("-PASSWORD=") + '\x7F' + "|";
    const struct {
        uint16_t flags;
        bool test;
        std::string list;
    } cases[] = {
        {0, false, password},
        {SFX_RECREATE_DIRS | SFX_OVERWRITE_ALWAYS, false, "-DIRECTORIES|-OVERWRITE|" + password},
        {SFX_OVERWRITE_NEVER, false, "-NEVER|" + password},
        {SFX_OVERWRITE_ALWAYS | SFX_OVERWRITE_NEVER, false, "-OVERWRITE|" + password},
        {SFX_RECREATE_DIRS | SFX_OVERWRITE_NEVER, true, "-DIRECTORIES|-TEST|" + password},
        {SFX_DISPLAY_MESSAGES | SFX_RUN_AFTER, false, password},
    };
    for (const auto& c : cases) {
        // Four slots hold the longest list: directories, one mode, the password and the closing
        // null pointer.
        char* list[4];
        build_option_list(c.flags, c.test, list);
        EXPECT_EQ(joined(list), c.list) << c.flags;
    }
    // The password entry has room for the 31 characters of a typed password.
    char* entry = password_option();
    // "-PASSWORD=" has 10 characters and the 0x7F byte is the eleventh, so a typed password starts
    // at offset 10. With 31 characters it fills offsets 10 to 40 and the terminator lands at 41,
    // so the entry needs 42 bytes.
    EXPECT_EQ(std::strlen(entry), 11u);
    std::memset(entry + 10, 'x', 31);
    entry[41] = '\0';
    // Asking again gives the 11-character form, so text written through the earlier pointer does
    // not carry over into the next call.
    EXPECT_EQ(std::strlen(password_option()), 11u);
}

TEST(ExtensionList, FirstFieldOfEachPairWithoutItsMarker) {
    SfxConfig config;
    const struct {
        const char* item;
        const char* shown;
    } cases[] = {
        {"^.smp|notepad.exe %1", "smp"},
        {"^.smp|notepad.exe %1|$.qvz|x", "smp;qvz"},
        {"$.a|1|^.bb|2|^.ccc|3", "a;bb;ccc"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(config.set_item_text(sfxblock::kItemExtensions, c.item));
        // The split works on the list held by config, so it must come after the item is set and
        // before the formatting, which reads the separated fields.
        split_bar_list(config.extension_list());
        EXPECT_STREQ(format_extension_list(config), c.shown);
        // Character pointers compare by address here, so this checks that the returned text is the
        // buffer config keeps in extension_display, not a separate copy.
        EXPECT_EQ(config.extension_display.get(), format_extension_list(config));
    }
}

// create_directory_path changes the current directory, which belongs to the whole process, so it
// is saved before each test and restored after. TearDown runs before temp_ is destroyed, so the
// process has left the temporary tree by then; Windows refuses to remove a directory that is still
// current.
class DirectoryPath : public ::testing::Test {
protected:
    void SetUp() override { GetCurrentDirectoryA(sizeof previous_, previous_); }
    void TearDown() override { SetCurrentDirectoryA(previous_); }
    // A relative path is resolved against the current directory, so call this before
    // create_directory_path moves it.
    std::string windows_path(const std::string& path) {
        char full[MAX_PATH];
        GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
        return full;
    }
    bool is_directory(const std::string& path) {
        DWORD a = GetFileAttributesA(path.c_str());
        // INVALID_FILE_ATTRIBUTES has all bits set, so without the first check a missing path
        // would pass as a directory.
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    }
    test::TempDir temp_;
    char previous_[MAX_PATH] = {};
};

TEST_F(DirectoryPath, MakesEveryMissingLevelAndEntersIt) {
    std::string base = windows_path(temp_.path());
    for (std::string tail : {"\\X\\Y\\Z", "\\A\\B\\"}) {
        std::string wanted = base + tail;
        char path[MAX_PATH];
        std::strcpy(path, wanted.c_str());
        ASSERT_TRUE(create_directory_path(path)) << wanted;
        // On success the caller's buffer holds the full path again, including a trailing
        // backslash.
        EXPECT_EQ(std::string(path), wanted);
        EXPECT_TRUE(is_directory(wanted));
        char current[MAX_PATH];
        GetCurrentDirectoryA(sizeof current, current);
        // GetCurrentDirectoryA reports a directory below the root without a trailing backslash, so
        // the one in "\A\B\" is dropped before comparing.
        std::string expected = wanted.back() == '\\' ? wanted.substr(0, wanted.size() - 1) : wanted;
        EXPECT_STREQ(current, expected.c_str());
    }
}

// An ordinary file stands where the first level should be, so the walk stops there and
// "\file\below\deeper" is left as "\file". The buffer then names the level that failed and no
// longer the wanted path. An empty path also fails and stays empty.
TEST_F(DirectoryPath, FailureLeavesThePathCutAtTheLevelThatFailed) {
    std::string base = windows_path(temp_.path());
    test::write_file(temp_.file("file"), "not a directory");
    char path[MAX_PATH];
    std::strcpy(path, (base + "\\file\\below\\deeper").c_str());
    EXPECT_FALSE(create_directory_path(path));
    EXPECT_EQ(std::string(path), base + "\\file");
    char empty[4] = "";
    EXPECT_FALSE(create_directory_path(empty));
    EXPECT_STREQ(empty, "");
}

// The caption is state shared by the whole process. The first check needs the default text, so no
// message_caption call with a window may come earlier in the same run.
TEST(CaptionStore, HoldsTheLastTitleReadCutAt79Characters) {
    EXPECT_STREQ(message_caption(nullptr), "QVSFX\xC2\xAE for Windows");
    std::string long_title(100, 'T');
    // STATIC is a predefined window class, so nothing has to be registered, and without WS_VISIBLE
    // the window stays hidden.
    HWND window = CreateWindowA("STATIC", long_title.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(std::string(message_caption(window)), std::string(79, 'T'));
    DestroyWindow(window);
    // The window is gone by now, so the title can only come from the stored copy, which a null
    // window leaves unchanged.
    EXPECT_EQ(std::string(message_caption(nullptr)), std::string(79, 'T'));
}

TEST(StringTable, LoadsByNumberIntoOwnedCopies) {
    EXPECT_STREQ(ResString(IDS_TEST_OK), "Test OK.");
    EXPECT_STREQ(ResString(IDS_CANNOT_CREATE_DIR), "Cannot create directory:\n");
    EXPECT_STREQ(ResString(IDS_AUTHENTIC_MARK), " -AV");
    // A number with no string gives an empty text and not a null pointer.
    EXPECT_STREQ(ResString(999), "");
    // The limit of 5 counts the terminator, which leaves four characters of the text.
    EXPECT_STREQ(load_res_string(IDS_TESTING, nullptr, 5).get(), "Test");
}

// Every text the program can show from its string table, each loaded once, whole, as
// the program loads it (256 characters at most; the longest, 416, has 130).
TEST(StringTable, EveryTextLoadsWhole) {
    struct Text {
        uint32_t id;
        const char* text;
    };
    // Numbers are written out, so renumbering a resource fails here even if its constant moves
    // along with it. The comparison is exact: line breaks, %s and %d places, and outer spaces such
    // as those in 415 and 530 all count.
    const Text texts[] = {
        {350, "An error was detected while creating the program group."},
        {390, "An error was detected while registering the file extension(s)."},
        {400, "System was out of memory, executable file was corrupt, or relocations were invalid."},
        {402, "File was not found."},
        {403, "Path was not found."},
        {405, "Attempt was made to dynamically link to a task, or there was a sharing or network-protection error."},
        {406, "Library required separate data segments for each task."},
        {408, "There was insufficient memory to start the application."},
        {410, "Windows version was incorrect."},
        {411, "Executable file was invalid. Either it was not a Windows application or there was an error in the "
              ".EXE image."},
        {412, "Application was designed for a different operating system."},
        {413, "Application was designed for MS-DOS 4.0."},
        {414, "Type of executable file was unknown."},
        {415, "Attempt was made to load a real-mode application (developed for an earlier version of Windows). "},
        {416, "Attempt was made to load a second instance of an executable file containing multiple data segments "
              "that were not marked read-only."},
        {419, "Attempt was made to load a compressed executable file. The file must be decompressed before it can "
              "be loaded."},
        {420, "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this application was "
              "corrupt."},
        {421, "Application requires Microsoft Windows 32-bit extensions."},
        {433, "Unknown Error."},
        {452, "Invalid Options!"},
        {454, "Cannot create directory:\n"},
        {461, "DDE disconnected."},
        {462, "A critical DDE error has occured."},
        {480, "Warning"},
        {490, "Extraction completed."},
        {491, "Extraction completed with %d warning(s)."},
        {492, "Test OK."},
        {493, "Test completed with %d warning(s)."},
        {501, "File '%s' already exists.\n\nWould you like to replace the existing file\n\nsize %s bytes modified on "
              "%s %s"},
        {502, "\n\nwith this one?\n\nsize %s bytes modified on %s %s"},
        {503, "Create '%s' directory?"},
        {504, "Do you want to exit?"},
        {505, "\nDo you want to run the following program?\n"},
        {506, "\nDo you want to create the following program group(s)?\n"},
        {507, "\nDo you want to register the following extension(s)?\n"},
        {511, "Extracted:"},
        {512, "Skipping:"},
        {514, "Testing..."},
        {515, "Tested:"},
        {530, " -AV"},
        {531, "Authentic files Verified!   # %s"},
        {532, "Authentic files Verified!   # %s\n%s"},
        {550, "Insert Disk #%d"},
        {551, "Insert Last Disk"},
        {570, "qvarcfile"},
        {571, "QVARC File"},
    };
    for (const Text& t : texts) EXPECT_EQ(std::string(ResString(t.id)), t.text) << t.id;
    // The start failures without a text of their own load empty, which shows "Unknown
    // Error." (433) instead.
    for (uint32_t code : {1u, 4u, 7u, 9u, 17u, 18u, 32u})
        EXPECT_EQ(std::string(ResString(IDS_START_FAILED_BASE + code)), "") << code;
}

}  // namespace
