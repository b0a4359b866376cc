// The caption of a dialog template, read from the resource. The open-file dialog of
// some systems (Wine among them) titles its window before the hook sees it, so the
// main dialog cannot always read its template's title back from the window.
#include "ui/dialog_template.h"

#include <cstddef>
#include <cstdint>

#include "common/byte_order.h"

namespace {

// Header sizes before the menu field: DLGTEMPLATE (style, extended style, item count,
// x, y, cx, cy) and DLGTEMPLATEEX (version, signature, help id, extended style, style,
// item count, x, y, cx, cy).
constexpr size_t kPlainHeader = 18;
constexpr size_t kExtendedHeader = 26;
constexpr uint16_t kExtendedSignature = 0xFFFF;
constexpr uint16_t kOrdinalMarker = 0xFFFF;

// Skips a menu or class field at *at: 0 (none), 0xFFFF and an ordinal, or a
// NUL-terminated UTF-16 name. False when the field runs past size.
bool skip_name_or_ordinal(const uint8_t* data, size_t size, size_t* at) {
    if (*at + 2 > size) return false;
    uint16_t first = load_le16(data + *at);
    if (first == 0) {
        *at += 2;
        return true;
    }
    if (first == kOrdinalMarker) {
        *at += 4;
        return *at <= size;
    }
    for (; *at + 2 <= size; *at += 2)
        if (load_le16(data + *at) == 0) {
            *at += 2;
            return true;
        }
    return false;
}

}  // namespace

bool dialog_template_caption(HINSTANCE instance, int id, char* out, int capacity) {
    out[0] = '\0';
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_DIALOG));
    if (!found) return false;
    size_t size = SizeofResource(instance, found);
    HGLOBAL loaded = LoadResource(instance, found);
    const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (!data || size < kPlainHeader) return false;
    bool extended = size >= 4 && load_le16(data + 2) == kExtendedSignature;
    size_t at = extended ? kExtendedHeader : kPlainHeader;
    if (!skip_name_or_ordinal(data, size, &at) || !skip_name_or_ordinal(data, size, &at)) return false;
    // The title: UTF-16 characters up to a terminator that lies inside the resource.
    size_t end = at;
    while (end + 2 <= size && load_le16(data + end) != 0) end += 2;
    if (end + 2 > size) return false;
    wchar_t title[256];
    size_t count = (end - at) / 2;
    if (count >= sizeof title / sizeof title[0]) count = sizeof title / sizeof title[0] - 1;
    for (size_t i = 0; i < count; ++i) title[i] = static_cast<wchar_t>(load_le16(data + at + 2 * i));
    title[count] = 0;
    if (WideCharToMultiByte(CP_ACP, 0, title, -1, out, capacity, nullptr, nullptr) == 0) {
        out[0] = '\0';
        return false;
    }
    return true;
}
