#pragma once
// The self-extractor's configuration: the record read from the block behind the program
// image, which presets the main dialog and the actions after extraction. A missing or
// damaged block never stops the program: the record falls back to its defaults (empty
// texts, all flags clear).
#include <cstdint>
#include <memory>

#include "sfxconfig/config_block.h"

class FileStream;
class WarningSink;
class ZipReader;

// Bits of the flags word: the initial state of the dialog's options. The dialog writes
// the user's choices back into the same word; the actions after extraction read it.
// Bits not named here have no meaning and are kept as loaded.
constexpr uint16_t SFX_RECREATE_DIRS = 0x0001;
constexpr uint16_t SFX_OVERWRITE_ALWAYS = 0x0004;
constexpr uint16_t SFX_OVERWRITE_NEVER = 0x0008;
constexpr uint16_t SFX_DISPLAY_MESSAGES = 0x0010;
constexpr uint16_t SFX_RUN_AFTER = 0x0040;
constexpr uint16_t SFX_CREATE_GROUPS = 0x0100;
constexpr uint16_t SFX_REGISTER_EXTENSIONS = 0x0400;
// The bootstrapper: extract into a fresh folder under the temporary directory, run the
// configured command there, wait for it, remove the folder and end with its status.
// A bit that older self-extractors keep as loaded and ignore, so they still show their
// dialog for such a block; a block without it is read as always.
constexpr uint16_t SFX_TEMP_RUN = 0x1000;

// Shown in a message box when a block is found but cannot be used (string 452).
constexpr const char* kInvalidOptionsText = "Invalid Options!";

class SfxConfig {
public:
    // The defaults, with the padding bytes zero.
    SfxConfig();
    SfxConfig(const SfxConfig&) = delete;
    SfxConfig& operator=(const SfxConfig&) = delete;

    // Reads the block from the file path (shared read access); a failed read raises its
    // warning through warnings (null: none). A file that cannot be opened gives the
    // defaults. False when a block was found that cannot be used: the caller shows
    // kInvalidOptionsText.
    bool load_sfx_config(const char* path, WarningSink* warnings = nullptr);
    // Scans from the stream's position in 12-byte steps; returns the body length (0 when
    // no header is found) and leaves the stream just after the header.
    uint32_t find_config_block(FileStream& stream);
    // Finds, reads, unscrambles and checks the body, then adjusts the flags. False as
    // for load_sfx_config.
    bool read_config_block(FileStream& stream);
    static void unscramble(uint8_t* bytes, uint32_t count, uint8_t key_start) {
        sfxblock::unscramble(bytes, count, key_start);
    }
    // Every required value of the body holds: format number, item sizes and ids, end of
    // items. Flags, texts and padding are not examined.
    bool config_is_valid() const;
    // Format 2, flags 0, every item header in place with its text area all NUL, end of
    // items 0; the padding bytes are left as they are.
    void set_config_defaults();

    // Each item's text, or null when the item is absent (its first byte NUL). Every text
    // ends inside its area; items 3 and 4 have a second NUL after it, so that their split
    // form (split_bar_list) also ends inside.
    char* default_directory() { return item_text(sfxblock::kItemDirectory); }
    char* run_after_command() { return item_text(sfxblock::kItemRunCommand); }
    char* program_groups() { return item_text(sfxblock::kItemGroups); }
    char* extension_list() { return item_text(sfxblock::kItemExtensions); }
    char* window_caption() { return item_text(sfxblock::kItemCaption); }
    const char* default_directory() const { return item_text(sfxblock::kItemDirectory); }
    const char* run_after_command() const { return item_text(sfxblock::kItemRunCommand); }
    const char* program_groups() const { return item_text(sfxblock::kItemGroups); }
    const char* extension_list() const { return item_text(sfxblock::kItemExtensions); }
    const char* window_caption() const { return item_text(sfxblock::kItemCaption); }

    // Sets the text of the item with id (the builder's side); false, and nothing
    // changed, when the text is longer than the item holds (item_text_limit).
    bool set_item_text(uint16_t id, const char* text);

    uint16_t flags() const;
    void set_flags(uint16_t flags);

    // True when a member name of the archive contains "/"; false without an archive.
    bool archive_has_directories(const ZipReader* archive) const;
    // The archive comment held with the end record; null without an archive or when the
    // comment length is 0.
    const char* archive_comment(const ZipReader* archive) const;

    // The display text of the extension list, built and replaced by the main dialog;
    // null at first.
    std::unique_ptr<char[]> extension_display;
    uint32_t signature;
    uint32_t version = sfxblock::kBlockVersion;
    // The largest body the record takes.
    uint32_t capacity = sfxblock::kBodySize;
    uint8_t body[sfxblock::kBodySize] = {};

private:
    char* item_text(uint16_t id);
    const char* item_text(uint16_t id) const;
    // Ends every text inside its area, whatever the block held.
    void terminate_items();
    void adjust_flags_at_load();
};

// Replaces every "|" in text by NUL, in place, making a sequence of NUL-terminated fields
// that ends with an empty one (supplied by the item's NUL padding).
void split_bar_list(char* text);
