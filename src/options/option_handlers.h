#pragma once
// The handler of every option of the keyword table. Each takes the option text after
// the option character and its row's code, and returns kOptionTaken, the number to
// report with the option text, or kOptionFault (see option_table.h). A handler's value
// is the text after the first "=" (HEADER: after the last).
#include "options/option_table.h"

ErrorCode handle_date_selection(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_command(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_directories(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_dos_name(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_include_exclude(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_extended(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_extract_or_test(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_header(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_option_chars(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_mask(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_more(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_overwrite_mode(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_password(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_print(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_version(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_volume(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_warning_pause(OptionContext& context, char* text, uint16_t code);
ErrorCode handle_zipdate(OptionContext& context, char* text, uint16_t code);
