/*
 * Builds image-map areas from tag attribute lists and finds the area under a point. AppendArea
 * reads the href, nohref, target, shape and coords attributes and turns the numbers into a QRegion
 * for a rectangle, circle or polygon. It appends an area only when there are enough usable
 * numbers. HitTest walks the areas in the order they were added, so the first area containing the
 * point decides the result.
 */
#include "htmlview/util/MapItem.h"

#include "htmlview/util/HtmlSymbols.h"
#include "htmlview/util/HtmlUtils.h"
#include "platform/core/runtime/Text.h"

#include <QPolygon>

namespace htmlview {

namespace {
// Coordinates far outside any page are clamped so that region arithmetic stays in range.
int clampCoord(int v) { return v < -1000000 ? -1000000 : v > 1000000 ? 1000000 : v; }
}  // namespace

// Splits on commas, keeping at most 201 numbers; for example, "1, 2,x,4" gives {1,2,0,4}.
std::vector<int> ParseCoords(const std::string& text) {
    std::vector<int> nums;
    size_t i = 0;
    while (nums.size() < 201) {
        size_t comma = text.find(',', i);
        std::string field = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
        // Each field is cut to 20 characters, so an overlong number fails to parse and becomes 0
        // rather than overflowing.
        if (field.size() > 20) field.resize(20);
        while (!field.empty() && field.back() == ' ') field.pop_back();
        // An empty field ends the list: "1,,3" gives only {1}.
        if (field.empty()) break;
        nums.push_back(platform::ParseDecimalOrDollarHex(platform::TrimControls(field)).value_or(0));
        if (comma == std::string::npos) break;
        i = comma + 1;
    }
    return nums;
}

void TMapItem::AppendArea(const TAttributeList& attributes) {
    // A missing or unknown SHAPE means a rectangle; only the first four letters are compared, so
    // "circle" and "CIRC" are both circles.
    enum { Rect, Circle, Poly } shape = Rect;
    Area area;
    std::vector<int> nums;
    for (int i = 0; i < attributes.Count(); ++i) {
        const TAttribute* a = attributes[i];
        // Attributes apply in order, so a NOHREF after an HREF leaves an area that is kept but has
        // no URL.
        if (a->Symbol == attrHREF) area.Url = a->Text;
        else if (a->Symbol == attrNOHREF) area.Url.clear();
        else if (a->Symbol == attrTARGET) area.Target = a->Text;
        else if (a->Symbol == attrSHAPE) {
            std::string s = platform::AsciiLower(a->Text.substr(0, 4));
            shape = s == "circ" ? Circle : s == "poly" ? Poly : Rect;
        } else if (a->Symbol == attrCOORDS) {
            nums = ParseCoords(a->Text);
            for (int& v : nums) v = clampCoord(v);
        }
    }
    const size_t n = nums.size();
    switch (shape) {
        case Rect:
            if (n < 4) return;
            // QRect built from two points includes both corners, and normalized() accepts swapped
            // corners; "0,0,30,30" therefore covers 0..30.
            area.Region = QRegion(QRect(QPoint(nums[0], nums[1]), QPoint(nums[2], nums[3])).normalized());
            break;
        case Circle: {
            if (n < 3) return;
            // The coordinates are widened so that x±r cannot overflow int.
            long long r = nums[2];
            if (r < 0) return;  // a negative radius describes no area
            long long x = nums[0], y = nums[1];
            if (x - r < -1000000 || x + r > 1000000 || y - r < -1000000 || y + r > 1000000) return;
            // For "10,10,5" the ellipse box is (5,5) with side 11, which spans 5..15.
            area.Region = QRegion(QRect(static_cast<int>(x - r), static_cast<int>(y - r),
                                        static_cast<int>(2 * r + 1), static_cast<int>(2 * r + 1)),
                                  QRegion::Ellipse);
            break;
        }
        case Poly: {
            if (n < 6) return;
            QPolygon poly;
            // A trailing odd number is ignored.
            for (size_t k = 0; k + 1 < n; k += 2) poly << QPoint(nums[k], nums[k + 1]);
            area.Region = QRegion(poly, Qt::WindingFill);
            break;
        }
    }
    Areas.push_back(std::move(area));
}

bool TMapItem::HitTest(int x, int y, std::unique_ptr<TUrlTarget>& urlTarget) const {
    for (const Area& a : Areas) {
        if (!a.Region.contains(QPoint(x, y))) continue;
        // An area without a URL stops the search, hiding any later area under the same point.
        if (a.Url.empty()) return false;
        urlTarget = std::make_unique<TUrlTarget>();
        urlTarget->Assign(a.Url, a.Target);
        return true;
    }
    return false;
}

}  // namespace htmlview
