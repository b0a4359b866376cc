#pragma once
// The output files a run has made, by the key under which the file system finds a file
// (fs_name_key): on Windows two members whose names differ only in case would otherwise
// end up in one file, the later one over the earlier.
#include <cstddef>
#include <cstdint>
#include <memory>

enum class NameUse {
    Free,       // no earlier member of the run made this file
    Same,       // an earlier member had exactly this name: a real duplicate
    Different,  // an earlier member's file, reached under another name
};

class OutputNames {
public:
    OutputNames() = default;
    OutputNames(const OutputNames&) = delete;
    OutputNames& operator=(const OutputNames&) = delete;
    ~OutputNames();

    NameUse use_of(const char* path) const;
    // Notes that the run made path; false when memory ran out.
    bool remember(const char* path);

private:
    struct Slot {
        uint32_t hash = 0;
        // The key, its terminator, then the path as the member named it.
        char* text = nullptr;
    };
    const Slot* find(const char* key, uint32_t hash) const;
    bool grow();

    std::unique_ptr<Slot[]> slots_;
    uint32_t capacity_ = 0;
    uint32_t count_ = 0;
};

// Writes "stem (n).ext" for path into out (capacity bytes): the number goes before the
// last extension of the last component; a stem too long for it is shortened. False when
// even that does not fit.
bool numbered_name(char* out, size_t capacity, const char* path, unsigned n);
