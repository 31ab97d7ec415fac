/*
 * Pulls the VS_VERSIONINFO resource out of a PE image, held in memory or in a host file, and
 * parses it into a tree of keyed nodes. ReadFromSource goes from the DOS header to the PE and
 * optional headers and the section table. It then descends the resource directory's type, name and
 * language levels to one data entry and copies at most 0xFFFF bytes through a ByteSource.
 * VersionBlock::Parse turns those bytes into Nodes through ParseNode. Find, Fixed, Value and Text
 * then answer backslash-separated key paths over that tree. An offset outside the image makes the
 * PE walk return nullopt instead of reading past the data.
 */
#include "installer/version/PeVersionBlock.h"
#include "platform/core/runtime/Codepage.h"
#include "platform/core/runtime/PathCase.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace installer {
namespace {

// The RT_VERSION resource type, the id of the VS_VERSIONINFO entry under it, and the signature
// that opens a VS_FIXEDFILEINFO.
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kVsVersionInfoId = 1;
constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
// wLength of the root node is 16 bits: no version block is larger.
constexpr std::size_t kMaxBlock = 0xFFFF;
// Bounds ParseNode's recursion so that deeply self-nested nodes cannot exhaust the stack; a node
// deeper than this fails, and its parent's loop stops at it.
constexpr int kMaxDepth = 8;

// Random access to the bytes of a file or an image; false when out of range.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    virtual bool ReadAt(std::uint64_t offset, std::size_t count, std::uint8_t* out) const = 0;

    // Little-endian assembly; on a failed read the result is false and v is left untouched.
    bool U16(std::uint64_t offset, std::uint16_t& v) const {
        std::uint8_t b[2];
        if (!ReadAt(offset, 2, b)) return false;
        v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool U32(std::uint64_t offset, std::uint32_t& v) const {
        std::uint8_t b[4];
        if (!ReadAt(offset, 4, b)) return false;
        v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        return true;
    }
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, std::size_t count, std::uint8_t* out) const override {
        // Written as count > size - offset so that offset + count cannot overflow: with size 10,
        // offset 8 and count 4, 4 > 2 refuses. The count test keeps memcpy from being called for
        // an empty read.
        if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
        if (count) std::memcpy(out, bytes_.data() + offset, count);
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

class HostFileSource : public ByteSource {
public:
    explicit HostFileSource(platform::HostFile& file) : file_(file) {}
    std::uint64_t Size() const override {
        // A negative size from the file layer reads as 0, so every later range check against Size
        // fails.
        const std::int64_t size = file_.Size();
        return size > 0 ? static_cast<std::uint64_t>(size) : 0;
    }
    bool ReadAt(std::uint64_t offset, std::size_t count, std::uint8_t* out) const override {
        // Every read seeks first, because the file's position is shared state that ReadAt moves
        // even though ReadAt is const.
        return file_.Seek(static_cast<std::int64_t>(offset)) && file_.ReadExact(out, count);
    }

private:
    platform::HostFile& file_;
};

// Only the four fields RvaToOffset needs, taken from each 40-byte section header at offsets 8, 12,
// 16 and 20.
struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawPointer = 0;
};

// File offset of a relative virtual address, through the section table.
std::optional<std::uint64_t> RvaToOffset(const std::vector<Section>& sections, std::uint32_t rva) {
    for (const auto& s : sections) {
        // The larger of the two sizes claims an RVA for this section even past its raw data, so
        // such an RVA is refused rather than matched against a later section. Example: address
        // 0x1000, virtual size 0x2000, raw size 0x800, rva 0x1900 gives delta 0x900 ≥ 0x800, so
        // nullopt.
        const std::uint64_t extent = std::max(s.virtualSize, s.rawSize);
        if (rva >= s.virtualAddress && rva - s.virtualAddress < extent) {
            const std::uint64_t delta = rva - s.virtualAddress;
            if (delta >= s.rawSize) return std::nullopt;  // not backed by file data
            return static_cast<std::uint64_t>(s.rawPointer) + delta;
        }
    }
    return std::nullopt;
}

// The high bit of offset marks a subdirectory and the high bit of nameOrId a string name instead
// of a numeric id. Target strips the flag, leaving an offset relative to the resource base.
struct DirEntry {
    std::uint32_t nameOrId = 0;
    std::uint32_t offset = 0;
    bool IsDirectory() const { return (offset & 0x80000000u) != 0; }
    bool IsNamed() const { return (nameOrId & 0x80000000u) != 0; }
    std::uint32_t Target() const { return offset & 0x7FFFFFFFu; }
};

// Entries of one resource directory at dirOffset (relative to the resource base).
std::optional<std::vector<DirEntry>> ReadDirectory(const ByteSource& src, std::uint64_t base, std::uint64_t limit,
                                                   std::uint32_t dirOffset) {
    // The header is 16 bytes, with named and id counts at 12 and 14, followed by 8-byte entries.
    // Both checks subtract instead of add, so nothing overflows. Example: limit 0x40, dirOffset
    // 0x30 leaves exactly the header, so any nonzero count is refused.
    if (dirOffset > limit || limit - dirOffset < 16) return std::nullopt;
    std::uint16_t named = 0, ids = 0;
    if (!src.U16(base + dirOffset + 12, named) || !src.U16(base + dirOffset + 14, ids)) return std::nullopt;
    const std::uint64_t count = static_cast<std::uint64_t>(named) + ids;
    if (count * 8 > limit - dirOffset - 16) return std::nullopt;
    std::vector<DirEntry> entries(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = base + dirOffset + 16 + i * 8;
        if (!src.U32(at, entries[i].nameOrId) || !src.U32(at + 4, entries[i].offset)) return std::nullopt;
    }
    return entries;
}

// The entry with the wanted id, else the first one; never a named entry when an id is found.
const DirEntry* Pick(const std::vector<DirEntry>& entries, std::optional<std::uint32_t> id) {
    if (id)
        for (const auto& e : entries)
            if (!e.IsNamed() && e.nameOrId == *id) return &e;
    return entries.empty() ? nullptr : &entries.front();
}

std::optional<std::vector<std::uint8_t>> ReadFromSource(const ByteSource& src) {
    std::uint16_t mz = 0;
    // 0x5A4D is "MZ" read little-endian; the offset of the PE signature sits at 0x3C.
    if (!src.U16(0, mz) || mz != 0x5A4D) return std::nullopt;
    std::uint32_t peOffset = 0;
    if (!src.U32(0x3C, peOffset)) return std::nullopt;
    std::uint8_t sig[4];
    if (!src.ReadAt(peOffset, 4, sig) || std::memcmp(sig, "PE\0\0", 4) != 0) return std::nullopt;
    // The COFF header follows the 4-byte signature, holding NumberOfSections at +2 and
    // SizeOfOptionalHeader at +16; the optional header starts 20 bytes later.
    const std::uint64_t coff = static_cast<std::uint64_t>(peOffset) + 4;
    std::uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
    if (!src.U16(coff + 2, sectionCount) || !src.U16(coff + 16, optionalSize)) return std::nullopt;
    const std::uint64_t opt = coff + 20;
    if (!src.U16(opt, magic)) return std::nullopt;
    std::uint64_t countField = 0, dirsField = 0;
    // 0x10B is PE32 and 0x20B is PE32+; their different field widths move NumberOfRvaAndSizes and
    // the data directory array.
    if (magic == 0x10B) {
        countField = 92;
        dirsField = 96;
    } else if (magic == 0x20B) {
        countField = 108;
        dirsField = 112;
    } else {
        return std::nullopt;
    }
    std::uint32_t dirCount = 0;
    // The resource directory is entry 2, 16 bytes into the array, so fewer than three entries, or
    // an optional header too short to hold them, means there are no resources.
    if (optionalSize < countField + 4 || !src.U32(opt + countField, dirCount) || dirCount < 3) return std::nullopt;
    if (optionalSize < dirsField + 3 * 8) return std::nullopt;
    std::uint32_t rsrcRva = 0, rsrcSize = 0;
    if (!src.U32(opt + dirsField + 16, rsrcRva) || !src.U32(opt + dirsField + 20, rsrcSize) || rsrcRva == 0)
        return std::nullopt;

    std::vector<Section> sections;
    // The section table starts after the optional header's declared size, not after the size the
    // magic implies.
    const std::uint64_t table = opt + optionalSize;
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        Section s;
        const std::uint64_t at = table + static_cast<std::uint64_t>(i) * 40;
        if (!src.U32(at + 8, s.virtualSize) || !src.U32(at + 12, s.virtualAddress) || !src.U32(at + 16, s.rawSize) ||
            !src.U32(at + 20, s.rawPointer))
            return std::nullopt;
        sections.push_back(s);
    }
    // The resource directory's file offset, to which every directory offset and data entry offset
    // below is added.
    const auto base = RvaToOffset(sections, rsrcRva);
    if (!base) return std::nullopt;
    // Directory offsets may not leave the resource data in the file.
    const std::uint64_t limit = std::min<std::uint64_t>(std::max<std::uint32_t>(rsrcSize, 16), src.Size() - *base);

    // Three levels: type, name, language.
    auto types = ReadDirectory(src, *base, limit, 0);
    if (!types) return std::nullopt;
    const DirEntry* type = nullptr;
    // Named types are skipped; if RT_VERSION is listed twice, the last one wins.
    for (const auto& e : *types)
        if (!e.IsNamed() && e.nameOrId == kRtVersion) type = &e;
    if (!type || !type->IsDirectory()) return std::nullopt;
    auto names = ReadDirectory(src, *base, limit, type->Target());
    if (!names) return std::nullopt;
    // The name level prefers id 1, else takes the first entry. The language level always takes the
    // first entry, whatever its language.
    const DirEntry* name = Pick(*names, kVsVersionInfoId);
    if (!name || !name->IsDirectory()) return std::nullopt;
    auto languages = ReadDirectory(src, *base, limit, name->Target());
    if (!languages) return std::nullopt;
    const DirEntry* language = Pick(*languages, std::nullopt);
    // The language entry must be a leaf: a 16-byte data entry holding an RVA and a size, which are
    // read below.
    if (!language || language->IsDirectory()) return std::nullopt;
    const std::uint32_t dataEntry = language->Target();
    if (dataEntry > limit || limit - dataEntry < 16) return std::nullopt;
    std::uint32_t dataRva = 0, dataSize = 0;
    if (!src.U32(*base + dataEntry, dataRva) || !src.U32(*base + dataEntry + 4, dataSize)) return std::nullopt;
    const auto dataOffset = RvaToOffset(sections, dataRva);
    // The data RVA goes through the section table again rather than being relative to the resource
    // base. Fewer than 6 bytes cannot hold a node header.
    if (!dataOffset || dataSize < 6) return std::nullopt;
    if (*dataOffset >= src.Size()) return std::nullopt;
    const std::uint64_t available = src.Size() - *dataOffset;
    // Clipped to the 16-bit block limit and to what the file still holds: a declared 0x20000 with
    // 0x500 bytes left after the offset reads 0x500.
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>({dataSize, kMaxBlock, available}));
    if (size < 6) return std::nullopt;
    std::vector<std::uint8_t> block(size);
    if (!src.ReadAt(*dataOffset, size, block.data())) return std::nullopt;
    return block;
}

std::uint16_t Word(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
std::size_t Align4(std::size_t v) { return (v + 3) & ~static_cast<std::size_t>(3); }

// UTF-16LE up to the first NUL or the end, as UTF-8; lone surrogates become U+FFFD.
// Sets consumed to the bytes read including the NUL.
std::string Utf16ToUtf8(std::span<const std::uint8_t> b, std::size_t& consumed) {
    std::string out;
    std::size_t i = 0;
    // A trailing odd byte is ignored.
    while (i + 1 < b.size()) {
        std::uint32_t u = Word(b, i);
        i += 2;
        if (u == 0) {
            consumed = i;
            return out;
        }
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < b.size()) {
            const std::uint32_t lo = Word(b, i);
            if (lo >= 0xDC00 && lo < 0xE000) {
                i += 2;
                platform::AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                continue;
            }
        }
        if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;
        platform::AppendUtf8(out, u);
    }
    // With no NUL the whole span counts as consumed, so ParseNode's position lands at the node's
    // end.
    consumed = b.size();
    return out;
}

// One node of the VS_VERSIONINFO tree at `at`, confined to [at, end).
std::optional<VersionBlock::Node> ParseNode(std::span<const std::uint8_t> b, std::size_t at, std::size_t end,
                                            int depth) {
    // The header is three 16-bit words (wLength, wValueLength, wType), and the key starts at
    // offset 6.
    if (depth > kMaxDepth || at + 6 > end) return std::nullopt;
    const std::size_t length = Word(b, at);
    const std::size_t valueLength = Word(b, at + 2);
    VersionBlock::Node node;
    node.type = Word(b, at + 4);
    // The length must cover the header and stay inside the parent. Refusing lengths below 6 also
    // guarantees the child loop always advances.
    if (length < 6 || length > end - at) return std::nullopt;
    const std::size_t nodeEnd = at + length;
    std::size_t consumed = 0;
    node.key = Utf16ToUtf8(b.subspan(at + 6, nodeEnd - (at + 6)), consumed);
    // The key's NUL is followed by padding to a 4-byte boundary, counted from the start of the
    // block.
    std::size_t pos = Align4(at + 6 + consumed);
    // Text values count 16-bit characters, binary values count bytes.
    const std::size_t valueBytes = node.type == 1 ? valueLength * 2 : valueLength;
    if (pos < nodeEnd && valueBytes) {
        const std::size_t n = std::min(valueBytes, nodeEnd - pos);
        // A text runs to its NUL even where the stored length is short.
        const std::size_t kept = node.type == 1 ? nodeEnd - pos : n;
        // For text the stored bytes may run past the string to the node's end; Text stops at the
        // first NUL.
        node.value.assign(b.begin() + pos, b.begin() + pos + kept);
        pos = Align4(pos + n);
    }
    // The children follow the value. A child that fails to parse ends the list, keeping the
    // children already read.
    while (pos + 6 <= nodeEnd) {
        auto child = ParseNode(b, pos, nodeEnd, depth + 1);
        if (!child) break;
        const std::size_t childLength = Word(b, pos);
        node.children.push_back(std::move(*child));
        // Advances by the child's own length, which ParseNode has checked fits in nodeEnd, then
        // re-aligns.
        pos = Align4(pos + childLength);
    }
    return node;
}

// Windows compares the keys of a version block without regard to case.
bool SameKey(const std::string& a, const std::string& b) {
    return platform::SameNameIgnoringCase(a, b);
}

}  // namespace

std::optional<VersionBlock> VersionBlock::Parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 6) return std::nullopt;
    // The root is confined both to the given bytes and to the largest length its 16-bit wLength
    // can state.
    auto root = ParseNode(bytes, 0, std::min(bytes.size(), kMaxBlock), 0);
    if (!root) return std::nullopt;
    VersionBlock block;
    block.root_ = std::move(*root);
    return block;
}

// A path such as "\StringFileInfo\040904E4\CompanyName" is matched one segment at a time, ignoring
// case. Leading or repeated backslashes are skipped, so an empty path or "\" returns the root. The
// first matching child wins.
const VersionBlock::Node* VersionBlock::Find(const std::string& path) const {
    const Node* node = &root_;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '\\') {
            ++i;
            continue;
        }
        const std::size_t next = path.find('\\', i);
        const std::string part = path.substr(i, next == std::string::npos ? std::string::npos : next - i);
        const Node* found = nullptr;
        for (const auto& child : node->children)
            if (SameKey(child.key, part)) {
                found = &child;
                break;
            }
        if (!found) return nullptr;
        node = found;
        i = next == std::string::npos ? path.size() : next;
    }
    return node;
}

std::optional<FixedFileInfo> VersionBlock::Fixed() const {
    const auto& v = root_.value;
    // VS_FIXEDFILEINFO is 13 DWORDs, 52 bytes, stored as the root's value and accepted only when
    // its first DWORD is the signature.
    if (v.size() < 52) return std::nullopt;
    std::uint32_t f[13];
    for (int i = 0; i < 13; ++i)
        f[i] = static_cast<std::uint32_t>(v[i * 4]) | (static_cast<std::uint32_t>(v[i * 4 + 1]) << 8) |
               (static_cast<std::uint32_t>(v[i * 4 + 2]) << 16) | (static_cast<std::uint32_t>(v[i * 4 + 3]) << 24);
    if (f[0] != kFixedSignature) return std::nullopt;
    return FixedFileInfo{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12]};
}

std::optional<std::vector<std::uint8_t>> VersionBlock::Value(const std::string& path) const {
    const Node* node = Find(path);
    if (!node) return std::nullopt;
    return node->value;
}

std::optional<std::string> VersionBlock::Text(const std::string& path) const {
    const Node* node = Find(path);
    // The root's value is the binary fixed info, so it is never decoded as text.
    if (!node || node == &root_) return std::nullopt;
    std::size_t consumed = 0;
    return Utf16ToUtf8(node->value, consumed);
}

std::optional<std::vector<std::uint8_t>> ReadPeVersionBlock(std::span<const std::uint8_t> image) {
    return ReadFromSource(MemorySource(image));
}

std::optional<std::vector<std::uint8_t>> ReadPeVersionBlockFromFile(const std::filesystem::path& hostPath) {
    // Opened as the host file layer opens: a pipe or a device is refused
    // at once instead of waiting for a writer that may never come.
    platform::HostFile file;
    // A file that cannot be opened has no version block.
    if (!file.Open(hostPath, platform::HostFile::Mode::Read)) return std::nullopt;
    return ReadFromSource(HostFileSource(file));
}

std::optional<VersionBlock> ReadVersionBlock(platform::HostFile& file) {
    auto bytes = ReadFromSource(HostFileSource(file));
    if (!bytes) return std::nullopt;
    return VersionBlock::Parse(*bytes);
}

std::optional<VersionBlock> ReadVersionBlock(const std::filesystem::path& hostPath) {
    auto bytes = ReadPeVersionBlockFromFile(hostPath);
    if (!bytes) return std::nullopt;
    return VersionBlock::Parse(*bytes);
}

}  // namespace installer
