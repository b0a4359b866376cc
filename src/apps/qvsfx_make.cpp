// qvsfx-make: builds a self-extracting program from a folder or a ZIP archive.
// "qvsfx-make --help" describes the options.
#include "apps/qvsfx_make.h"

int main(int argc, char** argv) {
    static make::Settings settings;
    int status = make::parse_command_line(argc, argv, settings);
    if (status >= 0) return status;
    return make::build(settings);
}
