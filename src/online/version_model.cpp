/*
 * Splits dotted text into up to three numbers and formats them for a label. A part that fails the
 * digit check makes Parse throw ArgumentError, which FromText turns into a logged 3.0.0, so the
 * label gets a version either way.
 */
#include "online/version_model.h"

#include <vector>

#include "platform/log.h"
#include "platform/node.h"
#include "platform/ui/label.h"

namespace dg {

namespace {

// Nine digits is the cap because 999999999 still fits an int, so std::stoi cannot throw here.
bool ParsePart(const std::string& part, int& out) {
    if (part.empty() || part.size() > 9) return false;
    for (char c : part)
        if (c < '0' || c > '9') return false;
    out = std::stoi(part);
    return true;
}

}  // namespace

VersionModel VersionModel::Parse(const std::string& text) {
    // Starts with one part, so "1.2" gives 1, 2, 0, while a trailing or doubled dot leaves an
    // empty part that ParsePart rejects.
    std::vector<std::string> parts{""};
    for (char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() > 3) throw ArgumentError();
    int values[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i)
        if (!ParsePart(parts[i], values[i])) throw ArgumentError();
    return {values[0], values[1], values[2]};
}

VersionModel VersionModel::FromText(const std::string& text) {
    try {
        return Parse(text);
    } catch (const ArgumentError&) {
        Log::Error("[MainManager] Couldn't retrieve version");
        return Parse("3.0.0");
    }
}

VersionModel VersionModel::GetCurrentVersion() {
#ifdef DRIFTGRID_VERSION
    return FromText(DRIFTGRID_VERSION);
#else
    return FromText("");
#endif
}

std::string VersionModel::ToString() const {
    return "v" + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

void VersionView::OnStart() {
    if (!label) label = node().GetBehaviour<Label>();
    if (label) label->text = VersionModel::GetCurrentVersion().ToString();
}

}  // namespace dg
