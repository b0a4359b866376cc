#pragma once
// The output files a run has made, by the key under which the file system finds a file
// (fs_name_key): on Windows two members whose names differ only in case would otherwise
// end up in one file, the later one over the earlier.
//
// Kept small for archives of many files: a table of 32-bit record numbers, and per file
// one record in a chunked arena (the key's hash and the leaf); files in a row under one
// folder share its text, found through a short table of where each such run starts. A
// hash that matches rebuilds the earlier path and compares its key and its text in full.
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
    // hash_bits below 32 keep only that many bits of each hash (0: every name collides),
    // for the tests of names whose hashes are equal.
    explicit OutputNames(unsigned hash_bits = 32) : hash_mask_(hash_bits >= 32 ? ~0u : (1u << hash_bits) - 1) {}
    OutputNames(const OutputNames&) = delete;
    OutputNames& operator=(const OutputNames&) = delete;
    ~OutputNames();

    NameUse use_of(const char* path) const;
    // Notes that the run made path; false when memory ran out.
    bool remember(const char* path);

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kChunkBits = 16;  // 64 KiB chunks hold any record whole

    uint32_t hash_of(const char* key) const;
    // The slot whose record has key (and hash), or the empty slot where it would go.
    uint32_t* find(const char* key, uint32_t hash) const;  // the table is never full
    bool grow();
    // Appends the hash (unless null), the text's length bytes and a terminator to the
    // arena; returns their record number, kNone without memory.
    uint32_t append(const uint32_t* hash, const char* text, size_t length);
    const char* at(uint32_t record) const { return chunks_[record >> kChunkBits].bytes.get() + (record & 0xFFFFu); }
    uint32_t record_hash(uint32_t record) const;
    // The path the record was made from, rebuilt into out (kPathMax bytes).
    void rebuild(uint32_t record, char* out) const;
    // The record of the folder text of path (its part up to the last "/"), kNone for
    // none; a new run of records starts when it differs from the last one's. False when
    // memory ran out.
    bool folder_run(const char* path, size_t folder_length);

    uint32_t hash_mask_;
    std::unique_ptr<uint32_t[]> slots_;  // record numbers, kNone where empty
    uint32_t capacity_ = 0;
    uint32_t count_ = 0;
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        uint32_t used = 0;
    };
    std::unique_ptr<Chunk[]> chunks_;
    uint32_t chunk_count_ = 0;
    uint32_t chunk_room_ = 0;  // entries of chunks_
    struct FolderRun {
        uint32_t first;   // the run's first file record
        uint32_t folder;  // its folder text's record, kNone for none
    };
    std::unique_ptr<FolderRun[]> runs_;
    uint32_t run_count_ = 0;
    uint32_t run_room_ = 0;
};

// Writes "stem (n).ext" for path into out (capacity bytes): the number goes before the
// last extension of the last component; a stem too long for it is shortened. False when
// even that does not fit.
bool numbered_name(char* out, size_t capacity, const char* path, unsigned n);
