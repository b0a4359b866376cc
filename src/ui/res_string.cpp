/*
 * Loads string-table texts into new buffers that the caller owns; a failed allocation goes to
 * report_out_of_memory before the buffer is used.
 */
#include "ui/res_string.h"

#include <new>

#include "engine/report.h"
#include "engine/startup.h"

std::unique_ptr<char[]> load_res_string(uint32_t id, HINSTANCE module, int capacity) {
    std::unique_ptr<char[]> text(new (std::nothrow) char[capacity]);
    if (!text) report_out_of_memory();
    if (!module) module = static_cast<HINSTANCE>(program_instance());
    if (LoadStringA(module, id, text.get(), capacity) <= 0) text[0] = '\0';
    return text;
}
