#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "course/nrbf_records.h"

namespace dg::nrbf {

// A member or element value: null, a primitive, or a reference to an object
// of the graph (objects written inline are registered and referenced too).
struct Value {
    enum class Kind { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::None;
    int64_t integer = 0;  // booleans and integer types
    int32_t reference = 0;
};

struct MemberType {
    BinaryType binaryType = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;
};

struct ClassInfo {
    std::string name;
    int32_t libraryId = 0;  // 0: a system class
    bool typed = false;
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;  // when typed
};

struct ClassObject {
    std::shared_ptr<const ClassInfo> info;
    std::vector<Value> values;  // one per member, in the class's member order

    const Value* Member(std::string_view name) const;
};

// A primitive array; only 32-bit integer cells are kept, other element
// types are checked and skipped.
struct PrimitiveArray {
    PrimitiveType type = PrimitiveType::None;
    std::vector<int32_t> lengths;
    std::vector<int32_t> cells;  // x-major for rank 2, when type is Int32
};

struct StringObject {
    std::string value;
};

// An array of references (strings or objects). Null slots are not stored, so a
// hostile length costs nothing.
struct ReferenceArray {
    int32_t length = 0;
    std::vector<std::pair<int32_t, Value>> elements;  // (slot, value), slots increasing
};

using Object = std::variant<ClassObject, PrimitiveArray, StringObject, ReferenceArray>;

struct ObjectGraph {
    int32_t rootId = 0;
    std::unordered_map<int32_t, Object> objects;
    std::unordered_map<int32_t, std::string> libraries;

    Object* Find(int32_t id);
    // The library name of a class, empty for system classes.
    std::string_view LibraryOf(const ClassInfo& info) const;
};

// What a reader of one kind of stream expects, so that a hostile stream is
// turned away before it costs much.
struct GraphExpectation {
    // When set, the root must be a class object of this name; checked as soon
    // as the root is read, so a stream of some other kind stops there.
    std::string_view rootClass;
};

// Why reading failed.
struct GraphError {
    std::string message;
    bool otherRoot = false;  // well formed so far, but the root is of another kind
};

// Reads a whole stream into its object graph. The input is untrusted: every
// count is checked against the bytes that remain, nesting is bounded, the
// graph may hold only a small multiple of the input's size in memory
// (`kGraphBytesPerInputByte`), and any malformed record gives nothing with
// `error` set.
inline constexpr size_t kGraphBytesPerInputByte = 2;
std::optional<ObjectGraph> ReadObjectGraph(std::span<const uint8_t> bytes, GraphError* error,
                                           GraphExpectation expect = {});
std::optional<ObjectGraph> ReadObjectGraph(std::span<const uint8_t> bytes, std::string* error);

}  // namespace dg::nrbf
