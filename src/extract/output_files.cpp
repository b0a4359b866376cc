// Where a member's data goes: the output path with its checks, directories, the
// overwrite rules, the output writer with its CRC-32, and time and attributes.
#include <cstring>
#include <new>

#include "archive/archive_session.h"
#include "engine/console_hooks.h"
#include "engine/front_end.h"
#include "engine/program_state.h"
#include "engine/progress_events.h"
#include "engine/report.h"
#include "extract/crc32.h"
#include "extract/device_names.h"
#include "extract/extract_run.h"
#include "options/option_settings.h"
#include "platform/fs.h"
#include "platform/volumes.h"

namespace {


// Copies at most fs::kPathMax - 1 characters of a then b into out.
void join(char* out, const char* a, const char* b) {
    size_t n = 0;
    for (const char* p = a; *p && n < fs::kPathMax - 1; ++p) out[n++] = *p;
    for (const char* p = b; *p && n < fs::kPathMax - 1; ++p) out[n++] = *p;
    out[n] = '\0';
}

bool exists(const char* path, fs::FileInfo* info = nullptr) {
    fs::FileInfo found;
    fs::Handle h = fs::fs_find_first(path, &found);
    if (h == fs::kInvalidHandle) return false;
    fs::fs_find_close(h);
    if (info) *info = found;
    return true;
}

uint32_t output_attributes(const CentralEntry& entry, uint32_t mask) {
    switch (entry.version_made_by() >> 8) {
    case 0: case 3: case 6: case 10: return masked_attributes(entry.external_attributes(), mask);
    default: return fs::kAttrArchive;
    }
}

void open_output(ExtractRun& run, uint32_t attributes) {
    run.output.reset(new (std::nothrow) FileStream(run.member.display_name, fs::kGenericWrite, 0,
                                                   fs::kCreateAlways, attributes));
}

bool output_open(const ExtractRun& run) { return run.output && run.output->is_open(); }

// Makes the directories of the output path; a directory member makes its own too.
void make_directories(ExtractRun& run, const CentralEntry& entry, uint32_t mask) {
    const OptionSettings& settings = option_settings();
    MemberState& m = run.member;
    char work[fs::kPathMax];
    join(work, m.display_name, "");
    char* last = std::strrchr(work, '/');
    if (last) {
        if (!m.is_directory) *last = '\0';
        for (char* p = work; *p; ++p) {
            if (*p != '/' || p == work) continue;
            *p = '\0';
            if (settings.Recurse == 1) fs::fs_make_dir(work);
            *p = '/';
        }
        if (settings.Recurse == 1) {
            fs::fs_make_dir(work);
            fs::fs_set_attributes(work, masked_attributes(entry.external_attributes(), mask));
        } else {
            report_warning(WarningCode::IllegalPath, work);
        }
    }
    run.output.reset();
}

// The overwrite rules for an existing output file, repeated while the user renames.
// Returns 1 to go on and create the file, 0 to skip the member.
int apply_overwrite_rules(ExtractRun& run, const CentralEntry& entry) {
    OptionSettings& settings = option_settings();
    MemberState& m = run.member;
    for (;;) {
        if (settings.Overwrite == OverwriteAlways || !exists(m.display_name)) return 1;
        if (settings.Overwrite == OverwriteNever) {
            event_skipping(m.display_name);
            return 0;
        }
        int answer = asked_front_end().ask_overwrite(m.display_name, entry);
        switch (answer) {
        case 'A': case 'a': settings.Overwrite = OverwriteAlways; return 1;
        case 'N': case 'n': event_skipping(m.display_name); return 0;
        case 'V': case 'v':
            settings.Overwrite = OverwriteNever;
            event_skipping(m.display_name);
            return 0;
        case kAnswerAbandon: m.stop_requested = true; return 0;
        case 'R': case 'r': {
            for (;;) {
                m.message_text[0] = '\0';
                if (!asked_front_end().ask_new_name("New filename? ", m.message_text, sizeof m.message_text)) continue;
                m.message_text[sizeof m.message_text - 1] = '\0';
                if (std::strpbrk(m.message_text, "*?")) {
                    console_print("Illegal character in filename.");
                    continue;
                }
                break;
            }
            for (char* p = m.message_text; *p; ++p)
                if (*p == '\\') *p = '/';
            bool absolute = m.message_text[0] == '/' || (m.message_text[0] && m.message_text[1] == ':');
            join(m.output_path, absolute ? "" : run.base_directory, m.message_text);
            m.display_name = m.output_path;
            continue;
        }
        default: return 1;
        }
    }
}

int apply_volume_label(ExtractRun& run) {
    MemberState& m = run.member;
    if (option_settings().Volume == 0) return 0;
    const char* base = run.base_directory;
    bool drive = base[0] && base[1] == ':';
    char root[4] = {base[0], ':', '\\', '\0'};
    char label[fs::kPathMax];
    join(label, m.member_name, "");
    if (set_volume_label(drive ? root : nullptr, label) == 0) return 1;
    char shown[fs::kPathMax];
    char prefix[3] = {base[0], ':', '\0'};
    join(shown, drive ? prefix : "", label);
    report_warning(WarningCode::CannotCreate, shown);
    return 0;
}

}  // namespace

bool name_leaves_destination(const char* name) {
    if (std::strchr(name, ':') || name[0] == '/') return true;
    // A component of two or more dots (spaces aside) climbs out on every system that
    // trims trailing dots and blanks from names.
    const char* start = name;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\0') {
            int dots = 0;
            bool other = false;
            for (const char* q = start; q < p; ++q) {
                if (*q == '.') ++dots;
                else if (*q != ' ') other = true;
            }
            if (!other && dots >= 2) return true;
            if (*p == '\0') return false;
            start = p + 1;
        }
    }
}

int prepare_output(ExtractRun& run, const CentralEntry& entry) {
    const OptionSettings& settings = option_settings();
    MemberState& m = run.member;
    if (settings.command != CommandExtract) {
        if (m.is_directory) return 0;
        if (settings.command == CommandPrint) return open_print_device(run);
        return 1;
    }
    if (name_leaves_destination(m.member_name)) {
        report_warning(WarningCode::IllegalPath, m.member_name);
        return 0;
    }
    uint32_t attributes = output_attributes(entry, settings.Mask);
    if (attributes & fs::kAttrVolumeLabel) return apply_volume_label(run);
    // A label is no file; anything else under a device's name would open the device.
    if (fs::fs_reserves_device_names() && names_windows_device(m.member_name)) {
        report_warning(WarningCode::IllegalPath, m.member_name);
        return 0;
    }

    const char* leaf = m.member_name;
    if (settings.Recurse == 0) {
        const char* slash = std::strrchr(m.member_name, '/');
        if (slash) leaf = slash + 1;
    }
    join(m.output_path, run.base_directory, leaf);
    m.display_name = m.output_path;

    if (m.is_directory) {
        if (settings.Path == 0) return 0;
        // Looked up without its final "/", which not every system accepts in a lookup.
        char bare[fs::kPathMax];
        join(bare, m.display_name, "");
        size_t n = std::strlen(bare);
        if (n > 1 && bare[n - 1] == '/') bare[n - 1] = '\0';
        fs::FileInfo info;
        if (exists(bare, &info) && (info.attributes & fs::kAttrDirectory)) return 0;
    } else if (!apply_overwrite_rules(run, entry)) {
        return 0;
    }

    run.output.reset();
    if (!m.is_directory) open_output(run, attributes);
    if (m.is_directory || (!output_open(run) && settings.Path == 1)) {
        make_directories(run, entry, settings.Mask);
        if (!m.is_directory) open_output(run, attributes);
    }
    if (m.is_directory) return 1;
    if (output_open(run)) return 1;
    run.output.reset();
    report_warning(WarningCode::CannotCreate, m.display_name);
    return 0;
}

int open_print_device(ExtractRun& run) {
    const char* device = option_settings().print_device ? option_settings().print_device.get() : "PRN";
    bool present = exists(device);
    run.output.reset(new (std::nothrow) FileStream(device, fs::kGenericWrite, 0,
                                                   present ? fs::kOpenExisting : fs::kCreateAlways,
                                                   present ? 0 : fs::kAttrNormal));
    if (!output_open(run)) {
        run.output.reset();
        report_fatal(ErrorCode::CannotOpenForWrite, device);
    }
    run.output->seek(0, fs::kSeekEnd);
    return 1;
}

uint32_t write_output(ExtractRun& run, const uint8_t* data, uint32_t n) {
    MemberState& m = run.member;
    if (m.written + n > m.expected_size || m.written + n < m.written) n = m.expected_size - m.written;
    if (run.output) {
        uint32_t done = 0;
        if (n != 0 && run.output->write(data, n, &done) != 0) {
            run.output.reset();
            report_fatal(ErrorCode::DiskFull, m.display_name);
        }
    } else if (option_settings().command == CommandConsole) {
        console_data(data, n);
    }
    m.written += n;
    run.crc = crc32_update(run.crc, data, n);
    progress_echo(m.written, m.expected_size);
    return n;
}

void set_output_time(FileStream& out, uint32_t dos_stamp) { fs::fs_set_time(out.handle(), dos_stamp); }

void set_output_attributes(const char* path, uint32_t attributes) { fs::fs_set_attributes(path, attributes); }

int set_volume_label(const char* root_or_none, char* label) {
    if (char* dot = std::strchr(label, '.')) *dot = ' ';
    return fs::fs_set_volume_label(root_or_none, label);
}
