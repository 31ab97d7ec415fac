/*
 * A scrolling grid shows a window of records around a dataset's current record, and clicks, keys,
 * the wheel and the scroll bar move that record. Changes from the data link, the columns, the font
 * or the size only mark the grid dirty and repaint. Fill, called lazily by painting and by the
 * query methods, rebuilds the row window, the field mapping, the column widths and the scroll
 * bars. While a dataset stays open, columns only widen, with text advances cached per font
 * metrics. Each user move goes through Move.
 */
#include "platform/qt/dbcontrols/DBGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QWheelEvent>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "platform/qt/qtglue/Guard.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/Field.h"
#include "platform/tables/StoredText.h"

namespace platform {

namespace {
// Pixels between a cell's text and each side, so each width holds it twice.
constexpr int kCellPad = 6;
// Caps each width taken from a title or a value; longer text is elided when painted.
constexpr int kMaxColumnWidth = 420;
// Cell values whose advances a grid keeps; past it they are measured afresh.
constexpr size_t kMaxMeasured = 4096;

// Painting, VisibleRows and measuring all take a cell's text from here, so what is measured is
// what is shown.
std::string CellText(const TValue& value) { return ShownText(TField::Text(value)); }
}  // namespace

// The link's callback is DataChanged, the route by which dataset changes reach the grid.
TDBGrid::TDBGrid(QWidget* parent) : QAbstractScrollArea(parent), link_([this] { DataChanged(); }) {
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The bar's value is the zero-based record number. updatingBars_ skips the bar being set by
    // UpdateScrollBars itself, which would otherwise move the dataset again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (updatingBars_) return;
        // For example, on record 4 with the bar set to 14, the delta is 14 - 3 = 11, and MoveBy
        // lands on record 15.
        const int delta = value - (recNo_ - 1);
        if (delta != 0) Move([delta](TDataSet& ds) { ds.MoveBy(delta); });
    });
}

// Strings count by their declared size, clamped to 3..16 characters (size 20 gives 16, size 1
// gives 3); other types count as 7.
int TDBGrid::TypicalCharacters(TFieldType type, int size) {
    return type == TFieldType::ftString ? std::clamp(size, 3, 16) : 7;
}

// When fitting, columns shrink instead of scrolling sideways. updateGeometry is needed because
// minimumSizeHint depends on this flag.
void TDBGrid::SetFitToWidth(bool fit) {
    fitToWidth_ = fit;
    setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    updateGeometry();
    DataChanged();
}

// Clearing the widths makes FitColumns start again from titles and field types.
void TDBGrid::SetColumns(std::vector<TColumn> columns) {
    columns_ = std::move(columns);
    widths_.clear();
    DataChanged();
}

// RowAt, painting and VisibleRowCount all use these two heights, so a click maps to the row
// painted under it.
int TDBGrid::RowHeight() const { return fontMetrics().height() + 6; }
int TDBGrid::HeaderHeight() const { return fontMetrics().height() + 8; }

int TDBGrid::VisibleRowCount() const {
    // At least one row, even when the viewport is shorter than the header.
    return std::max(1, (viewport()->height() - HeaderHeight()) / RowHeight());
}

// Each column is as wide as its title, and at least eight average characters, plus padding; five
// rows tall.
QSize TDBGrid::sizeHint() const {
    int w = IndicatorWidth() + 2 * frameWidth();
    for (const auto& c : columns_) {
        const std::string& t = c.Title.empty() ? c.FieldName : c.Title;
        w += std::max(fontMetrics().horizontalAdvance(QString::fromStdString(t)),
                      fontMetrics().averageCharWidth() * 8) + 2 * kCellPad;
    }
    return {w, HeaderHeight() + 5 * RowHeight() + 2 * frameWidth()};
}

QSize TDBGrid::minimumSizeHint() const {
    int w = 80;
    if (fitToWidth_)  // every column keeps a few characters; narrower, the page scrolls instead
        w = IndicatorWidth() + static_cast<int>(columns_.size()) * MinimumColumnWidth() + 2 * frameWidth() +
            verticalScrollBar()->sizeHint().width();
    return {w, HeaderHeight() + 2 * RowHeight() + 2 * frameWidth()};
}

int TDBGrid::MinimumColumnWidth() const { return fontMetrics().averageCharWidth() * 4 + 2 * kCellPad; }

// Returns the natural widths unless fitting to width and they overflow the room right of the
// indicator. Then each column gives up space in proportion to its width above the floor. For
// example, widths 100 and 60 with floor 40 and room 120 give cut 40 and spare 80; the columns give
// 30 and 10, leaving 70 and 50.
std::vector<int> TDBGrid::LaidOutWidths() const {
    int total = 0;
    for (int w : widths_) total += w;
    const int room = viewport()->width() - IndicatorWidth();
    if (!fitToWidth_ || total <= room || widths_.empty()) return widths_;
    // Each column gives up space in proportion to what it has above the floor.
    const int floor = MinimumColumnWidth();
    int spare = 0;
    for (int w : widths_) spare += std::max(0, w - floor);
    // The cut never exceeds the spare, so no proportional share pushes a column below the floor;
    // if the floors alone overflow, the total stays wider than the room.
    const int cut = std::min(total - room, spare);
    std::vector<int> out;
    int given = 0;
    for (size_t i = 0; i < widths_.size(); ++i) {
        const int above = std::max(0, widths_[i] - floor);
        const int take = spare > 0 ? static_cast<int>(static_cast<long long>(above) * cut / spare) : 0;
        out.push_back(widths_[i] - take);
        given += take;
    }
    // Rounding leaves a few pixels: the widest column gives them.
    auto widest = std::max_element(out.begin(), out.end());
    *widest = std::max(floor, *widest - (cut - given));
    return out;
}

// Only marks and schedules. The work waits for Fill, so a burst of notifications costs one
// rebuild.
void TDBGrid::DataChanged() {
    dirty_ = true;
    viewport()->update();
}

// Runs only when dirty; everything reading rows_, active_, fieldIndex_ or widths calls this first.
void TDBGrid::Fill() {
    if (!dirty_) return;
    dirty_ = false;
    // The old window is kept to find the current record among the rows painted before.
    std::vector<TRecord> previous = std::move(rows_);
    rows_.clear();
    TDataSet* ds = link_.DataSet();
    const bool open = ds && ds->Active();
    // Widths reset only when the dataset goes from closed to open, tracked across calls by
    // wasOpen_.
    if (open && !wasOpen_) widths_.clear();  // a reopened query may hold other values
    wasOpen_ = open;
    try {
        // -1 marks a column whose field the dataset lacks; its cells stay empty and it is not
        // measured. Float fields are right-aligned.
        fieldIndex_.assign(columns_.size(), -1);
        numeric_.assign(columns_.size(), false);
        if (open) {
            for (size_t i = 0; i < columns_.size(); ++i)
                if (TField* f = ds->FindField(columns_[i].FieldName)) {
                    fieldIndex_[i] = f->Index();
                    numeric_[i] = f->DataType() == TFieldType::ftFloat;
                }
        }
        // No current record: an empty window and a zero-range scroll bar.
        if (!link_.HasRecord()) {
            count_ = recNo_ = active_ = 0;
        } else {
            const int visible = VisibleRowCount();
            // Counting every record before the current one costs a scan of
            // them; the grid needs exact figures only within its window, and
            // an estimate for the scroll bar elsewhere.
            const TGridPosition at = ds->GridPosition(visible);
            // Count and RecNo feed the scroll bar; Before and After below bound the marker.
            const int count = at.Count, recNo = at.RecNo;
            // The marker stays on a record still in the window; else it moves
            // by the distance the dataset moved.
            auto isCurrent = [ds](const TRecord& row) {
                // A row is the current record when every field value matches.
                if (static_cast<int>(row.size()) != ds->FieldCount()) return false;
                for (int i = 0; i < ds->FieldCount(); ++i)
                    if (!(row[static_cast<size_t>(i)] == ds->FieldValue(i))) return false;
                return true;
            };
            int inWindow = -1;
            for (size_t r = 0; r < previous.size() && inWindow < 0; ++r)
                if (isCurrent(previous[r])) inWindow = static_cast<int>(r);
            // If the current record is still in the old window and the dataset moved less than a
            // window's height, the marker stays on that row. Otherwise it shifts by the change in
            // record number. For example, with active_ 2 and a move from record 10 to 40, it
            // becomes 32 and is then clamped to the bottom row.
            if (inWindow >= 0 && recNo_ > 0 && std::abs(recNo - recNo_) < static_cast<int>(previous.size()))
                active_ = inWindow;
            else
                active_ += recNo_ > 0 ? recNo - recNo_ : 0;
            const int before = at.Before, after = at.After;
            // The marker stays in the window and has no more rows above it than there are records
            // before. When too few records follow to fill the window below, it moves down. For
            // example, after Last with 8 visible rows, before 49 and after 0, it gives 7, the
            // bottom row.
            active_ = std::clamp(active_, 0, visible - 1);
            active_ = std::min(active_, before);
            if (active_ + after + 1 < visible) active_ = std::min(before, visible - 1 - after);
            // Reads the window starting active_ rows above the current record.
            rows_ = ds->PeekRows(-active_, visible);
            count_ = count;
            recNo_ = recNo;
        }
    } catch (const std::exception&) {
        // Painting never shows a box; the failing operation itself reports.
        rows_.clear();
        count_ = recNo_ = active_ = 0;
    }
    // Runs after a failure too, so widths and bars match the emptied window.
    FitColumns();
    UpdateScrollBars();
}

// Starts, when the count of widths differs from the count of columns, from each title or a typical
// character count for the field. Then it widens each column to fit every value in the window,
// capped at kMaxColumnWidth. Here, widths never shrink.
void TDBGrid::FitColumns() {
    TDataSet* ds = link_.DataSet();
    const QFontMetrics fm = fontMetrics();
    if (widths_.size() != columns_.size()) {
        widths_.assign(columns_.size(), 0);
        for (size_t i = 0; i < columns_.size(); ++i) {
            const std::string& t = columns_[i].Title.empty() ? columns_[i].FieldName : columns_[i].Title;
            int w = Advance(fm, TValue(t));
            int chars = 6;
            if (ds && ds->Active())
                if (TField* f = ds->FindField(columns_[i].FieldName)) chars = TypicalCharacters(f->DataType(), f->Size());
            w = std::max(w, fm.averageCharWidth() * chars);
            widths_[i] = std::min(w + 2 * kCellPad, kMaxColumnWidth);
        }
    }
    for (const auto& row : rows_)
        for (size_t i = 0; i < columns_.size(); ++i) {
            if (fieldIndex_[i] < 0 || fieldIndex_[i] >= static_cast<int>(row.size())) continue;
            // +2: the advance is rounded, eliding measures exactly.
            const int w = Advance(fm, row[fieldIndex_[i]]) + 2;
            widths_[i] = std::max(widths_[i], std::min(w + 2 * kCellPad, kMaxColumnWidth));
        }
}

// A double hashes by its bits, matching SameValue. Other alternatives all hash to 0.
size_t TDBGrid::ValueHash::operator()(const TValue& v) const {
    if (const auto* s = std::get_if<std::string>(&v)) return std::hash<std::string>()(*s);
    if (const auto* d = std::get_if<double>(&v)) return std::hash<std::uint64_t>()(std::bit_cast<std::uint64_t>(*d));
    return 0;
}

// Comparing doubles by bits keeps equality consistent with the hash: 0.0 and -0.0 hash differently
// and stay distinct, and a NaN finds its own cached entry.
bool TDBGrid::SameValue::operator()(const TValue& a, const TValue& b) const {
    if (a.index() != b.index()) return false;
    if (const auto* d = std::get_if<double>(&a))
        return std::bit_cast<std::uint64_t>(*d) == std::bit_cast<std::uint64_t>(std::get<double>(b));
    return a == b;
}

// The cache is keyed by value and cleared when the font metrics differ (another font or
// resolution) or when it reaches kMaxMeasured entries.
int TDBGrid::Advance(const QFontMetrics& fm, const TValue& value) {
    if (!measuredWith_ || !(*measuredWith_ == fm)) {  // another font or resolution
        advances_.clear();
        measuredWith_ = fm;
    }
    if (auto it = advances_.find(value); it != advances_.end()) return it->second;
    if (advances_.size() >= kMaxMeasured) advances_.clear();
    const int w = fm.horizontalAdvance(QString::fromStdString(CellText(value)));
    advances_.emplace(value, w);
    return w;
}

// The vertical range is the record count less one and its value the record number less one, set
// under updatingBars_ so the valueChanged handler ignores it. The horizontal range is the laid-out
// width past the viewport.
void TDBGrid::UpdateScrollBars() {
    updatingBars_ = true;
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, count_ - 1));
    v->setPageStep(VisibleRowCount());
    v->setValue(std::max(0, recNo_ - 1));
    int total = IndicatorWidth();
    for (int w : LaidOutWidths()) total += w;
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, total - viewport()->width()));
    h->setPageStep(viewport()->width());
    updatingBars_ = false;
}

// Fills first, so the texts reflect any pending change.
std::vector<std::vector<std::string>> TDBGrid::VisibleRows() {
    Fill();
    std::vector<std::vector<std::string>> out;
    for (const auto& row : rows_) {
        std::vector<std::string> texts;
        for (int idx : fieldIndex_)
            texts.push_back(idx >= 0 && idx < static_cast<int>(row.size()) ? CellText(row[idx]) : "");
        out.push_back(std::move(texts));
    }
    return out;
}

int TDBGrid::ActiveRow() {
    Fill();
    // -1 when the window is empty, as with a closed dataset.
    return rows_.empty() ? -1 : active_;
}

int TDBGrid::ColumnWidth(int i) {
    Fill();
    const std::vector<int> widths = LaidOutWidths();
    return i >= 0 && i < static_cast<int>(widths.size()) ? widths[i] : 0;
}

// -1 for the header or below the last row, so such clicks move nothing.
int TDBGrid::RowAt(int y) const {
    if (y < HeaderHeight()) return -1;
    const int row = (y - HeaderHeight()) / RowHeight();
    return row < static_cast<int>(rows_.size()) ? row : -1;
}

void TDBGrid::paintEvent(QPaintEvent*) {
    Fill();
    QPainter p(viewport());
    const QPalette& pal = palette();
    const int hh = HeaderHeight(), rh = RowHeight(), vw = viewport()->width();
    // The horizontal bar's value shifts every column left; the vertical bar moves the dataset
    // instead of the pixels.
    const int x0 = -horizontalScrollBar()->value();

    // Column geometry.
    const std::vector<int> widths = LaidOutWidths();
    std::vector<QRect> cols;
    int x = x0 + IndicatorWidth();
    for (size_t i = 0; i < columns_.size(); ++i) {
        cols.emplace_back(x, 0, widths[i], hh);
        x += widths[i];
    }
    const int headerMargin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);

    // Header. The style leaves an empty clip region behind: keep it inside save/restore.
    p.save();
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.state |= QStyle::State_Raised;
    opt.rect = QRect(x0, 0, IndicatorWidth(), hh);
    opt.position = QStyleOptionHeader::Beginning;
    style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    for (size_t i = 0; i < columns_.size(); ++i) {
        opt.rect = cols[i];
        opt.section = static_cast<int>(i);
        // A title cut by the column's width ends with an ellipsis.
        opt.text = fontMetrics().elidedText(
            QString::fromStdString(columns_[i].Title.empty() ? columns_[i].FieldName : columns_[i].Title),
            Qt::ElideRight, cols[i].width() - 2 * headerMargin);
        // The size check guards a column list longer than numeric_.
        opt.textAlignment = numeric_.size() > i && numeric_[i] ? Qt::AlignRight | Qt::AlignVCenter
                                                              : Qt::AlignLeft | Qt::AlignVCenter;
        opt.position = i + 1 == columns_.size() ? QStyleOptionHeader::End : QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
    if (x < vw) {  // the header goes on, empty, to the right edge
        opt.rect = QRect(x, 0, vw - x, hh);
        opt.text.clear();
        opt.position = QStyleOptionHeader::End;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
    p.restore();

    // Rows.
    const bool focused = hasFocus();
    for (size_t r = 0; r < rows_.size(); ++r) {
        const int y = hh + static_cast<int>(r) * rh;
        const bool current = static_cast<int>(r) == active_;
        QColor back = (r % 2) ? pal.color(QPalette::AlternateBase) : pal.color(QPalette::Base);
        // The highlight uses the Active colour group only while the grid has focus.
        if (current) back = pal.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
        // Each row is filled at least to the viewport's right edge, past the last column.
        p.fillRect(QRect(x0, y, std::max(vw - x0, x - x0), rh), back);
        p.setPen(current ? pal.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText)
                         : pal.color(QPalette::Text));
        if (current) {  // the record marker
            // A small triangle centred in the indicator column, in the text colour.
            const int cx = x0 + IndicatorWidth() / 2 - 2, cy = y + rh / 2;
            const QPolygon tri({QPoint(cx - 2, cy - 4), QPoint(cx + 3, cy), QPoint(cx - 2, cy + 4)});
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(p.pen().color());
            p.drawPolygon(tri);
            p.restore();
        }
        for (size_t i = 0; i < columns_.size(); ++i) {
            const int idx = fieldIndex_[i];
            // A column without a field leaves its cell blank.
            if (idx < 0 || idx >= static_cast<int>(rows_[r].size())) continue;
            const QRect cell = QRect(cols[i].x() + kCellPad, y, cols[i].width() - 2 * kCellPad, rh);
            const QString text = fontMetrics().elidedText(QString::fromStdString(CellText(rows_[r][idx])),
                                                          Qt::ElideRight, cell.width());
            p.drawText(cell, (numeric_[i] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
        }
        p.setPen(pal.color(QPalette::Midlight));
        p.drawLine(x0, y + rh - 1, std::max(vw, x), y + rh - 1);
    }
    // Column lines below the header.
    p.setPen(pal.color(QPalette::Midlight));
    const int bottom = hh + static_cast<int>(rows_.size()) * rh;
    for (const QRect& c : cols) p.drawLine(c.right(), hh, c.right(), bottom - 1);
}

// A new height changes VisibleRowCount, so the window must be refilled.
void TDBGrid::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    DataChanged();
}

// Painting reads the scroll bar's value itself, so a repaint is enough.
void TDBGrid::scrollContentsBy(int, int) { viewport()->update(); }

// Nothing happens without a current record; the step runs through Guarded.
void TDBGrid::Move(const std::function<void(TDataSet&)>& step) {
    TDataSet* ds = link_.DataSet();
    if (!link_.HasRecord()) return;
    Guarded([&] { step(*ds); });
}

void TDBGrid::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton) return;
    // Fills first, so active_ and the row under the pointer match what was painted.
    Fill();
    const int row = RowAt(e->position().toPoint().y());
    if (row < 0) return;
    const int delta = row - active_;
    if (delta != 0) Move([delta](TDataSet& ds) { ds.MoveBy(delta); });
    // The click callback runs even when the clicked row is already current, but not for clicks on
    // the header or below the rows.
    if (OnCellClick) Guarded(OnCellClick);
}

void TDBGrid::keyPressEvent(QKeyEvent* e) {
    // A page is the count of rows the viewport shows.
    const int page = VisibleRowCount();
    switch (e->key()) {
        case Qt::Key_Up: Move([](TDataSet& ds) { ds.MoveBy(-1); }); break;
        case Qt::Key_Down: Move([](TDataSet& ds) { ds.MoveBy(1); }); break;
        case Qt::Key_PageUp: Move([page](TDataSet& ds) { ds.MoveBy(-page); }); break;
        case Qt::Key_PageDown: Move([page](TDataSet& ds) { ds.MoveBy(page); }); break;
        case Qt::Key_Home: Move([](TDataSet& ds) { ds.First(); }); break;
        case Qt::Key_End: Move([](TDataSet& ds) { ds.Last(); }); break;
        // Other keys go to the base class and are not accepted.
        default: QAbstractScrollArea::keyPressEvent(e); return;
    }
    e->accept();
}

void TDBGrid::wheelEvent(QWheelEvent* e) {
    // 120 units are one notch; smaller steps divide to 0 and go to the base class.
    const int notches = e->angleDelta().y() / 120;
    if (notches == 0) {
        QAbstractScrollArea::wheelEvent(e);
        return;
    }
    // Three records per notch; a downward turn has a negative y, so -120 gives MoveBy(3).
    Move([notches](TDataSet& ds) { ds.MoveBy(-3 * notches); });
    e->accept();
}

}  // namespace platform
