// The control itself: construction, properties, loading, links, anchors,
// the history and the reading position.
#include "htmlview/control/HtmlDisplay.h"
#include "htmlview/control/LinkFiles.h"

#include "htmlview/images/ImageCache.h"
#include "htmlview/util/HtmlUtils.h"
#include "platform/core/runtime/Codepage.h"
#include "platform/core/runtime/Text.h"
#include "platform/qt/qtglue/Guard.h"
#include "platform/qt/qtglue/WaitCursor.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <chrono>
#include <filesystem>

namespace htmlview {

namespace {

namespace fs = std::filesystem;


// The extension with its dot, upper-cased, at most five characters.
std::string ExtensionOf(const std::string& file) {
    // A dot before the last slash or backslash belongs to a directory, so "a.b/c" has no
    // extension. substr(dot, 5) keeps the dot and at most four letters, so ".jpeg" gives ".JPEG"
    // and ".htmlx" is cut to ".HTML".
    const size_t slash = file.find_last_of("/\\");
    const size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return platform::AsciiUpper(file.substr(dot, 5));
}

// Case is ignored only for ASCII letters, since both sides go through AsciiUpper before the
// compare.
bool SameIgnoringCase(const std::string& a, const std::string& b) { return platform::AsciiUpper(a) == platform::AsciiUpper(b); }

}  // namespace

// The paint panel is made before the document because TSectionList takes it. SetImageCacheCount
// passes the default count on to the shared image cache.
THtmlDisplay::THtmlDisplay(QWidget* owner) : QWidget(owner), parser_(MakeDocumentParser()) {
    resize(150, 150);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);

    PaintPanel = TPaintPanel::CreateForViewer(this, this);
    PaintPanel->move(1, 1);
    PaintPanel->setCursor(cursor());
    PaintPanel->PaintHook = [this] { DrawDocument(); };
    SetImageCacheCount(imageCacheCount_);

    VScrollBar = new T32ScrollBar(Qt::Vertical, this);
    VScrollBar->SmallChange = 16;
    VScrollBar->hide();
    // The vertical bar's hinted width is kept as ScrollBarWidth while the bar itself starts
    // hidden.
    ScrollBarWidth = VScrollBar->sizeHint().width();
    VScrollBar->OnScroll = [this](TScrollCode code, int track) { HandleVScroll(code, track); };
    HScrollBar = new T32ScrollBar(Qt::Horizontal, this);
    HScrollBar->SmallChange = 15;
    HScrollBar->hide();
    HScrollBar->OnScroll = [this](TScrollCode code, int track) { HandleHScroll(code, track); };

    // The document reports back through these hooks. A background change recolours the panel with
    // the palette-relative flag set, and links resolve through this control's server root, base
    // and current file.
    Document = new TSectionList(this, PaintPanel);
    Document->ControlEnterHook = [this](TFormControlObj* c) { ControlEnterHook(c); };
    Document->BackChangeHook = [this](TSectionList* d) { PaintPanel->SetColor(d->BackColor | kPaletteRelative); };
    Document->NameList = &NameList;
    Document->LinkToFileName = [this](const std::string& link) { return LinkToFileName(link); };
    Document->SetDefaults(defFontName_, defPreFontName_, defFontSize_, defFontColor_, defHotSpotColor_,
                          defBackground_);

    autoScrollTimer_.setInterval(25);
    // Every 25 ms while the timer runs, one drag auto-scroll step is taken through
    // platform::Guarded.
    connect(&autoScrollTimer_, &QTimer::timeout, this, [this] { platform::Guarded([this] { DragAutoScrollStep(); }); });
    // Milliseconds from steady_clock, which only moves forward, so changing the wall clock does
    // not disturb time measured with it.
    TickCount = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    UpdateScrollBars();
}

// The timer is stopped first so no auto-scroll step runs against a document being destroyed, and
// the member name list is detached before the document is deleted.
THtmlDisplay::~THtmlDisplay() {
    autoScrollTimer_.stop();
    Document->NameList = nullptr;
    delete Document;
}

// ---- Busy state

void THtmlDisplay::SetProcessing(bool on) {
    // OnProcessing hears only real changes; setting the same state again is silent.
    if (on == busy_) return;
    busy_ = on;
    if (OnProcessing) OnProcessing(this, on);
}

// Sets the busy flag for its lifetime; the destructor clears it again, also when an exception
// leaves the scope.
class THtmlDisplay::BusyScope {
public:
    explicit BusyScope(THtmlDisplay& viewer) : viewer_(viewer) { viewer_.SetProcessing(true); }
    ~BusyScope() { viewer_.SetProcessing(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    THtmlDisplay& viewer_;
};

// ---- Properties

void THtmlDisplay::SetViewImages(bool on) {
    // Ignored while busy. The reading position is taken before the new layout and restored after
    // it, so the view stays on the same block.
    if (on == Document->ImagesOn || busy_) return;
    platform::WaitCursor wait;
    BusyScope busy(*this);
    Document->ImagesOn = on;
    if (Document->Count() > 0) {
        Document->FetchBackImage();
        const TReadingPosition pos = ReadingPosition();
        LayoutDocument();
        SetReadingPosition(pos);
    }
    PaintPanel->update();
}

void THtmlDisplay::SetDefBackground(TColor c) {
    if (busy_) return;
    // Also kept for PrepareDocument, which hands it to SetDefaults for every later load.
    defBackground_ = c;
    Document->SetBackColor(c);
    PaintPanel->update();
}

void THtmlDisplay::SetBorderStyle(THTMLBorderStyle s) {
    if (s == borderStyle_) return;
    borderStyle_ = s;
    UpdateScrollBars();
    update();
}

void THtmlDisplay::SetHistoryMaxCount(int n) {
    // Negative counts are ignored, and lowering the limit empties the whole history instead of
    // trimming it: going from 10 to 5 leaves no entries.
    if (n == historyMaxCount_ || n < 0) return;
    if (n < historyMaxCount_) ClearHistory();
    historyMaxCount_ = n;
}

void THtmlDisplay::RefreshFonts() { Document->RefreshFonts(); }

void THtmlDisplay::SetDefFontName(const std::string& name) {
    // Compared with the document's current name, not defFontName_, and the document keeps only the
    // first 33 characters.
    if (busy_ || SameIgnoringCase(name, Document->BodyFontName)) return;
    defFontName_ = name;
    Document->BodyFontName = name.substr(0, 33);
    RefreshFonts();
    if (Document->Count() > 0) Relayout();
    PaintPanel->update();
}

void THtmlDisplay::SetDefPreFontName(const std::string& name) {
    if (busy_ || SameIgnoringCase(name, Document->FixedFontName)) return;
    defPreFontName_ = name;
    Document->FixedFontName = name.substr(0, 33);
    RefreshFonts();
    if (Document->Count() > 0) Relayout();
    PaintPanel->update();
}

void THtmlDisplay::SetDefFontSize(int size) {
    if (busy_) return;
    // Sizes below 6 are raised to 6, so SetDefFontSize(4) stores 6.
    defFontSize_ = std::max(size, 6);
    Document->BaseFontSize = defFontSize_;
    RefreshFonts();
    if (Document->Count() > 0) Relayout();
    PaintPanel->update();
}

void THtmlDisplay::SetDefFontColor(TColor c) {
    defFontColor_ = c;
    Document->TextColor = c;
    RefreshFonts();
    PaintPanel->update();
}

void THtmlDisplay::SetDefHotSpotColor(TColor c) {
    defHotSpotColor_ = c;
    Document->LinkColor = c;
    RefreshFonts();
    PaintPanel->update();
}

void THtmlDisplay::SetImageCacheCount(int n) {
    // The count is held between 0 and 20, so 25 becomes 20, and it becomes the age limit of the
    // shared image cache.
    imageCacheCount_ = std::clamp(n, 0, 20);
    ImageCache().SetAgeLimit(imageCacheCount_);
}

bool THtmlDisplay::InsertImage(const std::string& name, const std::string& bytes) {
    // Returns false without a new layout when busy or when the document does not take the image.
    if (busy_ || !Document->InsertImage(name, bytes)) return false;
    BusyScope busy(*this);
    const TReadingPosition pos = ReadingPosition();
    LayoutDocument();
    SetReadingPosition(pos);
    PaintPanel->update();
    return true;
}

void THtmlDisplay::SetNoSelect(bool on) {
    noSelect_ = on;
    // Only switching selection off clears the current selection; switching it back on leaves
    // nothing selected.
    if (on) {
        Document->SelStart = Document->SelEnd = 0;
        PaintPanel->update();
    }
}

void THtmlDisplay::SetScrollBars(TScrollStyle s) {
    // The style is stored even while busy, so a later layout uses it; only the immediate layout is
    // skipped.
    scrollBars_ = s;
    if (busy_) return;
    BusyScope busy(*this);
    LayoutDocument();
    PaintPanel->update();
}

void THtmlDisplay::SetCharSet(int c) {
    if (busy_) return;
    Document->FontCharset = c;
    RefreshFonts();
    if (Document->Count() > 0) Relayout();
    PaintPanel->update();
}

void THtmlDisplay::SetMarginHeight(int m) {
    // Values outside 0 to 50, an unchanged value or a busy control leave the margin as it was.
    if (m == marginHeight_ || busy_ || m < 0 || m > 50) return;
    platform::WaitCursor wait;
    marginHeight_ = m;
    if (Document->Count() > 0) Relayout();
}

void THtmlDisplay::SetMarginWidth(int m) {
    if (m == marginWidth_ || busy_ || m < 0 || m > 50) return;
    platform::WaitCursor wait;
    marginWidth_ = m;
    if (Document->Count() > 0) Relayout();
}

void THtmlDisplay::SetServerRoot(const std::string& root) {
    // Control characters are trimmed and then one trailing backslash is dropped: "root\" becomes
    // "root".
    serverRoot_ = platform::TrimControls(root);
    if (!serverRoot_.empty() && serverRoot_.back() == '\\') serverRoot_.pop_back();
}

void THtmlDisplay::Relayout() {
    // The reading position is taken before the layout and restored after it, so the same block
    // stays at the top.
    BusyScope busy(*this);
    const TReadingPosition pos = ReadingPosition();
    LayoutDocument();
    SetReadingPosition(pos);
}

// ---- Events that the document calls

void THtmlDisplay::SetOnImageRequest(TGetImageEvent e) { Document->OnImageRequest = std::move(e); }
void THtmlDisplay::SetOnScript(TScriptEvent e) { Document->OnScript = std::move(e); }
void THtmlDisplay::SetOnObjectClick(TObjectClickEvent e) { Document->OnObjectClick = std::move(e); }

void THtmlDisplay::SetOnFormSubmit(TFormSubmitEvent e) {
    onFormSubmit_ = std::move(e);
    // An empty handler removes the document's hook, so submissions are no longer forwarded.
    if (!onFormSubmit_) {
        Document->SubmitHook = nullptr;
        return;
    }
    // The event is delivered once the current mouse or key message is over,
    // so its handler may load another document. Each submission carries its
    // own copies.
    Document->SubmitHook = [this](QWidget*, const std::string& action, const std::string& target,
                                  const std::string& encType, const std::string& method,
                                  std::vector<std::string> results) {
        QMetaObject::invokeMethod(
            this,
            [this, action, target, encType, method, results = std::move(results)]() mutable {
                platform::Guarded([&] {
                    // Checked again because the handler may have been cleared between the
                    // submission and the queued call.
                    if (onFormSubmit_) onFormSubmit_(this, action, target, encType, method, std::move(results));
                });
            },
            Qt::QueuedConnection);
    };
}

void THtmlDisplay::ControlEnterHook(TFormControlObj* control) {
    if (!control || !control->TheControl) return;
    const int pos = VScrollPos();
    // Where layout put the control's line: its window may be stale or hidden.
    const int top = control->LineTop;
    const int client = PaintPanel->height();
    // It scrolls only when the line is above the view or within 20 pixels of its bottom. With pos
    // 100 and a 400-pixel panel, a top of 90 or 481 centres the line at top - 200.
    if (top < pos || top > pos + client - 20) {
        ScrollToY(top - client / 2);
        control->TheControl->update();
    }
}

// ---- Loading

TParserCallbacks THtmlDisplay::Callbacks(bool html) {
    TParserCallbacks c;
    // Includes are handled for every load, while meta and sound callbacks are wired only for HTML;
    // for an image they stay empty.
    c.OnInclude = OnInclude;
    if (html) {
        c.Meta = [this](QWidget*, const std::string& httpEq, const std::string& name, const std::string& content) {
            MetaHandler(httpEq, name, content);
        };
        c.OnSoundRequest = OnSoundRequest;
    }
    return c;
}

void THtmlDisplay::MetaHandler(const std::string& httpEq, const std::string& name, const std::string& content) {
    if (OnMeta) OnMeta(this, httpEq, name, content);
    // Only "refresh" entries are parsed, and only when a refresh handler is set. "5; URL=next.htm"
    // gives a delay of 5 and RefreshUrl "next.htm". The "url=" offset found in the lowercased copy
    // is used on the original. Both strings have the same length because only ASCII case changes.
    if (!OnMetaRefresh || !SameIgnoringCase(httpEq, "refresh")) return;
    const size_t semi = content.find(';');
    const int delay = semi == std::string::npos
                          ? -1
                          : platform::ParseDecimalOrDollarHex(platform::TrimControls(content.substr(0, semi))).value_or(-1);
    const size_t url = platform::AsciiLower(content).find("url=");
    // A missing semicolon, an unparsable delay or a delay of 0 stores nothing. The refresh is only
    // recorded here and fired by the loader after loading ends.
    if (delay > 0 && url != std::string::npos) {
        RefreshUrl = content.substr(url + 4);
        RefreshDelay = delay;
    }
}

void THtmlDisplay::PrepareDocument() {
    // Clears the document and ages the cached images, then applies the current defaults again. It
    // also clears the anchor names and resets the caret and the mouse-down index (-1) before any
    // parsing.
    Document->Clear();
    ImageCache().AgeEntries();
    Document->SetDefaults(defFontName_, defPreFontName_, defFontSize_, defFontColor_, defHotSpotColor_,
                          defBackground_);
    NameList.Clear();
    CaretIndex = 0;
    MouseDownIndex = -1;
}

void THtmlDisplay::FinishLoad(const TParsedPage& page) {
    DocumentTitle = page.Title;
    Base = page.BaseHref;
    BaseTarget = page.BaseTarget;
    // The layout flag is set before the background image is fetched. If that fetch throws, the
    // flag is reset and the exception passed on; otherwise LayoutDocument runs with the flag set.
    layoutRunning_ = true;
    try {
        Document->FetchBackImage();
    } catch (...) {
        layoutRunning_ = false;
        throw;
    }
    LayoutDocument();
}

void THtmlDisplay::LoadFileAs(const std::string& fileName, Kind kind) {
    platform::WaitCursor wait;
    // Split at the first '#': "a.htm#top" gives the file "a.htm" and the anchor "top".
    const size_t hash = fileName.find('#');
    const std::string file = fileName.substr(0, hash);
    const std::string anchor = hash == std::string::npos ? std::string() : fileName.substr(hash + 1);
    // Reset so that only a refresh meta in this document can trigger OnMetaRefresh below.
    RefreshDelay = 0;
    {
        BusyScope busy(*this);
        const std::string expanded = ExpandFileName(file);
        std::error_code ec;
        // A name that does not expand, or that is not a regular file, throws before the current
        // document is cleared.
        if (expanded.empty() || !fs::is_regular_file(expanded, ec))
            throw EInOutError("Can't locate file: " + file);
        PrepareDocument();
        const std::string previous = CurrentFile;
        TParsedPage page;
        auto finish = [&] {
            CurrentFile = expanded;
            FileType = static_cast<int>(kind);
            FinishLoad(page);
            if (!anchor.empty()) {
                JumpToAnchor(anchor);
            } else if (CurrentFile != previous) {
                ScrollToY(0);
                HScrollBar->SetPosition(0);
            }
            PaintPanel->update();
        };
        try {
            if (kind == Kind::Html) {
                if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
                page = parser_->ParseFile(*Document, NameList, expanded, Callbacks(true));
            } else {
                // An image is shown by parsing a one-tag page whose source is the name as given,
                // not the expanded path.
                page = parser_->ParseBuffer(*Document, NameList, "<img src=\"" + file + "\">", Callbacks(false));
            }
        } catch (...) {
            // Whatever was parsed before the failure is still laid out and shown before the
            // exception is passed on.
            finish();
            throw;
        }
        finish();
    }
    // Outside the busy scope, so the refresh handler sees a control that is no longer busy and can
    // load again.
    if (RefreshDelay > 0 && OnMetaRefresh) OnMetaRefresh(this, RefreshDelay, RefreshUrl);
}

void THtmlDisplay::LoadFileOrImage(const std::string& fileName, Kind kind) {
    if (busy_ || fileName.empty()) return;
    const std::string oldFile = CurrentFile, oldTitle = DocumentTitle;
    // The old file, title, type and position are taken before loading. History grows only when the
    // file or type changed, and an exception from LoadFileAs skips it.
    const TReadingPosition oldPos = ReadingPosition();
    const int oldType = FileType;
    LoadFileAs(fileName, kind);
    if (CurrentFile != oldFile || FileType != oldType) AddToHistory(oldFile, oldTitle, oldType, oldPos);
}

void THtmlDisplay::LoadFromFile(const std::string& fileName) { LoadFileOrImage(fileName, Kind::Html); }
void THtmlDisplay::LoadImageFile(const std::string& fileName) { LoadFileOrImage(fileName, Kind::Image); }

void THtmlDisplay::LoadFromStrings(const std::vector<std::string>& lines) {
    RefreshDelay = 0;
    // Only what the parser reads is converted: past its page bound it cuts
    // anyway, and a line never grows on the way.
    std::vector<std::string> bytes;
    std::size_t size = 0;
    // Lines are converted from UTF-8 to code page 1252, each counted with one extra byte for its
    // line break. The loop stops once the total passes kMaxPageBytes, and the line that crosses
    // the bound is still included.
    for (auto l = lines.begin(); l != lines.end() && size <= kMaxPageBytes; ++l) {
        bytes.push_back(platform::Utf8ToCp1252(*l));
        size += bytes.back().size() + 1;
    }
    LoadStringsAs(bytes);
    if (RefreshDelay > 0 && OnMetaRefresh) OnMetaRefresh(this, RefreshDelay, RefreshUrl);
}

void THtmlDisplay::LoadStringsAs(const std::vector<std::string>& lines) {
    if (busy_) return;
    BusyScope busy(*this);
    PrepareDocument();
    TParsedPage page;
    // Whatever the parser made of the lines is laid out, also when it
    // stopped at an unterminated comment, so the control stays usable.
    auto finish = [&] {
        FinishLoad(page);
        ScrollToY(0);
        HScrollBar->SetPosition(0);
        PaintPanel->update();
        // Cleared last, so a page loaded from strings has no file name and AddToHistory records
        // nothing for it.
        CurrentFile.clear();
    };
    try {
        if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
        page = parser_->ParseStrings(*Document, NameList, lines, Callbacks(true));
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void THtmlDisplay::Clear() {
    if (busy_) return;
    PrepareDocument();
    Base.clear();
    BaseTarget.clear();
    DocumentTitle.clear();
    DocHeight = 0;
    DocWidth = 0;
    // The scroll range goes to zero and both bars are hidden, so an empty control shows no scroll
    // bars.
    VScrollBar->SetScrollParams(0, VScrollBar->Page(), 0, 0);
    Document->SetScrollY(0);
    VScrollBar->hide();
    HScrollBar->hide();
    VScrollBar->resize(VScrollBar->width(), PaintPanel->height());
    if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
    PaintPanel->update();
}

// ---- Links

std::string THtmlDisplay::LinkToFileName(const std::string& link) const {
    return LinkFileName(link, serverRoot_, Base, CurrentFile);
}

void THtmlDisplay::FollowLink() {
    bool handled = false;
    // A handler that sets handled takes over the click entirely.
    if (OnHotSpotClick) OnHotSpotClick(this, HotSpotUrl, handled);
    if (handled) return;
    const TReadingPosition oldPos = ReadingPosition();
    const std::string url = HotSpotUrl;
    // A link starting with '#' stays on this page and adds a history entry only if the anchor
    // exists.
    if (!url.empty() && url[0] == '#') {
        if (JumpToAnchor(url)) AddToHistory(CurrentFile, DocumentTitle, FileType, oldPos);
        return;
    }
    const size_t hash = url.find('#');
    const std::string fragment = hash == std::string::npos ? std::string() : url.substr(hash);
    const std::string file = LinkToFileName(url.substr(0, hash));
    const std::string ext = ExtensionOf(file);
    // Only image and HTML extensions are loaded; a link with any other extension does nothing. A
    // link to the current HTML file only jumps to its fragment.
    if (ext == ".BMP" || ext == ".GIF" || ext == ".JPG" || ext == ".JPEG" || ext == ".PNG") {
        LoadImageFile(file);
    } else if (ext == ".HTM" || ext == ".HTML") {
        if (file != CurrentFile) LoadFromFile(file + fragment);
        else if (JumpToAnchor(fragment)) AddToHistory(CurrentFile, DocumentTitle, FileType, oldPos);
    }
}

bool THtmlDisplay::JumpToAnchor(const std::string& name) {
    std::string n = name;
    if (!n.empty() && n[0] == '#') n.erase(0, 1);
    if (n.empty()) return false;
    // Names are looked up upper-cased, so "#Top" finds "TOP".
    const int i = NameList.IndexOf(platform::AsciiUpper(n));
    if (i < 0) return false;
    // The parser files each anchor with the block that holds it.
    const auto* block = static_cast<const TSectionBase*>(NameList.Items[static_cast<size_t>(i)].Object);
    if (!block) return false;
    ScrollToY(block->TopY);
    HScrollBar->SetPosition(0);
    PaintPanel->update();
    return true;
}

// ---- History

void THtmlDisplay::AddToHistory(const std::string& oldFile, const std::string& oldTitle, int oldType,
                                const TReadingPosition& oldPosition) {
    // Nothing is recorded when history is disabled, when no file is loaded, or when file, type and
    // position are all unchanged.
    if (historyMaxCount_ < 1 || CurrentFile.empty()) return;
    if (oldFile == CurrentFile && oldType == FileType && oldPosition == ReadingPosition()) return;
    // Entry 0 always describes the page being shown. Before the new page is pushed, it is
    // rewritten with the old page's last title, type and position, so going back returns to where
    // the reader left off.
    if (!history_.empty() && !oldFile.empty()) {
        history_[0] = oldFile;
        positionHistory_[0]->Pos = oldPosition;
        positionHistory_[0]->FileType = oldType;
        titleHistory_[0] = oldTitle;
    }
    history_.insert(history_.begin(), CurrentFile);
    positionHistory_.Insert(0, new PositionObj{ReadingPosition(), FileType});
    titleHistory_.insert(titleHistory_.begin(), DocumentTitle);
    // Past the limit, the oldest entry is dropped from all three lists together, which keeps them
    // the same length.
    if (static_cast<int>(history_.size()) > historyMaxCount_) {
        history_.pop_back();
        positionHistory_.Delete(positionHistory_.Count() - 1);
        titleHistory_.pop_back();
    }
    if (OnHistoryChange) OnHistoryChange(this);
}

void THtmlDisplay::ClearHistory() {
    const bool had = !history_.empty();
    history_.clear();
    positionHistory_.Clear();
    titleHistory_.clear();
    if (had && OnHistoryChange) OnHistoryChange(this);
}

// ---- Reading position

TReadingPosition THtmlDisplay::ReadingPosition() const {
    int top = 0, index = 0;
    const int y = VScrollPos();
    // The position is the index of the block at the scroll offset plus the distance into it; with
    // no block there it is the default value.
    if (!Document->BlockAtY(y, top, index)) return {};
    return {index, y - top};
}

void THtmlDisplay::SetReadingPosition(const TReadingPosition& p) {
    // An index outside the document's blocks is ignored.
    if (p.Block < 0 || p.Block >= Document->Count()) return;
    ScrollToY(Document->BlockTop(p.Block) + p.Offset);
}

void THtmlDisplay::SetPosition(std::int64_t position) {
    if (position < 0) return;
    // The block index sits above bit 16 and the offset in the low 16 bits: 0x30005 means block 3,
    // offset 5.
    SetReadingPosition({static_cast<int>(position >> 16), static_cast<int>(position & 0xFFFF)});
}

}  // namespace htmlview
