/*
 * Builds the text one attribute at a time, and most attributes appear only when they differ from
 * the default, so a plain paragraph or run dumps as a short line. Small helpers turn enums and tab
 * stops into words. Visible keeps control characters in a run's text or field from splitting that
 * run's line.
 */
#include "app/rtf/RtfDump.h"

#include <cstdio>

namespace rtf {

namespace {

// Justify falls through to the return after the switch, so any value outside the four cases also
// reads as "justify".
const char* AlignName(Align a) {
    switch (a) {
        case Align::Left: return "left";
        case Align::Right: return "right";
        case Align::Center: return "center";
        case Align::Justify: break;
    }
    return "justify";
}

// Control characters shown as \xNN so every run stays on one line.
std::string Visible(const std::string& text) {
    std::string out;
    // Bytes are taken as unsigned so that UTF-8 bytes of 0x80 and above pass through unchanged;
    // only bytes below 0x20 are rewritten, a tab as "\x09".
    for (unsigned char c : text) {
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The names are each style's first label; Decimal and any unlisted value read as "1".
const char* StyleName(NumberStyle s) {
    switch (s) {
        case NumberStyle::LowerLetter: return "a";
        case NumberStyle::UpperLetter: return "A";
        case NumberStyle::LowerRoman: return "i";
        case NumberStyle::UpperRoman: return "I";
        case NumberStyle::Decimal: break;
    }
    return "1";
}

// 1440, 5760right, 7200decimal.dots ...
std::string TabName(const TabStop& t) {
    // Both arrays are indexed by enum value, so their order must follow TabKind and TabLeader; a
    // left tab without a leader shows bare twips, and {7200, Decimal, Dots} reads
    // "7200decimal.dots".
    static const char* const kinds[] = {"", "center", "right", "decimal"};
    static const char* const leaders[] = {"", ".dots", ".hyphens", ".underline", ".thick", ".equals"};
    return std::to_string(t.twips) + kinds[static_cast<int>(t.kind)] + leaders[static_cast<int>(t.leader)];
}

// Unset gives "", but both callers only ask for a set direction.
const char* DirectionName(Direction d) {
    switch (d) {
        case Direction::LeftToRight: return "ltr";
        case Direction::RightToLeft: return "rtl";
        case Direction::Unset: break;
    }
    return "";
}

}  // namespace

std::string Dump(const Document& d) {
    std::string out;
    // A heading before the first code page, commas between, a newline after the last: {874, 1361}
    // gives "unknown code pages 874,1361\n"; an empty list writes nothing.
    for (size_t i = 0; i < d.unknownCodePages.size(); ++i)
        out += (i ? "," : "unknown code pages ") + std::to_string(d.unknownCodePages[i]) +
               (i + 1 == d.unknownCodePages.size() ? "\n" : "");
    for (const Paragraph& p : d.paragraphs) {
        const ParaFormat& f = p.format;
        out += std::string("paragraph align=") + AlignName(f.align) + " first=" + std::to_string(f.firstTwips) +
               " left=" + std::to_string(f.leftTwips) + " right=" + std::to_string(f.rightTwips);
        if (f.direction != Direction::Unset) out += std::string(" ") + DirectionName(f.direction);
        if (f.spaceBeforeTwips) out += " before=" + std::to_string(f.spaceBeforeTwips);
        if (f.spaceAfterTwips) out += " after=" + std::to_string(f.spaceAfterTwips);
        for (size_t i = 0; i < f.tabStops.size(); ++i) out += (i ? "," : " tabs=") + TabName(f.tabStops[i]);
        // The level shows for either kind of list only when it is above 0. A numbered label shows
        // '#' for the number: prefix "(" and suffix ")" read label="(#)".
        if (f.list == ListKind::Bullet) out += " bullet list=" + std::to_string(f.listId) + " label=\"" + f.bullet + "\"";
        if (f.list != ListKind::None && f.listLevel) out += " level=" + std::to_string(f.listLevel);
        if (f.list == ListKind::Number)
            out += " numbered list=" + std::to_string(f.listId) + " style=" + StyleName(f.numbering) +
                   " start=" + std::to_string(f.listStart) + " label=\"" + f.numberPrefix + "#" + f.numberSuffix +
                   "\"";
        out += "\n";
        for (const Run& r : p.runs) {
            const CharFormat& c = r.format;
            out += "  run font=\"" + c.font + "\"";
            // The charset shows only when the run has one (>= 0); the size always shows.
            if (c.charset >= 0) out += " charset=" + std::to_string(c.charset);
            out += " size=" + std::to_string(c.halfPoints);
            if (c.color) {
                char buf[16];
                // Six lowercase hex digits, so 0xFF0000 reads "#ff0000".
                std::snprintf(buf, sizeof buf, "#%06x", *c.color);
                out += std::string(" color=") + buf;
            }
            if (c.bold) out += " bold";
            if (c.italic) out += " italic";
            // Indexed by the Underline value, so this order must follow the enum; None adds
            // nothing.
            static const char* const underlines[] = {"", " underline", " underline=dotted", " underline=dash",
                                                      " underline=dashdot", " underline=dashdotdot", " underline=wave"};
            out += underlines[static_cast<int>(c.underline)];
            if (c.script == Script::Super) out += " super";
            if (c.script == Script::Sub) out += " sub";
            if (c.hidden) out += " hidden";
            if (c.direction != Direction::Unset) out += std::string(" ") + DirectionName(c.direction);
            // Associated fonts show only when they are named, and their charsets are not shown.
            if (!c.eastAsian.name.empty()) out += " eastasian=\"" + c.eastAsian.name + "\"";
            if (!c.complex.name.empty()) out += " complex=\"" + c.complex.name + "\"";
            if (!c.symbolField.empty()) out += " field=\"" + Visible(c.symbolField) + "\"";
            // The text stays bracketed even when it is empty ("[]"), so runs that differ only in
            // text can still be told apart.
            out += " [" + Visible(r.text) + "]\n";
        }
    }
    return out;
}

}  // namespace rtf
