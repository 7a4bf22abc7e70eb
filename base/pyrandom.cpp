/*
 * Turns a seed into repeatable draws through one shared core, MT19937, which two front classes
 * wrap with different seeding and different ways of spending its 32-bit outputs. Seeding fills the
 * 624-word state, next32 renews it a block at a time and hands out scrambled words, and the draws
 * above it combine, mask or reject those words. The number and order of next32 calls are part of
 * the result, so a draw added, skipped or swapped changes what follows it. Both classes make
 * normal values in pairs and keep one back, which reseeding throws away.
 */
#include "base/pyrandom.h"

#include <openssl/evp.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace pyrandom {

void MT19937::init_genrand(uint32_t seed) {
    state_[0] = seed;
    for (uint32_t i = 1; i < 624; ++i) {
        state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
    }
    // An index of 624 says the block is used up, so the next call of next32 renews the state
    // before it gives a word.
    index_ = 624;
}

// Mixes a key into the state. key[j] is read on the first step, so the key must hold at least one
// word; the callers here see to that.
void MT19937::init_by_array(std::span<const uint32_t> key) {
    init_genrand(19650218u);
    const size_t n = 624;
    size_t i = 1, j = 0;
    const size_t length = key.size();
    // The longer of state and key sets the count: a 2-word key is gone through 312 times, while a
    // key of 1000 words still has each word mixed in.
    for (size_t k = std::max(n, length); k > 0; --k) {
        state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1664525u)) + key[j] +
                    static_cast<uint32_t>(j);
        ++i;
        ++j;
        if (i >= n) {
            state_[0] = state_[n - 1];
            i = 1;
        }
        if (j >= length) j = 0;
    }
    for (size_t k = n - 1; k > 0; --k) {
        state_[i] =
            (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        ++i;
        if (i >= n) {
            state_[0] = state_[n - 1];
            i = 1;
        }
    }
    // Only the top bit of this first word reaches the next renewal. Setting it keeps the state
    // from being all zeros, which would yield zeros for ever.
    state_[0] = 0x80000000u;
    index_ = 624;
}

uint32_t MT19937::next32() {
    constexpr uint32_t upper = 0x80000000u, lower = 0x7fffffffu, matrix = 0x9908b0dfu;
    if (index_ >= 624) {
        // 625 is the value index_ starts with, so it marks a generator nobody has seeded.
        if (index_ == 625) init_genrand(5489u);
        // Renewed in place and in rising order: from k = 227 on, (k + 397) % 624 points at words
        // already renewed in this pass.
        for (int k = 0; k < 624; ++k) {
            uint32_t y = (state_[k] & upper) | (state_[(k + 1) % 624] & lower);
            state_[k] = state_[(k + 397) % 624] ^ (y >> 1) ^ ((y & 1) ? matrix : 0u);
        }
        index_ = 0;
    }
    uint32_t y = state_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

double MT19937::next_double() {
    // The first output gives the upper 27 bits and the second the lower 26; a * 2^26 + b is then
    // scaled by 2^-53.
    uint32_t a = next32() >> 5, b = next32() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

PyRandom::PyRandom(int64_t seed_value) {
    seed(seed_value);
}

PyRandom::PyRandom(std::string_view text_seed) {
    seed(text_seed);
}

void PyRandom::seed_words(std::span<const uint32_t> key) {
    mt_.init_by_array(key);
    // A normal value kept from the old seed would otherwise be the first one out after reseeding.
    gauss_next_.reset();
}

void PyRandom::seed(int64_t seed_value) {
    // The key is the absolute value's 32-bit words, least significant first; zero is the single word 0.
    uint64_t magnitude =
        seed_value < 0 ? 0 - static_cast<uint64_t>(seed_value) : static_cast<uint64_t>(seed_value);
    // Seeds 5 and -5 give the same key. The upper word is passed on only when it is not zero,
    // because the key's length takes part in the mixing: 5 is {5}, 2^32 is {0, 1}.
    uint32_t words[2] = {static_cast<uint32_t>(magnitude), static_cast<uint32_t>(magnitude >> 32)};
    seed_words(std::span<const uint32_t>(words, words[1] != 0 ? 2 : 1));
}

void PyRandom::seed(std::string_view text_seed) {
    std::string bytes(text_seed);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_len, EVP_sha512(), nullptr) != 1) {
        throw std::runtime_error("SHA-512 is not available");
    }
    bytes.append(reinterpret_cast<const char*>(digest), digest_len);
    // The bytes as one big-endian number, cut into 32-bit words from the least significant end.
    std::vector<uint32_t> words;
    // A 3-byte text makes 67 bytes with its digest: sixteen full words from the end, then one word
    // of the 3 bytes left at the front.
    for (size_t end = bytes.size(); end > 0;) {
        size_t begin = end >= 4 ? end - 4 : 0;
        uint32_t w = 0;
        for (size_t i = begin; i < end; ++i) w = (w << 8) | static_cast<unsigned char>(bytes[i]);
        words.push_back(w);
        end = begin;
    }
    while (words.size() > 1 && words.back() == 0) words.pop_back();
    seed_words(words);
}

double PyRandom::random() {
    return mt_.next_double();
}

uint64_t PyRandom::getrandbits(int k) {
    if (k < 0 || k > 64) throw std::invalid_argument("getrandbits takes 0 to 64 bits here");
    // Zero bits take no draw, and they must not reach the next line, where a shift by 32 would be
    // undefined.
    if (k == 0) return 0;
    if (k <= 32) return mt_.next32() >> (32 - k);
    // The low word is drawn first. For k = 40 the second draw is shifted right by 24 and gives the
    // upper 8 bits.
    uint64_t low = mt_.next32();
    uint64_t high = mt_.next32() >> (64 - k);
    return (high << 32) | low;
}

// n must be above 0 or the loop would not end; the callers check it. For n = 10 four bits are
// drawn and 10 to 15 are thrown back, which keeps the ten results equally likely.
uint64_t PyRandom::below(uint64_t n) {
    int k = std::bit_width(n);
    uint64_t r = getrandbits(k);
    while (r >= n) r = getrandbits(k);
    return r;
}

int64_t PyRandom::randrange(int64_t stop) {
    if (stop <= 0) throw std::invalid_argument("empty range for randrange()");
    return static_cast<int64_t>(below(static_cast<uint64_t>(stop)));
}

int64_t PyRandom::randrange(int64_t start, int64_t stop, int64_t step) {
    // 128 bits hold the difference of any two int64 values, and further down the product of step
    // and index.
    __int128 width = static_cast<__int128>(stop) - start;
    __int128 n;
    if (step == 1) {
        n = width;
    } else if (step > 0) {
        // Rounds the count up: 0 to 10 by 3 gives (10 + 2) / 3 = 4 values, 0, 3, 6 and 9.
        n = (width + step - 1) / step;
        if ((width + step - 1) % step != 0 && (width + step - 1) < 0) --n;
    } else if (step < 0) {
        // The same count for a falling range: 10 to 0 by -3 gives -12 / -3 = 4 values, 10, 7, 4
        // and 1.
        __int128 num = width + step + 1;
        n = num / step;
        if (num % step != 0 && ((num < 0) != (step < 0))) --n;
    } else {
        throw std::invalid_argument("zero step for randrange()");
    }
    if (n <= 0) throw std::invalid_argument("empty range for randrange()");
    if (n > static_cast<__int128>(std::numeric_limits<uint64_t>::max())) {
        throw std::invalid_argument("randrange() range wider than 64 bits");
    }
    return static_cast<int64_t>(start + static_cast<__int128>(step) * below(static_cast<uint64_t>(n)));
}

int64_t PyRandom::randint(int64_t a, int64_t b) {
    // b + 1 would overflow here, so the count is taken in unsigned numbers. With the smallest a it
    // would be 2^64, one more than they hold.
    if (b == std::numeric_limits<int64_t>::max()) {
        if (a == std::numeric_limits<int64_t>::min())
            throw std::invalid_argument("randint() range wider than 64 bits");
        return a + static_cast<int64_t>(below(static_cast<uint64_t>(b) - static_cast<uint64_t>(a) + 1));
    }
    return randrange(a, b + 1);
}

double PyRandom::uniform(double a, double b) {
    return a + (b - a) * random();
}

double PyRandom::gauss(double mu, double sigma) {
    double z;
    if (gauss_next_) {
        z = *gauss_next_;
        gauss_next_.reset();
    } else {
        double x2pi = random() * (2.0 * std::numbers::pi);
        // 1.0 - random() lies in (0, 1], so the logarithm stays finite. The angle is drawn before
        // the radius.
        double g2rad = std::sqrt(-2.0 * std::log(1.0 - random()));
        z = std::cos(x2pi) * g2rad;
        gauss_next_ = std::sin(x2pi) * g2rad;
    }
    return mu + z * sigma;
}

size_t PyRandom::choice_index(size_t size) {
    if (size == 0) throw std::invalid_argument("Cannot choose from an empty sequence");
    return static_cast<size_t>(below(size));
}

NpRandomState::NpRandomState(int64_t seed_value) {
    seed(seed_value);
}

NpRandomState::NpRandomState(std::span<const uint32_t> key) {
    if (key.empty()) throw std::invalid_argument("Seed must be non-empty");
    mt_.init_by_array(key);
}

void NpRandomState::seed(int64_t seed_value) {
    if (seed_value < 0 || seed_value > 0xFFFFFFFFll) {
        throw std::invalid_argument("Seed must be between 0 and 2**32 - 1");
    }
    // The number fills the state directly instead of serving as a key, so the same seed gives
    // other draws here than in PyRandom.
    mt_.init_genrand(static_cast<uint32_t>(seed_value));
    has_gauss_ = false;
    gauss_ = 0.0;
}

double NpRandomState::rand() {
    return mt_.next_double();
}

std::vector<double> NpRandomState::rand(size_t count) {
    std::vector<double> out(count);
    for (auto& v : out) v = rand();
    return out;
}

std::vector<double> NpRandomState::rand(size_t rows, size_t cols) {
    return rand(rows * cols);
}

uint64_t NpRandomState::next64() {
    // The upper half is drawn first, the other way round from getrandbits.
    uint64_t high = mt_.next32();
    return (high << 32) | mt_.next32();
}

int64_t NpRandomState::randint(int64_t low, int64_t high) {
    if (low >= high) throw std::invalid_argument("low >= high");
    // The largest offset from low, in unsigned numbers so that a wide range does not overflow: low
    // -3 and high 4 give 6.
    const uint64_t rng = static_cast<uint64_t>(high) - 1 - static_cast<uint64_t>(low);
    const uint64_t off = static_cast<uint64_t>(low);
    uint64_t value;
    if (rng == 0) {
        value = 0;  // a one-value range takes no draw
    } else if (rng <= 0xFFFFFFFFu) {
        if (rng == 0xFFFFFFFFu) {
            value = mt_.next32();
        } else {
            // For rng 6 the mask is 7, so a masked 7 is drawn again. Each try costs one 32-bit
            // output.
            uint32_t mask = static_cast<uint32_t>(std::bit_ceil(rng + 1) - 1);
            uint32_t v;
            while ((v = mt_.next32() & mask) > rng) {
            }
            value = v;
        }
    } else if (rng == std::numeric_limits<uint64_t>::max()) {
        value = next64();
    } else {
        uint64_t mask = std::numeric_limits<uint64_t>::max() >> std::countl_zero(rng);
        while ((value = next64() & mask) > rng) {
        }
    }
    // The unsigned sum wraps round to the right signed value: low -3 with value 5 gives 2.
    return static_cast<int64_t>(off + value);
}

std::vector<int64_t> NpRandomState::randint(int64_t low, int64_t high, size_t count) {
    std::vector<int64_t> out(count);
    for (auto& v : out) v = randint(low, high);
    return out;
}

double NpRandomState::standard_normal() {
    if (has_gauss_) {
        has_gauss_ = false;
        return gauss_;
    }
    // The polar method: the second value of each pair is kept for the next draw.
    double x1, x2, r2;
    do {
        x1 = 2.0 * mt_.next_double() - 1.0;
        x2 = 2.0 * mt_.next_double() - 1.0;
        r2 = x1 * x1 + x2 * x2;
    } while (r2 >= 1.0 || r2 == 0.0);
    // r2 lies strictly between 0 and 1 here, so the logarithm is finite and negative and the root
    // is real.
    double f = std::sqrt(-2.0 * std::log(r2) / r2);
    gauss_ = f * x1;
    has_gauss_ = true;
    return f * x2;
}

std::vector<double> NpRandomState::standard_normal(size_t count) {
    std::vector<double> out(count);
    // With nothing kept back, a count of 3 uses two pairs and leaves one value for the next call.
    for (auto& v : out) v = standard_normal();
    return out;
}

double NpRandomState::normal(double loc, double scale) {
    return loc + scale * standard_normal();
}

std::vector<double> NpRandomState::normal(double loc, double scale, size_t count) {
    std::vector<double> out(count);
    for (auto& v : out) v = normal(loc, scale);
    return out;
}

double NpRandomState::uniform(double low, double high) {
    double range = high - low;
    // Two finite bounds can lie further apart than a double can hold, such as -1e308 and 1e308.
    if (!std::isfinite(range)) throw std::invalid_argument("Range exceeds valid bounds");
    return low + range * mt_.next_double();
}

std::vector<double> NpRandomState::uniform(double low, double high, size_t count) {
    std::vector<double> out(count);
    for (auto& v : out) v = uniform(low, high);
    return out;
}

}  // namespace pyrandom
