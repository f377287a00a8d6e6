/*
 * Reads and writes whole files and standard streams through raw descriptors, turning a failure
 * into a message in `error`. The two readers share ReadDescriptor, which enforces the byte limit,
 * and the writers share WriteDescriptor, which carries on after short writes. WriteWholeFile
 * writes devices and pipes in place and hands the rest to WriteFileAtomically, which fills a
 * temporary file and renames it over the target. The reasons come from errno, so a message must be
 * built before another call can change it.
 */
#include "platform/checked_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace dg {

namespace {

std::string Reason() {
    return std::strerror(errno);
}

std::optional<std::string> ReadDescriptor(int fd, const std::string& name, size_t limit,
                                          std::string& error) {
    // Zeroed, so that when fstat fails the mode matches no file type and the read below reports
    // the error.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        error = "cannot read " + name + ": it is a directory";
        return std::nullopt;
    }
    // Refuses a large regular file before reading any of it. The loop still checks, because a pipe
    // has no useful size and a file can grow meanwhile.
    if (S_ISREG(info.st_mode) && static_cast<unsigned long long>(info.st_size) > limit) {
        error = "cannot read " + name + ": it is larger than " + ByteSizeText(limit);
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal arrived before any data: nothing was lost, so try again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = "cannot read " + name + ": " + Reason();
            return std::nullopt;
        }
        if (got == 0) break;
        // Checked before appending, so `content` never exceeds `limit`: with a limit of 4096, a
        // first read of 5000 bytes fails here.
        if (content.size() + static_cast<size_t>(got) > limit) {
            error = "cannot read " + name + ": it is larger than " + ByteSizeText(limit);
            return std::nullopt;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    return content;
}

bool WriteDescriptor(int fd, const std::string& name, std::string_view data, std::string& error) {
    while (!data.empty()) {
        ssize_t put = ::write(fd, data.data(), data.size());
        if (put < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, or the loop could spin forever; errno says nothing in that
        // case, hence the fixed text.
        if (put <= 0) {
            error = "cannot write " + name + ": " + (put < 0 ? Reason() : "nothing was written");
            return false;
        }
        data.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

}  // namespace

// Uses the largest unit that divides exactly, so no limit is rounded: 16777216 gives "16 MB",
// 1049600 gives "1025 KB" and 1536 gives "1536 bytes".
std::string ByteSizeText(size_t bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + " bytes";
}

std::optional<std::string> ReadWholeFile(const std::string& path, size_t limit, std::string& error,
                                         std::string_view what) {
    std::string name = what.empty() ? path : std::string(what) + " " + path;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + name + ": " + Reason();
        return std::nullopt;
    }
    auto content = ReadDescriptor(fd, name, limit, error);
    ::close(fd);
    return content;
}

std::optional<std::string> ReadStandardInput(size_t limit, std::string& error) {
    return ReadDescriptor(STDIN_FILENO, "standard input", limit, error);
}

bool WriteWholeFile(const std::string& path, std::string_view data, std::string& error) {
    // A device or a pipe (/dev/null, a fifo) cannot be replaced: written as it is.
    struct stat info {};
    // A directory is left to WriteFileAtomically, which refuses it with its own message.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            error = "cannot write " + path + ": " + Reason();
            return false;
        }
        bool ok = WriteDescriptor(fd, path, data, error);
        // Closing can report a late write error; an earlier error keeps its message.
        if (::close(fd) != 0 && ok) {
            error = "cannot write " + path + ": " + Reason();
            ok = false;
        }
        return ok;
    }
    // A full disk or a crash halfway must leave the old file, never a part.
    return WriteFileAtomically(path, data, error);
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error) {
    // Through a link, the file it points at is the one to replace.
    std::error_code ec;
    std::string target = path;
    if (std::filesystem::is_symlink(path, ec)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec) target = resolved.string();
    }
    struct stat info {};
    const bool existed = ::stat(target.c_str(), &info) == 0;
    if (existed && !S_ISREG(info.st_mode)) {
        error = "cannot write " + path + ": it is not a regular file";
        return false;
    }
    // Renaming over a file would get round its own write protection.
    if (existed && ::access(target.c_str(), W_OK) != 0) {
        error = "cannot write " + path + ": " + Reason();
        return false;
    }
    // Beside the target, because rename cannot cross file systems.
    std::string temp = target + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + Reason();
        return false;
    }
    ::fchmod(fd, existed ? (info.st_mode & 07777) : 0644);
    bool ok = WriteDescriptor(fd, path, data, error);
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (ok && ::fsync(fd) != 0) {
        error = "cannot write " + path + ": " + Reason();
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = "cannot write " + path + ": " + Reason();
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        error = "cannot write " + path + ": " + Reason();
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool WriteStandardOutput(std::string_view data, std::string& error) {
    // Text still buffered in stdio or iostreams must go out first, since the write below bypasses
    // both buffers and would overtake it.
    if (!FlushStandardOutput(error)) return false;
    return WriteDescriptor(STDOUT_FILENO, "standard output", data, error);
}

bool FlushStandardOutput(std::string& error) {
    // Cleared so that a stream that failed earlier is not blamed on a stale errno; with none set,
    // the message carries no reason.
    errno = 0;
    std::cout.flush();
    bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good();
    if (!ok) error = "cannot write standard output" + (errno ? ": " + Reason() : std::string());
    return ok;
}

}  // namespace dg
