/*
 * Serialises numbers and strings into a byte vector that the caller owns, each call appending at
 * the end, so the order of calls is the layout of the output.
 */
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace dg {

// Appends little-endian values to a byte buffer.
class ByteWriter {
  public:
    explicit ByteWriter(std::vector<uint8_t>& out) : _out(out) {}

    void U8(uint8_t value) { _out.push_back(value); }
    void I32(int32_t value) {
        auto v = static_cast<uint32_t>(value);
        uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
        _out.insert(_out.end(), bytes, bytes + 4);
    }
    void String(std::string_view s) {
        auto length = static_cast<uint32_t>(s.size());
        // Seven bits per byte, low bits first, with the top bit set while more follow: 300 becomes
        // 0xAC 0x02. The do-while makes an empty string still write its single zero length byte.
        do {
            uint8_t b = length & 0x7F;
            length >>= 7;
            U8(length ? static_cast<uint8_t>(b | 0x80) : b);
        } while (length);
        _out.insert(_out.end(), s.begin(), s.end());
    }
    void I32Array(const int32_t* values, size_t count) {
        if constexpr (std::endian::native == std::endian::little) {
            // One copy, no zero-fill first.
            const auto* bytes = reinterpret_cast<const uint8_t*>(values);
            _out.insert(_out.end(), bytes, bytes + count * 4);
        } else {
            // Big-endian hosts write each value byte by byte to keep the same layout.
            size_t at = _out.size();
            _out.resize(at + count * 4);
            for (size_t i = 0; i < count; ++i) {
                auto v = static_cast<uint32_t>(values[i]);
                for (int b = 0; b < 4; ++b)
                    _out[at + i * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
            }
        }
    }

  private:
    // Held by reference, so the vector must outlive the writer.
    std::vector<uint8_t>& _out;
};

}  // namespace dg
