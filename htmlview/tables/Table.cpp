/*
 * Builds, lays out and paints HTML tables. The constructor reads the table's attributes.
 * Initialize, run once, expands column and row spans by inserting content-less filler cells so
 * that each row's places line up with the columns, and pushes background colours down from the
 * outer cell to the table, row and cells. WidthLimits reports minimum and maximum widths to the
 * enclosing layout. Arrange chooses column widths (a simple method, or one built on percentages),
 * measures the rows, moves each cell's content into place and registers floats. Paint records draw
 * positions that the hit tests read, and the text queries walk the cells in text order through
 * visitCells.
 */
#include "htmlview/tables/Table.h"

#include "htmlview/layout/Canvas.h"
#include "htmlview/layout/Drawing.h"
#include "htmlview/layout/SectionList.h"
#include "htmlview/tokenizer/HtmlTables.h"
#include "htmlview/util/HtmlUtils.h"
#include "platform/core/runtime/Text.h"

#include <QRegion>
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace htmlview {

namespace {
// Message of every EProcessError thrown when a table grows past kMaxTableColumns.
const char* const kTooManyColumns = "Table has too many Columns";

// Layout writes a filler's sizes like any cell's, but nothing reads them:
// fillers have no content, so one object may take many places.
std::unique_ptr<TCellObj> makeFiller(int spanRows) {
    // With no content, layout, paint and hit tests skip the filler. A SpanCols of 0 never matches
    // a span pass, and SpanRows carries a spanning cell's rows over to the columns it covers.
    auto f = std::make_unique<TCellObj>(nullptr, nullptr, 0);
    f->Content.reset();
    f->SpanCols = 0;
    f->SpanRows = spanRows;
    return f;
}

// Pixel sizes from the page are kept within what a view can show, so that
// no sum of widths or heights overflows.
constexpr int kMaxPixels = 32000;

// A cell asks for a pixel width when its WIDTH is positive and not a percent.
bool pixelWidth(const TCellObj& c) { return c.WantWidth > 0 && !c.WidthInTenths; }
int wantWidth(const TCellObj& c) { return std::min(c.WantWidth, kMaxPixels); }
// Heights are clamped in both directions, widths only from above; wantWidth is read only where the
// width is positive.
int wantHeight(const TCellObj& c) { return std::clamp(c.WantHeight, -kMaxPixels, kMaxPixels); }

// Grows Arr[from..from+span) by Shortfall in proportion to the present
// values; columns that are all zero share it evenly.
void growInProportion(TColumnArray& arr, int from, int span, int shortfall) {
    // Example: {10, 30} short by 20 sum to 40 and become {15, 45}. All zero and short by 7 over
    // three columns, they become {3, 2, 2}.
    int sum = 0;
    for (int k = from; k < from + span; ++k) sum += arr[static_cast<size_t>(k)];
    if (sum > 0) {
        for (int k = from; k < from + span; ++k) arr[static_cast<size_t>(k)] += MulDiv(arr[static_cast<size_t>(k)], shortfall, sum);
    } else {
        // An even split, with the remainder going to the first columns.
        for (int k = 0; k < span; ++k) arr[static_cast<size_t>(from + k)] += shortfall / span + (k < shortfall % span ? 1 : 0);
    }
}
}  // namespace

// cells_ keeps the cell and places_ its position in the row. InsertFiller later adds fillers to
// places_ alone.
TCellObj* TCellList::Add(TCellObj* cell) {
    cells_.emplace_back(cell);
    places_.push_back(cell);
    return cell;
}

// Fillers are held by the table in besideFillers_ and belowFiller_. A row only lists them, so one
// filler can take many places.
void TCellList::InsertFiller(int index, TCellObj* filler) {
    assert(!filler->Content && index >= 0 && index <= Count());
    places_.insert(places_.begin() + index, filler);
}

void TCellList::SetAttributes(const TAttributeList& attributes) {
    const TAttribute* a = attributes.Find(attrBGCOLOR);
    TColor c;
    // A colour that does not parse leaves the row without one.
    if (a && ParseColor(a->Text, c)) {
        HasBackColor = true;
        BackColor = c | kPaletteRelative;
    }
}

ThtmlTable::ThtmlTable(TSectionList* document, int level, TCell* outerCell, int justify,
                       const TAttributeList* attributes)
    : Caption(std::make_unique<TCellObj>(document, nullptr, 0)), Justify(justify), Level(level), OuterCell(outerCell) {
    Document = document;
    if (attributes)
        for (int i = 0; i < attributes->Count(); ++i) {
            const TAttribute* a = (*attributes)[i];
            TColor c;
            switch (a->Symbol) {
                case attrALIGN: {
                    const std::string v = platform::AsciiUpper(a->Text);
                    // CENTER centres, while LEFT and RIGHT also make the table float. Any other
                    // value keeps the justify passed in.
                    if (v == "CENTER") {
                        Justify = 2;
                    } else if (v == "LEFT" || v == "RIGHT") {
                        Justify = v == "LEFT" ? 1 : 3;
                        Floating = true;
                    }
                    break;
                }
                case attrBGCOLOR:
                    if (ParseColor(a->Text, c)) {
                        HasBackColor = true;
                        BackColor = c | kPaletteRelative;
                    }
                    break;
                case attrBORDERCOLOR:
                    if (ParseColor(a->Text, c)) {
                        HasBorderColor = true;
                        BorderColor = c | kPaletteRelative;
                    }
                    break;
                case attrBORDER: Border = a->NumValue > 0; break;
                case attrCELLPADDING:
                    // Negative padding or spacing is ignored, and the caps are 50 and 40.
                    if (a->NumValue >= 0) CellPadding = std::min(a->NumValue, 50);
                    break;
                case attrCELLSPACING:
                    if (a->NumValue >= 0) CellSpacing = std::min(a->NumValue, 40);
                    break;
                case attrWIDTH:
                    // A percent WIDTH is kept in tenths, and a percentage outside 1 to 100 sets
                    // WidthInTenths but leaves WantWidth as it was. A pixel width is capped at
                    // kMaxPixels but may be negative; Arrange only uses it from 1 up.
                    if (a->Text.find('%') != std::string::npos) {
                        WidthInTenths = true;
                        if (a->NumValue >= 1 && a->NumValue <= 100) WantWidth = a->NumValue * 10;
                    } else {
                        WantWidth = std::min(a->NumValue, kMaxPixels);
                    }
                    break;
                case attrHSPACE:
                    // The absolute value of INT_MIN overflows, so that value is given the cap of
                    // 20 directly.
                    HSpace = a->NumValue == std::numeric_limits<int>::min() ? 20 : std::min(20, std::abs(a->NumValue));
                    break;
                default:
                    break;
            }
        }
    // With a border the spacing grows by 2 and is at least 1, so 0 becomes 2 and 40 becomes 42.
    if (Border) CellSpacing = std::max(1, CellSpacing + 2);
}

// ---- spans ----

void ThtmlTable::Initialize() {
    // Runs once, although WidthLimits and Arrange both call it; a second run would insert the
    // fillers again.
    if (Ready) return;
    // Colours come down in three steps: here from the outer cell to the table, then from the row
    // to its cells, then from the table to any cell still without a colour.
    if (!HasBackColor && OuterCell && OuterCell->HasBackColor) {
        HasBackColor = true;
        BackColor = OuterCell->BackColor;
    }
    NumCols = 0;
    for (int r = 0; r < Rows.Count(); ++r) {
        TCellList& row = *Rows[r];
        // The width a row asks for is checked before any filler is made,
        // so a huge COLSPAN ends at once.
        long long asked = 0;
        // Spans below 1 count as one column. The sum is a long long, so huge COLSPANs cannot
        // overflow before the check.
        for (int i = 0; i < row.Count(); ++i) asked += std::max(1, row[i]->SpanCols);
        if (asked > kMaxTableColumns) throw EProcessError(kTooManyColumns);
        for (int i = 0; i < row.Count(); ++i) {
            TCell* content = row[i]->Content.get();
            if (content && !content->HasBackColor && row.HasBackColor) {
                content->HasBackColor = true;
                content->BackColor = row.BackColor;
            }
        }
        // Runs back to front, so fillers inserted after i never move cells still to be visited. A
        // cell spanning n columns gets n-1 places filled by one shared filler that carries its
        // SpanRows, so the row-span pass below also fills the columns it covers in the rows
        // beneath.
        for (int i = row.Count() - 1; i >= 0; --i) {
            TCellObj* cell = row[i];
            if (pixelWidth(*cell)) HasPixelCells = true;
            if (cell->Content && !cell->Content->HasBackColor && HasBackColor) {
                cell->Content->HasBackColor = true;
                cell->Content->BackColor = BackColor;
            }
            if (cell->SpanCols < 2) continue;
            TCellObj* beside = besideFillers_.Add(makeFiller(cell->SpanRows));
            for (int k = 1; k < cell->SpanCols; ++k) row.InsertFiller(i + 1, beside);
        }
        // NumCols is the widest row, counted in places.
        NumCols = std::max(NumCols, row.Count());
    }
    const int rowCount = Rows.Count();
    // One content-less filler with SpanRows 0 fills every place covered from above, so it never
    // spreads further.
    belowFiller_ = makeFiller(0);
    // Goes column by column, so a row below has its earlier columns filled before a filler goes in
    // at i. The loop re-reads NumCols as rows widen.
    for (int i = 0; i < NumCols; ++i) {
        for (int j = 0; j < rowCount; ++j) {
            TCellList& row = *Rows[j];
            if (i >= row.Count()) continue;
            TCellObj* cell = row[i];
            // A span is cut to the rows left, so ROWSPAN=3 in the last of two rows becomes 1.
            cell->SpanRows = std::min(cell->SpanRows, rowCount - j);
            for (int k = 1; k < cell->SpanRows; ++k) {
                // A short row is padded up to column i, then a filler goes in at i and moves the
                // later cells right. Example: a two-row span at column 0 above a row [x] turns
                // that row into [filler, x].
                TCellList& below = *Rows[j + k];
                while (below.Count() < i) below.InsertFiller(below.Count(), belowFiller_.get());
                below.InsertFiller(i, belowFiller_.get());
                // Checked at each insertion, so the column cap holds while rows grow.
                if (below.Count() > kMaxTableColumns) throw EProcessError(kTooManyColumns);
                NumCols = std::max(NumCols, below.Count());
            }
        }
    }
    if (NumCols > kMaxTableColumns) throw EProcessError(kTooManyColumns);
    // When maxRowSpan_ is 1, arrangeRows measures and places each row in one visit.
    maxRowSpan_ = 1;
    for (int j = 0; j < rowCount; ++j)
        for (int i = 0; i < Rows[j]->Count(); ++i) maxRowSpan_ = std::max(maxRowSpan_, (*Rows[j])[i]->SpanRows);
    Ready = true;
}

// ---- column widths ----

template <typename Visit>
void ThtmlTable::visitCellsBySpan(TCanvas& canvas, Visit visit) {
    // e is a cell's padding on both sides plus one spacing; the table adds the final spacing
    // itself.
    const int e = 2 * CellPadding + CellSpacing;
    int maxSpan = 1;
    // Spans grow pass by pass, so every single-column cell is counted before any cell that spans
    // it. maxSpan is learnt in the first pass, which sees every cell, and the loop bound re-reads
    // it.
    for (int s = 1; s <= maxSpan; ++s) {
        for (int r = 0; r < Rows.Count(); ++r) {
            TCellList& row = *Rows[r];
            for (int i = 0; i < row.Count(); ++i) {
                TCellObj* cell = row[i];
                // A span is cut to the columns left. Fillers have no content and are skipped.
                const int span = std::min(cell->SpanCols, NumCols - i);
                maxSpan = std::max(maxSpan, span);
                if (span != s || !cell->Content) continue;
                int mn = 0, mx = 0;
                cell->Content->WidthLimits(canvas, mn, mx);
                visit(cell, i, s, mn + e, mx + e);
            }
        }
    }
}

void ThtmlTable::SimpleWidths(TCanvas& canvas, TColumnArray& minArr, TColumnArray& maxArr, int& totalMin,
                              int& totalMax) {
    minArr.fill(0);
    maxArr.fill(0);
    const int e = 2 * CellPadding + CellSpacing;
    visitCellsBySpan(canvas, [&](TCellObj* cell, int i, int s, int mn, int mx) {
        if (s == 1) {
            // A pixel cell's min and max both become the larger of its content min and its asked
            // width, plus e. For example, a content min of 30, WIDTH=100 and an e of 10 give 110
            // for both.
            if (pixelWidth(*cell)) {
                mn = std::max(mn, wantWidth(*cell) + e);
                mx = std::max(mn, wantWidth(*cell) + e);
            }
            minArr[static_cast<size_t>(i)] = std::max(minArr[static_cast<size_t>(i)], mn);
            maxArr[static_cast<size_t>(i)] = std::max(maxArr[static_cast<size_t>(i)], mx);
        } else {
            // A spanning cell only widens its columns: they grow in proportion until their sums
            // reach its limits.
            int sumMin = 0, sumMax = 0;
            for (int k = i; k < i + s; ++k) {
                sumMin += minArr[static_cast<size_t>(k)];
                sumMax += maxArr[static_cast<size_t>(k)];
            }
            if (sumMin < mn) growInProportion(minArr, i, s, mn - sumMin);
            if (sumMax < mx) growInProportion(maxArr, i, s, mx - sumMax);
        }
    });
    // The sums cover the real columns only.
    totalMin = std::accumulate(minArr.begin(), minArr.begin() + NumCols, 0);
    totalMax = std::accumulate(maxArr.begin(), maxArr.begin() + NumCols, 0);
}

void ThtmlTable::PercentWidths(TCanvas& canvas, int denominator, TColumnArray& minArr, TColumnArray& maxArr,
                               int& totalMin, int& totalMax) {
    minArr.fill(0);
    maxArr.fill(0);
    Percents.fill(0);
    visitCellsBySpan(canvas, [&](TCellObj* cell, int i, int s, int mn, int mx) {
        // pct is in tenths of a percent: either a percent WIDTH as kept, or a pixel width over
        // denominator (150 over 600 gives 250), capped at 1000. With a denominator of 0, pixel
        // widths give no percent.
        int pct = 0;
        if (cell->WidthInTenths) pct = cell->WantWidth;
        else if (cell->WantWidth > 0 && denominator > 0)
            pct = std::min(1000, MulDiv(wantWidth(*cell), 1000, denominator));
        auto at = [](TColumnArray& a, int k) -> int& { return a[static_cast<size_t>(k)]; };
        if (s == 1) {
            at(minArr, i) = std::max(at(minArr, i), mn);
            at(maxArr, i) = std::max(at(maxArr, i), mx);
            // Single columns keep the largest of each value that any of their cells asks for.
            at(Percents, i) = std::max(at(Percents, i), pct);
            return;
        }
        // For a span, p sums the percents its columns already have and z counts the columns that
        // have none.
        int sumMin = 0, sumMax = 0, p = 0, z = 0;
        for (int k = i; k < i + s; ++k) {
            sumMin += at(minArr, k);
            sumMax += at(maxArr, k);
            if (at(Percents, k) > 0) p += at(Percents, k);
            else ++z;
        }
        const int minShort = mn - sumMin, maxShort = mx - sumMax;
        if (pct > 0 || p > 0) {
            std::vector<bool> without(static_cast<size_t>(s));
            // without records which columns were free before the percents below change.
            for (int k = 0; k < s; ++k) without[static_cast<size_t>(k)] = at(Percents, i + k) <= 0;
            // c is each free column's share of the percent the cell asks for beyond p.
            const int c = z > 0 ? std::max(0, (pct - p) / z) : 0;
            // If every column has a percent but together they fall short of the cell's, they are
            // scaled up: 100 and 200 under a cell of 600 become 200 and 400. Otherwise the free
            // columns take c.
            if (z == 0 && p < pct) {
                for (int k = i; k < i + s; ++k) at(Percents, k) = MulDiv(at(Percents, k), pct, p);
            } else if (c > 0) {
                for (int k = i; k < i + s; ++k)
                    if (at(Percents, k) == 0) at(Percents, k) = c;
            }
            // t is the percent that the span's widths are divided by.
            const int t = std::max(p, pct);
            if (minShort > 0) {
                // With no free columns, each column's minimum is at least its percent of the
                // cell's minimum. Otherwise the free columns take the shortfall in proportion to
                // their maxima, or evenly when those are all zero.
                if (z <= 0) {
                    for (int k = i; k < i + s; ++k)
                        at(minArr, k) = std::max(MulDiv(mn, at(Percents, k), t), at(minArr, k));
                } else {
                    int sumFree = 0;
                    for (int k = 0; k < s; ++k)
                        if (without[static_cast<size_t>(k)]) sumFree += at(maxArr, i + k);
                    for (int k = 0; k < s; ++k) {
                        if (!without[static_cast<size_t>(k)]) continue;
                        at(minArr, i + k) += sumFree > 0 ? MulDiv(minShort, at(maxArr, i + k), sumFree) : minShort / z;
                    }
                }
            }
            // The max shortfall works the same way, except that the free columns share it evenly.
            if (maxShort > 0) {
                if (z <= 0) {
                    for (int k = i; k < i + s; ++k)
                        at(maxArr, k) = std::max(MulDiv(mx, at(Percents, k), t), at(maxArr, k));
                } else {
                    for (int k = 0; k < s; ++k)
                        if (without[static_cast<size_t>(k)]) at(maxArr, i + k) += maxShort / z;
                }
            }
        } else {
            // Empty columns share evenly, the remainder included, so the span fits.
            const auto share = [s, i](int total, int k) { return total / s + (k - i < total % s ? 1 : 0); };
            // With no percents at all, the columns are rescaled to sum to the cell's limit in
            // proportion to their values: 10 and 30 under a min of 60 become 15 and 45.
            if (minShort > 0)
                for (int k = i; k < i + s; ++k)
                    at(minArr, k) = sumMin > 0 ? MulDiv(mn, at(minArr, k), sumMin) : share(mn, k);
            if (maxShort > 0)
                for (int k = i; k < i + s; ++k)
                    at(maxArr, k) = sumMax > 0 ? MulDiv(mx, at(maxArr, k), sumMax) : share(mx, k);
        }
    });
    totalMin = std::accumulate(minArr.begin(), minArr.begin() + NumCols, 0);
    totalMax = std::accumulate(maxArr.begin(), maxArr.begin() + NumCols, 0);
}

void ThtmlTable::FitSimple(int width, const TColumnArray& minArr, const TColumnArray& maxArr, int totalMin,
                           int totalMax) {
    // Minima that do not fit are used as they are, even when they are wider than width.
    if (totalMin >= width) {
        Widths = minArr;
    } else if (width < totalMax || WantWidth > 0) {
        const int d = totalMax - totalMin;
        for (int i = 0; i < NumCols; ++i) {
            const size_t k = static_cast<size_t>(i);
            // When every gap is zero, the extra is shared in proportion to the minima, or evenly
            // when those are zero too.
            if (d <= 0)
                Widths[k] = minArr[k] + (totalMin > 0 ? MulDiv(minArr[k], width - totalMin, totalMin)
                                                      : (width - totalMin) / std::max(1, NumCols));
            else
                Widths[k] = minArr[k] + MulDiv(maxArr[k] - minArr[k], width - totalMin, d);
        }
    } else {
        Widths = maxArr;
    }
}

void ThtmlTable::FitPercents(int width, const TColumnArray& minArr, const TColumnArray& maxArr) {
    // fixed marks the columns held at their minimum, which later adjustments leave alone.
    std::array<bool, kMaxTableColumns + 1> fixed{};
    int sum = 0, without = 0, freePct = 0;
    for (int i = 0; i < NumCols; ++i) {
        const size_t k = static_cast<size_t>(i);
        // A percent column takes its share of width unless that share is below its minimum, while
        // other columns start at their minimum. freePct sums the percents of the columns not held.
        if (Percents[k] > 0) {
            const int w = MulDiv(width, Percents[k], 1000);
            if (w < minArr[k]) {
                Widths[k] = minArr[k];
                fixed[k] = true;
            } else {
                Widths[k] = w;
                freePct += Percents[k];
            }
        } else {
            Widths[k] = minArr[k];
            ++without;
        }
        sum += Widths[k];
    }
    int diff = sum - width;
    // Room is left over. With no free columns it goes to the unheld percent columns by percent;
    // otherwise to the free columns in proportion to their max-min room, or evenly. Example: one
    // free column with min 80 and max 180 and an extra of 220 has room 100, so it takes all 220
    // and becomes 300.
    if (diff < 0) {
        const int extra = -diff;
        if (without == 0) {
            if (freePct > 0)
                for (int i = 0; i < NumCols; ++i) {
                    const size_t k = static_cast<size_t>(i);
                    if (Percents[k] > 0 && !fixed[k]) Widths[k] += MulDiv(extra, Percents[k], freePct);
                }
        } else {
            int room = 0;
            for (int i = 0; i < NumCols; ++i)
                if (Percents[static_cast<size_t>(i)] <= 0) room += maxArr[static_cast<size_t>(i)] - minArr[static_cast<size_t>(i)];
            for (int i = 0; i < NumCols; ++i) {
                const size_t k = static_cast<size_t>(i);
                if (Percents[k] > 0) continue;
                Widths[k] += room <= 0 ? extra / without : MulDiv(extra, maxArr[k] - minArr[k], room);
            }
        }
    } else if (diff > 0) {
        // The columns are too wide. Each round shrinks the unheld percent columns by their share
        // of the excess and holds at its minimum any column that would go below it, taking what it
        // gave from the excess. The rounds repeat, up to four, because holding one column can
        // raise the others' shares.
        for (int round = 0; round < 4 && freePct > 0; ++round) {
            bool changed = false;
            for (int i = 0; i < NumCols; ++i) {
                const size_t k = static_cast<size_t>(i);
                if (Percents[k] <= 0 || fixed[k] || freePct <= 0) continue;
                if (Widths[k] - MulDiv(diff, Percents[k], freePct) < minArr[k]) {
                    diff -= Widths[k] - minArr[k];
                    freePct -= Percents[k];
                    Widths[k] = minArr[k];
                    fixed[k] = true;
                    changed = true;
                }
            }
            if (!changed) break;
        }
        // Any remaining excess comes off the unheld percent columns, by percent.
        if (freePct > 0 && diff > 0)
            for (int i = 0; i < NumCols; ++i) {
                const size_t k = static_cast<size_t>(i);
                if (Percents[k] > 0 && !fixed[k]) Widths[k] -= MulDiv(diff, Percents[k], freePct);
            }
    }
    // Rounding can leave the sum a little off: a shortfall goes to the first column, and an excess
    // comes off the first unheld column.
    sum = 0;
    for (int i = 0; i < NumCols; ++i) sum += Widths[static_cast<size_t>(i)];
    if (NumCols > 0 && sum < width) {
        Widths[0] += width - sum;
    } else if (sum > width) {
        for (int i = 0; i < NumCols; ++i)
            if (!fixed[static_cast<size_t>(i)]) {
                Widths[static_cast<size_t>(i)] -= sum - width;
                break;
            }
    }
}

void ThtmlTable::WidthLimits(TCanvas& canvas, int& min, int& max) {
    // Spans and fillers have to be in place before any width is counted.
    Initialize();
    TColumnArray mn, mx;
    int totalMin = 0, totalMax = 0;
    const bool pixelTable = WantWidth > 0 && !WidthInTenths;
    // Chooses the method the same way ChooseWidths does, so the reported limits match the layout.
    // A pixel table's width is the denominator for its pixel cells; otherwise those cells count no
    // percent here.
    if (!HasPixelCells || WantWidth > 0)
        PercentWidths(canvas, pixelTable ? WantWidth : 0, mn, mx, totalMin, totalMax);
    else
        SimpleWidths(canvas, mn, mx, totalMin, totalMax);
    // Adds the last spacing, at the table's right edge.
    totalMin += CellSpacing;
    totalMax += CellSpacing;
    // A table with a pixel width asks for at least that width.
    if (pixelTable) {
        totalMin = std::max(totalMin, WantWidth);
        totalMax = std::max(totalMax, WantWidth);
    }
    int cmn = 0, cmx = 0;
    Caption->Content->WidthLimits(canvas, cmn, cmx);
    // The caption's minimum width is a floor for both limits.
    CaptionMinWidth = cmn;
    min = std::max(CaptionMinWidth, totalMin);
    max = std::max(CaptionMinWidth, totalMax);
}

// ---- layout ----

int ThtmlTable::columnX(int column) const {
    // Sums the widths of the columns left of column; past NumCols it gives the full width of the
    // columns.
    int x = 0;
    for (int i = 0; i < column && i < NumCols; ++i) x += Widths[static_cast<size_t>(i)];
    return x;
}

// Lays the table out in four stages: the column widths for the width
// available (ChooseWidths), the caption and the table's widths, the rows
// measured and placed top to bottom (arrangeRows), then the table's place
// between the margins and around floats.
int ThtmlTable::Arrange(TCanvas& canvas, int y, int& charIndex, int& maxWidth, IndentManager& indents) {
    TopY = y;
    // FirstChar records the table's first character index, and the cells advance charIndex as they
    // are moved into place.
    FirstChar = charIndex;
    indents.SetListLevel(y, Level);
    // Example: avail 600 and WIDTH=50% (500 tenths) give a w of 300, and with a spacing of 2 the
    // columns share 298. inner is never below 20.
    const int leftEdge = indents.LeftAt(y);
    const int avail = indents.RightAt(y) - leftEdge;
    const int w = WantWidth >= 1 ? (WidthInTenths ? MulDiv(avail, WantWidth, 1000) : WantWidth) : avail;
    const int inner = std::max(w - CellSpacing, 20);
    Initialize();

    // Stage 1: column widths.
    ChooseWidths(canvas, inner);

    // Stage 2: the table's and the caption's widths.
    TableWidth = CellSpacing + columnX(NumCols);
    int cmn = 0, cmx = 0;
    Caption->Content->WidthLimits(canvas, cmn, cmx);
    CaptionMinWidth = cmn;
    // The wider of table and caption; the caption is laid out at this width.
    TotalWidth = std::max(TableWidth, CaptionMinWidth);

    // Stage 3: the caption and the rows, top to bottom.
    FlowHeight = 0;
    if (CaptionOnTop) {
        int mw = 0;
        // A top caption is laid out first and pushes the body down.
        CaptionHeight = Caption->Content->Arrange(canvas, y, TotalWidth, charIndex, mw);
        FlowHeight = CaptionHeight;
        y += CaptionHeight;
    }
    // The rows end at the cell edges, and the final spacing closes the bottom.
    BodyHeight = arrangeRows(canvas, y, charIndex) + CellSpacing;
    FlowHeight += BodyHeight;
    if (!CaptionOnTop) {
        int mw = 0;
        // A bottom caption goes below the body, at TopY + BodyHeight.
        CaptionHeight = Caption->Content->Arrange(canvas, TopY + BodyHeight, TotalWidth, charIndex, mw);
        FlowHeight += CaptionHeight;
    }

    // Stage 4: the place between the margins; a floating table takes no height of the flow.
    Indent = 0;
    if (TotalWidth < avail) {
        // Centre and right place the table within the free width; left keeps it at the left edge.
        if (Justify == 2) Indent = (avail - TotalWidth) / 2;
        else if (Justify == 3) Indent = avail - TotalWidth;
    }
    Indent += leftEdge;
    // The body is centred under a wider caption: a total of 300 and a table of 200 put the body 50
    // in.
    BodyIndent = Indent + (TotalWidth - TableWidth) / 2;
    CharCount = charIndex - FirstChar;
    maxWidth = TotalWidth;
    // PaintHeight keeps the full height for painting and hit tests, even when FlowHeight is zeroed
    // for a float.
    PaintHeight = FlowHeight;
    if (Floating) {
        // A float reserves its width plus HSpace and one pixel on its side, for its whole height.
        indents.AddFloat(TopY, TotalWidth + HSpace + 1, Justify == 1 ? kAlignLeft : kAlignRight, FlowHeight);
        FlowHeight = 0;
    }
    return FlowHeight;
}

void ThtmlTable::ChooseWidths(TCanvas& canvas, int inner) {
    assert(NumCols >= 0 && NumCols <= kMaxTableColumns);
    // Widths past NumCols stay 0.
    Widths.fill(0);
    TColumnArray mn, mx;
    int totalMin = 0, totalMax = 0;
    // Pixel cells in a table with no width of its own use the simple method; all other tables use
    // percents. Minima that do not fit are used as they are. A table with a width goes to
    // FitPercents. Otherwise FitAutoPercents is tried, falling back to FitBetweenLimits with any
    // limits it pinned.
    if (HasPixelCells && WantWidth <= 0) {
        SimpleWidths(canvas, mn, mx, totalMin, totalMax);
        FitSimple(inner, mn, mx, totalMin, totalMax);
    } else {
        PercentWidths(canvas, inner, mn, mx, totalMin, totalMax);
        if (totalMin >= inner)
            Widths = mn;
        else if (WantWidth > 0)
            FitPercents(inner, mn, mx);
        else if (!FitAutoPercents(inner, mn, mx, totalMin, totalMax))
            FitBetweenLimits(inner, mn, mx, totalMin, totalMax);
    }
    // The fitting can drive a column below zero; such columns are cut to 0.
    for (int i = 0; i < NumCols; ++i) Widths[static_cast<size_t>(i)] = std::max(0, Widths[static_cast<size_t>(i)]);
}

bool ThtmlTable::FitAutoPercents(int width, TColumnArray& minArr, TColumnArray& maxArr, int& totalMin,
                                 int& totalMax) {
    int percentSum = 0;
    for (int i = 0; i < NumCols; ++i) percentSum += Percents[static_cast<size_t>(i)];
    // Only a percent sum from 1 to 1000 tenths is tried.
    if (percentSum <= 0 || percentSum > 1000) return false;

    // The width at which every column gets its maximum: the widest a
    // percent column asks for its share, or what the other columns need
    // for the share left to them.
    int widestByPercent = 0, restMax = 0;
    for (int i = 0; i < NumCols; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Example: a column at 250 tenths with a max of 100 needs a table of 400. Other columns
        // whose maxima total 300, with 750 tenths left to them, also need 400.
        if (Percents[k] > 0) widestByPercent = std::max(widestByPercent, MulDiv(maxArr[k], 1000, Percents[k]));
        else restMax += maxArr[k];
    }
    // When all 1000 tenths are taken, other columns that want any width make the need 30000.
    const int restNeeds =
        percentSum > 999 ? (restMax < 1 ? 0 : 30000) : MulDiv(restMax, 1000, 1000 - percentSum);
    const int natural = std::max(widestByPercent, restNeeds);
    // When the width is enough, the table takes natural rather than the whole width. Each percent
    // column gets its share of natural and the others split the rest by their maxima. Returning
    // true skips the other fits.
    if (width >= natural) {
        const int restShare = MulDiv(natural, 1000 - percentSum, 1000);
        for (int i = 0; i < NumCols; ++i) {
            const size_t k = static_cast<size_t>(i);
            Widths[k] = Percents[k] > 0 ? MulDiv(natural, Percents[k], 1000)
                        : restMax < 1   ? 0
                                        : MulDiv(maxArr[k], restShare, restMax);
        }
        return true;
    }

    // Too narrow: percentages that cannot be met give way, and the rest are
    // scaled into what the other columns leave. The loop is capped because
    // integer scaling need not converge.
    for (int pass = 0; pass < 4 * kMaxTableColumns; ++pass) {
        int percentWidth = 0, restMin = 0, percentColumns = 0;
        for (int i = 0; i < NumCols; ++i) {
            const size_t k = static_cast<size_t>(i);
            // A percent whose share, less one pixel, is below the column's minimum is dropped, and
            // the column joins the rest.
            if (Percents[k] > 0 && MulDiv(width, Percents[k], 1000) - 1 < minArr[k]) Percents[k] = 0;
            if (Percents[k] > 0) {
                percentWidth += MulDiv(width, Percents[k], 1000) - 1;
                ++percentColumns;
            } else {
                restMin += minArr[k];
            }
        }
        if (percentColumns == 0) break;
        // If the shares plus the other minima exceed width, the shares are scaled by (width -
        // restMin) / percentWidth in 64 bits and checked again.
        if (width < restMin + percentWidth) {
            if (percentWidth <= 0) break;
            for (int i = 0; i < NumCols; ++i) {
                const size_t k = static_cast<size_t>(i);
                if (Percents[k] > 0)
                    Percents[k] =
                        static_cast<int>(static_cast<long long>(Percents[k]) * (width - restMin) / percentWidth);
            }
            continue;
        }
        // The percentages now fit: they become fixed limits.
        for (int i = 0; i < NumCols; ++i) {
            const size_t k = static_cast<size_t>(i);
            // Shares that fit become both limits of their columns, and the totals are recomputed.
            // Returning false lets FitBetweenLimits use them.
            if (Percents[k] > 0) minArr[k] = maxArr[k] = MulDiv(width, Percents[k], 1000);
        }
        totalMin = std::accumulate(minArr.begin(), minArr.begin() + NumCols, 0);
        totalMax = std::accumulate(maxArr.begin(), maxArr.begin() + NumCols, 0);
        break;
    }
    return false;
}

void ThtmlTable::FitBetweenLimits(int width, const TColumnArray& minArr, const TColumnArray& maxArr, int totalMin,
                                  int totalMax) {
    // Interpolates as FitSimple does; when width reaches the maxima or the limits are equal, the
    // maxima are used.
    if (width < totalMax && totalMax != totalMin) {
        for (int i = 0; i < NumCols; ++i) {
            const size_t k = static_cast<size_t>(i);
            Widths[k] = minArr[k] + MulDiv(maxArr[k] - minArr[k], width - totalMin, totalMax - totalMin);
        }
    } else {
        Widths = maxArr;
    }
}

int ThtmlTable::arrangeRows(TCanvas& canvas, int y, int& charIndex) {
    // A row's height is known once every cell reaching into it is measured.
    // Without row spans that is the row itself, so each row is measured and
    // placed in one visit, while its cells are still in the cache.
    const int rowCount = Rows.Count();
    std::vector<int> heights(static_cast<size_t>(rowCount), 0);
    if (maxRowSpan_ > 1) measureRowHeights(canvas, heights);
    int body = 0;
    for (int r = 0; r < rowCount; ++r) {
        TCellList& row = *Rows[r];
        assert(row.Count() <= NumCols);
        if (maxRowSpan_ == 1) {
            setCellWidths(row);
            // One visit per row: set widths, measure, then place.
            heights[static_cast<size_t>(r)] = measureRow(canvas, row, 1);
        }
        // A cell's height is the sum of the rows it spans. SpanHeight, the tallest of these, lets
        // paintRow clip a row by its spanning cells.
        row.RowHeight = heights[static_cast<size_t>(r)];
        row.SpanHeight = 0;
        for (int i = 0; i < row.Count(); ++i) {
            TCellObj* cell = row[i];
            cell->CellHeight = 0;
            for (int k = r; k < std::min(rowCount, r + std::max(1, cell->SpanRows)); ++k) cell->CellHeight += heights[static_cast<size_t>(k)];
            row.SpanHeight = std::max(row.SpanHeight, cell->CellHeight);
        }
        // Cells are moved into place in order, and each advances charIndex.
        arrangeRow(row, y, charIndex);
        y += row.RowHeight;
        body += row.RowHeight;
    }
    return body;
}

void ThtmlTable::arrangeRow(TCellList& row, int y, int& charIndex) {
    for (int i = 0; i < row.Count(); ++i) {
        TCellObj* cell = row[i];
        // Fillers have nothing to place.
        if (!cell->Content) continue;
        // Example: a CellHeight of 60, content of 30, spacing 2 and padding 4 give a slack of 20.
        // Middle (1) offsets by 10, bottom (2) by 20 and top by 0.
        const int slack = cell->CellHeight - cell->ContentHeight - CellSpacing - 2 * CellPadding;
        cell->ContentOffset = cell->VertAlign == 1 ? slack / 2 : cell->VertAlign == 2 ? slack : 0;
        // The content was laid out at y 0 and index 0 at this width when its
        // height was measured; moving it there costs less than a second
        // layout, which would double at every level of nested tables.
        cell->Content->Shift(y + contentTop(*cell), charIndex);
        // Cell texts follow one another in index order.
        charIndex += cell->Content->CharCount;
    }
}

void ThtmlTable::setCellWidths(TCellList& row) {
    for (int i = 0; i < row.Count(); ++i) {
        TCellObj* cell = row[i];
        cell->CellWidth = 0;
        // Sums the widths over the span, cut at NumCols, with spans below 1 counting as one
        // column. Fillers get widths too, which nothing reads.
        for (int k = i; k < std::min(NumCols, i + std::max(1, cell->SpanCols)); ++k) cell->CellWidth += Widths[static_cast<size_t>(k)];
    }
}

int ThtmlTable::measureRow(TCanvas& canvas, TCellList& row, int span) {
    // Each cell is laid out at y 0 and index 0; arrangeRow moves it into place.
    const int e = 2 * CellPadding + CellSpacing;
    int h = 0;
    for (int i = 0; i < row.Count(); ++i) {
        TCellObj* cell = row[i];
        // Only cells with this pass's row span are measured; the others wait for their own pass.
        if (cell->SpanRows != span || !cell->Content) continue;
        int ci = 0, mw = 0;
        cell->ContentHeight = cell->Content->Arrange(canvas, 0, contentWidth(*cell), ci, mw);
        // A HEIGHT counts without padding: content 20, HEIGHT 40, padding 3 and spacing 2 give
        // max(20, 34) + 8 = 42.
        h = std::max(h, std::max(cell->ContentHeight, wantHeight(*cell) - 2 * CellPadding) + e);
    }
    return h;
}

void ThtmlTable::measureRowHeights(TCanvas& canvas, std::vector<int>& heights) {
    // Passes by growing span, rows in order within a pass. Only a row that
    // holds a cell of the pass's span can change a height, so each pass
    // visits just those rows (bucketed by span in one sweep) and sums the
    // heights each such row's cells span: the work is the grid's size, not
    // rows x spans x span length.
    const int rowCount = Rows.Count();
    for (int r = 0; r < rowCount; ++r) setCellWidths(*Rows[r]);
    // Every row first gets the height of its single-row cells.
    for (int r = 0; r < rowCount; ++r) heights[static_cast<size_t>(r)] = measureRow(canvas, *Rows[r], 1);
    std::vector<std::vector<int>> rowsBySpan(static_cast<size_t>(maxRowSpan_) + 1);
    for (int r = 0; r < rowCount; ++r) {
        const TCellList& row = *Rows[r];
        for (int i = 0; i < row.Count(); ++i) {
            const int s = row[i]->SpanRows;
            assert(s <= maxRowSpan_ && r + s <= rowCount);  // Initialize cut spans to the rows left
            if (s < 2 || !row[i]->Content || r + s > rowCount) continue;
            std::vector<int>& rows = rowsBySpan[static_cast<size_t>(s)];
            // Rows arrive in order, so checking the last entry keeps a row from being listed
            // twice.
            if (rows.empty() || rows.back() != r) rows.push_back(r);
        }
    }
    for (int s = 2; s <= maxRowSpan_; ++s) {
        for (const int r : rowsBySpan[static_cast<size_t>(s)]) {
            const int h = measureRow(canvas, *Rows[r], s);
            int sum = 0;
            for (int k = r; k < r + s; ++k) sum += heights[static_cast<size_t>(k)];
            // The shortfall is spread evenly, with the remainder on the last spanned row: a need
            // of 50 over 41 in two rows adds 4 to each and 1 more to the second.
            if (sum < h) {
                const int add = (h - sum) / s;
                for (int k = r; k < r + s; ++k) heights[static_cast<size_t>(k)] += add;
                heights[static_cast<size_t>(r + s - 1)] += (h - sum) - add * s;
            }
        }
    }
}

void ThtmlTable::Shift(int dy, int dChars) {
    // Moves the table and then every cell, caption included, by the same amounts.
    TSectionBase::Shift(dy, dChars);
    visitCells([dy, dChars](TCell& c) {
        c.Shift(dy, dChars);
        return false;
    });
}

// ---- painting ----

int ThtmlTable::Paint(TCanvas& canvas, const QRect& clipRect, IndentManager&, int x, int y) {
    // y is the document position, and the screen position subtracts ScrollY. The flow advance is
    // returned even when nothing is drawn.
    const int result = y + FlowHeight;
    const int scrollY = Document ? Document->ScrollY : 0;
    // Skipped entirely when it lies outside the clip.
    if (y + PaintHeight - scrollY < clipRect.top() || y - scrollY > clipRect.bottom()) return result;
    // These draw positions are kept for the hit tests that follow painting.
    DrawX = x + BodyIndent;
    DrawY = y;
    CaptionDrawX = x + Indent;
    int t = y;
    if (CaptionOnTop) {
        Caption->Content->Paint(canvas, clipRect, CaptionDrawX, y, TotalWidth);
        t = y + CaptionHeight;
    }
    std::unique_ptr<QRegion> region;
    // With a border colour, a region covering the visible body is built. Each row removes its cell
    // boxes from it, and what is left, the spacing between cells, is filled after the rows.
    if (HasBorderColor) {
        const int top = std::max(clipRect.top() - 1, t - scrollY);
        const int bottom = std::min(clipRect.bottom() + 1, t + BodyHeight - scrollY);
        if (bottom > top) region = std::make_unique<QRegion>(DrawX, top, TableWidth, bottom - top);
    }
    int rowY = t;
    for (int r = 0; r < Rows.Count(); ++r) {
        paintRow(canvas, clipRect, *Rows[r], rowY, region.get());
        rowY += Rows[r]->RowHeight;
    }
    if (region) {
        canvas.BrushColor = BorderColor;
        canvas.FillRegion(*region);
    }
    // The outer 3D border spans the body, last spacing included.
    if (Border)
        Draw3DBorder(Document, canvas, DrawX, t - scrollY, DrawX + TableWidth - 1, rowY + CellSpacing - scrollY - 1, true);
    if (!CaptionOnTop) Caption->Content->Paint(canvas, clipRect, CaptionDrawX, t + BodyHeight, TotalWidth);
    return result;
}

void ThtmlTable::paintRow(TCanvas& canvas, const QRect& clipRect, TCellList& row, int y, QRegion* borderRegion) {
    const int scrollY = Document ? Document->ScrollY : 0;
    // SpanHeight is used so that a row whose spanning cell reaches lower is still painted.
    if (y + row.SpanHeight - scrollY < clipRect.top() || y - scrollY > clipRect.bottom()) return;
    int x = DrawX;
    for (int i = 0; i < row.Count(); ++i) {
        TCellObj* cell = row[i];
        // Every place, fillers included, moves x by its column's width, which keeps cells on their
        // columns.
        const int colWidth = i < NumCols ? Widths[static_cast<size_t>(i)] : 0;
        if (cell->Content) {
            // The box runs from the spacing inset to the cell's far edges, and the content starts
            // a further padding in.
            const QRect box(QPoint(x + CellSpacing, y - scrollY + CellSpacing),
                            QPoint(x + cell->CellWidth - 1, y - scrollY + cell->CellHeight - 1));
            if (cell->Content->HasBackColor && box.isValid()) {
                canvas.BrushColor = cell->Content->BackColor;
                canvas.FillRect(box);
            }
            cell->Content->Paint(canvas, clipRect, x + CellSpacing + CellPadding, y + contentTop(*cell),
                                 contentWidth(*cell));
            if (Border)
                Draw3DBorder(Document, canvas, box.left() - 1, box.top() - 1, box.right() + 1, box.bottom() + 1, false);
            // With a border, the box plus its one-pixel frame is removed.
            if (borderRegion) *borderRegion -= QRegion(Border ? box.adjusted(-1, -1, 1, 1) : box);
        }
        x += colWidth;
    }
}

// ---- hit tests and visits ----

TCellObj* ThtmlTable::cellAt(int x, int y, int& rowTop) const {
    // x is in draw coordinates and y is relative to the body's top. Rows are tried top down and
    // fillers are skipped, so a point in a spanned place finds the spanning cell above it, whose
    // CellWidth and CellHeight cover that place.
    if (x < DrawX || x > DrawX + TableWidth) return nullptr;
    int top = 0;
    for (int r = 0; r < Rows.Count(); ++r) {
        const TCellList& row = *Rows[r];
        for (int i = 0; i < row.Count(); ++i) {
            TCellObj* cell = row[i];
            if (!cell->Content) continue;
            const int cx = DrawX + columnX(i);
            if (x >= cx && x < cx + cell->CellWidth && y >= top && y < top + cell->CellHeight) {
                rowTop = top;
                return cell;
            }
        }
        top += row.RowHeight;
    }
    return nullptr;
}

TCell* ThtmlTable::contentAt(int x, int y, int& contentY) const {
    // y is relative to the table's top, and the caption answers only inside its own horizontal
    // span.
    if (y < 0 || y >= PaintHeight) return nullptr;
    const bool inCaptionSpan = x >= CaptionDrawX && x <= CaptionDrawX + TotalWidth;
    int bodyY;
    if (CaptionOnTop) {
        if (y < CaptionHeight) {
            contentY = y;
            return inCaptionSpan ? Caption->Content.get() : nullptr;
        }
        bodyY = y - CaptionHeight;
    } else {
        if (y >= BodyHeight) {
            contentY = y - BodyHeight;
            return inCaptionSpan ? Caption->Content.get() : nullptr;
        }
        bodyY = y;
    }
    int rowTop = 0;
    TCellObj* cell = cellAt(x, bodyY, rowTop);
    if (!cell) return nullptr;
    // contentY becomes the position inside the cell's content.
    contentY = bodyY - rowTop - contentTop(*cell);
    return cell->Content.get();
}

bool ThtmlTable::LinkAtPoint(TCanvas& canvas, int x, int y, TFormControlObj*& formImage,
                             std::unique_ptr<TUrlTarget>& urlTarget) {
    int cy = 0;
    TCell* c = contentAt(x, y, cy);
    return c && c->LinkAtPoint(canvas, x, cy, formImage, urlTarget);
}

bool ThtmlTable::ImageAtPoint(int x, int y, int& ix, int& iy, TImageObj*& image) {
    int cy = 0;
    TCell* c = contentAt(x, y, cy);
    return c && c->ImageAtPoint(x, cy, ix, iy, image);
}

int ThtmlTable::IndexAtPoint(TCanvas& canvas, int x, int y, bool& inText, int& caretHeight, int& caretY,
                             int& caretX, TCell*& cell) {
    int cy = 0;
    TCell* c = contentAt(x, y, cy);
    if (!c) return -1;
    const int r = c->IndexAtPoint(canvas, x, cy, inText, caretHeight, caretY, caretX, cell);
    // The caret's y is turned back from the cell's coordinates to the table's.
    if (r >= 0) caretY += y - cy;
    return r;
}

// Calls f on each content in text order (top caption, rows, bottom caption) and stops at the first
// true.
template <typename F>
bool ThtmlTable::visitCells(F&& f) {
    if (CaptionOnTop && f(*Caption->Content)) return true;
    for (int r = 0; r < Rows.Count(); ++r) {
        TCellList& row = *Rows[r];
        for (int i = 0; i < row.Count(); ++i)
            if (row[i]->Content && f(*row[i]->Content)) return true;
    }
    return !CaptionOnTop && f(*Caption->Content);
}

int ThtmlTable::Search(int from, std::string_view text, bool matchCase) {
    int found = -1;
    visitCells([&](TCell& c) {
        // The first cell in that order that holds a match gives the result, or -1 if none does.
        found = c.Search(from, text, matchCase);
        return found >= 0;
    });
    return found;
}

bool ThtmlTable::PointOfIndex(TCanvas& canvas, int index, int& y, int& x) {
    // Indexes outside the table's character range are answered false without visiting any cell.
    if (index < FirstChar || index > FirstChar + CharCount) return false;
    return visitCells([&](TCell& c) { return c.PointOfIndex(canvas, index, y, x); });
}

bool ThtmlTable::CharAtIndex(int index, char& ch, TSectionBase*& block) {
    if (index < FirstChar || index > FirstChar + CharCount) return false;
    return visitCells([&](TCell& c) { return c.CharAtIndex(index, ch, block); });
}

void ThtmlTable::CopySelected() {
    visitCells([](TCell& c) {
        c.CopySelected();
        return false;
    });
}

void ThtmlTable::RefreshFonts() {
    // Each cell's fonts are refreshed first, then the table's own size through RefreshSize.
    visitCells([](TCell& c) {
        c.RefreshFonts();
        return false;
    });
    RefreshSize();
}

}  // namespace htmlview
