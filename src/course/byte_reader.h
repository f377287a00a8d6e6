#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace dg {

// A bounds-checked cursor over untrusted bytes. A read past the end sets the
// failed flag and yields zeros, so callers test once after a group of reads.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> bytes) : _bytes(bytes) {}

    bool failed() const { return _failed; }
    size_t remaining() const { return _bytes.size() - _pos; }
    size_t position() const { return _pos; }
    void Fail() {
        _failed = true;
        _pos = _bytes.size();
    }

    uint8_t U8() {
        if (remaining() < 1) return Fail(), 0;
        return _bytes[_pos++];
    }
    int32_t I32() { return static_cast<int32_t>(Fixed(4)); }
    uint64_t Fixed(size_t count) {
        if (remaining() < count) return Fail(), 0;
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i) value |= uint64_t{_bytes[_pos + i]} << (8 * i);
        _pos += count;
        return value;
    }
    bool Skip(size_t count) {
        if (remaining() < count) return Fail(), false;
        _pos += count;
        return true;
    }
    // Copies `count` bytes out; false (and failed) when fewer remain.
    bool Copy(void* to, size_t count) {
        if (remaining() < count) return Fail(), false;
        if (count) std::memcpy(to, _bytes.data() + _pos, count);
        _pos += count;
        return true;
    }
    // A length-prefixed string: 7-bit variable-length byte count, then UTF-8.
    std::string String() {
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) return Fail(), std::string();
            uint8_t b = U8();
            if (_failed) return {};
            length |= uint32_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) break;
        }
        if (length > 0x7FFFFFFFu || length > remaining()) return Fail(), std::string();
        std::string s(reinterpret_cast<const char*>(_bytes.data() + _pos), length);
        _pos += length;
        return s;
    }

  private:
    std::span<const uint8_t> _bytes;
    size_t _pos = 0;
    bool _failed = false;
};

}  // namespace dg
