// The short-date order from the locale's date format (LC_TIME of the environment).
#include <langinfo.h>
#include <locale.h>

#include "platform/posix/posix_internal.h"
#include "platform/regional.h"

namespace posix {

// Looks for the first day, month or year conversion of a strftime format. Flags,
// widths and the E and O modifiers between "%" and the conversion are passed over.
char date_order_from_format(const char* format) {
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        while (*p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#' || (*p >= '1' && *p <= '9')) ++p;
        if (*p == 'E' || *p == 'O') ++p;
        switch (*p) {
        case 'd':
        case 'e': return '1';
        case 'y':
        case 'Y':
        case 'C':
        case 'G':
        case 'g':
        case 'F': return '2';
        case 'm':
        case 'b':
        case 'B':
        case 'h':
        case 'D': return '0';
        case '\0': return '0';
        default: break;
        }
    }
    return '0';
}

}  // namespace posix

namespace region {

char date_order() {
    locale_t locale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return '0';
    char order = posix::date_order_from_format(::nl_langinfo_l(D_FMT, locale));
    ::freelocale(locale);
    return order;
}

}  // namespace region
