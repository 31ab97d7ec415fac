#pragma once
// The last few pictures decoded, by their bytes: a search moving through
// records of the same package shows the same picture again without decoding
// it again. Bytes that differ in any way are decoded anew, so a picture
// edited under the same name is never shown stale.
#include "platform/core/imaging/Jpeg.h"

#include <QImage>

#include <cstddef>
#include <string>
#include <vector>

namespace vorel {

class DecodedPictures {
public:
    // The picture in bytes, as DecodePicture gives it (and raises for), its
    // decoding charged to the round's work. A picture past the bounds is kept
    // as none too: showing it again costs no second refusal; one the round
    // had no work left for is decoded again when asked for in a later round.
    QImage Decode(const std::string& bytes);
    // The pictures decoded from here on share a new round's work
    // (platform::TJpegWork): what one showing may take, refused pictures
    // included.
    void NewRound() { work_.Reset(); }

private:
    platform::TJpegWork work_;
    static constexpr std::size_t kKept = 4;  // each device's original and equivalent, a few packages
    struct Entry {
        std::string bytes;
        QImage picture;
    };
    std::vector<Entry> entries_;  // most recently used first
};

}  // namespace vorel
