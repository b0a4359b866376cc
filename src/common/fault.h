#pragma once
// The result of every step below the engine that can end the run: success, or the fault
// that the engine's boundary reports (a fatal error or a damaged archive, with its
// argument). The argument is copied in, so the fault outlives the buffers of the frames
// it is returned through. The kind and number are what the tests compare; the argument
// is kept to the length a fatal text can show.
#include <cstddef>
#include <cstdint>

#include "common/messages.h"

class [[nodiscard]] Fault {
public:
    enum class Kind : uint8_t { None, Error, Archive };

    // Success.
    Fault() = default;
    // A null argument counts as empty.
    Fault(ErrorCode code, const char* argument) : kind_(Kind::Error), code_(static_cast<int>(code)) {
        set_argument(argument);
    }
    Fault(ArchiveFault code, const char* argument) : kind_(Kind::Archive), code_(static_cast<int>(code)) {
        set_argument(argument);
    }
    explicit Fault(ErrorCode code) : Fault(code, "") {}
    explicit Fault(ArchiveFault code) : Fault(code, "") {}
    // A fatal error whose report also shows the usage text.
    static Fault with_usage(ErrorCode code) {
        Fault fault(code);
        fault.usage_ = true;
        return fault;
    }

    // True when this is a fault, not success.
    explicit operator bool() const { return kind_ != Kind::None; }
    Kind kind() const { return kind_; }
    ErrorCode error() const { return static_cast<ErrorCode>(code_); }
    ArchiveFault archive_fault() const { return static_cast<ArchiveFault>(code_); }
    int code() const { return code_; }
    bool shows_usage() const { return usage_; }
    const char* argument() const { return kind_ == Kind::None ? "" : argument_; }
    // What the process ends with once the fault is reported.
    int exit_status() const { return kind_ == Kind::Archive ? code_ + kArchiveFaultStatusBias : code_; }

    // The longest argument kept: the fatal text buffer holds 512 characters.
    static constexpr size_t kArgumentSize = 512;

private:
    void set_argument(const char* argument) {
        size_t n = 0;
        if (argument)
            for (; argument[n] && n < kArgumentSize - 1; ++n) argument_[n] = argument[n];
        argument_[n] = '\0';
    }

    Kind kind_ = Kind::None;
    bool usage_ = false;
    int code_ = 0;
    char argument_[kArgumentSize];
};
