#pragma once
// JPEG decoding through libjpeg. Decoded pictures are capped: a header may
// claim 65535 x 65535 pixels in a few bytes, so no side of a result exceeds
// kMaxDecodedSide; bigger pictures are decoded scaled down by libjpeg (1/2,
// 1/4 or 1/8), and one still too big at 1/8 is refused. A picture stored in
// several scans (progressive) holds every coefficient of its full size while
// it is decoded, whatever the scale, and each scan passes over them again:
// such a picture is refused from its header when its coefficients would take
// more than kMaxCoefficientBytes, and its decoding ends at the scan after
// kMaxJpegScans, or earlier at the scan that takes the passes over its
// coefficients past kMaxJpegScanBytes (Huffman and arithmetic scans alike:
// an empty scan costs a full pass). Every size bound is decided from the
// header before any pixel memory is taken. A caller decoding many pictures
// for one showing (a page, a window) gives them one TJpegWork, so that
// pictures each under the caps cannot add up to minutes. Bad data never
// ends the program: libjpeg's errors come back as a message.
#include <QImage>
#include <cstddef>
#include <limits>
#include <string>

namespace platform {

constexpr int kMaxDecodedSide = 2048;
// What one picture may hold decoded where the caller has no budget of its
// own: as much as one page of the viewer holds in all.
constexpr long long kMaxPicturePixels = 32LL * 1024 * 1024;
// About 32 million full-size pixels of a colour picture.
constexpr long long kMaxCoefficientBytes = 128LL * 1024 * 1024;
// Ordinary progressive pictures have about ten scans.
constexpr int kMaxJpegScans = 100;
// The coefficient bytes all scans together may pass over: twelve scans of
// the biggest picture allowed, many more of a small one.
constexpr long long kMaxJpegScanBytes = 12 * kMaxCoefficientBytes;

// The decoding work of the pictures of one showing: the coefficient bytes
// their decodes pass over (a picture in one scan passes over its own once,
// one in several scans once a scan, the scan a decode ends in counting
// whole). Two pictures at the scan cap.
constexpr long long kMaxJpegShowingWork = 2 * kMaxJpegScanBytes;

// What the decodes of one showing have passed over. Every decode given it is
// charged its passes, refused and damaged ones included; one whose single
// pass does not fit what is left is refused from its header, and one that
// would pass it ends at that scan.
class TJpegWork {
public:
    explicit TJpegWork(long long limit = kMaxJpegShowingWork) : limit_(limit) {}
    long long Limit() const { return limit_; }
    long long Used() const { return used_; }
    long long Left() const { return used_ >= limit_ ? 0 : limit_ - used_; }
    void Charge(long long bytes) { used_ += bytes; }
    // Decodes refused for want of what is left (not by a bound of their own).
    int Refusals() const { return refusals_; }
    void CountRefusal() { ++refusals_; }
    // A new showing: nothing charged.
    void Reset() {
        used_ = 0;
        refusals_ = 0;
    }

private:
    long long limit_;
    long long used_ = 0;
    int refusals_ = 0;
};

struct TJpegHeader {
    int Width = 0, Height = 0;
    bool Greyscale = false;
    bool MultiScan = false;  // progressive, or components in scans of their own
    long long CoefficientBytes = 0;  // what a multi-scan decode holds besides the result
};

// The picture's own size from its header; false (with Error) when the data is no JPEG.
bool ReadJpegHeader(const void* data, std::size_t size, TJpegHeader& header, std::string& error);

// The picture as an opaque RGB32 image (Grayscale8 when Grey is asked and
// the picture is greyscale). With ShowWidth/ShowHeight > 0 it is decoded at
// the smallest libjpeg scale that still covers that size. With MaxPixels
// a picture whose decoded size would hold more pixels (or, stored in several
// scans, whose full size would) is refused before decoding. A null image
// with Error set on failure; OverBound, when given, tells a picture refused
// by one of the bounds above (or by Work) from data that is damaged or no
// JPEG. Work, when given, is charged and bounds the decode as its own says.
QImage DecodeJpeg(const void* data, std::size_t size, std::string& error, int showWidth = 0, int showHeight = 0,
                  bool grey = false, long long maxPixels = std::numeric_limits<long long>::max(),
                  bool* overBound = nullptr, TJpegWork* work = nullptr);

// The pixels a decode of the picture holds at once: its size at the scale
// libjpeg decodes it at (ShowW/ShowH as for DecodeJpeg), or its full size
// when it is stored in several scans. The full size when even 1/8 is too big.
long long JpegDecodePixels(const TJpegHeader& header, int showW = 0, int showH = 0);

// The scale denominator (1, 2, 4 or 8) for a picture of W x H shown at
// ShowW x ShowH (0: its own size), within the cap; 0 when even 1/8 is too big.
int JpegScaleFor(int w, int h, int showW, int showH);

}  // namespace platform
