/*
 * Keeps up to four decoded pictures, keyed by their exact bytes and most recently used first, and
 * decodes misses with DecodePicture charged to the round's work.
 */
#include "app/data/DecodedPictures.h"

#include "app/data/Jpeg.h"

#include <algorithm>

namespace vorel {

QImage DecodedPictures::Decode(const std::string& bytes) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.bytes == bytes; });
    if (it != entries_.end()) {
        // rotate moves the hit to the front and keeps the others in their order.
        std::rotate(entries_.begin(), it, it + 1);
        return entries_.front().picture;
    }
    const int refusals = work_.Refusals();
    QImage picture = DecodePicture(bytes, &work_);  // raises before anything is kept
    // A decode that the round's work refused is returned but not kept, so a later round decodes it
    // again.
    if (work_.Refusals() != refusals) return picture;  // none for now, not for good
    if (entries_.size() == kKept) entries_.pop_back();
    entries_.insert(entries_.begin(), Entry{bytes, picture});
    return picture;
}

}  // namespace vorel
