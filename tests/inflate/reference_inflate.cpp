// The reference model of the member decoder (see reference_inflate.h).
#include "reference_inflate.h"

#include <cstring>

namespace test {

namespace {

constexpr uint8_t kMask[9] = {0, 1, 3, 7, 15, 31, 63, 127, 255};
// The order in which a dynamic header sends the code-length code's lengths; a header may stop
// early, and the rest count as 0.
constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Decodes one member in a single run call, block by block, with the bit reader, window and code
// tables as shared state. The low 8 + extra_ bits of bits_ are always loaded, with extra_ from 0
// to 7, so a table can be indexed by bits_ & 255 without a check. Errors are left in error_, which
// run tests after each block.
class Model {
public:
    // The model's window is circular: the buffer's first kInflateWindowSize bytes.
    Model(InflateIo& io, bool plain, const InflateBuffers& b, ReferenceStats& stats)
        : io_(io), plain_(plain), window_(b.window), window_size_(kInflateWindowSize), input_(b.input),
          input_size_(b.input_size), stats_(stats) {}

    int run() {
        refill();
        // A member with no bytes at all ends here with result 0 and no write_output call.
        if (past_end_ != 0) return 0;
        bits_ = next_byte();
        extra_ = 0;
        unsigned f;
        do {
            f = bits_ & 1;
            drop(1);
            if ((bits_ & 3) == 0) {
                drop(2);
                ++stats_.stored_blocks;
                copy_stored_block();
            } else if (read_code_tables()) {
                decode_codes();
            }
        } while (f == 0 && error_ == 0);
        // On an error the bytes still waiting in the window are not written.
        if (error_ != 0) return error_;
        // Done even when out_ is 0, which gives a call of length 0 that shows up in a recorded
        // call list.
        flush(out_);
        return 0;
    }

private:
    void refill() {
        // After the first read of 0 bytes the source is not asked again; further attempts are only
        // counted.
        if (past_end_ != 0) {
            ++past_end_;
            return;
        }
        uint32_t got = io_.read_member_data(input_, input_size_);
        if (got == 0) past_end_ = 1;
        next_ = 0;
        end_ = got;
    }
    uint8_t fetch() {
        if (next_ == end_) refill();
        // Past the end every byte reads as 0xFF, and next_ stays equal to end_, so each further
        // fetch raises the count.
        if (past_end_ != 0) return 0xFF;
        return input_[next_++];
    }
    uint8_t next_byte() {
        uint8_t b = fetch();
        // Refills as soon as the last byte is taken, unlike fetch, which waits until a byte is
        // needed. The byte is saved first because the refill overwrites input_. This timing
        // decides the order of the recorded calls.
        if (past_end_ == 0 && next_ == end_) refill();
        return b;
    }
    // 1 <= n <= 8.
    void drop_bits(unsigned n) {
        if (extra_ >= n) {
            bits_ >>= n;
            extra_ -= n;
        } else {
            // With extra_ 2 and n 5, two bits go, a new byte lands above the remaining eight,
            // three more bits go, and extra_ becomes 5.
            bits_ >>= extra_;
            bits_ |= static_cast<uint32_t>(fetch()) << 8;
            bits_ >>= n - extra_;
            extra_ = extra_ + 8 - n;
        }
    }
    void drop(unsigned n) {
        if (n > 8) {
            drop_bits(8);
            n -= 8;
        }
        if (n != 0) drop_bits(n);
    }
    uint32_t get(unsigned n) {
        if (n <= 8) {
            uint32_t v = bits_ & kMask[n];
            drop(n);
            return v;
        }
        // For n of 9 to 16 the low byte comes first and the rest goes above it.
        uint32_t v = bits_ & 255;
        drop_bits(8);
        v |= (bits_ & kMask[n - 8]) << 8;
        drop(n - 8);
        return v;
    }

    void flush(unsigned upto) {
        io_.write_output(window_, upto);
        // The window's bytes stay in place, so later matches can still reach them after writing
        // starts again at 0.
        out_ = 0;
    }
    void put(uint8_t b) {
        window_[out_++] = b;
        // Flushing at once when the window fills keeps out_ a valid index for the next store.
        if (out_ == window_size_) flush(window_size_);
    }

    bool build_table(unsigned count, const uint8_t* lengths, uint16_t* table, uint16_t* tree) {
        unsigned counts[17] = {};
        for (unsigned s = 0; s < count; ++s) counts[lengths[s]]++;
        unsigned next[17] = {};
        for (unsigned k = 1; k < 16; ++k) next[k + 1] = (next[k] + counts[k]) * 2;
        // The lengths must fill the code space exactly, counted in units of 15-bit codes: 1, 2, 2
        // give 16384 + 8192 + 8192 = 32768. A code with fewer than two symbols is let through
        // incomplete.
        if (count - counts[0] >= 2) {
            uint32_t sum = 0;
            for (unsigned k = 1; k <= 15; ++k) sum += counts[k] << (15 - k);
            if (sum != 1u << 15) {
                error_ = 11;
                return false;
            }
        }
        for (unsigned s = 0; s < count; ++s) {
            unsigned l = lengths[s];
            if (l == 0) continue;
            unsigned c = next[l]++;
            unsigned r = 0;
            // The stream delivers a code's top bit first, into the lowest bit of bits_, so codes
            // are stored reversed: 110 becomes 011.
            for (unsigned i = 0; i < l; ++i) r |= ((c >> i) & 1) << (l - 1 - i);
            scratch_[s] = static_cast<uint16_t>(r);
        }
        for (unsigned i = 0; i < 256; ++i) table[i] = 0;
        unsigned free_node = 0;
        for (unsigned s = count; s-- > 0;) {
            unsigned l = lengths[s];
            if (l == 0) continue;
            unsigned code = scratch_[s];
            if (l <= 8) {
                // A short code owns each index that ends in its bits: code 3 of length 3 fills 3,
                // 11, 19 and so on.
                for (unsigned i = code; i < 256; i += 1u << l) table[i] = static_cast<uint16_t>(s);
                continue;
            }
            uint16_t* entry = &table[code & 255];
            for (unsigned b = 8; b < l; ++b) {
                if (*entry == 0) {
                    tree[free_node] = tree[free_node + 1] = 0;
                    *entry = static_cast<uint16_t>(~free_node);
                    free_node += 2;
                }
                entry = &tree[static_cast<uint16_t>(~*entry) + ((code >> b) & 1)];
            }
            *entry = static_cast<uint16_t>(s);
        }
        return true;
    }

    bool read_code_tables() {
        unsigned t = bits_ & 3;
        drop(2);
        if (t == 1) {
            ++stats_.fixed_blocks;
            for (unsigned s = 0; s < 288; ++s) lengths_[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            for (unsigned d = 0; d < 32; ++d) dist_lengths_[d] = 5;
            return build_table(288, lengths_, ll_table_, ll_tree_) && build_table(32, dist_lengths_, dist_table_, dist_tree_);
        }
        if (t == 3) {
            error_ = 12;
            return false;
        }
        ++stats_.dynamic_blocks;
        // At most 288 and 32, which together just fill the 320 entries of lengths_.
        unsigned hlit = get(5) + 257, hdist = get(5) + 1, hclen = get(4) + 4;
        std::memset(cl_lengths_, 0, sizeof cl_lengths_);
        for (unsigned i = 0; i < hclen; ++i) cl_lengths_[kOrder[i]] = static_cast<uint8_t>(get(3));
        // These lengths are three-bit values, so no code is longer than 7 bits and no tree is
        // needed.
        if (!build_table(19, cl_lengths_, cl_table_, nullptr)) return false;
        // Literal/length and distance lengths form one sequence, and a repeat may run from the
        // first part into the second.
        for (unsigned i = 0; i < hlit + hdist;) {
            unsigned s = cl_table_[bits_ & 255];
            drop(cl_lengths_[s]);
            if (s < 16) {
                lengths_[i++] = static_cast<uint8_t>(s);
                continue;
            }
            unsigned rep;
            uint8_t value = 0;
            if (s == 16) {
                if (i == 0) {
                    error_ = 11;
                    return false;
                }
                value = lengths_[i - 1];
                rep = 3 + get(2);
            } else if (s == 17) {
                rep = 3 + get(3);
            } else {
                rep = 11 + get(7);
            }
            // Checked before storing, so a repeat cannot write past the announced count: at 250 of
            // 258, a run of 11 is an error.
            if (i + rep > hlit + hdist) {
                error_ = 11;
                return false;
            }
            while (rep-- != 0) lengths_[i++] = value;
        }
        std::memcpy(dist_lengths_, lengths_ + hlit, hdist);
        return build_table(hlit, lengths_, ll_table_, ll_tree_) && build_table(hdist, dist_lengths_, dist_table_, dist_tree_);
    }

    // Returns false when the walk went deeper than 16 bits.
    bool walk(uint16_t e, const uint16_t* tree, unsigned& symbol) {
        // The table has used the first eight bits; the walk peeks at the following ones and drops
        // them together once the symbol is known.
        drop(8);
        unsigned steps = 0;
        for (;;) {
            unsigned bit = (bits_ >> steps) & 1;
            e = tree[static_cast<uint16_t>(~e) + bit];
            ++steps;
            if (e < 0x8000) break;
            if (steps > 8) return false;
        }
        drop(steps);
        symbol = e;
        return true;
    }

    void decode_codes() {
        for (;;) {
            // The bit reader runs ahead of the codes, so a whole stream may fetch past its end
            // while finishing; only a count above 6 is an error.
            if (past_end_ > 6) {
                error_ = 13;
                return;
            }
            uint16_t e = ll_table_[bits_ & 255];
            unsigned sym;
            if (e < 0x8000) {
                unsigned l = lengths_[e];
                // An index that no code owns reads as symbol 0 with length 0. Stopping here
                // matters, since going on would drop no bits and store zeros without end.
                if (l == 0) return;
                drop(l);
                sym = e;
            } else if (!walk(e, ll_tree_, sym)) {
                return;
            }
            if (sym < 256) {
                put(static_cast<uint8_t>(sym));
                continue;
            }
            if (sym == 256) return;
            uint32_t length;
            if (sym < 265) {
                length = sym - 254;
            } else if (sym == 285 && plain_) {
                length = 258;
            } else if (sym == 285) {
                uint32_t v = get(16);
                // A marker writes out what is pending and restarts the window at 0; it copies
                // nothing.
                if (v == 0) {
                    ++stats_.markers;
                    flush(out_);
                    continue;
                }
                length = v + 3;
            } else {
                unsigned e2 = (sym - 257) / 4 - 1;
                // Symbol 265 gives 11 plus one extra bit, and 287 gives 387 plus six, so up to
                // 450.
                length = 3 + ((4 + (sym - 257) % 4) << e2) + get(e2);
            }
            uint16_t d = dist_table_[bits_ & 255];
            unsigned dsym;
            if (d < 0x8000) {
                drop(dist_lengths_[d]);
                dsym = d;
            } else if (!walk(d, dist_tree_, dsym)) {
                return;
            }
            uint32_t distance = dsym < 4 ? dsym + 1 : 1 + ((2 + dsym % 2) << (dsym / 2 - 1)) + get(dsym / 2 - 1);
            if (length > stats_.longest_match) stats_.longest_match = length;
            if (distance > stats_.farthest_distance) stats_.farthest_distance = distance;
            // A distance beyond out_ wraps to the window's end: out_ 2 and distance 5 start at
            // window_size_ - 3. Places not yet written yield what the buffer held at the start.
            uint32_t src = distance <= out_ ? out_ - distance : out_ + window_size_ - distance;
            // Copied byte by byte so that an overlapping match repeats its own output. A flush in
            // the middle resets out_ but leaves src where it is.
            while (length-- != 0) {
                window_[out_] = window_[src];
                ++out_;
                if (++src == window_size_) src = 0;
                if (out_ == window_size_) flush(window_size_);
            }
        }
    }

    void copy_stored_block() {
        // Drops the rest of the current byte without fetching; the low byte of bits_ is then the
        // low byte of LEN.
        drop(extra_ & 7);
        uint32_t len = bits_ & 255;
        len |= static_cast<uint32_t>(next_byte()) << 8;
        uint32_t nlen = next_byte();
        nlen |= static_cast<uint32_t>(next_byte()) << 8;
        if (nlen != (~len & 0xFFFF)) {
            error_ = 11;
            return;
        }
        // Once the input buffer is used up, the block's bytes are read straight into the
        // window, at most input_size at a time.
        while (len != 0) {
            uint32_t n = window_size_ - out_;
            if (n > len) n = len;
            // Buffered bytes must go first to keep the order. The direct reads after them leave
            // next_ equal to end_, so the next fetch refills.
            if (next_ != end_) {
                if (n > end_ - next_) n = end_ - next_;
                std::memcpy(window_ + out_, input_ + next_, n);
                next_ += n;
            } else {
                if (past_end_ != 0) {
                    ++past_end_;
                    break;
                }
                if (n > input_size_) n = input_size_;
                n = io_.read_member_data(window_ + out_, n);
                if (n == 0) {
                    past_end_ = 1;
                    break;
                }
            }
            out_ += n;
            len -= n;
            if (out_ == window_size_) flush(window_size_);
        }
        // bits_ still holds LEN's low byte and must be loaded anew. If the input has ended and the
        // block was not the final one, the 0xFF read here looks like type 3 and gives error 12.
        bits_ = next_byte();
        extra_ = 0;
    }

    InflateIo& io_;
    bool plain_;
    uint8_t* window_;
    uint32_t window_size_;
    uint8_t* input_;
    uint32_t input_size_;
    // 11 for bad code lengths or a wrong NLEN, 12 for block type 3, 13 for too many reads past the
    // end.
    int error_ = 0;
    uint32_t past_end_ = 0;
    uint32_t next_ = 0, end_ = 0;
    uint32_t bits_ = 0;
    unsigned extra_ = 0;
    uint32_t out_ = 0;
    uint8_t lengths_[320] = {};
    uint8_t dist_lengths_[32] = {};
    uint8_t cl_lengths_[19] = {};
    uint16_t scratch_[288] = {};
    uint16_t cl_table_[256] = {};
    uint16_t dist_table_[256] = {};
    uint16_t dist_tree_[64] = {};
    uint16_t ll_table_[256] = {};
    uint16_t ll_tree_[3824] = {};
    ReferenceStats& stats_;
};

}  // namespace

// The model lasts for one call, but stats is only added to or raised, so one object can gather
// figures over several members.
int reference_inflate_member(InflateIo& io, bool plain_deflate, const InflateBuffers& buffers, ReferenceStats& stats) {
    Model model(io, plain_deflate, buffers, stats);
    return model.run();
}

// Has the signature of Decoder, so it can be passed to decode in place of inflate_member.
int reference_inflate_member(InflateIo& io, bool plain_deflate, const InflateBuffers& buffers) {
    ReferenceStats ignored;
    return reference_inflate_member(io, plain_deflate, buffers, ignored);
}

}  // namespace test
