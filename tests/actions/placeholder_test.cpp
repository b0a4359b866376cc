// The substitution of "%0" and "%1" in configured texts.
#include <gtest/gtest.h>

#include "actions/placeholder.h"

namespace {

// Replacement of a single placeholder: each occurrence is replaced, and an empty replacement
// removes it, which leaves "app.exe" with an empty pair of quotes and a trailing space.
TEST(ReplacePlaceholder, Cases) {
    struct Case {
        const char* text;
        const char* with;
        const char* what;
        const char* expected;
    };
    // In "%%0" the first "%" starts no match and must stay, while the search goes on at the next
    // character and finds "%0".
    const Case cases[] = {
        {"%0%0", "ab", "%0", "abab"},
        {"%%0", "ab", "%0", "%ab"},
        {"no placeholder", "ab", "%0", "no placeholder"},
        {"cmd1 %0x", "C:\\PROGRA~1\\APP\\", "%0", "cmd1 C:\\PROGRA~1\\APP\\x"},
        {"notepad.exe %1", "^.txt", "%1", "notepad.exe ^.txt"},
        {"app.exe \"%1\" %1", "", "%1", "app.exe \"\" "},
        {"aaa", "b", "aa", "ba"},  // counted overlapping, replaced left to right
        {"", "x", "%0", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(replace_placeholder(c.text, c.with, c.what).get(), c.expected) << c.text;
}

TEST(ReplacePlaceholders, OnePassForTwoPlaceholders) {
    // "%0" with the destination and "%1" with the file's text: neither replacement is
    // searched again.
    struct Case {
        const char* text;
        const char* destination;
        const char* file;
        const char* expected;
    };
    // Two separate passes would fail the first row: the "%1" inside the destination would be
    // removed as well, giving "C:\AB\app.exe ". In "%%10" the removed "%1" leaves "%0", which must
    // not be taken for a placeholder.
    const Case cases[] = {
        {"%0app.exe %1", "C:\\A%1B\\", "", "C:\\A%1B\\app.exe "},
        {"%0view.exe %1", "C:\\A%1B\\", "^.txt", "C:\\A%1B\\view.exe ^.txt"},
        {"%1 %0", "%0", "%1", "%1 %0"},
        {"%%10", "D", "", "%0"},
        {"%0%0%1%1", "ab", "c", "ababcc"},
        {"none", "ab", "c", "none"},
        {"", "ab", "c", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(replace_placeholders(c.text, c.destination, "%0", c.file, "%1").get(), c.expected) << c.text;
}

}  // namespace
