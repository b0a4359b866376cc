// The buffered cursor that reads members: headers, names, extra fields and data that
// straddle the end of its buffer, data sizes around the buffer's and the direct reads'
// limits, requests of every size, members out of order, the end of the file, and
// several cursors (on several threads) reading one archive at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_cursor.h"
#include "extract/archive_session.h"
#include "engine/program_state.h"
#include "test_support.h"
#include "zip_builder.h"

namespace {

using test::ZipBuilder;
using test::ZipMember;
constexpr uint32_t kBuffer = ArchiveCursor::kBufferSize;

// Bytes that differ from place to place, so that a read from the wrong offset shows.
std::string pattern(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
    return s;
}

// Empty when got is want; else where they part (the data is too long to print).
std::string difference(const std::string& got, const std::string& want) {
    if (got == want) return "";
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return std::to_string(got.size()) + " bytes for " + std::to_string(want.size()) + ", apart from byte " +
           std::to_string(at);
}

// The member's data read through cursor in requests of at most chunk bytes.
std::string read_member(ArchiveCursor& cursor, const CentralEntry& entry, uint32_t chunk) {
    Fault opened = cursor.open_member(entry);
    EXPECT_FALSE(opened) << "ArchiveFault " << static_cast<int>(opened.archive_fault());
    std::string out;
    std::vector<char> buffer(chunk);
    for (uint64_t left = entry.compressed_size(); left != 0;) {
        uint32_t want = left < chunk ? static_cast<uint32_t>(left) : chunk;
        uint32_t got = 0;
        EXPECT_FALSE(cursor.read(buffer.data(), want, &got));
        if (got == 0) break;
        out.append(buffer.data(), got);
        left -= got;
    }
    return out;
}

class Cursor : public ::testing::Test {
protected:
    void TearDown() override { set_archive_session(nullptr); }
    ArchiveSession& open(const ZipBuilder& zip) {
        // Each archive a file of its own: Windows keeps an open file from being rewritten.
        std::string path = dir.file("cursor" + std::to_string(++archives) + ".zip");
        test::write_file(path, zip.build());
        session = std::make_unique<ArchiveSession>();
        set_archive_session(session.get());
        session->set_archive_name(path.c_str());
        open_session(*session);
        return *session;
    }
    // Every member in directory order, then backwards, in each request size.
    void expect_every_member_read(ArchiveSession& s, const ZipBuilder& zip, const char* what) {
        for (uint32_t chunk : {61440u, kBuffer, 8193u, 1000u, 7u}) {
            for (int backwards = 0; backwards < 2; ++backwards)
                for (uint32_t k = 0; k < s.entry_count(); ++k) {
                    uint32_t i = backwards ? s.entry_count() - 1 - k : k;
                    EXPECT_EQ(difference(read_member(s.cursor(), s.entries()[i], chunk), zip.members[i].data), "")
                        << what << ", member " << i << ", requests of " << chunk << (backwards ? ", backwards" : "");
                }
        }
    }
    test::TempDir dir;
    int archives = 0;
    std::unique_ptr<ArchiveSession> session;
};

// The second member's local header starts `before` bytes ahead of the end of the first
// buffer: the cut falls in its fixed fields, its name, its extra field or its data.
TEST_F(Cursor, HeaderNameExtraOrDataAcrossTheBufferEnd) {
    const std::string name = "second-member.txt";  // 17 bytes
    for (uint32_t before : {1u, 29u, 30u, 31u, 40u, 47u, 60u, 75u, 76u, 200u}) {
        ZipBuilder zip;
        zip.add("a", pattern(kBuffer - before - 31, 1));
        ZipMember& b = zip.add(name, pattern(3000, 2));
        b.local_extra = std::string("\x55\x54\x18\x00", 4) + pattern(24, 3);  // 28 bytes
        zip.add("c", pattern(100, 4));
        expect_every_member_read(open(zip), zip, ("header " + std::to_string(before) + " bytes before the end").c_str());
    }
}

// Data sizes around the limits of the buffer and of the direct reads, each followed by a
// small member; some with a local extra field longer than the header read a large
// member starts with.
TEST_F(Cursor, DataSizesAroundTheBufferAndTheDirectReads) {
    ZipBuilder zip;
    uint32_t seed = 10;
    for (uint32_t size : {0u, 1u, 8191u, 8192u, 8193u, kBuffer - 1, kBuffer, kBuffer + 1, 70000u, 200000u}) {
        ZipMember& m = zip.add("m" + std::to_string(size), pattern(size, seed++));
        if (size % 2 == 0) m.local_extra = std::string("\xAA\xAA\x28\x01", 4) + pattern(296, seed++);
        zip.add("after" + std::to_string(size), pattern(300, seed++));
    }
    expect_every_member_read(open(zip), zip, "sizes");
}

TEST_F(Cursor, ReadsEndAtTheEndOfTheFile) {
    ZipBuilder zip;
    zip.add("a.txt", pattern(500, 1));
    ArchiveSession& s = open(zip);
    char buffer[100];
    uint32_t got = 1;
    s.seek_to(s.file_size() - 5);
    EXPECT_FALSE(s.read_archive(buffer, sizeof buffer, &got));
    EXPECT_EQ(got, 5u);
    s.seek_to(s.file_size() - 5);
    Fault fault = s.read_archive_exact(buffer, sizeof buffer);
    EXPECT_EQ(fault.archive_fault(), ArchiveFault::PrematureEnd);
    s.seek_to(s.file_size() + 1000);
    EXPECT_FALSE(s.read_archive(buffer, sizeof buffer, &got));
    EXPECT_EQ(got, 0u);
}

// Cursors of their own read the archive independently of each other and of the
// reader's cursor, interleaved and on threads of their own.
TEST_F(Cursor, SeveralCursorsReadOneArchive) {
    ZipBuilder zip;
    for (uint32_t i = 0; i < 40; ++i) zip.add("f" + std::to_string(i), pattern(i * 997 % 50000, i));
    ArchiveSession& s = open(zip);
    ArchiveCursor other(s);
    uint32_t n = s.entry_count();
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_FALSE(s.open_member(s.entries()[i]));
        EXPECT_EQ(difference(read_member(other, s.entries()[n - 1 - i], 4000), zip.members[n - 1 - i].data), "");
        std::string data(s.entries()[i].compressed_size(), '\0');
        uint32_t got = 0;
        EXPECT_FALSE(s.read_archive(data.data(), static_cast<uint32_t>(data.size()), &got));
        EXPECT_EQ(difference(data, zip.members[i].data), "") << i;
    }
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            ArchiveCursor cursor(s);
            for (int round = 0; round < 3; ++round)
                for (uint32_t i = w; i < n; i += 2)
                    if (read_member(cursor, s.entries()[i], 5000 + w) != zip.members[i].data) ++wrong[w];
        });
    for (auto& t : workers) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
