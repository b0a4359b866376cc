// Members on worker threads: which runs keep to one thread, and the order of what a run
// shows and asks (the same with any count of threads).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/paths.h"
#include "engine/program_state.h"
#include "engine/run_command.h"
#include "extract/archive_session.h"
#include "extract/extract_run.h"
#include "extract/member_pipeline.h"
#include "extract/run_host.h"
#include "extract_harness.h"
#include "platform/threads.h"

namespace {

using ::testing::ElementsAre;
using test::ZipBuilder;
using test::ZipMember;

class SilentHost final : public RunHost {
public:
    void warning(WarningCode, const char*) override {}
    void event(ProgressEvent, const char*) override {}
    void console_print(const char*) override {}
    void console_data(const uint8_t*, size_t) override {}
    void progress_echo(uint64_t, uint64_t) override {}
    void show_authentic(const char*, const char*, const char*) override {}
};

class MemberThreadsTest : public ::testing::Test {
protected:
    void TearDown() override { set_member_threads(0); }
    std::string archive(const ZipBuilder& zip) {
        test::write_file(dir.file("a.zip"), zip.build());
        return dir.file("a.zip");
    }
    test::TempDir dir{true};
};

// The choice, in one table: the run's own thread whenever members cannot be decoded out
// of the user's sight, else the count asked for (at most 16), else one per processor.
TEST_F(MemberThreadsTest, OneThreadWhereTheRunMustAskOrWriteOneStream) {
    ZipBuilder plain;
    plain.add("a.txt", "alpha");
    plain.add("b.txt", "beta");
    ZipBuilder locked = plain;
    locked.members[1].flags = 1;
    ZipBuilder single;
    single.add("a.txt", "alpha");
    std::filesystem::create_directories(dir.file("full"));
    test::write_file(dir.file("full/x"), "x");
    std::filesystem::create_directories(dir.file("empty"));

    struct Case {
        const char* what;
        const ZipBuilder* zip;
        uint32_t asked;
        const char* destination;
        void (*adjust)(OptionSettings&);
        uint32_t expected;  // 0: one per processor, at most 16
    };
    auto none = [](OptionSettings&) {};
    const Case cases[] = {
        {"asked for 4", &plain, 4, "empty/", none, 4},
        {"asked for more than 16", &plain, 99, "empty/", none, 16},
        {"asked for one", &plain, 1, "empty/", none, 1},
        {"by processors", &plain, 0, "empty/", none, 0},
        {"one member", &single, 4, "empty/", none, 1},
        {"test", &plain, 4, "full/", [](OptionSettings& o) { o.command = CommandTest; }, 4},
        {"print", &plain, 4, "empty/", [](OptionSettings& o) { o.command = CommandPrint; }, 1},
        {"console", &plain, 4, "empty/", [](OptionSettings& o) { o.command = CommandConsole; }, 1},
        {"freshen", &plain, 4, "empty/", [](OptionSettings& o) { o.extract_mode = ExtractFreshen; }, 1},
        {"update", &plain, 4, "empty/", [](OptionSettings& o) { o.extract_mode = ExtractUpdate; }, 1},
        {"ask, files in the destination", &plain, 4, "full/", none, 1},
        {"ask, nothing in the destination", &plain, 4, "empty/", none, 4},
        {"ask, no destination yet", &plain, 4, "missing/", none, 4},
        {"always, files in the destination", &plain, 4, "full/",
         [](OptionSettings& o) { o.Overwrite = OverwriteAlways; }, 4},
        {"never, files in the destination", &plain, 4, "full/",
         [](OptionSettings& o) { o.Overwrite = OverwriteNever; }, 4},
        {"password prompts", &locked, 4, "empty/", [](OptionSettings& o) { o.Password = 1; }, 1},
        {"encrypted members skipped", &locked, 4, "empty/", [](OptionSettings& o) { o.Password = 0; }, 4},
    };
    uint32_t processors = thr::processor_count();
    for (const Case& c : cases) {
        ArchiveSession session;
        session.set_archive_path(archive(*c.zip).c_str());
        ASSERT_FALSE(session.open_archive());
        ASSERT_FALSE(session.read_end_record());
        OptionSettings settings;
        settings.reset_defaults();
        settings.command = CommandExtract;
        c.adjust(settings);
        FrontEnd questions;
        SilentHost host;
        ExtractRun run(RunContext{session, settings, questions, host, c.destination, c.asked});
        std::snprintf(run.base_directory, sizeof run.base_directory, "%s", dir.file(c.destination).c_str());
        uint32_t expected = c.expected != 0 ? c.expected : (processors > 16 ? 16 : processors);
        EXPECT_EQ(member_threads(run), expected) << c.what;
        session.close_archive();
    }
}

// Records, at each question, how many events the user had seen: a question comes only
// after every earlier member was shown.
class CountingFrontEnd : public test::ScriptedFrontEnd {
public:
    int ask_overwrite(const char* path, const CentralEntry& entry) override {
        seen_at_question.push_back(static_cast<test::EventRecorder*>(program().sink)->events.size());
        return ScriptedFrontEnd::ask_overwrite(path, entry);
    }
    std::vector<size_t> seen_at_question;
};

TEST_F(MemberThreadsTest, SameLinesAndQuestionsWithAnyCountOfThreads) {
    ZipBuilder zip;
    for (int i = 0; i < 40; ++i) zip.add("f" + std::to_string(i) + ".txt", std::string(100 + i * 37, 'a' + i % 26));
    // A second member of one name: its question comes after the first one's lines, and
    // its data replaces the first one's.
    zip.add("f3.txt", "the second f3");
    zip.add("../out.txt", "leaves");  // a warning in its place
    zip.add("crc.txt", "checked").crc_set = true;
    zip.add("last.txt", "last");
    std::string a = archive(zip);

    std::vector<std::string> first_trace;
    std::vector<size_t> first_questions;
    for (uint32_t threads : {1u, 4u, 16u}) {
        set_member_threads(threads);
        std::filesystem::remove_all(dir.file("out"));
        CountingFrontEnd questions;
        questions.overwrite_answers = {'y'};
        auto r = test::run_engine(a, {}, &questions, "out");
        EXPECT_EQ(test::read_file(dir.file("out/f3.txt")), "the second f3") << threads;
        EXPECT_EQ(test::read_file(dir.file("out/last.txt")), "last") << threads;
        EXPECT_FALSE(test::file_exists(dir.file("out/crc.txt"))) << threads;
        EXPECT_EQ(r.run_status, 2) << threads;
        EXPECT_EQ(r.good_count, 42) << threads;
        ASSERT_EQ(questions.seen_at_question.size(), 1u) << threads;
        if (threads == 1) {
            first_trace = r.trace();
            first_questions = questions.seen_at_question;
            // The first f3.txt's three events and everything before them.
            EXPECT_EQ(first_questions[0], 40u * 3u);
        } else {
            EXPECT_EQ(r.trace(), first_trace) << threads;
            EXPECT_EQ(questions.seen_at_question, first_questions) << threads;
        }
    }
}

// A later member of the same name looks at the earlier one's file only once that one is
// done with it, however long it takes: replaced after it was written whole (-overwrite),
// or, when it failed its check and was removed, not there to keep (-never).
TEST_F(MemberThreadsTest, ALaterMemberOfOneNameWaitsForTheEarlierOne) {
    for (bool damaged : {false, true}) {
        ZipBuilder zip;
        ZipMember& first = zip.add("same.bin", std::string(6u << 20, 'x'));
        if (damaged) {
            first.crc = 1;
            first.crc_set = true;
        }
        zip.add("other.txt", "other");
        zip.add("same.bin", "short");
        std::string a = archive(zip);
        for (uint32_t threads : {1u, 4u}) {
            set_member_threads(threads);
            std::filesystem::remove_all(dir.file("out"));
            auto r = test::run_engine(a, {damaged ? "-never" : "-overwrite"}, nullptr, "out");
            EXPECT_EQ(r.run_status, damaged ? 2 : 0) << threads;
            std::string got = test::read_file(dir.file("out/same.bin"));
            EXPECT_TRUE(got == "short") << threads << " threads, damaged " << damaged << ": " << got.size() << " bytes";
        }
    }
}

// A member whose file could not be made takes no name from a later member, with any
// count of threads: two members that meet one file where a folder stands (names that
// differ only in case on Windows, long names cut to one path elsewhere) are both
// refused, and the second does not come out under a numbered name beside it.
TEST_F(MemberThreadsTest, AFileThatCouldNotBeMadeTakesNoName) {
#ifdef _WIN32
    const std::string first = "X.TXT", second = "x.txt", cut = "out/X.TXT", second_path = "out/x.txt";
#else
    std::string folders;
    for (int i = 0; i < 9; ++i) folders += "d" + std::to_string(i) + std::string(29, 'x') + "/";
    const std::string first = folders + "a.txt", second = folders + "b.txt";
    // Both output paths are cut to this one.
    const std::string cut = ("out/" + folders).substr(0, kPathMax - 1), second_path = cut;
#endif
    ZipBuilder zip;
    zip.add(first, "a");
    zip.add(second, "b");
    zip.add("z.txt", "z");
    std::string a = archive(zip);
    const std::string parent = dir.file(cut.substr(0, cut.rfind('/')));
    for (uint32_t threads : {1u, 4u}) {
        set_member_threads(threads);
        std::filesystem::remove_all(dir.file("out"));
        std::filesystem::create_directories(dir.file(cut));
        auto r = test::run_engine(a, {"-directories", "-overwrite"}, nullptr, "out");
        EXPECT_THAT(r.warnings(), ElementsAre("can't create:  " + cut, "can't create:  " + second_path)) << threads;
        EXPECT_EQ(r.good_count, 1) << threads;
        // The folder, and z.txt where it is beside it.
        auto entries = std::filesystem::directory_iterator(parent);
        EXPECT_EQ(std::distance(begin(entries), end(entries)), cut.find('/') == cut.rfind('/') ? 2 : 1) << threads;
    }
}

// Names with an empty or "." component name the file of the name without it: the member
// is shown under that path, a later one meets the earlier one's file as a duplicate of
// its name (waiting for it on workers), and the last one's data is what stays.
TEST_F(MemberThreadsTest, EmptyAndDotComponentsNameTheSameFile) {
    ZipBuilder zip;
    zip.add("d/x.txt", std::string(3u << 20, 'a'));
    zip.add("d/./x.txt", std::string(2u << 20, 'b'));
    zip.add("d//x.txt", "third");
    zip.add("./y.txt", std::string(3u << 20, 'y'));
    zip.add("y.txt", "y2");
    zip.add("./", "");
    std::string a = archive(zip);
    for (uint32_t threads : {1u, 4u, 16u}) {
        set_member_threads(threads);
        std::filesystem::remove_all(dir.file("out"));
        auto r = test::run_engine(a, {"-directories", "-overwrite"}, nullptr, "out");
        std::vector<std::string> shown;
        for (const std::string& line : r.trace())
            if (line.rfind("file:", 0) == 0) shown.push_back(line);
        EXPECT_THAT(shown, ElementsAre("file:out/d/x.txt", "file:out/d/x.txt", "file:out/d/x.txt", "file:out/y.txt",
                                       "file:out/y.txt"))
            << threads;
        EXPECT_THAT(r.warnings(), ElementsAre()) << threads;
        // Compared as a whole, shown by size: a mixed file is megabytes long.
        std::string x = test::read_file(dir.file("out/d/x.txt")), y = test::read_file(dir.file("out/y.txt"));
        EXPECT_TRUE(x == "third") << threads << " threads: " << x.size() << " bytes";
        EXPECT_TRUE(y == "y2") << threads << " threads: " << y.size() << " bytes";
    }
}

// A name that ends in "/." names the folder before it: with NEVER it is skipped once the
// folder is there, also when an earlier member's worker is still to make that folder for
// its file (the workers are busy with the large members in front).
TEST_F(MemberThreadsTest, AFinalDotNamesTheFolderThatAnEarlierMemberMakes) {
    ZipBuilder zip;
    for (int i = 0; i < 6; ++i) zip.add("big" + std::to_string(i) + ".bin", std::string(4u << 20, 'a' + i));
    zip.add("d/x.txt", "x");
    zip.add("d/.", "not a file");
    std::string a = archive(zip);
    for (uint32_t threads : {1u, 2u, 4u}) {
        set_member_threads(threads);
        std::filesystem::remove_all(dir.file("out"));
        auto r = test::run_engine(a, {"-directories", "-never"}, nullptr, "out");
        EXPECT_THAT(r.warnings(), ElementsAre()) << threads;
        EXPECT_EQ(r.trace().back(), "skipping:out/d/.") << threads;
        EXPECT_EQ(test::read_file(dir.file("out/d/x.txt")), "x") << threads;
    }
}

}  // namespace
