/*
 * Decodes a stored JPEG under the viewer's pixel cap, and raises EJPEG for empty or undecodable
 * bytes.
 */
#include "app/data/Jpeg.h"

#include "platform/core/imaging/Jpeg.h"

namespace vorel {

QImage DecodePicture(const std::string& bytes, platform::TJpegWork* work) {
    if (bytes.empty()) throw EJPEG("JPEG error: the picture is empty");
    std::string error;
    bool overBound = false;
    QImage image = platform::DecodeJpeg(bytes.data(), bytes.size(), error, 0, 0, false, platform::kMaxPicturePixels,
                                        &overBound, work);
    // A null image with overBound set was refused by the bounds, not by bad data, so it is
    // returned as none.
    if (image.isNull() && !overBound) throw EJPEG("JPEG error: " + error);
    return image;
}

}  // namespace vorel
