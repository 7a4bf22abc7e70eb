// The voice-engine processes: where the program lies, one long-lived process per model and speed,
// one request line per spoken line, and the rule that tells a finished WAV file.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/errlog.h"
#include "base/json_read.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "speech/voice.h"

namespace voice {

namespace {

// Guards current_paths, which the main thread and the speech worker both read through paths().
std::mutex paths_mutex;
std::optional<Paths> current_paths;

// The environment variable replaces the program's path alone; the voices and the espeak data stay
// under base_dir. With /opt/g and the variable unset or empty, the program is /opt/g/piper/piper.
Paths paths_beside(const fs::path& base_dir) {
    Paths p;
    p.base_dir = base_dir;
    p.piper_dir = base_dir / "piper";
    const char* exe = std::getenv("GRAVINDOR_PIPER_EXE");
    p.piper_exe = exe && *exe ? fs::path(exe) : p.piper_dir / "piper";
    p.voices_dir = p.piper_dir / "voices";
    p.espeak_data = p.piper_dir / "espeak-ng-data";
    return p;
}

// Follows the link to the running executable, so the result does not depend on the folder the game
// was started from. The current folder serves if the link cannot be read.
fs::path program_folder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

// The request line: Python's json.dumps form, ": " and ", " between items and every character
// beyond ASCII as a \u escape, so the line is pure ASCII.
std::string request_line(const std::string& text, const fs::path& output_file,
                         std::optional<std::int64_t> speaker) {
    // The true argument turns on ASCII output, and the replace handler substitutes invalid UTF-8
    // instead of throwing. Line breaks in the text are escaped too, so a request stays on one
    // line.
    auto quoted = [](const std::string& s) {
        return Json(s).dump(-1, ' ', true, Json::error_handler_t::replace);
    };
    // For "Hi" and /tmp/x/line0.wav this builds {"text": "Hi", "output_file": "/tmp/x/line0.wav"}
    // with a newline at the end; the speaker, if given, goes before the brace.
    std::string line = "{\"text\": " + quoted(text) + ", \"output_file\": " + quoted(output_file.string());
    if (speaker) line += ", \"speaker_id\": " + std::to_string(*speaker);
    return line + "}\n";
}

// Accepts true as 1, 2.9 as 2 and the text "3" as 3. Any other kind of value, or a text that is no
// whole number, throws; during synthesis serve() catches that and the line ends without audio.
std::int64_t speaker_number(const Json& speaker) {
    if (speaker.is_boolean()) return speaker.get<bool>() ? 1 : 0;
    if (speaker.is_number_integer()) return speaker.get<std::int64_t>();
    if (speaker.is_number_float()) return py::trunc_int(speaker.get<double>());
    if (speaker.is_string()) {
        if (auto n = py::int_of_text(speaker.get<std::string>())) return *n;
    }
    throw std::invalid_argument("speaker " + speaker.dump() + " is not a whole number");
}

// The spec's length scale as a number: a number, or a text holding one; 1.0 when it has none.
double scale_of(const Json& spec) {
    auto it = spec.find("length_scale");
    if (it == spec.end()) return 1.0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        std::string text = py::strip(it->get<std::string>());
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        // The number must use up the whole stripped text and be finite: "1.2" gives 1.2, while
        // "1.2x", "inf" and blank text fall through to 1.0.
        if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(v)) return v;
    }
    return 1.0;
}

Bytes read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal here, so just a real read error throws.
    if (in.bad()) throw std::system_error(EIO, std::generic_category(), "cannot read " + path.string());
    return bytes;
}

}  // namespace

// The folders are worked out on first use unless set_base_dir() came first. Callers get a copy and
// can use it without the lock.
Paths paths() {
    std::lock_guard lock(paths_mutex);
    if (!current_paths) current_paths = paths_beside(program_folder());
    return *current_paths;
}

// Affects later calls of paths(). A PiperProcess that already exists keeps its model path but
// looks up the program anew in available() and command().
void set_base_dir(const fs::path& base_dir) {
    std::lock_guard lock(paths_mutex);
    current_paths = paths_beside(base_dir);
}

void make_runnable() {
    fs::path dir = paths().piper_dir;
    for (const std::string& name : LINUX_PROGRAMS) {
        fs::path program = dir / name;
        struct stat st {};
        // Programs that are absent, or names that are not regular files, are passed over without a
        // log entry.
        if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Execute goes back wherever reading is allowed, as a fresh unpack would have it.
        mode_t wanted = st.st_mode | S_IXUSR;
        // For example, 0644 becomes 0755 and 0640 becomes 0750: a class without read permission
        // gains nothing.
        if (st.st_mode & S_IRGRP) wanted |= S_IXGRP;
        if (st.st_mode & S_IROTH) wanted |= S_IXOTH;
        if (wanted != st.st_mode && ::chmod(program.c_str(), wanted) != 0)
            log("cannot make " + program.string() + " runnable: " + std::strerror(errno));
    }
}

void log(std::string_view msg) {
    errlog::log("voice", msg);
}

// Tells a finished file from one still being written. A RIFF header states the file's length less
// its first 8 bytes, so a file of 1044 bytes must say 1036. Files of 44 bytes or fewer, no more
// than a plain header, are refused.
bool wav_complete(const fs::path& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec || size <= 44) return false;
    std::ifstream in(path, std::ios::binary);
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char*>(head), 8)) return false;
    if (std::memcmp(head, "RIFF", 4) != 0) return false;
    std::uint32_t riff =
        head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<std::uint32_t>(head[7]) << 24);
    return static_cast<std::uintmax_t>(riff) == size - 8;
}

// Starts no process; synth() does that when a line is needed. The constructor just finds the model
// and reads its speaker count. The counter is shared among the engine's processes, so their files
// in the common out_dir get different names.
PiperProcess::PiperProcess(Json spec_in, fs::path out_dir_in,
                           std::shared_ptr<std::atomic<std::uint64_t>> counter)
    : spec(std::move(spec_in)),
      out_dir(std::move(out_dir_in)),
      model(paths().voices_dir / (spec.value("model", std::string()) + ".onnx")),
      counter_(std::move(counter)) {
    try {
        std::ifstream in(model.string() + ".json", std::ios::binary);
        if (!in) return;
        std::stringstream text;
        text << in.rdbuf();
        Json d = json_read::parse(text.str());
        if (!d.is_object()) return;
        auto count = d.find("num_speakers");
        if (count == d.end() || !py::truthy(*count)) return;
        std::int64_t n = speaker_number(*count);
        // A count outside 1 to 100000 is ignored and speakers keeps its initial value; the bound
        // also makes the cast to int lossless.
        if (n >= 1 && n <= 100000) speakers = static_cast<int>(n);
    } catch (const std::exception& e) {
        // An unreadable description leaves one speaker, as for a single-voice model.
        log(model.string() + ".json not read, one speaker is assumed: " + e.what());
    }
}

PiperProcess::~PiperProcess() {
    close();
}

// Needs the program, the model and the model's description. The disk is asked on each call, so
// files added or removed later are noticed.
bool PiperProcess::available() const {
    std::error_code ec;
    return fs::exists(paths().piper_exe, ec) && fs::exists(model, ec) &&
           fs::exists(model.string() + ".json", ec);
}

std::vector<std::string> PiperProcess::command() const {
    Paths p = paths();
    std::vector<std::string> argv = {
        p.piper_exe.string(), "--model",        model.string(),   "--json-input",
        "--output_dir",       out_dir.string(), "--length_scale", py::repr(scale_of(spec))};
    std::error_code ec;
    // The option is passed just when the folder exists; otherwise the program is left to its own
    // default.
    if (fs::is_directory(p.espeak_data, ec)) {
        argv.push_back("--espeak_data");
        argv.push_back(p.espeak_data.string());
    }
    return argv;
}

void PiperProcess::start() {
    stop();
    std::lock_guard lock(mutex_);
    // close() sets closed_ under this same mutex and then calls stop(). So either the flag is seen
    // here and nothing starts, or the new child is already in proc_ for that stop() to end.
    if (closed_) return;
    proc_ = std::make_shared<piper::ChildProcess>(command(), paths().piper_dir);
}

bool PiperProcess::alive() {
    auto child = current();
    return child && !child->exited();
}

// The returned share keeps the child object alive for synth() even if another thread takes it out
// of proc_ meanwhile.
std::shared_ptr<piper::ChildProcess> PiperProcess::current() {
    std::lock_guard lock(mutex_);
    return proc_;
}

void PiperProcess::stop() {
    std::shared_ptr<piper::ChildProcess> child;
    {
        std::lock_guard lock(mutex_);
        // Swapped out under the lock but terminated outside it, so current() is not blocked while
        // the child ends.
        child.swap(proc_);
    }
    if (child) child->terminate();
}

// Final: closed_ is not reset, so later calls of start() leave the record without a process. The
// flag must be set before stop(), or a start() in between could leave a child running.
void PiperProcess::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    stop();
}

// Treats a line printed by the process as a file path. canonical() resolves links and ".." and
// fails for files that do not exist, so ordinary messages drop out. The file must lie directly in
// out_dir: out_dir/a.wav passes, out_dir/sub/a.wav does not.
std::optional<fs::path> PiperProcess::accepted(const std::string& printed) const {
    fs::path p(printed);
    if (p.is_relative()) p = paths().piper_dir / p;
    std::error_code ec;
    fs::path real = fs::canonical(p, ec);
    if (ec) return std::nullopt;
    fs::path folder = fs::canonical(out_dir, ec);
    if (ec || real.parent_path() != folder || !fs::is_regular_file(real, ec)) return std::nullopt;
    return real;
}

// Makes one line at a time: sends the request, then polls for the finished file until the timeout.
// No value means no audio. An unreadable file or an unusable speaker throws instead, and serve()
// handles both.
std::optional<Bytes> PiperProcess::synth(const std::string& text, const Json& speaker) {
    if (!alive()) start();
    auto child = current();
    if (!child) return std::nullopt;  // closed

    std::uint64_t number = counter_->fetch_add(1);
    fs::path expected = out_dir / ("line" + std::to_string(number) + ".wav");
    std::optional<std::int64_t> speaker_id;
    // With a single speaker the value is not even converted, so a bad one cannot spoil the line.
    if (speakers > 1) speaker_id = speaker_number(speaker);
    if (!child->write(request_line(text, expected, speaker_id))) {
        // This line is given up, but a fresh process stands ready for the next one.
        start();
        return std::nullopt;
    }

    using clock = std::chrono::steady_clock;
    auto deadline =
        clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(timeout));
    while (clock::now() < deadline) {
        std::optional<fs::path> result;
        // The requested file is checked first. A path the process prints is the second way to find
        // the result, should it have chosen another name.
        if (wav_complete(expected)) {
            result = expected;
        } else if (auto line = child->next_line(0.005)) {
            auto printed = accepted(*line);
            if (printed && wav_complete(*printed)) result = printed;
        }
        if (result) {
            // The audio is read into memory before the files are deleted. When both names are the
            // same, the second removal finds nothing, which is no error.
            Bytes bytes = read_all(*result);
            std::error_code ec;
            fs::remove(expected, ec);
            fs::remove(*result, ec);
            return bytes;
        }
        if (child->exited()) break;
    }
    // Reached when the time is up or the child has exited. Replacing the process keeps the next
    // line from waiting behind this one's unfinished work; after close(), start() leaves none
    // running.
    start();
    return std::nullopt;
}

std::shared_ptr<PiperProcess> PiperSpeech::process_for(const Json& spec) {
    // Speeds are rounded to two places, so 1.201 and 1.2 share a process, which runs at the speed
    // of the spec that came first. A spec without a model throws here.
    std::pair<std::string, double> key{spec.at("model").get<std::string>(), py::round(scale_of(spec), 2)};
    std::lock_guard lock(tables_mutex_);
    for (const auto& [k, record] : processes_) {
        if (k == key) return record;
    }
    auto record = std::make_shared<PiperProcess>(spec, out_dir, file_counter_);
    // A retired model and speed gets a closed record outside the table, so synth() on it yields no
    // audio and starts nothing.
    if (retired_.count(key)) {
        record->close();
        return record;
    }
    record->timeout = synth_timeout;
    // A record made while the engine shuts down never starts a process.
    if (closing) record->close();
    processes_.emplace_back(key, record);
    return record;
}

// Returns a copy, so shutdown() can close the processes without holding tables_mutex_, which the
// worker may need in process_for().
std::vector<std::shared_ptr<PiperProcess>> PiperSpeech::process_list() const {
    std::lock_guard lock(tables_mutex_);
    std::vector<std::shared_ptr<PiperProcess>> out;
    for (const auto& [k, record] : processes_) out.push_back(record);
    return out;
}

// A null or empty role stands for the default one. Asking may add a process record to the table,
// but it does not start the process.
bool PiperSpeech::available(const Role& role) {
    std::error_code ec;
    if (!fs::exists(paths().piper_exe, ec)) return false;
    Json spec = spec_for(
        role.is_null() || (role.is_string() && role.get<std::string>().empty()) ? Json(default_role) : role);
    return process_for(spec)->available();
}

}  // namespace voice

namespace voice {
namespace {
const state_record::Register voice_process_kept_state = GRAVINDOR_STATE_KEPT(
    "voice::(anonymous namespace)::",
    "the voice engine's folders beside the program, and their lock: the same for every game and case",
    paths_mutex, current_paths);
}  // namespace
}  // namespace voice
