// Selecting members by name: the wildcard matcher, the match name, and the include
// and exclude lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "options/spec_lists.h"

namespace {

using ::testing::ElementsAre;

struct MatchCase {
    std::string spec;
    std::string name;
    bool matches;
};

class Matcher : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matcher, Table) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(match_spec(c.spec.c_str(), c.name.c_str()), c.matches) << c.spec << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Matcher,
    ::testing::Values(
        // "*.*" matches every name; the "." also matches the end of a name.
        MatchCase{"*.*", "README", true}, MatchCase{"*.*", "a.b.c", true}, MatchCase{"*.*", "docs/file.txt", true},
        MatchCase{"*", "anything/at all.x", true}, MatchCase{"*", "", true},
        // No backtracking: the "*" stops at the first ".".
        MatchCase{"*.txt", "readme.txt", true}, MatchCase{"*.txt", "docs/readme.txt", true},
        MatchCase{"*.txt", "a.b.txt", false}, MatchCase{"*.txt", "v1.0/readme.txt", false},
        MatchCase{"*.", "readme", true}, MatchCase{"*.", "readme.txt", false}, MatchCase{"readme.", "readme", true},
        MatchCase{"a?c", "abc", true}, MatchCase{"a?c", "ac", false}, MatchCase{"ab?", "ab", true},
        MatchCase{"a?", "a.b", false}, MatchCase{"a?b", "a/b", false}, MatchCase{"a?b", "a.b", false},
        // Case: ignored for ASCII letters and through the low seven bits, but the "*"
        // stop test is exact.
        MatchCase{"README.TXT", "readme.txt", true}, MatchCase{"*T", "at", false}, MatchCase{"*t", "at", true},
        MatchCase{"\x41", "\xC1", true}, MatchCase{"\xE9t\xE9", "\x69T\x69", true},
        MatchCase{"abc", "abd", false}, MatchCase{"abc", "ab", false}, MatchCase{"ab", "abc", false},
        MatchCase{"docs/*.txt", "docs/a.txt", true}, MatchCase{"docs/*.txt", "src/a.txt", false},
        // The end of the file spec only matches the end of the name, and the name's
        // end is never passed (a high byte whose low seven bits are 0 is no terminator).
        MatchCase{"abc", "abc\x80", false}, MatchCase{"a\x80", "a", false}, MatchCase{"a\x80z", "a", false},
        MatchCase{"a\x80", "a\x80", true}));

TEST(MatchName, CutTo259BytesWithForwardSlashes) {
    char buffer[kMatchNameSize];
    EXPECT_STREQ(make_match_name(buffer, "docs\\a.txtGARBAGE", 10), "docs/a.txt");
    std::string long_name = std::string(259, 'a') + std::string(41, 'b');
    EXPECT_EQ(std::string(make_match_name(buffer, long_name.c_str(), 300)), std::string(259, 'a'));
    char text[] = "a\\b\\c";
    EXPECT_STREQ(slashes_forward(text), "a/b/c");
}

std::vector<std::string> texts(const SpecNode* node) {
    std::vector<std::string> out;
    for (; node; node = node->next.get()) out.emplace_back(node->text.get());
    return out;
}

TEST(SpecLists, AddAtHeadReverseAndClear) {
    SpecLists lists;
    add_include_spec(lists, "a\\1");
    add_include_spec(lists, "b");
    add_include_spec(lists, "c");
    add_exclude_spec(lists, "x\\y");
    EXPECT_EQ(lists.include_count, 3u);
    EXPECT_EQ(lists.exclude_count, 1u);
    EXPECT_THAT(texts(lists.include.get()), ElementsAre("c", "b", "a/1"));
    EXPECT_THAT(texts(lists.exclude.get()), ElementsAre("x/y"));
    reverse_include_list(lists);
    EXPECT_THAT(texts(lists.include.get()), ElementsAre("a/1", "b", "c"));
    clear_include_list(lists);
    EXPECT_EQ(lists.include, nullptr);
    EXPECT_EQ(lists.include_count, 0u);
    EXPECT_EQ(lists.exclude_count, 1u);
}

bool selected(const SpecLists& lists, const std::string& name) {
    return member_selected_by_name(lists, name.data(), static_cast<uint32_t>(name.size()));
}

TEST(SpecLists, ExcludeBeforeIncludeAndEmptyIncludeSelectsAll) {
    SpecLists lists;
    EXPECT_TRUE(selected(lists, "anything"));
    add_exclude_spec(lists, "*.exe");
    EXPECT_FALSE(selected(lists, "setup.exe"));
    EXPECT_TRUE(selected(lists, "readme.txt"));
    add_include_spec(lists, "*.txt");
    add_include_spec(lists, "docs\\*.*");
    EXPECT_TRUE(selected(lists, "readme.txt"));
    EXPECT_TRUE(selected(lists, "docs\\guide"));
    EXPECT_FALSE(selected(lists, "docs/run.exe"));
    EXPECT_FALSE(selected(lists, "src/main.c"));
    // Matched against the whole stored name, cut to its first 259 bytes.
    SpecLists cut;
    add_include_spec(cut, std::string(259, 'a').c_str());
    EXPECT_TRUE(selected(cut, std::string(259, 'a') + std::string(41, 'b')));
    EXPECT_FALSE(selected(cut, std::string(258, 'a') + "b"));
}

TEST(SpecLists, LongListReleasesWithoutRecursion) {
    SpecLists lists;
    for (int i = 0; i < 200000; ++i) add_exclude_spec(lists, "x");
    EXPECT_EQ(lists.exclude_count, 200000u);
    release_spec_lists(lists);
    EXPECT_EQ(lists.exclude_count, 0u);
}

}  // namespace
