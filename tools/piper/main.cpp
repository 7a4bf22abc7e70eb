// The voice-engine stand-in: a program the game starts as its voice engine when no neural one is
// installed. It takes the engine's command line, reads one JSON request per line on standard input
// until it closes, speaks each text with espeak-ng in the voice its model file defines for the
// request's speaker, writes a complete WAV file at the request's "output_file" and prints that path
// on one line. A request it cannot serve gets one line on standard error and no file; it never
// writes outside the output folder of its command line.
//
//   piper --model voices/M.onnx --json-input --output_dir DIR [--length_scale X] [--espeak_data DIR]
//
// Request: {"text": "...", "output_file": "DIR/line0.wav", "speaker_id": 3}; "speaker_id" is for
// models with more than one speaker, "output_file" may be left out for a fresh name in DIR.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "tools/piper/output.h"
#include "tools/piper/synth.h"
#include "tools/piper/voice_model.h"

namespace {

using nlohmann::json;
using namespace piper_standin;

constexpr const char* kUsage =
    "usage: piper --model FILE --json-input --output_dir DIR [--length_scale X] [--espeak_data DIR]";

struct Options {
    std::string model;
    std::string output_dir;
    std::string espeak_data;
    double length_scale = 1.0;
    bool json_input = false;
};

[[noreturn]] void usage_error(const std::string& what) {
    std::fprintf(stderr, "piper: %s (%s)\n", what.c_str(), kUsage);
    std::exit(2);
}

std::optional<double> read_positive(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !(v > 0) || v > 100) return std::nullopt;
    return v;
}

Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage_error(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--model" || arg == "-m") {
            o.model = value();
        } else if (arg == "--json-input") {
            o.json_input = true;
        } else if (arg == "--output_dir") {
            o.output_dir = value();
        } else if (arg == "--length_scale") {
            std::string v = value();
            auto scale = read_positive(v);
            if (!scale) usage_error("--length_scale must be a positive number, not " + v);
            o.length_scale = *scale;
        } else if (arg == "--espeak_data") {
            o.espeak_data = value();
        } else {
            usage_error("unknown argument " + arg);
        }
    }
    if (o.model.empty()) usage_error("--model is missing");
    if (o.output_dir.empty()) usage_error("--output_dir is missing");
    if (!o.json_input) usage_error("only --json-input is understood");
    // espeak-ng would quietly fall back to the system's data; a wrong folder is better said.
    struct stat st {};
    if (!o.espeak_data.empty() && (::stat(o.espeak_data.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        usage_error("--espeak_data " + o.espeak_data + " is not a folder");
    }
    return o;
}

// One request: what to say, in which voice, and where it goes.
struct Job {
    std::string text;
    int speaker = 0;
    OutputTarget target;
};

class Engine {
  public:
    Engine(const Options& options, const VoiceModel& model, Synth& synth)
        : options_(options), model_(model), synth_(synth) {}

    // Serves one request line: prints the path of the finished file, or writes one line on
    // standard error. False when standard output is gone.
    bool serve(const std::string& line, long number) {
        std::string why;
        auto job = read_request(line, why);
        if (!job) {
            report(number, why);
            return true;
        }
        if (!speak_isolated(*job, number)) return true;
        return std::fprintf(stdout, "%s\n", job->target.shown.c_str()) >= 0 && std::fflush(stdout) == 0;
    }

  private:
    static void report(long number, const std::string& why) {
        std::fprintf(stderr, "piper: request %ld: %s\n", number, why.c_str());
    }

    std::optional<Job> read_request(const std::string& line, std::string& why) const {
        json request = json::parse(line, nullptr, false);
        if (request.is_discarded()) {
            why = "not a JSON line";
            return std::nullopt;
        }
        if (!request.is_object()) {
            why = "the request is not a JSON object";
            return std::nullopt;
        }
        Job job;
        auto text = request.find("text");
        if (text == request.end()) {
            why = "the request has no \"text\"";
            return std::nullopt;
        }
        if (!text->is_string()) {
            why = "\"text\" is not a string";
            return std::nullopt;
        }
        job.text = text->get<std::string>();
        if (auto sid = request.find("speaker_id"); sid != request.end() && !sid->is_null()) {
            if (!sid->is_number_integer()) {
                why = "\"speaker_id\" is not a whole number";
                return std::nullopt;
            }
            auto id = sid->get<long long>();
            if (id < 0 || id >= model_.num_speakers) {
                why = "speaker " + std::to_string(id) + " is out of range: the model has " +
                      std::to_string(model_.num_speakers) +
                      (model_.num_speakers == 1 ? " speaker" : " speakers");
                return std::nullopt;
            }
            job.speaker = static_cast<int>(id);
        }
        std::string requested;
        if (auto out = request.find("output_file"); out != request.end() && !out->is_null()) {
            if (!out->is_string()) {
                why = "\"output_file\" is not a string";
                return std::nullopt;
            }
            requested = out->get<std::string>();
        } else {
            requested = fresh_output_name(options_.output_dir);
        }
        auto target = resolve_output(options_.output_dir, requested, why);
        if (!target) return std::nullopt;
        job.target = *target;
        return job;
    }

    // Each line is spoken in a child of this process. espeak-ng keeps state from one line to the
    // next (its noise generator, its wave generator), so a child that starts from the untouched
    // engine speaks the same text in the same voice to the same samples every time; and text that
    // crashes espeak-ng costs that line, not the engine.
    bool speak_isolated(const Job& job, long number) {
        std::fflush(stdout);
        std::fflush(stderr);
        pid_t child = ::fork();
        if (child < 0) {
            report(number, std::string("cannot start the synthesis: ") + std::strerror(errno));
            return false;
        }
        if (child == 0) {
            std::string why;
            try {
                const SpeakerVoice& voice = model_.speakers[static_cast<std::size_t>(job.speaker)];
                auto samples =
                    synth_.speak(job.text, espeak_voice_name(model_, voice), voice, model_.sample_rate);
                if (write_wav_file(job.target, samples, model_.sample_rate, why)) ::_exit(0);
            } catch (const std::exception& e) {
                why = e.what();
            }
            report(number, why);
            std::fflush(stderr);
            ::_exit(1);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
        if (WIFSIGNALED(status)) {
            ::unlink(job.target.temp.c_str());
            report(number, "the synthesis died of signal " + std::to_string(WTERMSIG(status)));
        }
        return false;
    }

    const Options& options_;
    const VoiceModel& model_;
    Synth& synth_;
};

}  // namespace

int main(int argc, char** argv) {
    // A reader that went away shows as a failed write, not as a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    Options options = parse_options(argc, argv);

    VoiceModel model;
    std::optional<Synth> synth;
    try {
        model = load_voice_model(options.model);
        synth.emplace(options.espeak_data, options.length_scale);
        // Every voice the model names is tried once now, so a broken model fails at start and
        // not on the line that first uses the speaker.
        std::set<std::string> checked;
        for (int i = 0; i < model.num_speakers; ++i) {
            std::string name = espeak_voice_name(model, model.speakers[static_cast<std::size_t>(i)]);
            if (checked.insert(name).second) synth->check_voice(name);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "piper: %s\n", e.what());
        return 1;
    }

    Engine engine(options, model, *synth);
    std::ios::sync_with_stdio(false);
    std::string line;
    long request_number = 0;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (!engine.serve(line, ++request_number)) return 1;
    }
    return 0;
}
