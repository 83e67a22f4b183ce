// PflCompressor: the -lh4- engine. Matches come from hash chains over a sliding window with one
// step of deferral (a match is taken only when the next position has no longer one); any match
// search gives a valid stream, and the block layout, the table forms and the 16-bit limit on
// code lengths are what -lh4- decoders read.
#include "PflCompressor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <queue>
#include <vector>

namespace {

constexpr int kDictionary = 4096;
constexpr int kMaxMatch = 256;
constexpr int kMinMatch = 3;
constexpr int kWindow = 2 * kDictionary + kMaxMatch;  // dictionary, one input buffer, lookahead
constexpr int kInput = 4096;
constexpr int kPiece = 1024;
constexpr int kNC = 256 + kMaxMatch - kMinMatch + 1;  // 510 literal and length codes
constexpr int kNT = 19;
constexpr int kTBit = 5;
constexpr int kCBit = 9;
constexpr int kNP = 13;  // position bit lengths 0 to 12
constexpr int kPBit = 4;
constexpr int kMaxBits = 16;
constexpr int kHashBits = 13;
constexpr int kHashSize = 1 << kHashBits;
// How far down a hash chain the search looks: long enough for text, short enough that runs of
// one byte (whose chain holds every position) cost little.
constexpr int kMaxChain = 96;
// A match this long ends the search, and one this long already in hand is taken without
// looking at the next position: long matches are rarely bettered, and runs would otherwise
// walk the whole chain at every position.
constexpr int kNiceMatch = 128;
constexpr int kMaxLazy = 32;

int hash3(const unsigned char* p) {
    return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & (kHashSize - 1);
}

// Huffman code lengths for freq (at most kMaxBits, the overflow folded back as -lh4- does:
// the deepest level gives up leaves to the shallowest level that can take two) and the
// canonical codes over them. Returns the only symbol when fewer than two occur (its length
// stays 0), else n.
int make_tree(int n, const uint32_t* freq, unsigned char* len, uint16_t* code) {
    std::fill(len, len + n, 0);
    std::fill(code, code + n, 0);
    std::vector<int> used;
    for (int i = 0; i < n; ++i)
        if (freq[i]) used.push_back(i);
    if (used.size() < 2) return used.empty() ? 0 : used[0];

    // Depths from an ordinary Huffman tree.
    struct Node {
        uint64_t weight;
        int index;
    };
    std::vector<int> parent(2 * n, -1);
    auto cmp = [](const Node& a, const Node& b) {
        return a.weight != b.weight ? a.weight > b.weight : a.index > b.index;
    };
    std::priority_queue<Node, std::vector<Node>, decltype(cmp)> heap(cmp);
    for (int s : used) heap.push({freq[s], s});
    int next = n;
    while (heap.size() > 1) {
        Node a = heap.top();
        heap.pop();
        Node b = heap.top();
        heap.pop();
        parent[a.index] = parent[b.index] = next;
        heap.push({a.weight + b.weight, next});
        ++next;
    }
    const int root = next - 1;
    std::vector<int> depth(2 * n, 0);
    for (int i = root - 1; i >= n; --i) depth[i] = depth[parent[i]] + 1;
    int count[kMaxBits + 2] = {};
    for (int s : used) {
        depth[s] = depth[parent[s]] + 1;
        ++count[std::min(depth[s], kMaxBits)];
    }
    uint32_t cum = 0;
    for (int i = kMaxBits; i > 0; --i) cum += static_cast<uint32_t>(count[i]) << (kMaxBits - i);
    while (cum != (1u << kMaxBits)) {
        --count[kMaxBits];
        for (int i = kMaxBits - 1; i > 0; --i) {
            if (count[i]) {
                --count[i];
                count[i + 1] += 2;
                break;
            }
        }
        --cum;
    }
    // Longest codes to the rarest symbols.
    std::vector<int> order = used;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return freq[a] < freq[b]; });
    size_t k = 0;
    for (int bits = kMaxBits; bits > 0; --bits)
        for (int c = 0; c < count[bits]; ++c) len[order[k++]] = static_cast<unsigned char>(bits);

    uint32_t start[kMaxBits + 2] = {};
    int per_length[kMaxBits + 1] = {};
    for (int s : used) ++per_length[len[s]];
    for (int i = 1; i <= kMaxBits; ++i) start[i + 1] = (start[i] + static_cast<uint32_t>(per_length[i])) << 1;
    for (int i = 0; i < n; ++i)
        if (len[i]) code[i] = static_cast<uint16_t>(start[len[i]]++);
    return n;
}

}  // namespace

class PflLzEngine {
public:
    [[nodiscard]] bool init();
    void start(PflOutputCallback callback, void* user);
    int feed(const unsigned char* bytes, int n);
    int finish();
    int64_t size() const { return size_; }
    uint32_t check() const { return check_; }

private:
    enum State { kIdle, kRunning, kFlushed, kDone, kFailed };

    // Output: every byte is counted into the size and the check word; with a callback it
    // waits in pending_ until a whole piece can go.
    void emit(unsigned char b);
    int pending() const { return static_cast<int>(pending_.size() - pending_head_); }
    // One piece (or, at the end, the rest) to the callback; false after a short take.
    bool deliver(int n);

    void putbits(int n, uint32_t x);
    void putcode(int n, uint16_t c) { putbits(n, c); }
    void flush_bits();

    void insert(int p);
    int longest_match(int p, int* distance) const;
    void slide();
    void code_input(bool final);
    void output(unsigned c, unsigned p);
    void send_block();
    void count_t_freq();
    void write_pt_len(int n, int nbit, int special);
    void write_c_len();

    State state_ = kIdle;
    PflOutputCallback callback_ = nullptr;
    void* user_ = nullptr;
    std::vector<unsigned char> pending_;
    size_t pending_head_ = 0;
    int64_t size_ = 0;
    uint32_t check_ = 0;
    uint32_t word_ = 0;

    std::vector<unsigned char> input_;
    int input_fill_ = 0;

    std::vector<unsigned char> window_;
    int end_ = 0;  // window bytes held
    int pos_ = 0;  // next position to code
    bool literal_waiting_ = false;  // the byte before pos_ is not coded yet
    int previous_length_ = 0;
    int previous_distance_ = 0;
    std::vector<int32_t> head_, chain_;

    std::vector<unsigned char> block_;
    int block_size_ = 0;
    int block_fill_ = 0;
    int flag_position_ = 0;
    unsigned flag_mask_ = 0;

    uint32_t c_freq_[kNC] = {};
    uint32_t p_freq_[kNP] = {};
    uint32_t t_freq_[kNT] = {};
    unsigned char c_len_[kNC] = {};
    uint16_t c_code_[kNC] = {};
    unsigned char pt_len_[kNT] = {};
    uint16_t pt_code_[kNT] = {};

    uint32_t bits_ = 0;
    int bit_count_ = 0;
};

bool PflLzEngine::init() {
    try {
        input_.resize(kInput);
        window_.resize(kWindow);
        head_.resize(kHashSize);
        chain_.resize(kWindow);
        pending_.reserve(4 * kPiece);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The block buffer gives way when memory is short, down to room for a few hundred codes.
    int size = 16384;
    while (true) {
        try {
            block_.resize(static_cast<size_t>(size));
            break;
        } catch (const std::bad_alloc&) {
            size = size / 10 * 9;
            if (size < 4104) return false;
        }
    }
    block_size_ = size;
    return true;
}

void PflLzEngine::start(PflOutputCallback callback, void* user) {
    callback_ = callback;
    user_ = user;
    pending_.clear();
    pending_head_ = 0;
    size_ = 0;
    check_ = word_ = 0;
    input_fill_ = 0;
    std::fill(window_.begin(), window_.begin() + kDictionary, static_cast<unsigned char>(' '));
    end_ = pos_ = kDictionary;
    literal_waiting_ = false;
    previous_length_ = previous_distance_ = 0;
    std::fill(head_.begin(), head_.end(), -1);
    std::fill(chain_.begin(), chain_.end(), -1);
    for (int p = 0; p + kMinMatch <= kDictionary; ++p) insert(p);
    block_fill_ = flag_position_ = 0;
    flag_mask_ = 1;
    std::fill(std::begin(c_freq_), std::end(c_freq_), 0u);
    std::fill(std::begin(p_freq_), std::end(p_freq_), 0u);
    bits_ = 0;
    bit_count_ = 0;
    state_ = kRunning;
}

void PflLzEngine::emit(unsigned char b) {
    word_ |= static_cast<uint32_t>(b) << (8 * (size_ & 3));
    if ((size_ & 3) == 3) {
        check_ ^= word_;
        word_ = 0;
    }
    ++size_;
    if (callback_) pending_.push_back(b);
}

bool PflLzEngine::deliver(int n) {
    const int taken = callback_(user_, pending_.data() + pending_head_, n);
    if (taken != n) {
        state_ = kFailed;
        pending_.clear();
        pending_head_ = 0;
        return false;
    }
    pending_head_ += static_cast<size_t>(n);
    if (pending_head_ == pending_.size()) {
        pending_.clear();
        pending_head_ = 0;
    } else if (pending_head_ >= 8 * kPiece) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pending_head_));
        pending_head_ = 0;
    }
    return true;
}

void PflLzEngine::putbits(int n, uint32_t x) {
    if (n <= 0) return;
    // At most 7 bits wait between calls, and n is at most 16: 23 bits fit the word.
    bits_ = (bits_ << n) | (x & ((1u << n) - 1));
    bit_count_ += n;
    while (bit_count_ >= 8) {
        bit_count_ -= 8;
        emit(static_cast<unsigned char>(bits_ >> bit_count_));
    }
    bits_ &= (1u << bit_count_) - 1;
}

void PflLzEngine::flush_bits() {
    // Seven zero bits complete any byte begun.
    if (bit_count_) putbits(8 - bit_count_, 0);
}

void PflLzEngine::insert(int p) {
    if (p + kMinMatch > end_) return;
    const int h = hash3(window_.data() + p);
    chain_[static_cast<size_t>(p)] = head_[static_cast<size_t>(h)];
    head_[static_cast<size_t>(h)] = p;
}

int PflLzEngine::longest_match(int p, int* distance) const {
    const int limit = std::min(kMaxMatch, end_ - p);
    if (limit < kMinMatch) return 0;
    const unsigned char* here = window_.data() + p;
    int best = 0;
    int chain = 0;
    // With a fair match waiting, a shorter look suffices to see whether this one is better.
    const int max_chain = previous_length_ >= 8 ? kMaxChain / 4 : kMaxChain;
    for (int c = head_[static_cast<size_t>(hash3(here))]; c >= 0 && p - c <= kDictionary && chain < max_chain;
         c = chain_[static_cast<size_t>(c)], ++chain) {
        const unsigned char* there = window_.data() + c;
        if (there[best] != here[best] || there[0] != here[0]) continue;
        int n = 0;
        while (n < limit && there[n] == here[n]) ++n;
        if (n > best) {
            best = n;
            *distance = p - c;
            if (n == limit || n >= kNiceMatch) break;
        }
    }
    return best >= kMinMatch ? best : 0;
}

void PflLzEngine::slide() {
    const int shift = pos_ - kDictionary;
    if (shift <= 0) return;
    std::memmove(window_.data(), window_.data() + shift, static_cast<size_t>(end_ - shift));
    end_ -= shift;
    pos_ -= shift;
    for (int32_t& h : head_) h = h >= shift ? h - shift : -1;
    for (int i = 0; i < kWindow - shift; ++i) {
        const int32_t c = chain_[static_cast<size_t>(i + shift)];
        chain_[static_cast<size_t>(i)] = c >= shift ? c - shift : -1;
    }
    std::fill(chain_.begin() + (kWindow - shift), chain_.end(), -1);
}

void PflLzEngine::code_input(bool final) {
    slide();
    std::memcpy(window_.data() + end_, input_.data(), static_cast<size_t>(input_fill_));
    end_ += input_fill_;
    input_fill_ = 0;
    // Short of the end, a full match's worth stays back for the next buffer.
    const int limit = final ? end_ : end_ - kMaxMatch;
    while (pos_ < limit) {
        int distance = 0;
        const int length = previous_length_ >= kMaxLazy ? 0 : longest_match(pos_, &distance);
        insert(pos_);
        if (previous_length_ >= kMinMatch && previous_length_ >= length) {
            output(static_cast<unsigned>(previous_length_ + 256 - kMinMatch),
                   static_cast<unsigned>(previous_distance_ - 1));
            const int next = pos_ - 1 + previous_length_;
            for (int p = pos_ + 1; p < next; ++p) insert(p);
            pos_ = next;
            literal_waiting_ = false;
            previous_length_ = 0;
        } else {
            if (literal_waiting_) output(window_[static_cast<size_t>(pos_ - 1)], 0);
            literal_waiting_ = true;
            previous_length_ = length;
            previous_distance_ = distance;
            ++pos_;
        }
    }
    if (final && literal_waiting_) {
        output(window_[static_cast<size_t>(pos_ - 1)], 0);
        literal_waiting_ = false;
    }
}

void PflLzEngine::output(unsigned c, unsigned p) {
    if ((flag_mask_ >>= 1) == 0) {
        flag_mask_ = 0x80;
        if (block_fill_ >= block_size_ - 24) {
            send_block();
            block_fill_ = 0;
        }
        flag_position_ = block_fill_++;
        block_[static_cast<size_t>(flag_position_)] = 0;
    }
    block_[static_cast<size_t>(block_fill_++)] = static_cast<unsigned char>(c);
    ++c_freq_[c];
    if (c >= 256) {
        block_[static_cast<size_t>(flag_position_)] |= static_cast<unsigned char>(flag_mask_);
        block_[static_cast<size_t>(block_fill_++)] = static_cast<unsigned char>(p >> 8);
        block_[static_cast<size_t>(block_fill_++)] = static_cast<unsigned char>(p);
        int bits = 0;
        while (p) {
            p >>= 1;
            ++bits;
        }
        ++p_freq_[bits];
    }
}

void PflLzEngine::count_t_freq() {
    std::fill(std::begin(t_freq_), std::end(t_freq_), 0u);
    int n = kNC;
    while (n > 0 && c_len_[n - 1] == 0) --n;
    int i = 0;
    while (i < n) {
        const int k = c_len_[i++];
        if (k == 0) {
            int count = 1;
            while (i < n && c_len_[i] == 0) {
                ++i;
                ++count;
            }
            if (count <= 2) t_freq_[0] += static_cast<uint32_t>(count);
            else if (count <= 18) ++t_freq_[1];
            else if (count == 19) {
                ++t_freq_[0];
                ++t_freq_[1];
            } else ++t_freq_[2];
        } else {
            ++t_freq_[k + 2];
        }
    }
}

void PflLzEngine::write_pt_len(int n, int nbit, int special) {
    while (n > 0 && pt_len_[n - 1] == 0) --n;
    putbits(nbit, static_cast<uint32_t>(n));
    int i = 0;
    while (i < n) {
        const int k = pt_len_[i++];
        if (k <= 6) putbits(3, static_cast<uint32_t>(k));
        else putbits(k - 3, (1u << (k - 3)) - 2);  // k - 4 ones and a zero
        if (i == special) {
            while (i < 6 && pt_len_[i] == 0) ++i;
            putbits(2, static_cast<uint32_t>((i - 3) & 3));
        }
    }
}

void PflLzEngine::write_c_len() {
    int n = kNC;
    while (n > 0 && c_len_[n - 1] == 0) --n;
    putbits(kCBit, static_cast<uint32_t>(n));
    int i = 0;
    while (i < n) {
        const int k = c_len_[i++];
        if (k == 0) {
            int count = 1;
            while (i < n && c_len_[i] == 0) {
                ++i;
                ++count;
            }
            if (count <= 2) {
                for (int j = 0; j < count; ++j) putcode(pt_len_[0], pt_code_[0]);
            } else if (count <= 18) {
                putcode(pt_len_[1], pt_code_[1]);
                putbits(4, static_cast<uint32_t>(count - 3));
            } else if (count == 19) {
                putcode(pt_len_[0], pt_code_[0]);
                putcode(pt_len_[1], pt_code_[1]);
                putbits(4, 15);
            } else {
                putcode(pt_len_[2], pt_code_[2]);
                putbits(kCBit, static_cast<uint32_t>(count - 20));
            }
        } else {
            putcode(pt_len_[k + 2], pt_code_[k + 2]);
        }
    }
}

void PflLzEngine::send_block() {
    int root = make_tree(kNC, c_freq_, c_len_, c_code_);
    uint32_t codes = 0;
    for (uint32_t f : c_freq_) codes += f;
    putbits(16, codes);
    if (root >= kNC) {
        count_t_freq();
        const int t_root = make_tree(kNT, t_freq_, pt_len_, pt_code_);
        if (t_root >= kNT) {
            write_pt_len(kNT, kTBit, 3);
        } else {
            putbits(kTBit, 0);
            putbits(kTBit, static_cast<uint32_t>(t_root));
        }
        write_c_len();
    } else {
        putbits(kTBit, 0);
        putbits(kTBit, 0);
        putbits(kCBit, 0);
        putbits(kCBit, static_cast<uint32_t>(root));
    }
    // The literal/length codes are kept; the position tree reuses the small tables.
    unsigned char p_len[kNP];
    uint16_t p_code[kNP];
    root = make_tree(kNP, p_freq_, p_len, p_code);
    if (root >= kNP) {
        std::copy(p_len, p_len + kNP, pt_len_);
        write_pt_len(kNP, kPBit, -1);
    } else {
        putbits(kPBit, 0);
        putbits(kPBit, static_cast<uint32_t>(root));
    }
    int at = 0;
    unsigned flags = 0;
    for (uint32_t i = 0; i < codes; ++i) {
        if (i % 8 == 0) flags = block_[static_cast<size_t>(at++)];
        else flags <<= 1;
        if (flags & 0x80) {
            const unsigned c = block_[static_cast<size_t>(at++)] + 256u;
            putcode(c_len_[c], c_code_[c]);
            unsigned p = static_cast<unsigned>(block_[static_cast<size_t>(at)]) << 8 | block_[static_cast<size_t>(at + 1)];
            at += 2;
            int bits = 0;
            for (unsigned q = p; q; q >>= 1) ++bits;
            putcode(p_len[bits], p_code[bits]);
            if (bits > 1) putbits(bits - 1, p & ((1u << (bits - 1)) - 1));
        } else {
            const unsigned c = block_[static_cast<size_t>(at++)];
            putcode(c_len_[c], c_code_[c]);
        }
    }
    std::fill(std::begin(c_freq_), std::end(c_freq_), 0u);
    std::fill(std::begin(p_freq_), std::end(p_freq_), 0u);
}

int PflLzEngine::feed(const unsigned char* bytes, int n) {
    if (state_ != kRunning || !bytes || n <= 0) return 0;
    // Output left from the last coding goes first, a piece per call.
    if (callback_ && pending() >= kPiece) {
        (void)deliver(kPiece);  // a failure shows at finish
        return 0;
    }
    int taken = 0;
    while (taken < n) {
        const int c = std::min(n - taken, kInput - input_fill_);
        std::memcpy(input_.data() + input_fill_, bytes + taken, static_cast<size_t>(c));
        input_fill_ += c;
        taken += c;
        if (input_fill_ == kInput) {
            code_input(false);
            if (callback_ && pending() >= kPiece) return deliver(kPiece) ? taken : 0;
        }
    }
    return 0;
}

int PflLzEngine::finish() {
    if (state_ == kFailed || state_ == kIdle) return -1;
    if (state_ == kDone) return 0;
    if (callback_ && pending() >= kPiece) return deliver(kPiece) ? 1 : -1;
    if (state_ == kRunning) {
        code_input(true);
        send_block();
        flush_bits();
        state_ = kFlushed;
        if (callback_ && pending() >= kPiece) return deliver(kPiece) ? 1 : -1;
    }
    if (callback_ && pending() > 0 && !deliver(pending())) return -1;
    state_ = kDone;
    return 0;
}

PflCompressor::PflCompressor() = default;
PflCompressor::~PflCompressor() = default;

int PflCompressor::create() {
    engine_.reset(new (std::nothrow) PflLzEngine);
    if (!engine_) return -1;
    if (!engine_->init()) {
        engine_.reset();
        return -1;
    }
    return 0;
}

int PflCompressor::start(PflOutputCallback callback, void* user) {
    if (!engine_) return -1;
    engine_->start(callback, user);
    return 0;
}

int PflCompressor::feed(const void* bytes, int n) {
    return engine_ ? engine_->feed(static_cast<const unsigned char*>(bytes), n) : -1;
}

int PflCompressor::finish() { return engine_ ? engine_->finish() : -1; }

int64_t PflCompressor::size() const { return engine_ ? engine_->size() : -1; }

uint32_t PflCompressor::check() const { return engine_ ? engine_->check() : 0; }
