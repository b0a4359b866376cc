// The output names of a run: exact duplicates, other names of the same file, folders
// shared between records, and names whose hashes are equal (all of them, with 0 bits).
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/paths.h"
#include "extract/output_names.h"
#include "platform/fs.h"

namespace {

class OutputNamesTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(OutputNamesTest, TellsFreeSameAndDifferentNames) {
    OutputNames names(GetParam());
    const char* made[] = {"out/a/one.txt", "out/a/two.txt", "out/b/one.txt", "top.txt", "out/a/three.txt"};
    for (const char* path : made) {
        EXPECT_EQ(names.use_of(path), NameUse::Free) << path;
        ASSERT_TRUE(names.remember(path));
    }
    for (const char* path : made) EXPECT_EQ(names.use_of(path), NameUse::Same) << path;
    for (const char* path : {"out/a/one.tx", "out/a/one.txt2", "out/one.txt", "out/c/one.txt", "top", "a/one.txt"})
        EXPECT_EQ(names.use_of(path), NameUse::Free) << path;
    // The first name under a key keeps it; remembering it again changes nothing.
    ASSERT_TRUE(names.remember("out/a/one.txt"));
    EXPECT_EQ(names.use_of("out/a/one.txt"), NameUse::Same);
    // Another spelling of one file: its key says so (case, on Windows).
    char key[64], other_key[64];
    fs::fs_name_key(key, sizeof key, "out/a/One.TXT");
    fs::fs_name_key(other_key, sizeof other_key, "out/a/one.txt");
    NameUse upper = std::string(key) == other_key ? NameUse::Different : NameUse::Free;
    EXPECT_EQ(names.use_of("out/a/One.TXT"), upper);
}

TEST_P(OutputNamesTest, KeepsEveryNameAcrossGrowthAndChunks) {
    OutputNames names(GetParam());
    // With every hash equal each look-up walks all names: fewer of them then.
    int count = GetParam() == 0 ? 300 : 20000;
    auto path_of = [](int i) {
        return "dest/folder" + std::to_string(i % 7) + "/" + std::string(i % 50, 'x') + std::to_string(i) + ".bin";
    };
    for (int i = 0; i < count; ++i) ASSERT_TRUE(names.remember(path_of(i).c_str()));
    for (int i = 0; i < count; ++i) ASSERT_EQ(names.use_of(path_of(i).c_str()), NameUse::Same) << i;
    EXPECT_EQ(names.use_of(path_of(count).c_str()), NameUse::Free);
    EXPECT_EQ(names.use_of("dest/folder1/x.bin"), NameUse::Free);
}

INSTANTIATE_TEST_SUITE_P(HashBits, OutputNamesTest, ::testing::Values(32u, 0u));

// The components that name no folder of their own go; what names something stays.
TEST(DropEmptyComponents, LeavesTheFileTheSystemOpens) {
    const std::pair<const char*, const char*> cases[] = {
        {"d//x.txt", "d/x.txt"}, {"./a", "a"},   {"a/./b/", "a/b/"}, {".//./x", "x"}, {"./", "./"},
        {"a/.", "a/."},          {"a", "a"},     {"a/", "a/"},       {".x/y.", ".x/y."}, {"a//", "a/"},
    };
    for (const auto& [name, expected] : cases) {
        char text[kPathMax];
        join_path(text, name, "");
        drop_empty_components(text);
        EXPECT_STREQ(text, expected) << name;
    }
}

}  // namespace
