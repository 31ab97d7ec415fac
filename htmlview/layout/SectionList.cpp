/*
 * Acts as the document root cell, and owns the page's background colour and image, forms, form
 * controls, image maps, animated GIFs, pictures awaiting delivery and a picture budget. Arrange
 * and Paint wrap the TCell versions: they stop the 50 ms animation timer, do the cell work,
 * restart the timer when animated GIFs exist, and hide form controls that no longer show. Pictures
 * come through GetImage. It looks in the shared image cache first, charges the document's budget,
 * and otherwise asks the host's OnImageRequest or reads a file. A host that answers with
 * NotReadyStream leaves the object pending until InsertImage delivers the bytes and refetches
 * every object waiting on that key. ForgetObject must be called for a block that goes, since these
 * lists hold raw pointers to it.
 */
#include "htmlview/layout/SectionList.h"

#include "htmlview/gif/GifImage.h"
#include "htmlview/images/ImageCache.h"
#include "htmlview/images/ImageLoader.h"
#include "htmlview/layout/Canvas.h"
#include "htmlview/layout/ImageObj.h"
#include "platform/core/runtime/Text.h"
#include "platform/qt/qtglue/Guard.h"
#include "platform/qt/qtglue/Messenger.h"

#include <QApplication>
#include <QByteArray>
#include <algorithm>
#include <new>

namespace htmlview {

// A shared marker: a host's OnImageRequest sets the stream to this address to say the picture
// comes later. fetchPicture compares only the address, so the stream's contents never matter.
TMemoryStream* NotReadyStream() {
    static TMemoryStream wait;
    return &wait;
}

// The list is its own Document. The timer calls AnimateGifs every 50 ms, inside platform::Guarded.
TSectionList::TSectionList(QWidget* viewer, QWidget* panel) : TCell(nullptr), Viewer(viewer), Panel(panel) {
    Document = this;
    BackColor = clBtnFace;
    AnimTimer.setInterval(50);
    QObject::connect(&AnimTimer, &QTimer::timeout, [this] { platform::Guarded([this] { AnimateGifs(); }); });
}

TSectionList::~TSectionList() {
    AnimTimer.stop();
    // The timer, whose handler captures this, is stopped before Clear frees the animated images it
    // would step.
    Clear();
}

void TSectionList::Clear() {
    AnimTimer.stop();
    BackBitmap.reset();
    // Gives back the cache use that FetchBackImage took when GetImage returned the background
    // picture.
    if (BackInCache) ImageCache().ReleaseImage(ImageCacheKey(BackImageName));
    BackInCache = false;
    BackImageName.clear();
    BackFetched = false;
    TCell::Clear();  // blocks first: they leave the lists below as they go
    Controls.clear();  // before the forms free them: no control looks for itself in a long list
    Forms.Clear();
    AnimatedGifs.clear();
    Maps.Clear();
    PendingImages.Clear();
    SelStart = SelEnd = 0;
    PictureBudget.Reset();
}

// arrangeDepth_ counts nested Arrange calls so that layout errors gathered meanwhile are reported
// once, by the outermost call.
int TSectionList::Arrange(TCanvas& canvas, int y, int width, int& charIndex, int& maxWidth) {
    AnimTimer.stop();
    ++arrangeDepth_;
    int h = 0;
    try {
        // Form controls get their sizes before the blocks are laid out around them.
        for (int i = 0; i < Forms.Count(); ++i) Forms[i]->SetSizes(canvas);
        h = TCell::Arrange(canvas, y, width, charIndex, maxWidth);
    } catch (...) {
        --arrangeDepth_;
        throw;
    }
    --arrangeDepth_;
    // After layout, each animation starts again from its beginning.
    for (TAnimatedImage* g : AnimatedGifs) g->Restart();
    if (!AnimatedGifs.empty()) AnimTimer.start();
    HideOffscreenControls();
    if (arrangeDepth_ == 0 && !layoutErrors_.empty()) {
        std::vector<std::string> errors;
        // The list is emptied before any report, so a reporter that adds errors does not disturb
        // this loop; those errors wait for the next outermost Arrange.
        errors.swap(layoutErrors_);
        for (const std::string& e : errors) {
            if (ErrorReporter) ErrorReporter(e);
            else platform::ShowMessage(e, platform::MsgIcon::Error, platform::mbOK);
        }
    }
    return h;
}

int TSectionList::Paint(TCanvas& canvas, const QRect& clipRect, int x, int y, int clipWidth) {
    AnimTimer.stop();
    // Any image whose ShowIt stays false after the paint is skipped by AnimateGifs.
    for (TAnimatedImage* g : AnimatedGifs) g->ShowIt = false;
    int r = TCell::Paint(canvas, clipRect, x, y, clipWidth);
    // Only after a scroll: SetScrollY cleared every control's Shown, and the controls that are not
    // marked shown again are hidden.
    if (ScrollMoved) {
        HideOffscreenControls();
        ScrollMoved = false;
    }
    if (!AnimatedGifs.empty()) AnimTimer.start();
    return r;
}

// An unchanged position does nothing. Otherwise every control counts as unshown until a paint
// marks it, and the next Paint hides the rest.
void TSectionList::SetScrollY(int y) {
    if (y == ScrollY) return;
    ScrollY = y;
    ScrollMoved = true;
    for (int i = 0; i < Forms.Count(); ++i)
        for (int k = 0; k < Forms[i]->Controls.Count(); ++k) Forms[i]->Controls[k]->Shown = false;
}

void TSectionList::SetDefaults(const std::string& bodyFontName, const std::string& fixedFontName, int baseFontSize,
                               TColor textColor, TColor linkColor, TColor backColor) {
    // Font names are cut to at most 33 characters.
    BodyFontName = bodyFontName.substr(0, 33);
    FixedFontName = fixedFontName.substr(0, 33);
    BaseFontSize = baseFontSize;
    TextColor = textColor;
    LinkColor = linkColor;
    // Goes through SetBackColor so that BackChangeHook runs.
    SetBackColor(backColor);
    RefreshFonts();
}

void TSectionList::SetBackColor(TColor colour) {
    BackColor = colour;
    if (BackChangeHook) BackChangeHook(this);
}

// Drops the old picture and its cache use. The new name is only fetched when FetchBackImage is
// next called.
void TSectionList::SetBackImage(const std::string& name) {
    BackBitmap.reset();
    if (BackInCache) ImageCache().ReleaseImage(ImageCacheKey(BackImageName));
    BackInCache = false;
    BackImageName = name;
    BackFetched = false;
}

// Fetches at most once per name, as BackFetched records, and only with images on. Later calls
// return the kept BackBitmap, which may be null.
std::shared_ptr<const TPicture> TSectionList::FetchBackImage() {
    if (ImagesOn && !BackFetched && !BackImageName.empty() && !BackBitmap) {
        // Without a host request handler, LinkToFileName maps the name to a file. The mapped name
        // is kept, so the later release uses the same cache key.
        if (!OnImageRequest && LinkToFileName) BackImageName = LinkToFileName(BackImageName);
        std::uint8_t transparent = 0;
        bool pending = false, fromCache = false;
        QImage mask;
        auto pic = GetImage(BackImageName, transparent, pending, fromCache, mask);
        // Set for any picture returned, animated ones included, so that its cache use is released
        // later.
        BackInCache = pic != nullptr;
        if (pic && !pic->Animation) BackBitmap = pic;  // an animated background is not used
        // Registers the list itself as waiting, so InsertImage refetches the background when the
        // bytes come.
        if (pending) PendingImages.AddObject(BackImageName, this);
        BackFetched = true;
    }
    return BackBitmap;
}

namespace {
// A GIF becomes its first frame's bitmap with its transparent pixels as a
// mask (mode 2), and, when it has more than one frame, the animation each
// image showing it copies; without a transparent colour, TRANSP asks for
// the lower-left corner's colour. A GIF our reader cannot load, or one that
// would hold more than maxPixels, frees the cache's unused pictures before
// it is given up.
std::shared_ptr<const TPicture> fromGif(const std::string& bytes, std::uint8_t& transparent, QImage& mask,
                                        long long maxPixels) {
    // CreateGifFromStream sets notAnimated. It is false when the GIF has more than one frame.
    bool notAnimated = true;
    auto gif = CreateGifFromStream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), notAnimated,
                                   maxPixels);
    if (!gif) {
        ImageCache().PurgeUnused();
        return nullptr;
    }
    QImage bitmap = gif->GetBitmap();
    QImage gifMask = gif->GetMask();
    // A loaded GIF without a bitmap gives nothing, and the cache is not purged.
    if (bitmap.isNull()) return nullptr;
    if (!gifMask.isNull()) {
        mask = std::move(gifMask);
        // itGif tells the caller that the mask came from the GIF's own transparency.
        transparent = itGif;
    } else if (transparent == itLowerLeft) {
        mask = MakeMask(bitmap, false, 0);
    }
    auto p = std::make_shared<TPicture>();
    p->Bitmap = std::move(bitmap);
    if (!notAnimated) {
        gif->SetShown(true);
        p->Animation = std::move(gif);
    }
    return p;
}

// A null image gives no picture. The decoded pixel count travels with the picture for the budget.
std::shared_ptr<const TPicture> fromBitmap(QImage bitmap, long long decodePixels) {
    if (bitmap.isNull()) return nullptr;
    auto p = std::make_shared<TPicture>();
    p->Bitmap = std::move(bitmap);
    p->DecodePixels = decodePixels;
    return p;
}

// Takes the extension from the last dot, at most six characters with the dot, and compares it
// case-insensitively. "a.GIF" matches, but "x.gif.bak" does not, because its extension is ".bak".
bool hasGifExtension(const std::string& name) {
    const auto dot = name.find_last_of('.');
    return dot != std::string::npos && name.size() - dot <= 6 && platform::AsciiLower(name.substr(dot)) == ".gif";
}

// Decodes bytes the host delivered; null when they are no picture. A picture
// is refused before decoding when it would hold more than maxPixels.
std::shared_ptr<const TPicture> decodeBytes(const std::string& bytes, std::uint8_t& transparent, QImage& mask,
                                            TPictureBudget& budget) {
    // Whatever is left of the document's budget caps the decode.
    const long long maxPixels = budget.Left();
    const TImageKind kind = GetImageType(bytes);
    // A GIF is recognised by its content, not by its name.
    if (kind == ikGif87 || kind == ikGif89) return fromGif(bytes, transparent, mask, maxPixels);
    // transparent carries the requested transparency mode in and the mode actually used out.
    auto kindIn = static_cast<TImageTransp>(transparent);
    long long decodePixels = 0;
    QImage bitmap = LoadImageFromStream(bytes, kindIn, mask, maxPixels, &decodePixels, &budget.JpegWork);
    transparent = kindIn;
    return fromBitmap(std::move(bitmap), decodePixels);
}
}  // namespace

std::shared_ptr<const TPicture> TSectionList::GetImage(const std::string& name, std::uint8_t& transparent,
                                                       bool& pending, bool& fromCache, QImage& mask) {
    // The outputs are reset first, so every early return leaves no mask, no pending and no cache
    // hit.
    mask = QImage();
    pending = false;
    fromCache = false;
    const std::string key = ImageCacheKey(name);
    // A name that yields no cache key gives no picture.
    if (key.empty()) return nullptr;
    TStringBitmapList& cache = ImageCache();
    // A picture over the document's budget, or memory running out, gives
    // none and frees what nobody uses.
    const auto giveUp = [&cache, &mask] {
        mask = QImage();
        cache.PurgeUnused();
        return nullptr;
    };
    // The picture is charged once a document; each image showing an
    // animation also animates a copy with surfaces and frame masks of its own.
    const auto charge = [this, &key](const TPicture& pic) {
        const long long ownCopy = pic.Animation ? pic.Animation->PixelCount() : 0;
        // TakeOnce charges a key only the first time in this document. Take charges the animation
        // copy on every call.
        return PictureBudget.TakeOnce(key, PicturePixels(pic)) && PictureBudget.Take(ownCopy);
    };
    if (const int i = cache.IndexOf(key); i >= 0) {
        // The budget is checked before TakeImage, so a refused picture is never taken from the
        // cache.
        if (!charge(*cache.Item(i).Picture)) return giveUp();
        fromCache = true;
        auto pic = cache.TakeImage(i);
        TBitmapItem& entry = cache.Item(i);
        // Animated pictures keep the stored mask untouched.
        if (!pic->Animation) {
            // A transparency stored with the entry from GIF or PNG data overrides the requested
            // mode.
            if (entry.TranspKind == itGif || entry.TranspKind == itPng) {
                transparent = entry.TranspKind;
            } else if (transparent == itLowerLeft && entry.MaskBitmap.isNull()) {
                entry.MaskBitmap = MakeMask(pic->Bitmap, false, 0);
                if (!entry.MaskBitmap.isNull()) entry.TranspKind = itLowerLeft;
            }
        }
        mask = entry.MaskBitmap;
        return pic;
    }
    std::shared_ptr<const TPicture> pic;
    try {
        pic = fetchPicture(name, transparent, pending, mask);
    } catch (const std::bad_alloc&) {
        return giveUp();
    }
    // Pending or failed pictures are not cached, so the next request tries again.
    if (!pic) return nullptr;
    if (!charge(*pic)) return giveUp();
    auto entry = std::make_unique<TBitmapItem>();
    entry->Picture = pic;
    entry->MaskBitmap = mask;
    // With no mask the entry is itNone, so a later hit that asks for TRANSP can still build a
    // lower-left mask.
    entry->TranspKind = mask.isNull() ? itNone : static_cast<TImageTransp>(transparent);
    cache.AddObject(key, std::move(entry));
    return pic;
}

std::shared_ptr<const TPicture> TSectionList::fetchPicture(const std::string& name, std::uint8_t& transparent,
                                                           bool& pending, QImage& mask) {
    std::shared_ptr<const TPicture> pic;
    // A host handler, when set, is the only source: files are not read.
    if (OnImageRequest) {
        TMemoryStream* stream = nullptr;
        OnImageRequest(Viewer, name, stream);
        if (stream == NotReadyStream()) {
            pending = true;
            return nullptr;
        }
        // A null stream or empty bytes give no picture, the same as a missing one.
        if (!stream || stream->Data.empty()) return nullptr;
        pic = decodeBytes(stream->Data, transparent, mask, PictureBudget);
    } else {
        // A .gif name is tried with the GIF reader first. If the read fails, or the content is not
        // a GIF, it falls through to the general loader.
        if (hasGifExtension(name)) {
            // Unreadable, no regular file or too big: the picture cannot be
            // had, as for a missing file.
            std::string bytes, error;
            if (ReadPictureFile(name, bytes, error) &&
                (GetImageType(bytes) == ikGif87 || GetImageType(bytes) == ikGif89))
                pic = fromGif(bytes, transparent, mask, PictureBudget.Left());
        }
        if (!pic) {
            auto kind = static_cast<TImageTransp>(transparent);
            long long decodePixels = 0;
            QImage bitmap =
                LoadImageWithMask(name, kind, mask, PictureBudget.Left(), &decodePixels, &PictureBudget.JpegWork);
            pic = fromBitmap(std::move(bitmap), decodePixels);
            transparent = kind;
        }
    }
    return pic;
}

// Returns false when nothing waited for this key. Otherwise every waiting entry is removed, even
// when decoding fails, and each waiter is told.
bool TSectionList::InsertImage(const std::string& name, const std::string& bytes) {
    const std::string key = ImageCacheKey(name);
    std::vector<void*> waiting;
    // Matching goes by cache key, so names that map to the same key are served together.
    std::erase_if(PendingImages.Items, [&](const TStringList::Item& e) {
        if (ImageCacheKey(e.Name) != key) return false;
        waiting.push_back(e.Object);
        return true;
    });
    if (waiting.empty()) return false;
    std::uint8_t transparent = itNone;
    QImage mask;
    std::shared_ptr<const TPicture> pic;
    try {
        pic = decodeBytes(bytes, transparent, mask, PictureBudget);
    } catch (const std::bad_alloc&) {
        ImageCache().PurgeUnused();  // the waiting images show the broken picture
    }
    TStringBitmapList& cache = ImageCache();
    const bool decoded = pic != nullptr;
    // An entry that is already cached is kept, and the new decode is not stored.
    if (decoded && cache.IndexOf(key) < 0) {
        auto entry = std::make_unique<TBitmapItem>();
        entry->Picture = pic;
        entry->MaskBitmap = mask;
        entry->TranspKind = mask.isNull() ? itNone : static_cast<TImageTransp>(transparent);
        const int i = cache.AddObject(key, std::move(entry));
        cache.Item(i).Users -= 1;  // the waiting images take it as they fetch
    }
    for (void* object : waiting) {
        // The list itself stands for the page background; see FetchBackImage.
        if (object == this) {
            if (decoded) {  // else the page keeps its colour
                BackFetched = false;
                FetchBackImage();
            }
        } else {
            // Every other waiter is a TImageObj. Refetch is told whether decoding succeeded.
            static_cast<TImageObj*>(object)->Refetch(decoded);
        }
    }
    return true;
}

// Sums FlowHeight over the blocks before index, counting at most up to the second-last block. With
// Count 10 and index 3 it adds blocks 0 to 2. Index 0 gives 0. With Count 3 and index 5 it adds
// blocks 0 and 1.
int TSectionList::BlockTop(int index) const {
    int n = std::min(index - 1, Count() - 2);
    if (n < 0) return 0;
    int y = 0;
    for (int i = 0; i <= n; ++i) y += Items(i)->FlowHeight;
    return y;
}

void TSectionList::HideOffscreenControls() {
    if (Controls.empty()) return;
    // The first pass only decides whether keyboard focus sits in one of the page's controls or a
    // child of one.
    QWidget* focus = QApplication::focusWidget();
    bool ours = false;
    for (TFormControlObj* c : Controls) {
        QWidget* w = c->GetControl();
        if (w && focus && (w == focus || w->isAncestorOf(focus))) ours = true;
    }
    for (TFormControlObj* c : Controls) {
        if (c->Shown || !c->TheControl) continue;
        // While focus is ours, unshown controls still on the page stay shown but are moved off to
        // x -4000. Only the others are hidden.
        if (ours && c->OnPage) {
            c->TheControl->move(-4000, c->TheControl->y());
            c->TheControl->show();
        } else {
            c->TheControl->hide();
        }
    }
}

// Steps only the images that the last paint left with ShowIt set, drawing on Panel.
void TSectionList::AnimateGifs() {
    for (TAnimatedImage* g : AnimatedGifs)
        if (g->ShowIt) g->StepAnimation(Panel);
    AnimTimer.setInterval(50);
}

bool TSectionList::BackgroundIsWhite() const {
    // The low 24 bits all set means white whatever flag bits are above them, such as
    // kPaletteRelative. clWindow counts as white when the system colour resolves to white.
    return (BackColor & 0xFFFFFF) == 0xFFFFFF || (BackColor == clWindow && ColorToRGB(clWindow) == 0xFFFFFF);
}

// Removes every raw pointer to the object from the pending, name, animation and control lists, so
// none refers to it after it goes.
void TSectionList::ForgetObject(const void* object) {
    PendingImages.RemoveObject(object);
    if (NameList) NameList->RemoveObject(object);
    std::erase_if(AnimatedGifs, [object](TAnimatedImage* g) { return g == object; });
    std::erase_if(Controls, [object](TFormControlObj* c) { return c == object; });
}

}  // namespace htmlview
