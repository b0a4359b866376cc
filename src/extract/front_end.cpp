#include "extract/front_end.h"

int FrontEnd::ask_overwrite(const char*, const CentralEntry&) { return 0; }
int FrontEnd::ask_new_name(const char*, char*, uint32_t) { return 0; }
int FrontEnd::ask_disk(int) { return 0; }
void FrontEnd::ask_password_plain(char* buffer, uint32_t capacity) {
    if (capacity) buffer[0] = '\0';
}
int FrontEnd::ask_yes_no(const char*) { return 0; }
int FrontEnd::ask_password(const char*, char*, uint32_t) { return kPasswordSkip; }
