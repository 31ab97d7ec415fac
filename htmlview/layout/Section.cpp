/*
 * Lays out and paints one block of flowing text together with its inline images and form controls.
 * Buff holds the text, and one placeholder character stands at each image or control position.
 * Fonts splits Buff into font runs by start position, and Images and FormControls are kept in
 * increasing position order. The block is built by AppendText, ChangeFont, AddImage and
 * AddFormControl. Arrange then breaks it into LineRec lines and places floats through the
 * IndentManager. Paint draws those lines and records their DrawX, which the hit tests
 * (LinkAtPoint, IndexAtPoint) read, so they need a prior Arrange and Paint.
 */
#include "htmlview/layout/Section.h"

#include "htmlview/layout/Canvas.h"
#include "htmlview/layout/SectionList.h"
#include "htmlview/util/HtmlUtils.h"
#include "htmlview/util/IndentManager.h"
#include "platform/core/runtime/Text.h"

#include <QWidget>
#include <algorithm>
#include <cassert>

namespace htmlview {

namespace {
// Longest stretch selectionRun reports, so with no selection a text piece is bounded only by font
// runs, placeholders and the line end.
constexpr int kMaxRun = 32000;

bool isPlaceholder(char c) { return c == kImageChar || c == kControlChar; }

// Lower-case numerals for list numbers 1 to 20. NumberMarker clamps other numbers into that range.
const char* const kRoman[20] = {"i",  "ii",  "iii",  "iv",  "v",  "vi",  "vii",  "viii",  "ix",  "x",
                                "xi", "xii", "xiii", "xiv", "xv", "xvi", "xvii", "xviii", "xix", "xx"};
}  // namespace

// Starts with one font run at position 0, so Fonts is never empty. The run carries the inline
// style flags and any open link. The shared state's sub/superscript mode is reset, so a new block
// starts at normal size.
TSection::TSection(int level, int align, const TUrlTarget* urlTarget, const TMyFont& font, TInlineState& state)
    : Level(level), Indent(level * kListIndent), Align(static_cast<std::uint8_t>(align)) {
    auto* run = new TFontObj(font, 0);
    run->TheFont->SetStyle(run->TheFont->Style() | state.StyleFlags);
    if (urlTarget) run->UrlTarget.Assign(urlTarget->LinkUrl, urlTarget->LinkTarget);
    Fonts.Add(run);
    state.SubSupMode = 0;
}

TSection::~TSection() {
    // Its controls stay with their form, which outlives the blocks; a page
    // that no longer shows them (a table refused at layout) does not submit them.
    for (TFormControlObj* c : FormControls) c->LeavePage();
    for (TFormControlObj* c : HiddenControls) c->LeavePage();
    Images.Clear();  // images leave the document's lists while it is still there
    if (Document) Document->ForgetObject(this);
}

// Takes a copy of the first run's font as it is now. ChangeFont reassigns that run in place while
// it still covers no characters, and paintMarker prefers this copy when it exists.
void TSection::KeepMarkerFont() { MarkerFont = std::make_unique<TMyFont>(*Fonts[0]->TheFont); }

bool TSection::onlyFloatingImages() const {
    // Each image holds one character and text never carries the image code,
    // so the buffer is all floats when it is as long as their count.
    assert(floatingImages_ <= Images.Count() && Images.Count() <= static_cast<int>(Buff.size()));
    return floatingImages_ == static_cast<int>(Buff.size());
}

// The length check happens before appending, so a single call can carry the block past
// kMaxSectionText. Every later call is then dropped.
void TSection::AppendText(std::string_view s) {
    if (s.empty() || CharCount > kMaxSectionText) return;
    std::string t(s);
    // Placeholder codes belong to images and controls only.
    for (char& c : t)
        if (isPlaceholder(c)) c = ' ';
    // A leading space is dropped at the block start, after a space, or when only floating images
    // come before it. This collapses space runs across calls, and floats at the start of a line
    // leave no visible gap.
    if (!t.empty() && t[0] == ' ' && (Buff.empty() || Buff.back() == ' ' || onlyFloatingImages())) t.erase(0, 1);
    Buff += t;
    CharCount = static_cast<int>(Buff.size());
}

// Gives an empty block one space, so that Arrange makes a line for it instead of only the clear
// gap. Returns the alignment code unchanged.
int TSection::EnsureText() {
    if (Buff.empty()) {
        Buff = " ";
        CharCount = 1;
    }
    return Align;
}

void TSection::ChangeFont(const TDocumentFonts& document, const TMyFont& font, const TInlineState& state) {
    TFontObj* run = Fonts.Last();
    // A run that covers no characters yet (its Pos equals CharCount) is reused instead of leaving
    // an empty run. Otherwise a new run starts at the end and inherits the previous run's link.
    if (run->Pos == CharCount) {
        run->TheFont->Assign(font);
    } else {
        auto* next = new TFontObj(font, CharCount);
        next->UrlTarget.Assign(run->UrlTarget.LinkUrl, run->UrlTarget.LinkTarget);
        Fonts.Add(next);
        run = next;
    }
    // The inline style flags are OR-ed onto the given font's style.
    run->TheFont->SetStyle(run->TheFont->Style() | state.StyleFlags);
    run->SubSup = static_cast<std::uint8_t>(state.SubSupMode);
    // Modes 1 and 2 are drawn lowered and raised in Paint. Both shrink the nominal size to three
    // quarters, so 12 becomes 9.
    if (state.SubSupMode == 1 || state.SubSupMode == 2)
        run->TheFont->SetNominalSize(document, MulDiv(run->TheFont->NominalSize, 3, 4));
}

void TSection::ChangeFontAndLink(bool isLinkStart, const TDocumentFonts& document, const TMyFont& font,
                                 const TUrlTarget* urlTarget, const TInlineState& state) {
    ChangeFont(document, font, state);
    TFontObj* run = Fonts.Last();
    // Unlike ChangeFont, the inherited link is cleared and set again only where a link starts. A
    // font change that ends a link therefore drops the target.
    run->UrlTarget.Clear();
    if (isLinkStart && urlTarget) run->UrlTarget.Assign(urlTarget->LinkUrl, urlTarget->LinkTarget);
}

void TSection::SetClear(const TAttributeList& attributes) {
    const TAttribute* a = attributes.Find(attrCLEAR);
    if (!a) return;
    // Only the first 15 characters are compared, without case. Any value other than left or right
    // means both sides (3). Without the attribute, ClearAttr keeps its value.
    std::string v = platform::AsciiLower(a->Text.substr(0, 15));
    ClearAttr = v == "left" ? 1 : v == "right" ? 2 : 3;
}

TImageObj* TSection::AddImage(const TAttributeList* attributes, TCell* cell) {
    // The new image's Pos is the current end, where its placeholder is appended. The assert keeps
    // Images in strictly increasing position order.
    assert(Images.Empty() || Images.Last()->Pos < CharCount);
    auto* img = new TImageObj(CharCount, attributes);
    img->Cell = cell;
    img->Document = Document;
    Images.Add(img);
    // floatingImages_ counts floats for onlyFloatingImages, which AppendText uses to drop a
    // leading space.
    if (img->Floating()) ++floatingImages_;
    Buff += kImageChar;
    CharCount = static_cast<int>(Buff.size());
    return img;
}

void TSection::AddFormControl(TFormControlObj* control) {
    if (!control) return;
    // Hidden controls take no place in the text; they are kept only so the destructor can call
    // LeavePage on them.
    if (control->IsHidden()) {
        HiddenControls.push_back(control);
        return;
    }
    // A visible control is placed at the current end, and its placeholder follows, in increasing
    // position order.
    control->Pos = CharCount;
    assert(FormControls.empty() || FormControls.back()->Pos < control->Pos);
    FormControls.push_back(control);
    Buff += kControlChar;
    CharCount = static_cast<int>(Buff.size());
}

// ---- measuring ----

int TSection::pieceEnd(int i, int end) const {
    // Placeholders stand exactly where images and controls are (text never carries their codes).
    const int runEnd = i + Fonts.GetRunLength(i, CharCount);
    // The piece stops at the first of: the requested end, the end of the current font run, the
    // next image, and the next control. Each piece is therefore plain text in one font.
    return std::min({end, runEnd, i + Images.DistanceToNext(i), i + FormControls.DistanceToControl(i)});
}

int TSection::pieceWidth(TCanvas& canvas, int start, int len) {
    if (len <= 0) return 0;
    const TFontObj* run = Fonts.GetRunAt(start);
    // Only the run at start is used for measuring, so callers must not let a piece cross a font
    // run. The run's Overhang is taken off once per piece.
    return canvas.Metrics.TextWidth(*run->TheFont, std::string_view(Buff).substr(static_cast<size_t>(start),
                                                                              static_cast<size_t>(len))) -
           run->Overhang;
}

// Returns how many of the piece's first characters fit within avail, and their width through
// width, assuming width grows with length. Probes lo + step with step doubling, then bisects. With
// len 20 and 11 characters fitting, it probes 1, 3, 7 and 15 (too wide), then 11, 13 and 12, and
// returns 11. If none fit it returns 0; if all fit, hi stays len + 1 and no bisection runs.
int TSection::fitPrefix(TCanvas& canvas, int start, int len, int avail, int& width) {
    // Galloping, then halving: the cost follows what fits, not the rest of the text.
    int lo = 0, loWidth = 0, hi = len + 1;
    for (int step = 1; lo < len;) {
        const int probe = std::min(len, lo + step);
        const int w = pieceWidth(canvas, start, probe);
        if (w > avail) {
            hi = probe;
            break;
        }
        lo = probe;
        loWidth = w;
        step *= 2;
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        const int w = pieceWidth(canvas, start, mid);
        if (w <= avail) {
            lo = mid;
            loWidth = w;
        } else {
            hi = mid;
        }
    }
    width = loWidth;
    return lo;
}

int TSection::TextWidth(TCanvas& canvas, int start, int count, bool stripTrailing) {
    // The range is clamped to the buffer. With stripTrailing, trailing spaces are left out but at
    // least one character stays.
    if (start < 0) start = 0;
    count = std::min(count, CharCount - start);
    if (count <= 0) return 0;
    if (stripTrailing)
        while (count > 1 && Buff[static_cast<size_t>(start + count - 1)] == ' ') --count;
    int w = 0;
    const int end = start + count;
    for (int i = start; i < end;) {
        char c = Buff[static_cast<size_t>(i)];
        if (c == kImageChar) {
            TImageObj* img = Images.FindImage(i);
            // Floating images add no width, since they sit beside the line. Inline images and
            // controls add their own widths.
            if (img && !img->Floating()) w += img->ImageWidth;
            ++i;
        } else if (c == kControlChar) {
            TFormControlObj* ctrl = FormControls.FindControl(i);
            if (ctrl) w += ctrl->Width();
            ++i;
        } else {
            int j = pieceEnd(i, end);
            w += pieceWidth(canvas, i, j - i);
            i = j;
        }
    }
    return w;
}

// Counts the characters from start that fit in width. Floats met before any text or inline object
// are placed at y now, and their width uses up line space. Floats met later go to laterFloats, to
// be placed below this line. floatHeight reports the tallest float placed here.
int TSection::FitChars(TCanvas& canvas, int width, int start, int count, int y, int& floatHeight,
                       std::vector<TImageObj*>& laterFloats, IndentManager& indents) {
    int used = 0, chars = 0;
    bool atStart = true;
    floatHeight = 0;
    const int end = start + count;
    int i = start;
    while (i < end) {
        char c = Buff[static_cast<size_t>(i)];
        if (c == kImageChar) {
            TImageObj* img = Images.FindImage(i);
            if (img && !img->Floating()) {
                // An inline image that does not fit ends the line before it, even on an empty
                // line. Arrange then forces at least one character.
                if (used + img->ImageWidth > width) break;
                used += img->ImageWidth;
                atStart = false;
            } else if (img && atStart) {
                int w = img->ImageWidth + img->HSpace;
                // A float first on the line goes there even when it is wider than the line.
                if (used + w > width && chars > 0) break;
                AddFloat(indents, y, img);
                floatHeight = std::max(floatHeight, img->ImageHeight);
                used += w;
            } else if (img) {
                laterFloats.push_back(img);
            }
            ++i;
            ++chars;
        } else if (c == kControlChar) {
            TFormControlObj* ctrl = FormControls.FindControl(i);
            int w = ctrl ? ctrl->Width() : 0;
            if (used + w > width) break;
            used += w;
            atStart = false;
            ++i;
            ++chars;
        } else {
            const int j = pieceEnd(i, end);
            const int len = j - i;
            int w = 0;
            // Characters that fit are counted even when the piece overflows. The count then marks
            // where the overflow falls, and Arrange moves the break back to a space.
            const int n = fitPrefix(canvas, i, len, width - used, w);
            atStart = false;
            chars += n;
            if (n < len) break;
            used += w;
            i = j;
        }
    }
    return std::min(chars, count);
}

// Works like FitChars but without placing floats: floats have zero width and are stepped over. The
// hit tests use it to find the character under an x offset. end is clamped to CharCount.
int TSection::FitCount(TCanvas& canvas, int width, int count, int start) {
    int used = 0, chars = 0;
    const int end = std::min(start + count, CharCount);
    int i = start;
    while (i < end) {
        char c = Buff[static_cast<size_t>(i)];
        if (c == kImageChar || c == kControlChar) {
            int w = 0;
            if (c == kImageChar) {
                TImageObj* img = Images.FindImage(i);
                if (img && !img->Floating()) w = img->ImageWidth;
            } else if (TFormControlObj* ctrl = FormControls.FindControl(i)) {
                w = ctrl->Width();
            }
            if (used + w > width) break;
            used += w;
            ++i;
            ++chars;
        } else {
            const int j = pieceEnd(i, end);
            const int len = j - i;
            int w = 0;
            const int n = fitPrefix(canvas, i, len, width - used, w);
            chars += n;
            if (n < len) break;
            used += w;
            i = j;
        }
    }
    return chars;
}

// FloatX is measured from indents.LeftEdge. A left float sits at the current left indent, and a
// right one ends at the right indent, with HSpace not counted in its x. ImageWidth + HSpace is
// reserved from y for ImageHeight.
void TSection::AddFloat(IndentManager& indents, int y, TImageObj* image) {
    const int w = image->ImageWidth + image->HSpace;
    const int h = image->ImageHeight;
    if (image->ImageAlign == iaLeft) {
        image->FloatX = indents.LeftAt(y) - indents.LeftEdge;
        indents.AddFloat(y, w, kAlignLeft, h);
    } else {
        image->FloatX = indents.RightAt(y) - indents.LeftEdge - image->ImageWidth;
        indents.AddFloat(y, w, kAlignRight, h);
    }
    image->FloatY = y;
}

// The space to move down so the block starts below floats on the cleared side or sides. With cl =
// 120 at y = 100 the left gap is 19. A position at or above y gives 0 through max.
int TSection::ClearSpace(const IndentManager& indents, int y) const {
    if (ClearAttr == 0) return 0;
    int cl, cr;
    indents.ClearPositions(cl, cr);
    int left = std::max(0, cl - y - 1), right = std::max(0, cr - y - 1);
    switch (ClearAttr) {
        case 1: return left;
        case 2: return right;
        default: return std::max(left, right);
    }
}

int TSection::AvailableWidth(const IndentManager& indents, int y) const {
    return indents.RightAt(y) - indents.LeftAt(y);
}

// ---- layout ----

int TSection::Arrange(TCanvas& canvas, int y, int& charIndex, int& maxWidth, IndentManager& indents) {
    // Records the block's top and its first global character index. Line records are reused, and
    // linesUsed_ counts those filled in this pass.
    TopY = y;
    FirstChar = charIndex;
    FlowHeight = 0;
    linesUsed_ = 0;
    indents.SetListLevel(y, Level);
    // An empty block takes only the clear gap and holds no lines.
    if (CharCount == 0) {
        Lines.Clear();
        int h = ClearSpace(indents, y);
        FlowHeight = PaintHeight = h;
        maxWidth = 0;
        return h;
    }
    LeftX = indents.LeftAt(y);
    maxWidth = indents.Width;
    // Images are sized against the width available at the block's top. maxWidth grows to the
    // widest image or control plus the indent.
    const int avail = indents.RightAt(y) - indents.LeftAt(y);
    for (int i = 0; i < Images.Count(); ++i) {
        TImageObj* img = Images[i];
        img->SizeImage(Document, canvas, avail, Fonts.GetRunAt(img->Pos));
        maxWidth = std::max(maxWidth, img->ImageWidth + Indent);
    }
    for (TFormControlObj* c : FormControls)
        if (c->TheControl) maxWidth = std::max(maxWidth, c->Width() + Indent);

    std::vector<TImageObj*> later;
    int p = 0;
    bool first = true;
    while (p < CharCount) {
        if (first) {
            first = false;
            // The clear gap becomes a line of its own, before the first text line, and sets no
            // characters.
            int d = ClearSpace(indents, y);
            if (d > 0) {
                LineRec& clearLine = nextLine();
                clearLine.Start = 0;
                clearLine.SpaceBefore = d;
                clearLine.DrawHt = d;
                FlowHeight += d;
                y += d;
            }
        }
        const int width = AvailableWidth(indents, y);
        const int remaining = CharCount - p;
        int floatHeight = 0;
        later.clear();
        // max(1, ...) forces progress: a line takes at least one character even when nothing fits.
        int n = std::max(1, FitChars(canvas, width, p, remaining, y, floatHeight, later, indents));
        // When the line ends before the block does, the break moves to a word boundary. After a
        // space, the spaces that follow join this line. Before a placeholder, the line breaks
        // there. Otherwise it backs up to the last space or placeholder. For "hello world" with 8
        // fitting, c = 7 ('o') backs up to the space at 5, so n = 6 and "hello " ends the line.
        if (n < remaining) {
            const int c = p + n - 1;
            const auto at = [this](int i) { return Buff[static_cast<size_t>(i)]; };
            if (at(c) == ' ') {
                while (p + n < CharCount && at(p + n) == ' ') ++n;
            } else if (c + 1 < CharCount && isPlaceholder(at(c + 1))) {
                // the break falls before the image or control
            } else {
                int k = c;
                while (k >= p && at(k) != ' ' && !isPlaceholder(at(k))) --k;
                // k == p (the only break point is the line's first character) counts as none, so
                // the word is kept whole.
                if (k > p) {
                    n = k - p + 1;
                } else {
                    // One word wider than the line stays whole, with the spaces after it.
                    int e = c + 1;
                    while (e < CharCount && at(e) != ' ' && !isPlaceholder(at(e))) ++e;
                    while (e < CharCount && at(e) == ' ') ++e;
                    n = e - p;
                }
            }
        }
        finishLine(canvas, indents, p, n, y, floatHeight, later);
        p += n;
    }
    while (Lines.Count() > linesUsed_) Lines.Delete(Lines.Count() - 1);
    // charIndex moves past this block's characters, ready for the next block.
    charIndex = FirstChar + CharCount;
    // A list item is stretched to reach indents.LevelBottom().
    if (Level > 0) FlowHeight = std::max(FlowHeight, indents.LevelBottom() - TopY);
    // PaintHeight also covers floats that hang below the text, so Paint's clip test does not skip
    // them. FlowHeight, which is returned, moves the next block down without them.
    PaintHeight = std::max(FlowHeight, indents.FloatBottom() - TopY);
    return FlowHeight;
}

// Resets and reuses the record at linesUsed_, or adds a new one. Arrange deletes the leftovers
// past linesUsed_ afterwards.
LineRec& TSection::nextLine() {
    if (linesUsed_ < Lines.Count()) *Lines[linesUsed_] = LineRec();
    else Lines.Add(new LineRec);
    return *Lines[linesUsed_++];
}

void TSection::finishLine(TCanvas& canvas, IndentManager& indents, int start, int n, int& y, int floatHeight,
                          std::vector<TImageObj*>& laterFloats) {
    LineRec* line = &nextLine();
    const int end = start + n;
    // A line of placeholders only takes no height from fonts, so an image on its own line sets the
    // height alone.
    bool onlyPlaceholders = true;
    for (int i = start; i < end; ++i)
        if (!isPlaceholder(Buff[static_cast<size_t>(i)])) {
            onlyPlaceholders = false;
            break;
        }
    if (!onlyPlaceholders) {
        int first = 0;
        // first gets the index of the run at start. Each run overlapping the line raises LineHt
        // and Descent to the tallest font on it.
        Fonts.GetRunAt(start, first);  // the runs before it end before the line
        for (int r = first; r < Fonts.Count() && Fonts[r]->Pos < end; ++r) {
            const TFontObj* run = Fonts[r];
            const int runEnd = r + 1 < Fonts.Count() ? Fonts[r + 1]->Pos : CharCount;
            if (runEnd > start) {
                line->LineHt = std::max(line->LineHt, run->FontHeight);
                line->Descent = std::max(line->Descent, run->Descent);
            }
        }
    }
    // Each inline image adds space above or below the line. With a 50-high image on a 16-high line
    // with Descent 4: top alignment gives SpaceAfter 34, middle gives 17 below and 17 above, and
    // the baseline default gives SpaceBefore 38.
    for (int i = Images.AtOrAfter(start); i < Images.Count() && Images[i]->Pos < end; ++i) {
        TImageObj* img = Images[i];
        if (img->Floating()) continue;
        const int e = img->ImageHeight;
        const int diff = e - line->LineHt;
        switch (img->ImageAlign) {
            case iaTop:
                line->SpaceAfter = std::max(line->SpaceAfter, diff);
                break;
            case iaMiddle: {
                const int half = diff / 2;
                line->SpaceAfter = std::max(line->SpaceAfter, half);
                line->SpaceBefore = std::max(line->SpaceBefore, diff - half);
                break;
            }
            default:
                line->SpaceBefore = std::max(line->SpaceBefore, e + line->Descent - line->LineHt);
                break;
        }
    }
    for (auto it = FormControls.AtOrAfter(start); it != FormControls.end() && (*it)->Pos < end; ++it) {
        TFormControlObj* c = *it;
        const int e = c->Height();
        // A control on the baseline also needs room for the descent. LineTop keeps the line's y,
        // which Shift moves along with the block.
        const int need = c->OnBaseline ? e + line->Descent - line->LineHt : e - line->LineHt;
        line->SpaceBefore = std::max(line->SpaceBefore, need);
        c->LineTop = y;
    }
    line->Start = start;
    line->Ln = n;
    const int left = indents.LeftAt(y), right = indents.RightAt(y);
    // Align 1 starts at the left indent. Align 2 centres the width without trailing spaces, never
    // left of the indent. Otherwise the line ends one pixel inside the right indent. With left 0,
    // right 300 and width 100, the line starts at 100 when centred and at 199 when right-aligned.
    if (Align == 1) {
        line->LineIndent = left;
    } else {
        const int w = TextWidth(canvas, start, n, true);
        line->LineIndent = Align == 2 ? std::max(left, (left + right - w) / 2) : right - w - 1;
    }
    const int total = line->Total();
    FlowHeight += total;
    y += total;
    // DrawHt also covers floats placed at this line's top. Floats met later on the line are placed
    // at the new y below it and extend DrawHt too.
    line->DrawHt = std::max(total, floatHeight);
    for (TImageObj* img : laterFloats) {
        AddFloat(indents, y, img);
        line->DrawHt = std::max(line->DrawHt, total + img->ImageHeight);
    }
    laterFloats.clear();
}

// max is all the text on one line plus floats and the indent. min is the widest word or fixed
// inline image plus floats and the indent. Images are sized with no available width, and
// percentage widths are left out because they follow the container.
void TSection::WidthLimits(TCanvas& canvas, int& min, int& max) {
    min = max = 0;
    if (CharCount == 0) return;
    int floats = 0;
    for (int i = 0; i < Images.Count(); ++i) {
        TImageObj* img = Images[i];
        img->SizeImage(Document, canvas, 0, Fonts.GetRunAt(img->Pos));
        if (img->WidthIsPercent) continue;
        if (img->Floating()) floats += img->ImageWidth + img->HSpace;
        else min = std::max(min, img->ImageWidth);
    }
    max = floats + TextWidth(canvas, 0, CharCount, false) + Indent;
    int i = 0;
    while (i < CharCount) {
        // Words end at spaces and image placeholders. A control counts as part of the word around
        // it.
        int j = i;
        while (j < CharCount && Buff[static_cast<size_t>(j)] != ' ' && Buff[static_cast<size_t>(j)] != kImageChar) ++j;
        if (j > i) min = std::max(min, TextWidth(canvas, i, j - i, false));
        i = j + 1;
    }
    min += floats + Indent;
}

// Float tops and control line tops hold absolute y values, so they move with the block.
void TSection::Shift(int dy, int dChars) {
    TSectionBase::Shift(dy, dChars);
    for (int i = 0; i < Images.Count(); ++i) Images[i]->FloatY += dy;
    for (TFormControlObj* c : FormControls) c->LineTop += dy;
}

// ---- painting ----

int TSection::selectionRun(int p, bool& selected) const {
    // Returns how many characters from p share one selection state, capped at kMaxRun, and sets
    // selected when p is inside the selection. With a global selection of 10..20 and FirstChar 5,
    // p = 2 gives 3 unselected, and p = 7 gives 8 selected.
    selected = false;
    if (!Document) return kMaxRun;
    const int s = Document->SelStart - FirstChar, e = Document->SelEnd - FirstChar;
    if (s >= e) return kMaxRun;
    if (p >= s && p < e) {
        selected = true;
        return std::min(e - p, kMaxRun);
    }
    if (p < s) return std::min(s - p, kMaxRun);
    return kMaxRun;
}

// Letters cover 1 to 26 and roman numerals cover 1 to 20, with numbers outside clamped. So 30 in
// style 'a' gives "z." and 25 in style 'i' gives "xx.". Any other style gives the decimal number.
std::string TSection::NumberMarker() const {
    const int n = ListNumber;
    std::string r;
    switch (NumberStyle) {
        case 'A': r = std::string(1, static_cast<char>('A' + std::clamp(n - 1, 0, 25))); break;
        case 'a': r = std::string(1, static_cast<char>('a' + std::clamp(n - 1, 0, 25))); break;
        case 'I':
            r = platform::AsciiUpper(kRoman[std::clamp(n, 1, 20) - 1]);
            break;
        case 'i': r = kRoman[std::clamp(n, 1, 20) - 1]; break;
        default: r = std::to_string(n); break;
    }
    return r + ".";
}

// Numbers end 5 pixels left of the text start. A bullet is a 5 x 5 ellipse in the same gap,
// centred on the middle of the line.
void TSection::paintMarker(TCanvas& canvas, int x, int y, const LineRec& line) {
    const int b = LeftX + x;
    const int scrollY = Document ? Document->ScrollY : 0;
    if (ListType == 1) {
        std::string marker = NumberMarker();
        canvas.Font = MarkerFont ? *MarkerFont : *Fonts[0]->TheFont;
        canvas.BrushClear = true;
        int w = canvas.TextWidth(marker);
        canvas.TextOut(b - 5 - w, y - line.Descent - scrollY, marker);
    } else if (ListType == 2 && !Plain) {
        const int m = y - line.LineHt / 2 - scrollY;
        const TColor back = Document ? Document->BackColor : clWhite;
        const TColor text = Document ? Document->TextColor : clBlack;
        const TColor bare = back & ~kPaletteRelative;
        // On a light background, bullets are filled and coloured by level: clNavy for levels 1 and
        // 4, clMaroon for 2 and 5, and clRed otherwise. On any other background they are outlines
        // in the text colour.
        const bool light = bare == clBtnFace || (back & 0xFFFFFF) == 0xFFFFFF || (back & 0xFFFFFF) == 0xC0C0C0 ||
                           (bare == clWindow && ColorToRGB(clWindow) == 0xFFFFFF);
        if (light) {
            const TColor c = (Level == 1 || Level == 4) ? clNavy : (Level == 2 || Level == 5) ? clMaroon : clRed;
            canvas.PenColor = c;
            canvas.BrushColor = c;
            canvas.BrushClear = false;
        } else {
            canvas.PenColor = text;
            canvas.BrushClear = true;
        }
        canvas.Ellipse(QRect(QPoint(b - 10, m - 2), QPoint(b - 5 - 1, m + 3 - 1)));
        // Pen and brush go back to the page's colours for the text that follows.
        canvas.BrushClear = false;
        canvas.BrushColor = back;
        canvas.PenColor = text;
    }
}

int TSection::Paint(TCanvas& canvas, const QRect& clipRect, IndentManager& indents, int x0, int y0) {
    const int result = y0 + FlowHeight;
    const int scrollY = Document ? Document->ScrollY : 0;
    // The y below the block is returned whether or not it is painted. Work is skipped when the
    // whole block, hanging floats included, lies outside the clip.
    if (y0 + PaintHeight - scrollY < clipRect.top() || y0 - scrollY > clipRect.bottom()) return result;
    canvas.TextBaseline = true;
    const TColor back = Document ? Document->BackColor : clWhite;
    int y = y0;
    bool markerDone = false;
    for (int li = 0; li < Lines.Count(); ++li) {
        LineRec& line = *Lines[li];
        // y moves to the bottom of the line's text box. Text is drawn at y - Descent, the
        // baseline.
        y += line.SpaceBefore + line.LineHt;
        // The marker goes with the first line that holds characters, so a clear-gap line is
        // skipped.
        if (!markerDone && line.Ln > 0) {
            markerDone = true;
            if (ListType == 1 || ListType == 2) paintMarker(canvas, x0, y, line);
        }
        int x = x0 + line.LineIndent;
        // DrawX and DrawY are read by LinkAtPoint and IndexAtPoint, so a hit test only sees the
        // last paint's positions.
        line.DrawX = x;
        line.DrawY = y - line.LineHt;
        const int lineTop = y - line.LineHt - line.SpaceBefore;
        const int end = line.Start + line.Ln;
        for (int i = line.Start; i < end;) {
            const char c = Buff[static_cast<size_t>(i)];
            if (c == kImageChar) {
                TImageObj* img = Images.FindImage(i);
                const TFontObj* run = Fonts.GetRunAt(i);
                if (img && !img->Floating()) {
                    img->DrawImage(canvas, x, run, y - line.Descent, lineTop);
                    x += img->ImageWidth;
                } else if (img) {
                    // Floats are drawn at their layout position rather than at x, and take no
                    // width on the line.
                    img->DrawImage(canvas, x0 + img->FloatX, run, y - line.Descent, img->FloatY);
                }
                ++i;
            } else if (c == kControlChar) {
                if (TFormControlObj* ctrl = FormControls.FindControl(i); ctrl && ctrl->TheControl) {
                    // Controls are child widgets. Each paint moves them to their scrolled
                    // position, shows them and marks them Shown.
                    ctrl->Shown = true;
                    const int top = ctrl->OnBaseline ? y - ctrl->Height() - line.Descent - scrollY
                                                     : y - ctrl->Height() - scrollY;
                    ctrl->TheControl->move(x, top);
                    ctrl->TheControl->show();
                    ctrl->Placed(OwnerCell);
                    x += ctrl->Width();
                }
                ++i;
            } else {
                bool selected;
                // Text pieces also break at the selection edges so each piece is drawn in one
                // state. Selected text uses the page colour on a brush in the font colour.
                const int selCount = selectionRun(i, selected);
                const int j = std::min(pieceEnd(i, end), i + selCount);
                const TFontObj* run = Fonts.GetRunAt(i);
                const std::string_view piece = std::string_view(Buff).substr(static_cast<size_t>(i),
                                                                             static_cast<size_t>(j - i));
                canvas.Font = *run->TheFont;
                if (selected) {
                    canvas.BrushClear = false;
                    canvas.BrushColor = run->TheFont->Color();
                    canvas.Font.SetColor(back);
                } else {
                    canvas.BrushClear = true;
                }
                // Preformatted text is clipped to the block's clip width and to the line's band,
                // so a long line draws no further.
                if (Preformatted()) {
                    QRect clip(QPoint(x0, lineTop - scrollY), QPoint(x0 + indents.ClipWidth - 1, y + line.SpaceAfter - scrollY - 1));
                    canvas.TextOutClipped(clip, x - run->Overhang / 2, y - line.Descent - scrollY, piece);
                } else {
                    // Superscript (2) is raised by a third of the font height. Subscript (1) is
                    // lowered by half the descent plus one.
                    int shift = run->SubSup == 2 ? -run->FontHeight / 3 : run->SubSup == 1 ? run->Descent / 2 + 1 : 0;
                    canvas.TextOut(x - run->Overhang / 2, y - line.Descent - scrollY + shift, piece);
                }
                // x advances by the measured width less the overhang, matching pieceWidth, so the
                // pieces stay where layout put them.
                x += canvas.Metrics.TextWidth(*run->TheFont, piece) - run->Overhang;
                i = j;
            }
        }
        y += line.SpaceAfter;
    }
    canvas.BrushClear = false;
    return result;
}

// ---- hit tests ----

bool TSection::LinkAtPoint(TCanvas& canvas, int x, int y, TFormControlObj*& formImage,
                           std::unique_ptr<TUrlTarget>& urlTarget) {
    // y is relative to the block's top. Images are tested first. In text, FitCount finds the
    // character under x, and the link on that character's font run, if any, is the target. Points
    // left of or past the line's text give no link.
    int ix = 0, iy = 0;
    TImageObj* img = Images.ImageHit(x, TopY + y, ix, iy);
    if (!img) {
        int top = 0;
        for (int li = 0; li < Lines.Count(); ++li) {
            const LineRec& line = *Lines[li];
            if (y < top + line.Total()) {
                if (x < line.DrawX) return false;
                int n = FitCount(canvas, x - line.DrawX, line.Ln, line.Start);
                if (n >= line.Ln) return false;
                const TFontObj* run = Fonts.GetRunAt(line.Start + n);
                if (!run->IsLink()) return false;
                urlTarget = std::make_unique<TUrlTarget>(run->UrlTarget);
                return true;
            }
            top += line.Total();
        }
        return false;
    }
    if (img->FormControl) {
        formImage = img->FormControl;
        img->FormControl->RecordHit(ix, iy);
        return true;
    }
    // A USEMAP image asks the map named MapName, and that map's answer stands even when no area is
    // hit. Without such a map, it falls back to the link around the image.
    if (img->UseMap && Document) {
        for (int m = 0; m < Document->Maps.Count(); ++m)
            if (Document->Maps[m]->Name == img->MapName) return Document->Maps[m]->HitTest(ix, iy, urlTarget);
    }
    const TFontObj* run = Fonts.GetRunAt(img->Pos);
    if (!run->IsLink()) return false;
    urlTarget = std::make_unique<TUrlTarget>(run->UrlTarget);
    // ISMAP appends the click offset inside the image, e.g. "?12,5".
    if (img->IsMap) urlTarget->LinkUrl += "?" + std::to_string(ix) + "," + std::to_string(iy);
    return true;
}

bool TSection::ImageAtPoint(int x, int y, int& ix, int& iy, TImageObj*& image) {
    TImageObj* img = Images.ImageHit(x, TopY + y, ix, iy);
    if (!img) return false;
    image = img;
    return true;
}

// Returns the global index under the point, stepping to the next character when x is past the
// middle of the one under it. With that character 8 wide from caretX 100, x = 105 moves on. inText
// is false left of or past the line's text. caretY is relative to the block's top. Returns -1
// below the last line.
int TSection::IndexAtPoint(TCanvas& canvas, int x, int y, bool& inText, int& caretHeight, int& caretY,
                           int& caretX, TCell*&) {
    int top = 0;
    for (int li = 0; li < Lines.Count(); ++li) {
        const LineRec& line = *Lines[li];
        if (y < top + line.Total()) {
            inText = true;
            caretHeight = line.LineHt;
            caretY = top + line.SpaceBefore;
            if (x < line.DrawX) {
                inText = false;
                caretX = line.DrawX;
                return FirstChar + line.Start;
            }
            int n = FitCount(canvas, x - line.DrawX, line.Ln, line.Start);
            caretX = line.DrawX + TextWidth(canvas, line.Start, n, false);
            if (n >= line.Ln) {
                inText = false;
            } else {
                const int w = TextWidth(canvas, line.Start + n, 1, false);
                if (x > caretX + w / 2) {
                    ++n;
                    caretX += w;
                }
            }
            return FirstChar + line.Start + n;
        }
        top += line.Total();
    }
    return -1;
}

bool TSection::PointOfIndex(TCanvas& canvas, int index, int& y, int& x) {
    if (CharCount == 0 || index < FirstChar || index > FirstChar + CharCount) return false;
    const int rel = index - FirstChar;
    int yy = TopY;
    for (int li = 0; li < Lines.Count(); ++li) {
        const LineRec& line = *Lines[li];
        if (rel < line.Start + line.Ln) {
            y = yy;
            // y is the top of the line's whole band, SpaceBefore included. x is measured from the
            // line's indent.
            x = line.LineIndent + TextWidth(canvas, line.Start, rel - line.Start, false);
            return true;
        }
        yy += line.Total();
    }
    return false;
}

bool TSection::CharAtIndex(int index, char& ch, TSectionBase*& block) {
    if (index < FirstChar || index >= FirstChar + CharCount) return false;
    ch = Buff[static_cast<size_t>(index - FirstChar)];
    block = this;
    return true;
}

int TSection::Search(int from, std::string_view text, bool matchCase) {
    if (CharCount == 0 || text.empty() || from >= FirstChar + CharCount) return -1;
    // A from value before this block starts the search at its first character.
    const size_t start = static_cast<size_t>(std::max(0, from - FirstChar));
    if (matchCase) {
        size_t p = Buff.find(text, start);
        return p == std::string::npos ? -1 : FirstChar + static_cast<int>(p);
    }
    // Without case, each byte is compared after LowerCp1252 on both sides.
    const size_t len = text.size();
    for (size_t i = start; i + len <= Buff.size(); ++i) {
        size_t k = 0;
        while (k < len && LowerCp1252(static_cast<unsigned char>(Buff[i + k])) ==
                              LowerCp1252(static_cast<unsigned char>(text[k])))
            ++k;
        if (k == len) return FirstChar + static_cast<int>(i);
    }
    return -1;
}

// Writes the selected part of each line to TextSink, with placeholders left out. A CRLF follows
// each line the selection runs past the end of.
void TSection::CopySelected() {
    if (!Document || !Document->TextSink) return;
    const int s = Document->SelStart - FirstChar, e = Document->SelEnd - FirstChar;
    for (int li = 0; li < Lines.Count(); ++li) {
        const LineRec& line = *Lines[li];
        const int ls = line.Start, le = line.Start + line.Ln;
        if (line.Ln == 0) continue;
        if (ls >= e) break;
        if (le <= s) continue;
        const int a = std::max(ls, s), b = std::min(le, e);
        std::string out;
        // A line whose start is selected gets three spaces for each kListIndent of its indent, so
        // a LineIndent of 2 * kListIndent gives six.
        if (s <= ls && line.LineIndent > 0) out.append(static_cast<size_t>(3 * (line.LineIndent / kListIndent)), ' ');
        for (int i = a; i < b; ++i)
            if (!isPlaceholder(Buff[static_cast<size_t>(i)])) out += Buff[static_cast<size_t>(i)];
        Document->TextSink->Write(out);
        if (e >= le) Document->TextSink->Write("\r\n");
    }
}

void TSection::RefreshFonts() {
    if (Document) {
        Fonts.RefreshAll(*Document);
        if (MarkerFont) MarkerFont->Refresh(*Document, Document->TextColor);
    }
    RefreshSize();
}

// ---- preformatted ----

void TPreFormated::AppendText(std::string_view s) {
    // Unlike TSection::AppendText, leading spaces are kept, so preformatted spacing survives.
    if (s.empty() || CharCount > kMaxSectionText) return;
    std::string t(s);
    for (char& c : t)
        if (c == kImageChar || c == kControlChar) c = ' ';
    Buff += t;
    CharCount = static_cast<int>(Buff.size());
}

int TPreFormated::Arrange(TCanvas& canvas, int y, int& charIndex, int& maxWidth, IndentManager& indents) {
    // Lays out as usual, but reports the full width of the unwrapped text from WidthLimits as
    // maxWidth.
    int h = TSection::Arrange(canvas, y, charIndex, maxWidth, indents);
    int mn, mx;
    WidthLimits(canvas, mn, mx);
    maxWidth = mx;
    return h;
}

void TPreFormated::WidthLimits(TCanvas& canvas, int& min, int& max) {
    max = TextWidth(canvas, 0, CharCount, false) + Indent;
    // The smallest width is the full width, capped at 500.
    min = std::min(500, max);
}

}  // namespace htmlview
