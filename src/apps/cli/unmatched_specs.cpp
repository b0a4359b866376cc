/*
 * Finds the include specs that no member name matches, by trying each spec on the members until
 * one fits, and names them on standard error.
 */
#include "apps/cli/unmatched_specs.h"

#include <cstdio>
#include <cstring>

#include "apps/cli/console_output.h"
#include "extract/archive_session.h"
#include "options/option_settings.h"

namespace {

bool matches_a_member(const ArchiveSession& session, const char* spec) {
    char name[kMatchNameSize];
    for (uint32_t i = 0; i < session.entry_count(); ++i) {
        const CentralEntry& e = session.entries()[i];
        if (match_spec(spec, make_match_name(name, e.name(), e.name_length()))) return true;
    }
    return false;
}

// An -INCLUDE value stands in the list twice (added when it is read, and again from the
// values when the run starts): it is named once.
bool earlier_in_list(const SpecNode* list, const SpecNode* spec) {
    // The walk stops at the node itself, compared by address, so a spec is never taken for its own
    // duplicate.
    for (const SpecNode* earlier = list; earlier != spec; earlier = earlier->next.get())
        if (std::strcmp(earlier->text.get(), spec->text.get()) == 0) return true;
    return false;
}

}  // namespace

bool user_gave_specs(const ArchiveSession& session, const OptionSettings& settings) {
    return session.specs().include || (settings.include_values && settings.include_values[0]);
}

uint32_t report_unmatched_specs(const ArchiveSession& session) {
    const SpecNode* list = session.specs().include.get();
    uint32_t unmatched = 0;
    for (const SpecNode* spec = list; spec; spec = spec->next.get()) {
        // A repeated spec is neither printed nor counted again: with a.txt, b.txt, a.txt in the
        // list and no match for them, two lines appear and the result is 2.
        if (matches_a_member(session, spec->text.get()) || earlier_in_list(list, spec)) continue;
        ++unmatched;
        std::fflush(stdout);
        print_console_text(stderr, "no member matches: ");
        print_console_text(stderr, spec->text.get());
        std::fputc('\n', stderr);
    }
    return unmatched;
}
