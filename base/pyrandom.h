// The game's seeded random generators: the Mersenne Twister with the seeding and the draws of Python's
// random.Random and of numpy's legacy RandomState, so that textures, props, looks and made sounds come out
// draw for draw as their worked numbers say, on every machine. The painters, prop and figure builders and
// the sound makers each make their own generator from a seed. Never the standard library's distributions.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace pyrandom {

// MT19937, the core both generator families share.
class MT19937 {
  public:
    void init_genrand(uint32_t seed);
    void init_by_array(std::span<const uint32_t> key);
    uint32_t next32();
    // Two outputs made into a double in [0, 1) with 53 random bits.
    double next_double();

  private:
    std::array<uint32_t, 624> state_{};
    int index_ = 625;
};

// random.Random(seed). Ranges that Python refuses (empty ranges, a zero step, choice from nothing)
// throw std::invalid_argument.
class PyRandom {
  public:
    explicit PyRandom(int64_t seed = 0);
    // Version-2 seeding of a text: its UTF-8 bytes followed by their SHA-512 digest, read as one
    // big-endian number.
    explicit PyRandom(std::string_view text_seed);

    void seed(int64_t seed);
    void seed(std::string_view text_seed);

    double random();
    // getrandbits(k) for 0 <= k <= 64.
    uint64_t getrandbits(int k);
    int64_t randrange(int64_t stop);
    int64_t randrange(int64_t start, int64_t stop, int64_t step = 1);
    int64_t randint(int64_t a, int64_t b);
    double uniform(double a, double b);
    double gauss(double mu = 0.0, double sigma = 1.0);

    // The index choice(seq) takes for a sequence of `size` elements.
    size_t choice_index(size_t size);
    template <class Seq>
    auto& choice(Seq& seq) {
        return seq[choice_index(std::size(seq))];
    }
    template <class Seq>
    const auto& choice(const Seq& seq) {
        return seq[choice_index(std::size(seq))];
    }
    template <class Seq>
    void shuffle(Seq& seq) {
        for (size_t i = std::size(seq); i > 1; --i) {
            size_t j = static_cast<size_t>(below(i));
            using std::swap;
            swap(seq[i - 1], seq[j]);
        }
    }

  private:
    // _randbelow(n): getrandbits of n's bit length, drawn again while it is n or more.
    uint64_t below(uint64_t n);
    void seed_words(std::span<const uint32_t> key);

    MT19937 mt_;
    std::optional<double> gauss_next_;
};

// numpy.random.RandomState(seed), the legacy generator. Invalid bounds throw std::invalid_argument.
class NpRandomState {
  public:
    // A seed outside 0..2^32-1 throws std::invalid_argument, as numpy refuses it.
    explicit NpRandomState(int64_t seed = 0);
    // RandomState([k0, k1, ...]): seeded from the whole array.
    explicit NpRandomState(std::span<const uint32_t> key);

    void seed(int64_t seed);

    double rand();
    std::vector<double> rand(size_t count);
    std::vector<double> rand(size_t rows, size_t cols);  // row by row
    // randint(low, high): low <= value < high, by masked rejection as numpy's legacy int64 path.
    int64_t randint(int64_t low, int64_t high);
    int64_t randint(int64_t high) { return randint(0, high); }
    std::vector<int64_t> randint(int64_t low, int64_t high, size_t count);
    double standard_normal();
    std::vector<double> standard_normal(size_t count);
    double randn() { return standard_normal(); }
    std::vector<double> randn(size_t count) { return standard_normal(count); }
    double normal(double loc, double scale);
    std::vector<double> normal(double loc, double scale, size_t count);
    double uniform(double low, double high);
    std::vector<double> uniform(double low, double high, size_t count);

  private:
    uint64_t next64();

    MT19937 mt_;
    bool has_gauss_ = false;
    double gauss_ = 0.0;
};

}  // namespace pyrandom
