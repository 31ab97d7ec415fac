/*
 * Converts member headers between TFileHeader and their fixed 172-byte stored form. Encode checks
 * both texts before it touches the output, then zero-fills it and writes each field at its offset.
 * Decode checks the two length bytes first, so GetText never reads past its field. It then reads
 * every field into a local header and hands it out only when the date, position and size checks
 * pass.
 */
#include "installer/archive/ArchiveHeader.h"

#include <cmath>
#include <cstring>

#include "platform/core/runtime/Codepage.h"
#include "platform/core/runtime/LittleEndian.h"

namespace installer {

namespace {
// The name field spans bytes 20 to 120, ending before NextHeader at 124; the version field spans
// 148 to 168.
constexpr int kNameField = 20;     // length byte + 100 characters
constexpr int kVersionField = 148;  // length byte + 20 characters

// Windows-1252 bytes to UTF-8, true when the text survives the trip back.
bool RoundTrips(const std::string& utf8, std::string& stored) {
    stored = platform::Utf8ToCp1252(utf8);
    return platform::Cp1252ToUtf8(stored) == utf8;
}

void PutText(std::uint8_t* p, const std::string& stored) {
    p[0] = static_cast<std::uint8_t>(stored.size());
    std::memcpy(p + 1, stored.data(), stored.size());
}

// Relies on the length byte being in range; Decode checks it against the field's limit before any
// call.
std::string GetText(const std::uint8_t* p) {
    return platform::Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(p + 1), p[0]));
}
}  // namespace

bool EncodeFieldText(const std::string& utf8, int maxLength, std::string& stored) {
    // The limit counts stored bytes, not UTF-8 bytes: an é takes two bytes in UTF-8 but one in
    // Windows-1252.
    return RoundTrips(utf8, stored) && stored.size() <= static_cast<std::size_t>(maxLength);
}

bool IsPlausibleFileDate(double date) {
    // 1 January 100 .. 31 December 9999 in days since 30 December 1899.
    return std::isfinite(date) && date >= -657434.0 && date < 2958466.0;
}

bool TFileHeader::IsValid() const {
    return FileName.find_first_not_of(' ') != std::string::npos;
}

bool TFileHeader::Encode(FileHeaderBytes& out) const {
    std::string name, version;
    if (!EncodeFieldText(FileName, kMaxMemberName, name)) return false;
    if (!EncodeFieldText(Version, kMaxMemberVersion, version)) return false;
    // Zero-filling comes after both text checks, so a failed Encode leaves out as it was; bytes 13
    // to 15, 121 to 123, 141 to 143 and 169 to 171 are never written and stay zero.
    out.fill(0);
    std::uint8_t* p = out.data();
    platform::WriteI32LE(out, 0, MemberNumber);
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof FileDate);
    std::memcpy(&bits, &FileDate, sizeof bits);
    platform::WriteU64LE(out, 4, bits);
    p[12] = LastDisk;
    platform::WriteI32LE(out, 16, LastDataPos);
    PutText(p + kNameField, name);
    platform::WriteI32LE(out, 124, NextHeader);
    platform::WriteI32LE(out, 128, UnpackedSize);
    platform::WriteI32LE(out, 132, DataStart);
    platform::WriteI32LE(out, 136, PackedSize);
    p[140] = FirstDisk;
    platform::WriteI32LE(out, 144, FileID);
    PutText(p + kVersionField, version);
    return true;
}

bool TFileHeader::Decode(const FileHeaderBytes& bytes, TFileHeader& out) {
    const std::uint8_t* p = bytes.data();
    if (p[kNameField] > kMaxMemberName || p[kVersionField] > kMaxMemberVersion) return false;
    TFileHeader h;
    h.MemberNumber = platform::ReadI32LE(bytes, 0);
    const std::uint64_t bits = platform::ReadU64LE(bytes, 4);
    std::memcpy(&h.FileDate, &bits, sizeof bits);
    if (!IsPlausibleFileDate(h.FileDate)) return false;
    h.LastDisk = p[12];
    h.LastDataPos = platform::ReadI32LE(bytes, 16);
    h.FileName = GetText(p + kNameField);
    h.NextHeader = platform::ReadI32LE(bytes, 124);
    h.UnpackedSize = platform::ReadI32LE(bytes, 128);
    h.DataStart = platform::ReadI32LE(bytes, 132);
    h.PackedSize = platform::ReadI32LE(bytes, 136);
    h.FirstDisk = p[140];
    h.FileID = platform::ReadI32LE(bytes, 144);
    h.Version = GetText(p + kVersionField);
    // On any failure, out keeps its old contents, because h is moved into it only here.
    if (h.UnpackedSize < 0 || h.DataStart < 0 || h.LastDataPos < -1) return false;
    out = std::move(h);
    return true;
}

}  // namespace installer
