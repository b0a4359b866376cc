// The message tables. ErrorCode 21 and 22 and ArchiveFault 53 had no stored text; theirs
// follow the wording of their neighbours.
#include "engine/messages.h"

#include <cstddef>

namespace {

// One table line: a code and its text. The type of the code is a parameter, so each table accepts
// the codes of one enum only.
template <typename Code>
struct Row {
    Code code;
    const char* text;
};

// The text that fatal puts before the argument with "%s %s"; the format adds one more space, so
// DiskFull with "a.txt" gives "Disk full, file:  a.txt". AmbiguousOption and AmbiguousValue share
// one text, so the text alone does not tell them apart. UserAbandoned has no row, and fatal shows
// no message for it.
constexpr Row<ErrorCode> kErrorTexts[] = {
    {ErrorCode::UnknownOption, "Unknown or illegal option - "},
    {ErrorCode::AmbiguousOption, "Ambiguous option command specified - "},
    {ErrorCode::AmbiguousValue, "Ambiguous option command specified - "},
    {ErrorCode::BadZipdate, "Unknown or illegal zipdate option - "},
    {ErrorCode::BadMask, "Unknown or illegal mask option - "},
    {ErrorCode::BadDirectories, "Unknown or illegal directory option - "},
    {ErrorCode::BadExtract, "Unknown or illegal extract option - "},
    {ErrorCode::BadTest, "Unknown or illegal test option - "},
    {ErrorCode::BadVersion, "Unknown or illegal version option - "},
    {ErrorCode::BadExtended, "Unknown or illegal extended option - "},
    {ErrorCode::BadMoreCount, "Illegal more count specified - "},
    {ErrorCode::BadSelectDate, "Bad .ZIP select date specified - "},
    {ErrorCode::BadVolumeDrive, "Illegal volume drive specified - "},
    {ErrorCode::NoArchiveNamed, "No .ZIP file specified"},
    {ErrorCode::DiskFull, "Disk full, file: "},
    {ErrorCode::ArchiveNotFound, "Can't find .ZIP file: "},
    {ErrorCode::ArchiveOpenFailed, "Can't open .ZIP file: "},
    {ErrorCode::CannotOpenForWrite, "Can't open for write access, file: "},
    {ErrorCode::DeviceNotReady, "Device not ready: "},
    {ErrorCode::ListFileOpenFailed, "Can't open list file: "},
    {ErrorCode::Aborted, "Aborted file extract"},
    {ErrorCode::OutOfMemory, "Insufficient memory - 1"},
    {ErrorCode::ExtractBuffers, "Insufficient memory - To extract files from .ZIP"},
};

// report_archive_fault adds ": " only when there is an argument: ReadError with "a.zip" gives
// "Error Reading .ZIP file : a.zip". Without one the text stands as it is, trailing space
// included.
constexpr Row<ArchiveFault> kFaultTexts[] = {
    {ArchiveFault::DirectoryMemory, "Insufficient memory - To read .ZIP directory "},
    {ArchiveFault::ReadError, "Error Reading .ZIP file "},
    {ArchiveFault::FileTooSmall, "File too small for valid .ZIP data "},
    {ArchiveFault::NoEndRecord, "No CE signature found "},
    {ArchiveFault::PrematureEnd, "Premature end of .ZIP "},
    {ArchiveFault::LocalHeaderCorrupt, "Local header corrupt or not found "},
    {ArchiveFault::TooManyFiles, "Too many files in "},
};

// report_warning joins text and argument with one space, so SkippingEncrypted with "a.txt" gives
// "Skipping encrypted file a.txt". The two authenticity codes share one text.
constexpr Row<WarningCode> kWarningTexts[] = {
    {WarningCode::CannotCreate, "can't create: "},
    {WarningCode::IllegalPath, "illegal path or drive specified: "},
    {WarningCode::NeedsNewerVersion, "requires QVARC version "},
    {WarningCode::CrcFailed, "file fails CRC check"},
    {WarningCode::UnexpectedSize, "Unexpected size in .ZIP file"},
    {WarningCode::ReadFailed, "Error reading file"},
    {WarningCode::BadTable, "has bad table"},
    {WarningCode::BadBlockType, "has bad compression block type"},
    {WarningCode::UnexpectedEnd, "Unexpected end of compressed data"},
    {WarningCode::SkippingEncrypted, "Skipping encrypted file"},
    {WarningCode::UnknownMethod, "Unknown compression method "},
    {WarningCode::IncorrectPassword, "Incorrect password"},
    {WarningCode::AuthenticityFailed, "Authenticity Verification Failed!"},
    {WarningCode::AuthenticityFailed2, "Authenticity Verification Failed!"},
    {WarningCode::KeptExisting, "existing file kept:"},
};

// Searches from the top and takes the first row with the code, so a second row for the same code
// would never be found. The array reference carries the size N, so a new row needs no count kept
// in step.
template <typename Code, size_t N>
const char* lookup(const Row<Code> (&table)[N], Code code) {
    for (const auto& row : table)
        if (row.code == code) return row.text;
    // An empty string rather than null, since the reporting routines hand the result straight to a
    // %s format.
    return "";
}

}  // namespace

// The type of the code selects the table, so equal numbers in two enums do not mix.
const char* message_text(ErrorCode code) { return lookup(kErrorTexts, code); }
const char* message_text(ArchiveFault code) { return lookup(kFaultTexts, code); }
const char* message_text(WarningCode code) { return lookup(kWarningTexts, code); }
