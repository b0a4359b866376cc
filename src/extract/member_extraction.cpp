// Everything that happens to one selected member: name, version, position, password,
// output, events, decoding, time and attributes, and the CRC-32 comparison.
#include <cstdio>
#include <cstring>

#include "archive/archive_cursor.h"
#include "common/name_text.h"
#include "extract/archive_session.h"
#include "extract/authenticity.h"
#include "extract/extract_run.h"
#include "extract/front_end.h"
#include "extract/inflate_call.h"
#include "extract/run_host.h"
#include "extract/traditional_cipher.h"
#include "options/option_settings.h"
#include "platform/fs.h"

namespace {

// Members that record version 2.5 or later as needed to extract are refused.
constexpr uint16_t kFirstUnsupportedVersion = 25;
// Zip64 records (and nothing else new) need version 4.5: the reader takes them.
constexpr uint16_t kZip64Version = 45;
// Prompts answered with a password before a member is given up.
constexpr int kPasswordPrompts = 5;

constexpr const char* kMethodVerbs[14] = {
    " Extracting", "Unshrinking", " Unreducing", " Unreducing", " Unreducing", " Unreducing", "  Exploding",
    " Extracting", "  Inflating", "  Inflating", "  Un-HA-ing", "  Un-SB-ing", " Un-NEO-ing",
    "Unknown compression method for file",
};

// The password loop: the starting password, then up to five entered ones. Sets
// *accepted once a password was accepted; leaves it false after the member was given up
// with its warning.
Fault accept_password(ExtractRun& run, const CentralEntry& entry, bool* accepted) {
    const RunContext& c = run.context;
    OptionSettings& settings = c.settings;
    MemberState& m = run.member;
    *accepted = false;
    uint8_t saved[kEncryptionHeaderSize];
    if (Fault fault = c.session.read_archive_exact(saved, sizeof saved)) return fault;
    uint8_t check = (entry.flags() & zip::kFlagDataDescriptor) ? static_cast<uint8_t>(entry.dos_time() >> 8)
                                             : static_cast<uint8_t>(entry.crc() >> 24);
    for (int prompts = 0;; ++prompts) {
        uint8_t header[kEncryptionHeaderSize];
        std::memcpy(header, saved, sizeof header);
        decrypt_header(run.keys, settings.password_text ? settings.password_text : "", header);
        if (header[kEncryptionHeaderSize - 1] == check) {
            *accepted = true;
            return Fault();
        }
        if (prompts == kPasswordPrompts) {
            c.host.warning(WarningCode::IncorrectPassword, m.member_name);
            return Fault();
        }
        // The answer goes into the record's own 32-byte store, never into an option
        // text that may be shorter; the accepted password stays the starting one.
        char* store = settings.password_store;
        int answer = c.front_end.ask_password(m.member_name, store, kPasswordSize);
        if (answer == kPasswordTry) {
            store[kPasswordSize - 1] = '\0';
            settings.password_text = store;
            continue;
        }
        if (answer == kPasswordSkipAll) settings.Password = 0;
        c.host.warning(WarningCode::SkippingEncrypted, "");
        return Fault();
    }
}

}  // namespace

// The member's first events: what is done to it, and its name.
static void send_first_events(ExtractRun& run, const CentralEntry& entry) {
    const RunContext& c = run.context;
    if (c.settings.command == CommandTest)
        c.host.event(EventTesting, nullptr);
    else
        c.host.event(EventMethod, method_verb(entry.method()));
    c.host.event(EventFileName, run.member.display_name);
}

ExtractRun::ExtractRun(const RunContext& context) : context(context) {}

const char* method_verb(uint16_t method) { return kMethodVerbs[method < 13 ? method : 13]; }

Fault extract_member(ExtractRun& run, const CentralEntry& entry, bool* stop) {
    bool data_follows = false;
    if (Fault fault = start_member(run, entry, stop, &data_follows)) return fault;
    if (!data_follows) return Fault();
    if (Fault fault = finish_member(run, entry)) return fault;
    count_member(run, entry, run.member);
    return Fault();
}

void count_member(ExtractRun& run, const CentralEntry& entry, const MemberState& member) {
    if (member.good) run.good_count += 1;
    if (member.crc_failed) av_crc_failed(run.context.session.authenticity(), entry, member.computed_crc);
}

void copy_member_state(MemberState& to, const MemberState& from) {
    to = from;
    if (from.display_name == from.output_path)
        to.display_name = to.output_path;
    else
        to.display_name = to.member_name;
}

Fault start_member(ExtractRun& run, const CentralEntry& entry, bool* stop, bool* data_follows) {
    const RunContext& c = run.context;
    OptionSettings& settings = c.settings;
    MemberState& m = run.member;
    *stop = false;
    *data_follows = false;

    // Name.
    uint32_t length = static_cast<uint32_t>(utf8_cut(entry.name(), entry.name_length(), kPathMax - 1));
    std::memcpy(m.member_name, entry.name(), length);
    m.name_cut = length < entry.name_length();
    m.member_name[length] = '\0';
    slashes_forward(m.member_name);
    m.display_name = m.member_name;
    m.is_directory = (length != 0 && m.member_name[length - 1] == '/') || entry.is_directory();

    // Reset.
    m.decrypting = false;
    m.stop_requested = false;
    m.good = false;
    m.crc_failed = false;
    m.new_file = false;
    m.create_pending = false;
    m.made_file = false;
    run.output.reset();

    // Version.
    uint16_t v = entry.version_needed();
    if (v >= kFirstUnsupportedVersion && v != kZip64Version) {
        // The version, then as much of the name as the 260-character text holds.
        int n = std::snprintf(m.message_text, sizeof m.message_text, "%d.%d to extract: ", v / 10, v % 10);
        size_t room = sizeof m.message_text - 1 - static_cast<size_t>(n);
        size_t name_length = std::strlen(m.member_name);
        if (name_length > room) name_length = room;
        std::memcpy(m.message_text + n, m.member_name, name_length);
        m.message_text[n + name_length] = '\0';
        c.host.warning(WarningCode::NeedsNewerVersion, m.message_text);
        return Fault();
    }

    // Position.
    if (Fault fault = c.session.open_member(entry)) return fault;

    // Encryption.
    if (entry.encrypted()) {
        if (settings.Password == 0) {
            c.host.warning(WarningCode::SkippingEncrypted, m.member_name);
            return Fault();
        }
        m.decrypting = true;
        bool accepted = false;
        if (Fault fault = accept_password(run, entry, &accepted)) return fault;
        if (!accepted) return Fault();
        uint64_t packed = entry.compressed_size();
        m.packed_left = packed > kEncryptionHeaderSize ? packed - kEncryptionHeaderSize : 0;
    } else {
        m.packed_left = entry.compressed_size();
    }

    // Output.
    bool ready = false;
    if (Fault fault = prepare_output(run, entry, &ready)) return fault;
    if (!ready) {
        *stop = m.stop_requested;
        return Fault();
    }

    // The first events come once the output file is made, here or by the worker.
    *data_follows = !m.is_directory;
    if (m.create_pending) return Fault();
    send_first_events(run, entry);
    if (m.is_directory) run.good_count += 1;
    return Fault();
}

Fault finish_member(ExtractRun& run, const CentralEntry& entry) {
    const RunContext& c = run.context;
    const OptionSettings& settings = c.settings;
    MemberState& m = run.member;
    bool testing = settings.command == CommandTest;
    if (m.create_pending) {
        m.create_pending = false;
        if (!create_output(run, entry, m.created_attributes)) return Fault();
        send_first_events(run, entry);
    }

    // Start of data, then decode.
    run.crc = 0xFFFFFFFFu;
    m.written = 0;
    m.expected_size = entry.uncompressed_size();
    bool decoded = true;
    uint16_t method = entry.method();
    if (method == 0) {
        copy_stored(run);
    } else if (method == 8 || method == 9) {
        int r = inflate_member(run, method == 8);
        // A fault inside the decoder's reads or writes ends the run; whatever the
        // decoder made of the missing data after it is of no interest.
        if (run.fault) return run.fault;
        if (r != 0) {
            c.host.warning(static_cast<WarningCode>(r), m.member_name);
            decoded = false;
        }
    } else {
        c.host.warning(WarningCode::UnknownMethod, m.member_name);
        decoded = false;
    }
    if (run.fault) return run.fault;

    bool extracting = settings.command == CommandExtract;
    uint32_t computed = ~run.crc;
    bool good = decoded && entry.crc() == computed;
    // A member that failed its check is not left looking like a good file: it is
    // removed (its warning says so), before its attributes could make it read-only.
    if (!good) {
        discard_partial_output(run);
    } else {
        if (extracting && !(entry.external_attributes() & fs::kAttrVolumeLabel) && run.output)
            set_output_time(*run.output, entry.dos_stamp());
        run.output.reset();
        // A new file made with these attributes has them already: one system call less.
        uint32_t attributes = masked_attributes(entry.external_attributes(), settings.Mask);
        if (extracting && !(m.new_file && fs::fs_new_file_has_attributes(m.created_attributes, attributes)))
            set_output_attributes(m.display_name, attributes);
    }
    if (!decoded) return Fault();

    if (good) {
        c.host.event(testing ? EventTested : EventExtracted, nullptr);
        if (entry.internal_attributes() & kAvMarkBits) c.host.event(EventAuthentic, nullptr);
        m.good = true;
    } else {
        m.crc_failed = true;
        m.computed_crc = computed;
        c.host.warning(WarningCode::CrcFailed, m.member_name);
    }
    return Fault();
}

void copy_stored(ExtractRun& run) {
    MemberState& m = run.member;
    if (m.packed_left != m.expected_size) {
        run.context.host.warning(WarningCode::UnexpectedSize, "");
        uint64_t smaller = m.packed_left < m.expected_size ? m.packed_left : m.expected_size;
        m.packed_left = m.expected_size = smaller;
    }
    // Copied through the input buffer, 61,440 bytes per read and write rather than the
    // work buffer's 10,240: a sixth of the system calls. The decoder refills that buffer
    // before it reads it, at every member; the window is not used, because a later
    // member's distances may reach back into what it holds.
    uint8_t* buffer = run.input.get();
    const uint32_t capacity = run.input_size;
    uint64_t remaining = m.expected_size;
    while (remaining != 0) {
        uint32_t n = remaining < capacity ? static_cast<uint32_t>(remaining) : capacity;
        uint32_t r = read_member_data(run, buffer, n);
        if (r == 0) break;
        write_output(run, buffer, r);
        remaining -= r;
    }
}

// After a fault nothing more is read: the decoder sees the end of the member's data.
uint32_t read_member_data(ExtractRun& run, uint8_t* buffer, uint32_t n) {
    MemberState& m = run.member;
    if (run.fault) return 0;
    uint32_t want = n;
    if (m.packed_left < n) {
        if (m.packed_left == 0) return 0;
        want = static_cast<uint32_t>(m.packed_left);
    }
    uint32_t got = 0;
    // A worker that cut an existing file short in place (it could not be moved aside)
    // goes on to its end: stopped, it would lose a file that one thread would have left
    // as it was. Its file stays once whole and checked (MemberPipeline::remove_output).
    bool replacing_in_place = m.made_file && !m.new_file;
    if (run.cancelled && run.cancelled->load(std::memory_order_relaxed) && !replacing_in_place) return 0;
    if (want) run.fault = run.data_source ? run.data_source->read(buffer, want, &got)
                                          : run.context.session.read_archive(buffer, want, &got);
    if (run.fault) return 0;
    m.packed_left -= got;
    if (m.decrypting) decrypt_buffer(run.keys, buffer, got);
    return got;
}
