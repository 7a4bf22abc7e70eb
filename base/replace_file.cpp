#include "base/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace replace_file {

std::filesystem::path temporary_for(const std::filesystem::path& path) {
    return path.string() + ".tmp";
}

void write(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path temp = temporary_for(path);
    // The cause travels as its errno, so the player can be told "the disk is full" rather than a path.
    auto failure = [&](const char* what, int err, int fd = -1) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        throw std::system_error(err, std::generic_category(), std::string(what) + " " + path.string());
    };
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) failure("cannot write", errno);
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
