/*
 * Runs the batch text line by line. RunBatchFile reads the whole file, up to kMaxBatchFileBytes,
 * before any line runs, and hands it to RunBatchText. RunBatchText skips blank lines, splits each
 * line with splitWords, and passes the words to carryOut. carryOut picks ERASE, DELTREE or MOVE
 * and sends every path through checkedPath. A Refusal or EPathRefused puts the line in
 * report.refused, a returned reason or another Exception puts it in failed, and anything else puts
 * it in done.
 */
#include "platform/windows/restart/BatchFile.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/core/hostio/HostIo.h"
#include "platform/core/runtime/Format.h"
#include "platform/core/runtime/PathCase.h"
#include "platform/windows/sysroot/SystemRoot.h"
#include "platform/windows/sysroot/WinPath.h"
#include "platform/core/runtime/LegacyText.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Why a line is not run; thrown while the line is checked, before anything changes.
struct Refusal {
    // The reason appended in parentheses to the line in report.refused.
    std::string why;
};

}  // namespace

// A quote only toggles quoting and is dropped, so quotes may sit mid-word: C:\"Program Files"\x
// gives C:\Program Files\x. Setting inWord on a quote lets a bare "" yield an empty word.
std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

namespace {

std::vector<std::string> splitWords(const std::string& line) {
    // An odd count means a quote is left open, which SplitCommandLine would run to the end of the
    // line; such a line is refused here instead.
    if (std::count(line.begin(), line.end(), '"') % 2 != 0) throw Refusal{"an unclosed quote"};
    return SplitCommandLine(line);
}

// Whether a component climbs: "..", and the spellings Windows reads as it
// ("...", ".. "); the engine writes none of them.
bool hasDotDot(const std::string& path) {
    std::string part;
    // The loop runs one past the end so that the last component, which has no trailing separator,
    // is checked too. "." passes because it holds no "..", and "a..b" passes because it has other
    // characters.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            if (part.find("..") != std::string::npos && part.find_first_not_of(". ") == std::string::npos) return true;
            part.clear();
        } else {
            part += path[i];
        }
    }
    return false;
}

// A full path of the root that is no drive root, in its full Windows form.
std::string checkedPath(const std::string& path) {
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool unc = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
    // "X:\" or "X:/", or two leading slashes for a UNC path; anything else, such as "gone.txt" or
    // "/etc/x", is refused.
    if (!drive && !unc) throw Refusal{"not a full path"};
    if (hasDotDot(path)) throw Refusal{"a path leading out of the root"};
    WinPath parsed;
    // A wildcard name such as C:\Data\*.* ends here as not valid.
    if (!ParseWinPath(path, "C:\\", parsed)) throw Refusal{"not a valid path"};
    // No components means a drive or share root such as "C:\" or "D:\".
    if (parsed.components.empty()) throw Refusal{"a drive root"};
    try {
        // Called only for its check, and its result is dropped. A path the file layer refuses,
        // such as a link leading out of the root, gets the same wording as a ".." path.
        Files().HostPath(path);
    } catch (const EPathRefused&) {
        throw Refusal{"a path leading out of the root"};
    }
    return parsed.Text();
}

bool isLink(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow the last link, so a link to a directory or to a missing
    // target still counts. ec swallows errors, so a missing path gives false.
    return fs::is_symlink(fs::symlink_status(Files().HostPath(path), ec));
}

// Carries out one understood command; nothing when it failed (with why).
std::optional<std::string> carryOut(const std::vector<std::string>& words) {
    WinFileSystem& files = Files();
    const std::string command = words.empty() ? std::string() : words[0];
    if (SameNameIgnoringCase(command, "ERASE")) {
        if (words.size() != 2) throw Refusal{"ERASE takes one file"};
        const std::string path = checkedPath(words[1]);
        if (files.DirectoryExists(path)) throw Refusal{"ERASE of a directory"};
        // Nothing at the path counts as done, so erasing a file that is already gone lands in
        // report.done.
        if (!files.FileExists(path) && !isLink(path)) return std::nullopt;  // nothing to erase
        if (!files.DeleteFile(path)) return "the file could not be deleted";
        return std::nullopt;
    }
    if (SameNameIgnoringCase(command, "DELTREE")) {
        if (words.size() != 3 || !SameNameIgnoringCase(words[1], "/Y")) throw Refusal{"DELTREE takes /Y and one path"};
        const std::string path = checkedPath(words[2]);
        // A link to a directory is not walked; it drops to the file branch and only the link is
        // removed. A path that is neither a directory nor a file does nothing and counts as done.
        if (files.DirectoryExists(path) && !isLink(path)) {
            if (!files.DeleteTree(path)) return "the tree could not be deleted whole";
        } else if ((files.FileExists(path) || isLink(path)) && !files.DeleteFile(path)) {
            return "the file could not be deleted";
        }
        return std::nullopt;
    }
    if (SameNameIgnoringCase(command, "MOVE")) {
        if (words.size() != 3) throw Refusal{"MOVE takes a file and a destination"};
        const std::string from = checkedPath(words[1]);
        std::string to = checkedPath(words[2]);
        if (files.DirectoryExists(from)) throw Refusal{"MOVE of a directory"};
        // An existing directory as the destination takes the source's file name, so MOVE C:\a.txt
        // C:\TARGET writes C:\TARGET\a.txt.
        if (files.DirectoryExists(to)) to += "\\" + ExtractFileName(from);
        if (!files.FileExists(from)) return "the file to move does not exist";
        if (!files.MoveFile(from, to, true)) return "the file could not be moved";
        return std::nullopt;
    }
    throw Refusal{"not a command of the install engine"};
}

}  // namespace

BatchReport RunBatchText(const std::string& text) {
    BatchReport report;
    for (const std::string& line : platform::SplitTextLines(text)) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        try {
            if (auto failure = carryOut(splitWords(line)))
                report.failed.push_back(line + " (" + *failure + ")");
            else
                report.done.push_back(line);
        } catch (const Refusal& refusal) {
            report.refused.push_back(line + " (" + refusal.why + ")");
        } catch (const EPathRefused& e) {
            // EPathRefused can also come from isLink's HostPath call, outside checkedPath's own
            // catch.
            report.refused.push_back(line + " (" + e.what() + ")");
        } catch (const Exception& e) {
            report.failed.push_back(line + " (" + e.what() + ")");
        }
    }
    return report;
}

BatchReport RunBatchFile(const std::string& batchPath) {
    std::optional<std::string> text;
    auto failed = [&](const std::string& why) {
        BatchReport report;
        report.failed.push_back(batchPath + " (" + why + ")");
        return report;
    };
    try {
        // The whole text is in memory before the first line runs, which is what lets a batch erase
        // its own file.
        text = ReadWholeFile(Files().HostPath(batchPath), kMaxBatchFileBytes);
    } catch (const EFileTooLarge&) {
        return failed(Format("the file is larger than %s bytes; none of it ran", {std::to_string(kMaxBatchFileBytes)}));
    } catch (const Exception& e) {
        return failed(e.what());
    }
    if (!text) return failed(Format("Cannot open file %s", {batchPath}));
    return RunBatchText(*text);
}

}  // namespace platform
