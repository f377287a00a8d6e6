/*
 * Writes a course as an NRBF object stream and reads one back. CourseWriter starts at the course
 * and works through a queue: writing an object emits references to its members, and each member
 * seen for the first time is queued to be written later. Ids depend on the exact order of lookups,
 * so reordering calls changes the bytes. Reading first parses the bytes into an object graph;
 * CourseMapper then checks names, kinds and sizes while it moves the grids into a course.
 */
#include "course/course_stream.h"

#include <deque>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "course/byte_writer.h"
#include "course/course_limits.h"
#include "course/nrbf_object_graph.h"

namespace dg {

namespace {

using nrbf::RecordType;

// The writer emits these names and the reader compares the two game class names exactly, so a
// changed name makes stored courses unreadable.
constexpr const char* kCourseClass = "CourseModel";
constexpr const char* kLayerClass = "CourseLayerModel";
constexpr const char* kGridClass = "System.Int32[,]";
// Must equal the id Library draws from the counter. It does because the course takes 1 and the
// library record comes next, before any member is looked up.
constexpr int32_t kLibraryId = 2;
constexpr const char* kNotACourse = "the stream does not hold a course";

// Object ids follow the rule of the stream's original writer: one counter
// that advances on every lookup of an object, except when the same object is
// looked up twice in a row. That is why the layer grids get 8 and 10.
// Objects are told apart by address and type: a layer and its grid may
// share an address.
class ObjectIds {
  public:
    struct Key {
        const void* address;
        int type;
        bool operator==(const Key&) const = default;
    };

    // Returns the object's id and whether it was new.
    std::pair<int32_t, bool> Lookup(Key object) {
        // Looking up a known object still uses up a number unless it was also the last one asked
        // for; the id returned is the old one.
        if (!(object == _last)) ++_counter;
        _last = object;
        // A linear search is enough: a course has at most seven objects, namely itself, two layers
        // and four grids.
        for (auto& [known, id] : _ids) {
            if (known == object) return {id, false};
        }
        _ids.emplace_back(object, _counter);
        return {_counter, true};
    }
    // Takes a number for something that is not looked up again, so it is not stored among the
    // known objects.
    int32_t Next(Key object) {
        _last = object;
        return ++_counter;
    }

  private:
    int32_t _counter = 0;
    Key _last{nullptr, -1};
    std::vector<std::pair<Key, int32_t>> _ids;
};

// The type number keeps a layer apart from the grid inside it; 3 is left for the library's key.
template <class T>
ObjectIds::Key KeyOf(const T* object) {
    constexpr int type = std::is_same_v<T, CourseModel>        ? 0
                         : std::is_same_v<T, CourseLayerModel> ? 1
                                                               : 2;
    return {object, type};
}

class CourseWriter {
  public:
    CourseWriter(std::vector<uint8_t>& out) : _w(out) {}

    // For a complete course the ids run: course 1, library 2, ground layer 3, above layer 4, rail
    // grid 5, clamp grid 6. Taking the ground layer from the queue uses up 7, so its grid gets 8;
    // taking the above layer uses up 9, so its grid gets 10.
    void Write(const CourseModel& course) {
        int32_t rootId = _ids.Lookup(KeyOf(&course)).first;
        _w.U8(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
        _w.I32(rootId);
        // The header id, followed by the format's major and minor version, 1 and 0.
        _w.I32(-1);
        _w.I32(1);
        _w.I32(0);
        _queue.push_back(&course);
        while (!_queue.empty()) {
            Item item = _queue.front();
            _queue.pop_front();
            // This lookup is needed for its effect on the counter as well as for the id. Keeping
            // the id in the queue instead would give the layer grids other numbers.
            int32_t id =
                std::visit([this](auto* object) { return _ids.Lookup(KeyOf(object)).first; }, item);
            std::visit([this, id](auto* object) { WriteObject(id, *object); }, item);
        }
        _w.U8(static_cast<uint8_t>(RecordType::MessageEnd));
    }

  private:
    using Item = std::variant<const CourseModel*, const CourseLayerModel*, const Grid*>;

    void Library() {
        // The library record is written once, ahead of the first class that names it.
        if (_libraryWritten) return;
        _libraryWritten = true;
        _w.U8(static_cast<uint8_t>(RecordType::BinaryLibrary));
        _w.I32(_ids.Next({&_libraryWritten, 3}));
        _w.String(nrbf::kGameLibraryName);
    }

    template <class T>
    void Reference(const std::optional<T>& member) {
        // A missing member takes no id, so the ids after it move down.
        if (!member) {
            _w.U8(static_cast<uint8_t>(RecordType::ObjectNull));
            return;
        }
        auto [id, fresh] = _ids.Lookup(KeyOf(&*member));
        _w.U8(static_cast<uint8_t>(RecordType::MemberReference));
        _w.I32(id);
        // Queues a pointer into the course itself, so the course must not change while it is
        // written. Queuing only new objects means each is written once.
        if (fresh) _queue.push_back(&*member);
    }

    void ClassHeader(int32_t id, const char* name, std::initializer_list<const char*> members) {
        _w.U8(static_cast<uint8_t>(RecordType::ClassWithMembersAndTypes));
        _w.I32(id);
        _w.String(name);
        _w.I32(static_cast<int32_t>(members.size()));
        for (const char* member : members) _w.String(member);
    }

    void WriteObject(int32_t id, const CourseModel& course) {
        Library();
        ClassHeader(id, kCourseClass,
                    {"groundLayer", "aboveLayer", "railLayer", "railClamp", "isFight", "duration"});
        // Type codes of the six members in order: 4 is a class, 3 a system class, 0 a primitive.
        // The format wants all the codes first and then the details in the same order: name and
        // library for a class, name for a system class, one type byte for a primitive.
        for (uint8_t type : {4, 4, 3, 3, 0, 0}) _w.U8(type);
        for (int i = 0; i < 2; ++i) {
            _w.String(kLayerClass);
            _w.I32(kLibraryId);
        }
        _w.String(kGridClass);
        _w.String(kGridClass);
        _w.U8(static_cast<uint8_t>(nrbf::PrimitiveType::Boolean));
        _w.U8(static_cast<uint8_t>(nrbf::PrimitiveType::Int32));
        _w.I32(kLibraryId);
        // The values must follow in the order of the names given to ClassHeader.
        Reference(course.groundLayer);
        Reference(course.aboveLayer);
        Reference(course.railLayer);
        Reference(course.railClamp);
        _w.U8(course.isFight ? 1 : 0);
        _w.I32(course.duration);
    }

    void WriteObject(int32_t id, const CourseLayerModel& layer) {
        Library();
        // Only the first layer written carries the member names and types; a second one points
        // back to it by id. With both present, layer 4 refers to layer 3. If the ground layer is
        // missing, the above layer writes the full description.
        if (_layerMetadataId != 0) {
            _w.U8(static_cast<uint8_t>(RecordType::ClassWithId));
            _w.I32(id);
            _w.I32(_layerMetadataId);
        } else {
            _layerMetadataId = id;
            ClassHeader(id, kLayerClass, {"ids", "_width", "_height"});
            for (uint8_t type : {3, 0, 0}) _w.U8(type);
            _w.String(kGridClass);
            _w.U8(static_cast<uint8_t>(nrbf::PrimitiveType::Int32));
            _w.U8(static_cast<uint8_t>(nrbf::PrimitiveType::Int32));
            _w.I32(kLibraryId);
        }
        Reference(layer.ids);
        // The cached fields are written as they stand, 0 included. Calling Width() or Height()
        // here would fill them and so change both the course and the stream.
        _w.I32(layer._width);
        _w.I32(layer._height);
    }

    void WriteObject(int32_t id, const Grid& grid) {
        _w.U8(static_cast<uint8_t>(RecordType::BinaryArray));
        _w.I32(id);
        _w.U8(static_cast<uint8_t>(nrbf::BinaryArrayType::Rectangular));
        // The number of dimensions; the two lengths follow, width first. The reader takes them in
        // the same order.
        _w.I32(2);
        _w.I32(grid.Width());
        _w.I32(grid.Height());
        _w.U8(static_cast<uint8_t>(nrbf::BinaryType::Primitive));
        _w.U8(static_cast<uint8_t>(nrbf::PrimitiveType::Int32));
        _w.I32Array(grid.data(), grid.CellCount());
    }

    ByteWriter _w;
    ObjectIds _ids;
    std::deque<Item> _queue;
    bool _libraryWritten = false;
    int32_t _layerMetadataId = 0;
};

// Only a size to reserve, so it need not be exact. A full 80 by 360 course has 4 times 28,800
// cells of 4 bytes, 460,800 bytes, plus 1,024 for names and records.
size_t EstimatedSize(const CourseModel& course) {
    size_t cells = 0;
    if (course.groundLayer && course.groundLayer->ids)
        cells += course.groundLayer->ids->CellCount();
    if (course.aboveLayer && course.aboveLayer->ids) cells += course.aboveLayer->ids->CellCount();
    if (course.railLayer) cells += course.railLayer->CellCount();
    if (course.railClamp) cells += course.railClamp->CellCount();
    return cells * 4 + 1024;
}

// Turns the object graph of a stream into a course, checking every member's
// kind: the graph came from outside.
class CourseMapper {
  public:
    explicit CourseMapper(nrbf::ObjectGraph& graph) : _graph(graph) {}

    StreamResult<CourseModel> Map() {
        // Yields null both when the root id finds nothing and when the object is not a class, so
        // one test covers the two.
        auto* root = std::get_if<nrbf::ClassObject>(_graph.Find(_graph.rootId));
        if (!root || !IsGameClass(*root, kCourseClass))
            return StreamResult<CourseModel>::Failure(kNotACourse, true);
        StreamResult<CourseModel> result;
        result.value.emplace();
        CourseModel& course = *result.value;
        const nrbf::Value* members[6];
        // The order matters: Members fills the array that the later checks read, and the chain
        // stops at the first failure, whose message is then in _error.
        if (!Members(*root,
                     {"groundLayer", "aboveLayer", "railLayer", "railClamp", "isFight", "duration"},
                     members) ||
            !Layer(*members[0], course.groundLayer) || !Layer(*members[1], course.aboveLayer) ||
            !GridOf(*members[2], course.railLayer) || !GridOf(*members[3], course.railClamp) ||
            !Primitive(*members[4], nrbf::PrimitiveType::Boolean) ||
            !Primitive(*members[5], nrbf::PrimitiveType::Int32))
            return StreamResult<CourseModel>::Failure(_error);
        course.isFight = members[4]->integer != 0;
        course.duration = static_cast<int32_t>(members[5]->integer);
        return result;
    }

  private:
    bool Fail(const char* message) {
        _error = message;
        return false;
    }

    bool IsGameClass(const nrbf::ClassObject& object, const char* name) const {
        // The library must match as well as the name, so a class of the same name from elsewhere
        // is refused.
        return object.info->name == name &&
               _graph.LibraryOf(*object.info) == nrbf::kGameLibraryName;
    }

    // Members are found by name, so their order in the stream does not matter. As the count must
    // match too, extra members are refused. The caller's array needs room for as many entries as
    // there are names.
    bool Members(const nrbf::ClassObject& object, std::initializer_list<const char*> names,
                 const nrbf::Value** values) {
        if (object.info->memberNames.size() != names.size())
            return Fail("a course class has other members than expected");
        for (const char* name : names) {
            *values = object.Member(name);
            if (!*values) return Fail("a course class lacks a member");
            ++values;
        }
        return true;
    }

    bool Primitive(const nrbf::Value& value, nrbf::PrimitiveType type) {
        if (value.kind != nrbf::Value::Kind::Primitive || value.type != type)
            return Fail("a course member has the wrong type");
        return true;
    }

    bool GridOf(const nrbf::Value& value, std::optional<Grid>& grid) {
        if (value.kind == nrbf::Value::Kind::Null) return true;  // left missing
        if (value.kind != nrbf::Value::Kind::Reference)
            return Fail("a grid member is not an object");
        // The first use of a grid moved its cells out of the graph, so a second reference has to
        // copy from the grid already built.
        if (auto taken = _grids.find(value.reference); taken != _grids.end()) {
            grid = *taken->second;  // the stream shares one grid; the model owns its copies
            return true;
        }
        auto* array = std::get_if<nrbf::PrimitiveArray>(_graph.Find(value.reference));
        if (!array || array->type != nrbf::PrimitiveType::Int32 || array->lengths.size() != 2)
            return Fail("a grid member is not a two-dimensional integer array");
        // Checked before the grid is built. The sides and the product are limited separately: 4096
        // by 1024 is exactly the most cells allowed, while 4096 by 4096 has legal sides but too
        // many cells.
        if (!CourseLimits::FitsGrid(array->lengths[0], array->lengths[1]))
            return Fail("a grid is larger than the game can build");
        grid = Grid(array->lengths[0], array->lengths[1], std::move(array->cells));
        // Points into the course being built, which therefore has to stay where it is until Map
        // has finished with the members.
        _grids.emplace(value.reference, &*grid);
        return true;
    }

    bool Layer(const nrbf::Value& value, std::optional<CourseLayerModel>& layer) {
        // As with a grid, null leaves the member missing and is no error here;
        // CourseModel::InvalidReason reports it.
        if (value.kind == nrbf::Value::Kind::Null) return true;
        if (value.kind != nrbf::Value::Kind::Reference)
            return Fail("a layer member is not an object");
        auto* object = std::get_if<nrbf::ClassObject>(_graph.Find(value.reference));
        if (!object || !IsGameClass(*object, kLayerClass))
            return Fail("a layer member is not a course layer");
        const nrbf::Value* members[3];
        // The layer must exist before GridOf fills its grid, and must not be replaced afterwards,
        // because _grids keeps the address.
        layer.emplace();
        if (!Members(*object, {"ids", "_width", "_height"}, members) ||
            !GridOf(*members[0], layer->ids) ||
            !Primitive(*members[1], nrbf::PrimitiveType::Int32) ||
            !Primitive(*members[2], nrbf::PrimitiveType::Int32))
            return false;
        // Taken as stored, without a comparison to the grid; CourseModel::InvalidReason makes that
        // comparison later.
        layer->_width = static_cast<int32_t>(members[1]->integer);
        layer->_height = static_cast<int32_t>(members[2]->integer);
        return true;
    }

    nrbf::ObjectGraph& _graph;
    std::unordered_map<int32_t, const Grid*> _grids;
    std::string _error;
};

}  // namespace

void WriteCourseStream(const CourseModel& course, std::vector<uint8_t>& out) {
    // Clearing a vector keeps its capacity, so a caller that passes the same buffer again can
    // avoid a new allocation.
    out.clear();
    out.reserve(EstimatedSize(course));
    CourseWriter(out).Write(course);
}

std::vector<uint8_t> WriteCourseStream(const CourseModel& course) {
    std::vector<uint8_t> out;
    WriteCourseStream(course, out);
    return out;
}

StreamResult<CourseModel> ReadCourseStream(std::span<const uint8_t> bytes) {
    // Comes before parsing, so an oversized stream costs no more than this comparison.
    if (bytes.size() > CourseLimits::MAX_STREAM_BYTES)
        return StreamResult<CourseModel>::Failure("the stream is longer than any course");
    nrbf::GraphError error;
    auto graph = nrbf::ReadObjectGraph(bytes, &error, {.rootClass = kCourseClass});
    // Tested before the missing graph, so that a stream with another root gets the same result as
    // a wrong root found by Map, not a plain parse error.
    if (error.otherRoot) return StreamResult<CourseModel>::Failure(kNotACourse, true);
    if (!graph) return StreamResult<CourseModel>::Failure(error.message);
    // Mapping moves cells out of the graph, so a graph can be mapped only once.
    return CourseMapper(*graph).Map();
}

}  // namespace dg
