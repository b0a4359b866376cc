// Archives spanned over removable disks, simulated: the drive reports itself removable,
// each "disk" is a file put in place when the front end is asked for it, and the label
// carries the disk number from its ninth character on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "extract/archive_session.h"
#include "archive/spanned_set.h"
#include "extract/front_end.h"
#include "engine/program_state.h"
#include "platform/volumes.h"
#include "engine/report.h"
#include "engine/startup.h"
#include "test_support.h"
#include "zip_builder.h"

namespace {

using test::put16;
using test::put32;

// Drive A: is removable; its label names the disk that is "in the drive". (letter may
// name another root: full paths here begin with "/", so "/" stands for the drive that a
// name without a drive letter lies on.)
struct FloppyDrive : fs::VolumeProvider {
    uint32_t drive_type(const char* root) override {
        return root && (root[0] == letter || root[0] == (letter | 0x20)) ? fs::kDriveRemovable : fs::kDriveFixed;
    }
    int volume_label(const char*, char* label, uint32_t capacity) override {
        if (disk == 0) return 1;  // unreadable label
        if (disk < 0) {
            if (capacity) label[0] = '\0';
            return 0;
        }
        std::snprintf(label, capacity, "QVDISK  %d", disk);
        return 0;
    }
    int set_volume_label(const char*, const char*) override { return 0; }
    int disk = 1;  // counted from 1; 0: label unreadable; negative: no label
    char letter = 'A';
};

// Puts the asked-for disk "in the drive": its file at the archive's path, its label.
class DiskSwapper : public FrontEnd {
public:
    DiskSwapper(FloppyDrive& drive, std::map<int, std::string> disks, std::string path)
        : drive_(drive), disks_(std::move(disks)), path_(std::move(path)) {}
    int ask_last_disk() override {
        asked.push_back("last");
        insert(static_cast<int>(disks_.size()));
        return kAnswerGoOn;
    }
    int ask_disk(int number) override {
        asked.push_back("disk " + std::to_string(number));
        int give = wrong_first && asked.size() == 2 ? number + 1 : number;
        insert(give);
        return kAnswerGoOn;
    }
    void insert(int number) {
        drive_.disk = number;
        test::write_file(path_, disks_.at(number));
    }
    std::vector<std::string> asked;
    bool wrong_first = false;

private:
    FloppyDrive& drive_;
    std::map<int, std::string> disks_;
    std::string path_;
};

struct Member {
    std::string name, data;
    uint16_t disk;
    uint32_t offset;
};

std::string local_header(const Member& m) {
    std::string out;
    put32(out, 0x04034B50);
    put16(out, 10);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put32(out, test::crc32_of(m.data));
    put32(out, static_cast<uint32_t>(m.data.size()));
    put32(out, static_cast<uint32_t>(m.data.size()));
    put16(out, static_cast<uint16_t>(m.name.size()));
    put16(out, 0);
    return out + m.name;
}

std::string central_header(const Member& m) {
    std::string out;
    put32(out, 0x02014B50);
    put16(out, 20);
    put16(out, 10);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put32(out, test::crc32_of(m.data));
    put32(out, static_cast<uint32_t>(m.data.size()));
    put32(out, static_cast<uint32_t>(m.data.size()));
    put16(out, static_cast<uint16_t>(m.name.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, m.disk);
    put16(out, 0);
    put32(out, 0x20);
    put32(out, m.offset);
    return out + m.name;
}

// Three disks: the marker and member a on disk 1, member b running from disk 1 onto
// disk 2 (its last carried bytes, counted from the end of its local header, name and
// data, continue there), and the directory with the end record on disk 3.
std::map<int, std::string> three_disks(const std::string& b_data, size_t carried = 10) {
    std::string d1("PK\x07\x08", 4), d2, d3;
    Member a{"a.txt", "first member", 0, 4};
    d1 += local_header(a) + a.data;
    Member b{"b.txt", b_data, 0, static_cast<uint32_t>(d1.size())};
    std::string b_all = local_header(b) + b.data;
    size_t split = b_all.size() - carried;
    d1 += b_all.substr(0, split);
    d2 += b_all.substr(split);
    Member c{"c.txt", "on the second disk", 1, static_cast<uint32_t>(d2.size())};
    d2 += local_header(c) + c.data;
    std::string directory = central_header(a) + central_header(b) + central_header(c);
    d3 += directory;
    put32(d3, 0x06054B50);
    put16(d3, 2);
    put16(d3, 2);
    put16(d3, 3);
    put16(d3, 3);
    put32(d3, static_cast<uint32_t>(directory.size()));
    put32(d3, 0);
    put16(d3, 0);
    return {{1, d1}, {2, d2}, {3, d3}};
}

class SpannedTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "simulated drives need the portable volume layer";
#endif
        std::filesystem::create_directory("A:");
        fs::fs_set_volume_provider(&drive);
    }
    void TearDown() override {
        fs::fs_set_volume_provider(nullptr);
        set_front_end(nullptr);
        set_archive_session(nullptr);
    }
    // The member's data in one read, or in reads of at most piece bytes.
    std::string read_member(ArchiveSession& s, uint32_t i, uint32_t piece = 0) {
        const CentralEntry& e = s.entries()[i];
        end_on_fault(s.open_member(e));
        uint32_t size = static_cast<uint32_t>(e.compressed_size());
        std::string out(size, '\0');
        uint32_t got = 0;
        uint32_t n = 0;
        do {
            uint32_t want = piece == 0 || size - got < piece ? size - got : piece;
            n = test::read_archive(s, out.data() + got, want);
            got += n;
        } while (piece != 0 && n != 0 && got < size);
        out.resize(got);
        return out;
    }
    // Opens the set with its first disk in the drive; swapper answers the prompts.
    void open_from_first_disk(ArchiveSession& s, DiskSwapper& swapper, const char* name) {
        swapper.insert(1);
        set_front_end(&swapper);
        set_archive_session(&s);
        s.set_archive_name(name);
        open_session(s);
    }
    test::TempDir dir{true};
    FloppyDrive drive;
};

TEST_F(SpannedTest, FirstVolumeAsksForTheLastDiskThenForEachMembersDisk) {
    auto disks = three_disks("second member, continued");
    DiskSwapper swapper(drive, disks, "A:/set.zip");
    ArchiveSession s;
    open_from_first_disk(s, swapper, "A:\\set.zip");
    EXPECT_TRUE(s.spanned());
    ASSERT_EQ(s.entry_count(), 3u);
    EXPECT_EQ(read_member(s, 0), "first member");
    // One read returns the bytes of both disks, after the prompt for the next one.
    EXPECT_EQ(read_member(s, 1), "second member, continued");
    EXPECT_EQ(read_member(s, 2), "on the second disk");
    EXPECT_THAT(swapper.asked, ::testing::ElementsAre("last", "disk 1", "disk 2"));
}

// The drive is that of the archive's full path when its name has no drive letter (a
// name relative to the current folder on the removable drive): the set is recognised,
// the last disk asked for, and each disk checked by its label.
TEST_F(SpannedTest, NameWithoutADriveLetterIsOnTheDriveOfItsFullPath) {
    struct Case {
        const char* name;
        char drive;
    } cases[] = {{"A:/set.zip", 'A'}, {"set.zip", '/'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive.letter = c.drive;
        DiskSwapper swapper(drive, three_disks("second member, continued"), c.name);
        swapper.wrong_first = true;  // disk 2 comes when disk 1 is asked for first
        ArchiveSession s;
        open_from_first_disk(s, swapper, c.name);
        EXPECT_TRUE(s.spanned());
        ASSERT_EQ(s.entry_count(), 3u);
        EXPECT_EQ(read_member(s, 0), "first member");
        EXPECT_EQ(read_member(s, 1), "second member, continued");
        EXPECT_THAT(swapper.asked, ::testing::ElementsAre("last", "disk 1", "disk 1", "disk 2"));
        set_archive_session(nullptr);
    }
}

// Small reads use up the bytes buffered from the first disk, then go on at the start of
// the second; the next member, on the second disk, is read from that disk's bytes.
TEST_F(SpannedTest, BufferedBytesRunOutAtTheVolumeEndThenTheNextVolumeIsRead) {
    auto disks = three_disks("second member, continued onto the next disk");
    DiskSwapper swapper(drive, disks, "A:/set.zip");
    ArchiveSession s;
    open_from_first_disk(s, swapper, "A:/set.zip");
    EXPECT_EQ(read_member(s, 1, 4), "second member, continued onto the next disk");
    EXPECT_EQ(read_member(s, 2), "on the second disk");
    EXPECT_THAT(swapper.asked, ::testing::ElementsAre("last", "disk 1", "disk 2"));
}

// Member b's local header, name and data are cut by the end of the first disk at every
// kind of place: inside the data, where the data starts, inside the name, where the
// name starts, inside the fixed header.
TEST_F(SpannedTest, MemberCutAtAnyPlaceOfItsHeaderContinuesOnTheNextDisk) {
    const std::string data = "second member, continued";
    const size_t name = 5;  // "b.txt"
    struct Case {
        const char* where;
        size_t carried;
    } cases[] = {
        {"inside the data", 10},
        {"where the data starts", data.size()},
        {"inside the name", data.size() + 2},
        {"where the name starts", data.size() + name},
        {"inside the local header", data.size() + name + 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto disks = three_disks(data, c.carried);
        DiskSwapper swapper(drive, disks, "A:/set.zip");
        ArchiveSession s;
        open_from_first_disk(s, swapper, "A:/set.zip");
        ASSERT_EQ(s.entry_count(), 3u);
        EXPECT_EQ(read_member(s, 0), "first member");
        EXPECT_EQ(read_member(s, 1), data);
        EXPECT_EQ(read_member(s, 2), "on the second disk");
        EXPECT_THAT(swapper.asked, ::testing::ElementsAre("last", "disk 1", "disk 2"));
        set_archive_session(nullptr);
    }
}

// A comment whose recorded length runs past the end of the last disk: the bytes present
// are the comment, and no disk is asked for on the way.
TEST_F(SpannedTest, CommentCutShortByTheLastDisksEndAsksForNoDisk) {
    auto disks = three_disks("second member, continued");
    std::string& last = disks[3];
    last[last.size() - 2] = 40;  // the comment length: 40, of which 6 bytes are present
    last += "cut sh";
    DiskSwapper swapper(drive, disks, "A:/set.zip");
    ArchiveSession s;
    open_from_first_disk(s, swapper, "A:/set.zip");
    ASSERT_EQ(s.entry_count(), 3u);
    EXPECT_EQ(std::string(s.archive_comment(), s.archive_comment_length()), "cut sh");
    EXPECT_THAT(swapper.asked, ::testing::ElementsAre("last"));
    EXPECT_EQ(read_member(s, 0), "first member");
    EXPECT_THAT(swapper.asked, ::testing::ElementsAre("last", "disk 1"));
}

TEST_F(SpannedTest, WrongDiskIsAskedForAgain) {
    auto disks = three_disks("second member, continued");
    DiskSwapper swapper(drive, disks, "A:/set.zip");
    swapper.insert(3);  // starting from the last disk: no question for it
    set_front_end(&swapper);
    ArchiveSession s;
    set_archive_session(&s);
    s.set_archive_name("A:/set.zip");
    open_session(s);
    EXPECT_TRUE(swapper.asked.empty());
    swapper.wrong_first = true;
    swapper.asked.push_back("start");
    EXPECT_EQ(read_member(s, 0), "first member");
    EXPECT_THAT(swapper.asked, ::testing::ElementsAre("start", "disk 1", "disk 1"));
}

// A front end with nobody to change the disk (qvsfx-cli without a terminal, the silent
// self-extractor) answers the disk question with "go on"; while the drive holds another
// disk the question would come for ever. Asked again for the same disk, it abandons.
TEST_F(SpannedTest, NobodyToChangeTheDiskEndsAsAbortedRatherThanAskingForEver) {
    auto disks = three_disks("x");
    test::write_file("A:/set.zip", disks[3]);
    drive.disk = 3;
    EXPECT_EXIT(
        {
            test::install_stderr_display();
            static FrontEnd nobody;
            set_front_end(&nobody);
            ArchiveSession s;
            set_archive_session(&s);
            s.set_archive_name("A:/set.zip");
            open_session(s);
            read_member(s, 0);  // on disk 1, which never comes
        },
        ::testing::ExitedWithCode(43), ::testing::HasSubstr("[Aborted file extract ]"));
}

// A reader without a host takes every disk as inserted: the label is not asked again.
TEST_F(SpannedTest, ReaderWithoutAHostTakesTheDiskInTheDrive) {
    auto disks = three_disks("x");
    test::write_file("A:/set.zip", disks[3]);
    drive.disk = 3;
    ZipReader reader;
    reader.set_archive_name("A:/set.zip");
    ASSERT_FALSE(reader.open_archive());
    ASSERT_FALSE(reader.read_end_record());
    ASSERT_TRUE(reader.spanned());
    // Member a's header is looked for on the disk in the drive, the last one.
    Fault fault = reader.open_member(reader.entries()[0]);
    EXPECT_EQ(fault.archive_fault(), ArchiveFault::LocalHeaderCorrupt);
    EXPECT_EQ(reader.current_disk(), 0u);
}

TEST_F(SpannedTest, AbandonedPromptIsAbortedFileExtract) {
    struct Refuser : FrontEnd {
        int ask_last_disk() override { return kAnswerAbandon; }
    };
    auto disks = three_disks("x");
    test::write_file("A:/set.zip", disks[1]);
    EXPECT_EXIT(
        {
            test::install_stderr_display();
            Refuser refuser;
            set_front_end(&refuser);
            ArchiveSession s;
            set_archive_session(&s);
            s.set_archive_name("A:/set.zip");
            open_session(s);
        },
        ::testing::ExitedWithCode(43), ::testing::HasSubstr("[Aborted file extract ]"));
}

TEST_F(SpannedTest, SetOnAFixedDiskIsNotSpanned) {
    auto disks = three_disks("x");
    std::filesystem::create_directory("C:");
    test::write_file("C:/set.zip", disks[3]);
    ArchiveSession s;
    set_archive_session(&s);
    s.set_archive_name("C:/set.zip");
    open_session(s);
    EXPECT_FALSE(s.spanned());
    EXPECT_EXIT(read_member(s, 0), ::testing::ExitedWithCode(125), "");
}

// The directory's part on the second disk is exactly one whole block (65,368 bytes,
// ending on a header boundary): the reader goes on to the third disk for the rest
// instead of reading past the second one's end.
TEST_F(SpannedTest, DirectoryPartOfExactlyOneBlockContinuesOnTheNextDisk) {
    std::string d1("PK\x07\x08", 4), d2, d3;
    Member a{"a.txt", "first member", 0, 4};
    d1 += local_header(a) + a.data;
    // Every entry names member a's header; only the directory is read here.
    auto header_named = [&](size_t length, size_t i) {
        Member m = a;
        m.name = std::to_string(i) + std::string(length - std::to_string(i).size(), 'n');
        return central_header(m);
    };
    d2 = central_header(a);
    size_t count = 1;
    while (d2.size() + 2 * 246 <= 65368) d2 += header_named(200, count++);
    d2 += header_named(65368 - d2.size() - 46, count++);
    ASSERT_EQ(d2.size(), 65368u);
    for (int i = 0; i < 3; ++i) d3 += header_named(20, count++);
    uint32_t directory_size = static_cast<uint32_t>(d2.size() + d3.size());
    put32(d3, 0x06054B50);
    put16(d3, 2);
    put16(d3, 1);
    put16(d3, static_cast<uint16_t>(count));
    put16(d3, static_cast<uint16_t>(count));
    put32(d3, directory_size);
    put32(d3, 0);
    put16(d3, 0);
    DiskSwapper swapper(drive, {{1, d1}, {2, d2}, {3, d3}}, "A:/set.zip");
    ArchiveSession s;
    open_from_first_disk(s, swapper, "A:/set.zip");
    ASSERT_EQ(s.entry_count(), count);
    std::string last = std::to_string(count - 1);
    EXPECT_EQ(std::string(s.entries()[count - 1].name(), last.size()), last);
    EXPECT_THAT(swapper.asked, ::testing::ElementsAre("last", "disk 2", "disk 3"));
}

TEST(LabelNumbers, FromTheNinthCharacterOn) {
    EXPECT_EQ(label_number("PKBACK# 002"), 2);
    EXPECT_EQ(label_number("QVDISK  12X"), 12);
    EXPECT_EQ(label_number("SHORT"), 0);
    EXPECT_EQ(label_number("EIGHTCHR"), 0);
    EXPECT_EQ(label_number("EIGHTCHRABC"), 0);
}

}  // namespace
