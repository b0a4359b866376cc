// The numbered messages: exact composed texts and the exit statuses that end the process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/program_state.h"
#include "extract/progress_events.h"
#include "engine/report.h"
#include "test_support.h"

namespace {

// argument may be null as well as empty, and shown is the complete text expected between the
// brackets, trailing space included.
struct FatalCase {
    ErrorCode code;
    const char* argument;
    const char* shown;
};

class FatalMessages : public ::testing::TestWithParam<FatalCase> {};

// EXPECT_EXIT runs the block in a child process, so report_fatal can end it without ending the
// test run. The display is installed inside the block because the matcher reads that child's
// stderr. The brackets pin both ends of the text: DiskFull with "a.txt" must give "[Disk full,
// file:  a.txt]" and exit with the code's own number.
TEST_P(FatalMessages, ShowsTextAndEndsWithItsNumber) {
    const FatalCase& c = GetParam();
    EXPECT_EXIT(
        {
            test::install_stderr_display();
            report_fatal(c.code, c.argument);
        },
        ::testing::ExitedWithCode(static_cast<int>(c.code)), ::testing::HasSubstr(std::string("[") + c.shown + "]"));
}

// Without an argument, null or empty, the text still ends in its separating space, as in "Aborted
// file extract ".
INSTANTIATE_TEST_SUITE_P(
    Codes, FatalMessages,
    ::testing::Values(FatalCase{ErrorCode::DiskFull, "a.txt", "Disk full, file:  a.txt"},
                      FatalCase{ErrorCode::OutOfMemory, "", "Insufficient memory - 1 "},
                      FatalCase{ErrorCode::UnknownOption, "-Q", "Unknown or illegal option -  -Q"},
                      FatalCase{ErrorCode::BadExtended, "X", "Unknown or illegal extended option -  X"},
                      FatalCase{ErrorCode::BadMoreCount, "0", "Illegal more count specified -  0"},
                      FatalCase{ErrorCode::ArchiveNotFound, "x.zip", "Can't find .ZIP file:  x.zip"},
                      FatalCase{ErrorCode::Aborted, nullptr, "Aborted file extract "},
                      FatalCase{ErrorCode::ExtractBuffers, "", "Insufficient memory - To extract files from .ZIP "}));

// A shown message would come in brackets, so the absence of "[" proves silence even though an
// argument is passed.
TEST(FatalMessages, OutOfMemoryAndAbandonedRun) {
    EXPECT_EXIT(
        {
            test::install_stderr_display();
            report_out_of_memory();
        },
        ::testing::ExitedWithCode(50), ::testing::HasSubstr("[Insufficient memory - 1 ]"));
    // 255 shows nothing at all.
    EXPECT_EXIT(
        {
            test::install_stderr_display();
            report_fatal(ErrorCode::UserAbandoned, "ignored");
        },
        ::testing::ExitedWithCode(255), ::testing::Not(::testing::HasSubstr("[")));
}

// An argument is joined with ": ", while an empty or null one drops the colon and leaves only the
// trailing space.
TEST(ArchiveFaults, ComposeWithOrWithoutArgumentAndAddSixty) {
    EXPECT_EXIT(
        {
            test::install_stderr_display();
            report_archive_fault(ArchiveFault::TooManyFiles, "X.EXE");
        },
        ::testing::ExitedWithCode(126), ::testing::HasSubstr("[Too many files in : X.EXE]"));
    EXPECT_EXIT(
        {
            test::install_stderr_display();
            report_archive_fault(ArchiveFault::FileTooSmall, "");
        },
        ::testing::ExitedWithCode(122), ::testing::HasSubstr("[File too small for valid .ZIP data ]"));
    EXPECT_EXIT(
        {
            test::install_stderr_display();
            report_archive_fault(ArchiveFault::DirectoryMemory, nullptr);
        },
        ::testing::ExitedWithCode(113), ::testing::HasSubstr("[Insufficient memory - To read .ZIP directory ]"));
}

// The run status outlives a single report, so it is reset first to keep earlier warnings from
// deciding the result.
TEST(Warnings, MessageBoxWithoutDialogEventWithDialog) {
    reset_run_status();
    test::install_message_recorder();
    report_warning(WarningCode::CrcFailed, "a.txt");
    ASSERT_EQ(test::recorded_messages().size(), 1u);
    EXPECT_EQ(test::recorded_messages()[0], "file fails CRC check a.txt");
    // A member that failed its check raises the status to 2; a later warning keeps it.
    EXPECT_EQ(run_status(), 2);

    // Emptying the list lets the check below prove that the second warning bypassed the message
    // box.
    test::recorded_messages().clear();
    // From here until the test ends the recorder stands in as the dialog, so warnings arrive as
    // events.
    test::EventRecorder dialog;
    report_warning(WarningCode::NeedsNewerVersion, "2.5 to extract: b.txt");
    EXPECT_TRUE(test::recorded_messages().empty());
    ASSERT_EQ(dialog.events.size(), 1u);
    EXPECT_EQ(dialog.events[0].event, static_cast<uint32_t>(EventWarning));
    EXPECT_EQ(dialog.events[0].wparam, 3u);
    EXPECT_EQ(dialog.events[0].text, "requires QVARC version  2.5 to extract: b.txt");
    EXPECT_EQ(run_status(), 2);
    // Without this reset the status would stay at 2 and hide the 1 that a kept file gives.
    reset_run_status();
    report_warning(WarningCode::KeptExisting, "c.txt");
    EXPECT_EQ(run_status(), 1);
    EXPECT_EQ(dialog.events[1].text, "existing file kept: c.txt");
}

// The 2000 characters must overfill the buffer for this to test the cut; one of its
// kWarningTextSize bytes goes to the terminating null.
TEST(Warnings, LongArgumentIsCutInsideTheBuffer) {
    test::install_message_recorder();
    report_warning(WarningCode::CannotCreate, std::string(2000, 'x').c_str());
    ASSERT_EQ(test::recorded_messages().size(), 1u);
    EXPECT_EQ(test::recorded_messages()[0].size(), static_cast<size_t>(kWarningTextSize - 1));
}

// The first event is sent before the recorder exists and must return 0. The count of two then
// shows that it was not held back for a later dialog, and that an event with null text is still
// delivered.
TEST(Events, NothingIsSentWithoutADialog) {
    EXPECT_EQ(send_event(EventTested, 0, 0), 0);
    test::EventRecorder dialog;
    program().host.event(EventFileName, "a.txt");
    program().host.event(EventTested, nullptr);
    ASSERT_EQ(dialog.events.size(), 2u);
    EXPECT_EQ(dialog.events[0].event, static_cast<uint32_t>(EventFileName));
    EXPECT_EQ(dialog.events[0].text, "a.txt");
}

}  // namespace
