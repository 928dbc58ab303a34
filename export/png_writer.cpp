#include "png_writer.h"

#include <zlib.h>
#if KAVELO_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numeric>

#include "export_error.h"
#include "output_file.h"
#include "palette_files.h"

namespace kavelo {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kIndexedColour = 3;
constexpr std::uint8_t kFilterNone = 0;  // per row; also the filter method byte of IHDR
// libpng leaves palette pictures unfiltered by default too: the filters
// predict neighbouring values, which colour indices are not.
constexpr std::uint8_t kTransparentAlpha = 0;
constexpr std::size_t kPaletteColours = 256;
constexpr std::size_t kIhdrSize = 13;
constexpr std::size_t kFctlSize = 26;
// No chunk holds more than this much image data; a larger stream is split
// over several IDAT or fdAT chunks.
constexpr std::size_t kMaxChunkData = 1u << 30;
constexpr std::uint32_t kLoopForEver = 0;
constexpr std::uint8_t kDisposeToBackground = 1;  // APNG_DISPOSE_OP_BACKGROUND: transparent black
constexpr std::uint8_t kBlendSource = 0;          // APNG_BLEND_OP_SOURCE: index 0 replaces, too
constexpr std::uint64_t kLargestDelayTerm = std::numeric_limits<std::uint16_t>::max();
constexpr const char* kPngExtension = ".png";

// Pictures are compressed with zlib at libpng's default level, except
// large ones when the build has libdeflate (KAVELO_HAVE_LIBDEFLATE; the
// Windows cross build has zlib only). Deflate is nearly all of a PNG's
// time: on the realistic benchmark edition (bench/png_bench.cpp) zlib took
// 1.6 s of its 1.64 s, the row copies 4 ms, the CRCs 3 ms.
//
// Small pictures (sprites, tiles, objects): zlib. libdeflate compressed
// them up to three times as fast, but 2 to 9 % larger in all at every level
// up to 9 (at level 6, 8 to 14 % on shaded sprites, whose many 3-byte
// matches from far back zlib leaves as literals, which code shorter; 17 %
// smaller on textured tiles), and its levels 10 to 12 were smaller but six
// times slower. What made libpng slow on small pictures was setting up a stream
// per picture (its 64 KiB hash table allocated and cleared each time), so
// each thread keeps its streams and resets them, and pictures of a few
// kilobytes use a 4 KiB hash table (memory level 4): on the sample that
// gave files of exactly libpng's total size at twice its speed.
constexpr int kCompressionLevel = 6;  // Z_DEFAULT_COMPRESSION, libpng's default
constexpr int kWindowBits = 15;
constexpr int kSmallMemoryLevel = 4;
constexpr int kDefaultMemoryLevel = 8;
constexpr std::size_t kSmallPictureBytes = 16u << 10;

#if KAVELO_HAVE_LIBDEFLATE
// Measured on 640 × 480 backgrounds: libdeflate 6 ran at 3.0 times zlib's speed, 0.04 % larger; so above 64 KiB.
constexpr std::size_t kLargePictureBytes = 64u << 10;
constexpr int kLibdeflateLevel = 6;

struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// The zlib stream of data, whole, appended to out.
void CompressWithLibdeflate(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
    thread_local const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
        libdeflate_alloc_compressor(kLibdeflateLevel));
    if (compressor == nullptr) throw std::bad_alloc();
    const std::size_t at = out.size();
    out.resize(at + libdeflate_zlib_compress_bound(compressor.get(), data.size()));
    // With the bound's room the stream always fits; 0 would mean it did not.
    const std::size_t written =
        libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data() + at, out.size() - at);
    if (written == 0) throw ExportError(ExportMessage::CompressFailed);
    out.resize(at + written);
}
#endif

class Deflater {
public:
    explicit Deflater(int memoryLevel) {
        if (deflateInit2(&stream_, kCompressionLevel, Z_DEFLATED, kWindowBits, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The zlib stream of data, whole, appended to out.
    void Compress(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
        deflateReset(&stream_);
        const std::size_t at = out.size();
        out.resize(at + deflateBound(&stream_, static_cast<uLong>(data.size())));
        stream_.next_in = const_cast<Bytef*>(data.data());
        stream_.avail_in = static_cast<uInt>(data.size());
        stream_.next_out = out.data() + at;
        stream_.avail_out = static_cast<uInt>(out.size() - at);
        // With deflateBound's room one call finishes the stream.
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) throw ExportError(ExportMessage::CompressFailed);
        out.resize(out.size() - stream_.avail_out);
    }

private:
    z_stream stream_{};
};

// The zlib stream of a picture's filtered rows, whole, appended to out.
void CompressImageData(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
#if KAVELO_HAVE_LIBDEFLATE
    if (data.size() >= kLargePictureBytes) {
        CompressWithLibdeflate(data, out);
        return;
    }
#endif
    thread_local Deflater small(kSmallMemoryLevel);
    thread_local Deflater large(kDefaultMemoryLevel);
    (data.size() < kSmallPictureBytes ? small : large).Compress(data, out);
}

std::uint32_t Crc(const std::uint8_t* data, std::size_t size) {
#if KAVELO_HAVE_LIBDEFLATE
    return libdeflate_crc32(0, data, size);  // three times zlib's speed
#else
    return static_cast<std::uint32_t>(crc32(0, data, static_cast<uInt>(size)));
#endif
}

void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));  // big-endian
}
void Put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

// A PNG file in memory: the signature, then chunks of length, type, data
// and the CRC of type and data.
class ChunkStream {
public:
    ChunkStream() : bytes_(kSignature.begin(), kSignature.end()) {}

    void Chunk(const char (&type)[5], std::span<const std::uint8_t> data) { Chunk(type, {}, data); }

    // A chunk whose data is head followed by body (fdAT: the sequence
    // number, then image data), without copying body first.
    void Chunk(const char (&type)[5], std::span<const std::uint8_t> head, std::span<const std::uint8_t> body) {
        const std::size_t length = head.size() + body.size();
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 8 + length + 4);
        std::uint8_t* out = bytes_.data() + at;
        Put32(out, static_cast<std::uint32_t>(length));
        std::memcpy(out + 4, type, 4);
        if (!head.empty()) std::memcpy(out + 8, head.data(), head.size());
        if (!body.empty()) std::memcpy(out + 8 + head.size(), body.data(), body.size());
        Put32(out + 8 + length, Crc(out + 4, 4 + length));
    }

    void Reserve(std::size_t more) { bytes_.reserve(bytes_.size() + more); }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

void CheckPngSize(const PixelView& picture) {
    CheckPixelView(picture);
    // Each row gains its filter byte; the rows must fit one zlib stream in
    // memory.
    const std::uint64_t rows = (static_cast<std::uint64_t>(picture.width) + 1) * static_cast<std::uint64_t>(picture.height);
    if (rows > std::numeric_limits<std::uint32_t>::max())
        throw ExportError(ExportMessage::BadPictureSize, {std::to_string(picture.width), std::to_string(picture.height)});
}

// The buffers kept per thread give back what one large canvas made them
// hold, so that a thread holds no more than a few sprites' worth after it.
constexpr std::size_t kKeptBufferBytes = 4u << 20;
void ReleaseIfLarge(std::vector<std::uint8_t>& buffer) {
    if (buffer.capacity() > kKeptBufferBytes) std::vector<std::uint8_t>().swap(buffer);
}

// The zlib stream of a picture's rows, top row first (PNG's order; ours
// stores the bottom row first), each after its filter byte, into stream.
void CompressRows(const PixelView& picture, std::vector<std::uint8_t>& stream) {
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t height = static_cast<std::size_t>(picture.height);
    // Kept per thread: a batch writes thousands of pictures.
    thread_local std::vector<std::uint8_t> rows;
    rows.resize((width + 1) * height);
    std::uint8_t* out = rows.data();
    for (std::size_t r = height; r-- > 0;) {
        *out++ = kFilterNone;
        std::memcpy(out, picture.pixels.data() + r * width, width);
        out += width;
    }
    stream.clear();
    CompressImageData(rows, stream);
    ReleaseIfLarge(rows);
}

void PutHead(ChunkStream& png, std::int32_t width, std::int32_t height) {
    std::array<std::uint8_t, kIhdrSize> ihdr{};
    Put32(ihdr.data(), static_cast<std::uint32_t>(width));
    Put32(ihdr.data() + 4, static_cast<std::uint32_t>(height));
    ihdr[8] = kBitDepth;
    ihdr[9] = kIndexedColour;
    // Compression method 0 (deflate), filter method 0, no interlacing.
    png.Chunk("IHDR", ihdr);
}

void PutColours(ChunkStream& png, const Palette& palette) {
    const auto colours = FullColourTable(palette);
    std::array<std::uint8_t, 3 * kPaletteColours> plte{};
    for (std::size_t i = 0; i < kPaletteColours; ++i) {
        // Palette entries hold blue in the low byte; PLTE is red, green, blue.
        plte[3 * i] = static_cast<std::uint8_t>(colours[i] >> 16);
        plte[3 * i + 1] = static_cast<std::uint8_t>(colours[i] >> 8);
        plte[3 * i + 2] = static_cast<std::uint8_t>(colours[i]);
    }
    png.Chunk("PLTE", plte);
    // Entries that tRNS does not reach are opaque: one byte is enough.
    const std::array<std::uint8_t, 1> trns = {kTransparentAlpha};
    png.Chunk("tRNS", trns);
}

// IDAT chunks (sequence null) or fdAT chunks numbered from *sequence on.
void PutImageData(ChunkStream& png, std::span<const std::uint8_t> stream, std::uint32_t* sequence) {
    do {
        const std::span<const std::uint8_t> part = stream.first(std::min(stream.size(), kMaxChunkData));
        stream = stream.subspan(part.size());
        if (sequence == nullptr) {
            png.Chunk("IDAT", part);
        } else {
            std::array<std::uint8_t, 4> number{};
            Put32(number.data(), (*sequence)++);
            png.Chunk("fdAT", number, part);
        }
    } while (!stream.empty());
}

void PutFrameControl(ChunkStream& png, std::uint32_t& sequence, const ApngFrame& frame) {
    std::array<std::uint8_t, kFctlSize> fctl{};
    Put32(fctl.data(), sequence++);
    Put32(fctl.data() + 4, static_cast<std::uint32_t>(frame.picture.width));
    Put32(fctl.data() + 8, static_cast<std::uint32_t>(frame.picture.height));
    Put32(fctl.data() + 12, static_cast<std::uint32_t>(frame.left));
    Put32(fctl.data() + 16, static_cast<std::uint32_t>(frame.top));
    Put16(fctl.data() + 20, frame.delay.numerator);
    Put16(fctl.data() + 22, frame.delay.denominator);
    // Every frame is cleared to transparent before the next one is drawn,
    // and drawn replacing what lies beneath: no frame shows through another.
    fctl[24] = kDisposeToBackground;
    fctl[25] = kBlendSource;
    png.Chunk("fcTL", fctl);
}

ExportError BadFrame(std::size_t k) { return ExportError(ExportMessage::BadFramePosition, {std::to_string(k)}); }

// Products of two 64-bit terms, exact (a GCC and Clang extension).
__extension__ using Wide = unsigned __int128;

// The distance of p ÷ q from n ÷ d, as a fraction over d × q: |n q − d p|.
Wide Distance(std::uint64_t n, std::uint64_t d, std::uint64_t p, std::uint64_t q) {
    const Wide a = static_cast<Wide>(n) * q;
    const Wide b = static_cast<Wide>(d) * p;
    return a > b ? a - b : b - a;
}

}  // namespace

FrameDelay DelayFraction(std::uint64_t numerator, std::uint64_t denominator) {
    if (denominator == 0) return {0, 1};
    const std::uint64_t divisor = std::gcd(numerator, denominator);
    const std::uint64_t n = numerator / divisor;
    const std::uint64_t d = denominator / divisor;
    if (n <= kLargestDelayTerm && d <= kLargestDelayTerm)
        return {static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(d)};
    if (n / d >= kLargestDelayTerm) return {static_cast<std::uint16_t>(kLargestDelayTerm), 1};

    // The continued fraction of n ÷ d, up to the last convergent with 16-bit
    // terms; then the best semiconvergent past it, when closer.
    std::uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    std::uint64_t a = n, b = d;
    while (b != 0) {
        const std::uint64_t term = a / b;
        const bool fits = term <= kLargestDelayTerm && term * p1 + p0 <= kLargestDelayTerm &&
                          term * q1 + q0 <= kLargestDelayTerm;
        if (!fits) {
            std::uint64_t k = kLargestDelayTerm;
            if (p1 != 0) k = std::min(k, (kLargestDelayTerm - p0) / p1);
            if (q1 != 0) k = std::min(k, (kLargestDelayTerm - q0) / q1);
            const std::uint64_t p = k * p1 + p0, q = k * q1 + q0;
            if (k > 0 && q > 0 && Distance(n, d, p, q) * q1 < Distance(n, d, p1, q1) * q) {
                p1 = p;
                q1 = q;
            }
            break;
        }
        const std::uint64_t p2 = term * p1 + p0, q2 = term * q1 + q0;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        const std::uint64_t rest = a % b;
        a = b;
        b = rest;
    }
    return {static_cast<std::uint16_t>(p1), static_cast<std::uint16_t>(q1)};
}

std::vector<std::uint8_t> EncodePng(const PixelView& picture, const Palette& palette) {
    CheckPngSize(picture);
    thread_local std::vector<std::uint8_t> stream;
    CompressRows(picture, stream);
    ChunkStream png;
    png.Reserve(1024 + stream.size());
    PutHead(png, picture.width, picture.height);
    PutColours(png, palette);
    PutImageData(png, stream, nullptr);
    ReleaseIfLarge(stream);
    png.Chunk("IEND", {});
    return png.Take();
}

std::vector<std::uint8_t> EncodeApng(std::int32_t width, std::int32_t height, const std::vector<ApngFrame>& frames,
                                     const Palette& palette) {
    if (frames.empty() || width <= 0 || height <= 0) throw BadFrame(0);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const ApngFrame& frame = frames[k];
        CheckPngSize(frame.picture);
        const bool inside = frame.left >= 0 && frame.top >= 0 &&
                            std::int64_t{frame.left} + frame.picture.width <= width &&
                            std::int64_t{frame.top} + frame.picture.height <= height;
        const bool whole = frame.left == 0 && frame.top == 0 && frame.picture.width == width &&
                           frame.picture.height == height;
        if (!inside || (k == 0 && !whole)) throw BadFrame(k);
    }
    if (frames.size() > std::numeric_limits<std::uint32_t>::max() / 2) throw BadFrame(frames.size());

    ChunkStream png;
    PutHead(png, width, height);
    std::array<std::uint8_t, 8> actl{};
    Put32(actl.data(), static_cast<std::uint32_t>(frames.size()));
    Put32(actl.data() + 4, kLoopForEver);
    png.Chunk("acTL", actl);
    PutColours(png, palette);
    // fcTL and fdAT chunks share one sequence; frame 0's data is the IDAT,
    // so that it is the picture of viewers that know no APNG.
    std::uint32_t sequence = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        thread_local std::vector<std::uint8_t> stream;
        CompressRows(frames[k].picture, stream);
        png.Reserve(64 + stream.size());
        PutFrameControl(png, sequence, frames[k]);
        PutImageData(png, stream, k == 0 ? nullptr : &sequence);
        ReleaseIfLarge(stream);
    }
    png.Chunk("IEND", {});
    return png.Take();
}

void WriteWholeFile(const std::string& fileName, std::span<const std::uint8_t> bytes) {
    OutputFile file(fileName);
    file.Write(bytes.data(), bytes.size());
    file.Close();
}

void WritePng(const std::string& baseName, const PixelView& picture, const Palette& palette) {
    const std::vector<std::uint8_t> bytes = EncodePng(picture, palette);
    WriteWholeFile(baseName + kPngExtension, bytes);
}

}  // namespace kavelo
