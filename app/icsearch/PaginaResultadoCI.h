#pragma once
// The IC search result page: the lines of an HTML page listing every record
// of the IC table whose code contains the search text, each code a link to
// its maker's data sheet as vorel.ini's Links section gives it.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace platform {
class TDataSet;
}

namespace vorel {

// The Links section of vorel.ini, read once: for a company C, key C + "1"
// holds what goes before the part code and C + "2" what goes after it.
// A missing file or key reads as empty text.
class ICLinks {
public:
    explicit ICLinks(const std::filesystem::path& iniFile);
    std::string Link(const std::string& manufacturer, const std::string& partCode) const;

private:
    std::string value(const std::string& key) const;
    std::map<std::string, std::string> values_;  // upper-cased key -> value; the first key wins
};

// A page lists at most this many matches, and no match that would take its
// text past kMaxListedBytes (the first is always listed); a last line then
// says how many more there are and how to narrow the search. The matches
// not listed are counted, never read whole.
constexpr int kMaxListedItems = 500;
constexpr std::size_t kMaxListedBytes = 1024 * 1024;
// A field longer than this many characters shows that many, followed by a
// mark saying how many more it holds.
constexpr std::size_t kMaxFieldCharacters = 2000;

// The page for the search text (trimmed; an empty text matches nothing;
// the match is case-sensitive), matches in key order; the table is left
// after its last record. The ini file is read only when something matched.
// Field values are written with & < > " as entities, so the viewer shows
// them as stored.
std::vector<std::string> PaginaResultadoCI(platform::TDataSet& icTable, const std::string& searchText,
                                           const std::filesystem::path& iniFile);

}  // namespace vorel
