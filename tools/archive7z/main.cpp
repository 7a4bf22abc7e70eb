// gravindor-7z: the game's own tool for its encrypted archives. The content builds pack
// data/assets.7z and data/sfx.7z with it; developers list, print and check archives with it.
// The password is the build's, or GRAVINDOR_ARCHIVE_PASSWORD from the environment; never an argument,
// so it does not show in process lists or shell histories.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "base/build_settings.h"
#include "sevenz/sevenz.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* usage =
    "usage: gravindor-7z list ARCHIVE\n"
    "       gravindor-7z cat ARCHIVE MEMBER     (the member's bytes to standard output)\n"
    "       gravindor-7z test ARCHIVE           (reads every member and checks its CRC)\n"
    "       gravindor-7z create [--store] [--plain-names] ARCHIVE ROOT...\n"
    "           every file and folder under each ROOT, named by its path below that ROOT;\n"
    "           --store: no compression; --plain-names: member names not encrypted\n"
    "The password is the build's, or GRAVINDOR_ARCHIVE_PASSWORD when that is set and not empty.\n";

// The environment wins over the build's password. A variable that is set but empty counts as
// unset, so the build's password is used then.
std::string password() {
    const char* env = std::getenv("GRAVINDOR_ARCHIVE_PASSWORD");
    if (env && *env) return env;
    return build_settings::archive_password();
}

int list(const fs::path& path) {
    sevenz::Reader archive = sevenz::Reader::open(path, password());
    // Folders get a trailing slash, which sets them apart from files in the plain listing.
    for (const auto& entry : archive.entries()) std::cout << entry.name << (entry.is_dir ? "/" : "") << '\n';
    return 0;
}

int cat(const fs::path& path, const std::string& member) {
    sevenz::Reader archive = sevenz::Reader::open(path, password());
    const auto index = archive.find(member);
    // A folder has no bytes to print, so it is refused like an unknown name, with exit code 1.
    if (!index || archive.entries()[*index].is_dir) {
        std::cerr << "gravindor-7z: " << path.string() << ": no file member '" << member << "'\n";
        return 1;
    }
    // The whole member is read before the first byte is written, so a read that throws leaves
    // standard output empty.
    const sevenz::Bytes bytes = archive.read(*index);
    std::size_t done = 0;
    // write may take fewer bytes than it was offered. If it takes 65536 of 100000, the next turn
    // goes on from there with the remaining 34464. An empty member skips the loop and succeeds.
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            std::cerr << "gravindor-7z: cannot write to standard output\n";
            return 1;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int test(const fs::path& path) {
    sevenz::Reader archive = sevenz::Reader::open(path, password());
    std::vector<std::size_t> files;
    std::size_t folders = 0;
    for (std::size_t i = 0; i < archive.entries().size(); ++i) {
        if (archive.entries()[i].is_dir)
            ++folders;
        else
            files.push_back(i);
    }
    // Only files are passed on; folders are merely counted. A failure arrives as an exception, so
    // the OK line below is not printed then.
    archive.test(files);
    std::cout << path.string() << ": OK, " << files.size() << " files, " << folders << " folders\n";
    return 0;
}

// Holds the whole file in memory, so packing needs room for the largest file under the roots.
sevenz::Bytes read_disk_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return sevenz::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int create(const std::vector<std::string>& args) {
    sevenz::WriteOptions options;
    options.password = password();
    bool store = false;
    std::vector<std::string> rest;
    // Options may stand anywhere among the arguments. Whatever else begins with "--" is refused,
    // so a folder with such a name has to be given as "./--name".
    for (const auto& arg : args) {
        if (arg == "--store")
            store = true;
        else if (arg == "--plain-names")
            options.encrypt_headers = false;
        else if (arg.starts_with("--"))
            throw std::invalid_argument("unknown option " + arg);
        else
            rest.push_back(arg);
    }
    // The first plain argument is the archive and the others are roots. The exception type
    // matters: main answers invalid_argument with the usage text and exit code 2, other errors
    // with 1.
    if (rest.size() < 2) throw std::invalid_argument("create needs an archive and at least one folder");
    const fs::path archive_path = rest.front();
    sevenz::Writer writer(archive_path, options);
    for (std::size_t r = 1; r < rest.size(); ++r) {
        const fs::path root = rest[r];
        if (!fs::is_directory(root)) throw std::runtime_error(root.string() + " is not a folder");
        std::vector<fs::path> items;
        for (const auto& item : fs::recursive_directory_iterator(root)) items.push_back(item.path());
        // Directory iteration has no fixed order. Sorting gives the same member order for the same
        // tree and puts a folder ahead of its contents.
        std::sort(items.begin(), items.end());
        for (const auto& item : items) {
            // The root itself is not part of the name: under the root "assets", "assets/img/a.png"
            // becomes "img/a.png".
            const std::string name = item.lexically_relative(root).generic_string();
            if (fs::is_directory(item)) {
                writer.add_dir(name);
            } else {
                // Without --store the method is chosen from the member's name.
                const auto method = store ? sevenz::Method::copy : sevenz::default_method(name);
                writer.add_file(name, read_disk_file(item), method);
            }
        }
    }
    // Comes after the last root, so an error in any of them leaves the function without a commit.
    writer.commit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << usage;
        return 2;
    }
    const std::string command = args.front();
    // A known command with the wrong number of arguments matches no line here and falls through to
    // the usage text and exit code 2. `create` takes any number and checks them itself. The
    // handler for invalid_argument must stay ahead of the one for std::exception, its base class,
    // or a wrong call would exit with 1 and show no usage.
    try {
        if (command == "list" && args.size() == 2) return list(args[1]);
        if (command == "cat" && args.size() == 3) return cat(args[1], args[2]);
        if (command == "test" && args.size() == 2) return test(args[1]);
        if (command == "create") return create(std::vector<std::string>(args.begin() + 1, args.end()));
    } catch (const std::invalid_argument& e) {
        std::cerr << "gravindor-7z: " << e.what() << '\n' << usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "gravindor-7z: " << e.what() << '\n';
        return 1;
    }
    std::cerr << usage;
    return 2;
}
