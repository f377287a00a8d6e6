/*
 * Writes a list of strings as a binary object stream and reads one back. The writer lays down a
 * fixed layout: the list object under id 1, its array under id 2 and each distinct string from id
 * 3 on. The reader resolves the stream into an object graph first, then checks the root, its
 * members and the array before it copies out any text. Each failed check comes back as a message
 * in the result.
 */
#include "course/string_list_stream.h"

#include <unordered_map>

#include "course/byte_writer.h"
#include "course/nrbf_object_graph.h"

namespace dg {

namespace {

using nrbf::RecordType;

constexpr const char* kListClass =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089]]";

// Capacity as the list grows by doubling from 4.
int32_t CapacityFor(size_t size) {
    if (size == 0) return 0;
    // Five strings give 4, then 8, so three slots stay empty.
    size_t capacity = 4;
    while (capacity < size) capacity *= 2;
    return static_cast<int32_t>(capacity);
}

void Record(ByteWriter& w, RecordType type) {
    w.U8(static_cast<uint8_t>(type));
}

}  // namespace

std::vector<uint8_t> WriteStringListStream(const StringList& list) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    Record(w, RecordType::SerializedStreamHeader);
    for (int32_t v : {1, -1, 1, 0}) w.I32(v);
    Record(w, RecordType::SystemClassWithMembersAndTypes);
    w.I32(1);
    w.String(kListClass);
    w.I32(3);
    for (const char* member : {"_items", "_size", "_version"}) w.String(member);
    for (auto type :
         {nrbf::BinaryType::StringArray, nrbf::BinaryType::Primitive, nrbf::BinaryType::Primitive})
        w.U8(static_cast<uint8_t>(type));
    w.U8(static_cast<uint8_t>(nrbf::PrimitiveType::Int32));
    w.U8(static_cast<uint8_t>(nrbf::PrimitiveType::Int32));
    // The array follows after the list object; only its id stands here, so it must match the id
    // written after ArraySingleString.
    Record(w, RecordType::MemberReference);
    w.I32(2);
    w.I32(static_cast<int32_t>(list.size()));
    w.I32(static_cast<int32_t>(list.size()));  // _version: one change per added item

    const int32_t capacity = CapacityFor(list.size());
    Record(w, RecordType::ArraySingleString);
    w.I32(2);
    w.I32(capacity);
    // A repeated string is stored once and then referred to: "a", "b", "a" becomes ids 3 and 4 and
    // a reference to 3.
    std::unordered_map<std::string, int32_t> written;
    int32_t nextId = 3;
    for (const std::string& item : list) {
        if (auto it = written.find(item); it != written.end()) {
            Record(w, RecordType::MemberReference);
            w.I32(it->second);
            continue;
        }
        written.emplace(item, nextId);
        Record(w, RecordType::BinaryObjectString);
        w.I32(nextId++);
        w.String(item);
    }
    // The array has to account for its whole capacity, so the unused tail is written as nulls.
    // Five strings leave 3, which fit one ObjectNullMultiple256; 600 strings leave 424, too many
    // for its one-byte count.
    int32_t empty = capacity - static_cast<int32_t>(list.size());
    if (empty == 1) {
        Record(w, RecordType::ObjectNull);
    } else if (empty >= 2 && empty <= 255) {
        Record(w, RecordType::ObjectNullMultiple256);
        w.U8(static_cast<uint8_t>(empty));
    } else if (empty > 255) {
        Record(w, RecordType::ObjectNullMultiple);
        w.I32(empty);
    }
    Record(w, RecordType::MessageEnd);
    return out;
}

StreamResult<StringList> ReadStringListStream(std::span<const uint8_t> bytes) {
    using Result = StreamResult<StringList>;
    std::string error;
    auto graph = nrbf::ReadObjectGraph(bytes, &error);
    if (!graph) return Result::Failure(error);
    auto* root = std::get_if<nrbf::ClassObject>(graph->Find(graph->rootId));
    // The flag set here lets Serializer pass over the mismatch without a warning.
    if (!root || root->info->name != kListClass)
        return Result::Failure("the stream does not hold a list of strings", true);
    const nrbf::Value* items = root->Member("_items");
    const nrbf::Value* size = root->Member("_size");
    if (!items || !size || items->kind != nrbf::Value::Kind::Reference ||
        size->kind != nrbf::Value::Kind::Primitive || size->type != nrbf::PrimitiveType::Int32)
        return Result::Failure("the list's members are not as expected");
    auto* array = std::get_if<nrbf::ReferenceArray>(graph->Find(items->reference));
    if (!array) return Result::Failure("the list's items are not an array");
    if (size->integer < 0 || size->integer > array->length)
        return Result::Failure("the list's size does not fit its array");
    Result result;
    result.value.emplace();
    // Repeated references to one long string must not grow the list beyond
    // what the stream itself could spell out.
    size_t budget = bytes.size();
    // Leaving at the first slot past `_size` relies on the elements coming in ascending slot
    // order.
    for (const auto& [slot, element] : array->elements) {
        if (slot >= size->integer) break;
        if (element.kind == nrbf::Value::Kind::Null) continue;
        auto* text = element.kind == nrbf::Value::Kind::Reference
                         ? std::get_if<nrbf::StringObject>(graph->Find(element.reference))
                         : nullptr;
        if (!text) return Result::Failure("a list item is not a string");
        // A 100-byte stream that refers three times to one 40-byte string fails at the third, with
        // only 20 left.
        if (text->value.size() > budget)
            return Result::Failure("the list repeats more text than the stream holds");
        budget -= text->value.size();
        result.value->push_back(text->value);
    }
    return result;
}

}  // namespace dg
