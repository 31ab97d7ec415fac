/*
 * Turns a GIF into bitmaps, composes an animation frame by frame, and draws it for the HTML
 * viewer. A parse goes parse → readFrames: the reader's frames are copied into TFrame objects, and
 * on a full load each frame is drawn into an RGB32 bitmap and a black composition surface is made.
 * Stepping is disposeFrame on the outgoing frame, then composeFrame on the incoming one, over that
 * shared surface and its mask. The mask uses 1 for "nothing opaque drawn here". CheckAnimation
 * drives the steps against a millisecond clock, and Draw paints the surface stretched into the
 * last rectangle it was given.
 */
#include "htmlview/gif/GifImage.h"

#include "htmlview/util/HtmlUtils.h"
#include "htmlview/images/ImageKinds.h"
#include "platform/core/hostio/HostFault.h"
#include "platform/core/imaging/Jpeg.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <new>

namespace htmlview {

static_assert(gif::kMaxSide == platform::kMaxDecodedSide, "every picture format has the same side cap");

namespace {

// The frame's pixels through its colour table into Img (frame size, RGB32);
// transparent pixels black.
void FillFrameBitmap(QImage& img, const gif::GifFrame& f, const gif::ColorTable& table) {
    // Precondition: the caller has already sized Img to the frame with bitmapOf.
    assert(img.width() == f.FrameWidth && img.height() == f.FrameHeight && img.format() == QImage::Format_RGB32);
    QRgb lut[256];
    // A 256-entry lookup built once, so each pixel costs one array load instead of three table
    // reads.
    for (int i = 0; i < 256; ++i) lut[i] = qRgb(table[3 * i], table[3 * i + 1], table[3 * i + 2]);
    for (int y = 0; y < f.FrameHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        const std::uint8_t* src = f.Pixels.data() + static_cast<std::size_t>(y) * f.FrameWidth;
        const std::uint8_t* m =
            f.Transparent ? f.TransparentMask.data() + static_cast<std::size_t>(y) * f.FrameWidth : nullptr;
        // The transparent mask decides, not the index: a masked pixel becomes black whatever
        // colour its index holds.
        for (int x = 0; x < f.FrameWidth; ++x) row[x] = (m && m[x]) ? qRgb(0, 0, 0) : lut[src[x]];
    }
}

// A bitmap of the wanted size, or null when memory ran out.
// A frame bitmap or the composition surface (RGB32); a null image when
// memory ran out.
QImage bitmapOf(int width, int height) {
    // Tests use this hook to stage an out-of-memory failure for a given allocation.
    if (platform::HostCallFails(platform::HostCall::BitmapAlloc)) return QImage();
    QImage img(width, height, QImage::Format_RGB32);
    // An allocation that fails inside QImage gives a null or differently sized image, so any
    // mismatch is reported as null too.
    if (img.width() != width || img.height() != height || img.format() != QImage::Format_RGB32) return QImage();
    return img;
}

}  // namespace

TGIFImage::TGIFImage() = default;

// Copies the frames and the settings but not the animation position, so the copy starts idle on
// frame 1.
TGIFImage::TGIFImage(const TGIFImage& source)
    : TAnimatedImage(),
      Animated(source.Animated),
      NoImage(source.NoImage),
      FrameCount(source.FrameCount),
      LoopCount(source.LoopCount),
      HasTransparency(source.HasTransparency),
      Shown(source.Shown),
      TableBits(source.TableBits),
      GlobalTable(source.GlobalTable),
      IsCopy(true),
      width_(source.width_),
      height_(source.height_),
      speedPercent_(source.speedPercent_),
      clock_(source.clock_) {
    for (const auto& f : source.Frames) {
        auto copy = std::make_unique<TFrame>(*f);  // QImage copies share their pixels until written
        Frames.push_back(std::move(copy));
    }
    // With FirstStepPending false, the copy's first due tick already advances a frame.
    FirstStepPending = false;
    Animating = false;
    ScanOnly = false;
    // The copy gets its own surfaces. If makeSurfaces fails, composite_ stays null and
    // composeFrame returns early.
    if (!NoImage && !Frames.empty()) {
        makeSurfaces();
        composeFrame();
    }
}

std::unique_ptr<TAnimatedImage> TGIFImage::Copy() const { return std::make_unique<TGIFImage>(*this); }

// Kept at 1 or more, so delay scaling never divides by zero. For example, 200 halves every delay.
void TGIFImage::SetSpeedPercent(int percent) { speedPercent_ = std::max(1, percent); }

std::uint32_t TGIFImage::now() const {
    // An injected clock replaces steady_clock. Either way the value is truncated to 32 bits, and
    // the unsigned subtraction in CheckAnimation still gives the right elapsed time across a wrap.
    if (clock_) return clock_();
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keeps composite_ and maskSurface_; ClearAll also drops them.
void TGIFImage::Clear() {
    NoImage = true;
    Frames.clear();
    FrameCount = 0;
    FrameIndex = 1;
    LoopCount = 1;
    Iteration = 1;
    FirstStepPending = true;
    TableBits = 0;
    HasTransparency = false;
}

void TGIFImage::ClearAll() {
    Clear();
    composite_ = QImage();
    maskSurface_.clear();
}

bool TGIFImage::LoadStream(const std::uint8_t* data, std::size_t size) { return parse(data, size, false); }
bool TGIFImage::ScanStream(const std::uint8_t* data, std::size_t size) { return parse(data, size, true); }

bool TGIFImage::LoadFile(const std::string& hostPath) {
    std::string bytes;
    if (!ReadPictureFile(hostPath, bytes, Problem)) {
        ClearAll();
        return false;
    }
    return LoadStream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool TGIFImage::ScanFile(const std::string& hostPath) {
    std::string bytes;
    if (!ReadPictureFile(hostPath, bytes, Problem)) {
        ClearAll();
        return false;
    }
    return ScanStream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A bad_alloc anywhere in readFrames ends like any other failure: ClearAll removes frames that
// were already built, so no partial picture stays.
bool TGIFImage::parse(const std::uint8_t* data, std::size_t size, bool scanOnly) {
    try {
        if (readFrames(data, size, scanOnly)) return true;
    } catch (const std::bad_alloc&) {
        // memory ran out: no picture, as for any other unusable file
    }
    ClearAll();
    return false;
}

bool TGIFImage::readFrames(const std::uint8_t* data, std::size_t size, bool scanOnly) {
    Clear();
    ScanOnly = scanOnly;
    gif::GifFile file;
    bool ok = gif::ReadGif(data, size, scanOnly, file);
    // Copied even on success, because a file cut short can still yield usable frames along with a
    // reason.
    Problem = file.Problem;
    if (!ok || file.Frames.empty()) return false;
    width_ = file.Width;
    height_ = file.Height;
    LoopCount = file.LoopCount;
    TableBits = file.TableBits;
    GlobalTable = file.GlobalTable;
    HasTransparency = file.HasTransparency;
    for (gif::GifFrame& g : file.Frames) {
        auto f = std::make_unique<TFrame>();
        f->FrameLeft = g.FrameLeft;
        f->FrameTop = g.FrameTop;
        f->FrameWidth = g.FrameWidth;
        f->FrameHeight = g.FrameHeight;
        f->TableBits = g.TableBits;
        f->DelayMs = g.DelayMs;
        f->Disposal = g.Disposal;
        f->HasLocalTable = g.HasLocalTable;
        f->Interlaced = g.Interlaced;
        f->Transparent = g.Transparent;
        f->TransparentIndex = g.TransparentIndex;
        f->Comment = std::move(g.Comment);
        // A scan, and any frame with zero width or height, leaves Image null.
        if (!scanOnly && g.FrameWidth > 0 && g.FrameHeight > 0) {
            f->Image = bitmapOf(g.FrameWidth, g.FrameHeight);
            // The frames pushed so far are discarded by parse's ClearAll.
            if (f->Image.isNull()) return false;
            FillFrameBitmap(f->Image, g, g.Colors(file.GlobalTable));
        }
        // Masks are kept only on a full load; a scan keeps sizes, delays and disposals for
        // PixelCount and the frame count.
        if (!scanOnly && g.Transparent) f->Mask = std::move(g.TransparentMask);
        Frames.push_back(std::move(f));
    }
    FrameCount = static_cast<int>(Frames.size());
    assert(FrameCount >= 1 && FrameCount <= gif::kMaxFrames);
    // A scan makes no surfaces, so Composite stays null and composeFrame returns at once.
    if (!scanOnly && !makeSurfaces()) return false;
    Animated = FrameCount > 1;
    NoImage = false;
    FrameIndex = 1;
    // Frame 1 goes onto freshly cleared surfaces, so Draw can show it before any tick.
    composeFrame();
    return true;
}

bool TGIFImage::makeSurfaces() {
    composite_ = bitmapOf(width_, height_);
    if (composite_.isNull()) return false;
    clearSurfaces();
    return true;
}

// A black composite. The mask is all 1 (see-through) only when some frame is transparent;
// otherwise it stays empty.
void TGIFImage::clearSurfaces() {
    composite_.fill(qRgb(0, 0, 0));
    if (HasTransparency) maskSurface_.assign(static_cast<std::size_t>(width_) * height_, 1);
    else maskSurface_.clear();
}

// Worked only from the header sizes, so it is known after a scan. Example: a 2x2 screen with 2x2
// and 1x1 frames gives 4+4+1 = 9.
long long TGIFImage::PixelCount() const {
    long long pixels = static_cast<long long>(width_) * height_;
    for (const auto& f : Frames) pixels += static_cast<long long>(f->FrameWidth) * f->FrameHeight;
    return pixels;
}

void TGIFImage::composeFrame() {
    if (ScanOnly || Frames.empty() || composite_.isNull()) return;
    assert(FrameIndex >= 1 && FrameIndex <= FrameCount);
    const TFrame& first = *Frames[0];
    // Frame 1 with disposal 0 or 1 needs the page background under it. Draw resets this flag.
    NeedBackground = FrameIndex == 1 && first.Disposal <= 1;
    // Each play starts on clean surfaces, as the first showing did.
    if (FrameIndex == 1) clearSurfaces();
    TFrame& f = *Frames[FrameIndex - 1];
    // The frame is clipped to the screen, because it may reach past the screen or lie wholly
    // outside it.
    const QRect r = f.Rect() & composite_.rect();
    if (f.Disposal == 3) {
        // Restore-previous saves what lies under the frame before drawing it, so disposeFrame can
        // put it back. SavedMask holds the clipped area row by row.
        f.SavedImage = composite_.copy(f.Rect());
        f.SavedMask.clear();
        if (HasTransparency) {
            f.SavedMask.reserve(static_cast<std::size_t>(r.width()) * r.height());
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    f.SavedMask.push_back(maskSurface_[static_cast<std::size_t>(y) * width_ + x]);
        }
    }
    // This comes after the save, so a frame with no visible pixels still leaves a save for
    // disposal 3.
    if (r.isEmpty()) return;  // a frame with no pixels, or off the screen
    assert(f.Image.width() == f.FrameWidth && f.Image.height() == f.FrameHeight);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const int fy = y - f.FrameTop;
        auto* dst = reinterpret_cast<QRgb*>(composite_.scanLine(y));
        const auto* src = reinterpret_cast<const QRgb*>(f.Image.constScanLine(fy));
        std::uint8_t* ms = HasTransparency ? maskSurface_.data() + static_cast<std::size_t>(y) * width_ : nullptr;
        // Pixels under mask 1 keep what the surface already shows. Every other pixel is copied and
        // marked opaque in the mask.
        if (f.Transparent) {
            const std::uint8_t* fm = f.Mask.data() + static_cast<std::size_t>(fy) * f.FrameWidth;
            for (int x = r.left(); x <= r.right(); ++x) {
                const int fx = x - f.FrameLeft;
                if (fm[fx]) continue;  // transparent: what is there stays
                dst[x] = src[fx];
                ms[x] = 0;
            }
        } else {
            // The whole clipped row is copied at 4 bytes per RGB32 pixel. Example: a frame at left
            // 1 on a 2-wide screen gives r.left() 1 and a source offset of 0.
            std::memcpy(dst + r.left(), src + (r.left() - f.FrameLeft), static_cast<std::size_t>(r.width()) * 4);
            if (ms) std::memset(ms + r.left(), 0, static_cast<std::size_t>(r.width()));
        }
    }
}

// Called for the outgoing frame before FrameIndex changes. Disposal 2 blacks out the area and
// makes it see-through. Disposal 3 restores the save. Disposals 0 and 1 leave the frame in place.
void TGIFImage::disposeFrame(int index) {
    if (ScanOnly || index < 1 || index > FrameCount || composite_.isNull()) return;
    TFrame& f = *Frames[index - 1];
    const QRect r = f.Rect() & composite_.rect();
    if (r.isEmpty()) return;
    if (f.Disposal == 2) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* dst = reinterpret_cast<QRgb*>(composite_.scanLine(y));
            std::fill(dst + r.left(), dst + r.left() + r.width(), qRgb(0, 0, 0));
            if (HasTransparency)
                std::memset(maskSurface_.data() + static_cast<std::size_t>(y) * width_ + r.left(), 1,
                            static_cast<std::size_t>(r.width()));
        }
    } else if (f.Disposal == 3 && !f.SavedImage.isNull()) {
        QPainter p(&composite_);
        // Source mode writes the saved pixels as they are, instead of blending them over the
        // current ones.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(f.FrameLeft, f.FrameTop, f.SavedImage);
        p.end();
        // The mask is restored only when the save covers exactly the current clipped area.
        if (HasTransparency && f.SavedMask.size() == static_cast<std::size_t>(r.width()) * r.height()) {
            std::size_t i = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) maskSurface_[static_cast<std::size_t>(y) * width_ + x] = f.SavedMask[i++];
        }
    }
}

// An ARGB32 copy of the surface in which every mask-1 pixel is fully transparent.
QImage TGIFImage::CompositeWithAlpha() const {
    if (composite_.isNull()) return QImage();
    QImage out = composite_.convertToFormat(QImage::Format_ARGB32);
    if (!HasTransparency) return out;
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const std::uint8_t* m = maskSurface_.data() + static_cast<std::size_t>(y) * width_;
        for (int x = 0; x < width_; ++x)
            if (m[x]) row[x] = qRgba(0, 0, 0, 0);
    }
    return out;
}

void TGIFImage::Draw(QPainter* painter, int x, int y, int w, int h) {
    // The rectangle is recorded even when nothing is drawn, so CheckAnimation repaints the right
    // area later.
    DrawX = x;
    DrawY = y;
    DrawWidth = w;
    DrawHeight = h;
    // Images made by CreateGifFromStream start with Shown false and draw nothing until
    // SetShown(true).
    if (!Shown || NoImage || ScanOnly || FrameCount == 0 || !painter) return;
    const QRect target(x, y, w, h);
    // A transparent first frame shows the page through; what the page
    // painted beneath is the background the frames accumulate over.
    if (!Frames[0]->Transparent) painter->drawImage(target, composite_);
    else painter->drawImage(target, CompositeWithAlpha());
    NeedBackground = false;
}

std::uint32_t TGIFImage::delayFor(int index) const {
    const int delay = Frames[index - 1]->DelayMs;
    // The delay is scaled by 100/speedPercent_ and kept at 1 ms or more. Example: 100 ms at 200
    // gives 50, and a 0 ms frame gives 1, so it steps on the next tick.
    return static_cast<std::uint32_t>(std::max(1, MulDiv(delay, 100, speedPercent_)));
}

void TGIFImage::SetAnimating(bool value) {
    // Setting the same value again changes nothing. Iteration resets both when starting and when
    // stopping.
    if (value == Animating) return;
    Animating = value;
    Iteration = 1;
    if (value && FrameCount > 1) {
        // Timing starts from the current frame's delay. Example: 100 ms at speed 100 gives 100.
        CurrentDelay = static_cast<std::uint32_t>(
            std::max<long long>(1, static_cast<long long>(Frames[FrameIndex - 1]->DelayMs) * 100 / speedPercent_));
        LastTick = now();
    }
}

void TGIFImage::CheckAnimation(QWidget* panel) {
    if (!Animating || NoImage || ScanOnly || FrameCount == 0) return;
    const std::uint32_t t = now();
    // The frame is not due yet.
    if (t - LastTick < CurrentDelay) return;
    LastTick = t;
    // Loops are counted on the last frame. With LoopCount 2, the second end of the last frame
    // stops the animation there, so the frames go 2,3,1,2,3.
    if (LoopCount > 0 && FrameIndex == FrameCount) {
        if (Iteration >= LoopCount) {
            SetAnimating(false);
            return;
        }
        ++Iteration;
    }
    // The first due tick after a load does not advance. It only restarts the wait, so frame 1 is
    // shown for two of its delays.
    if (FirstStepPending) {
        FirstStepPending = false;
    } else {
        disposeFrame(FrameIndex);
        // Wrapping to 1 makes composeFrame clear the surfaces, so every loop starts like the first
        // showing.
        FrameIndex = FrameIndex >= FrameCount ? 1 : FrameIndex + 1;
        composeFrame();
        // Only the rectangle of the last Draw is repainted.
        if (panel) panel->update(QRect(DrawX, DrawY, DrawWidth, DrawHeight));
    }
    CurrentDelay = delayFor(FrameIndex);
}

// The current frame is disposed first. An index above the count wraps to 1, and an index of 0 or
// less means the last frame.
void TGIFImage::SetFrameIndex(int index) {
    if (index == FrameIndex) return;
    disposeFrame(FrameIndex);
    if (index > FrameCount) index = 1;
    if (index <= 0) index = FrameCount;
    // The max keeps the index at 1 or above even when FrameCount is 0.
    FrameIndex = std::max(1, index);
    composeFrame();
}

// Turning it off and on again resets Iteration and LastTick even while it is already animating,
// because SetAnimating ignores a value that does not change.
void TGIFImage::Restart() {
    SetFrameIndex(1);
    SetAnimating(false);
    SetAnimating(true);
}

QImage TGIFImage::GetBitmap() const {
    if (NoImage || ScanOnly || Frames.empty()) return QImage();
    // Frame 1's own bitmap, not the composite, as a deep copy.
    return Frames[0]->Image.copy();
}

QImage TGIFImage::GetMask() const {
    if (NoImage || ScanOnly || Frames.empty() || !HasTransparency || !Frames[0]->Transparent) return QImage();
    const TFrame& f = *Frames[0];
    // Mask value 1 maps to colour index 1, which is white, meaning transparent.
    QImage m(f.FrameWidth, f.FrameHeight, QImage::Format_Mono);
    m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < f.FrameHeight; ++y)
        for (int x = 0; x < f.FrameWidth; ++x) m.setPixel(x, y, f.Mask[static_cast<std::size_t>(y) * f.FrameWidth + x]);
    return m;
}

std::unique_ptr<TGIFImage> CreateGifFromStream(const std::uint8_t* data, std::size_t size, bool& notAnimated,
                                               long long maxPixels) {
    // Set before any early return, so every failure reports a single frame.
    notAnimated = true;
    auto gif = std::make_unique<TGIFImage>();
    // The scan decodes nothing, so an image over maxPixels costs only its header walk. The same
    // bytes are then loaded in full.
    if (!gif->ScanStream(data, size) || gif->PixelCount() > maxPixels) return nullptr;
    gif->Animating = false;
    // These persist through LoadStream, because Clear and readFrames do not touch them.
    gif->Shown = false;
    notAnimated = !gif->Animated;
    if (!gif->LoadStream(data, size)) return nullptr;
    return gif;
}

std::unique_ptr<TGIFImage> CreateGifFromFile(const std::string& hostPath, bool& notAnimated, long long maxPixels) {
    notAnimated = true;
    std::string bytes, error;
    // The read error text is dropped, and the caller sees only null.
    if (!ReadPictureFile(hostPath, bytes, error)) return nullptr;
    return CreateGifFromStream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), notAnimated,
                               maxPixels);
}

}  // namespace htmlview
