// The names of the attributes that a Mask value keeps (a clear bit keeps its attribute).
#include <cstring>

#include "options/option_settings.h"

char* OptionSettings::describe_kept_attributes(uint32_t mask, char* text) {
    bool read_only = !(mask & kMaskReadOnly);
    bool hidden = !(mask & kMaskHidden);
    bool system = !(mask & kMaskSystem);
    text[0] = '\0';
    if (read_only) std::strcat(text, hidden || system ? "Read-Only, " : "Read-Only");
    if (hidden) std::strcat(text, system ? "Hidden, " : "Hidden");
    if (system) std::strcat(text, "System");
    if (!text[0]) std::strcpy(text, "None");
    return text;
}
