/*
 * Turns tokenised HTML into the section and block tree of a TSectionList. Each entry point caps
 * the input at kMaxPageBytes. run sets up the font stack and a first section, drives bodyLoop, and
 * has a fresh parser append a notice when bytes or parts ran out. bodyLoop handles structural tags
 * and passes inline and block tags to handler. Lists, PRE, tables, CENTER and DIV, SELECT,
 * TEXTAREA, MAP and SCRIPT each have a loop that reads tokens until its end tag, the end of input,
 * or a stop tag left to the caller. All share section_ (owned until closeSection gives it to
 * cell_), cell_, the font stack, the open link, justify_ and the style flags. Nesting counters
 * bound the recursion.
 */
#include "htmlview/parser/Parser.h"

#include "htmlview/blocks/HorzLine.h"
#include "htmlview/blocks/ListItems.h"
#include "htmlview/blocks/Spaces.h"
#include "htmlview/blocks/TextArea.h"
#include "htmlview/layout/Section.h"
#include "htmlview/tables/Table.h"
#include "htmlview/util/HtmlUtils.h"
#include "platform/core/runtime/Codepage.h"
#include "platform/core/runtime/Text.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>

namespace htmlview {

namespace {
// The font stack's depth limit: push refuses beyond it.
constexpr int kMaxFonts = 25;
// Point sizes for FONT SIZE 1 to 7. Level 3 is the base level initParser starts with.
constexpr int kFontSizes[7] = {8, 10, 12, 14, 18, 24, 36};
constexpr int kPreFontSizes[7] = {7, 8, 10, 12, 15, 20, 30};
// Option text and values are cut to this many characters.
constexpr int kMaxOptionText = 80;

TSymbolSet symbols(std::initializer_list<THtmlSymbol> list) {
    TSymbolSet s;
    for (THtmlSymbol x : list) s.set(x);
    return s;
}

const TSymbolSet& listEnds() {
    static const TSymbolSet s = symbols({symEndOL, symEndUL, symEndDIR, symEndMENU, symEndDL, symEndBLOCKQUOTE});
    return s;
}

// The tags that end a table cell's or caption's content. The body loop leaves them to tableLoop.
const TSymbolSet& cellStop() {
    static const TSymbolSet s =
        symbols({symEndTABLE, symTD, symEndTD, symTR, symEndTR, symTH, symEndTH, symCAPTION, symEndCAPTION});
    return s;
}

// The tags the block-and-inline handler takes (text included).
const TSymbolSet& handlerTags() {
    static const TSymbolSet s = symbols({
        symText,   symP,        symEndP,      symB,         symEndB,     symSTRONG,  symEndSTRONG, symI,
        symEndI,   symEM,       symEndEM,     symCITE,      symEndCITE,  symVAR,     symEndVAR,    symU,
        symEndU,   symS,        symEndS,      symSTRIKE,    symEndSTRIKE, symSUB,    symEndSUB,    symSUP,
        symEndSUP, symBR,       symH,         symEndH,      symTT,       symCODE,    symKBD,       symSAMP,
        symEndTT,  symEndCODE,  symEndKBD,    symEndSAMP,   symEndFONT,  symEndBIG,  symEndSMALL,  symADDRESS,
        symEndADDRESS, symPRE,  symIMG,       symA,         symEndA,     symTABLE,   symINPUT,     symSELECT,
        symFORM,   symEndFORM,  symTEXTAREA,  symEndTEXTAREA, symFONT,   symBASEFONT, symBIG,      symSMALL,
        symMAP,    symSCRIPT,
    });
    return s;
}

bool isListStart(THtmlSymbol s) { return s == symOL || s == symUL || s == symDIR || s == symMENU || s == symDL; }

// An absent attribute and an empty one both give an empty string.
std::string attrText(const TAttributeList& attrs, THtmlSymbol sym) {
    const TAttribute* a = attrs.Find(sym);
    return a ? a->Text : std::string();
}

// "left" 1, "center" 2, "right" 3 (lower-cased, first 10 characters); Default otherwise.
int alignOf(const TAttributeList& attrs, int def) {
    const TAttribute* a = attrs.Find(attrALIGN);
    if (!a) return def;
    const std::string v = platform::AsciiLower(a->Text.substr(0, 10));
    if (v == "left") return 1;
    if (v == "center") return 2;
    if (v == "right") return 3;
    return def;
}

// A table's ALIGN: "left" 1, "center" 2, "right" 3, else 0.
int alignCode(const std::string& v) {
    const std::string l = platform::AsciiLower(v);
    return l == "left" ? 1 : l == "center" ? 2 : l == "right" ? 3 : 0;
}

// VALIGN "top" or "baseline" 0, "middle" 1, "bottom" 2 (first 9 characters); def otherwise.
int valignOf(const TAttributeList& attrs, int def) {
    const TAttribute* a = attrs.Find(attrVALIGN);
    if (!a) return def;
    const std::string v = platform::AsciiLower(a->Text.substr(0, 9));
    if (v == "top" || v == "baseline") return 0;
    if (v == "middle") return 1;
    if (v == "bottom") return 2;
    return def;
}

// Anchors that named a discarded section move to its successor.
void repointAnchors(TStringList* names, const void* from, void* to) {
    if (!names) return;
    for (auto& item : names->Items)
        if (item.Object == from) item.Object = to;
}

// Counts one level of container nesting for the lifetime of a loop.
class NestingLevel {
public:
    explicit NestingLevel(int& depth) : depth_(depth) { ++depth_; }
    ~NestingLevel() { --depth_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    int& depth_;
};
}  // namespace

THtmlParser::THtmlParser() = default;
THtmlParser::~THtmlParser() = default;

// ---- entry points ----

const char* const kPageCutNotice =
    "<HR><P><B>The rest of this page is not shown: a page may be at most 2 MB.</B>";

// Parsed as HTML after the page, like the byte notice.
const char* const kPartsCutNotice =
    "<HR><P><B>The rest of this page is not shown: a page may have at most 250000 paragraphs, lines, table rows "
    "and cells.</B>";

// Plain text, appended to a section rather than parsed.
const char* const kControlsCutNotice =
    "The form controls after this point are not shown: a page may hold at most 5000.";

// A longer buffer is cut at the bound, and run is told so that it adds the notice.
void THtmlParser::ParseHtmlBuffer(TSectionList& document, TStringList* nameList, const char* buffer, size_t length) {
    const bool cut = length > kMaxPageBytes;
    tok_.SetBuffer(buffer, std::min(length, kMaxPageBytes));
    run(document, nameList, cut);
}

void THtmlParser::ParseHtmlStrings(TSectionList& document, TStringList* nameList,
                                   const std::vector<std::string>& lines) {
    // The page as the tokeniser reads it: each line and its line end.
    std::size_t bytes = 0, whole = 0;
    while (whole < lines.size() && bytes + lines[whole].size() + 1 <= kMaxPageBytes) bytes += lines[whole++].size() + 1;
    // Every line counts its length plus one for the line end. If the bound were 10, lines of 4 and
    // 8 characters would keep the first whole (5 bytes), and 14 would pass the bound.
    if (whole == lines.size()) {
        tok_.SetStrings(&lines);
        run(document, nameList);
        return;
    }
    // The lines up to the bound, the last one cut so that with its line end it fills the page.
    std::vector<std::string> kept(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(whole));
    // In that example the second line is cut to 10 - 5 - 1 = 4 characters, filling the page with
    // its line end. With only one byte left, no partial line is added.
    if (kMaxPageBytes - bytes > 1) kept.push_back(lines[whole].substr(0, kMaxPageBytes - bytes - 1));
    tok_.SetStrings(&kept);
    run(document, nameList, true);
}

namespace {
// A page file's text as the viewer takes it: valid UTF-8 with non-ASCII
// characters becomes Windows-1252, anything else stays. A cut may split the
// last UTF-8 sequence; that character goes rather than the whole encoding.
void toViewerText(std::string& bytes, bool cut) {
    if (!platform::HasNonAscii(bytes)) return;
    std::size_t keep = bytes.size();
    if (cut) {
        const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        // Up to three trailing continuation bytes (10xxxxxx) go, and then the lead byte before
        // them. A page ending in a lone lead byte loses just that byte, while one ending in ASCII
        // loses nothing.
        for (int i = 0; i < 3 && keep > 0 && (at(keep - 1) & 0xC0) == 0x80; ++i) --keep;
        if (keep > 0 && at(keep - 1) >= 0xC0) --keep;
    }
    const std::string whole = bytes.substr(0, keep);
    // Text that is not valid UTF-8 stays untouched, at its full cut length.
    if (platform::IsValidUtf8(whole)) bytes = platform::Utf8ToCp1252(whole);
}
}  // namespace

void THtmlParser::ParseHtmlFile(TSectionList& document, TStringList* nameList, const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    // Failing to open or read throws EInOutError, and the document is not touched.
    if (!in) throw EInOutError("Cannot open file " + fileName);
    // One byte past the bound tells a cut page from one of exactly that size.
    std::string bytes(kMaxPageBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) throw EInOutError("Read error in file " + fileName);
    // gcount gives the bytes actually read, which is fewer for a short file.
    bytes.resize(static_cast<size_t>(in.gcount()));
    const bool cut = bytes.size() > kMaxPageBytes;
    if (cut) bytes.resize(kMaxPageBytes);
    toViewerText(bytes, cut);
    tok_.SetBuffer(bytes.data(), bytes.size());
    try {
        // The document keeps what was parsed before the error.
        run(document, nameList, cut);
    } catch (const EParseError&) {
        // An unterminated comment ends the file; what came before it stays.
    }
}

void THtmlParser::run(TSectionList& document, TStringList* nameList, bool cut) {
    initParser(document, nameList);
    // An open comment ends the input; everything before it, the text right
    // before it included, is parsed, and the error is raised afterwards.
    tok_.StopAtOpenComment = true;
    try {
        tok_.ReadCharSkipComments();
        tok_.ReadNextToken();
        // Level 0 with no stop tags runs until the end of input or /BODY.
        bodyLoop(0, TSymbolSet());
    } catch (...) {
        cleanUp();
        throw;
    }
    // Cleanup runs before the notice and before the deferred error, so any open section joins the
    // document first.
    cleanUp();
    if (cut || partsCut_) {
        // At the root, after whatever the page left open, in the base font.
        // Parts end the page before its bytes do.
        THtmlParser notice;
        const char* const text = partsCut_ ? kPartsCutNotice : kPageCutNotice;
        notice.ParseHtmlBuffer(document, nameList, text, std::strlen(text));
        return;  // a comment open at the cut is cut, not unterminated
    }
    // Raised only after cleanup, so the parsed content stays in the document.
    if (tok_.OpenCommentAtEnd) throw EParseError(THtmlTokenizer::kOpenCommentMessage);
}

void THtmlParser::initParser(TSectionList& document, TStringList* nameList) {
    doc_ = &document;
    // An explicit list wins, and otherwise the document's own list is used.
    names_ = nameList ? nameList : document.NameList;
    if (names_ && !document.NameList) document.NameList = names_;  // sections that go leave it
    cell_ = doc_;
    tok_.Viewer = doc_->Viewer;
    tok_.OnInclude = OnInclude;
    fonts_.clear();
    auto base = std::make_unique<TMyFont>();
    base->SetName(doc_->BodyFontName);
    base->SetColor(doc_->TextColor);
    // The base font is 12 points, matching baseFontLevel_ 3.
    base->SetNominalSize(*doc_, 12);
    base->SetCharset(doc_->FontCharset);
    fonts_.push_back(std::move(base));
    link_.Clear();
    inLink_ = false;
    baseFontLevel_ = 3;
    Title.clear();
    BaseHref.clear();
    BaseTarget.clear();
    justify_ = 1;
    state_ = TInlineState();
    form_ = nullptr;
    controlsCut_ = false;
    parts_ = 0;
    partsCut_ = false;
    nesting_ = 0;
    tableNesting_ = 0;
    section_.reset();
    // A section is open from the start, so the first text has somewhere to go.
    openSection(0, 1);
}

void THtmlParser::cleanUp() {
    tok_.Attributes.Clear();
    tok_.RawScript = false;
    // The open section goes to the current cell, or it is dropped when there is none, as between
    // table cells.
    if (cell_) closeSection();
    section_.reset();
    fonts_.clear();
    link_.Clear();
    inLink_ = false;
    cell_ = nullptr;
    form_ = nullptr;
}

// ---- fonts, sections, links ----

bool THtmlParser::push() {
    // Pushes a copy of the top font. It returns false at kMaxFonts, and callers then skip their
    // change.
    if (static_cast<int>(fonts_.size()) >= kMaxFonts) return false;
    fonts_.push_back(std::make_unique<TMyFont>(top()));
    return true;
}

void THtmlParser::pop() {
    // The base font at the bottom is never popped.
    if (fonts_.size() > 1) fonts_.pop_back();
}

void THtmlParser::popTo(size_t height) {
    while (fonts_.size() > std::max<size_t>(height, 1)) fonts_.pop_back();
}

void THtmlParser::countPart() {
    // Every block, section, row and cell counts. Input ends the moment the count reaches
    // kMaxPageParts, and the != makes that happen only once.
    if (++parts_ != kMaxPageParts) return;
    partsCut_ = true;
    tok_.EndInput();
}

void THtmlParser::addBlock(TSectionBase* block) {
    countPart();
    cell_->AddBlock(block);
}

void THtmlParser::startSection(std::unique_ptr<TSection> section) {
    countPart();
    // The caller closes any previous section first, because the assignment drops it.
    section_ = std::move(section);
    section_->Document = doc_;
}

void THtmlParser::openSection(int level, int align) {
    // The new section takes the current font, the style state and the open link, if any.
    startSection(std::make_unique<TSection>(level, align, inLink_ ? &link_ : nullptr, top(), state_));
}

void THtmlParser::ensureSection(int level) {
    if (!section_) openSection(level, justify_);
}

void THtmlParser::closeSection() {
    if (!section_) return;
    // Ownership passes to the cell, so release keeps the block alive.
    if (cell_) cell_->AddBlock(section_.release());
    else section_.reset();
}

void THtmlParser::applyFont() {
    // Text appended afterwards uses the new top font and style.
    if (section_) section_->ChangeFont(*doc_, top(), state_);
}

void THtmlParser::closeLink(bool always) {
    // With always set, the section's font and link are reset even when no link is open.
    if (!inLink_ && !always) return;
    if (inLink_) {
        link_.Clear();
        inLink_ = false;
        pop();
    }
    if (section_) section_->ChangeFontAndLink(false, *doc_, top(), nullptr, state_);
}

// Whether any anchor name points at this section, which keeps tableText from dropping it.
bool THtmlParser::named(const TSection* section) const {
    if (!names_) return false;
    return std::any_of(names_->Items.begin(), names_->Items.end(),
                       [section](const TStringList::Item& it) { return it.Object == section; });
}

void THtmlParser::anchor(int level) {
    const TAttributeList& attrs = tok_.Attributes;
    for (int i = 0; i < attrs.Count(); ++i) {
        const TAttribute* a = attrs[i];
        if (a->Symbol == attrHREF) {
            // Every HREF first ends any open link, and an empty HREF only ends it.
            closeLink(true);
            if (a->Text.empty()) continue;
            const TAttribute* target = attrs.Find(attrTARGET);
            link_.Assign(&a->Text, target ? &target->Text : nullptr);
            inLink_ = true;
            // The link stays active even when the font stack is full. Only its underline and
            // colour are lost.
            if (push()) {
                top().SetStyle(top().Style() | fsUnderline);
                top().SetColor(doc_->LinkColor);
            }
            if (section_) section_->ChangeFontAndLink(true, *doc_, top(), &link_, state_);
        } else if (a->Symbol == attrNAME && !a->Text.empty()) {
            ensureSection(level);
            // Names are stored in upper case and refer to the section, which is opened for this
            // purpose when none is open.
            if (names_) names_->AddObject(platform::AsciiUpper(a->Text), section_.get());
        }
    }
}

// ---- the body loop ----

void THtmlParser::bodyLoop(int level, const TSymbolSet& stop) {
    for (;;) {
        const THtmlSymbol sym = tok_.Sym;
        // A stop tag is left unread for the caller.
        if (stop.test(sym)) return;
        // The end of input and /BODY are consumed, and they end only this loop.
        if (sym == symEndOfInput || sym == symEndBODY) {
            next();
            return;
        }
        const TAttributeList& attrs = tok_.Attributes;
        switch (sym) {
            case symTITLE:
                next();
                // The title gathers consecutive text tokens.
                while (tok_.Sym == symText) {
                    Title += tok_.TokenText;
                    next();
                }
                break;
            case symBODY:
                body(level);
                next();
                break;
            case symHR:
                closeSection();
                addBlock(new THorzLine(&attrs));
                next();
                break;
            case symBASE:
                if (const TAttribute* a = attrs.Find(attrHREF)) BaseHref = a->Text;
                if (const TAttribute* a = attrs.Find(attrTARGET)) BaseTarget = a->Text;
                next();
                break;
            case symOL:
            case symUL:
            case symDIR:
            case symMENU:
            case symDL:
            case symBLOCKQUOTE:
                // Past the nesting limit, the list tag is skipped and its contents are read as
                // ordinary body text.
                if (nesting_ >= kMaxNesting) {
                    next();
                    break;
                }
                if (sym == symBLOCKQUOTE) closeSection();
                // A list that a stop tag ended leaves that tag to the caller.
                if (listLoop(1, sym, stop)) next();
                break;
            case symCENTER:
            case symDIV:
                centerOrDiv(level, stop);
                break;
            case symBGSOUND:
                if (OnSoundRequest) {
                    if (const TAttribute* src = attrs.Find(attrSRC)) {
                        const TAttribute* loop = attrs.Find(attrLOOP);
                        // With no LOOP attribute the sound plays once.
                        OnSoundRequest(doc_->Viewer, src->Text, loop ? loop->NumValue : 1, false);
                    }
                }
                next();
                break;
            case symMETA:
                if (OnMeta)
                    OnMeta(doc_->Viewer, attrText(attrs, attrHTTP_EQUIV), attrText(attrs, attrNAME),
                           attrText(attrs, attrCONTENT));
                next();
                break;
            default:
                if (handlerTags().test(sym)) handler(level);
                else next();
                break;
        }
    }
}

void THtmlParser::body(int level) {
    // BODY attributes apply only while the current cell has no blocks yet.
    if (cell_->Count() != 0) return;
    // The section opened so far is dropped. Its replacement uses the base font, so it picks up a
    // TEXT colour set here.
    std::unique_ptr<TSection> old = std::move(section_);
    const TAttributeList& attrs = tok_.Attributes;
    for (int i = 0; i < attrs.Count(); ++i) {
        const TAttribute* a = attrs[i];
        TColor c;
        switch (a->Symbol) {
            case attrTEXT:
                if (ParseColor(a->Text, c)) {
                    // The current top font changes as well as the document default.
                    top().SetColor(c | kPaletteRelative);
                    doc_->TextColor = c | kPaletteRelative;
                }
                break;
            case attrLINK:
                if (ParseColor(a->Text, c)) doc_->LinkColor = c | kPaletteRelative;
                break;
            case attrBGCOLOR:
                if (ParseColor(a->Text, c)) doc_->SetBackColor(c | kPaletteRelative);
                break;
            case attrBACKGROUND:
                doc_->SetBackImage(a->Text);
                break;
            default:
                break;
        }
    }
    startSection(std::make_unique<TSection>(level, justify_, nullptr, *fonts_.front(), state_));
    // An anchor read before BODY stays usable: it names the new section.
    repointAnchors(names_, old.get(), section_.get());
}

void THtmlParser::centerOrDiv(int level, const TSymbolSet& stop) {
    // Past the nesting limit, the tag is skipped and its contents are read in the enclosing
    // alignment.
    if (nesting_ >= kMaxNesting) {
        next();
        return;
    }
    NestingLevel nested(nesting_);
    closeSection();
    const int saved = justify_;
    // CENTER always centres. DIV follows its ALIGN, and otherwise keeps the current justification.
    if (tok_.Sym == symCENTER) justify_ = 2;
    else justify_ = alignOf(tok_.Attributes, justify_);
    openSection(level, justify_);
    next();
    TSymbolSet inner = stop;
    // Either end tag ends the inner loop, so /CENTER can close a DIV, and the other way round.
    inner.set(symEndCENTER);
    inner.set(symEndDIV);
    bodyLoop(level, inner);
    closeSection();
    justify_ = saved;
    openSection(level, justify_);
    // The end tag is consumed only when it ended the loop, never an outer stop tag.
    if (tok_.Sym == symEndCENTER || tok_.Sym == symEndDIV) next();
}

// ---- lists ----

bool THtmlParser::listLoop(int depth, THtmlSymbol kind, const TSymbolSet& stop) {
    NestingLevel nested(nesting_);
    int number = 1;
    char style = '1';
    bool plain = false;
    if (kind == symOL) {
        // A negative START begins at 1. TYPE keeps only its first character.
        if (const TAttribute* a = tok_.Attributes.Find(attrSTART)) number = a->NumValue >= 0 ? a->NumValue : 1;
        if (const TAttribute* a = tok_.Attributes.Find(attrTYPE); a && !a->Text.empty()) style = a->Text[0];
    } else if (kind == symUL) {
        plain = tok_.Attributes.Find(attrPLAIN) != nullptr;
    }
    closeSection();
    next();
    // An empty list ends at once.
    if (listEnds().test(tok_.Sym)) return true;
    // Item marks inside a centred part end it, so the next item keeps its marker.
    TSymbolSet centreStop = stop | listEnds();
    centreStop.set(symEndOfInput);
    centreStop.set(symLI);
    centreStop.set(symDT);
    centreStop.set(symDD);
    int itemLevel = depth;
    for (;;) {
        const THtmlSymbol sym = tok_.Sym;
        if (listEnds().test(sym)) {
            closeSection();
            return true;
        }
        if (sym == symEndOfInput) break;
        if (sym == symTABLE) {
            if (section_) section_->EnsureText();
            tableLoop(itemLevel);
        } else if (sym == symHR) {
            closeSection();
            addBlock(new THorzLine(&tok_.Attributes));
            next();
        } else if (isListStart(sym) || sym == symBLOCKQUOTE) {
            if (nesting_ >= kMaxNesting) {
                next();
                continue;
            }
            if (sym == symBLOCKQUOTE) closeSection();
            if (listLoop(depth + 1, sym, stop)) next();
        } else if (sym == symLI) {
            closeSection();
            const TUrlTarget* link = inLink_ ? &link_ : nullptr;
            if (kind == symOL) {
                startSection(std::make_unique<TOListItem>(depth, link, top(), state_, style, number));
                // Numbering stops at the largest int instead of overflowing.
                if (number < std::numeric_limits<int>::max()) ++number;
            } else {
                startSection(std::make_unique<TUListItem>(depth, link, top(), state_));
                section_->Plain = kind == symUL && plain;
            }
            tok_.SkipBlanks();
            next();
            // A P right after LI is skipped, so the item does not open with paragraph space.
            if (tok_.Sym == symP) next();
            itemLevel = depth;
        } else if (sym == symDT || sym == symDD) {
            closeSection();
            // DT sits one level out from DD. DD and anything that follows keep that level.
            itemLevel = sym == symDT ? depth - 1 : depth;
            startSection(std::make_unique<TDListItem>(itemLevel, inLink_ ? &link_ : nullptr, top(), state_));
            next();
        } else if (sym == symCENTER || sym == symDIV) {
            bodyLoop(itemLevel, centreStop);
        } else if (handlerTags().test(sym)) {
            handler(itemLevel);
        } else if (stop.test(sym)) {
            closeSection();
            return false;
        } else {
            next();
        }
    }
    closeSection();
    return false;
}

// ---- the block-and-inline handler ----

bool THtmlParser::styleTag(THtmlSymbol sym) {
    TFontStyles& f = state_.StyleFlags;
    switch (sym) {
        case symB: case symSTRONG: f |= fsBold; break;
        case symEndB: case symEndSTRONG: f &= static_cast<TFontStyles>(~fsBold); break;
        case symI: case symEM: case symCITE: case symVAR: f |= fsItalic; break;
        case symEndI: case symEndEM: case symEndCITE: case symEndVAR: f &= static_cast<TFontStyles>(~fsItalic); break;
        case symU: f |= fsUnderline; break;
        case symEndU: f &= static_cast<TFontStyles>(~fsUnderline); break;
        case symS: case symSTRIKE: f |= fsStrikeOut; break;
        case symEndS: case symEndSTRIKE: f &= static_cast<TFontStyles>(~fsStrikeOut); break;
        default: return false;
    }
    return true;
}

void THtmlParser::paragraph(int level) {
    closeSection();
    // ParagraphSpacePending keeps consecutive paragraph marks from adding more than one space.
    if (!tok_.ParagraphSpacePending) addBlock(new TParagraphSpace);
    tok_.SkipBlanks();
    int align = tok_.Sym == symP ? alignOf(tok_.Attributes, justify_) : justify_;
    tok_.ParagraphSpacePending = true;
    next();
    // A run of P and /P tags collapses into one space, and the last tag's alignment wins.
    while (tok_.Sym == symP || tok_.Sym == symEndP) {
        align = tok_.Sym == symP ? alignOf(tok_.Attributes, justify_) : justify_;
        next();
    }
    openSection(level, align);
}

void THtmlParser::fontChange(bool isBaseFont, bool pre) {
    const TAttributeList& attrs = tok_.Attributes;
    int size = 0;
    bool hasColor = false;
    TColor color = 0;
    std::string face;
    for (int i = 0; i < attrs.Count(); ++i) {
        const TAttribute* a = attrs[i];
        if (a->Symbol == attrSIZE) {
            long long v = a->NumValue;
            // A signed SIZE is relative to the base level, and the result is clamped to 1 to 7.
            // From level 3, "+2" gives 5: 18 points, or 15 inside PRE.
            if (a->Text.size() > 1 && (a->Text[0] == '+' || a->Text[0] == '-')) v += baseFontLevel_;
            size = static_cast<int>(std::clamp<long long>(v, 1, 7));
            if (isBaseFont) baseFontLevel_ = size;
        } else if (a->Symbol == attrCOLOR && !isBaseFont) {
            // Any valid COLOR applies, and a later invalid one does not undo it.
            hasColor = ParseColor(a->Text, color) || hasColor;
        } else if (a->Symbol == attrFACE && !isBaseFont && !a->Text.empty()) {
            std::string f = a->Text.substr(0, 50);
            // Only the first face in a comma list is used, from the first 50 characters.
            f = platform::TrimControls(f.substr(0, f.find(',')));
            if (!f.empty()) face = f;
        }
    }
    // BASEFONT always sets the base level, but it pushes a font only at the document root before
    // any block.
    if (isBaseFont && !(cell_ == doc_ && doc_->Count() == 0)) return;
    if (!push()) return;
    if (hasColor) top().SetColor(color | kPaletteRelative);
    if (size) top().SetNominalSize(*doc_, (pre ? kPreFontSizes : kFontSizes)[size - 1]);
    if (!face.empty()) top().SetName(face);
    applyFont();
}

// Acts only when the current size is one of the seven FONT sizes. BIG from 12 gives 14, and SMALL
// gives 10. BIG at 36 and SMALL at 8 do nothing.
bool THtmlParser::sizeStep(bool bigger) {
    const int* end = kFontSizes + 7;
    const int* at = std::find(kFontSizes, end, top().NominalSize);
    if (at == end) return false;
    const int n = static_cast<int>(at - kFontSizes) + 1;
    if (bigger ? n > 6 : n < 2) return false;
    if (!push()) return false;
    top().SetNominalSize(*doc_, kFontSizes[bigger ? n : n - 2]);
    return true;
}

void THtmlParser::formControl(THtmlSymbol sym, int level) {
    ensureSection(level);
    TFormControlObj* control = nullptr;
    // Past kMaxPageControls no control is made, and the notice is shown once on a line of its own.
    if (doc_->Controls.size() < kMaxPageControls) {
        if (MakeFormControl) control = MakeFormControl(sym, doc_, form_, section_.get(), cell_, tok_.Attributes);
    } else if (!controlsCut_) {
        // Said once, on a line of its own where the first control left out stands.
        controlsCut_ = true;
        const int align = section_->Align;
        closeSection();
        openSection(level, align);
        section_->AppendText(kControlsCutNotice);
        closeSection();
        openSection(level, align);
    }
    // SELECT and TEXTAREA contents are read even without a control, so they never become page
    // text.
    if (sym == symSELECT) optionLoop(control);
    else if (sym == symTEXTAREA) textAreaLoop(control);
}

// The block-and-inline handler: the style tags, P, PRE and TABLE read on by
// themselves; every other tag group takes one step below, then the next
// token is read.
void THtmlParser::handler(int level) {
    const THtmlSymbol sym = tok_.Sym;
    const TAttributeList& attrs = tok_.Attributes;
    if (styleTag(sym)) {
        applyFont();
        next();
        return;
    }
    switch (sym) {
        case symP:
        // These three read on by themselves, so they skip the shared next() below.
        case symEndP: paragraph(level); return;
        case symPRE: preLoop(level); return;
        case symTABLE: tableLoop(level); return;
        case symSUB:
        case symSUP:
        case symEndSUB:
        case symEndSUP: subSupTag(sym, level); break;
        case symBR: lineBreak(level); break;
        case symH: headingTag(level); break;
        case symEndH: endHeading(); break;
        case symTT:
        case symCODE:
        case symKBD:
        case symSAMP:
            pushFixedFont();
            applyFont();
            break;
        case symEndTT:
        case symEndCODE:
        case symEndKBD:
        case symEndSAMP:
        case symEndFONT:
        case symEndBIG:
        case symEndSMALL:
            pop();
            applyFont();
            break;
        case symADDRESS:
        case symEndADDRESS: addressTag(sym, level); break;
        case symIMG:
            ensureSection(level);
            section_->AddImage(&attrs, cell_);
            break;
        case symA: anchor(level); break;
        case symEndA: closeLink(true); break;
        case symText:
            ensureSection(level);
            section_->AppendText(tok_.TokenText);
            break;
        case symINPUT:
        case symSELECT:
        case symTEXTAREA: formControl(sym, level); break;
        case symFORM:
        case symEndFORM: formTag(sym); break;
        case symFONT:
        case symBASEFONT: fontChange(sym == symBASEFONT, false); break;
        case symBIG:
        case symSMALL:
            if (sizeStep(sym == symBIG)) applyFont();
            break;
        case symMAP: mapLoop(); break;
        case symSCRIPT: scriptLoop(); break;
        default: break;
    }
    // Every other group has consumed just its tag, so the token after it is read here.
    next();
}

void THtmlParser::subSupTag(THtmlSymbol sym, int level) {
    if (sym == symSUB || sym == symSUP) {
        ensureSection(level);
        state_.SubSupMode = sym == symSUB ? 1 : 2;
    } else {
        state_.SubSupMode = 0;
    }
    applyFont();
}

void THtmlParser::lineBreak(int level) {
    // The new section takes the alignment that EnsureText returns, or justify_ when no section is
    // open.
    const int align = section_ ? section_->EnsureText() : justify_;
    closeSection();
    openSection(level, align);
    // BR's CLEAR attribute goes to the new section.
    section_->SetClear(tok_.Attributes);
}

void THtmlParser::headingTag(int level) {
    // The capacity check comes before closing anything, so a refused heading changes nothing, and
    // the push below always succeeds.
    if (static_cast<int>(fonts_.size()) >= kMaxFonts) return;
    closeSection();
    const int n = tok_.HeadingLevel;
    static constexpr int kHeadingSizes[7] = {12, 24, 18, 15, 12, 10, 8};
    push();
    // Levels outside 1 to 6 use the first entry and are not bold.
    top().SetNominalSize(*doc_, kHeadingSizes[n >= 1 && n <= 6 ? n : 0]);
    if (n >= 1 && n <= 6) top().SetStyle(top().Style() | fsBold);
    // Heading space goes before the heading and again at its end.
    addBlock(new THeadingSpace(n));
    openSection(level, alignOf(tok_.Attributes, justify_));
}

void THtmlParser::endHeading() {
    // The base font is never popped.
    if (fonts_.size() <= 1) return;
    closeSection();
    addBlock(new THeadingSpace(tok_.HeadingLevel));
    pop();
}

void THtmlParser::pushFixedFont() {
    if (!push()) return;
    top().SetName(doc_->FixedFontName);
    // Fixed text is 10 points in the document's fixed font.
    top().SetNominalSize(*doc_, 10);
    top().Fixed = true;
}

void THtmlParser::addressTag(THtmlSymbol sym, int level) {
    closeSection();
    if (sym == symEndADDRESS) {
        pop();
        return;
    }
    if (push()) top().SetStyle(top().Style() | fsItalic);
    openSection(level, justify_);
}

void THtmlParser::formTag(THtmlSymbol sym) {
    if (sym == symFORM) countPart();
    // Each FORM starts a new form. /FORM clears it, so later controls have none.
    form_ = sym == symFORM ? new ThtmlForm(doc_, &tok_.Attributes) : nullptr;
}

// ---- PRE ----

// PRE keeps the text as it stands: characters gather in `pending` and go to
// a TPreFormated section per line; a line end, P or BR starts the next
// section. Tags are read only at '<' and '&', and only the inline ones act
// (`preTag`); /PRE (or the end of a cell) ends the loop.
struct THtmlParser::PreRun {
    // Characters read but not yet appended to the current section.
    int level;
    std::string pending;
};

void THtmlParser::preLoop(int level) {
    closeSection();
    pushFixedFont();
    PreRun run{level, {}};
    openPre(run);
    for (bool done = false; !done;) {
        // PRE reads raw characters. Each '\r' ends a line, '&' goes through the tokenizer for the
        // entity, and only '<' reads a tag.
        const char c = tok_.RawChar;
        if (c == kEndOfInput) break;
        if (c == '\r') {
            preNewLine(run);
            tok_.ReadCharSkipComments();
            continue;
        }
        if (c == '&') {
            tok_.ReadNextToken();
            run.pending += tok_.TokenText;
            continue;
        }
        if (c != '<') {
            run.pending += c;
            tok_.ReadCharSkipComments();
            // Long lines are flushed in pieces of just over 200 characters.
            if (run.pending.size() > 200) flushPre(run);
            continue;
        }
        tok_.ReadNextToken();
        done = preTag(run);
    }
    // The rest is flushed and the fixed font popped. next() moves past the tag that ended the
    // loop.
    flushPre(run);
    closeSection();
    pop();
    next();
}

void THtmlParser::openPre(PreRun& run) {
    startSection(std::make_unique<TPreFormated>(run.level, 1, inLink_ ? &link_ : nullptr, top(), state_));
}

void THtmlParser::flushPre(PreRun& run) {
    // Opens a section when none is open, such as after the cut notice closed one.
    if (!section_) openPre(run);
    if (!run.pending.empty()) section_->AppendText(run.pending);
    run.pending.clear();
}

void THtmlParser::preNewLine(PreRun& run) {
    flushPre(run);
    closeSection();
    openPre(run);
}

// One tag inside PRE; true when it ends the preformatted text.
bool THtmlParser::preTag(PreRun& run) {
    const THtmlSymbol sym = tok_.Sym;
    if (styleTag(sym)) {
        flushPre(run);
        applyFont();
        return false;
    }
    switch (sym) {
        case symText:  // a '<' that starts no tag is text
            run.pending += tok_.TokenText;
            break;
        case symP:
        case symBR:
            preNewLine(run);
            // A line end right after P or BR is consumed, so it does not start a second line.
            if (tok_.RawChar == '\r') tok_.ReadCharSkipComments();
            break;
        case symEndPRE:
        case symEndTD:
        // A cell end also ends PRE, so a cell without /PRE still closes.
        case symEndTH: return true;
        case symIMG:
            flushPre(run);
            section_->AddImage(&tok_.Attributes, cell_);
            break;
        case symA:
            flushPre(run);
            anchor(run.level);
            break;
        case symEndA:
            flushPre(run);
            closeLink(true);
            break;
        case symINPUT:
        case symSELECT:
        case symTEXTAREA:
            flushPre(run);
            formControl(sym, run.level);
            break;
        case symFORM:
        case symEndFORM: formTag(sym); break;
        case symMAP: mapLoop(); break;
        case symSCRIPT: scriptLoop(); break;
        case symFONT:
        case symBASEFONT:
            flushPre(run);
            fontChange(sym == symBASEFONT, true);
            break;
        case symEndFONT:
            pop();
            flushPre(run);
            applyFont();
            break;
        default: break;
    }
    return false;
}

// ---- tables ----

// What a table being read holds between its tags, and what it gives back to
// the text around it when it ends.
struct THtmlParser::TableBuild {
    // The table, row and cell being built stay owned here until they join their parent, so a throw
    // loses none of them.
    std::unique_ptr<ThtmlTable> table;
    std::unique_ptr<TCellList> row;
    std::unique_ptr<TCellObj> cellObj;
    TCell* outer = nullptr;
    // The font stack's height at the table, restored for every cell.
    size_t fontHeight = 0;
    TFontStyles styles{};
    int savedJustify = 1;
    // A row ALIGN of 0 means none was given. VALIGN defaults to middle (1).
    int rowAlign = 0, rowVAlign = 1;
};

// A table reads its own tags until /TABLE: TD and TH open a cell whose
// content the body loop reads up to the next table tag, TR and /TR close the
// row, CAPTION fills the caption the same way, and text between cells goes
// before the table. Whatever ends the loop (an exception included), the open
// cell and row join the table and the table joins the outer cell.
void THtmlParser::tableLoop(int level) {
    // Past the limits, the TABLE tag is skipped, and its cells' text flows into the surrounding
    // cell.
    if (nesting_ >= kMaxNesting || tableNesting_ >= kMaxTableNesting) {
        next();
        return;
    }
    NestingLevel nested(nesting_), nestedTable(tableNesting_);
    closeLink();
    TableBuild t;
    t.fontHeight = fonts_.size();
    t.styles = state_.StyleFlags;
    t.savedJustify = justify_;
    t.outer = cell_;
    closeSection();
    countPart();
    t.table = std::make_unique<ThtmlTable>(doc_, level, t.outer, justify_, &tok_.Attributes);
    // No cell is open between cells. Text found there goes through tableText.
    cell_ = nullptr;

    try {
        next();
        while (tok_.Sym != symEndTABLE && tok_.Sym != symEndOfInput) {
            switch (tok_.Sym) {
                case symTD:
                case symTH: tableCell(t); break;
                case symEndTD:
                case symEndTH:
                    finishCell(t);
                    next();
                    break;
                case symTR:
                case symEndTR: tableRow(t); break;
                case symCAPTION: tableCaption(t); break;
                case symText: tableText(t); break;
                default: next(); break;
            }
        }
        closeLink();
        popTo(t.fontHeight);
    } catch (...) {
        // A section opened between cells has no cell to take it, so it is dropped.
        if (!cell_) section_.reset();
        finishTable(t);
        throw;
    }
    finishTable(t);
    next();
}

void THtmlParser::finishCell(TableBuild& t) {
    if (!cell_) return;
    closeSection();
    // The cell joins a row only while its own content is the current cell. A row is made for a
    // cell that came before any TR.
    if (t.cellObj && cell_ == t.cellObj->Content.get()) {
        if (!t.row) {
            countPart();
            t.row = std::make_unique<TCellList>();
        }
        t.row->Add(t.cellObj.release());
    }
    t.cellObj.reset();
    cell_ = nullptr;
}

void THtmlParser::addRow(TableBuild& t) {
    if (t.row) t.table->Rows.Add(t.row.release());
}

void THtmlParser::finishTable(TableBuild& t) {
    finishCell(t);
    addRow(t);
    cell_ = t.outer;
    // The table joins the outer cell and justification and styles return, even when the table has
    // no rows.
    t.outer->AddBlock(t.table.release());
    state_.StyleFlags = t.styles;
    justify_ = t.savedJustify;
}

// A cell or the caption starts with the fonts and styles the table met.
void THtmlParser::enterTableCell(TableBuild& t) {
    closeLink();
    // Fonts and links left open in the previous cell do not reach the next one.
    popTo(t.fontHeight);
    state_.StyleFlags = t.styles;
    finishCell(t);
}

void THtmlParser::tableCell(TableBuild& t) {
    const TAttributeList& attrs = tok_.Attributes;
    enterTableCell(t);
    if (!t.row) {
        countPart();
        t.row = std::make_unique<TCellList>();
        t.rowAlign = 0;
        t.rowVAlign = 1;
    }
    if (tok_.Sym == symTH) {
        // TH is centred and bold by default, TD left-aligned and not bold. A row ALIGN overrides
        // both defaults, and the cell's ALIGN overrides everything.
        justify_ = t.rowAlign ? t.rowAlign : 2;
        state_.StyleFlags |= fsBold;
    } else {
        justify_ = t.rowAlign ? t.rowAlign : 1;
        state_.StyleFlags &= static_cast<TFontStyles>(~fsBold);
    }
    if (const int align = alignCode(attrText(attrs, attrALIGN))) justify_ = align;
    countPart();
    // The cell's VALIGN wins, and otherwise the row's is used.
    t.cellObj = std::make_unique<TCellObj>(doc_, &attrs, valignOf(attrs, t.rowVAlign));
    cell_ = t.cellObj->Content.get();
    tok_.SkipBlanks();
    next();
    // Set as pending, so a P at the start of the cell adds no space.
    tok_.ParagraphSpacePending = true;
    bodyLoop(0, cellStop());
}

void THtmlParser::tableRow(TableBuild& t) {
    const TAttributeList& attrs = tok_.Attributes;
    closeLink();
    finishCell(t);
    addRow(t);
    // /TR only closes the row. TR also opens one with its own ALIGN and VALIGN.
    if (tok_.Sym == symTR) {
        countPart();
        t.row = std::make_unique<TCellList>();
        t.rowAlign = alignCode(attrText(attrs, attrALIGN));
        t.rowVAlign = valignOf(attrs, 1);
        t.row->SetAttributes(attrs);
    }
    next();
}

void THtmlParser::tableCaption(TableBuild& t) {
    enterTableCell(t);
    // Only ALIGN=bottom moves the caption below the table. The caption is centred.
    if (platform::AsciiLower(attrText(tok_.Attributes, attrALIGN)) == "bottom") t.table->CaptionOnTop = false;
    cell_ = t.table->Caption->Content.get();
    justify_ = 2;
    next();
    bodyLoop(0, cellStop());
    closeSection();
    cell_ = nullptr;
    if (tok_.Sym == symEndCAPTION) next();
}

// Text outside the cells is shown before the table.
void THtmlParser::tableText(TableBuild& t) {
    cell_ = t.outer;
    bodyLoop(0, cellStop());
    if (section_ && section_->CharCount == 0 && section_->ClearAttr == 0 && !named(section_.get()))
        section_.reset();  // white space between cells
    closeSection();
    cell_ = nullptr;
}

// ---- options, text areas, maps and scripts ----

void THtmlParser::optionLoop(TFormControlObj* control) {
    // Without a control that takes options, they are read and dropped.
    auto* taker = dynamic_cast<TOptionTaker*>(control);
    bool open = false, selected = false;
    std::string text, value;
    const auto finish = [&] {
        if (!open) return;
        open = false;
        // Text is trimmed and cut to 80 characters. An option whose text is empty is dropped.
        const std::string t = platform::TrimControls(text).substr(0, kMaxOptionText);
        if (!t.empty() && taker) taker->AddOption(t, value, selected);
    };
    next();
    while (tok_.Sym != symEndSELECT && tok_.Sym != symEndOfInput) {
        if (tok_.Sym == symText && open) {
            text += tok_.TokenText;
            // Text is cut as it grows, so a long option costs at most the cap.
            if (text.size() > kMaxOptionText) text.resize(kMaxOptionText);
        } else if (tok_.Sym == symOPTION || tok_.Sym == symEndOPTION) {
            finish();
            if (tok_.Sym == symOPTION) {
                open = true;
                text.clear();
                selected = tok_.Attributes.Find(attrSELECTED) != nullptr;
                value = attrText(tok_.Attributes, attrVALUE).substr(0, kMaxOptionText);
            }
        }
        next();
    }
    finish();
    // Runs once all options are in, so the control starts in its default state.
    if (control) control->ResetToDefault();
}

void THtmlParser::textAreaLoop(TFormControlObj* control) {
    auto* area = dynamic_cast<TTextAreaFormControlObj*>(control);
    std::string line;
    for (;;) {
        tok_.ReadTextAreaToken();
        // Each line end closes one line of the area's text.
        if (tok_.Sym == symEndOfInput || tok_.Sym == symEndTEXTAREA) break;
        if (tok_.Sym == symLineEnd) {
            if (area) area->AddLine(line);
            line.clear();
        } else {
            line += tok_.TokenText;
        }
    }
    if (tok_.Sym == symEndTEXTAREA) {
        while (tok_.RawChar != '>' && tok_.RawChar != kEndOfInput) tok_.ReadChar();
        if (tok_.RawChar == '>') tok_.ReadCharSkipComments();
    }
    // A last line without a line end is kept unless it is empty.
    if (area && !line.empty()) area->AddLine(line);
    if (control) control->ResetToDefault();
}

void THtmlParser::mapLoop() {
    auto map = std::make_unique<TMapItem>();
    map->Name = platform::AsciiUpper(attrText(tok_.Attributes, attrNAME));
    next();
    while (tok_.Sym != symEndMAP && tok_.Sym != symEndOfInput) {
        if (tok_.Sym == symAREA) map->AppendArea(tok_.Attributes);
        next();
    }
    // A map without /MAP is dropped at the end of input.
    if (tok_.Sym == symEndMAP) doc_->Maps.Add(map.release());
}

void THtmlParser::scriptLoop() {
    // Without a script handler, the script's tokens are skipped up to /SCRIPT.
    if (!doc_->OnScript) {
        do tok_.ReadScriptToken();
        while (tok_.Sym != symEndSCRIPT && tok_.Sym != symEndOfInput);
        return;
    }
    struct RawMode {
        THtmlTokenizer& t;
        explicit RawMode(THtmlTokenizer& tok) : t(tok) { t.RawScript = true; }
        ~RawMode() { t.RawScript = false; }
    } raw(tok_);
    const std::string language = attrText(tok_.Attributes, attrLANGUAGE);
    std::string script;
    for (;;) {
        tok_.ReadScriptToken();
        if (tok_.Sym == symEndSCRIPT || tok_.Sym == symEndOfInput) break;
        // Line ends inside the script come out as "\r\n".
        if (tok_.Sym == symLineEnd) script += "\r\n";
        else script += tok_.TokenText;
    }
    doc_->OnScript(doc_->Viewer, language, std::move(script));
}

}  // namespace htmlview
