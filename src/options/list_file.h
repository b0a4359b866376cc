#pragma once
// Reading list files line by line. A line ends at a line feed; a carriage return just
// before it is dropped, as a text-mode read does.
#include <cstdint>

#include "platform/fs.h"

// The line buffer: lines are kept to their first 250 characters, and 256 leaves room
// for the terminator with the margin of the archiver's own buffer.
constexpr uint32_t kListLineSize = 256;
constexpr uint32_t kListLineKept = 250;
constexpr uint32_t kListReadSize = 1024;

// One open list file with its read buffer. Each list file being read has its own.
class ListFileReader {
public:
    ListFileReader() = default;
    ListFileReader(const ListFileReader&) = delete;
    ListFileReader& operator=(const ListFileReader&) = delete;
    ~ListFileReader();

    bool open(const char* name);
    // Copies the next line into line (kListLineSize), terminated, without its line feed;
    // returns its length. The rest of a line longer than kListLineKept is read and
    // dropped. At the end of the file the length is 0.
    uint32_t read_list_line(char* line);

private:
    bool refill();

    fs::Handle file_ = fs::kInvalidHandle;
    uint8_t buffer_[kListReadSize] = {};
    uint32_t position_ = 0;
    uint32_t end_ = 0;
    bool at_end_ = false;
};
