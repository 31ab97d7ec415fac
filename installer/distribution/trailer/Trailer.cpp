/*
 * Writes and reads the fixed-size trailer at the end of a self-extracting setup: a marker with a
 * one-byte length prefix, then four little-endian 32-bit offsets for the setup and files ranges.
 * FindTrailer reads the last kSelfExtractorTrailerSize bytes of a file and hands them with the
 * file's size to DecodeTrailer. DecodeTrailer accepts them only when the marker matches and the
 * offsets fit inside the data before the trailer.
 */
#include "installer/distribution/trailer/Trailer.h"

#include <cstring>

#include "platform/core/runtime/LittleEndian.h"
#include "platform/windows/sysroot/SystemRoot.h"

namespace installer {
namespace {

constexpr std::string_view kMagic = "SELFEXTRACTING";

}  // namespace

std::string EncodeTrailer(const SelfExtractorTrailer& trailer) {
    std::string out(kSelfExtractorTrailerSize, '\0');
    // The marker's length byte comes first and its characters follow from byte 1; the offsets
    // start at byte 16, and the rest stays zero.
    out[0] = static_cast<char>(kMagic.size());
    std::memcpy(out.data() + 1, kMagic.data(), kMagic.size());
    platform::WriteI32LE(out, 16, trailer.SetupStart);
    platform::WriteI32LE(out, 20, trailer.SetupEnd);
    platform::WriteI32LE(out, 24, trailer.FilesStart);
    platform::WriteI32LE(out, 28, trailer.FilesEnd);
    return out;
}

std::optional<SelfExtractorTrailer> DecodeTrailer(std::string_view bytes, std::int64_t fileSize) {
    if (bytes.size() != kSelfExtractorTrailerSize) return std::nullopt;
    if (static_cast<unsigned char>(bytes[0]) != kMagic.size() || bytes.substr(1, kMagic.size()) != kMagic)
        return std::nullopt;
    SelfExtractorTrailer t{platform::ReadI32LE(bytes, 16), platform::ReadI32LE(bytes, 20), platform::ReadI32LE(bytes, 24), platform::ReadI32LE(bytes, 28)};
    // Every offset lies in the data before the trailer, in the order written.
    const std::int64_t dataEnd = fileSize - static_cast<std::int64_t>(kSelfExtractorTrailerSize);
    // SetupStart must be above 0, so a loader always precedes the setup. With 30 data bytes, a
    // SetupEnd of 19 passes and 30 fails.
    const bool setupInside = t.SetupStart > 0 && t.SetupStart <= t.SetupEnd && t.SetupEnd < dataEnd;
    // When HasFiles() is false this check is skipped. Otherwise FilesStart must be past SetupEnd,
    // so {10, 19, 19, 29} shares a byte and is refused.
    const bool filesInside =
        !t.HasFiles() || (t.FilesStart > t.SetupEnd && t.FilesStart <= t.FilesEnd && t.FilesEnd < dataEnd);
    if (!setupInside || !filesInside) return std::nullopt;
    return t;
}

std::optional<SelfExtractorTrailer> FindTrailer(const std::string& file) {
    try {
        platform::FileStream in = platform::Files().Open(file, platform::FileMode::Read);
        const std::int64_t size = in.Size();
        if (size < static_cast<std::int64_t>(kSelfExtractorTrailerSize)) return std::nullopt;
        std::string bytes(kSelfExtractorTrailerSize, '\0');
        in.Seek(-static_cast<std::int64_t>(kSelfExtractorTrailerSize), platform::SeekOrigin::End);
        // A short read, like any platform error below, gives no trailer rather than raising.
        if (in.Read(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
        return DecodeTrailer(bytes, size);
    } catch (const platform::Exception&) {
        return std::nullopt;
    }
}

}  // namespace installer
