/*
 * Paints what QTextEdit's own layout leaves out: labels for lists whose style the toolkit does not
 * draw, leaders across tab gaps, and a dotted line under hidden text. PaintLayoutMarks walks only
 * the blocks that meet the area being painted and hands each one to three painters. Each painter
 * reads only the block's laid-out lines and formats, so it must run after the document has been
 * laid out for the same device. The painter's state is saved around the walk, so the caller's pen,
 * font and clip come back unchanged.
 */
#include "app/editor/LayoutMarks.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <algorithm>

#include "app/rtf/RtfQt.h"

namespace vorel {

namespace {

// Rebinds the format's font to the painter's device, so metrics and glyph sizes follow a printer's
// resolution instead of the screen's.
QFont FontOn(QPainter& painter, const QTextCharFormat& format) {
    QFont font = format.font();
    if (painter.device()) font = QFont(font, painter.device());
    return font;
}

// A foreground brush set on the characters wins; a format with no brush falls back to the caller's
// text colour.
QColor ColourOf(const QTextCharFormat& format, const QColor& text) {
    const QBrush own = format.foreground();
    return own.style() != Qt::NoBrush ? own.color() : text;
}

void PaintLabel(QPainter& painter, const QTextBlock& block, const QColor& text) {
    // Only where the toolkit paints none.
    if (!block.textList() || block.textList()->format().style() != QTextListFormat::ListStyleUndefined) return;
    // The label text comes from the block's list position; an empty label or a block with no
    // laid-out line draws nothing.
    const QString label = rtf::ListLabel(block);
    const QTextLayout* lines = block.layout();
    if (label.isEmpty() || !lines || lines->lineCount() == 0) return;
    const QTextLine line = lines->lineAt(0);
    const QFont font = FontOn(painter, block.charFormat());
    const QFontMetricsF metrics(font);
    const QPointF origin = lines->position() + line.naturalTextRect().topLeft();
    // Right-aligns the label one space before the first line's text. For example, text starting at
    // x 100 with a space of 3 and a label 20 wide draws the label from x 77.
    const qreal x = origin.x() - metrics.horizontalAdvance(QChar(' ')) - metrics.horizontalAdvance(label);
    painter.setFont(font);
    painter.setPen(ColourOf(block.charFormat(), text));
    painter.drawText(QPointF(x, origin.y() + line.ascent()), label);
}

// Each tab's gap takes the leader of the stop it reaches: the first stop
// past the gap's start.
void PaintLeaders(QPainter& painter, const QTextBlock& block, const QColor& text) {
    // The leader list runs parallel to tabPositions: entry n holds the leader of stop n, stored as
    // an integer TabLeader.
    const QVariantList leaders = block.blockFormat().property(rtf::kTabLeadersProperty).toList();
    const QList<QTextOption::Tab> tabs = block.blockFormat().tabPositions();
    const QTextLayout* lines = block.layout();
    if (leaders.isEmpty() || !lines) return;
    const QString content = block.text();
    for (qsizetype at = content.indexOf('\t'); at >= 0; at = content.indexOf('\t', at + 1)) {
        const QTextLine line = lines->lineForTextPosition(static_cast<int>(at));
        if (!line.isValid()) continue;
        const qreal from = line.cursorToX(static_cast<int>(at)), to = line.cursorToX(static_cast<int>(at) + 1);
        qsizetype stop = 0;
        while (stop < tabs.size() && tabs[stop].position <= from + 0.5) ++stop;
        if (stop >= tabs.size() || stop >= leaders.size()) continue;
        const auto leader = static_cast<rtf::TabLeader>(leaders[stop].toInt());
        // Gaps narrower than two pixels get no leader: there is no room for a mark.
        if (leader == rtf::TabLeader::None || to - from < 2) continue;
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + static_cast<int>(at) + 1);
        // A cursor reports the format of the character before it, so positioning just past the tab
        // yields the tab character's own format.
        const QTextCharFormat format = cursor.charFormat();
        const QFont font = FontOn(painter, format);
        const QFontMetricsF metrics(font);
        const qreal baseline = lines->position().y() + line.y() + line.ascent();
        const qreal left = lines->position().x() + from, right = lines->position().x() + to;
        painter.setPen(ColourOf(format, text));
        if (leader == rtf::TabLeader::Underline || leader == rtf::TabLeader::ThickLine) {
            QPen pen = painter.pen();
            // A thick line is twice the font's line width; an underline leader uses the width as
            // it is.
            pen.setWidthF(leader == rtf::TabLeader::ThickLine ? metrics.lineWidth() * 2 : metrics.lineWidth());
            painter.setPen(pen);
            const qreal y = baseline + metrics.underlinePos();
            painter.drawLine(QPointF(left, y), QPointF(right, y));
            continue;
        }
        const QChar mark = leader == rtf::TabLeader::Hyphens  ? QChar('-')
                           : leader == rtf::TabLeader::Equals ? QChar('=')
                                                              : QChar('.');
        const qreal step = metrics.horizontalAdvance(mark);
        if (step <= 0) continue;
        // Marks on a grid of their own width, so the leaders of lines
        // above each other line up.
        painter.setFont(font);
        // Starts at the first multiple of step at or after left and stops before a mark would
        // cross right. With step 4, left 101 and right 120, marks fall at 104, 108, 112 and 116.
        for (qreal x = std::ceil(left / step) * step; x + step <= right; x += step)
            painter.drawText(QPointF(x, baseline), QString(mark));
    }
}

// Hidden text shows with a grey dotted line under it, as word processors
// show it when hidden text is shown.
void PaintHiddenMarks(QPainter& painter, const QTextBlock& block) {
    const QTextLayout* lines = block.layout();
    if (!lines) return;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || !fragment.charFormat().boolProperty(rtf::kHiddenProperty)) continue;
        // Fragment bounds are turned into offsets within the block, the units that QTextLine's
        // textStart and cursorToX use.
        const int from = fragment.position() - block.position(), to = from + fragment.length();
        const QFontMetricsF metrics(FontOn(painter, fragment.charFormat()));
        QPen pen(QColor(128, 128, 128), std::max<qreal>(1, metrics.lineWidth()), Qt::DotLine);
        painter.setPen(pen);
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            // Clips the fragment to each wrapped line, so hidden text spanning a line break is
            // underlined on both lines.
            const int start = std::max(from, line.textStart()), end = std::min(to, line.textStart() + line.textLength());
            if (start >= end) continue;
            const qreal a = line.cursorToX(start), b = line.cursorToX(end);
            const qreal y = lines->position().y() + line.y() + line.ascent() + metrics.underlinePos() + 1;
            const qreal x = lines->position().x();
            // The min/max keeps the line in order when the text runs right to left and
            // cursorToX(end) lies left of cursorToX(start).
            painter.drawLine(QPointF(x + std::min(a, b), y), QPointF(x + std::max(a, b), y));
        }
    }
}

}  // namespace

void PaintLayoutMarks(QPainter& painter, const QTextDocument& doc, const QRectF& area, const QColor& text) {
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    // A fuzzy hit test gives the document position nearest the area's top-left; it can be -1,
    // which the loop treats as the start of the document.
    const int first = layout->hitTest(area.topLeft(), Qt::FuzzyHit);
    painter.save();
    for (QTextBlock block = doc.findBlock(std::max(first, 0)); block.isValid(); block = block.next()) {
        // Blocks come in document order, so the first one whose top lies below the area ends the
        // walk.
        if (layout->blockBoundingRect(block).top() > area.bottom()) break;
        PaintLabel(painter, block, text);
        PaintLeaders(painter, block, text);
        PaintHiddenMarks(painter, block);
    }
    painter.restore();
}

}  // namespace vorel
