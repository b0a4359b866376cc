#pragma once
// The handler of every option of the keyword table. Each takes the option text after
// the option character and its row's code, and returns kOptionTaken or the number to
// report. A handler's value is the text after the first "=" (HEADER: after the last).
#include "options/option_table.h"

ErrorCode handle_date_selection(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_command(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_directories(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_dos_name(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_include_exclude(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_extended(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_extract_or_test(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_header(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_option_chars(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_mask(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_more(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_overwrite_mode(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_password(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_print(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_version(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_volume(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_warning_pause(OptionSettings& settings, char* text, uint16_t code);
ErrorCode handle_zipdate(OptionSettings& settings, char* text, uint16_t code);
