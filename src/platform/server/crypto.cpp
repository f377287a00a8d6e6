/*
 * Hashes, hex-codes, compares and compresses byte strings, leaving the digest, the comparison and
 * the compression itself to OpenSSL and zlib. The functions share no state, and the two
 * compressors differ only in the window setting they hand to Deflate. A failed hash or compression
 * throws, while input that cannot be decoded gives nullopt, so callers must test what FromHex and
 * ZlibInflate return.
 */
#include "platform/server/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <stdexcept>

namespace dg {

std::string Sha256(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr))
        throw std::runtime_error("SHA-256 failed");
    return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string ToHex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, so that bytes from 0x80 up still index 0 to 15: 0xAF gives 'a', then 'f'.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Empty input passes this test and decodes to an empty string, not to nullopt.
    if (hex.size() % 2) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same count from both sides, so the lengths must match first.
    if (a.size() != b.size()) return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

namespace {

std::string Deflate(std::string_view bytes, int level, int windowBits) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    // deflateBound gives the worst case for these settings, so one Z_FINISH call has room to end
    // the stream.
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

}  // namespace

std::string ZlibCompress(std::string_view bytes, int level) {
    return Deflate(bytes, level, 15);
}
std::string GzipCompress(std::string_view bytes, int level) {
    // Adding 16 to the window bits makes zlib write a gzip header and trailer.
    return Deflate(bytes, level, 15 + 16);
}

std::optional<std::string> ZlibInflate(std::string_view bytes, size_t maxSize) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char buffer[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buffer, sizeof buffer - z.avail_out);
        // Checked after each chunk, so output overshoots the limit by at most one buffer before it
        // is dropped.
        if (out.size() > maxSize) {
            rc = Z_DATA_ERROR;
            break;
        }
        // A full buffer may mean more output is pending, so only spare room with no input left
        // shows a cut-off stream.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            rc = Z_DATA_ERROR;  // the input ended before the stream did
            break;
        }
    }
    inflateEnd(&z);
    // Bytes left over after the stream's end also make the input invalid.
    if (rc != Z_STREAM_END || z.avail_in != 0) return std::nullopt;
    return out;
}

}  // namespace dg
