#include "options/option_settings.h"

OptionSettings& option_settings() {
    static OptionSettings settings;
    return settings;
}
