#pragma once
// Owns one block of resource data of a program module (the program's own when module
// is 0). Each field is 0 or null when the step that produces it failed.
#include <cstdint>

#include "platform/resources.h"

class ResourceBlock {
public:
    ResourceBlock(uint16_t id, const char* type, res::Handle module = 0);
    ResourceBlock(const ResourceBlock&) = delete;
    ResourceBlock& operator=(const ResourceBlock&) = delete;
    virtual ~ResourceBlock();

    res::Handle found() const { return found_; }
    uint32_t size() const { return size_; }
    res::Handle loaded() const { return loaded_; }
    const void* data() const { return data_; }

private:
    res::Handle found_ = 0;
    uint32_t size_ = 0;
    res::Handle loaded_ = 0;
    const void* data_ = nullptr;
};
