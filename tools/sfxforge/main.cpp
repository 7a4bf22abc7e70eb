// gravindor-sfxforge: renders sound recipes (content/sfx/*.json) to Ogg Vorbis files in a
// cache folder under their archive paths, and lists what it made for the packing step.
//
//   gravindor-sfxforge --cache DIR [--keys DIR] [--list FILE] [--jobs N] RECIPE...
//
// With --keys, a recipe is rendered again only when its text or this program changed since
// its files in the cache were made; the key of each rendering is kept in the keys folder.
// --list writes the archive paths of every sound of the given recipes, one per line.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "tools/sfxforge/oggwrite.h"
#include "tools/sfxforge/recipe.h"

namespace fs = std::filesystem;
using namespace sfxforge;

namespace {

constexpr const char* kUsage =
    "usage: gravindor-sfxforge --cache DIR [--keys DIR] [--list FILE] [--jobs N] RECIPE...\n";

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes to a ".part" sibling and then renames it, so an interrupted run leaves no half-written
// file under the final name.
void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    fs::path tmp = p;
    tmp += ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    // The block above has closed the stream by now, so its buffer is flushed before the file takes
    // its final name.
    fs::rename(tmp, p);
}

// The program's own bytes take part in every key, so a changed synthesiser renders anew.
uint64_t program_identity() {
    try {
        return hash_text(read_file("/proc/self/exe"));
    } catch (const std::exception&) {
        // Where /proc/self/exe cannot be read the identity is a constant 0, and the keys then
        // follow the recipe text alone.
        return 0;
    }
}

// Sixteen zero-padded digits and the terminator fill the buffer exactly: 255 becomes
// 00000000000000ff.
std::string hex(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// files[k] is the cache file of out.paths[k]; the worker matches samples, serial number and file
// by that index.
struct Job {
    Output out;
    std::vector<fs::path> files;  // one per path of the output
};

}  // namespace

int main(int argc, char** argv) {
    fs::path cache;
    fs::path keys;
    fs::path list;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::vector<fs::path> recipes;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last without its value fails the i + 1 < argc test and drops to the '-'
        // branch, which prints the usage.
        if (a == "--cache" && i + 1 < argc) {
            cache = argv[++i];
        } else if (a == "--keys" && i + 1 < argc) {
            keys = argv[++i];
        } else if (a == "--list" && i + 1 < argc) {
            list = argv[++i];
        } else if (a == "--jobs" && i + 1 < argc) {
            jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << kUsage;
            return 2;
        } else {
            recipes.emplace_back(a);
        }
    }
    if (cache.empty() || recipes.empty()) {
        std::cerr << kUsage;
        return 2;
    }

    const uint64_t identity = program_identity();
    std::vector<Job> work;
    std::vector<std::string> paths;
    std::vector<std::pair<fs::path, std::string>> keys_to_write;
    try {
        // Recipes are read, expanded and checked here before a thread starts, so an error in the
        // last one stops the run with nothing rendered.
        for (const auto& recipe : recipes) {
            std::string text = read_file(recipe);
            Json parsed = Json::parse(text);
            std::vector<Output> outs = expand_recipe(parsed);
            std::string key = hex(mix_seed(hash_text(text), identity));
            fs::path key_file =
                keys / (recipe.stem().string() + "-" + hex(hash_text(fs::absolute(recipe).string())));
            bool fresh = !keys.empty() && fs::exists(key_file) && read_file(key_file) == key;
            for (const auto& o : outs) {
                for (const auto& path : o.paths) {
                    // An absolute path would replace the cache folder in cache / path instead of
                    // extending it. The ".." test is on the text, so a name like "a..b" is refused
                    // too.
                    if (path.find("..") != std::string::npos || path.empty() || path[0] == '/') {
                        throw std::runtime_error(recipe.string() + ": bad archive path \"" + path + "\"");
                    }
                    paths.push_back(path);
                    // One missing file makes the whole recipe render again, not just that sound.
                    if (!fs::exists(cache / path)) fresh = false;
                }
            }
            if (!fresh) {
                for (auto& o : outs) {
                    Job job{o, {}};
                    for (const auto& path : o.paths) job.files.push_back(cache / path);
                    work.push_back(std::move(job));
                }
                // The key is only remembered here and written after the threads have joined
                // without a failure; written earlier, it could mark a recipe as done whose files
                // were never made.
                if (!keys.empty()) keys_to_write.emplace_back(key_file, key);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "gravindor-sfxforge: " << e.what() << "\n";
        return 1;
    }

    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex report;
    auto worker = [&] {
        // The atomic increment hands an index to one worker only. After a failure the outputs
        // already under way are finished, but no new one is begun.
        for (size_t i = next++; i < work.size() && !failed; i = next++) {
            const Job& job = work[i];
            try {
                std::vector<Rendered> made = render_output(job.out);
                for (size_t k = 0; k < made.size() && k < job.files.size(); ++k) {
                    const Rendered& r = made[k];
                    // The mask keeps 31 bits, so the serial stays non-negative when encode_vorbis
                    // casts it to int.
                    uint32_t serial = static_cast<uint32_t>(hash_text(job.out.paths[k]) & 0x7fffffff);
                    write_file(job.files[k], encode_vorbis(r.samples, r.channels, r.quality, serial, r.loop));
                }
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> lock(report);
                std::cerr << "gravindor-sfxforge: " << job.out.paths.front() << ": " << e.what() << "\n";
                failed = true;
            }
        }
    };
    std::vector<std::thread> threads;
    // With nothing to render one thread still starts, finds no index in range and returns.
    for (unsigned t = 0; t < std::min<size_t>(jobs, std::max<size_t>(1, work.size())); ++t)
        threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    if (failed) return 1;

    try {
        for (const auto& [file, key] : keys_to_write) write_file(file, key);
        if (!list.empty()) {
            std::string text;
            for (const auto& p : paths) text += p + "\n";
            write_file(list, text);
        }
    } catch (const std::exception& e) {
        std::cerr << "gravindor-sfxforge: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
