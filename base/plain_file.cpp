/*
 * Opens files by path for reading or appending and turns away whatever is not a regular file, such
 * as a folder or FIFO. Both open functions pass their new descriptor through plain_or_refused,
 * which checks the opened object itself, so a path swapped after the open cannot change the
 * answer. A descriptor that is returned belongs to the caller, who must close it.
 */
#include "base/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace plain_file {

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISREG(mode)) return "a file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";
}

[[noreturn]] void refuse(const std::filesystem::path& path, const char* kind) {
    throw NotPlain(path.string() + " is " + kind + ", not a plain file");
}

// The descriptor when it is a plain file; closed and refused otherwise.
int plain_or_refused(int fd, const std::filesystem::path& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        throw std::system_error(err, std::generic_category(), path.string());
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse(path, kind_of(st.st_mode));
    }
    // Reads and writes of a plain file never wait anyway; the flag only kept the open from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

// Uses lstat, so a link is reported as a link and not as its target; an empty string means the
// path could not be examined.
std::string kind_at(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return kind_of(st.st_mode);
}

// Returns -1 only when nothing exists at the path; other failures throw. Links are followed here,
// unlike in open_to_append. Without O_NONBLOCK, opening a FIFO would wait for a writer before its
// kind could be checked.
int open_to_read(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return -1;
        throw std::system_error(errno, std::generic_category(), path.string());
    }
    return plain_or_refused(fd, path);
}

std::string read_whole(const std::filesystem::path& path) {
    const int fd = open_to_read(path);
    if (fd < 0) throw std::system_error(ENOENT, std::generic_category(), path.string());
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal arrived before any data was read, so the read is simply repeated.
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            throw std::system_error(err, std::generic_category(), path.string());
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

// A missing file passes, and so does one that cannot be opened, since that error is swallowed
// here.
void require_plain(const std::filesystem::path& path) {
    int fd = -1;
    try {
        fd = open_to_read(path);
    } catch (const std::system_error&) {
        return;
    }
    if (fd >= 0) ::close(fd);
}

int open_to_append(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        // A FIFO nobody reads answers "no such device" to an open that does not wait.
        if (err == ELOOP || err == ENXIO || err == EISDIR) {
            const std::string kind = kind_at(path);
            // ELOOP can also come from a parent folder, so the path is looked at again; if it is
            // gone or is a regular file, the original error is thrown instead.
            if (!kind.empty() && kind != "a file") refuse(path, kind.c_str());
        }
        throw std::system_error(err, std::generic_category(), path.string());
    }
    // A FIFO that has a reader opens without error, so the kind still needs checking.
    return plain_or_refused(fd, path);
}

std::string words_for(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return "the disk is full";
        case EROFS:
            return "the disk is read-only";
        case EACCES:
        case EPERM:
            return "the game may not write to its folder";
        case EIO:
            return "the disk could not be written to";
        default:
            return "the file could not be written";
    }
}

}  // namespace plain_file
