#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "base/errlog.h"
#include "game/game.h"
#include "world/maps.h"
#include "core/speaking.h"
#include "window/window.h"

namespace gravindor {

namespace {

// Reading the Ogg headers gives the length without decoding a track of several minutes.
struct MemoryFile {
    const assets::Bytes* bytes;
    std::size_t at = 0;
};

std::size_t read_memory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    std::size_t want = size * count;
    std::size_t left = f->bytes->size() - f->at;
    std::size_t n = std::min(want, left);
    std::memcpy(out, f->bytes->data() + f->at, n);
    f->at += n;
    return size ? n / size : 0;
}

int seek_memory(void* source, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->at)
                                            : static_cast<ogg_int64_t>(f->bytes->size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(f->bytes->size())) return -1;
    f->at = static_cast<std::size_t>(to);
    return 0;
}

long tell_memory(void* source) {
    return static_cast<long>(static_cast<MemoryFile*>(source)->at);
}

std::optional<double> ogg_length(const assets::Bytes& bytes) {
    MemoryFile file{&bytes};
    OggVorbis_File vf;
    ov_callbacks callbacks{read_memory, seek_memory, nullptr, tell_memory};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) return std::nullopt;
    double seconds = ov_time_total(&vf, -1);
    ov_clear(&vf);
    if (seconds < 0) return std::nullopt;
    return seconds;
}

}  // namespace

std::optional<double> track_length(const std::string& path) {
    if (const mixer::Sound* decoded = sounds::all_sfx.find(path)) return decoded->get_length();
    try {
        assets::Bytes bytes = sounds::musiczip(path);
        if (std::optional<double> seconds = ogg_length(bytes)) return seconds;
        return sounds::soundzip(path).get_length();
    } catch (const std::exception& e) {
        errlog::log("gravindor", "length of " + path + " unknown: " + e.what());
        return std::nullopt;
    }
}

void background_music(const std::optional<std::string>& sound, int loop) {
    if (!sound) return;
    if (sound == player.last_bg_music) return;
    player.last_bg_music = sound;
    if (CONCERT.hold && CONCERT.loc && CONCERT.loc == player.location) return;
    if (sound->empty()) {
        mixer::music::fadeout(1234);
        return;
    }
    sounds::music_play(*sound, loop);
    mixer::music::set_volume(setup.music_volume);
}

namespace {

// A wait of the cards that a close request (the close button, Alt+F4, a TERM signal) ends at once,
// as it ends the game everywhere else; keys wait for the prompt.
void card_wait(double ms) {
    constexpr double kSlice = 50;
    for (double left = ms; left > 0; left -= kSlice) {
        window::do_wait(std::min(left, kSlice));
        for (const events::Event& e : events::get(events::Type::quit)) window_shell(e);
    }
}

}  // namespace

void welcome() {
    if (window::devmode) return;
    const double oldy = setup.music_volume;
    card_wait(1000);
    // The music stream keeps the volume it started with, so the intro plays at full volume while
    // the player's setting stays as it was.
    setup.music_volume = 1.0;
    background_music(sounds::intro_music, -1);
    setup.music_volume = oldy;
    window::render_title_card("studio");
    card_wait(3000);
    screen_reader_talk("Mirthwick blue Software is proud to bring you...");
    card_wait(11000);
    window::render_title_card("title");
    screen_reader_talk(window::title);
    card_wait(6000);
    // Keys pressed while the cards were up do not start the game.
    events::clear();
    screen_reader_talk("Press any key to start.");

    game_clock::FrameClock end_clock;
    double elapsed_time = 0;
    // An intro whose length cannot be read leaves the prompt to the player's key.
    std::optional<double> length = track_length(sounds::intro_music);
    bool loop = true;
    while (loop) {
        elapsed_time += end_clock.tick(60);
        window::render_title_card("prompt", elapsed_time);
        if (length && elapsed_time >= (*length - 25) * 1000) {
            mixer::music::fadeout(2345);
            break;
        }
        for (const events::Event& e : events::get()) {
            window_shell(e);
            if (e.type == events::Type::key_down) {
                events::clear();
                loop = false;
            }
        }
    }
    mixer::music::fadeout(2345);
}

}  // namespace gravindor
