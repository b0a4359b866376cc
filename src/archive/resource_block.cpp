/*
 * Finds, measures, loads and locks one resource in that order, and frees it only if the load
 * succeeded.
 */
#include "archive/resource_block.h"

ResourceBlock::ResourceBlock(uint16_t id, const char* type, res::Handle module) {
    found_ = res::res_find(module, id, type);
    if (!found_) return;
    size_ = res::res_size(module, found_);
    loaded_ = res::res_load(module, found_);
    if (loaded_) data_ = res::res_lock(loaded_);
}

ResourceBlock::~ResourceBlock() {
    if (loaded_) res::res_free(loaded_);
}
