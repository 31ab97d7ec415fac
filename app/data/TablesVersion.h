#pragma once
// The installed tables' version: a text file in the data folder beside the
// tables, written with them (vorel-sample) and shipped by the setup with
// them, so the version always describes the tables it stands beside.
#include <cstddef>
#include <string>

namespace vorel {

// The file's name in the data folder; its first line is the version, a
// decimal number with "." as decimal point (CR LF ends the line).
inline constexpr const char* kTablesVersionFile = "VersaoBD.txt";

// The first line is read up to this length; a longer one tells no version.
inline constexpr std::size_t kMaxTablesVersionLine = 4096;

// The version text of the tables under base directory + "\data", trimmed;
// "n/a" when the file is missing, unreadable, empty or its first line is
// longer than kMaxTablesVersionLine. Nothing after the first line is read.
std::string ReadTablesVersion(const std::string& baseDirectory);

}  // namespace vorel
