// Deflated members through the whole extraction run, and the members that 7-Zip writes
// with -mm=Deflate64 (method 9): decoded alone, by the run, and by qvsfx-cli.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "extract_harness.h"
#include "inflate_test_support.h"
#include "reference_inflate.h"

namespace {

using ::testing::ElementsAre;

std::string sq(const std::string& s) { return "'" + s + "'"; }

// The content of the committed method-9 fixture (data/deflate64.zip, made by 7-Zip from
// these two files): a text repeated 40,000 bytes later, so that the repeat is one long
// match reaching back beyond 32 KiB, and a mixed file with a long run.
std::vector<std::pair<std::string, std::string>> fixture_files() {
    std::string far = test::text_like(40000, 51);
    return {{"far-repeat.txt", far + far},
            {"mixed.bin", test::text_like(20000, 52) + std::string(70000, 'z') + test::random_bytes(3000, 53)}};
}

void write_files(const test::TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& f : files) test::write_file(dir.file(f.first), f.second);
}

std::string content_of(const std::vector<std::pair<std::string, std::string>>& files, const std::string& name) {
    for (const auto& f : files)
        if (f.first == name) return f.second;
    return "(no such file)";
}

// Each member alone: method 9, the file's bytes, exactly the reference's calls; returns
// the largest length and distance seen.
test::ReferenceStats decode_members(const std::vector<test::ArchiveMember>& members,
                                    const std::vector<std::pair<std::string, std::string>>& files) {
    test::ReferenceStats stats;
    for (const test::ArchiveMember& m : members) {
        if (m.size == 0 && m.method == 0) continue;  // 7-Zip stores empty files
        EXPECT_EQ(m.method, 9) << m.name;
        test::Decoded d = test::decode(inflate_member, m.packed, false);
        EXPECT_EQ(d.result, 0) << m.name;
        EXPECT_TRUE(d.output == content_of(files, m.name)) << m.name;
        test::RunBuffers run;
        test::RecordingIo io(m.packed);
        EXPECT_EQ(test::reference_inflate_member(io, false, run.buffers(), stats), 0) << m.name;
        EXPECT_TRUE(io.calls == d.calls) << m.name;
    }
    return stats;
}

TEST(Deflate64, CommittedSevenZipMembersDecodeAloneAndInTheRun) {
    const std::string archive = test::test_data_dir() + "/data/deflate64.zip";
    const auto files = fixture_files();
    auto members = test::read_archive_members(archive);
    ASSERT_EQ(members.size(), files.size());
    test::ReferenceStats stats = decode_members(members, files);
    EXPECT_GT(stats.farthest_distance, 32768u);
    test::RunResult r = test::run_engine(archive, {"-test"});
    EXPECT_EQ(r.good_count, 2);
    EXPECT_TRUE(r.warnings().empty());
}

TEST(Deflate64, SevenZipArchivesOfLargeAndMixedDataExtractExactly) {
    if (!test::have_tool("7z")) GTEST_SKIP() << "needs 7z";
    test::TempDir dir;
    auto files = fixture_files();
    std::string block = test::random_bytes(50000, 61);
    files.push_back({"wide.bin", block + test::text_like(200000, 62) + block + std::string(300000, '\0') + block});
    files.push_back({"text.txt", test::text_like(500000, 63)});
    files.push_back({"empty.txt", ""});
    test::TempDir src;
    write_files(src, files);
    for (const char* level : {"-mx=5", "-mx=9"}) {
        std::string zip = dir.file(std::string("d64") + level + ".zip");
        ASSERT_EQ(test::run_shell("cd " + sq(src.path()) + " && 7z a -tzip -mm=Deflate64 " + level + " " + sq(zip) +
                                  " . >/dev/null"),
                  0);
        auto members = test::read_archive_members(zip);
        ASSERT_EQ(members.size(), files.size());
        // 7-Zip's method 9 reaches 64 KiB back, but keeps its lengths to 257 bytes: the
        // longer ones are tested with streams made by the tests themselves.
        test::ReferenceStats stats = decode_members(members, files);
        EXPECT_GT(stats.farthest_distance, 32768u) << level;
        test::RunResult r = test::run_engine(zip, {"-test"});
        EXPECT_EQ(r.good_count, static_cast<int>(files.size())) << level;
        EXPECT_TRUE(r.warnings().empty()) << level;
        // The console extractor writes the same files.
        const char* cli = std::getenv("QVSFX_CLI");
        ASSERT_NE(cli, nullptr);
        test::TempDir out;
        ASSERT_EQ(test::run_shell(sq(cli) + " --dest=" + sq(out.path()) + " " + sq(zip) + " >/dev/null"), 0) << level;
        for (const auto& f : files) EXPECT_TRUE(test::read_file(out.file(f.first)) == f.second) << f.first;
    }
    // QVSFX_REGENERATE_FIXTURES=1 remakes the committed fixture with this machine's 7z.
    if (std::getenv("QVSFX_REGENERATE_FIXTURES")) {
        test::TempDir only;
        write_files(only, fixture_files());
        std::string fixture = test::test_data_dir() + "/data/deflate64.zip";
        ASSERT_EQ(test::run_shell("rm -f " + sq(fixture) + " && cd " + sq(only.path()) +
                                  " && 7z a -tzip -mm=Deflate64 " + sq(fixture) + " far-repeat.txt mixed.bin >/dev/null"),
                  0);
    }
}

TEST(InflateRun, DeflatedMembersOfEveryKindPassTheirCrcCheck) {
    struct Kind {
        const char* name;
        std::string data;
        int level, strategy;
    };
    const std::vector<Kind> kinds = {
        {"text.txt", test::text_like(200000, 71), 9, 0},   {"random.bin", test::random_bytes(100000, 72), 6, 0},
        {"zeros.bin", std::string(150000, '\0'), 1, 3},    {"fixed.txt", test::text_like(30000, 73), 6, 4},
        {"huffman.txt", test::text_like(30000, 74), 6, 2}, {"empty.txt", "", 6, 0},
        {"byte.txt", "x", 9, 0},
    };
    test::ZipBuilder zip;
    for (const Kind& k : kinds) {
        test::ZipMember& m = zip.add(k.name, test::zlib_deflate(k.data, k.level, k.strategy));
        m.method = 8;
        m.uncompressed_size = static_cast<uint32_t>(k.data.size());
        m.crc = test::crc32_of(k.data);
        m.crc_set = true;
    }
    test::TempDir dir(true);
    test::write_file(dir.file("kinds.zip"), zip.build());
    test::RunResult r = test::run_engine(dir.file("kinds.zip"), {"-test"});
    EXPECT_EQ(r.good_count, static_cast<int>(kinds.size()));
    EXPECT_TRUE(r.warnings().empty());
    r = test::run_engine(dir.file("kinds.zip"), {"-overwrite"}, nullptr, dir.file("out"));
    EXPECT_EQ(r.good_count, static_cast<int>(kinds.size()));
    for (const Kind& k : kinds) EXPECT_TRUE(test::read_file(dir.file(std::string("out/") + k.name)) == k.data) << k.name;
}

TEST(InflateRun, AMatchBeforeTheFirstMembersStartCopiesTheClearedWindow) {
    // Length 3 at distance 5 as the member's first code: the run's window is cleared
    // when the run obtains it, so the three bytes are zeros, never memory left over.
    test::BitWriter w;
    std::string packed = w.block_header(true, 1).fixed(257).fixed_distance(4).bits(0, 1).fixed(256).str();
    test::ZipBuilder zip;
    test::ZipMember& m = zip.add("zeros.bin", packed);
    m.method = 8;
    m.uncompressed_size = 3;
    m.crc = test::crc32_of(std::string(3, '\0'));
    m.crc_set = true;
    test::TempDir dir(true);
    test::write_file(dir.file("early.zip"), zip.build());
    test::RunResult r = test::run_engine(dir.file("early.zip"), {"-test"});
    EXPECT_EQ(r.good_count, 1);
    EXPECT_TRUE(r.warnings().empty());
}

TEST(InflateRun, DamagedMembersRaiseTheDecodersWarningWithTheirName) {
    const std::string data = test::text_like(100000, 81);
    const std::string good = test::zlib_deflate(data, 6);
    const std::string fixed = test::zlib_deflate(data, 6, 4);  // fixed codes only
    test::ZipBuilder zip;
    auto add = [&](const char* name, const std::string& packed) {
        test::ZipMember& m = zip.add(name, packed);
        m.method = 8;
        m.uncompressed_size = static_cast<uint32_t>(data.size());
        m.crc = test::crc32_of(data);
        m.crc_set = true;
    };
    // Cut short in a fixed-code block, the 0xFF bytes read in place of data decode as
    // literals until the count of reads past the end stops the member.
    add("cut.txt", fixed.substr(0, fixed.size() / 2));
    add("type3.txt", std::string("\x07", 1) + good);            // final block of type 3
    add("nlen.txt", std::string("\x01\x05\x00\x05\x00", 5));  // NLEN not the complement of LEN
    add("good.txt", good);
    test::TempDir dir(true);
    test::write_file(dir.file("damaged.zip"), zip.build());
    test::RunResult r = test::run_engine(dir.file("damaged.zip"), {"-test"});
    EXPECT_EQ(r.good_count, 1);
    EXPECT_THAT(r.warnings(), ElementsAre("Unexpected end of compressed data cut.txt",
                                          "has bad compression block type type3.txt", "has bad table nlen.txt"));
}

}  // namespace
