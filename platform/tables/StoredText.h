#pragma once
// Text values of tables as the program shows them, and the bytes that store
// an edit of one back. Other programs may have written a value: bytes that
// are not valid UTF-8 are Windows-1252 (the rule for legacy text), read as
// Windows reads them, the five bytes the code page leaves undefined as the
// C1 controls of the same number; line ends may be CR LF, LF or CR. What
// the user sees has every line end as "\n"; what the user did not touch is
// stored back byte for byte, also when the value is rewritten as UTF-8.
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Stored bytes as shown: UTF-8, every line end (CR LF, CR, LF) as "\n".
std::string ShownText(const std::string& bytes);

class StoredText {
public:
    StoredText() : StoredText(std::string()) {}  // no value yet: an edit is written as UTF-8
    explicit StoredText(std::string bytes);

    const std::string& Bytes() const { return bytes_; }
    const std::string& Shown() const { return shown_; }

    // The bytes that store `edit`, an edit of Shown() (UTF-8, "\n" line
    // ends). The text before and after what the user changed keeps its
    // stored bytes; what the user typed is written in the value's encoding
    // with the value's own line end. A Windows-1252 value whose edit holds a
    // character that code page lacks is written whole as UTF-8 (its line
    // ends still as stored, its undefined bytes as their C1 controls).
    std::string Stored(const std::string& edit) const;

private:
    std::string bytes_, shown_;
    bool legacy_ = false;         // Windows-1252, not UTF-8
    std::string lineEnd_ = "\n";  // the value's first line end, as stored
    // at_[i]: where in bytes_ the character starting at shown_[i] starts;
    // at_[shown_.size()] == bytes_.size().
    std::vector<std::size_t> at_;
};

}  // namespace platform
