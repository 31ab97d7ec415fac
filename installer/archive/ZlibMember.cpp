/*
 * Runs each archive member through one zlib stream. MemberDeflater keeps a deflate stream and two
 * 64 KiB buffers in its State from member to member, resetting the stream before each member after
 * the first, while InflateMember sets up a fresh inflate stream on every call. Both pull input
 * through ReadBytes until it yields 0 and hand output to WriteBytes. Every zlib failure ends in
 * ZlibError, which throws platform::Exception.
 */
#include "installer/archive/ZlibMember.h"

#include <zlib.h>

#include <memory>
#include <string>

#include "platform/core/runtime/Exception.h"

namespace installer {

namespace {
// "error", then why: zlib's own words for the stream ("incorrect data
// check"), else those of its return code.
[[noreturn]] void ZlibError(const std::string& why) { throw platform::Exception("error: " + why); }
// z.msg describes what went wrong in this stream; when zlib left it null, zError gives the generic
// text for the return code.
[[noreturn]] void ZlibError(const z_stream& z, int rc) { ZlibError(z.msg ? z.msg : zError(rc)); }

// Scratch space that is never read before written, so it is not cleared.
struct Buffer {
    // make_unique_for_overwrite leaves the bytes uninitialised.
    explicit Buffer(std::size_t n) : bytes(std::make_unique_for_overwrite<std::uint8_t[]>(n)), length(n) {}
    std::uint8_t* data() { return bytes.get(); }
    std::size_t size() const { return length; }
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t length;
};

struct DeflateStream {
    z_stream z{};
    explicit DeflateStream(int level) {
        // A failed init throws from the constructor, so no half-made stream reaches a caller.
        if (const int rc = deflateInit(&z, level); rc != Z_OK) ZlibError(z, rc);
    }
    ~DeflateStream() { deflateEnd(&z); }
};

struct InflateStream {
    z_stream z{};
    InflateStream() {
        if (const int rc = inflateInit(&z); rc != Z_OK) ZlibError(z, rc);
    }
    ~InflateStream() { inflateEnd(&z); }
};
}  // namespace

struct MemberDeflater::State {
    DeflateStream stream;
    Buffer in{kDeflateInChunk}, out{kDeflateOutBuffer};
    // True until the first Deflate. Every later call resets the stream first, so a member cut
    // short by an exception leaves nothing behind for the next one.
    bool fresh = true;
    explicit State(int level) : stream(level) {}
};

MemberDeflater::MemberDeflater(int level) : state_(std::make_unique<State>(level)) {}
MemberDeflater::~MemberDeflater() = default;

std::int64_t MemberDeflater::Deflate(const ReadBytes& read, const WriteBytes& write) {
    z_stream& z = state_->stream.z;
    Buffer &in = state_->in, &out = state_->out;
    if (!state_->fresh)
        if (const int rc = deflateReset(&z); rc != Z_OK) ZlibError(z, rc);
    state_->fresh = false;
    std::int64_t total = 0;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    bool finished = false;
    while (!finished) {
        std::size_t n = read(in.data(), in.size());
        total += static_cast<std::int64_t>(n);
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
        // Z_FINISH is requested only after a read of 0; every earlier chunk goes in with
        // Z_NO_FLUSH.
        int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            int rc = deflate(&z, flush);
            // Z_BUF_ERROR only means no progress was possible on this call and is tolerated; any
            // other negative code throws.
            if (rc < 0 && rc != Z_BUF_ERROR) ZlibError(z, rc);
            if (rc == Z_STREAM_END) finished = true;
            // A full output buffer is handed on with last false and reused. Unless the stream has
            // ended, deflate runs again, because it may still hold output.
            if (z.avail_out == 0) {
                write(out.data(), out.size(), false);
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                if (!finished) continue;
            }
            // With Z_NO_FLUSH the loop leaves once the chunk is consumed. With Z_FINISH it runs
            // until Z_STREAM_END.
            if (finished || (flush == Z_NO_FLUSH && z.avail_in == 0)) break;
        }
    }
    // The rest, possibly 0 bytes, goes out with last true. For example, 70000 output bytes arrive
    // as 65536 with last false, then 4464 with last true.
    write(out.data(), out.size() - z.avail_out, true);
    // The count is of input bytes read, not of compressed bytes.
    return total;
}

std::int64_t InflateMember(std::int64_t limit, const ReadBytes& read, const WriteBytes& write, std::size_t outBuffer) {
    InflateStream s;
    Buffer in(kInflateInPiece), out(outBuffer);
    std::int64_t total = 0;
    for (;;) {
        std::size_t n = read(in.data(), in.size());
        // Input that ends before Z_STREAM_END means a truncated stream.
        if (n == 0) ZlibError("the data ends before its stream does");
        s.z.next_in = in.data();
        s.z.avail_in = static_cast<uInt>(n);
        for (;;) {
            s.z.next_out = out.data();
            s.z.avail_out = static_cast<uInt>(out.size());
            int rc = inflate(&s.z, Z_NO_FLUSH);
            // Z_NEED_DICT is an error too: members never use a dictionary.
            if (rc == Z_NEED_DICT) ZlibError("the stream asks for a preset dictionary");
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) ZlibError(s.z, rc);
            std::size_t produced = out.size() - s.z.avail_out;
            if (produced > 0) {
                // Never write more than limit + 1 bytes: the extra byte shows the lie.
                std::int64_t room = limit + 1 - total;
                std::size_t take = produced;
                if (static_cast<std::int64_t>(take) > room) take = static_cast<std::size_t>(room);
                write(out.data(), take, false);
                total += static_cast<std::int64_t>(take);
                if (total > limit) return total;
            }
            if (rc == Z_STREAM_END) return total;
            // Room left in the output means inflate took what input it could. Z_BUF_ERROR with
            // nothing produced also means it needs more input. Otherwise the output filled, and
            // inflate runs again on the same input.
            if (s.z.avail_out != 0 || (produced == 0 && rc == Z_BUF_ERROR)) break;  // needs input
        }
    }
}

}  // namespace installer
