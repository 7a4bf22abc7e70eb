/*
 * Turns a password into an AES-256 key, runs data through AES-256-CBC, and reads and writes the
 * coder properties that hold the round count, salt and IV. The parsed fields feed the other steps:
 * salt and cycles_power go into the key derivation, and the resulting key and the IV start a
 * cipher object. Derived keys sit in one process-wide map, which derive_key searches and fills
 * under one mutex. Errors leave as exceptions through fail.
 */
#include <openssl/evp.h>

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "sevenz/detail.h"
#include "base/state_record.h"

namespace sevenz::detail {

namespace {

// 7-Zip refuses more than 2^24 rounds as well; beyond that a hostile archive could stall us for minutes.
constexpr unsigned max_cycles_power = 24;
// The largest value the six-bit field can hold. It is a marker, not an exponent, so
// parse_aes_props exempts it from the limit above.
constexpr unsigned no_hashing = 0x3F;

using KeyId = std::tuple<std::string, Bytes, unsigned>;

std::mutex key_cache_mutex;
std::map<KeyId, AesKey> key_cache_entries;
const state_record::Register key_cache_state = GRAVINDOR_STATE_KEPT(
    "sevenz::detail::(anonymous namespace)::",
    "keys worked out from a password and a salt: the same ones always give the same key", key_cache_entries);

// Call with key_cache_mutex held; the function takes no lock itself.
std::map<KeyId, AesKey>& key_cache() {
    return key_cache_entries;
}

// Any cycles_power other than no_hashing is used as a shift count, so it must already be in range;
// parse_aes_props limits it to 24. A power of 19 means 524288 records, hashed in 512 batches.
AesKey compute_key(const Bytes& password16, std::span<const std::uint8_t> salt, unsigned cycles_power) {
    AesKey key{};
    if (cycles_power == no_hashing) {
        // Salt then password become the key directly. 8 bytes of salt and 10 of password fill 18
        // bytes and leave the last 14 zero; anything past 32 bytes is dropped.
        Bytes raw(salt.begin(), salt.end());
        raw.insert(raw.end(), password16.begin(), password16.end());
        std::memcpy(key.data(), raw.data(), std::min(raw.size(), key.size()));
        return key;
    }
    // SHA-256 over 2^cycles records of (salt, password, 64-bit round counter). Records are hashed in
    // batches because one digest update per record costs more than the hashing itself.
    const std::size_t record = salt.size() + password16.size() + 8;
    constexpr std::uint64_t batch = 1024;
    const std::uint64_t rounds = std::uint64_t{1} << cycles_power;
    Bytes buffer(record * static_cast<std::size_t>(std::min(batch, rounds)));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        fail("cannot start SHA-256");
    }
    // done is both the loop position and the counter written into each record, so it must run on
    // across batches. The second batch starts at 1024, stored low byte first as 00 04 and six
    // zeros.
    for (std::uint64_t done = 0; done < rounds;) {
        const std::uint64_t n = std::min(batch, rounds - done);
        std::uint8_t* p = buffer.data();
        for (std::uint64_t i = 0; i < n; ++i, ++done) {
            if (!salt.empty()) std::memcpy(p, salt.data(), salt.size());
            p += salt.size();
            std::memcpy(p, password16.data(), password16.size());
            p += password16.size();
            for (int b = 0; b < 8; ++b) *p++ = static_cast<std::uint8_t>(done >> (8 * b));
        }
        EVP_DigestUpdate(ctx, buffer.data(), static_cast<std::size_t>(p - buffer.data()));
    }
    unsigned int len = 0;
    // A SHA-256 digest is 32 bytes, which fills AesKey exactly.
    EVP_DigestFinal_ex(ctx, key.data(), &len);
    EVP_MD_CTX_free(ctx);
    return key;
}

}  // namespace

// For example, the bytes 53 07 mean 2^19 rounds, no salt and an IV of 1 + 7 = 8 bytes, so 10 bytes
// in total. The other 8 bytes of the IV stay zero.
AesParams parse_aes_props(std::span<const std::uint8_t> props) {
    AesParams params;
    if (props.empty()) fail("7zAES coder without properties");
    const std::uint8_t b0 = props[0];
    params.cycles_power = b0 & 0x3F;
    if (params.cycles_power > max_cycles_power && params.cycles_power != no_hashing)
        fail("7zAES asks for 2^" + std::to_string(params.cycles_power) +
             " key rounds, more than is supported");
    if ((b0 & 0xC0) == 0) return params;
    if (props.size() < 2) fail("7zAES properties are truncated");
    const std::uint8_t b1 = props[1];
    const std::size_t salt_size = ((b0 >> 7) & 1) + (b1 >> 4);
    const std::size_t iv_size = ((b0 >> 6) & 1) + (b1 & 0x0F);
    // This exact match keeps both copies below inside props. Each size is at most 1 + 15 = 16, so
    // the IV also fits its array.
    if (props.size() != 2 + salt_size + iv_size) fail("7zAES properties have the wrong length");
    params.salt.assign(props.begin() + 2, props.begin() + 2 + static_cast<std::ptrdiff_t>(salt_size));
    std::memcpy(params.iv.data(), props.data() + 2 + salt_size, iv_size);
    return params;
}

// The IV is written at its full 16 bytes. Needs cycles_power below 64 and at most 16 bytes of
// salt, or the packed bits would run into each other. A power of 19 without salt gives 53 0F and
// then the IV.
Bytes encode_aes_props(const AesParams& params) {
    // Salt and IV sizes are stored less one, with the extra bit in the first byte.
    Bytes out;
    const std::size_t salt_size = params.salt.size();
    const std::size_t iv_size = params.iv.size();
    std::uint8_t b0 = static_cast<std::uint8_t>(params.cycles_power);
    if (salt_size) b0 |= 0x80;
    b0 |= 0x40;
    out.push_back(b0);
    out.push_back(static_cast<std::uint8_t>(((salt_size ? salt_size - 1 : 0) << 4) | (iv_size - 1)));
    out.insert(out.end(), params.salt.begin(), params.salt.end());
    out.insert(out.end(), params.iv.begin(), params.iv.end());
    return out;
}

AesKey derive_key(const std::string& password, std::span<const std::uint8_t> salt, unsigned cycles_power) {
    KeyId id{password, Bytes(salt.begin(), salt.end()), cycles_power};
    // The derivation runs under the lock: threads that open blocks of one archive at once wait for
    // the one key instead of each paying the deliberately slow derivation again.
    std::lock_guard lock(key_cache_mutex);
    auto it = key_cache().find(id);
    if (it != key_cache().end()) return it->second;
    // If this throws, the lock is released and nothing is cached, so a later call tries again.
    const AesKey key = compute_key(utf8_to_utf16le(password), salt, cycles_power);
    key_cache().emplace(std::move(id), key);
    return key;
}

AesCbc::AesCbc(const AesKey& key, const std::array<std::uint8_t, 16>& iv, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx ||
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
        // The destructor does not run for an object whose constructor throws, so the context has
        // to be freed here.
        EVP_CIPHER_CTX_free(ctx);
        fail("cannot start AES-256-CBC");
    }
    // With padding on, decryption would hold back the last block and the length check in run would
    // fail.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    ctx_ = ctx;
}

AesCbc::~AesCbc() {
    EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx_));
}

// The context carries the CBC chain from call to call, so consecutive pieces of one stream must
// come in order. Each size must be a multiple of 16, since a partial block would be held back and
// reported as a failure.
void AesCbc::run(std::uint8_t* data, std::size_t size) {
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
    // EVP takes an int length; large members go through in slices.
    constexpr std::size_t slice = std::size_t{1} << 30;
    while (size > 0) {
        const std::size_t n = std::min(size, slice);
        int out_len = 0;
        if (EVP_CipherUpdate(ctx, data, &out_len, data, static_cast<int>(n)) != 1 ||
            out_len != static_cast<int>(n))
            fail("AES-256-CBC failed");
        data += n;
        size -= n;
    }
}

}  // namespace sevenz::detail

namespace sevenz::detail {
namespace {
const state_record::Register sevenz_aes_kept_state = GRAVINDOR_STATE_KEPT(
    "sevenz::detail::(anonymous namespace)::", "a lock over the key cache, which the archive's readers share on every thread",
    key_cache_mutex);
}  // namespace
}  // namespace sevenz::detail
