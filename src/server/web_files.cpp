/*
 * Loads the web folder into memory once and afterwards answers lookups from there, except for
 * screenshots, which are read from disk at each request. Load keys the files by their path below
 * static/, so Static is a plain map lookup and a requested name never reaches the file system
 * through it. Screenshot does build a path from the requested name, so the name check has to come
 * before the read. Files from either route pass through Made, which adds the content type and the
 * tag.
 */
#include "server/web_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/server/crypto.h"

namespace dg {

namespace {

constexpr size_t kMaxStaticFile = 4u << 20, kMaxScreenshot = 8u << 20;

// A regular file of at most `limit` bytes; symbolic links are not followed.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t limit) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::string body;
    // fstat asks about the open descriptor, so the type and size checked belong to the very file
    // read below, even if the path is replaced meanwhile. The limit is tested before resize
    // allocates anything.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<size_t>(info.st_size) <= limit;
    if (ok) {
        body.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        // read may return fewer bytes than asked for, so it is repeated. A file that has shrunk
        // since fstat ends the loop early and counts as a failure, not as a short body.
        while (got < body.size()) {
            ssize_t n = read(fd, body.data() + got, body.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ok = got == body.size();
    }
    close(fd);
    if (!ok) return std::nullopt;
    return body;
}

WebFile Made(std::string body, const std::string& name) {
    // The hash must be taken before the next line moves the body away.
    std::string etag = "\"" + ToHex(Sha256(body).substr(0, 8)) + "\"";
    return {std::move(body), WebContentType(name), std::move(etag)};
}

}  // namespace

std::string WebContentType(const std::string& name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ttf", "font/ttf"},
        {".txt", "text/plain; charset=utf-8"},
    };
    for (const auto& [extension, type] : kTypes)
        if (name.ends_with(extension)) return type;
    return "application/octet-stream";
}

WebFiles WebFiles::Load(const std::string& dir, std::string& warning) {
    namespace fs = std::filesystem;
    WebFiles files;
    files._dir = dir;
    std::error_code ec;
    fs::path root = fs::path(dir) / "static";
    // Without static/ this returns before moderate.html is tried, so that page is missing too.
    if (!fs::is_directory(root, ec)) {
        warning = "no web folder at " + dir + " (static/ is missing): the pages have no styles";
        return files;
    }
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        // static/fonts/a.ttf gets the key "fonts/a.ttf"; generic_string gives forward slashes, as
        // in the request path.
        std::string name = fs::relative(it->path(), root, ec).generic_string();
        if (auto body = ReadSmallFile(it->path().string(), kMaxStaticFile))
            files._static[name] = Made(std::move(*body), name);
    }
    if (auto page = ReadSmallFile(dir + "/moderate.html", kMaxStaticFile))
        files._moderate = Made(std::move(*page), "moderate.html");
    else
        warning = "no moderate.html in " + dir + ": /moderate answers 404";
    return files;
}

const WebFile* WebFiles::Static(const std::string& name) const {
    auto found = _static.find(name);
    return found == _static.end() ? nullptr : &found->second;
}

bool WebFiles::IsScreenshotName(const std::string& name) {
    // ".png" takes 4 characters, so the stem has 1 to 64. "a.b.png" passes, while ".a.png" and
    // "a..b.png" do not, and a slash fails the character test, which keeps the path inside
    // screenshots/.
    if (name.size() < 5 || name.size() > 68 || !name.ends_with(".png")) return false;
    std::string stem = name.substr(0, name.size() - 4);
    if (stem.front() == '.' || stem.back() == '.' || stem.find("..") != std::string::npos)
        return false;
    return std::all_of(stem.begin(), stem.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.';
    });
}

std::optional<WebFile> WebFiles::Screenshot(const std::string& name) const {
    if (_dir.empty() || !IsScreenshotName(name)) return std::nullopt;
    auto body = ReadSmallFile(_dir + "/screenshots/" + name, kMaxScreenshot);
    if (!body) return std::nullopt;
    return Made(std::move(*body), name);
}

}  // namespace dg
