#pragma once
// The result of every step below the engine that can end the run: success, or the fault
// that the engine's boundary reports (a fatal error or a damaged archive, with its
// argument). A fault is a small value, returned like a number. Its argument is not
// copied: it points into what the step was given (the reader's names, the option texts,
// the run's member state, the parse context's own copy of a list-file line), which the
// caller keeps until the fault is reported.
#include <cstdint>

#include "common/messages.h"

class [[nodiscard]] Fault {
public:
    enum class Kind : uint8_t { None, Error, Archive };

    // Success.
    Fault() = default;
    // A null argument counts as empty.
    Fault(ErrorCode code, const char* argument)
        : kind_(Kind::Error), code_(static_cast<uint16_t>(code)), argument_(argument) {}
    Fault(ArchiveFault code, const char* argument)
        : kind_(Kind::Archive), code_(static_cast<uint16_t>(code)), argument_(argument) {}
    explicit Fault(ErrorCode code) : Fault(code, nullptr) {}
    explicit Fault(ArchiveFault code) : Fault(code, nullptr) {}
    // A fatal error whose report also shows the usage text.
    static Fault with_usage(ErrorCode code) {
        Fault fault(code);
        fault.usage_ = true;
        return fault;
    }
    // The same fault with another argument (the same text kept elsewhere).
    Fault with_argument(const char* argument) const {
        Fault fault = *this;
        fault.argument_ = argument;
        return fault;
    }

    // True when this is a fault, not success.
    explicit operator bool() const { return kind_ != Kind::None; }
    Kind kind() const { return kind_; }
    ErrorCode error() const { return static_cast<ErrorCode>(code_); }
    ArchiveFault archive_fault() const { return static_cast<ArchiveFault>(code_); }
    int code() const { return code_; }
    bool shows_usage() const { return usage_; }
    const char* argument() const { return argument_ ? argument_ : ""; }
    // What the process ends with once the fault is reported.
    int exit_status() const { return kind_ == Kind::Archive ? code_ + kArchiveFaultStatusBias : code_; }

private:
    Kind kind_ = Kind::None;
    bool usage_ = false;
    uint16_t code_ = 0;
    const char* argument_ = nullptr;
};
