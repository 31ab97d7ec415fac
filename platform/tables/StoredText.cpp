#include "platform/tables/StoredText.h"

#include "platform/core/runtime/Codepage.h"

#include <algorithm>
#include <cassert>

namespace platform {

namespace {
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string WithLineEnds(const std::string& text, const std::string& lineEnd) {
    if (lineEnd == "\n") return text;
    std::string out;
    for (char c : text) c == '\n' ? out += lineEnd : out += c;
    return out;
}
}  // namespace

std::string ShownText(const std::string& bytes) {
    // Most values, UTF-8 with LF line ends if any, show as they are stored (grids ask for every cell).
    if (bytes.find('\r') == std::string::npos && IsValidUtf8(bytes)) return bytes;
    return StoredText(bytes).Shown();
}

StoredText::StoredText(std::string bytes) : bytes_(std::move(bytes)), legacy_(!IsValidUtf8(bytes_)) {
    shown_.reserve(bytes_.size());
    at_.reserve(bytes_.size() + 1);
    bool lineEndSeen = false;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        const char c = bytes_[i];
        std::string piece(1, c);
        if (c == '\r' || c == '\n') {
            const bool crlf = c == '\r' && i + 1 < bytes_.size() && bytes_[i + 1] == '\n';
            if (!lineEndSeen) lineEnd_ = crlf ? "\r\n" : std::string(1, c);
            lineEndSeen = true;
            piece = "\n";
            at_.push_back(i);
            shown_ += piece;
            if (crlf) ++i;
            continue;
        }
        if (legacy_ && static_cast<unsigned char>(c) >= 0x80) piece = Cp1252ToUtf8Exact(piece);
        // Every byte of a character maps to where the character starts.
        const std::size_t start = legacy_ || !Continuation(c) ? i : at_.back();
        for (std::size_t k = 0; k < piece.size(); ++k) at_.push_back(start);
        shown_ += piece;
    }
    at_.push_back(bytes_.size());
    assert(at_.size() == shown_.size() + 1);
}

// Stages: the longest common start and end of shown and edit, each ending
// on a whole character; the stored bytes of both kept; what lies between
// encoded as the value is.
std::string StoredText::Stored(const std::string& edit) const {
    if (edit == shown_) return bytes_;
    const std::size_t shortest = std::min(shown_.size(), edit.size());
    std::size_t head = 0;
    while (head < shortest && shown_[head] == edit[head]) ++head;
    auto midCharacter = [](const std::string& s, std::size_t at) { return at < s.size() && Continuation(s[at]); };
    while (head > 0 && (midCharacter(shown_, head) || midCharacter(edit, head))) --head;
    std::size_t tail = 0;
    while (tail < shortest - head && shown_[shown_.size() - 1 - tail] == edit[edit.size() - 1 - tail]) ++tail;
    while (tail > 0 && midCharacter(shown_, shown_.size() - tail)) --tail;

    const std::string typed = WithLineEnds(edit.substr(head, edit.size() - head - tail), lineEnd_);
    const std::string before = bytes_.substr(0, at_[head]);
    const std::string after = bytes_.substr(at_[shown_.size() - tail]);
    if (!legacy_) return before + typed + after;
    if (const auto legacyTyped = Utf8ToCp1252Exact(typed)) return before + *legacyTyped + after;
    return Cp1252ToUtf8Exact(before) + typed + Cp1252ToUtf8Exact(after);
}

}  // namespace platform
