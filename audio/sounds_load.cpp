#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include "audio/sounds.h"
#include "base/errlog.h"
#include "base/state_record.h"
#include "base/threads.h"

namespace sounds {

void bind_named_sounds();  // audio/sounds_table.cpp
void unbind_named_sounds();  // audio/sounds_table.cpp
void forget_busy_report();   // audio/sounds_play.cpp

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool is_audio(std::string_view path) {
    return ends_with(path, ".ogg") || ends_with(path, ".wav");
}

bool is_concert_stem(std::string_view path) {
    return starts_with(path, "sfx/concerts/") || starts_with(path, "concerts/");
}

sevenz::Reader open_sound_archive() {
    return assets::open_archive(archive_location());
}

unsigned thread_count(unsigned asked, std::size_t jobs) {
    unsigned count = asked ? asked : std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>(count, std::max<std::size_t>(jobs, 1)));
}

// Decoding is most of the start-up's work and each member is independent, so the members are
// decoded to samples on worker threads; the mixer's sounds are made from them on this thread.
// A member in `silent` failed its check when it was read: it has no bytes and gets no samples.
std::vector<std::vector<std::int16_t>> decode_in_parallel(std::vector<assets::Member>& members,
                                                          const std::vector<bool>& silent,
                                                          const mixer::Format& format, unsigned threads) {
    // The compressed size tells the work. A long song can outweigh all the short cues together, so
    // a member larger than a share of the work is cut into parts that decode side by side; then the
    // longest jobs go first, so that no long one is left to one thread at the end while others wait.
    std::size_t total = 0;
    for (const auto& member : members) total += member.bytes.size();
    const std::size_t share = std::max<std::size_t>(total / (2 * std::size_t{threads}), 1);
    constexpr std::size_t max_parts = 16;
    struct Job {
        std::size_t member, part, parts, weight;
    };
    std::vector<Job> jobs;
    std::vector<std::vector<std::optional<std::vector<std::int16_t>>>> pieces(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (silent[i]) {
            pieces[i].push_back(std::vector<std::int16_t>());
            continue;
        }
        const std::size_t size = members[i].bytes.size();
        const std::size_t parts =
            threads > 1 && ends_with(members[i].name, ".ogg") ? std::clamp<std::size_t>((size + share - 1) / share, 1, max_parts) : 1;
        pieces[i].resize(parts);
        for (std::size_t p = 0; p < parts; ++p) jobs.push_back({i, p, parts, size / parts});
    }
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.weight > b.weight; });

    std::vector<std::exception_ptr> failures(members.size());
    std::vector<std::atomic<std::size_t>> parts_left(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) parts_left[i] = pieces[i].size();
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        // A TERM signal stops the decoding: the game is ending, and no one will hear these.
        for (std::size_t k;
             !failed && threads::term_signals() == 0 && (k = next.fetch_add(1)) < jobs.size();) {
            const Job& job = jobs[k];
            const std::size_t i = job.member;
            try {
                if (job.parts == 1)
                    pieces[i][0] = mixer::decode_samples(members[i].bytes, format);
                else
                    pieces[i][job.part] = mixer::decode_samples_part(members[i].bytes, format, job.part, job.parts);
            } catch (const mixer::Error& e) {
                failures[i] = std::make_exception_ptr(mixer::Error(members[i].name + ": " + e.what()));
                failed = true;
            } catch (...) {
                failures[i] = std::current_exception();
                failed = true;
            }
            // The compressed bytes are not needed once decoded; dropping them keeps the peak low.
            if (parts_left[i].fetch_sub(1) == 1 &&
                std::all_of(pieces[i].begin(), pieces[i].end(), [](const auto& piece) { return piece.has_value(); }))
                assets::Bytes().swap(members[i].bytes);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.push_back(threads::start("zound-decode", work));
    work();
    for (auto& thread : pool) thread.join();
    for (auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
    if (threads::term_signals() > 0)
        throw mixer::Error("the decoding of the sounds was stopped by a TERM signal");

    std::vector<std::vector<std::int16_t>> decoded(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        auto& parts = pieces[i];
        if (!std::all_of(parts.begin(), parts.end(), [](const auto& piece) { return piece.has_value(); })) {
            // A stream that would not split as its header promised decodes whole after all.
            try {
                decoded[i] = mixer::decode_samples(members[i].bytes, format);
            } catch (const mixer::Error& e) {
                throw mixer::Error(members[i].name + ": " + e.what());
            }
            continue;
        }
        if (parts.size() == 1) {
            decoded[i] = std::move(*parts[0]);
            continue;
        }
        std::size_t count = 0;
        for (const auto& piece : parts) count += piece->size();
        decoded[i].reserve(count);
        for (auto& piece : parts) {
            decoded[i].insert(decoded[i].end(), piece->begin(), piece->end());
            std::vector<std::int16_t>().swap(*piece);
        }
        assets::Bytes().swap(members[i].bytes);
    }
    return decoded;
}

// The sounds of the archive, read: a member that failed its check when it was read is kept, in its
// place, with no bytes, and why it failed is told in `damaged` (in the same order, empty for the
// members read), so its sound is made silent and the game goes on without it.
struct SoundMembers {
    std::vector<assets::Member> members;
    std::vector<bool> silent;
    std::vector<std::string> damaged;
};

// The archive read and its sounds decoded, before any mixer sound is made of them.
struct Decoded {
    std::vector<std::string> music;
    std::vector<std::string> names;
    std::vector<std::vector<std::int16_t>> samples;
    std::vector<std::string> damaged;
};

// The background load runs before the errors log is set up, so the damaged members are told by the
// main thread as the sounds are made.
void log_damaged(const std::vector<std::string>& damaged) {
    for (const std::string& why : damaged)
        if (!why.empty()) errlog::log("sound", why + "; the sound stays silent");
}

// The members to decode and the music to list, read from the archive.
SoundMembers read_sound_members(sevenz::Reader& archive, std::vector<std::string>& music) {
    // Music is only listed: its bytes are read again whenever a track starts, so they are not
    // read here at all.
    std::vector<std::string> sounds;
    // What is not read here (the music, the concerts' stems) is checked all the same, so damage in
    // it is told at start as damage anywhere in the archives is, not met silently in play. The
    // check passes each member through a small buffer: about 5 ms for the whole archive.
    std::vector<std::size_t> unread;
    for (std::size_t i = 0; i < archive.entries().size(); ++i) {
        const auto& entry = archive.entries()[i];
        if (entry.is_dir) continue;
        if (is_concert_stem(entry.name) || !is_audio(entry.name)) {
            unread.push_back(i);
            continue;
        }
        if (starts_with(entry.name, "sfx/music/")) {
            music.push_back(entry.name);
            unread.push_back(i);
        } else {
            sounds.push_back(entry.name);
        }
    }
    archive.test(unread);
    std::vector<std::size_t> indices;
    for (const std::string& name : sounds) indices.push_back(*archive.find(name));
    SoundMembers out;
    std::vector<assets::Bytes> bytes = archive.read_each(indices, out.damaged);
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        out.members.push_back({std::move(sounds[k]), std::move(bytes[k])});
        out.silent.push_back(!out.damaged[k].empty());
    }
    return out;
}

Decoded read_and_decode(const mixer::Format& format, unsigned decode_threads) {
    Decoded out;
    sevenz::Reader archive = open_sound_archive();
    SoundMembers read = read_sound_members(archive, out.music);
    out.samples = decode_in_parallel(read.members, read.silent, format,
                                     thread_count(decode_threads, read.members.size()));
    for (auto& member : read.members) out.names.push_back(std::move(member.name));
    out.damaged = std::move(read.damaged);
    return out;
}

struct Prefetch {
    mixer::Format format;
    std::thread thread;
    Decoded result;
    std::exception_ptr failure;
};
std::unique_ptr<Prefetch> prefetch;

bool same_format(const mixer::Format& a, const mixer::Format& b) {
    return a.frequency == b.frequency && a.size == b.size && a.channels == b.channels;
}

// The background load, finished and taken out; null when none was begun.
std::unique_ptr<Prefetch> take_prefetch() {
    std::unique_ptr<Prefetch> p = std::move(prefetch);
    if (p && p->thread.joinable()) p->thread.join();
    return p;
}

}  // namespace

void begin_load(unsigned decode_threads) {
    const std::optional<mixer::Format> open = mixer::get_init();
    // Samples are made ahead only for a signed 16-bit mixer, as extract_all makes them.
    if (prefetch || !open || open->size != mixer::SIGNED_16_BIT) return;
    prefetch = std::make_unique<Prefetch>();
    prefetch->format = *open;
    Prefetch* p = prefetch.get();
    p->thread = threads::start("zound-load", [p, decode_threads] {
        try {
            p->result = read_and_decode(p->format, decode_threads);
        } catch (...) {
            p->failure = std::current_exception();
        }
    });
}

void drop_load() { take_prefetch(); }

void forget_sounds() {
    drop_load();
    unbind_named_sounds();
    all_sfx = SoundTable{};
    all_music.clear();
    forget_busy_report();
}

const std::filesystem::path& archive_location() {
    static const std::filesystem::path path = std::filesystem::path("data") / "sfx.7z";
    return path;
}

const mixer::Sound* SoundTable::find(std::string_view path) const {
    auto it = by_path_.find(std::string(path));
    return it == by_path_.end() ? nullptr : &entries_[it->second].second;
}

const std::string* SoundTable::path_of(const mixer::Sound& sound) const {
    if (!sound) return nullptr;
    auto it = by_sound_.find(sound.data().get());
    return it == by_sound_.end() ? nullptr : &entries_[it->second].first;
}

void SoundTable::add(std::string path, mixer::Sound sound) {
    const void* identity = sound.data().get();
    if (auto it = by_path_.find(path); it != by_path_.end()) {
        mixer::Sound& held = entries_[it->second].second;
        if (auto old = by_sound_.find(held.data().get()); old != by_sound_.end() && old->second == it->second)
            by_sound_.erase(old);
        held = std::move(sound);
        if (identity) by_sound_.emplace(identity, it->second);
        return;
    }
    const std::size_t index = entries_.size();
    by_path_.emplace(path, index);
    if (identity) by_sound_.emplace(identity, index);
    entries_.emplace_back(std::move(path), std::move(sound));
}

void load(unsigned decode_threads) {
    mixer::init();
    // The game has done this already by now; the unit does it again so that it also logs to the
    // errors log when something loads it on its own.
    errlog::redirect_stderr("data/Errors.log");
    all_sfx = SoundTable{};
    all_music.clear();
    extract_all(decode_threads);
    bind_named_sounds();
}

void extract_all(unsigned decode_threads) {
    std::unique_ptr<Prefetch> ahead = take_prefetch();
    const std::optional<mixer::Format> open = mixer::get_init();
    if (!open) throw mixer::Error("mixer not initialized");
    const mixer::Format format = *open;

    if (format.size != mixer::SIGNED_16_BIT) {
        // Samples are made for a signed 16-bit mixer only; any other format decodes as the mixer
        // itself does, one member after the other.
        sevenz::Reader archive = open_sound_archive();
        SoundMembers read = read_sound_members(archive, all_music);
        log_damaged(read.damaged);
        for (std::size_t k = 0; k < read.members.size(); ++k) {
            assets::Member& member = read.members[k];
            all_sfx.add(member.name, read.silent[k] ? mixer::Sound{}
                                                    : mixer::Sound::from_bytes(member.bytes, member.name));
        }
        return;
    }
    Decoded decoded;
    if (ahead && same_format(ahead->format, format)) {
        if (ahead->failure) std::rethrow_exception(ahead->failure);
        decoded = std::move(ahead->result);
    } else {
        decoded = read_and_decode(format, decode_threads);
    }
    log_damaged(decoded.damaged);
    all_music.insert(all_music.end(), decoded.music.begin(), decoded.music.end());
    for (std::size_t i = 0; i < decoded.names.size(); ++i)
        all_sfx.add(decoded.names[i],
                    mixer::Sound::from_samples(std::move(decoded.samples[i]), format.channels, decoded.names[i]));
}

assets::Bytes unzip(const std::string& what) {
    sevenz::Reader archive = open_sound_archive();
    const std::string targets[] = {what};
    try {
        return std::move(assets::read_members(archive, targets).front().bytes);
    } catch (const sevenz::Error& e) {
        throw DamagedMember(e.what());
    }
}

namespace {

// What a damaged member plays: nothing, for as long as the game asks.
mixer::Sound silent_load_sound(const std::string& name, const std::string& why) {
    errlog::log("sound", why + "; the sound stays silent");
    const std::optional<mixer::Format> open = mixer::get_init();
    return open && open->size == mixer::SIGNED_16_BIT ? mixer::Sound::from_samples({}, open->channels, name) : mixer::Sound{};
}

}  // namespace

mixer::Sound soundzip(const std::string& song) {
    if (const mixer::Sound* held = all_sfx.find(song)) return *held;
    assets::Bytes bytes;
    try {
        bytes = unzip(song);
    } catch (const sevenz::Error& e) {
        // Held as it is, so a damaged member is told once.
        mixer::Sound silent = silent_load_sound(song, e.what());
        all_sfx.add(song, silent);
        return silent;
    }
    mixer::Sound sound = mixer::Sound::from_bytes(bytes, song);
    all_sfx.add(song, sound);
    return sound;
}

mixer::Sound soundzip(const mixer::Sound& song) {
    if (!song) return song;
    if (all_sfx.path_of(song)) return song;
    throw assets::MemberNotFound("the sound '" + song.name() + "' is not one of the sound archive's");
}

assets::Bytes musiczip(const std::string& song) {
    return unzip(song);
}

}  // namespace sounds

namespace sounds {
namespace {
const state_record::Register sounds_load_process_state =
    GRAVINDOR_STATE("sounds::(anonymous namespace)::", Lasts::process, Stage::sounds, forget_sounds, prefetch);
}  // namespace
}  // namespace sounds
