// The wording of the fixed notices lives here, and only here. The texts are kept
// scrambled in the program file, so that the notices do not stand as plain text in the
// image for anyone to patch; each is unscrambled in place when first shown.
#include "ui/fixed_texts.h"

#include <cstddef>
#include <cstdint>

namespace {

// Each byte is XORed with a key that starts at kKeyStart and rises by kKeyStep from byte
// to byte. The terminator is stored scrambled too, so an untouched text never ends early.
constexpr uint8_t kKeyStart = 0x5D;
constexpr uint8_t kKeyStep = 0x1B;

template <size_t N>
struct ScrambledText {
    char bytes[N];
    bool plain;
};

template <size_t N>
constexpr ScrambledText<N> scramble(const char (&text)[N]) {
    ScrambledText<N> out{};
    uint8_t key = kKeyStart;
    for (size_t i = 0; i < N; ++i, key = static_cast<uint8_t>(key + kKeyStep))
        out.bytes[i] = static_cast<char>(static_cast<uint8_t>(text[i]) ^ key);
    out.plain = false;
    return out;
}

// Undoes scramble once and turns "|" into a line break.
template <size_t N>
const char* reveal(ScrambledText<N>& text) {
    if (!text.plain) {
        uint8_t key = kKeyStart;
        for (size_t i = 0; i < N; ++i, key = static_cast<uint8_t>(key + kKeyStep)) {
            char c = static_cast<char>(static_cast<uint8_t>(text.bytes[i]) ^ key);
            text.bytes[i] = c == '|' ? '\n' : c;
        }
        text.plain = true;
    }
    return text.bytes;
}

// The idle line under the options: one centred line of the main dialog.
constinit ScrambledText g_idle_line = scramble("Choose the destination folder, then press Extract or Test.");
// The About box: one line, then a few lines.
constinit ScrambledText g_about_line = scramble("QVSFX\xC2\xAE Self-Extractor 2.5.1");
constinit ScrambledText g_about_body =
    scramble("Self-extracting ZIP archives|for 32-bit Windows:|stored, deflated and encrypted files.");

}  // namespace

const char* idle_line_text() { return reveal(g_idle_line); }
const char* about_line_text() { return reveal(g_about_line); }
const char* about_body_text() { return reveal(g_about_body); }
