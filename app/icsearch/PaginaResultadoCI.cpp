#include "app/icsearch/PaginaResultadoCI.h"

#include "platform/core/inifile/IniFile.h"
#include "platform/core/runtime/Codepage.h"
#include "platform/core/runtime/Text.h"
#include "platform/tables/DataSet.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace vorel {

namespace {

const std::string kCell = R"(<td><font face="Verdana, Arial, Helvetica, sans-serif" size="-2">)";

// A text field of a record as stored; null is empty. Not copied: a damaged
// table may hold a field of many megabytes, of which the page shows a few.
const std::string& FieldText(const platform::TRecord& r, size_t i) {
    static const std::string empty;
    if (i >= r.size()) return empty;
    if (const auto* s = std::get_if<std::string>(&r[i])) return *s;
    return empty;
}

// A record's text as page text: markup in a description must show as
// written, not become tags that reshape (or freeze) the page. The viewer
// reads these four back, in text and in attribute values alike.
std::string HtmlText(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (const char c : s) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            default: r += c;
        }
    }
    return r;
}

// A field as the page shows it: at most kMaxFieldCharacters characters (a
// byte that is no UTF-8 counts as one), and how many it leaves out.
struct Cut {
    std::string kept;
    std::size_t more = 0;
};

Cut CutField(const std::string& s) {
    std::size_t i = 0, n = 0;
    char32_t c = 0;
    const auto step = [&s, &c](std::size_t& at) {
        if (!platform::DecodeUtf8(s, at, c)) ++at;
    };
    for (; i < s.size() && n < kMaxFieldCharacters; ++n) step(i);
    Cut cut{s.substr(0, i)};
    for (std::size_t j = i; j < s.size(); ++cut.more) step(j);
    return cut;
}

// The field's page text, with the mark of a cut.
std::string Shown(const Cut& cut) {
    std::string shown = HtmlText(cut.kept);
    if (cut.more > 0) shown += " ... (" + std::to_string(cut.more) + " more characters not shown)";
    return shown;
}

void TableHeader(std::vector<std::string>& l) {
    l.push_back(R"(<div align="center">)");
    l.push_back(R"(<table width="95%" border="1">)");
    l.push_back(R"(<tr bgcolor="#000000">)");
    l.push_back(R"(<td width="7%">)");
    l.push_back(R"(<div align="center"><font size="-1" color="#FFFFFF" face="Verdana, Arial, Helvetica, sans-serif">Item</font></div>)");
    l.push_back("</td>");
    l.push_back(R"(<td width="20%">)");
    l.push_back(R"(<div align="center"><font color="#FFFFFF" face="Verdana, Arial, Helvetica, sans-serif" size="-1">Identification</font></div>)");
    l.push_back("</td>");
    l.push_back(R"(<td width="60%">)");
    l.push_back(R"(<div align="center"><font face="Verdana, Arial, Helvetica, sans-serif" size="-1" color="#FFFFFF">Description</font></div>)");
    l.push_back("</td>");
    l.push_back(R"(<td width="13%">)");
    l.push_back(R"(<div align="center"><font face="Verdana, Arial, Helvetica, sans-serif" size="-1" color="#FFFFFF">Company</font></div>)");
    l.push_back("</td>");
    l.push_back("</tr>");
}

}  // namespace

ICLinks::ICLinks(const std::filesystem::path& iniFile) {
    // One read of the file; lookups then match keys as the profile functions do.
    for (const std::string& line : platform::IniFile(iniFile).ReadSectionValues("Links")) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        values_.emplace(platform::AsciiUpper(line.substr(0, eq)), line.substr(eq + 1));
    }
}

std::string ICLinks::value(const std::string& key) const {
    const auto it = values_.find(platform::AsciiUpper(platform::TrimControls(key)));
    return it == values_.end() ? std::string() : it->second;
}

std::string ICLinks::Link(const std::string& manufacturer, const std::string& partCode) const {
    return value(manufacturer + "1") + partCode + value(manufacturer + "2");
}

std::vector<std::string> PaginaResultadoCI(platform::TDataSet& table, const std::string& searchText,
                                           const std::filesystem::path& iniFile) {
    std::vector<std::string> l = {
        "<html>",
        "<head>",
        R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">)",
        "",
        "</head>",
        R"(<body bgcolor="#FFFFFF">)",
        "Your search returned this result:",
        "<p>",
    };
    const std::string wanted = platform::TrimControls(searchText);
    std::unique_ptr<ICLinks> links;
    int n = 0;
    std::size_t listedBytes = 0;
    const size_t id = static_cast<size_t>(table.FieldByName("Identificacao").Index());
    const size_t manufacturerColumn = static_cast<size_t>(table.FieldByName("Fabricante").Index());
    const size_t desc = static_cast<size_t>(table.FieldByName("Descricao").Index());
    // The match reads only the code column; the engine reads whole records
    // only for the matches listed, and counts the rest.
    const int found = table.RecordsContaining("Identificacao", wanted, [&](const platform::TRecord& r) {
        if (n == kMaxListedItems) return false;
        const Cut code = CutField(FieldText(r, id));
        const std::string partCode = HtmlText(code.kept);
        if (!links) {
            links = std::make_unique<ICLinks>(iniFile);
            TableHeader(l);
        }
        // The company names its ini keys as shown (a longer name matches none anyway).
        const Cut manufacturer = CutField(FieldText(r, manufacturerColumn));
        // The ini's parts go in as written (they are addresses, entities and
        // all); the code between them is record text like the rest.
        std::vector<std::string> item = {
            "<tr>",
            kCell + std::to_string(n + 1) + "</font></td>",
            kCell + "<a href=\"" + links->Link(manufacturer.kept, partCode) + "\">" + Shown(code) +
                "</a></font></td>",
            kCell + Shown(CutField(FieldText(r, desc))) + "</font></td>",
            kCell + Shown(manufacturer) + "</font></td>",
            "</tr>",
        };
        std::size_t bytes = 0;
        for (const std::string& line : item) bytes += line.size() + 1;
        if (n > 0 && listedBytes + bytes > kMaxListedBytes) return false;
        listedBytes += bytes;
        ++n;
        l.insert(l.end(), std::make_move_iterator(item.begin()), std::make_move_iterator(item.end()));
        return true;
    });
    // As the scan it replaces, the search leaves the table after its last record.
    table.Last();
    table.Next();
    if (n == 0) {
        l.push_back("0 items returned.");
    } else {
        l.push_back("</table>");
        l.push_back("</div>");
    }
    if (found > n) {
        l.push_back("<p>The first " + std::to_string(n) + " of " + std::to_string(found) +
                    " items are shown. Type more of the code to narrow the search (i. e. LM741 instead of 741).");
    }
    l.push_back("</body>");
    l.push_back("</html>");
    return l;
}

}  // namespace vorel
