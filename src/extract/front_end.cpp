#include "extract/front_end.h"

int FrontEnd::ask_overwrite(const char*, const CentralEntry&) { return 0; }
int FrontEnd::ask_new_name(const char*, char*, uint32_t) { return 0; }
// Nobody here changes the disk: asked again for the disk it was asked for last (the
// drive holds another one), the answer is to abandon, as the question would otherwise
// come for ever.
int FrontEnd::ask_disk(int number) {
    if (number == disk_asked_) return kAnswerAbandon;
    disk_asked_ = number;
    return 0;
}
void FrontEnd::ask_password_plain(char* buffer, uint32_t capacity) {
    if (capacity) buffer[0] = '\0';
}
int FrontEnd::ask_yes_no(const char*) { return 0; }
int FrontEnd::ask_password(const char*, char*, uint32_t) { return kPasswordSkip; }
