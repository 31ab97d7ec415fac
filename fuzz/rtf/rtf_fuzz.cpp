// libFuzzer target for the RTF reader: any bytes as a rich-text file, read
// whole and piece by piece (the same document either way) and, when they
// read, written and read again. Every outcome must be a document or a clean
// RtfError; the sanitizers catch the rest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/rtf/Rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const rtf::Document doc = rtf::Read(bytes);
        size_t at = 0, piece = 0;
        const rtf::ByteSource pieces = [&](char* buffer, size_t room) {
            const size_t n = std::min({room, bytes.size() - at, 1 + ++piece % 5});
            std::copy_n(bytes.data() + at, n, buffer);
            at += n;
            return n;
        };
        rtf::Document streamed;
        rtf::Read(pieces, [&](rtf::Paragraph&& p) { streamed.paragraphs.push_back(std::move(p)); });
        if (streamed.PlainText() != doc.PlainText()) __builtin_trap();
        const rtf::Document again = rtf::Read(rtf::Write(doc));
        if (again.PlainText().size() > doc.PlainText().size() * 4 + 16) __builtin_trap();
    } catch (const rtf::RtfError&) {
        // Rejecting bad input is the reader's job; only crashes count here.
    }
    return 0;
}
