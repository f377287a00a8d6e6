/*
 * Builds byte streams in the .NET BinaryFormatter layout, record by record. Bytes collects the raw
 * values, and the functions below each return one record or a run of values to be appended in
 * stream order: header, library, class with its member values, end. Nothing is checked, so callers
 * can also build broken streams. The default ids fit together: the root object is 1 and the
 * library 2.
 */
#pragma once
// Hand-built course streams for reader tests: the same records as the game's
// writer, but with the variations other writers may produce.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "course/grid.h"

namespace dg::test {

class Bytes {
  public:
    Bytes& U8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    // Writes the low byte first. The cast to unsigned makes the shift well defined for negative
    // values: -1 becomes four bytes of 0xFF.
    Bytes& I32(int32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
        return *this;
    }
    // The length comes first, 7 bits per byte from the low end, with the high bit set while more
    // follow. A length of 1000 gives 0xE8 0x07. The loop body runs at least once, so an empty
    // string still writes a length byte of 0.
    Bytes& Str(const std::string& s) {
        size_t n = s.size();
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            U8(n ? b | 0x80 : b);
        } while (n);
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Append(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

inline const std::string kLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

inline Bytes Header(int32_t root = 1) {
    return Bytes().U8(0).I32(root).I32(-1).I32(1).I32(0);
}

inline Bytes Library(int32_t id = 2, const std::string& name = kLibrary) {
    return Bytes().U8(12).I32(id).Str(name);
}

inline Bytes CourseClass(int32_t id, int32_t library = 2, const std::string& name = "CourseModel") {
    Bytes b;
    b.U8(5).I32(id).Str(name).I32(6);
    for (auto m : {"groundLayer", "aboveLayer", "railLayer", "railClamp", "isFight", "duration"})
        b.Str(m);
    // One type byte per member, in the order of the names. The details after them follow the same
    // order: class name and library for 4, type name for 3, primitive type for 0. Changing a
    // member means changing all three lists and the count of 6.
    for (uint8_t t : {4, 4, 3, 3, 0, 0}) b.U8(t);
    b.Str("CourseLayerModel").I32(library).Str("CourseLayerModel").I32(library);
    b.Str("System.Int32[,]").Str("System.Int32[,]").U8(1).U8(8).I32(library);
    return b;
}

inline Bytes Ref(int32_t id) {
    return Bytes().U8(9).I32(id);
}
inline Bytes Null() {
    return Bytes().U8(10);
}

// A course class record followed by its member values.
inline Bytes CourseWithMembers(const Bytes& ground, const Bytes& above, const Bytes& rail,
                               const Bytes& clamp, uint8_t isFight = 0, int32_t duration = 0,
                               int32_t id = 1, int32_t library = 2,
                               const std::string& name = "CourseModel") {
    Bytes b = CourseClass(id, library, name);
    b.Append(ground).Append(above).Append(rail).Append(clamp);
    return b.U8(isFight).I32(duration);
}

inline Bytes LayerClass(int32_t id, int32_t library = 2) {
    Bytes b;
    b.U8(5).I32(id).Str("CourseLayerModel").I32(3).Str("ids").Str("_width").Str("_height");
    b.U8(3).U8(0).U8(0).Str("System.Int32[,]").U8(8).U8(8).I32(library);
    return b;
}

// Reuses the class description of an earlier object, whose id is metadata, so the member values
// follow directly.
inline Bytes LayerWithId(int32_t id, int32_t metadata) {
    return Bytes().U8(1).I32(id).I32(metadata);
}

inline Bytes GridArray(int32_t id, const Grid& grid) {
    Bytes b;
    // Rank 2 with both lengths, then the element type, primitive 32-bit integer. The cells follow
    // without any record bytes of their own, so their number must be width times height.
    b.U8(7).I32(id).U8(2).I32(2).I32(grid.Width()).I32(grid.Height()).U8(0).U8(8);
    for (int32_t cell : grid.cells()) b.I32(cell);
    return b;
}

inline Bytes End() {
    return Bytes().U8(11);
}

// Layer member values: the grid record, then the cached width and height.
inline Bytes LayerValues(const Bytes& ids, int32_t width = 0, int32_t height = 0) {
    return Bytes().Append(ids).I32(width).I32(height);
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& part : parts) b.Append(part);
    return b;
}

}  // namespace dg::test
