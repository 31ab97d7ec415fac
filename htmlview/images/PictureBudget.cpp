/*
 * Charges pixel counts against one document's limit, and charges each cache key only once. A
 * picture's size is the larger of its bitmap and its decode, plus any animation's pixels.
 */
#include "htmlview/images/PictureBudget.h"

#include <algorithm>
#include <cassert>

namespace htmlview {

bool TPictureBudget::Take(long long pixels) {
    assert(pixels >= 0);
    if (pixels > Left()) return false;
    used_ += pixels;
    assert(used_ <= limit_);
    return true;
}

bool TPictureBudget::TakeOnce(const std::string& key, long long pixels) {
    // A key already charged costs nothing again, even after what is left has run out.
    if (Holds(key)) return true;
    if (!Take(pixels)) return false;
    charged_.insert(key);
    return true;
}

long long PicturePixels(const TPicture& picture) {
    // A 2048 x 1 bitmap read whole at 8192 x 4 counts 32,768 pixels, not 2,048.
    long long pixels =
        std::max(static_cast<long long>(picture.Bitmap.width()) * picture.Bitmap.height(), picture.DecodePixels);
    if (picture.Animation) pixels += picture.Animation->PixelCount();
    return pixels;
}

}  // namespace htmlview
