/*
 * Parses a .NET binary serialization stream into a graph of objects keyed by id. ReadObjectGraph
 * runs a GraphReader, whose ReadStream checks the header and then reads records until MessageEnd.
 * Class and array readers recurse through ReadValueRecord into ReadObjectRecord; a nested object
 * goes into the graph itself and its parent keeps only the id. All of them share one input
 * position, one memory budget and one error message, and a false return unwinds the whole read.
 */
#include "course/nrbf_object_graph.h"

#include <bit>
#include <limits>

#include "course/byte_reader.h"

namespace dg::nrbf {

// Relies on values running parallel to info->memberNames. The result points into this object, so
// it must not be used after the object is gone; an unknown name gives null.
const Value* ClassObject::Member(std::string_view name) const {
    for (size_t i = 0; i < info->memberNames.size(); ++i) {
        if (info->memberNames[i] == name) return &values[i];
    }
    return nullptr;
}

Object* ObjectGraph::Find(int32_t id) {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

// The view points at text owned by the graph. It is empty both for a class without a library (id
// 0) and for an id that is not listed.
std::string_view ObjectGraph::LibraryOf(const ClassInfo& info) const {
    auto it = libraries.find(info.libraryId);
    return info.libraryId == 0 || it == libraries.end() ? std::string_view() : it->second;
}

namespace {

// The course graph is three levels deep; anything far deeper is hostile.
constexpr int kMaxDepth = 16;

// What the graph may hold beyond its share of the input: small streams of
// many tiny records (a short progress list) still read.
constexpr size_t kGraphBaseBytes = 1024 * 1024;

// The memory one stored object costs besides its contents: its hash node
// (key, value, link, allocator header) and its bucket.
constexpr size_t kObjectCost = sizeof(std::pair<const int32_t, Object>) + 4 * sizeof(void*);

// Char and Decimal fall into the 0 case as well, although ReadPrimitive can read them, so code
// that accepts those two has to test for them before treating 0 as unknown.
int PrimitiveSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 0;  // variable size or not a value type
    }
}

// Reads one stream once: Read moves the finished graph out, so an instance cannot be used again.
class GraphReader {
  public:
    GraphReader(std::span<const uint8_t> bytes, GraphExpectation expect)
        : _in(bytes),
          _expect(expect),
          _budget(kGraphBaseBytes + kGraphBytesPerInputByte * bytes.size()) {}

    std::optional<ObjectGraph> Read(GraphError* error) {
        bool ok = ReadStream();
        // The root can only be looked up after the last record, because its own record may follow
        // those of other objects.
        if (ok && !_graph.Find(_graph.rootId)) ok = Fail("the root object is missing");
        if (!ok) {
            if (error) {
                error->message = _error.empty() ? "the stream ends too early" : _error;
                error->otherRoot = _otherRoot;
            }
            return std::nullopt;
        }
        return std::move(_graph);
    }

  private:
    // Keeps the first message, since later failures are usually consequences of it. Failing the
    // input as well makes callers that test only the reader stop too.
    bool Fail(std::string message) {
        if (_error.empty()) _error = std::move(message);
        _in.Fail();
        return false;
    }

    // Books memory the graph is about to take; fails once the stream has
    // cost more than its share, before the allocation is made.
    bool Charge(uint64_t bytes) {
        // Comparing with what is left, instead of adding first, cannot overflow however large the
        // request is. _spent never passes _budget, so the subtraction does not wrap.
        if (bytes > _budget - _spent) return Fail("the stream holds more objects than it can use");
        _spent += static_cast<size_t>(bytes);
        return true;
    }
    // True means reading may go on; false means the input has failed. Values are read first and
    // checked here afterwards, so nothing taken from the input should be acted on before this
    // returns true.
    bool Truncated() { return _in.failed() ? Fail("the stream ends too early") : true; }

    bool ReadStream() {
        if (static_cast<RecordType>(_in.U8()) != RecordType::SerializedStreamHeader || _in.failed())
            return Fail("the stream does not start with a header record");
        _graph.rootId = _in.I32();
        _in.I32();  // header id
        // Declarators in one declaration are evaluated left to right, so major is read before
        // minor, as the stream orders them.
        int32_t major = _in.I32(), minor = _in.I32();
        if (!Truncated()) return false;
        if (major != 1 || minor != 0) return Fail("unsupported stream version");
        for (;;) {
            auto type = static_cast<RecordType>(_in.U8());
            if (!Truncated()) return false;
            if (type == RecordType::MessageEnd) return true;
            if (type == RecordType::BinaryLibrary) {
                if (!ReadLibrary()) return false;
                continue;
            }
            // Nobody refers to a top-level record from here, so the id is dropped once the object
            // is registered.
            int32_t id = 0;
            if (!ReadObjectRecord(type, 0, id)) return false;
        }
    }

    bool ReadLibrary() {
        int32_t id = _in.I32();
        std::string name = _in.String();
        if (!Truncated() || !Charge(kObjectCost + name.size())) return false;
        if (!_graph.libraries.emplace(id, std::move(name)).second)
            return Fail("a library id appears twice");
        return true;
    }

    // Runs after an object's contents have been read, so nested objects enter the graph before
    // their parent. The root's class is checked here too, which ends the read as soon as a wrong
    // root is complete instead of at the end of the stream.
    bool Register(int32_t id, Object object) {
        if (id == 0) return Fail("an object has id 0");
        if (!Charge(kObjectCost)) return false;
        // An empty expected class turns the check off. With one set, a root that is a string or an
        // array counts as a different root, just like a class of another name.
        if (id == _graph.rootId && !_expect.rootClass.empty()) {
            auto* root = std::get_if<ClassObject>(&object);
            if (!root || root->info->name != _expect.rootClass) {
                _otherRoot = true;
                return Fail("the stream does not hold a " + std::string(_expect.rootClass));
            }
        }
        if (!_graph.objects.emplace(id, std::move(object)).second)
            return Fail("object id " + std::to_string(id) + " appears twice");
        return true;
    }

    // Reads a record standing for a value: a member value or an array element.
    // `nullRun` (arrays only) receives the slot count of a run of nulls.
    bool ReadValueRecord(int depth, Value& value, int32_t* nullRun) {
        // Top-level records have depth 0 and each level of members or elements adds 1, so a value
        // at depth 16 is still read and one at 17 is refused. This bounds the recursion on the
        // call stack.
        if (depth > kMaxDepth) return Fail("objects are nested too deeply");
        for (;;) {
            auto type = static_cast<RecordType>(_in.U8());
            if (!Truncated()) return false;
            switch (type) {
                case RecordType::BinaryLibrary:
                    if (!ReadLibrary()) return false;
                    continue;  // the object it precedes follows
                case RecordType::ObjectNull:
                    value = Value{};
                    // A lone null counts as a run of one. Non-null values leave nullRun untouched,
                    // so the caller sets it to 0 beforehand to tell the two apart.
                    if (nullRun) *nullRun = 1;
                    return true;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    if (!nullRun) return Fail("a run of nulls outside an array");
                    int64_t count =
                        type == RecordType::ObjectNullMultiple256 ? _in.U8() : _in.I32();
                    if (!Truncated()) return false;
                    if (count < 1) return Fail("a run of nulls has no slots");
                    value = Value{};
                    *nullRun = static_cast<int32_t>(count);
                    return true;
                }
                case RecordType::MemberReference:
                    // The id is stored without a lookup, because the object may come later in the
                    // stream. Whoever follows a reference has to expect null from Find.
                    value = Value{Value::Kind::Reference, PrimitiveType::None, 0, _in.I32()};
                    return Truncated();
                case RecordType::MemberPrimitiveTyped: {
                    auto primitive = static_cast<PrimitiveType>(_in.U8());
                    return Truncated() && ReadPrimitive(primitive, value);
                }
                default: {
                    int32_t id = 0;
                    if (!ReadObjectRecord(type, depth, id)) return false;
                    // From here on a nested object looks the same to its parent as one reached
                    // through MemberReference.
                    value = Value{Value::Kind::Reference, PrimitiveType::None, 0, id};
                    return true;
                }
            }
        }
    }

    bool ReadPrimitive(PrimitiveType type, Value& value) {
        value = Value{Value::Kind::Primitive, type, 0, 0};
        if (type == PrimitiveType::Char) {
            uint8_t lead = _in.U8();
            // The top bits of the first byte give the UTF-8 length: 0xC3 >> 5 is 6, so one byte
            // follows, and 0xE2 >> 4 is 14, so two follow. A continuation byte such as 0x80
            // matches no case and is refused. The character itself is skipped and integer stays 0.
            size_t extra = lead < 0x80         ? 0
                           : (lead >> 5) == 6  ? 1
                           : (lead >> 4) == 14 ? 2
                           : (lead >> 3) == 30 ? 3
                                               : 4;
            if (extra == 4) return Fail("a character value is not UTF-8");
            _in.Skip(extra);
            return Truncated();
        }
        // Decimals are stored as length-prefixed text; it is consumed to keep the position right,
        // and integer stays 0.
        if (type == PrimitiveType::Decimal) {
            _in.String();
            return Truncated();
        }
        int size = PrimitiveSize(type);
        if (size == 0) return Fail("a primitive value has an unknown type");
        uint64_t raw = _in.Fixed(static_cast<size_t>(size));
        if (!Truncated()) return false;
        // Sign-extend signed types so that range checks see the real value.
        switch (type) {
            // A raw 0xFF becomes -1 here; without the cast it would read as 255.
            case PrimitiveType::SByte:
                value.integer = static_cast<int8_t>(raw);
                break;
            case PrimitiveType::Int16:
                value.integer = static_cast<int16_t>(raw);
                break;
            case PrimitiveType::Int32:
                value.integer = static_cast<int32_t>(raw);
                break;
            // Single and Double keep their bit pattern, not their number: a Single of 1.0 is
            // 0x3F800000 and gives 1065353216. A UInt64 above the signed 64-bit maximum comes out
            // negative.
            default:
                value.integer = static_cast<int64_t>(raw);
                break;
        }
        return true;
    }

    // Class names and library ids are read and dropped, only to reach the next member's
    // description. The primitive type of a PrimitiveArray member is not checked, since the array's
    // own record states its element type again.
    bool ReadTypeInfo(BinaryType binaryType, MemberType& type) {
        type.binaryType = binaryType;
        switch (binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                type.primitive = static_cast<PrimitiveType>(_in.U8());
                if (binaryType == BinaryType::Primitive && PrimitiveSize(type.primitive) == 0 &&
                    type.primitive != PrimitiveType::Char &&
                    type.primitive != PrimitiveType::Decimal)
                    return Fail("a member has an unknown primitive type");
                break;
            case BinaryType::SystemClass:
                _in.String();
                break;
            case BinaryType::Class:
                _in.String();
                _in.I32();
                break;
            case BinaryType::String:
            case BinaryType::Object:
            case BinaryType::ObjectArray:
            case BinaryType::StringArray:
                break;
            default:
                return Fail("a member has an unknown binary type");
        }
        return Truncated();
    }

    // Either reuses the description of an earlier class record or reads a new one, then reads the
    // member values the same way for both. The new description is filed under the id of the object
    // that brought it.
    bool ReadClassRecord(RecordType type, int depth, int32_t& id) {
        std::shared_ptr<const ClassInfo> info;
        if (type == RecordType::ClassWithId) {
            id = _in.I32();
            int32_t metadataId = _in.I32();
            if (!Truncated()) return false;
            // Only descriptions that came earlier in the stream can be found, so the order of
            // records matters here.
            auto it = _metadata.find(metadataId);
            if (it == _metadata.end()) return Fail("a class record refers to unknown metadata");
            info = it->second;
        } else {
            auto fresh = std::make_shared<ClassInfo>();
            id = _in.I32();
            fresh->name = _in.String();
            int32_t count = _in.I32();
            if (!Truncated()) return false;
            // Every name takes at least its length prefix, so a count above the remaining bytes
            // cannot be honest. Checking it first keeps the reserve below in proportion to the
            // input.
            if (count < 0 || static_cast<size_t>(count) > _in.remaining())
                return Fail("a class claims more members than the stream holds");
            // The names, types and the first object's values of every member.
            if (!Charge(kObjectCost + fresh->name.size() +
                        uint64_t(count) * (sizeof(std::string) + sizeof(MemberType) + 1)))
                return false;
            fresh->memberNames.reserve(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                fresh->memberNames.push_back(_in.String());
                if (!Charge(fresh->memberNames.back().size())) return false;
            }
            if (!Truncated()) return false;
            fresh->typed = type == RecordType::SystemClassWithMembersAndTypes ||
                           type == RecordType::ClassWithMembersAndTypes;
            if (fresh->typed) {
                // The stream holds one type byte for every member first and the extra details
                // after them, in the same order, so this takes two passes.
                std::vector<uint8_t> binaryTypes(static_cast<size_t>(count));
                if (!_in.Copy(binaryTypes.data(), binaryTypes.size())) return Truncated();
                fresh->memberTypes.resize(static_cast<size_t>(count));
                for (size_t i = 0; i < binaryTypes.size(); ++i) {
                    if (!ReadTypeInfo(static_cast<BinaryType>(binaryTypes[i]),
                                      fresh->memberTypes[i]))
                        return false;
                }
            }
            if (type == RecordType::ClassWithMembers ||
                type == RecordType::ClassWithMembersAndTypes) {
                // Only these two record types carry a library id; the system class forms do not.
                // The library's record must already have been read.
                fresh->libraryId = _in.I32();
                if (!Truncated()) return false;
                if (fresh->libraryId == 0 || !_graph.libraries.count(fresh->libraryId))
                    return Fail("a class names a library that was not declared");
            }
            // Filed before the values are read, because a member may hold another object of the
            // same class whose record refers back to this description.
            if (!_metadata.emplace(id, fresh).second)
                return Fail("object id " + std::to_string(id) + " appears twice");
            info = std::move(fresh);
        }
        ClassObject object;
        object.info = info;
        // Charged for each object, even when the description is shared: a ClassWithId record can
        // be a few bytes long and still call for a Value per member.
        if (!Charge(info->memberNames.size() * sizeof(Value))) return false;
        object.values.resize(info->memberNames.size());
        for (size_t i = 0; i < info->memberNames.size(); ++i) {
            // Members typed as primitive are stored bare, without a leading record type; the rest,
            // and every member of an untyped class, come as records. Passing nullptr refuses runs
            // of nulls, which only arrays may hold.
            bool ok = info->typed && info->memberTypes[i].binaryType == BinaryType::Primitive
                          ? ReadPrimitive(info->memberTypes[i].primitive, object.values[i])
                          : ReadValueRecord(depth + 1, object.values[i], nullptr);
            if (!ok) return false;
        }
        return Register(id, std::move(object));
    }

    bool ReadPrimitiveCells(PrimitiveArray& array, uint64_t count) {
        int size = PrimitiveSize(array.type);
        if (size == 0) return Fail("an array has elements of an unsupported type");
        // Dividing avoids the overflow that count * size could have. With 10 bytes left and 4-byte
        // cells the limit is 10 / 4 = 2, so a claim of 3 is refused.
        if (count > _in.remaining() / static_cast<size_t>(size))
            return Fail("an array claims more cells than the stream holds");
        // Only Int32 cells are kept. Other element types are stepped over, so such an array is
        // registered with its type and lengths but no cells.
        if (array.type != PrimitiveType::Int32) return _in.Skip(count * size) || Truncated();
        if (!Charge(count * 4 + array.lengths.size() * 4)) return false;
        array.cells.resize(count);
        if (!_in.Copy(array.cells.data(), count * 4)) return Truncated();
        // The stream stores numbers in little-endian order, so the copied bytes need swapping on a
        // big-endian machine.
        if constexpr (std::endian::native == std::endian::big) {
            for (int32_t& cell : array.cells)
                cell = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(cell)));
        }
        return true;
    }

    // Stores only the non-null elements, each with its slot. For length 5, an element, a run of
    // three nulls and another element give entries for slots 0 and 4. Nothing is reserved from the
    // claimed length, so a large but mostly null array costs little.
    bool ReadReferenceElements(ReferenceArray& array, int depth) {
        int32_t slot = 0;
        while (slot < array.length) {
            Value value;
            int32_t run = 0;
            if (!ReadValueRecord(depth + 1, value, &run)) return false;
            if (run > 0) {
                // Written as a subtraction because slot + run could overflow a 32-bit integer.
                if (run > array.length - slot) return Fail("a run of nulls passes the array's end");
                slot += run;
                continue;
            }
            // Twice an element: the vector grows by doubling.
            if (!Charge(2 * sizeof(array.elements.front()))) return false;
            array.elements.emplace_back(slot, value);
            ++slot;
        }
        return true;
    }

    bool ReadBinaryArray(int depth, int32_t& id) {
        id = _in.I32();
        auto arrayType = static_cast<BinaryArrayType>(_in.U8());
        int32_t rank = _in.I32();
        if (!Truncated()) return false;
        if (static_cast<uint8_t>(arrayType) > 5) return Fail("an array has an unknown shape");
        if (rank < 1 || rank > 32) return Fail("an array has an unsupported rank");
        std::vector<int32_t> lengths(static_cast<size_t>(rank));
        uint64_t count = 1;
        for (int32_t& length : lengths) {
            length = _in.I32();
            if (length < 0) return Fail("an array has a negative length");
            // The product is checked after every dimension, so both factors stay below 2^31 and
            // the 64-bit product cannot wrap. Lengths 3 and 4 give 12, and a length of 0 gives an
            // empty array.
            count *= static_cast<uint64_t>(length);
            if (count > std::numeric_limits<int32_t>::max())
                return Fail("an array claims more cells than the stream holds");
        }
        // Only the offset shapes store lower bounds, one per dimension. They have to be consumed
        // here, or the element type would be read from the wrong place.
        if (arrayType == BinaryArrayType::SingleOffset ||
            arrayType == BinaryArrayType::JaggedOffset ||
            arrayType == BinaryArrayType::RectangularOffset) {
            for (int32_t i = 0; i < rank; ++i) {
                if (_in.I32() != 0) return Fail("an array has a lower bound other than 0");
            }
        }
        auto binaryType = static_cast<BinaryType>(_in.U8());
        if (!Truncated()) return false;
        MemberType element;
        if (!ReadTypeInfo(binaryType, element)) return false;
        if (binaryType == BinaryType::Primitive) {
            PrimitiveArray array;
            array.type = element.primitive;
            array.lengths = std::move(lengths);
            return ReadPrimitiveCells(array, count) && Register(id, std::move(array));
        }
        // Keeps just the flattened count, not the dimensions: a 3 x 4 array of references becomes
        // one of length 12.
        ReferenceArray array;
        array.length = static_cast<int32_t>(count);
        return ReadReferenceElements(array, depth) && Register(id, std::move(array));
    }

    // Handles the records that define an object with an id. Nulls, references and bare primitives
    // end in the default case, which makes them errors at the top level; inside an object
    // ReadValueRecord deals with them first.
    bool ReadObjectRecord(RecordType type, int depth, int32_t& id) {
        switch (type) {
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                return ReadClassRecord(type, depth, id);
            case RecordType::BinaryObjectString: {
                id = _in.I32();
                StringObject object{_in.String()};
                return Truncated() && Charge(object.value.size()) &&
                       Register(id, std::move(object));
            }
            case RecordType::BinaryArray:
                return ReadBinaryArray(depth, id);
            case RecordType::ArraySinglePrimitive: {
                id = _in.I32();
                int32_t length = _in.I32();
                PrimitiveArray array;
                array.type = static_cast<PrimitiveType>(_in.U8());
                if (!Truncated()) return false;
                if (length < 0) return Fail("an array has a negative length");
                // Stored as a single dimension, so this short form gives the same kind of object
                // as a BinaryArray of rank 1.
                array.lengths = {length};
                return ReadPrimitiveCells(array, static_cast<uint64_t>(length)) &&
                       Register(id, std::move(array));
            }
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                id = _in.I32();
                ReferenceArray array;
                array.length = _in.I32();
                if (!Truncated()) return false;
                if (array.length < 0) return Fail("an array has a negative length");
                return ReadReferenceElements(array, depth) && Register(id, std::move(array));
            }
            default:
                return Fail("record type " + std::to_string(static_cast<int>(type)) +
                            " is not expected here");
        }
    }

    ByteReader _in;
    GraphExpectation _expect;
    ObjectGraph _graph;
    // Descriptions by the id of the object that introduced them. Objects share ownership of
    // theirs, so it lives on after this reader is gone.
    std::unordered_map<int32_t, std::shared_ptr<const ClassInfo>> _metadata;
    std::string _error;
    bool _otherRoot = false;
    size_t _budget = 0, _spent = 0;
};

}  // namespace

std::optional<ObjectGraph> ReadObjectGraph(std::span<const uint8_t> bytes, GraphError* error,
                                           GraphExpectation expect) {
    return GraphReader(bytes, expect).Read(error);
}

// For callers who need only the text: whether the root was of another class is dropped. The error
// string may be null and is left alone on success.
std::optional<ObjectGraph> ReadObjectGraph(std::span<const uint8_t> bytes, std::string* error) {
    GraphError failure;
    auto graph = ReadObjectGraph(bytes, &failure);
    if (!graph && error) *error = std::move(failure.message);
    return graph;
}

}  // namespace dg::nrbf
