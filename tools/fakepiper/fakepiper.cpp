// A fake voice engine for the speech engine's tests. It takes the voice engine's command line
//   fakepiper --model M.onnx --json-input --output_dir DIR [--length_scale X] [--espeak_data DIR]
// and answers each JSON request line ({"text": ..., "output_file": ..., "speaker_id": ...}) with a
// tone instead of speech: 440 Hz, 0.1 s plus 1 ms per byte of text (at most 2 s), at 16000 Hz when
// the model's descriptor M.onnx.json says "low" quality, else 22050 Hz. The file is written under a
// temporary name and renamed, then its path is printed on one line.
//
// Misbehaviour on request, chosen per line by a marker in the text ("[hang]", "[die]", ...) or for
// every line by the environment variable FAKEPIPER_MODE (a marker in the text wins):
//   hang       reads the line, then answers nothing more until killed
//   die        exits at once with status 3, writing nothing
//   other      writes the tone to DIR/other<N>.wav instead and prints that path
//   truncated  writes the requested file with a RIFF size larger than the file, prints its path
//   stale      prints DIR/missing<N>.wav (no such file) first, then answers normally
//   noprint    writes the requested file and prints nothing
//   slow       waits FAKEPIPER_DELAY_MS milliseconds (default 200) before answering normally
// N counts the requests from 0. With FAKEPIPER_LOG set, the command line (as a JSON list) and then
// every request line exactly as read are appended to that file, one per line, so a test can check
// what it was sent. A line that is not a JSON object with a "text" gets one line on standard error.

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;

struct Options {
    std::string model;
    std::string output_dir;
};

void append_log(const std::string& line) {
    const char* log = std::getenv("FAKEPIPER_LOG");
    if (!log || !*log) return;
    std::ofstream out(log, std::ios::app | std::ios::binary);
    out << line << '\n';
}

int rate_of(const std::string& model) {
    std::ifstream in(model + ".json", std::ios::binary);
    if (!in) return 22050;
    std::stringstream text;
    text << in.rdbuf();
    json d = json::parse(text.str(), nullptr, false);
    if (!d.is_object()) return 22050;
    auto audio = d.find("audio");
    if (audio == d.end() || !audio->is_object()) return 22050;
    auto q = audio->find("quality");
    return q != audio->end() && q->is_string() && *q == "low" ? 16000 : 22050;
}

std::vector<unsigned char> tone_wav(std::size_t text_bytes, int rate, bool truncated) {
    std::size_t n = static_cast<std::size_t>(rate) / 10 + text_bytes * static_cast<std::size_t>(rate) / 1000;
    n = std::min(n, static_cast<std::size_t>(rate) * 2);
    const uint32_t data_size = static_cast<uint32_t>(n * 2);
    std::vector<unsigned char> b;
    auto u16 = [&](unsigned v) {
        b.push_back(v & 0xff);
        b.push_back((v >> 8) & 0xff);
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    u32(36 + data_size);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(data_size);
    const double step = 2 * std::acos(-1.0) * 440.0 / rate;
    for (std::size_t i = 0; i < n; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(16000 * std::sin(step * i))));
    // A file cut short: the header promises the whole tone, only half of it is there.
    if (truncated) b.resize(44 + data_size / 2);
    return b;
}

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

void print_path(const std::string& path) {
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
}

std::string mode_of(const std::string& text) {
    static const char* modes[] = {"hang", "die", "other", "truncated", "stale", "noprint", "slow"};
    for (const char* m : modes) {
        if (text.find("[" + std::string(m) + "]") != std::string::npos) return m;
    }
    const char* env = std::getenv("FAKEPIPER_MODE");
    return env ? env : "";
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    Options o;
    json args = json::array();
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--model" || a == "--output_dir" || a == "--length_scale" || a == "--espeak_data") &&
            i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--model") o.model = v;
            if (a == "--output_dir") o.output_dir = v;
        }
    }
    append_log(args.dump());
    if (o.output_dir.empty()) {
        std::fprintf(stderr, "fakepiper: --output_dir is missing\n");
        return 2;
    }
    const int rate = rate_of(o.model);

    std::string line;
    long n = -1;
    while (std::getline(std::cin, line)) {
        append_log(line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        ++n;
        json req = json::parse(line, nullptr, false);
        if (!req.is_object() || !req.contains("text") || !req["text"].is_string()) {
            std::fprintf(stderr, "fakepiper: request %ld: not a JSON object with a text\n", n);
            continue;
        }
        std::string text = req["text"].get<std::string>();
        std::string out = req.contains("output_file") && req["output_file"].is_string()
                              ? req["output_file"].get<std::string>()
                              : o.output_dir + "/fake" + std::to_string(n) + ".wav";
        std::string mode = mode_of(text);
        if (mode == "hang") {
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }
        if (mode == "die") std::_Exit(3);
        if (mode == "slow") {
            const char* ms = std::getenv("FAKEPIPER_DELAY_MS");
            std::this_thread::sleep_for(std::chrono::milliseconds(ms ? std::atol(ms) : 200));
        }
        if (mode == "stale") print_path(o.output_dir + "/missing" + std::to_string(n) + ".wav");
        if (mode == "other") out = o.output_dir + "/other" + std::to_string(n) + ".wav";
        if (!write_file(out, tone_wav(text.size(), rate, mode == "truncated"))) {
            std::fprintf(stderr, "fakepiper: request %ld: cannot write %s\n", n, out.c_str());
            continue;
        }
        if (mode != "noprint") print_path(out);
    }
    return 0;
}
