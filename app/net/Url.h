#pragma once
// URL splitting as the HTTP client does it: protocol://user:password@host:port/path,
// and mail links (mailto:user@host).
#include <string>

namespace vorel {

// N = -1: the 1-based position of the last occurrence of sub in s, 0 when
// there is none. N > 0: the position of the N-th occurrence from the start
// (occurrences may overlap), s.size() + 1 when there are fewer. N = 0: 0.
int NthPosition(const std::string& sub, const std::string& s, int n);

struct UrlParts {
    std::string Protocol, User, Password, Path, Port, Host;  // Path keeps its leading "/"
};

UrlParts SplitUrl(const std::string& url);

}  // namespace vorel
