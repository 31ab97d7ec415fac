/*
 * Reads BMP and JPEG pictures from a file or from bytes, and builds the monochrome masks they are
 * drawn through. Each load reads the bytes and tells the kind from them. It then decodes the
 * picture, which is refused from its header when its decode would hold more pixels than the
 * caller's budget allows: BMP goes through CompleteBmp and Qt's reader and is then capped in size,
 * JPEG goes through the platform decoder. Only after a successful decode is the header's pixel
 * count reported. A mask is built from the decoded colours before RealizeToPalette maps them to
 * the viewer palette.
 */
#include "htmlview/images/ImageLoader.h"

#include "htmlview/images/BmpData.h"
#include "htmlview/images/ViewerPalette.h"
#include "platform/core/imaging/Jpeg.h"
#include "platform/core/runtime/Text.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace htmlview {

namespace {
using platform::kMaxDecodedSide;
// A reader may allocate this many pixels before the result is scaled down.
constexpr long long kMaxReadPixels = 16LL * 1024 * 1024;

QImage capped(QImage img) {
    // Both sides are fitted within kMaxDecodedSide, keeping the aspect: 4096 x 8 becomes 2048 x 4.
    if (img.width() > kMaxDecodedSide || img.height() > kMaxDecodedSide)
        img = img.scaled(kMaxDecodedSide, kMaxDecodedSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    return img;
}

// A BMP through Qt's reader, refused from its header when it claims more
// than the reader may allocate or than MaxPixels: the reader holds it whole
// before it is capped.
QImage readBmp(std::string_view bytes, long long maxPixels) {
    TBmpHeader header;
    if (!ReadBmpHeader(bytes, header)) return {};
    const long long pixels = static_cast<long long>(header.Width) * header.Height;
    // Checked before CompleteBmp allocates padded or expanded rows. 4000 x 4000 fits within
    // 16,777,216, but 4200 x 4100 (17,220,000) does not, however few bytes the file holds.
    if (pixels > kMaxReadPixels || pixels > maxPixels) return {};
    const std::string whole = CompleteBmp(bytes, header);
    if (whole.empty()) return {};
    // fromRawData does not copy, so `whole` must outlive the buffer and the reader.
    QByteArray data = QByteArray::fromRawData(whole.data(), static_cast<qsizetype>(whole.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    QImage img;
    if (!reader.read(&img)) return {};
    return capped(img);
}

QImage decodeJpeg(std::string_view bytes, long long maxPixels, platform::TJpegWork* work) {
    std::string error;
    // Deep displays take 24 bits; 8-bit ones the palette (greys decode as such first).
    return RealizeToPalette(platform::DecodeJpeg(bytes.data(), bytes.size(), error, 0, 0, DisplayBits() <= 8,
                                                 maxPixels, nullptr, work));
}

// What decoding the bytes holds at once, from the header (0 when unreadable).
long long decodeSize(std::string_view bytes, TImageKind kind) {
    if (kind == ikBmp) {
        TBmpHeader header;
        return ReadBmpHeader(bytes, header) ? static_cast<long long>(header.Width) * header.Height : 0;
    }
    platform::TJpegHeader header;
    std::string error;
    // For a JPEG the count is the size the decoder works at, from JpegDecodePixels: a 24 x 16
    // picture counts 384.
    return platform::ReadJpegHeader(bytes.data(), bytes.size(), header, error) ? platform::JpegDecodePixels(header)
                                                                               : 0;
}

// BMP and JPEG only; DecodePixels as in the header.
QImage decodeBitmap(std::string_view bytes, long long maxPixels, long long* decodePixels, platform::TJpegWork* work) {
    const TImageKind kind = GetImageType(bytes);
    QImage img;
    if (kind == ikBmp) img = readBmp(bytes, maxPixels);
    else if (kind == ikJpeg) img = decodeJpeg(bytes, maxPixels, work);
    // A picture that failed reports 0; the header is read a second time only for one that loaded.
    if (decodePixels) *decodePixels = img.isNull() ? 0 : decodeSize(bytes, kind);
    return img;
}

// Packs into TColor's 0x00BBGGRR order: qRgb(0, 160, 0) gives 0x00A000.
TColor colourOf(QRgb p) { return static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16)); }

std::string lowerExtension(const std::string& fileName) {
    const auto dot = fileName.find_last_of('.');
    // A dot before the last path separator belongs to a directory, so "dir.v2/pic" has no
    // extension. At most 10 characters are kept and lowered, so ".GIF" matches ".gif".
    if (dot == std::string::npos || fileName.find_first_of("/\\", dot) != std::string::npos) return {};
    return platform::AsciiLower(fileName.substr(dot, 10));
}

bool readPictureFile(const std::string& fileName, std::string& bytes) {
    std::string error;  // the caller shows the broken picture whatever the reason
    return ReadPictureFile(fileName, bytes, error);
}
}  // namespace

QImage LoadImageFromFile(const std::string& fileName, bool realize, long long maxPixels) {
    std::string bytes;
    if (!readPictureFile(fileName, bytes)) return {};
    QImage img = decodeBitmap(bytes, maxPixels, nullptr, nullptr);
    return realize ? RealizeToPalette(img) : img;
}

QImage LoadRealizedImage(const std::string& fileName) { return LoadImageFromFile(fileName, true); }

QImage LoadImageWithMask(const std::string& fileName, TImageTransp& transpKind, QImage& mask, long long maxPixels,
                         long long* decodePixels, platform::TJpegWork* work) {
    mask = QImage();
    if (decodePixels) *decodePixels = 0;
    std::string bytes;
    if (!readPictureFile(fileName, bytes)) return {};
    const std::string ext = lowerExtension(fileName);
    TColor colour = 0;
    // Only the extension decides which transparency reader is tried, and TranspKind stays as
    // passed when no colour is declared. decodeBitmap decodes only BMP and JPEG bytes, so a real
    // GIF or PNG gives no picture, but the kind found is still passed back.
    if (ext == ".gif" && GifTransparentColor(bytes, colour)) transpKind = itGif;
    else if (ext == ".png" && PngTransparentColor(bytes, colour)) transpKind = itPng;
    QImage img = decodeBitmap(bytes, maxPixels, decodePixels, work);
    if (transpKind == itNone || img.isNull()) return RealizeToPalette(img);
    // itGif and itPng key on the declared colour, and itLowerLeft on the lower-left pixel. The
    // mask is made before RealizeToPalette, whose mapping can move a pixel's colour off the key.
    mask = MakeMask(img, transpKind != itLowerLeft, colour);
    // A mask that cannot be allocated gives no picture rather than one drawn without its
    // transparency.
    if (mask.isNull()) return {};
    return RealizeToPalette(img);
}

QImage LoadImageFromStream(std::string_view bytes, TImageTransp& transpKind, QImage& mask, long long maxPixels,
                           long long* decodePixels, platform::TJpegWork* work) {
    mask = QImage();
    if (decodePixels) *decodePixels = 0;
    if (bytes.size() < 20) return {};
    const TImageKind kind = GetImageType(bytes);
    if (kind != ikBmp && kind != ikJpeg) return {};
    // A JPEG has no transparent colour, so any kind asked for is cleared. For a BMP, only
    // itLowerLeft builds a mask here.
    if (kind == ikJpeg) transpKind = itNone;
    QImage img = decodeBitmap(bytes, maxPixels, decodePixels, work);
    if (img.isNull()) return {};
    if (transpKind == itLowerLeft) mask = MakeMask(img, false, 0);
    return RealizeToPalette(img);
}

QImage MakeMask(const QImage& picture, bool useColour, TColor colour) {
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0) return {};
    // Converting to RGB32 lets every source format be read as QRgb scanlines and compared by
    // colour, with Colour's top byte dropped.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const TColor key = useColour ? (colour & 0xFFFFFF) : colourOf(rgb.pixel(0, rgb.height() - 1));
    QImage mask(rgb.size(), QImage::Format_Mono);
    if (mask.isNull()) return {};
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) mask.setPixel(x, y, colourOf(line[x]) == key ? 1 : 0);
    }
    return mask;
}

QImage ApplyMask(const QImage& picture, const QImage& mask) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    if (mask.isNull()) return out;
    // Only the overlap of picture and mask is touched. Without a mask, the picture comes back
    // fully opaque in ARGB32.
    const int w = std::min(out.width(), mask.width()), h = std::min(out.height(), mask.height());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            if (mask.pixelIndex(x, y) == 1) line[x] = 0;
    }
    return out;
}

}  // namespace htmlview
