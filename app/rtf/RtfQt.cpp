/*
 * Converts between the model's paragraphs and a QTextDocument in both directions. ToQt puts every
 * model property the toolkit has no slot for into a custom property: charset, associated fonts,
 * hidden, direction, SYMBOL field, tab leaders, list level, start, style and bullet. FromQt reads
 * those properties back and falls back to the toolkit's own list styles for lists the toolkit
 * made. TextDocumentBuilder appends paragraphs one at a time inside one edit block and joins them
 * into QTextLists, by list id or by matching the list before. ForEachParagraph walks the blocks
 * back into paragraphs, numbering lists in order of first appearance.
 */
#include "app/rtf/RtfQt.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace rtf {

namespace {

// The underline kinds as the toolkit draws them, in the order of Underline.
constexpr QTextCharFormat::UnderlineStyle kUnderlines[] = {
    QTextCharFormat::NoUnderline, QTextCharFormat::SingleUnderline, QTextCharFormat::DotLine,
    QTextCharFormat::DashUnderline, QTextCharFormat::DashDotLine, QTextCharFormat::DashDotDotLine,
    QTextCharFormat::WaveUnderline};

// A style found in kUnderlines maps to the Underline at the same index; any toolkit style outside
// the table reads as a single underline.
Underline UnderlineOf(QTextCharFormat::UnderlineStyle style) {
    for (size_t i = 0; i < std::size(kUnderlines); ++i)
        if (kUnderlines[i] == style) return static_cast<Underline>(i);
    return style == QTextCharFormat::NoUnderline ? Underline::None : Underline::Single;
}

// Stored as a two-item list of name and charset. AssociatedOf accepts only a list of exactly two
// items; anything else gives an empty font with charset -1.
QVariant AssociatedProperty(const AssociatedFont& a) { return QVariantList{QString::fromStdString(a.name), a.charset}; }

AssociatedFont AssociatedOf(const QTextCharFormat& f, int property) {
    const QVariantList v = f.property(property).toList();
    if (v.size() != 2) return {};
    return {v[0].toString().toStdString(), v[1].toInt()};
}

QTextCharFormat ToQt(const CharFormat& c) {
    QTextCharFormat f;
    // The associated fonts follow the run's own: the toolkit takes each
    // character from the first of them that has it.
    QStringList families;
    // The family list holds the run's font first, then the East Asian and complex fonts, each name
    // once. It is set only when the run names its own font, so a run without one keeps the
    // document's default.
    for (const std::string* name : {&c.font, &c.eastAsian.name, &c.complex.name})
        if (!name->empty() && !families.contains(QString::fromStdString(*name))) families << QString::fromStdString(*name);
    if (!c.font.empty()) f.setFontFamilies(families);
    if (c.charset >= 0) f.setProperty(kCharsetProperty, c.charset);
    if (!c.eastAsian.name.empty()) f.setProperty(kEastAsianFontProperty, AssociatedProperty(c.eastAsian));
    if (!c.complex.name.empty()) f.setProperty(kComplexFontProperty, AssociatedProperty(c.complex));
    // The size is always set: 24 half points become 12.0 points.
    f.setFontPointSize(c.halfPoints / 2.0);
    // The weight is always set explicitly, so FromQt's FontWeight check finds it and does not fall
    // back to the default font's boldness.
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setUnderlineStyle(kUnderlines[static_cast<size_t>(c.underline)]);
    if (c.color) f.setForeground(QColor(QRgb(*c.color)));
    if (c.script != Script::Normal)
        f.setVerticalAlignment(c.script == Script::Super ? QTextCharFormat::AlignSuperScript
                                                         : QTextCharFormat::AlignSubScript);
    if (c.hidden) f.setProperty(kHiddenProperty, true);
    // Stored as the enum's int. FromQt accepts only the set values, so Unset is never stored.
    if (c.direction != Direction::Unset) f.setProperty(kDirectionProperty, static_cast<int>(c.direction));
    if (!c.symbolField.empty()) f.setProperty(kSymbolFieldProperty, QString::fromStdString(c.symbolField));
    return f;
}

QTextBlockFormat ToQt(const ParaFormat& p) {
    QTextBlockFormat f;
    f.setAlignment(ToolkitAlignment(p.align, p.direction));
    if (p.direction != Direction::Unset)
        f.setLayoutDirection(p.direction == Direction::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Twips become toolkit units by dividing by kTwipsPerPixel; Twips multiplies back and rounds.
    f.setLeftMargin(p.leftTwips / kTwipsPerPixel);
    f.setRightMargin(p.rightTwips / kTwipsPerPixel);
    f.setTextIndent(p.firstTwips / kTwipsPerPixel);
    f.setTopMargin(p.spaceBeforeTwips / kTwipsPerPixel);
    f.setBottomMargin(p.spaceAfterTwips / kTwipsPerPixel);
    QList<QTextOption::Tab> tabs;
    QVariantList leaders;
    bool anyLeader = false;
    // Leaders are kept in a parallel list at the tab's index. The list is stored only when some
    // tab has a leader, and FromQt reads a missing entry as no leader.
    for (const TabStop& t : p.tabStops) {
        QTextOption::Tab tab(t.twips / kTwipsPerPixel, QTextOption::LeftTab);
        if (t.kind == TabKind::Right) tab.type = QTextOption::RightTab;
        if (t.kind == TabKind::Center) tab.type = QTextOption::CenterTab;
        // A decimal tab becomes the toolkit's delimiter tab, aligned on '.'.
        if (t.kind == TabKind::Decimal) {
            tab.type = QTextOption::DelimiterTab;
            tab.delimiter = QChar('.');
        }
        tabs.append(tab);
        leaders.append(static_cast<int>(t.leader));
        anyLeader = anyLeader || t.leader != TabLeader::None;
    }
    f.setTabPositions(tabs);
    if (anyLeader) f.setProperty(kTabLeadersProperty, leaders);
    return f;
}

// Rounds to the nearest twip, so a value that went out through a division comes back whole.
int Twips(qreal pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerPixel)); }

QTextListFormat::Style ToolkitStyle(NumberStyle s) {
    switch (s) {
        case NumberStyle::LowerLetter: return QTextListFormat::ListLowerAlpha;
        case NumberStyle::UpperLetter: return QTextListFormat::ListUpperAlpha;
        case NumberStyle::LowerRoman: return QTextListFormat::ListLowerRoman;
        case NumberStyle::UpperRoman: return QTextListFormat::ListUpperRoman;
        case NumberStyle::Decimal: break;
    }
    return QTextListFormat::ListDecimal;
}

// The bullets the toolkit draws itself, by its list style; the first is
// the one of a bullet list that names none.
constexpr std::pair<QTextListFormat::Style, const char*> kToolkitBullets[] = {
    {QTextListFormat::ListDisc, "\u2022"},
    {QTextListFormat::ListCircle, "\u25E6"},
    {QTextListFormat::ListSquare, "\u25AA"}};

// Only bullets the toolkit can draw get its style; any other bullet gets ListStyleUndefined and is
// shown from kBulletProperty.
QTextListFormat::Style BulletStyle(const std::string& bullet) {
    for (const auto& [style, shown] : kToolkitBullets)
        if (bullet == shown) return style;
    return QTextListFormat::ListStyleUndefined;
}

// nullptr means the style is no bullet style, and IsBulletList relies on that.
const char* ToolkitBullet(QTextListFormat::Style style) {
    for (const auto& [bulletStyle, shown] : kToolkitBullets)
        if (style == bulletStyle) return shown;
    return nullptr;
}

// The level is stored only above 0; a missing int property reads back as 0.
QTextListFormat ListFormat(const ParaFormat& p) {
    QTextListFormat lf;
    if (p.listLevel > 0) lf.setProperty(kListLevelProperty, p.listLevel);
    if (p.list == ListKind::Bullet) {
        lf.setStyle(BulletStyle(p.bullet));
        lf.setProperty(kBulletProperty, QString::fromStdString(p.bullet));
    } else {
        // The toolkit numbers from 1 only, and its letters go on "aa", "ab"
        // where the file's go "aa", "bb": a list starting elsewhere or
        // lettered shows no label of the toolkit's and is labelled by its view.
        const bool lettered = p.numbering == NumberStyle::LowerLetter || p.numbering == NumberStyle::UpperLetter;
        // A decimal or roman list from 1 keeps the toolkit's style. A list starting at 3, or any
        // lettered list, gets ListStyleUndefined. Style and start are stored as properties either
        // way, for NumberingOf and the view.
        lf.setStyle(p.listStart != 1 || lettered ? QTextListFormat::ListStyleUndefined : ToolkitStyle(p.numbering));
        lf.setProperty(kNumberStyleProperty, static_cast<int>(p.numbering));
        lf.setProperty(kListStartProperty, p.listStart);
        lf.setNumberPrefix(QString::fromStdString(p.numberPrefix));
        lf.setNumberSuffix(QString::fromStdString(p.numberSuffix));
    }
    return lf;
}

// A list's numbering: ours, else the toolkit's own numbered styles (a list
// pasted or made by the toolkit).
NumberStyle NumberingOf(const QTextListFormat& f) {
    // A stored value outside the enum's range reads as decimal.
    if (f.hasProperty(kNumberStyleProperty)) {
        const int s = f.intProperty(kNumberStyleProperty);
        return s >= 0 && s <= static_cast<int>(NumberStyle::UpperRoman) ? static_cast<NumberStyle>(s)
                                                                        : NumberStyle::Decimal;
    }
    switch (f.style()) {
        case QTextListFormat::ListLowerAlpha: return NumberStyle::LowerLetter;
        case QTextListFormat::ListUpperAlpha: return NumberStyle::UpperLetter;
        case QTextListFormat::ListLowerRoman: return NumberStyle::LowerRoman;
        case QTextListFormat::ListUpperRoman: return NumberStyle::UpperRoman;
        default: return NumberStyle::Decimal;
    }
}

// Anything without our bullet property and without a toolkit bullet style reads as numbered,
// ListStyleUndefined included.
bool IsBulletList(const QTextListFormat& f) {
    return f.hasProperty(kBulletProperty) || ToolkitBullet(f.style()) != nullptr;
}

// A bullet list's bullet: ours, else the toolkit's style's.
std::string BulletOf(const QTextListFormat& f) {
    // Without our property, the bullet is the one the toolkit's style draws, else the disc of
    // kToolkitBullets[0].
    if (f.hasProperty(kBulletProperty)) return f.stringProperty(kBulletProperty).toStdString();
    const char* shown = ToolkitBullet(f.style());
    return shown ? shown : kToolkitBullets[0].second;
}

int ListStart(const QTextListFormat& f) {
    return f.hasProperty(kListStartProperty) ? f.intProperty(kListStartProperty) : 1;
}

// The list's numbering and label text; a list without its own label text
// (one the toolkit made) has the toolkit's "1.".
void NumberingOf(const QTextListFormat& f, ParaFormat& p) {
    p.numbering = NumberingOf(f);
    p.listStart = ListStart(f);
    p.numberPrefix = f.numberPrefix().toStdString();
    // The suffix becomes "." only when none was set, so an explicitly empty suffix stays empty.
    p.numberSuffix = f.hasProperty(QTextFormat::ListNumberSuffix) ? f.numberSuffix().toStdString() : ".";
}

CharFormat FromQt(const QTextCharFormat& f, const QFont& defaults) {
    CharFormat c;
    const QStringList families = f.fontFamilies().toStringList();
    // The first family is the run's font; the associated fonts that follow it in the list come
    // back only from their own properties.
    c.font = (families.isEmpty() ? defaults.family() : families.front()).toStdString();
    if (f.hasProperty(kCharsetProperty)) c.charset = f.intProperty(kCharsetProperty);
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : defaults.pointSizeF();
    // A missing or zero size takes the default's; 11.3 points gives lround(22.6) = 23 half points,
    // and the floor is 2.
    c.halfPoints = std::max(2, static_cast<int>(std::lround(points * 2)));
    // Bold means DemiBold or heavier; with no weight property, the default font decides.
    c.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : defaults.bold();
    c.italic = f.fontItalic();
    c.underline = UnderlineOf(f.underlineStyle());
    c.eastAsian = AssociatedOf(f, kEastAsianFontProperty);
    c.complex = AssociatedOf(f, kComplexFontProperty);
    // The colour is read only from a set, non-empty brush, and the mask drops alpha; otherwise the
    // run stays automatic.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        c.color = f.foreground().color().rgb() & 0xFFFFFFu;
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) c.script = Script::Super;
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) c.script = Script::Sub;
    c.hidden = f.boolProperty(kHiddenProperty);
    // A missing property reads as 0, which is Unset.
    const int direction = f.intProperty(kDirectionProperty);
    if (direction > 0 && direction <= static_cast<int>(Direction::RightToLeft)) c.direction = static_cast<Direction>(direction);
    c.symbolField = f.stringProperty(kSymbolFieldProperty).toStdString();
    return c;
}

// listIds lives for one walk over the document, so each QTextList gets one id.
ParaFormat FromQt(const QTextBlock& block, std::map<const QTextList*, int>& listIds) {
    const QTextBlockFormat f = block.blockFormat();
    ParaFormat p;
    p.align = AlignmentOf(f);
    if (f.hasProperty(QTextFormat::LayoutDirection) && f.layoutDirection() != Qt::LayoutDirectionAuto)
        p.direction = f.layoutDirection() == Qt::RightToLeft ? Direction::RightToLeft : Direction::LeftToRight;
    p.leftTwips = Twips(f.leftMargin());
    p.rightTwips = Twips(f.rightMargin());
    p.firstTwips = Twips(f.textIndent());
    p.spaceBeforeTwips = Twips(f.topMargin());
    p.spaceAfterTwips = Twips(f.bottomMargin());
    const QVariantList leaders = f.property(kTabLeadersProperty).toList();
    const QList<QTextOption::Tab> tabs = f.tabPositions();
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        TabStop t;
        t.twips = Twips(tabs[i].position);
        if (tabs[i].type == QTextOption::RightTab) t.kind = TabKind::Right;
        if (tabs[i].type == QTextOption::CenterTab) t.kind = TabKind::Center;
        if (tabs[i].type == QTextOption::DelimiterTab) t.kind = TabKind::Decimal;
        const int leader = i < leaders.size() ? leaders[i].toInt() : 0;
        if (leader > 0 && leader <= static_cast<int>(TabLeader::Equals)) t.leader = static_cast<TabLeader>(leader);
        p.tabStops.push_back(t);
    }
    if (const QTextList* list = block.textList()) {
        const QTextListFormat lf = list->format();
        p.list = IsBulletList(lf) ? ListKind::Bullet : ListKind::Number;
        if (p.list == ListKind::Number) NumberingOf(lf, p);
        if (p.list == ListKind::Bullet) p.bullet = BulletOf(lf);
        // The level is clamped to 0-8 whatever the property holds.
        p.listLevel = std::clamp(lf.intProperty(kListLevelProperty), 0, 8);
        // An existing entry keeps its id. A new list gets the map's size plus one, so the third
        // distinct list is 3.
        const auto [it, added] = listIds.emplace(list, static_cast<int>(listIds.size()) + 1);
        p.listId = it->second;
    }
    return p;
}

}  // namespace

// The toolkit's formats of the model's, made once for the few formats a
// long note repeats.
class Formats {
public:
    // The cache is searched linearly, and the 17th distinct format evicts the oldest added, not
    // the least used. A returned reference may not survive a later Of that adds a format, so
    // callers copy it or use it at once.
    const QTextCharFormat& Of(const CharFormat& c) {
        for (const auto& [model, qt] : chars_)
            if (model == c) return qt;
        if (chars_.size() == 16) chars_.erase(chars_.begin());
        chars_.emplace_back(c, ToQt(c));
        return chars_.back().second;
    }
    const QTextBlockFormat& Of(const ParaFormat& p) {
        // Only the last paragraph format is kept, which is enough for runs of paragraphs formatted
        // alike.
        if (!block_ || block_->first != p) block_.emplace(p, ToQt(p));
        return block_->second;
    }

private:
    std::vector<std::pair<CharFormat, QTextCharFormat>> chars_;
    std::optional<std::pair<ParaFormat, QTextBlockFormat>> block_;
};

struct TextDocumentBuilder::Impl {
    explicit Impl(QTextDocument& doc) : cursor(&doc) {}
    QTextCursor cursor;
    bool first = true;
    QTextList* list = nullptr;         // of the paragraph before
    std::map<int, QTextList*> byId;    // the model's lists
    Formats formats;
};

// The document is cleared, and everything added until destruction falls in one edit block, so the
// whole build is a single undo step.
TextDocumentBuilder::TextDocumentBuilder(QTextDocument& doc) {
    doc.clear();
    impl_ = std::make_unique<Impl>(doc);
    impl_->cursor.beginEditBlock();
}

TextDocumentBuilder::~TextDocumentBuilder() { impl_->cursor.endEditBlock(); }

void TextDocumentBuilder::Add(const Paragraph& p) {
    Impl& b = *impl_;
    QTextCursor& cursor = b.cursor;
    const QTextCharFormat first = p.runs.empty() ? QTextCharFormat() : b.formats.Of(p.runs.front().format);
    // The first paragraph takes the empty document's existing block; inserting one would leave an
    // empty paragraph in front.
    if (b.first) {
        cursor.setBlockFormat(b.formats.Of(p.format));
        cursor.setBlockCharFormat(first);
        b.first = false;
    } else {
        cursor.insertBlock(b.formats.Of(p.format), first);
    }
    // A paragraph without a list id goes on with the list of the paragraph
    // before when it is of its kind.
    const ParaFormat& f = p.format;
    // A paragraph of no list breaks the run, so the next list paragraph without an id starts a new
    // QTextList.
    if (f.list == ListKind::None) {
        b.list = nullptr;
    } else {
        QTextList* same = nullptr;
        // With an id, the paragraph joins the list recorded for that id. Without one, it joins the
        // previous list only when that list's format equals the format this paragraph would
        // create.
        if (f.listId > 0) {
            const auto it = b.byId.find(f.listId);
            if (it != b.byId.end()) same = it->second;
        } else if (b.list && b.list->format() == ListFormat(f)) {
            same = b.list;
        }
        if (same) {
            same->add(cursor.block());
        } else {
            // createList makes the current block the new list's first item; the list is recorded
            // under its id for later paragraphs.
            same = cursor.createList(ListFormat(f));
            if (f.listId > 0) b.byId[f.listId] = same;
        }
        b.list = same;
    }
    for (const Run& r : p.runs) {
        QString text = TextOf(r.text);
        // A '\n' inside a run would split the block, so it becomes a line separator, the U+2028
        // the model uses.
        text.replace(QChar('\n'), QChar::LineSeparator);
        cursor.insertText(text, b.formats.Of(r.format));
    }
}

void ToTextDocument(const Document& d, QTextDocument& doc) {
    TextDocumentBuilder builder(doc);
    for (const Paragraph& p : d.paragraphs) builder.Add(p);
}

QString TextOf(const std::string& utf8) {
    // Text without a leading UTF-8 BOM converts as is; otherwise U+FEFF is put back explicitly and
    // the rest is decoded after it.
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") != 0) return QString::fromStdString(utf8);
    return QChar(0xFEFF) + QString::fromUtf8(utf8.data() + 3, static_cast<qsizetype>(utf8.size() - 3));
}

Align AlignmentOf(const QTextBlockFormat& f) {
    // Only the horizontal bits count. Center and justify do not depend on the direction.
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) return Align::Center;
    if (a & Qt::AlignJustify) return Align::Justify;
    // Left and right are the other way round in a right-to-left block, unless absolute.
    const bool mirrored = f.layoutDirection() == Qt::RightToLeft && !(a & Qt::AlignAbsolute);
    return (a & Qt::AlignRight) != mirrored ? Align::Right : Align::Left;
}

Qt::Alignment ToolkitAlignment(Align a, Direction d) {
    // Left and right get AlignAbsolute in a right-to-left paragraph so they keep meaning the page
    // side, as AlignmentOf reads them back.
    const Qt::Alignment absolute = d == Direction::RightToLeft ? Qt::AlignAbsolute : Qt::Alignment();
    switch (a) {
        case Align::Left: return Qt::AlignLeft | absolute;
        case Align::Right: return Qt::AlignRight | absolute;
        case Align::Center: return Qt::AlignHCenter;
        case Align::Justify: break;
    }
    return Qt::AlignJustify;
}

QString ListLabel(const QTextBlock& block) {
    const QTextList* list = block.textList();
    if (!list) return {};
    if (IsBulletList(list->format())) return QString::fromStdString(BulletOf(list->format()));
    ParaFormat p;
    NumberingOf(list->format(), p);
    // itemNumber counts from 0, so the second item of a list starting at 3 is labelled with number
    // 4.
    return QString::fromStdString(NumberLabel(p, p.listStart + list->itemNumber(block)));
}

void ForEachParagraph(const QTextDocument& doc, const std::function<void(const Paragraph&)>& visit) {
    const QFont defaults = doc.defaultFont();
    // The map is made fresh for each walk, so list ids start at 1 on every call.
    std::map<const QTextList*, int> listIds;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        Paragraph p;
        p.format = FromQt(block, listIds);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            QString text = frag.text();
            // Object replacement characters are dropped, and a fragment left empty adds no run.
            text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty()) continue;
            p.runs.push_back({text.toStdString(), FromQt(frag.charFormat(), defaults)});
        }
        // Each paragraph is built, handed to visit and dropped, so the whole model is never held
        // at once.
        visit(p);
    }
}

Document FromTextDocument(const QTextDocument& doc) {
    Document d;
    // Collects the paragraphs that ForEachParagraph hands out into one Document; unknownCodePages
    // stays empty.
    ForEachParagraph(doc, [&d](const Paragraph& p) { d.paragraphs.push_back(p); });
    return d;
}

}  // namespace rtf
