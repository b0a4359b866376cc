// The substitution of "%0" and "%1" in configured texts.
#include <gtest/gtest.h>

#include "actions/placeholder.h"

namespace {

TEST(ReplacePlaceholder, Cases) {
    struct Case {
        const char* text;
        const char* with;
        const char* what;
        const char* expected;
    };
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

}  // namespace
