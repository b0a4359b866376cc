#pragma once
// String-table texts loaded by number into owned copies.
#include <windows.h>

#include <cstdint>
#include <memory>

// Every text the program loads fits this many characters, terminator included.
constexpr int kResStringCapacity = 256;

// A new text of capacity characters holding string id of module (null: the program's
// own), empty when there is no such string. No memory ends the process (error 50).
std::unique_ptr<char[]> load_res_string(uint32_t id, HINSTANCE module = nullptr,
                                        int capacity = kResStringCapacity);

// An owned copy of a string-table text, freed on every way out of its user.
class ResString {
public:
    explicit ResString(uint32_t id) : text_(load_res_string(id)) {}
    ResString(const ResString&) = delete;
    ResString& operator=(const ResString&) = delete;
    virtual ~ResString() = default;

    const char* text() const { return text_.get(); }
    operator const char*() const { return text_.get(); }

private:
    std::unique_ptr<char[]> text_;
};
