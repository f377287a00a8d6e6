#pragma once
#include <cstdint>
#include <span>

namespace dg {

// 64-bit FNV-1a of `bytes`. Course streams are mostly zero bytes, and a zero
// byte only multiplies by the prime, so a run of them costs one multiply by a
// power of the prime; the value is the plain byte-by-byte one.
uint64_t Fnv1a64(std::span<const uint8_t> bytes);

}  // namespace dg
