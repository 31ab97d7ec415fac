#pragma once
// Between the rich-text model and Qt's text documents. Indents are kept in
// the model in twips and in the document in pixels at 96 dots per inch (15
// twips a pixel), paragraph spacing and tab stops alike; tab kinds are the
// toolkit's (a decimal tab aligns on '.'), leaders a property of the block.
// Each list of the model is one QTextList with its level as a property: a
// bullet list carries its bullet, the toolkit's disc, circle or square
// where it is one of those (else the view paints ListLabel); a numbered
// list carries its style and start value as properties of its own as well
// as the toolkit's style and its label's text before and after the number,
// except that a list starting anywhere but 1 (the toolkit's numbered lists
// start at 1) or lettered (the toolkit's letters past z are not Word's) has
// no toolkit style and shows no label of the toolkit's: its view paints
// ListLabel. A font's character set, the associated East Asian and
// right-to-left fonts (also the run's fonts after its own, so the toolkit
// draws those characters in them), hidden text (which the notes view
// marks), the characters' direction and a SYMBOL field's instruction are
// properties of the characters; underline kinds and super- and subscript
// are the toolkit's. A paragraph's direction is its block's layout direction, and
// its alignment stays where the file placed it whatever the direction.
#include <QString>
#include <QTextFormat>
#include <functional>
#include <memory>

#include "app/rtf/Rtf.h"

class QTextBlock;
class QTextBlockFormat;
class QTextDocument;

namespace rtf {

// Replaces the content of doc with d.
void ToTextDocument(const Document& d, QTextDocument& doc);

// Replaces the content of a text document paragraph by paragraph, as a
// reader hands them over; the document's edit ends with the builder.
class TextDocumentBuilder {
public:
    explicit TextDocumentBuilder(QTextDocument& doc);
    ~TextDocumentBuilder();
    TextDocumentBuilder(const TextDocumentBuilder&) = delete;
    TextDocumentBuilder& operator=(const TextDocumentBuilder&) = delete;
    void Add(const Paragraph& p);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The content of doc; characters without a font of their own take the
// document's default font and size.
Document FromTextDocument(const QTextDocument& doc);

// The same, paragraph by paragraph (a ParagraphSource for Write).
void ForEachParagraph(const QTextDocument& doc, const std::function<void(const Paragraph&)>& visit);

// A paragraph's alignment on the page, and as the toolkit takes it for a
// block of that direction.
Align AlignmentOf(const QTextBlockFormat& f);
Qt::Alignment ToolkitAlignment(Align a, Direction d);

// UTF-8 text as the toolkit's, a leading U+FEFF kept (the toolkit's own
// conversion takes it for a byte-order mark and drops it).
QString TextOf(const std::string& utf8);

// The label a list shows before a block ("5.", "iv.", "(b)", "\u25E6"); ""
// for a block of no list.
QString ListLabel(const QTextBlock& block);

inline constexpr double kTwipsPerPixel = 15.0;

// Properties of our own on the toolkit's formats.
inline constexpr int kCharsetProperty = QTextFormat::UserProperty + 1;      // character: \fcharset
inline constexpr int kTabLeadersProperty = QTextFormat::UserProperty + 2;   // block: TabLeader per tab
inline constexpr int kNumberStyleProperty = QTextFormat::UserProperty + 3;  // list: NumberStyle
inline constexpr int kListStartProperty = QTextFormat::UserProperty + 4;    // list: first number
inline constexpr int kHiddenProperty = QTextFormat::UserProperty + 5;       // character: \v
inline constexpr int kDirectionProperty = QTextFormat::UserProperty + 6;    // character: Direction
inline constexpr int kSymbolFieldProperty = QTextFormat::UserProperty + 7;  // character: SYMBOL instruction
inline constexpr int kEastAsianFontProperty = QTextFormat::UserProperty + 8;  // character: [name, charset]
inline constexpr int kComplexFontProperty = QTextFormat::UserProperty + 9;    // character: [name, charset]
inline constexpr int kBulletProperty = QTextFormat::UserProperty + 10;        // list: its bullet
inline constexpr int kListLevelProperty = QTextFormat::UserProperty + 11;     // list: its level

}  // namespace rtf
