/*
 * Writes a course as readable JSON and reads it back with strict checks. Writing builds a JSON
 * tree from the layers and grids, which Emit then lays out as text. Reading parses the text while
 * watching for repeated keys, then walks the tree; the helpers throw JsonError at the first fault,
 * and CourseFromJson catches it, so that callers only see an empty result and a message. The
 * course's width and height are the default for each grid, on both sides: a grid states its own
 * size only where it differs.
 */
#include "course/course_json.h"

#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "course/course_limits.h"
#include "course/entities.h"

namespace dg {

namespace {

using nlohmann::json;

json GridToJson(const Grid& grid, int width, int height, const Entities& entities) {
    json out = json::object();
    // GridFromJson falls back to the course's size when these keys are absent, so they are needed
    // only for a grid of another size.
    if (grid.Width() != width || grid.Height() != height) {
        out["width"] = grid.Width();
        out["height"] = grid.Height();
    }
    json cells = json::array();
    for (int x = 0; x < grid.Width(); ++x) {
        for (int y = 0; y < grid.Height(); ++y) {
            int32_t id = grid(x, y);
            if (id == 0) continue;
            json cell = {{"x", x}, {"y", y}, {"id", id}};
            // The name is for the human reader; an id the catalog does not know is still written,
            // just without one.
            if (const EntityInfo* entry = entities.Get(id)) cell["name"] = entry->name;
            cells.push_back(std::move(cell));
        }
    }
    out["cells"] = std::move(cells);
    return out;
}

// Keeps three states apart: a missing layer is null, a layer without a grid has null "cells", and
// any other layer lists its cells. The cached sizes are taken from the fields, because Width() and
// Height() would fill in an unset one and so change what is stored.
json LayerToJson(const std::optional<CourseLayerModel>& layer, int width, int height,
                 const Entities& entities) {
    if (!layer) return nullptr;
    json out =
        layer->ids ? GridToJson(*layer->ids, width, height, entities) : json{{"cells", nullptr}};
    out["cachedWidth"] = layer->_width;
    out["cachedHeight"] = layer->_height;
    return out;
}

// Carries a fault from the helpers up to CourseFromJson; it must not leave this file.
struct JsonError {
    std::string message;
};

int IntField(const json& object, const char* name, int fallback) {
    if (!object.contains(name)) return fallback;
    const json& value = object.at(name);
    // A number with a fraction part is refused even when it is whole, such as 80.0.
    if (!value.is_number_integer())
        throw JsonError{std::string("\"") + name + "\" must be an integer"};
    // Taken as 64 bits first, so that 3000000000 is reported as out of range instead of being cut
    // to fit an int.
    auto v = value.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX)
        throw JsonError{std::string("\"") + name + "\" is out of range"};
    return static_cast<int>(v);
}

// Text from the file as an error message may show it: control characters
// (a NUL among them) as \u escapes, never raw on a terminal or in a log.
std::string Printable(const std::string& text) {
    std::string out;
    // Unsigned, so that the bytes of UTF-8 letters, 0x80 and up, are not negative and taken for
    // control characters.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Hand-written files are checked key by key: a misspelt key would otherwise
// fall back to a default without a word.
void CheckKeys(const json& object, std::initializer_list<const char*> known,
               const std::string& where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool found = false;
        for (const char* key : known) found = found || it.key() == key;
        if (found) continue;
        std::string message = where + ": unknown key \"" + Printable(it.key()) + "\"";
        for (const char* key : known) {
            std::string a = it.key(), b = key;
            // Only a difference in case earns the hint: "Width" suggests "width", while "widht" is
            // just reported as unknown.
            for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (a == b) message += " (did you mean \"" + std::string(key) + "\"?)";
        }
        throw JsonError{message};
    }
}

int RequiredInt(const json& object, const char* name, const std::string& where) {
    if (!object.contains(name)) throw JsonError{where + " has no \"" + name + "\""};
    // The fallback of 0 is never used, since the key is known to be there.
    return IntField(object, name, 0);
}

// Reads one grid, with `width` and `height` as the size to use where the object gives none. An
// empty result means that the grid is missing, which is legal here; faults are thrown. `layer`
// says whether the cached size keys are allowed too.
std::optional<Grid> GridFromJson(const json& object, int width, int height, const char* what,
                                 const Entities* entities, bool layer) {
    if (!object.is_object()) throw JsonError{std::string(what) + " must be an object or null"};
    if (layer)
        CheckKeys(object, {"width", "height", "cells", "cachedWidth", "cachedHeight"}, what);
    else
        CheckKeys(object, {"width", "height", "cells"}, what);
    width = IntField(object, "width", width);
    height = IntField(object, "height", height);
    // Comes before the size check, so an object without cells may carry a size that no grid could
    // have, such as 0.
    if (!object.contains("cells") || object.at("cells").is_null()) return std::nullopt;
    // Hand-written files are outside input: the same caps as course streams.
    if (width < 1 || height < 1 || !CourseLimits::FitsGrid(width, height))
        throw JsonError{std::string(what) + " has an unusable size"};
    const json& cells = object.at("cells");
    if (!cells.is_array()) throw JsonError{std::string(what) + ".cells must be an array"};
    Grid grid(width, height);
    for (size_t i = 0; i < cells.size(); ++i) {
        const json& cell = cells[i];
        std::string where = std::string(what) + ".cells[" + std::to_string(i) + "]";
        if (!cell.is_object()) throw JsonError{where + ": each cell is {x, y, id}"};
        CheckKeys(cell, {"x", "y", "id", "name"}, where);
        int x = RequiredInt(cell, "x", where), y = RequiredInt(cell, "y", where);
        int id = RequiredInt(cell, "id", where);
        // Must come before the write below, which takes x and y from the file as its index.
        if (!grid.Contains(x, y))
            throw JsonError{where + ": cell (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") lies outside the grid"};
        if (cell.contains("name")) {
            const json& name = cell.at("name");
            if (!name.is_string()) throw JsonError{where + ": \"name\" must be a string"};
            // The id alone decides what is stored; the name only guards against a mistyped id. A
            // cell without a name is not looked up, so an unknown id passes here and is left to
            // the course's Validate.
            const EntityInfo* entry = entities ? entities->Get(id) : nullptr;
            if (entities && (!entry || entry->name != name.get<std::string>()))
                throw JsonError{where + ": \"name\" is \"" + Printable(name.get<std::string>()) +
                                "\" but id " + std::to_string(id) + " is " +
                                (entry ? "\"" + entry->name + "\"" : "no known entity")};
        }
        // When two cells give the same position, the later one wins.
        grid(x, y) = id;
    }
    return grid;
}

// One cell per line keeps a course file readable and its diffs small.
void Emit(std::string& out, const json& value, int indent) {
    std::string pad(static_cast<size_t>(indent), ' ');
    if (value.is_object() && value.contains("cells") && value.at("cells").is_array()) {
        out += "{\n";
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Held back to come last, whatever the key order, which is why each entry written here
            // can end in a comma.
            if (it.key() == "cells") continue;
            out += pad + "  \"" + it.key() + "\": " + it.value().dump() + ",\n";
        }
        out += pad + "  \"cells\": [";
        const json& cells = value.at("cells");
        for (size_t i = 0; i < cells.size(); ++i)
            out += (i ? ",\n" : "\n") + pad + "    " + cells[i].dump();
        // With no cells the array closes at once as [], without a line of its own.
        out += cells.empty() ? "]\n" : "\n" + pad + "  ]\n";
        out += pad + "}";
        return;
    }
    if (value.is_object() && indent == 0) {
        out += "{\n";
        size_t i = 0;
        for (auto it = value.begin(); it != value.end(); ++it, ++i) {
            out += "  \"" + it.key() + "\": ";
            Emit(out, it.value(), 2);
            out += i + 1 < value.size() ? ",\n" : "\n";
        }
        out += "}\n";
        return;
    }
    out += value.dump();
}

}  // namespace

std::string CourseToJson(const CourseModel& course, const Entities& entities) {
    int width = course.Width(), height = course.Height();
    // Width() is 0 without a ground layer grid. The above layer's size then serves as the default:
    // if that is 80 x 360, the file says so once at the top and the above layer need not repeat
    // it.
    if (width == 0 && course.aboveLayer && course.aboveLayer->ids) {
        width = course.aboveLayer->ids->Width();
        height = course.aboveLayer->ids->Height();
    }
    json out = {{"width", width},
                {"height", height},
                {"isFight", course.isFight},
                {"duration", course.duration}};
    out["groundLayer"] = LayerToJson(course.groundLayer, width, height, entities);
    out["aboveLayer"] = LayerToJson(course.aboveLayer, width, height, entities);
    out["railLayer"] =
        course.railLayer ? GridToJson(*course.railLayer, width, height, entities) : json(nullptr);
    out["railClamp"] =
        course.railClamp ? GridToJson(*course.railClamp, width, height, entities) : json(nullptr);
    std::string text;
    Emit(text, out, 0);
    return text;
}

std::optional<CourseModel> CourseFromJson(const std::string& text, const Entities* entities,
                                          std::string& error) {
    // A key given twice would silently keep one of the two values: refused,
    // as a misspelt one is. One set of keys per object being read.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    // Runs during parsing, as the finished tree holds one value per key and no longer shows a
    // repeat. The sets form a stack that follows the nesting, so "width" may stand both in the
    // course and in a layer, but not twice in either. Only the first repeat is kept for the
    // message, and returning true keeps every value.
    json::parser_callback_t refuseDuplicates = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            keys.emplace_back();
        } else if (event == json::parse_event_t::object_end) {
            if (!keys.empty()) keys.pop_back();
        } else if (event == json::parse_event_t::key && !keys.empty()) {
            if (!keys.back().insert(parsed.get<std::string>()).second && duplicate.empty())
                duplicate = parsed.get<std::string>();
        }
        return true;
    };
    // The false turns exceptions off: bad text gives a discarded value, which has to be tested
    // before the tree is used.
    json in = json::parse(text, refuseDuplicates, false);
    if (in.is_discarded()) {
        error = "the text is not JSON";
        return std::nullopt;
    }
    if (!duplicate.empty()) {
        error = "the key \"" + Printable(duplicate) + "\" is given twice in one object";
        return std::nullopt;
    }
    if (!in.is_object()) {
        error = "a course is a JSON object ({...}), not " + std::string(in.type_name());
        return std::nullopt;
    }
    try {
        CheckKeys(in,
                  {"width", "height", "isFight", "duration", "groundLayer", "aboveLayer",
                   "railLayer", "railClamp"},
                  "the course");
        // A file without a size gets the standard 80 x 360.
        int width = IntField(in, "width", CourseModel::WIDTH);
        int height = IntField(in, "height", CourseModel::HEIGHT);
        CourseModel course;
        if (in.contains("isFight") && !in.at("isFight").is_boolean())
            throw JsonError{"\"isFight\" must be true or false"};
        course.isFight = in.value("isFight", false);
        course.duration = IntField(in, "duration", 0);
        for (auto [name, layer] : {std::pair{"groundLayer", &course.groundLayer},
                                   std::pair{"aboveLayer", &course.aboveLayer}}) {
            if (!in.contains(name) || in.at(name).is_null()) continue;
            const json& object = in.at(name);
            // Created before its grid is read, so that null "cells" gives a layer without a grid,
            // not a missing layer.
            layer->emplace();
            (*layer)->ids = GridFromJson(object, width, height, name, entities, true);
            (*layer)->_width = IntField(object, "cachedWidth", 0);
            (*layer)->_height = IntField(object, "cachedHeight", 0);
        }
        // These grids have no layer around them, so a null entry and an object with null "cells"
        // both leave the grid missing.
        for (auto [name, grid] : {std::pair{"railLayer", &course.railLayer},
                                  std::pair{"railClamp", &course.railClamp}}) {
            if (!in.contains(name) || in.at(name).is_null()) continue;
            *grid = GridFromJson(in.at(name), width, height, name, entities, false);
        }
        return course;
    } catch (const JsonError& e) {
        error = e.message;
    } catch (const json::exception& e) {
        error = e.what();
    }
    // Reached only after a throw; the partly filled course is dropped.
    return std::nullopt;
}

}  // namespace dg
