#pragma once
// The bytes the RTF reader scans: all in memory, or piece by piece from a
// source, keeping only what the token being scanned still needs (a long
// file is never held whole).
#include <algorithm>
#include <string>
#include <string_view>

#include "app/rtf/Rtf.h"

namespace rtf {

class RtfInput {
public:
    explicit RtfInput(std::string_view all) : data_(all) {}
    explicit RtfInput(const ByteSource& source) : source_(&source) {}

    // Whether there is a byte `ahead` bytes past the position.
    bool Has(size_t ahead = 0) { return pos_ + ahead < data_.size() || Fill(ahead + 1); }
    // That byte; only after Has(ahead).
    char At(size_t ahead = 0) const { return data_[pos_ + ahead]; }
    // The byte at the position, moving past it; only after Has().
    char Next() { return data_[pos_++]; }
    // Moves past bytes Has() saw.
    void Advance(size_t n) { pos_ += n; }
    // Moves past n bytes, or as many as are left.
    void Skip(size_t n) {
        while (n > 0 && Has()) {
            const size_t take = std::min(n, data_.size() - pos_);
            pos_ += take;
            n -= take;
        }
    }

private:
    static constexpr size_t kPiece = 64 * 1024;

    // Keeps the bytes not yet scanned and reads on until `need` of them are there.
    bool Fill(size_t need) {
        if (!source_) return pos_ + need <= data_.size();
        buffer_.erase(0, pos_);
        pos_ = 0;
        while (buffer_.size() < need && !ended_) {
            const size_t had = buffer_.size();
            buffer_.resize(had + kPiece);
            const size_t got = std::min((*source_)(buffer_.data() + had, kPiece), kPiece);
            buffer_.resize(had + got);
            ended_ = got == 0;
        }
        data_ = buffer_;
        return need <= data_.size();
    }

    std::string_view data_;
    size_t pos_ = 0;
    const ByteSource* source_ = nullptr;
    std::string buffer_;
    bool ended_ = false;
};

}  // namespace rtf
