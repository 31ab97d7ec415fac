/*
 * Converts the net file list between records and bytes. EncodeNetFileRecord lays one record into a
 * zeroed block of kNetFileRecordSize bytes, and EncodeNetFileList puts the record count in front
 * of the records. DecodeNetFileList checks that count against the input length before it slices
 * any record out. Text fields are written with PutText and read back with TextAt, so a name cut on
 * writing reads back in its cut form.
 */
#include "installer/files/NetFileList.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/core/runtime/LittleEndian.h"

namespace installer {
namespace {

constexpr std::size_t kCountSize = 4;
// Offsets and widths inside one record; each text field keeps its last byte free for the
// terminator.
constexpr std::size_t kSizeAt = 0, kDateAt = 4, kNameAt = 12, kNameField = 40, kVersionAt = 52, kVersionField = 20;
static_assert(kVersionAt + kVersionField == kNetFileRecordSize, "the fields fill the record");

// A zero-padded text field: the text cut to leave its terminator.
void PutText(std::string& record, std::size_t at, std::size_t field, const std::string& text) {
    // The record starts zeroed, so copying at most field - 1 bytes always leaves a terminator; a
    // 45-byte name puts 39 bytes into the 40-byte field.
    std::memcpy(record.data() + at, text.data(), std::min(text.size(), field - 1));
}

std::string TextAt(std::string_view record, std::size_t at, std::size_t field) {
    const std::string_view text = record.substr(at, field);
    // If a field has no zero byte, find returns npos and the whole field is taken.
    return std::string(text.substr(0, text.find('\0')));
}

}  // namespace

std::string NetRecordName(const std::string& componentName) { return componentName.substr(0, kNameField - 1); }

std::string EncodeNetFileRecord(const NetFileEntry& record) {
    std::string bytes(kNetFileRecordSize, '\0');
    platform::WriteI32LE(bytes, kSizeAt, record.size);
    // The double's bits are stored as they are, and the bit_cast on reading restores exactly that
    // value.
    platform::WriteU64LE(bytes, kDateAt, std::bit_cast<std::uint64_t>(record.date));
    PutText(bytes, kNameAt, kNameField, record.name);
    PutText(bytes, kVersionAt, kVersionField, record.version);
    return bytes;
}

std::string EncodeNetFileList(const std::vector<NetFileEntry>& records) {
    std::string bytes(kCountSize, '\0');
    platform::WriteI32LE(bytes, 0, static_cast<std::int32_t>(records.size()));
    for (const NetFileEntry& record : records) bytes += EncodeNetFileRecord(record);
    return bytes;
}

std::optional<std::vector<NetFileEntry>> DecodeNetFileList(std::string_view bytes) {
    if (bytes.size() < kCountSize) return std::nullopt;
    const std::int32_t count = platform::ReadI32LE(bytes, 0);
    // Dividing the remaining length by the record size, instead of multiplying the count, keeps
    // the test within range; trailing bytes after the last record are ignored. For example, 4 +
    // 150 bytes hold two whole records, so a count of 3 is refused.
    if (count < 0 || (bytes.size() - kCountSize) / kNetFileRecordSize < static_cast<std::size_t>(count))
        return std::nullopt;
    std::vector<NetFileEntry> records;
    records.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string_view record =
            bytes.substr(kCountSize + kNetFileRecordSize * static_cast<std::size_t>(i), kNetFileRecordSize);
        records.push_back({platform::ReadI32LE(record, kSizeAt), std::bit_cast<double>(platform::ReadU64LE(record, kDateAt)),
                           TextAt(record, kNameAt, kNameField), TextAt(record, kVersionAt, kVersionField)});
    }
    return records;
}

}  // namespace installer
