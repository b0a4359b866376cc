// The settings record's defaults and its clearing at the end of the program.
#include "options/option_settings.h"

#include "platform/sys_errors.h"

OptionSettings::OptionSettings() {
    alt_option_char = '/';
    reset_defaults();
    include_given = 0;
    exclude_given = 0;
}

// The built-in defaults, the lowest layer of the settings. The Spansize default is the
// capacity of a 1.44 MB diskette.
void OptionSettings::reset_defaults() {
    command = CommandExtract;
    Algorithm = 8;
    Comment = 0;
    Compression = 5;
    Attributes = 6;
    extract_mode = ExtractAll;
    Overwrite = OverwriteAsk;
    Mask = 0xFFFFFFFFu;
    Path = 1;
    SelectDate = 0;
    SortExtract = 0;
    SortView = 0;
    View = 67;
    ZipDate = 0;
    extended = 1;
    Header = 0;
    KeepDate = 0;
    More = 0;
    Move = 0;
    Newer = 0;
    Password = 0;
    Pause = 0;
    Recurse = 0;
    Span = 0;
    Volume = 0;
    dos_names = 0;
    option_char = '-';
    list_char = '@';
    password_text = nullptr;
    volume_drive.reset();
    include_values.reset();
    exclude_values.reset();
    header_text.reset();
    print_device.reset();
    AfterDate = 0;
    BeforeDate = 0;
    Spansize = 1457664;
    password_store[0] = '\0';
}

void OptionSettings::clear() {
    reset_defaults();
    command = 0;
    Algorithm = 0;
    Compression = 0;
    Attributes = 0;
    Mask = 0;
    Path = 0;
    version_detail = 0;
    View = 0;
    page_lines = 0;
    extended = 0;
    exclude_given = 0;
    include_given = 0;
    option_char = '\0';
    list_char = '\0';
    alt_option_char = '\0';
    Spansize = 0;
}

char* OptionSettings::writable_password() {
    if (!password_text) {
        password_store[0] = '\0';
        password_text = password_store;
    }
    return password_text;
}
