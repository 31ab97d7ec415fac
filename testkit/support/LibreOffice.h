#pragma once
// Test helper: LibreOffice (Debian's libreoffice-writer-nogui) as another
// reader of documents. Every file is converted to plain text and to a flat
// OpenDocument text in one soffice run per format, under a private profile
// in the caller's temporary folder; the flat document is read back as its
// paragraphs, each character with the fonts and underline LibreOffice
// gives it, each list paragraph with its level and bullet.
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace platform::testing {

// The text properties of a piece of text, as names ("" where not set).
struct OfficeTextProperties {
    std::string font, asian, complex;  // the fonts of Western, East Asian and complex scripts
    std::string underline;             // "solid", "dotted", "dash", "wave", ...; "" or "none" none
};

struct OfficeSpan {
    std::string text;  // '\t' a tab, U+2028 a line break
    OfficeTextProperties properties;
};

struct OfficeParagraph {
    std::vector<OfficeSpan> spans;
    int level = -1;      // 0 the outermost level of a list; -1 none
    std::string bullet;  // a bullet level's character; "" numbered or none
    std::string Text() const {
        std::string t;
        for (const OfficeSpan& s : spans) t += s.text;
        return t;
    }
};

struct OfficeDocument {
    std::string plainText;  // as its text export writes it (list labels, bullets as "•")
    std::vector<OfficeParagraph> paragraphs;
};

inline bool HasLibreOffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

namespace office_detail {

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// One soffice run converting every file to format into folder/outDir.
inline void Convert(const std::filesystem::path& folder, const std::string& format, const std::string& outDir,
                    const std::vector<std::filesystem::path>& files) {
    std::string command = "soffice --headless --norestore --nolockcheck " +
                          Quoted("-env:UserInstallation=file://" + (folder / "office-profile").string()) +
                          " --convert-to " + Quoted(format) + " --outdir " + Quoted((folder / outDir).string());
    for (const auto& f : files) command += " " + Quoted(f.string());
    command += " >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

struct Style {
    std::string parent;
    OfficeTextProperties properties;
};

class FlatReader {
public:
    explicit FlatReader(const QString& xml) : xml_(xml) {}

    std::vector<OfficeParagraph> Paragraphs() {
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (!xml_.isStartElement()) {
                if (xml_.isEndElement() && xml_.qualifiedName() == u"text:list") lists_.pop_back();
                continue;
            }
            const QStringView name = xml_.qualifiedName();
            if (name == u"style:font-face") {
                QString family = Attribute("svg:font-family");
                if (family.size() > 1 && family.front() == '\'' && family.back() == '\'') family = family.mid(1, family.size() - 2);
                faces_[Attribute("style:name").toStdString()] = family.toStdString();
            } else if (name == u"style:default-style" && Attribute("style:family") == u"paragraph") {
                style_ = "(default)";
                styles_[style_] = {};
            } else if (name == u"style:style") {
                style_ = Attribute("style:name").toStdString();
                styles_[style_].parent = Attribute("style:parent-style-name").toStdString();
            } else if (name == u"style:text-properties" && !style_.empty()) {
                TextProperties(styles_[style_].properties);
            } else if (name == u"text:list-style") {
                listStyle_ = Attribute("style:name").toStdString();
            } else if (name == u"text:list-level-style-bullet") {
                bullets_[listStyle_][Attribute("text:level").toInt()] = Attribute("text:bullet-char").toStdString();
            } else if (name == u"text:list") {
                const std::string own = Attribute("text:style-name").toStdString();
                lists_.push_back(!own.empty() || lists_.empty() ? own : lists_.back());
            } else if (name == u"text:p" || name == u"text:h") {
                Paragraph();
            }
        }
        return paragraphs_;
    }

private:
    QString Attribute(const char* name) const { return xml_.attributes().value(QString::fromLatin1(name)).toString(); }

    void TextProperties(OfficeTextProperties& p) const {
        auto face = [&](const char* attribute, std::string& into) {
            const std::string n = Attribute(attribute).toStdString();
            if (n.empty()) return;
            const auto it = faces_.find(n);
            into = it != faces_.end() ? it->second : n;
        };
        face("style:font-name", p.font);
        face("style:font-name-asian", p.asian);
        face("style:font-name-complex", p.complex);
        const std::string underline = Attribute("style:text-underline-style").toStdString();
        if (!underline.empty()) p.underline = underline;
    }

    // A property of a style or of its parents; "" none.
    std::string Own(std::string style, std::string OfficeTextProperties::*field) const {
        for (int guard = 0; guard < 32 && !style.empty(); ++guard) {
            const auto it = styles_.find(style);
            if (it == styles_.end()) break;
            if (!(it->second.properties.*field).empty()) return it->second.properties.*field;
            style = it->second.parent;
        }
        return {};
    }

    // The properties of text under these styles, the innermost last, else
    // the default style's.
    OfficeTextProperties Effective(const std::vector<std::string>& chain) const {
        OfficeTextProperties out;
        const auto def = styles_.find("(default)");
        for (auto field : {&OfficeTextProperties::font, &OfficeTextProperties::asian, &OfficeTextProperties::complex,
                           &OfficeTextProperties::underline}) {
            for (auto s = chain.rbegin(); s != chain.rend() && (out.*field).empty(); ++s) out.*field = Own(*s, field);
            if ((out.*field).empty() && def != styles_.end()) out.*field = def->second.properties.*field;
        }
        return out;
    }

    void Paragraph() {
        OfficeParagraph p;
        if (!lists_.empty()) {
            p.level = static_cast<int>(lists_.size()) - 1;
            const auto style = bullets_.find(lists_.front());
            if (style != bullets_.end()) {
                const auto level = style->second.find(p.level + 1);
                if (level != style->second.end()) p.bullet = level->second;
            }
        }
        std::vector<std::string> chain{Attribute("text:style-name").toStdString()};
        auto add = [&](const std::string& text) {
            const OfficeTextProperties props = Effective(chain);
            if (!p.spans.empty() && p.spans.back().properties.font == props.font &&
                p.spans.back().properties.asian == props.asian && p.spans.back().properties.complex == props.complex &&
                p.spans.back().properties.underline == props.underline)
                p.spans.back().text += text;
            else
                p.spans.push_back({text, props});
        };
        auto empty = [](QStringView name) {
            return name == u"text:tab" || name == u"text:line-break" || name == u"text:s";
        };
        for (int depth = 1; depth > 0 && !xml_.atEnd();) {
            xml_.readNext();
            if (xml_.isStartElement()) {
                ++depth;
                const QStringView name = xml_.qualifiedName();
                if (name == u"text:tab") add("\t");
                else if (name == u"text:line-break") add("\u2028");
                else if (name == u"text:s") add(std::string(std::max(1, Attribute("text:c").toInt()), ' '));
                else chain.push_back(name == u"text:span" ? Attribute("text:style-name").toStdString() : chain.back());
            } else if (xml_.isEndElement()) {
                if (--depth > 0 && !empty(xml_.qualifiedName())) chain.pop_back();
            } else if (xml_.isCharacters()) {
                add(xml_.text().toString().toStdString());
            }
        }
        paragraphs_.push_back(std::move(p));
    }

    QXmlStreamReader xml_;
    std::map<std::string, std::string> faces_;
    std::map<std::string, Style> styles_;
    std::string style_, listStyle_;
    std::map<std::string, std::map<int, std::string>> bullets_;  // by list style and level (1-based)
    std::vector<std::string> lists_;                             // the open lists' styles
    std::vector<OfficeParagraph> paragraphs_;
};

}  // namespace office_detail

// What LibreOffice reads of each file (by file name); a file it could not
// convert is missing.
inline std::map<std::string, OfficeDocument> ReadWithLibreOffice(const std::filesystem::path& folder,
                                                                 const std::vector<std::filesystem::path>& files) {
    office_detail::Convert(folder, "txt:Text (encoded):UTF8", "office-txt", files);
    office_detail::Convert(folder, "fodt", "office-fodt", files);
    std::map<std::string, OfficeDocument> out;
    for (const auto& f : files) {
        const std::filesystem::path txt = folder / "office-txt" / f.filename().replace_extension(".txt");
        const std::filesystem::path fodt = folder / "office-fodt" / f.filename().replace_extension(".fodt");
        if (!std::filesystem::exists(txt) || !std::filesystem::exists(fodt)) continue;
        OfficeDocument d;
        d.plainText = office_detail::ReadAll(txt);
        if (d.plainText.compare(0, 3, "\xEF\xBB\xBF") == 0) d.plainText.erase(0, 3);
        d.paragraphs = office_detail::FlatReader(QString::fromStdString(office_detail::ReadAll(fodt))).Paragraphs();
        out[f.filename().string()] = std::move(d);
    }
    return out;
}

}  // namespace platform::testing
