#pragma once
// The handler of every option of the keyword table. Each takes the option text after
// the option character and its row's code, and returns success or the fault to report
// (with the option text as argument, or what a list file it reads met). A handler's
// value is the text after the first "=" (HEADER: after the last).
#include "options/option_table.h"

Fault handle_date_selection(OptionContext& context, char* text, uint16_t code);
Fault handle_command(OptionContext& context, char* text, uint16_t code);
Fault handle_directories(OptionContext& context, char* text, uint16_t code);
Fault handle_dos_name(OptionContext& context, char* text, uint16_t code);
Fault handle_include_exclude(OptionContext& context, char* text, uint16_t code);
Fault handle_extended(OptionContext& context, char* text, uint16_t code);
Fault handle_extract_or_test(OptionContext& context, char* text, uint16_t code);
Fault handle_header(OptionContext& context, char* text, uint16_t code);
Fault handle_option_chars(OptionContext& context, char* text, uint16_t code);
Fault handle_mask(OptionContext& context, char* text, uint16_t code);
Fault handle_more(OptionContext& context, char* text, uint16_t code);
Fault handle_overwrite_mode(OptionContext& context, char* text, uint16_t code);
Fault handle_password(OptionContext& context, char* text, uint16_t code);
Fault handle_print(OptionContext& context, char* text, uint16_t code);
Fault handle_version(OptionContext& context, char* text, uint16_t code);
Fault handle_volume(OptionContext& context, char* text, uint16_t code);
Fault handle_warning_pause(OptionContext& context, char* text, uint16_t code);
Fault handle_zipdate(OptionContext& context, char* text, uint16_t code);
