#pragma once
// The remote file list ("filelist.lst") a net distribution lays beside its
// archives, which the install reads from the net location before anything
// else:
//
//   0   4  int32 number of records
//   4  72  one record per net file, in the build's order:
//       0   4  int32 the file's size
//       4   8  its date-time (a TDateTime, IEEE-754 double)
//      12  40  the component's name, zero-padded: at most 39 bytes, so a
//              terminator always follows (NetRecordName)
//      52  20  the file's version text, zero-padded: at most 19 bytes
//
// Integers and the double are little endian.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

inline constexpr std::size_t kNetFileRecordSize = 72;

struct NetFileEntry {
    std::int32_t size = 0;
    double date = 0;
    std::string name;     // as read, up to its terminator; cut when written
    std::string version;  // the same
};

// A component name as the list stores it: cut to 39 bytes. The reader
// compares names in this form.
std::string NetRecordName(const std::string& componentName);

// The 72 bytes of one record.
std::string EncodeNetFileRecord(const NetFileEntry& record);
// A whole list.
std::string EncodeNetFileList(const std::vector<NetFileEntry>& records);

// The records of a list; nothing when it is shorter than its count says or
// its count is negative, so a damaged list is never half read.
std::optional<std::vector<NetFileEntry>> DecodeNetFileList(std::string_view bytes);

}  // namespace installer
