// Where a member's data goes: the output path with its checks, directories, the
// overwrite rules, the output writer with its CRC-32, and time and attributes.
#include <cstring>
#include <new>

#include "archive/central_entry.h"
#include "common/crc32.h"
#include "extract/device_names.h"
#include "extract/extract_run.h"
#include "extract/front_end.h"
#include "extract/member_pipeline.h"
#include "extract/run_host.h"
#include "options/option_settings.h"
#include "platform/fs.h"
#include "platform/sys_errors.h"
#include "platform/volumes.h"

namespace {

bool exists(const char* path, fs::FileInfo* info = nullptr) {
    fs::FileInfo found;
    return fs::fs_find_file(path, info ? info : &found);
}

uint32_t output_attributes(const CentralEntry& entry, uint32_t mask) {
    switch (entry.version_made_by() >> 8) {
    case 0: case 3: case 6: case 10: return masked_attributes(entry.external_attributes(), mask);
    default: return fs::kAttrArchive;
    }
}

// Nothing reads the output's size or times back: the stream is opened without the lookup.
void open_output(ExtractRun& run, uint32_t attributes, uint32_t disposition = fs::kCreateAlways) {
    run.output.reset(new (std::nothrow) FileStream(run.member.display_name, fs::kGenericWrite, 0,
                                                   disposition, attributes, 0, false));
    run.member.new_file = run.output && run.output->is_open() && fs::fs_last_error() != sys::ERROR_ALREADY_EXISTS_CODE;
    run.member.created_attributes = attributes;
}

bool output_open(const ExtractRun& run) { return run.output && run.output->is_open(); }

// Makes the directories of the output path; a directory member makes its own too.
void make_directories(ExtractRun& run, const CentralEntry& entry, uint32_t mask) {
    const OptionSettings& settings = run.context.settings;
    MemberState& m = run.member;
    char work[kPathMax];
    join_path(work, m.display_name, "");
    char* last = std::strrchr(work, '/');
    // A directory member is a directory also without a "/" in its path (one its MS-DOS
    // attributes mark, at the top of the current directory).
    if (last || m.is_directory) {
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
        } else if (settings.Recurse == 0) {
            // Only 1 and 0 have a meaning here: any other stored value makes no
            // directory and raises nothing more than the failed open's warning.
            run.context.host.warning(WarningCode::IllegalPath, work);
        }
    }
    run.output.reset();
}

// The overwrite rules for an existing output file, repeated while the user renames.
// Returns 1 to go on and create the file, 0 to skip the member.
int apply_overwrite_rules(ExtractRun& run, const CentralEntry& entry) {
    const RunContext& c = run.context;
    OptionSettings& settings = c.settings;
    MemberState& m = run.member;
    for (;;) {
        if (settings.Overwrite == OverwriteAlways || !exists(m.display_name)) return 1;
        if (settings.Overwrite == OverwriteNever) {
            c.host.event(EventSkipping, m.display_name);
            return 0;
        }
        int answer = c.front_end.ask_overwrite(m.display_name, entry);
        switch (answer) {
        case 'A': case 'a': settings.Overwrite = OverwriteAlways; return 1;
        case 'N': case 'n': c.host.event(EventSkipping, m.display_name); return 0;
        case 'V': case 'v':
            settings.Overwrite = OverwriteNever;
            c.host.event(EventSkipping, m.display_name);
            return 0;
        case kAnswerAbandon: m.stop_requested = true; return 0;
        case 'R': case 'r': {
            for (;;) {
                m.message_text[0] = '\0';
                if (!c.front_end.ask_new_name("New filename? ", m.message_text, sizeof m.message_text)) continue;
                m.message_text[sizeof m.message_text - 1] = '\0';
                if (std::strpbrk(m.message_text, "*?")) {
                    c.host.console_print("Illegal character in filename.");
                    continue;
                }
                break;
            }
            slashes_forward(m.message_text);
            bool absolute = m.message_text[0] == '/' || (m.message_text[0] && m.message_text[1] == ':');
            join_path(m.output_path, absolute ? "" : run.base_directory, m.message_text);
            m.display_name = m.output_path;
            continue;
        }
        default: return 1;
        }
    }
}

int apply_volume_label(ExtractRun& run) {
    MemberState& m = run.member;
    if (run.context.settings.Volume == 0) return 0;
    const char* base = run.base_directory;
    bool drive = base[0] && base[1] == ':';
    char root[4] = {base[0], ':', '\\', '\0'};
    // The label is the member's name itself, its "." blanked in place, so that the
    // file-name event and every later warning show the label as applied ("LABEL 01").
    if (set_volume_label(drive ? root : nullptr, m.member_name) == 0) return 1;
    char shown[kPathMax];
    char prefix[3] = {base[0], ':', '\0'};
    join_path(shown, drive ? prefix : "", m.member_name);
    run.context.host.warning(WarningCode::CannotCreate, shown);
    return 0;
}

// A file member whose output file an earlier member of the run made under another name
// (names that differ only in case, on Windows, or long names cut to the same path) gets
// the first free numbered name, "name (2).ext", with a warning. False: no free name
// (or no room for one), the member is skipped with a warning.
bool keep_apart_from_earlier_members(ExtractRun& run) {
    MemberState& m = run.member;
    NameUse use = run.output_names.use_of(m.display_name);
    // Two names cut to the same text are two members, not a duplicate.
    if (use == NameUse::Same && m.name_cut) use = NameUse::Different;
    if (use != NameUse::Different) return true;
    char candidate[kPathMax];
    for (unsigned n = 2; n < 1000; ++n) {
        if (!numbered_name(candidate, sizeof candidate, m.display_name, n)) break;
        // An earlier member's file of that name is made (or not) before the test.
        if (run.order) run.order->finish_file(candidate);
        if (run.output_names.use_of(candidate) != NameUse::Free || exists(candidate)) continue;
        join_path(m.output_path, candidate, "");
        m.display_name = m.output_path;
        run.context.host.warning(WarningCode::NameTaken, m.display_name);
        return true;
    }
    run.context.host.warning(WarningCode::CannotCreate, m.display_name);
    return false;
}

// Moves the existing output file aside (a worker's run, see ExtractRun::set_aside), so
// that the member's file is made new. What CREATE_ALWAYS would refuse is left in place
// for it to refuse as on one thread: a read-only file, a folder, a hidden or system
// file that the new attributes would not keep, and a file open elsewhere (the move
// fails).
void set_aside_existing(ExtractRun& run, uint32_t attributes) {
    MemberState& m = run.member;
    fs::FileInfo info;
    // Found at once, by its exact name.
    if (!exists(m.display_name, &info)) return;
    if (info.attributes & (fs::kAttrReadOnly | fs::kAttrDirectory)) return;
    if (info.attributes & (fs::kAttrHidden | fs::kAttrSystem) & ~attributes) return;
    // A name found under another spelling (case, a short name) keeps it, as CREATE_ALWAYS
    // keeps it: that file is replaced in place.
    const char* leaf = std::strrchr(m.display_name, '/');
    if (std::strcmp(info.name, leaf ? leaf + 1 : m.display_name) != 0) return;
    // The file's folder with its final "/" ("C:/", "/" and "dir/" stay folders; empty for
    // the current one), made in the buffer that then receives the temporary name.
    std::strcpy(run.set_aside, m.display_name);
    char* slash = std::strrchr(run.set_aside, '/');
    *(slash ? slash + 1 : run.set_aside) = '\0';
    if (!fs::fs_move_to_temp_name(m.display_name, run.set_aside, "~qv", run.set_aside)) run.set_aside[0] = '\0';
}

}  // namespace

void put_back_set_aside(ExtractRun& run) {
    if (!run.set_aside[0]) return;
    fs::fs_rename(run.set_aside, run.member.display_name);
    run.set_aside[0] = '\0';
}

Fault prepare_output(ExtractRun& run, const CentralEntry& entry, bool* ready) {
    const OptionSettings& settings = run.context.settings;
    MemberState& m = run.member;
    *ready = false;
    if (settings.command != CommandExtract) {
        if (m.is_directory) return Fault();
        if (settings.command == CommandPrint) {
            if (Fault fault = open_print_device(run)) return fault;
        }
        *ready = true;
        return Fault();
    }
    if (name_leaves_destination(m.member_name)) {
        run.context.host.warning(WarningCode::IllegalPath, m.member_name);
        return Fault();
    }
    uint32_t attributes = output_attributes(entry, settings.Mask);
    if (attributes & fs::kAttrVolumeLabel) {
        *ready = apply_volume_label(run) != 0;
        return Fault();
    }
    // A label is no file; anything else under a device's name would open the device.
    if (fs::fs_reserves_device_names() && names_windows_device(m.member_name)) {
        run.context.host.warning(WarningCode::IllegalPath, m.member_name);
        return Fault();
    }

    // The path as the file system takes it: "d/./x" and "d//x" are the file of "d/x",
    // and are shown and compared with earlier members' files as that name.
    char name[kPathMax];
    join_path(name, m.member_name, "");
    drop_empty_components(name);
    const char* leaf = name;
    if (settings.Recurse == 0) {
        const char* slash = std::strrchr(name, '/');
        if (slash) leaf = slash + 1;
    }
    if (!join_path(m.output_path, run.base_directory, leaf)) m.name_cut = true;
    m.display_name = m.output_path;

    // The earlier members whose files this path meets are done with them before this
    // one looks at the disk: what exists is then what one thread would find.
    if (run.order) run.order->finish_file(m.display_name);
    if (m.is_directory) {
        if (settings.Path == 0) return Fault();
        // Looked up without its final "/", which not every system accepts in a lookup.
        char bare[kPathMax];
        join_path(bare, m.display_name, "");
        size_t n = std::strlen(bare);
        if (n > 1 && bare[n - 1] == '/') bare[n - 1] = '\0';
        fs::FileInfo info;
        if (exists(bare, &info) && (info.attributes & fs::kAttrDirectory)) return Fault();
    } else {
        if (!keep_apart_from_earlier_members(run) || !apply_overwrite_rules(run, entry)) return Fault();
    }

    run.output.reset();
    if (m.is_directory) {
        make_directories(run, entry, settings.Mask);
        *ready = true;
        return Fault();
    }
    if (run.create_in_finish) {
        // The worker makes the file; later members of this name wait for it, and the
        // name is noted once the file was made (MemberPipeline), as on one thread: a
        // file that could not be made takes no name from a later member.
        m.create_pending = true;
        m.created_attributes = attributes;
        *ready = true;
        return Fault();
    }
    if (!create_output(run, entry, attributes)) return Fault();
    if (!run.output_names.remember(m.display_name)) return Fault(ErrorCode::OutOfMemory);
    *ready = true;
    return Fault();
}

bool create_output(ExtractRun& run, const CentralEntry& entry, uint32_t attributes) {
    const OptionSettings& settings = run.context.settings;
    MemberState& m = run.member;
    // A worker tries for a new file first: only a file that exists is looked up and
    // moved aside.
    if (run.sets_aside_replaced) {
        open_output(run, attributes, fs::kCreateNew);
        if (!output_open(run) && fs::fs_last_error() == sys::ERROR_FILE_EXISTS_CODE) set_aside_existing(run, attributes);
    }
    if (!output_open(run)) open_output(run, attributes);
    if (!output_open(run) && settings.Path == 1) {
        make_directories(run, entry, settings.Mask);
        open_output(run, attributes);
    }
    m.made_file = output_open(run);
    if (m.made_file) return true;
    run.output.reset();
    put_back_set_aside(run);
    run.context.host.warning(WarningCode::CannotCreate, m.display_name);
    return false;
}

Fault open_print_device(ExtractRun& run) {
    const OptionSettings& settings = run.context.settings;
    const char* device = settings.print_device ? settings.print_device.get() : "PRN";
    // A file the user names is appended to, and made where missing; a link the user
    // names is followed, as a shell's redirection does.
    bool present = exists(device);
    run.output.reset(new (std::nothrow) FileStream(device, fs::kGenericWrite, 0,
                                                   present ? fs::kOpenExisting : fs::kOpenAlways,
                                                   present ? 0 : fs::kAttrNormal));
    if (!output_open(run)) {
        run.output.reset();
        return Fault(ErrorCode::CannotOpenForWrite, device);
    }
    run.output->seek(0, fs::kSeekEnd);
    return Fault();
}

void discard_partial_output(ExtractRun& run) {
    if (kMemberWorkers) abandon_member_workers(run);
    bool had_file = output_open(run) && run.context.settings.command == CommandExtract && !run.member.is_directory;
    run.output.reset();
    if (had_file) fs::fs_delete(run.member.display_name);
}

// After a fault nothing more is written.
uint32_t write_output(ExtractRun& run, const uint8_t* data, uint32_t n) {
    MemberState& m = run.member;
    if (run.fault) return 0;
    if (m.written + n > m.expected_size) n = static_cast<uint32_t>(m.expected_size - m.written);
    if (run.output) {
        uint32_t done = 0;
        if (n != 0 && run.output->write(data, n, &done) != 0) {
            // The stream stays with the run: the fault's end of the run closes and
            // removes the partly written file (discard_partial_output).
            run.fault = Fault(ErrorCode::DiskFull, m.display_name);
            return 0;
        }
    } else if (run.context.settings.command == CommandConsole) {
        run.context.host.console_data(data, n);
    }
    m.written += n;
    run.crc = crc32_update(run.crc, data, n);
    run.context.host.progress_echo(m.written, m.expected_size);
    return n;
}

void set_output_time(FileStream& out, uint32_t dos_stamp) { fs::fs_set_time(out.handle(), dos_stamp); }

void set_output_attributes(const char* path, uint32_t attributes) { fs::fs_set_attributes(path, attributes); }

int set_volume_label(const char* root_or_none, char* label) {
    if (char* dot = std::strchr(label, '.')) *dot = ' ';
    return fs::fs_set_volume_label(root_or_none, label);
}
