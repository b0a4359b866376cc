// The settings record: its defaults, the fields reset_defaults leaves alone, clearing
// at the end of the program, the kept-attribute names and the string list.
#include <gtest/gtest.h>

#include <string>

#include "options/option_settings.h"

namespace {

// Checks the settings record through its life: construction gives the defaults, reset_defaults
// restores most fields but spares a few, and clear zeroes the fields, defaults included. The later
// tests cover the password buffer, the text for kept attributes, and the string list, which packs
// terminated strings one after another and ends with an extra zero byte. Each test builds its own
// record, so none depends on another.
TEST(OptionSettings, DefaultsAfterConstruction) {
    OptionSettings s;
    EXPECT_EQ(s.command, CommandExtract);
    EXPECT_EQ(s.Algorithm, 8);
    EXPECT_EQ(s.Comment, 0);
    EXPECT_EQ(s.Compression, 5);
    EXPECT_EQ(s.Attributes, 6);
    EXPECT_EQ(s.extract_mode, ExtractAll);
    EXPECT_EQ(s.Overwrite, OverwriteAsk);
    EXPECT_EQ(s.Mask, 0xFFFFFFFFu);
    EXPECT_EQ(s.Path, 1);
    EXPECT_EQ(s.SelectDate, 0u);
    EXPECT_EQ(s.SortExtract, 0);
    EXPECT_EQ(s.View, 67);
    EXPECT_EQ(s.extended, 1);
    EXPECT_EQ(s.Recurse, 0);
    EXPECT_EQ(s.Password, 0);
    EXPECT_EQ(s.option_char, '-');
    EXPECT_EQ(s.list_char, '@');
    EXPECT_EQ(s.alt_option_char, '/');
    EXPECT_EQ(s.password_text, nullptr);
    EXPECT_EQ(s.include_values, nullptr);
    EXPECT_EQ(s.print_device, nullptr);
    EXPECT_EQ(s.Spansize, 1457664);
    EXPECT_EQ(s.include_given, 0);
    EXPECT_EQ(s.exclude_given, 0);
}

// The spared fields get values that differ from their defaults, so an unwanted reset would show.
// Overwrite and include_values are the counterpart: they prove that the reset did run.
TEST(OptionSettings, ResetLeavesCountsFlagsAndAltCharAlone) {
    OptionSettings s;
    s.version_detail = 5;
    s.page_lines = 24;
    s.include_given = 1;
    s.exclude_given = 1;
    s.alt_option_char = '!';
    s.Overwrite = OverwriteAlways;
    s.include_values = string_list_append(nullptr, "*.txt");
    s.reset_defaults();
    EXPECT_EQ(s.version_detail, 5);
    EXPECT_EQ(s.page_lines, 24);
    EXPECT_EQ(s.include_given, 1);
    EXPECT_EQ(s.exclude_given, 1);
    EXPECT_EQ(s.alt_option_char, '!');
    EXPECT_EQ(s.Overwrite, OverwriteAsk);
    EXPECT_EQ(s.include_values, nullptr);
}

// Clearing is not resetting: option_char becomes zero instead of '-', and Mask becomes 0 instead
// of all ones. A cleared record needs reset_defaults before reuse, and alt_option_char set
// separately, since reset_defaults leaves that alone.
TEST(OptionSettings, ClearZeroesEverything) {
    OptionSettings s;
    s.include_given = 1;
    s.page_lines = 3;
    s.header_text.reset(new char[2]{'x', 0});
    s.clear();
    EXPECT_EQ(s.command, 0);
    EXPECT_EQ(s.Algorithm, 0);
    EXPECT_EQ(s.Compression, 0);
    EXPECT_EQ(s.Attributes, 0);
    EXPECT_EQ(s.Mask, 0u);
    EXPECT_EQ(s.Path, 0);
    EXPECT_EQ(s.View, 0);
    EXPECT_EQ(s.extended, 0);
    EXPECT_EQ(s.page_lines, 0);
    EXPECT_EQ(s.include_given, 0);
    EXPECT_EQ(s.option_char, '\0');
    EXPECT_EQ(s.list_char, '\0');
    EXPECT_EQ(s.alt_option_char, '\0');
    EXPECT_EQ(s.Spansize, 0);
    EXPECT_EQ(s.header_text, nullptr);
}

TEST(OptionSettings, StoredSettingsAreNotReadYet) {
    OptionSettings s;
    // A nonzero status means nothing was loaded, and the defaults must still be in place.
    EXPECT_NE(s.load_stored_settings(), 0);
    EXPECT_EQ(s.Overwrite, OverwriteAsk);
    EXPECT_EQ(s.include_values, nullptr);
}

TEST(OptionSettings, WritablePasswordFallsBackToOwnBuffer) {
    OptionSettings s;
    // With no password set, the call also points password_text at the record's own buffer, so
    // later readers see what is written there.
    char* p = s.writable_password();
    EXPECT_EQ(p, s.password_store);
    EXPECT_EQ(s.password_text, p);
    EXPECT_STREQ(p, "");
    char given[] = "secret";
    // The record only borrows this pointer; the array must outlive its use.
    s.password_text = given;
    EXPECT_EQ(s.writable_password(), given);
}

// Each set bit removes a name: 1 drops Read-Only, 2 Hidden and 4 System. Mask 5 is 1 + 4, which
// leaves Hidden.
TEST(KeptAttributes, NamesPerMask) {
    struct Case {
        uint32_t mask;
        const char* text;
    } cases[] = {
        {0, "Read-Only, Hidden, System"}, {1, "Hidden, System"}, {2, "Read-Only, System"},
        {3, "System"},  {4, "Read-Only, Hidden"}, {5, "Hidden"}, {6, "Read-Only"},
        {7, "None"}, {0xFFFFFFFFu, "None"},
    };
    OptionSettings s;
    for (const Case& c : cases) {
        char text[kKeptAttributesTextSize];
        EXPECT_STREQ(s.describe_kept_attributes(c.mask, text), c.text) << c.mask;
    }
}

TEST(StringList, AppendAndSize) {
    EXPECT_EQ(string_list_size(nullptr), 0u);
    StringList list = string_list_append(nullptr, "a");
    // The explicit length keeps the comparison going past the embedded zero bytes.
    EXPECT_EQ(std::string(list.get(), 3), std::string("a\0\0", 3));
    EXPECT_EQ(string_list_size(list.get()), 3u);
    // The old list is moved in, so only the returned one may be used afterwards.
    list = string_list_append(std::move(list), "b");
    EXPECT_EQ(std::string(list.get(), 5), std::string("a\0b\0\0", 5));
    EXPECT_EQ(string_list_size(list.get()), 5u);
    list = string_list_append(std::move(list), "");
    // An empty string ends the list: appending one adds nothing that a walk sees.
    std::string walked;
    string_list_walk(list.get(), [&](const char* s) { walked += s; walked += '|'; });
    EXPECT_EQ(walked, "a|b|");
    StringList copy = string_list_copy(list.get());
    EXPECT_EQ(string_list_size(copy.get()), string_list_size(list.get()));
}

}  // namespace
