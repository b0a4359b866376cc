#pragma once
// The numbers of every message: fatal errors, damaged-archive faults and warnings. Every
// part raises a number; the engine's reporting routines hold the texts and compose them.
#include <cstdint>

// Fatal errors: the number is also the process exit status.
enum class ErrorCode : int {
    UnknownOption = 3,
    AmbiguousOption = 4,
    AmbiguousValue = 5,
    BadZipdate = 8,
    BadMask = 12,
    BadDirectories = 16,
    BadExtract = 17,
    BadTest = 18,
    BadVersion = 20,
    BadExtended = 21,
    BadMoreCount = 22,
    BadSelectDate = 23,
    BadVolumeDrive = 24,
    NoArchiveNamed = 26,
    DiskFull = 31,
    ArchiveNotFound = 34,
    ArchiveOpenFailed = 35,
    CannotOpenForWrite = 38,
    DeviceNotReady = 39,
    ListFileOpenFailed = 41,
    Aborted = 43,
    OutOfMemory = 50,
    ExtractBuffers = 56,
    UserAbandoned = 255,
};

// Damaged-archive errors: the exit status is the number plus 60.
enum class ArchiveFault : int {
    DirectoryMemory = 53,
    ReadError = 61,
    FileTooSmall = 62,
    NoEndRecord = 63,
    PrematureEnd = 64,
    LocalHeaderCorrupt = 65,
    TooManyFiles = 66,
};
constexpr int kArchiveFaultStatusBias = 60;

// Warnings: the run goes on.
enum class WarningCode : int {
    CannotCreate = 1,
    IllegalPath = 2,
    NeedsNewerVersion = 3,
    CrcFailed = 4,
    UnexpectedSize = 5,
    ReadFailed = 9,
    BadTable = 11,
    BadBlockType = 12,
    UnexpectedEnd = 13,
    SkippingEncrypted = 14,
    UnknownMethod = 19,
    IncorrectPassword = 21,
    AuthenticityFailed = 24,
    AuthenticityFailed2 = 25,
    // An unattended run kept an existing file where the policy was to ask.
    KeptExisting = 30,
};

// Where a part that goes on after a problem raises its warning; the engine provides
// the one that shows it. argument must not be null.
class WarningSink {
public:
    virtual void warning(WarningCode code, const char* argument) = 0;

protected:
    ~WarningSink() = default;
};
