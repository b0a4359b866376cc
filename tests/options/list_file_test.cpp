// List files: line reading (lengths, carriage returns, read-buffer boundaries, the empty
// line that ends the list), option lines, nesting, and the run's walk over the
// include and exclude values.
#include "options_fixture.h"

#include "engine/run_command.h"
#include "options/list_file.h"

namespace {

using test::OptionsTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

class ListFiles : public OptionsTest {
protected:
    test::TempDir dir_{true};
};

std::vector<std::string> read_lines(const std::string& name) {
    ListFileReader reader;
    EXPECT_TRUE(reader.open(name.c_str()));
    std::vector<std::string> lines;
    char line[kListLineSize];
    uint32_t n;
    while ((n = reader.read_list_line(line)) != 0) {
        EXPECT_EQ(n, std::strlen(line));
        lines.emplace_back(line, n);
    }
    return lines;
}

struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST_F(ListFiles, ReadsLinesAsTextMode) {
    const std::string long_line(300, 'x');
    const LineCase cases[] = {
        {"crlf and lf", "a.txt\r\nb.txt\nc.txt\r\n", {"a.txt", "b.txt", "c.txt"}},
        {"last line without line feed", "a\nb", {"a", "b"}},
        {"trailing blanks stay", "a.txt  \n", {"a.txt  "}},
        {"lone carriage return stays", "x\ry\nz\r", {"x\ry", "z\r"}},
        {"empty line ends", "a\nb\n\nc\n", {"a", "b"}},
        {"crlf empty line ends", "a\r\n\r\nc\r\n", {"a"}},
        {"long line cut to 250", long_line + "\nnext\n", {std::string(250, 'x'), "next"}},
        {"250 then cr lf", std::string(250, 'y') + "\r\nz\n", {std::string(250, 'y'), "z"}},
        {"empty file", "", {}},
    };
    for (const LineCase& c : cases) {
        test::write_file("list.lst", c.bytes);
        EXPECT_THAT(read_lines("list.lst"), ElementsAreArray(c.lines)) << c.what;
    }
}

TEST_F(ListFiles, EndOfFileIsReportedAgainOnEveryCall) {
    test::write_file("end.lst", "a\nlast");
    ListFileReader reader;
    ASSERT_TRUE(reader.open("end.lst"));
    char line[kListLineSize];
    EXPECT_EQ(reader.read_list_line(line), 1u);
    EXPECT_EQ(reader.read_list_line(line), 4u);
    EXPECT_STREQ(line, "last");
    EXPECT_EQ(reader.read_list_line(line), 0u);
    EXPECT_EQ(reader.read_list_line(line), 0u);
}

TEST_F(ListFiles, LinesAcrossReadBufferRefills) {
    // 400 lines of 12 bytes: lines straddle every 1,024-byte refill.
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 400; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "file%03d.txt", i);
        bytes += std::string(name) + "\n";
        expected.emplace_back(name);
    }
    test::write_file("many.lst", bytes);
    EXPECT_THAT(read_lines("many.lst"), ElementsAreArray(expected));

    // Exactly one full buffer: the next read returns nothing and ends the last line.
    std::string full = std::string(1019, 'a') + "\nbcde";
    ASSERT_EQ(full.size(), kListReadSize);
    test::write_file("full.lst", full);
    EXPECT_THAT(read_lines("full.lst"), ElementsAre(std::string(250, 'a'), "bcde"));
}

TEST_F(ListFiles, PlainLinesAreIncludesOrExcludesAndOptionsApply) {
    name_archive();
    test::write_file("in.lst", "  one.txt\n\t-OVERWRITE\n/TEST\n@not-nested\ndocs\\two.txt\n\nafter.txt\n");
    parse({"@in.lst"});
    EXPECT_THAT(includes(), ElementsAre("docs/two.txt", "@not-nested", "one.txt"));
    EXPECT_EQ(settings().Overwrite, OverwriteAlways);
    EXPECT_EQ(settings().command, CommandTest);

    test::write_file("ex.lst", "*.o\n*.obj\n");
    parse({"-EXCLUDE=@ex.lst"});
    EXPECT_THAT(excludes(), ElementsAre("*.obj", "*.o"));
    EXPECT_THAT(strings_of(settings().exclude_values.get()), ElementsAre("@ex.lst"));
}

TEST_F(ListFiles, ListCharacterAndFirstPlainLineNamesTheArchive) {
    test::write_file("in.lst", "archive\nb.txt\n");
    parse({"-LISTCHAR=#", "#in.lst", "@c.txt"});
    EXPECT_STREQ(session().given_name(), "archive.zip");
    EXPECT_THAT(includes(), ElementsAre("@c.txt", "b.txt"));
}

TEST_F(ListFiles, NestedListFileHasItsOwnReader) {
    name_archive();
    test::write_file("outer.lst", "first.txt\n-INCLUDE=@inner.lst\nlast.txt\n");
    test::write_file("inner.lst", "inner1.txt\ninner2.txt\n");
    parse({"@outer.lst"});
    EXPECT_THAT(includes(), ElementsAre("last.txt", "inner2.txt", "inner1.txt", "first.txt"));
}

// The password keeps its whole value, as one from the option list does, beyond the 31
// characters the prompt answers with, and outlives the line buffer and the list file.
TEST_F(ListFiles, PasswordFromAListFileOutlivesTheLineBufferWhole) {
    name_archive();
    const std::string long_password = "Forty-one characters and more: " + std::string(30, 'x') + "!";
    for (const std::string& password : {std::string("FromList"), long_password}) {
        test::write_file("pw.lst", "-PASSWORD=" + password + "\nnext-line-overwrites-the-buffer.txt\n");
        parse({"@pw.lst"});
        EXPECT_EQ(settings().Password, 1);
        EXPECT_EQ(settings().password_text, std::string(password));
    }
}

TEST_F(ListFiles, FailingOptionReportsTheSameNumberAsInTheList) {
    name_archive();
    test::write_file("bad.lst", "ok.txt\n  -MASK=X\n");
    EXPECT_EXIT(parse({"@bad.lst"}), ExitedWithCode(12), HasSubstr("[Unknown or illegal mask option -  MASK=X]"));
    test::write_file("amb.lst", "/D\n");
    EXPECT_EXIT(parse({"-I=@amb.lst"}), ExitedWithCode(4), HasSubstr("[Ambiguous option command specified -  D]"));
}

TEST_F(ListFiles, MissingAndSelfNamingListFilesEndWith41) {
    name_archive();
    EXPECT_EXIT(parse({"-EXCLUDE=@missing.lst"}), ExitedWithCode(41), HasSubstr("[Can't open list file:  missing.lst]"));
    test::write_file("self.lst", "-INCLUDE=@self.lst\n");
    EXPECT_EXIT(parse({"@self.lst"}), ExitedWithCode(41), HasSubstr("[Can't open list file:  self.lst]"));
}

// run_command turns the values into the lists; command 0 stops it before any run.
class RunCommandWalk : public ListFiles {
protected:
    void SetUp() override {
        ListFiles::SetUp();
        name_archive();
        settings().command = 0;
    }
};

TEST_F(RunCommandWalk, NoFileSpecSelectsEverything) {
    EXPECT_EQ(run_command(), 0);
    EXPECT_THAT(includes(), ElementsAre("*.*"));
    EXPECT_TRUE(excludes().empty());
}

TEST_F(RunCommandWalk, ValuesAndListFilesInTheOrderGiven) {
    test::write_file("in.lst", "b.txt\nc.txt\n");
    test::write_file("ex.lst", "*.o\n");
    for (const char* v : {"a.txt", "@in.lst", "d.txt"})
        settings().include_values = string_list_append(std::move(settings().include_values), v);
    for (const char* v : {"*.bak", "@ex.lst"})
        settings().exclude_values = string_list_append(std::move(settings().exclude_values), v);
    EXPECT_EQ(run_command(), 0);
    EXPECT_THAT(includes(), ElementsAre("a.txt", "b.txt", "c.txt", "d.txt"));
    EXPECT_THAT(excludes(), ElementsAre("*.o", "*.bak"));
}

// A list file read by the walk may replace the very list being walked (its first
// INCLUDE drops a stored list); the walk goes on over what it started with.
TEST_F(RunCommandWalk, ListFileThatReplacesTheWalkedList) {
    test::write_file("in.lst", "-INCLUDE=*.h\n-EXCLUDE=*.tmp\n");
    for (const char* v : {"@in.lst", "stored.txt"})
        settings().include_values = string_list_append(std::move(settings().include_values), v);
    EXPECT_EQ(run_command(), 0);
    EXPECT_THAT(includes(), ElementsAre("*.h", "stored.txt"));
    EXPECT_THAT(strings_of(settings().include_values.get()), ElementsAre("*.h"));
    EXPECT_THAT(excludes(), ElementsAre("*.tmp", "*.tmp"));
}

// The stored settings may make the option or the list character NUL (an empty "OptionChar"
// or "ListChar" value). The end of a string is still neither: an empty string or a line of
// blanks is a plain string, not an option or a list file read from the bytes behind its
// end (here a stale line, or the text after the terminator).
struct NulCharCase {
    const char* what;
    bool nul_option_char;
    std::vector<std::string> options;
    std::vector<std::string> includes;
};

class NulCharacters : public OptionsTest, public ::testing::WithParamInterface<NulCharCase> {
protected:
    test::TempDir dir_{true};
};

TEST_P(NulCharacters, EndOfAStringIsNoOptionOrListCharacter) {
    const NulCharCase& c = GetParam();
    name_archive();
    test::write_file("blank.lst", "abcOVERWRITE\n  \n");
    test::write_file("in.lst", "-OVERWRITE\nfrom-list.txt\n");
    (c.nul_option_char ? settings().option_char : settings().list_char) = '\0';
    std::vector<char*> list;
    for (const std::string& o : c.options) list.push_back(keep(o));
    list.push_back(nullptr);
    parse_option_list(list.data());
    EXPECT_EQ(settings().Overwrite, OverwriteAsk) << c.what;
    EXPECT_THAT(includes(), ElementsAreArray(c.includes)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NulCharacters,
    ::testing::Values(NulCharCase{"blank line after a longer one", true, {"@blank.lst"}, {"", "abcOVERWRITE"}},
                      NulCharCase{"empty string in the list", false, {std::string("\0in.lst", 7)}, {""}},
                      NulCharCase{"empty INCLUDE value", false, {std::string("-I=\0in.lst", 10)}, {""}}));

}  // namespace
