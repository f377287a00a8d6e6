#pragma once
// The web folder the pages are served from: styles, the moderation page's
// script, fonts and icons under static/, read once at start, and the PNG
// files under screenshots/, read when asked for (others may add them while
// the server runs). Only names that pass a strict check are ever opened.
#include <map>
#include <optional>
#include <string>

namespace dg {

struct WebFile {
    std::string body;
    std::string contentType;
    std::string etag;  // quoted, from the content
};

class WebFiles {
  public:
    // Reads `dir`/static (and the moderation page). A folder that is not
    // there gives no files and a warning in `warning`.
    static WebFiles Load(const std::string& dir, std::string& warning);

    // "site.css", "fonts/DejaVuSans.ttf": nothing for a name not read at start.
    const WebFile* Static(const std::string& name) const;
    const WebFile* ModeratePage() const { return _moderate ? &*_moderate : nullptr; }
    // "NAME.png" from screenshots/: nothing when the name is not one or no
    // such file is there.
    std::optional<WebFile> Screenshot(const std::string& name) const;
    // Letters, digits, "-" and "_", with inner dots, ending in ".png".
    static bool IsScreenshotName(const std::string& name);

  private:
    std::string _dir;
    std::map<std::string, WebFile> _static;
    std::optional<WebFile> _moderate;
};

// The body's content type by its name's extension.
std::string WebContentType(const std::string& name);

}  // namespace dg
