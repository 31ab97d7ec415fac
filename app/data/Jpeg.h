#pragma once
// JPEG pictures of the pictures table, decoded with libjpeg. Bad data gives
// EJPEG with libjpeg's reason; libjpeg never ends the program.
#include "platform/core/imaging/Jpeg.h"
#include "platform/core/runtime/Exception.h"

#include <QImage>
#include <string>

namespace vorel {

class EJPEG : public platform::Exception {
public:
    explicit EJPEG(const std::string& message) : platform::Exception(message) {}
};

// The picture in bytes as an opaque RGB32 image, no side above
// platform::kMaxDecodedSide (bigger pictures come scaled down), decoded
// under the viewer's bounds: at most platform::kMaxPicturePixels, and the
// scan and work caps of platform::DecodeJpeg, charged to Work when given. A
// picture past them is a null image (shown as none); bytes that are no JPEG
// raise.
QImage DecodePicture(const std::string& bytes, platform::TJpegWork* work = nullptr);

}  // namespace vorel
