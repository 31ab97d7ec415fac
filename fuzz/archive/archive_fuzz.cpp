// libFuzzer target for the archive reader: any bytes as an archive file,
// listed and then extracted member by member into a scratch folder. Every
// outcome must be a clean error or a correct file, and all that is written
// stays within what deflate data of the archive's size can give (at most
// 1,032 bytes a byte, since no two members share data); the sanitizers
// catch the rest.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "installer/archive/ArchiveCodec.h"
#include "platform/core/runtime/Exception.h"
#include "testkit/files/FuzzScratch.h"

namespace {

using platform::testing::FuzzScratch;

// Deflate's best: a 258-byte match in two bits.
constexpr std::int64_t kMaxInflateRatio = 1032;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& dir = FuzzScratch();
    std::error_code ec;
    std::filesystem::remove_all(dir / "out", ec);
    std::string archive = (dir / "input.1").string();
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    installer::ArchiveCodec c(installer::MakeHostPathArchiveHost());
    c.SetCompressedFile(archive);
    c.ExtractDirectory = (dir / "out").string();
    std::int64_t written = 0;
    try {
        for (const std::string& member : c.MemberNames()) {
            c.SetFilesToProcess({member});
            c.FileStats().TotalBytesDone = 0;
            try {
                c.Extract();
            } catch (const platform::Exception&) {
                // A clear error is the expected end of a malformed member.
            }
            written += c.FileStats().TotalBytesDone;
        }
    } catch (const platform::Exception&) {
        // A clear error is the expected end of a malformed archive.
    }
    if (written > kMaxInflateRatio * static_cast<std::int64_t>(size)) {
        std::fprintf(stderr, "%lld bytes written from an archive of %zu bytes\n", static_cast<long long>(written), size);
        std::abort();
    }
    return 0;
}
