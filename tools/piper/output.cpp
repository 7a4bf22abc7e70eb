/*
 * Turns a requested path into a checked target and puts a finished WAV file there. resolve_output
 * must come first: it resolves links in the parent folder, tests the result against the output
 * folder, and fills the OutputTarget that write_wav_file works from. The write then goes to the
 * target's temporary name, and a rename publishes it. Failures come back as an empty or false
 * result with the reason in `why`, often built from errno.
 */
#include "tools/piper/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace piper_standin {

namespace {

// realpath follows links and ".." and fails when the path does not exist. It leaves errno set,
// which resolve_output puts into its message.
std::optional<std::string> real_path(const std::string& path) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return std::nullopt;
    return std::string(buf);
}

// Compares text only, so both paths must already be resolved. The separator test keeps "/out2"
// from passing as inside "/out": the prefix matches, but the next character is '2'. The root needs
// its own case because its prefix already ends in the slash.
bool inside(const std::string& path, const std::string& folder) {
    if (path == folder) return true;
    if (folder == "/") return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// WAV numbers are stored low byte first, so 0x1234 becomes 34 12.
void put_u16(std::vector<unsigned char>& b, unsigned v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}

void put_u32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}

// Builds the whole file in memory: a 44-byte header, then the samples. The caller must have
// bounded the sample count so that the 32-bit sizes cannot wrap. For 1000 samples, data_size is
// 2000, the RIFF size 2036 and the file 2044 bytes.
std::vector<unsigned char> wav_bytes(const std::vector<int16_t>& samples, int rate) {
    const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
    std::vector<unsigned char> b;
    b.reserve(44 + data_size);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44.
    put_u32(b, 36 + data_size);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_u32(b, 16);
    put_u16(b, 1);  // PCM
    put_u16(b, 1);  // mono
    put_u32(b, static_cast<uint32_t>(rate));
    put_u32(b, static_cast<uint32_t>(rate) * 2);
    put_u16(b, 2);
    put_u16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put_u32(b, data_size);
    for (int16_t s : samples) put_u16(b, static_cast<uint16_t>(s));
    return b;
}

// write may take only part of the buffer, so the loop goes on from `done`; a call interrupted by a
// signal is repeated.
bool write_all(int fd, const std::vector<unsigned char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<OutputTarget> resolve_output(const std::string& output_dir, const std::string& requested,
                                           std::string& why) {
    if (requested.empty()) {
        why = "\"output_file\" is empty";
        return std::nullopt;
    }
    // The system calls get c_str() and would stop at the NUL, so they would act on a shorter name
    // than the one checked here.
    if (requested.find('\0') != std::string::npos) {
        why = "\"output_file\" holds a NUL character";
        return std::nullopt;
    }
    OutputTarget t;
    t.shown = requested[0] == '/' ? requested : output_dir + "/" + requested;
    // A slash is always found, since the path is either absolute or was just joined with one.
    auto slash = t.shown.find_last_of('/');
    t.name = t.shown.substr(slash + 1);
    // Only the parent gets resolved below, so a last part of ".." would otherwise escape the
    // folder test.
    if (t.name.empty() || t.name == "." || t.name == "..") {
        why = "\"output_file\" names no file: " + requested;
        return std::nullopt;
    }
    std::string parent = slash == 0 ? "/" : t.shown.substr(0, slash);
    auto real_out = real_path(output_dir);
    if (!real_out) {
        why = "output folder " + output_dir + " cannot be used: " + std::strerror(errno);
        return std::nullopt;
    }
    auto real_parent = real_path(parent);
    if (!real_parent) {
        why = "folder of " + requested + " cannot be used: " + std::strerror(errno);
        return std::nullopt;
    }
    if (!inside(*real_parent, *real_out)) {
        why = "refusing " + requested + ": it lies outside the output folder " + output_dir;
        return std::nullopt;
    }
    t.folder = *real_parent;
    // A line file may replace an earlier one, never a folder, a link or anything else.
    struct stat st {};
    // lstat looks at a link itself, where stat would report the file it points to. A name not yet
    // in use fails the call and is accepted.
    if (::lstat((t.folder + "/" + t.name).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "refusing " + requested + ": it exists and is not a plain file";
        return std::nullopt;
    }
    // Keeping the temporary file in the same folder lets the rename replace the name in one step.
    t.temp = t.folder + "/." + t.name + "." + std::to_string(::getpid()) + ".part";
    return t;
}

std::string fresh_output_name(const std::string& output_dir) {
    // Separates names made by this process within the same millisecond.
    static unsigned counter = 0;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return output_dir + "/" + std::to_string(ms) + "_" + std::to_string(::getpid()) + "_" +
           std::to_string(counter++) + ".wav";
}

bool write_wav_file(const OutputTarget& target, const std::vector<int16_t>& samples, int rate,
                    std::string& why) {
    // The largest count let through is 2147483629 samples; its RIFF size, 4294967294, still fits
    // 32 bits.
    if (samples.size() > (UINT32_MAX - 36) / 2) {
        why = "the line is too long for one WAV file";
        return false;
    }
    const std::string final_path = target.folder + "/" + target.name;
    const std::string& temp_path = target.temp;
    // O_EXCL insists on creating the file, so an existing file or link under the temporary name is
    // never written through.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temp_path.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST) {
        // Left over by a line that was cut short.
        ::unlink(temp_path.c_str());
        fd = ::open(temp_path.c_str(), flags, 0644);
    }
    if (fd < 0) {
        why = "cannot write in " + target.folder + ": " + std::strerror(errno);
        return false;
    }
    bool ok = write_all(fd, wav_bytes(samples, rate));
    // Saved at once, because close and unlink may overwrite errno before the message is built.
    int err = errno;
    // close can report a write error that came late; an earlier failure keeps its own error code.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The rename makes the file appear whole: a reader polling the final name never sees it half
    // written. A symbolic link of that name is replaced, not followed.
    if (ok && ::rename(temp_path.c_str(), final_path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp_path.c_str());
        why = "cannot write " + target.shown + ": " + std::strerror(err);
    }
    return ok;
}

}  // namespace piper_standin
