#pragma once
// Integers stored least significant byte first, as every file format of the
// system writes them (archive headers, the self-extractor's trailer, the
// remote file list, bitmaps). Bytes is any contiguous buffer of one-byte
// elements that std::data and std::size take (std::string, string_view,
// std::array, std::span, a C array); bytes read as unsigned whatever the
// buffer's char type.
//
// Bounds: the caller has checked that the value lies inside the buffer
// (at + width <= std::size(bytes)); that is asserted, not tested again.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace platform {

namespace little_endian {
template <class Bytes>
constexpr bool Holds(const Bytes& bytes, std::size_t at, std::size_t width) {
    static_assert(sizeof(*std::data(bytes)) == 1, "a buffer of bytes");
    return at <= std::size(bytes) && std::size(bytes) - at >= width;
}

template <class Bytes>
std::uint64_t Read(const Bytes& bytes, std::size_t at, std::size_t width) {
    assert(Holds(bytes, at, width));
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(std::data(bytes)[at + i])) << (8 * i);
    return v;
}

template <class Bytes>
void Write(Bytes& bytes, std::size_t at, std::size_t width, std::uint64_t v) {
    assert(Holds(bytes, at, width));
    using Byte = std::remove_reference_t<decltype(*std::data(bytes))>;
    for (std::size_t i = 0; i < width; ++i) std::data(bytes)[at + i] = static_cast<Byte>((v >> (8 * i)) & 0xFFu);
}
}  // namespace little_endian

template <class Bytes>
std::uint16_t ReadU16LE(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(little_endian::Read(bytes, at, 2));
}
template <class Bytes>
std::uint32_t ReadU32LE(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(little_endian::Read(bytes, at, 4));
}
template <class Bytes>
std::int32_t ReadI32LE(const Bytes& bytes, std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(little_endian::Read(bytes, at, 4)));
}
template <class Bytes>
std::uint64_t ReadU64LE(const Bytes& bytes, std::size_t at) {
    return little_endian::Read(bytes, at, 8);
}

// Writes into bytes already sized to hold the value.
template <class Bytes>
void WriteU16LE(Bytes& bytes, std::size_t at, std::uint16_t v) {
    little_endian::Write(bytes, at, 2, v);
}
template <class Bytes>
void WriteU32LE(Bytes& bytes, std::size_t at, std::uint32_t v) {
    little_endian::Write(bytes, at, 4, v);
}
template <class Bytes>
void WriteI32LE(Bytes& bytes, std::size_t at, std::int32_t v) {
    little_endian::Write(bytes, at, 4, static_cast<std::uint32_t>(v));
}
template <class Bytes>
void WriteU64LE(Bytes& bytes, std::size_t at, std::uint64_t v) {
    little_endian::Write(bytes, at, 8, v);
}

}  // namespace platform
