// The settings that the maker's archiver keeps for the user in the registry, copied
// over the defaults once, before the option list is parsed. Nothing is written there.
#include <cstring>
#include <new>

#include "options/option_settings.h"
#include "platform/registry.h"

namespace {

constexpr const char* kStoredSettingsKey = "Software\\QVworks\\QVarc";

// The 4-byte settings, in the order they are read. Each lands in the field of its name.
struct StoredNumber {
    const char* name;
    void* (*field)(OptionSettings&);
};
#define QV_FIELD(f) {#f, [](OptionSettings& s) -> void* { return &s.f; }}
const StoredNumber kStoredNumbers[] = {
    QV_FIELD(AfterDate), QV_FIELD(Algorithm), QV_FIELD(Attributes), QV_FIELD(BeforeDate), QV_FIELD(Comment),
    QV_FIELD(Compression), QV_FIELD(Header), QV_FIELD(KeepDate), QV_FIELD(Mask), QV_FIELD(More),
    QV_FIELD(Move), QV_FIELD(Newer), QV_FIELD(Overwrite), QV_FIELD(Password), QV_FIELD(Path),
    QV_FIELD(Pause), QV_FIELD(Recurse), QV_FIELD(SelectDate), QV_FIELD(SortExtract), QV_FIELD(SortView),
    QV_FIELD(Span), QV_FIELD(Spansize), QV_FIELD(View), QV_FIELD(Volume), QV_FIELD(ZipDate),
};
#undef QV_FIELD
static_assert(sizeof kStoredNumbers / sizeof kStoredNumbers[0] == 25);

// A multi-string value ("IncludeFile", "ExcludeFile") as an owned string list; null when
// the value is missing. Two NUL bytes are kept after the stored bytes, so a value that
// does not end with an empty string still ends the list.
StringList read_string_list(reg::Key key, const char* name) {
    uint32_t size = 0;
    if (reg::reg_query_value(key, name, nullptr, &size) != 0) return nullptr;
    StringList list(new (std::nothrow) char[size + 2]());
    if (!list) return nullptr;
    uint32_t got = size;
    if (reg::reg_query_value(key, name, list.get(), &got) != 0) return nullptr;
    return list;
}

// Up to 4 bytes into dst; a longer value leaves dst unchanged.
void read_bytes(reg::Key key, const char* name, void* dst, uint32_t* count) {
    uint8_t buffer[4];
    uint32_t size = sizeof buffer;
    *count = 0;
    if (reg::reg_query_value(key, name, buffer, &size) != 0 || size > sizeof buffer) return;
    std::memcpy(dst, buffer, size);
    *count = size;
}

}  // namespace

int32_t OptionSettings::load_stored_settings() {
    reg::Key key = 0;
    uint32_t status = reg::reg_open_user_key(kStoredSettingsKey, &key);
    if (status != 0) return static_cast<int32_t>(status);
    exclude_values = read_string_list(key, "ExcludeFile");
    include_values = read_string_list(key, "IncludeFile");
    char first[4];
    uint32_t count = 0;
    read_bytes(key, "ListChar", first, &count);
    if (count) list_char = first[0];
    read_bytes(key, "OptionChar", first, &count);
    if (count) option_char = first[0];
    // A value shorter than 4 bytes replaces only that many low-order bytes.
    for (const StoredNumber& n : kStoredNumbers) read_bytes(key, n.name, n.field(*this), &count);
    return static_cast<int32_t>(reg::reg_close_key(key));
}
