#pragma once
// Members' names as the programs use them, UTF-8, decoded from what the writer stored:
// flag bit 11 says UTF-8; a Unicode path subfield (0x7075) whose CRC-32 matches the
// stored name gives the name; a Unix or macOS writer's valid UTF-8 is UTF-8; anything
// else (and a bit-11 name that is not valid UTF-8) is code page 437. The stored bytes
// are never changed: the decoded names live in a NameStore beside the headers.
#include <cstddef>
#include <cstdint>
#include <memory>

class CentralEntry;

// Room for the decoded name of entry.
size_t decoded_name_capacity(const CentralEntry& entry);
// Writes entry's decoded name to out (decoded_name_capacity bytes) and returns its length.
size_t decode_member_name(const CentralEntry& entry, char* out);

// Bump storage for the headers and decoded names of one directory, in chunks that never
// move, so that an entry's pointers stay good until the store is cleared.
class NameStore {
public:
    NameStore() = default;
    NameStore(const NameStore&) = delete;
    NameStore& operator=(const NameStore&) = delete;
    ~NameStore() { clear(); }

    // size bytes that stay put until clear(); null when memory ran out.
    char* allocate(size_t size);
    // Returns the last size bytes of the latest allocation to the store.
    void give_back(size_t size) { chunks_->used -= size; }
    void clear();

private:
    struct Chunk {
        Chunk* link = nullptr;
        size_t size = 0;
        size_t used = 0;
        std::unique_ptr<char[]> bytes;
    };
    Chunk* chunks_ = nullptr;
};
