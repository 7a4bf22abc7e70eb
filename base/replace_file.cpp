#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "base/errlog.h"
#include "base/plain_file.h"

namespace replace_file {

std::filesystem::path temporary_for(const std::filesystem::path& path) {
    return path.string() + ".tmp";
}

std::filesystem::path set_aside(const std::filesystem::path& path) {
    for (int n = 1;; ++n) {
        const std::filesystem::path aside = path.string() + ".aside" + (n == 1 ? "" : "-" + std::to_string(n));
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (errno != ENOENT)
            throw std::system_error(errno, std::generic_category(), "cannot set aside " + path.string());
        // rename moves a link itself, never what it points at.
        if (::rename(path.c_str(), aside.c_str()) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot set aside " + path.string());
        return aside;
    }
}

void write(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path temp = temporary_for(path);
    // The cause travels as its errno, so the player can be told "the disk is full" rather than a path.
    // Only a file this write made is removed: a failed open made none.
    auto failure = [&](const char* what, int err, int fd = -1, bool made = true) {
        if (fd >= 0) ::close(fd);
        if (made) ::unlink(temp.c_str());
        throw std::system_error(err, std::generic_category(), std::string(what) + " " + path.string());
    };
    // Made new: a link there would carry the bytes into another file (another hero's save), a FIFO
    // would hold the game for ever.
    auto make_new = [&] {
        return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    };
    int fd = make_new();
    if (fd < 0 && errno == EEXIST) {
        const std::string kind = plain_file::kind_at(temp);
        std::filesystem::path aside;
        try {
            aside = set_aside(temp);
        } catch (const std::system_error& e) {
            errlog::log("files", temp.string() + " is " + kind + " in the way of the write and " + e.what());
            throw std::system_error(e.code(), "cannot write " + path.string());
        }
        errlog::log("files", temp.string() + " was " + kind + " in the way of the write; it is now " +
                                 aside.filename().string() + ", as it was");
        fd = make_new();
    }
    if (fd < 0) failure("cannot write", errno, -1, false);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failure("cannot write", errno, fd);
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename makes it the file, or a crash could leave it empty.
    if (::fsync(fd) != 0) failure("cannot write", errno, fd);
    if (::close(fd) != 0) failure("cannot write", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) failure("cannot replace", errno);
}

}  // namespace replace_file
