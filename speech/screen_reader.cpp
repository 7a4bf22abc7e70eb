#include "speech/screen_reader.h"

#include <espeak-ng/speak_lib.h>
#include <libspeechd.h>

#include <cstdlib>
#include <stdexcept>

#include "base/errlog.h"

#if defined(__SANITIZE_ADDRESS__)
#define GRAVINDOR_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRAVINDOR_LEAK_CHECKS 1
#endif
#endif
#if GRAVINDOR_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace screen_reader {

namespace {

class SpeechDispatcher : public Output {
  public:
    explicit SpeechDispatcher(SPDConnection* connection) : connection_(connection) {}
    ~SpeechDispatcher() override { spd_close(connection_); }

    void output(std::string_view text, bool interrupt) override {
        if (interrupt) spd_cancel(connection_);
        std::string line(text);
        if (spd_say(connection_, SPD_TEXT, line.c_str()) < 0)
            throw std::runtime_error("speech-dispatcher refused the line");
    }
    std::string name() const override { return "speech-dispatcher"; }

  private:
    SPDConnection* connection_;
};

class Espeak : public Output {
  public:
    void output(std::string_view text, bool interrupt) override {
        if (interrupt) espeak_Cancel();
        std::string line(text);
        espeak_ERROR err = espeak_Synth(line.c_str(), line.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                                        nullptr, nullptr);
        if (err != EE_OK)
            throw std::runtime_error("espeak-ng refused the line (error " + std::to_string(err) + ")");
    }
    std::string name() const override { return "espeak-ng"; }
};

class Silent : public Output {
  public:
    void output(std::string_view, bool) override {}
    std::string name() const override { return "silent"; }
};

}  // namespace

std::unique_ptr<Output> make_speech_dispatcher() {
    char* error = nullptr;
    // Autospawn as every speech-dispatcher client does, so a reader set up to start the daemon
    // on demand still works.
#if GRAVINDOR_LEAK_CHECKS
    // libspeechd keeps a message of its own unfreed when it cannot connect; that is not ours.
    __lsan_disable();
#endif
    SPDConnection* connection =
        spd_open2("gravindor", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
#if GRAVINDOR_LEAK_CHECKS
    __lsan_enable();
#endif
    std::free(error);
    if (!connection) return nullptr;
    return std::make_unique<SpeechDispatcher>(connection);
}

std::unique_ptr<Output> make_espeak() {
    // Without DONT_EXIT espeak-ng ends the whole program when its data is missing. It is started
    // once a process, like the audio device: started again it begins a second playback thread
    // beside the first on the same lock, and the next line it is given never returns.
    static const bool started =
        espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, espeakINITIALIZE_DONT_EXIT) > 0;
    if (!started) return nullptr;
    return std::make_unique<Espeak>();
}

std::unique_ptr<Output> make_silent() {
    return std::make_unique<Silent>();
}

std::unique_ptr<Output> make_auto() {
    if (auto out = make_speech_dispatcher()) return out;
    if (auto out = make_espeak()) {
        errlog::log("screen reader", "no speech-dispatcher; speaking through espeak-ng");
        return out;
    }
    errlog::log("screen reader",
                "neither speech-dispatcher nor espeak-ng could start; lines go to the transcript only");
    return make_silent();
}

}  // namespace screen_reader
