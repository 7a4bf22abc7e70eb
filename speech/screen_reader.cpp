#include "speech/screen_reader.h"

#include <espeak-ng/speak_lib.h>
#include <libspeechd.h>

#include <cstdlib>
#include <stdexcept>

#include "base/errlog.h"
#include "base/threads.h"

#if defined(__SANITIZE_ADDRESS__)
#define GRAVINDOR_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRAVINDOR_LEAK_CHECKS 1
#endif
#endif
#if GRAVINDOR_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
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

// The state the caller and the speaking thread share; it outlives a thread left stuck in its back end.
struct Queue {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::pair<std::string, bool>> lines;
    bool stopping = false;
    bool finished = false;
    std::condition_variable done;
};

class OffThread : public Output {
  public:
    explicit OffThread(std::unique_ptr<Output> backend)
        : name_(backend->name()), queue_(std::make_shared<Queue>()) {
        worker_ = threads::start(
            "screen reader",
            [queue = queue_, out = std::shared_ptr<Output>(std::move(backend))] { speak(*queue, *out); });
    }
    ~OffThread() override {
        {
            std::lock_guard<std::mutex> hold(queue_->lock);
            queue_->stopping = true;
            queue_->lines.clear();
        }
        queue_->wake.notify_all();
        // A back end stuck in a call is left to the end of the process rather than holding its exit.
        std::unique_lock<std::mutex> hold(queue_->lock);
        if (queue_->done.wait_for(hold, std::chrono::seconds(1), [&] { return queue_->finished; })) {
            hold.unlock();
            worker_.join();
        } else {
            hold.unlock();
            worker_.detach();
        }
    }
    void output(std::string_view text, bool interrupt) override {
        {
            std::lock_guard<std::mutex> hold(queue_->lock);
            if (queue_->stopping) return;  // the back end was dropped
            if (interrupt) queue_->lines.clear();
            if (queue_->lines.size() >= kQueued) queue_->lines.pop_front();
            queue_->lines.emplace_back(std::string(text), interrupt);
        }
        queue_->wake.notify_one();
    }
    std::string name() const override { return name_; }

  private:
    static void speak(Queue& queue, Output& out) {
        int failures = 0;
        for (;;) {
            std::pair<std::string, bool> line;
            {
                std::unique_lock<std::mutex> hold(queue.lock);
                queue.wake.wait(hold, [&] { return queue.stopping || !queue.lines.empty(); });
                if (queue.stopping) break;
                line = std::move(queue.lines.front());
                queue.lines.pop_front();
            }
            try {
                out.output(line.first, line.second);
                failures = 0;
            } catch (const std::exception& e) {
                if (++failures < kFailuresToDrop) continue;
                errlog::log("screen reader", out.name() + " failed " + std::to_string(failures) +
                                                 " times in a row and is no longer used (" + e.what() +
                                                 "); lines go to the transcript only");
                break;
            }
        }
        std::lock_guard<std::mutex> hold(queue.lock);
        queue.finished = true;
        queue.lines.clear();
        queue.stopping = true;
        queue.done.notify_all();
    }

    std::string name_;
    std::shared_ptr<Queue> queue_;
    std::thread worker_;
};

class Silent : public Output {
  public:
    void output(std::string_view, bool) override {}
    std::string name() const override { return "silent"; }
};

}  // namespace

std::unique_ptr<Output> off_thread(std::unique_ptr<Output> backend) {
    return std::make_unique<OffThread>(std::move(backend));
}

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
    if (auto out = make_speech_dispatcher()) return off_thread(std::move(out));
    if (auto out = make_espeak()) {
        errlog::log("screen reader", "no speech-dispatcher; speaking through espeak-ng");
        return off_thread(std::move(out));
    }
    errlog::log("screen reader",
                "neither speech-dispatcher nor espeak-ng could start; lines go to the transcript only");
    return make_silent();
}

}  // namespace screen_reader
