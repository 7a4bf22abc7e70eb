// The main-thread half of the speech engine: finished lines become sounds, are cached and play in
// order on the speech channel; the state queries and controls of speech.
#include <algorithm>
#include <chrono>

#include "base/game_clock.h"
#include "base/pyrules.h"
#include "base/threads.h"
#include "speech/idlehooks.h"
#include "speech/voice.h"
#include "window/events.h"

namespace voice {

// Marks the line as most recently used by moving its node to the back. splice keeps the node
// itself, so the iterator stored in index_ stays valid.
std::optional<mixer::Sound> PiperSpeech::LineCache::touch(const LineKey& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    order_.splice(order_.end(), order_, it->second);
    return it->second->sound;
}

// Leaves the order alone, so the repeated lookups of update() do not affect which line is evicted
// next.
std::optional<mixer::Sound> PiperSpeech::LineCache::peek(const LineKey& key) const {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    return it->second->sound;
}

void PiperSpeech::LineCache::store(const LineKey& key, mixer::Sound sound) {
    // Measured before the sound is moved away below.
    const std::size_t size = sound.samples().size_bytes();
    if (auto it = index_.find(key); it != index_.end()) {
        // Takes the old size out before the new one is added: with 1000 bytes held, replacing 300
        // by 500 gives 1200. A replaced line keeps its place in the order.
        bytes_ -= it->second->bytes;
        it->second->sound = std::move(sound);
        it->second->bytes = size;
    } else {
        order_.push_back({key, std::move(sound), size});
        index_[key] = std::prev(order_.end());
    }
    bytes_ += size;
    // Evicts from the least recently used end. The byte limit spares the last line, so one sound
    // larger than CACHE_BYTES is still kept. With a limit of 100 and sizes 40, 30 and 50, dropping
    // the 40 leaves 80 and the loop ends.
    while (order_.size() > CACHE_SIZE || (bytes_ > CACHE_BYTES && order_.size() > 1)) {
        bytes_ -= order_.front().bytes;
        index_.erase(order_.front().key);
        order_.pop_front();
    }
}

std::vector<LineKey> PiperSpeech::LineCache::keys() const {
    std::vector<LineKey> out;
    for (const Held& held : order_) out.push_back(held.key);
    return out;
}

// Takes the worker's results, stores their sounds, hands them to waiting entries and starts the
// next line if none is playing. It runs from the idle hook and at the end of say().
void PiperSpeech::update() {
    refresh_mixer_rate();
    for (Result& r : take_results()) backlog.push_back(std::move(r));

    if (!backlog.empty()) {
        std::set<LineKey> queued;
        for (const PlaylistEntry& e : playlist) queued.insert(e.key);
        // Results that the playlist waits for come first, each group in order of arrival: with A
        // and B queued, P, A, Q, B becomes A, B, P, Q.
        std::stable_sort(backlog.begin(), backlog.end(), [&](const Result& a, const Result& b) {
            return queued.count(a.key) > queued.count(b.key);
        });
        using clock = std::chrono::steady_clock;
        auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                           std::chrono::duration<double>(UPDATE_BUDGET));
        while (!backlog.empty()) {
            // The time budget holds back just the results nobody is waiting for. Thanks to the
            // sort, none of the queued ones is left behind this break; the rest stay in the
            // backlog for the next update.
            if (!queued.count(backlog.front().key) && clock::now() > deadline) break;
            Result item = std::move(backlog.front());
            backlog.erase(backlog.begin());
            take_result(std::move(item));
        }
    }

    {
        std::lock_guard lock(cache_lock);
        for (PlaylistEntry& e : playlist) {
            if (!e.sound) {
                if (auto sound = cache.peek(e.key)) e.sound = *sound;
            }
        }
    }
    if (playing()) return;
    current = mixer::Sound();
    // Lines play strictly in order, so a first entry without audio holds back later ones that are
    // ready.
    if (playlist.empty() || !playlist.front().sound) return;
    PlaylistEntry next = std::move(playlist.front());
    playlist.erase(playlist.begin());
    current = next.sound;
    current_key = next.key;
    current_polite = next.polite;
    channel.play(current);
    channel.set_volume(volume);
}

void PiperSpeech::take_result(Result item) {
    // Cleared before the outcome is known, so sound_for() may request the line again after a
    // failure.
    pending.erase(item.key);
    if (item.ready) {
        // The cache may have dropped the line since the worker saw it; a queued copy would then
        // wait for a sound that never comes, so it is asked for again.
        bool cached;
        {
            std::lock_guard lock(cache_lock);
            cached = cache.contains(item.key);
        }
        bool waiting = std::any_of(playlist.begin(), playlist.end(),
                                   [&](const PlaylistEntry& e) { return e.key == item.key && !e.sound; });
        if (!cached && waiting) request(item.key, SPEAK);
        return;
    }
    mixer::Sound sound;
    if (item.wav && !item.wav->empty()) {
        try {
            sound = mixer::Sound::from_bytes(*item.wav, item.key.text);
        } catch (const mixer::Error&) {
            sound = mixer::Sound();
        } catch (const std::exception&) {
            // Whatever fails here, the line must leave the playlist, or speech would stay busy.
            log("no sound from the audio of " + py::repr_text(item.key.text) + ": " +
                threads::describe_current_exception());
            sound = mixer::Sound();
        }
    }
    if (sound) {
        std::lock_guard lock(cache_lock);
        cache.store(item.key, sound);
        return;
    }
    // No sound could be made, so all entries for this line go. fallback gets the text once, even
    // for two entries, and not at all for a line that was merely prewarmed.
    auto removed = std::remove_if(playlist.begin(), playlist.end(),
                                  [&](const PlaylistEntry& e) { return e.key == item.key; });
    bool queued = removed != playlist.end();
    playlist.erase(removed, playlist.end());
    if (queued && fallback) fallback(item.key.text);
}

// Comparing the channel's sound with current keeps a different sound on the same channel from
// counting as speech.
bool PiperSpeech::playing() const {
    return current && channel.get_busy() && channel.get_sound() == current;
}

// A line still waiting for audio counts as busy, which is why failed lines must leave the
// playlist.
bool PiperSpeech::busy() const {
    return playing() || !playlist.empty();
}

void PiperSpeech::stop() {
    // Makes queued SPEAK requests stale. One already being synthesised still finishes, and its
    // sound is cached without being played.
    ++epoch;
    playlist.clear();
    current = mixer::Sound();
    current_key.reset();
    channel.stop();
}

// The epoch stays as it is, because other waiting lines still need their requests. Audio for the
// dropped lines may still arrive and is then just cached.
void PiperSpeech::drop_polite() {
    std::erase_if(playlist, [](const PlaylistEntry& e) { return e.polite; });
    if (playing() && current_polite) {
        current = mixer::Sound();
        current_key.reset();
        channel.stop();
    }
}

// Returns true if the wait was skipped, which also stops speech. The end of speech and a timeout
// both return false, and after a timeout speech goes on. Without a timeout there is no time limit.
bool PiperSpeech::wait(bool skippable, std::optional<double> timeout) {
    std::optional<double> deadline;
    if (timeout) deadline = game_clock::wall_time() + *timeout;
    events::SpokenWait listening;
    while (busy()) {
        if (deadline && game_clock::wall_time() > *deadline) return false;
        if (idlehooks::wait_for(20, skippable)) {
            stop();
            return true;
        }
    }
    return false;
}

}  // namespace voice
