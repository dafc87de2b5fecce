#include "codec/png_bands.h"

#include "codec/png_testing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <zlib.h>

namespace ramivex {

namespace {

void PutBigEndian(std::uint8_t* to, std::uint32_t value)
{
    to[0] = static_cast<std::uint8_t>(value >> 24);
    to[1] = static_cast<std::uint8_t>(value >> 16);
    to[2] = static_cast<std::uint8_t>(value >> 8);
    to[3] = static_cast<std::uint8_t>(value);
}

// The zlib header of a stream with a 32 KB window, compressed the fastest way.
constexpr std::array<std::uint8_t, 2> kZlibHeader { 0x78, 0x01 };

// A deflate stream without zlib's header and checksum, which the writer adds around the
// bands; freed when it goes.
class RawDeflate {
public:
    RawDeflate()
    {
        stream_.zalloc = Allocate;
        stream_.zfree = Free;
        ok_ = deflateInit2(&stream_, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }

    ~RawDeflate()
    {
        if (ok_)
            deflateEnd(&stream_);
    }

    RawDeflate(const RawDeflate&) = delete;
    RawDeflate& operator=(const RawDeflate&) = delete;

    bool Ok() const { return ok_; }

    // Compresses `size` bytes into `out`; `flush` as for deflate(). False when zlib fails or
    // finds no memory.
    bool Add(const std::uint8_t* data, std::size_t size, int flush, std::vector<std::uint8_t>& out)
    {
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = static_cast<uInt>(size);
        for (;;) {
            if (out.size() - used_ < kLeastRoom) {
                // The compressed bytes grow as one of the encoder's allocations.
                if (!PngAllocationAllowed())
                    return false;
                out.resize(std::max(out.size() * 2, used_ + kLeastRoom));
            }
            stream_.next_out = out.data() + used_;
            stream_.avail_out = static_cast<uInt>(out.size() - used_);
            const int status = deflate(&stream_, flush);
            used_ = out.size() - stream_.avail_out;
            if (status == Z_STREAM_ERROR)
                return false;
            // Done when the input is taken and, for a flush, the output had room to spare.
            if (stream_.avail_in == 0 && stream_.avail_out != 0
                && (flush != Z_FINISH || status == Z_STREAM_END))
                break;
        }
        return true;
    }

    std::size_t Used() const { return used_; }

private:
    // zlib's allocations, which tests can make fail as the other PNG encoder's; zeroed, so that
    // no byte written can depend on what the memory held before.
    static voidpf Allocate(voidpf, uInt items, uInt size)
    {
        return PngAllocationAllowed() ? std::calloc(items, size) : Z_NULL;
    }

    static void Free(voidpf, voidpf memory) { std::free(memory); }

    static constexpr std::size_t kLeastRoom = 64 * 1024;
    z_stream stream_ {};
    bool ok_ = false;
    std::size_t used_ = 0;
};

// The Adler-32 checksum of `size` bytes after `adler`, as zlib's adler32 gives it, in lanes
// that the compiler keeps in vector registers: several times zlib's own speed, and the
// checksum of a poster's pixels costs as much as a fair part of its compression.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint64_t kBase = 65521;
    constexpr std::size_t kLanes = 32;
    // A block's sums stay within 32 bits a lane: 255 * 1024 * 1023 / 2 for the earlier sums.
    constexpr std::size_t kMostChunks = 1024;
    std::uint64_t s1 = adler & 0xFFFF;
    std::uint64_t s2 = adler >> 16;
    while (size >= kLanes) {
        const std::size_t chunks = std::min(size / kLanes, kMostChunks);
        // For each lane: its bytes, and the sum of its bytes in the chunks before each chunk.
        std::array<std::uint32_t, kLanes> sums {};
        std::array<std::uint32_t, kLanes> earlier {};
        for (std::size_t chunk = 0; chunk < chunks; ++chunk, data += kLanes)
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                earlier[lane] += sums[lane];
                sums[lane] += data[lane];
            }
        // Byte p of a block of n adds itself to s1 and (n - p) times itself to s2.
        const std::uint64_t length = chunks * kLanes;
        std::uint64_t sum = 0;
        std::uint64_t weighted = 0;
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            sum += sums[lane];
            weighted += kLanes * earlier[lane] + (kLanes - lane) * sums[lane];
        }
        s2 = (s2 + length * s1 + weighted) % kBase;
        s1 = (s1 + sum) % kBase;
        size -= length;
    }
    for (; size > 0; --size, ++data) {
        s1 += *data;
        s2 += s1;
    }
    return static_cast<std::uint32_t>((s2 % kBase) << 16 | (s1 % kBase));
}

} // namespace

bool CompressPngBand(
    int width, int rows, bool last, const PngBandRow& row, PngBand& band, int channels)
{
    RawDeflate deflater;
    if (!deflater.Ok())
        return false;
    band.deflated.clear();
    band.adler = 1;
    band.length = 0;
    // A row is its filter byte (none) and its pixels.
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) + 1, 0);
    for (int y = 0; y < rows; ++y) {
        row(y, bytes.data() + 1);
        band.adler = Adler32(band.adler, bytes.data(), bytes.size());
        band.length += bytes.size();
        const int flush = y + 1 < rows ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
        if (!deflater.Add(bytes.data(), bytes.size(), flush, band.deflated))
            return false;
    }
    if (rows <= 0 && !deflater.Add(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH, band.deflated))
        return false;
    band.deflated.resize(deflater.Used());
    return true;
}

PngBandWriter::PngBandWriter(
    std::ostream& out, int width, int height, std::string_view chunks, int channels)
    : out_(out)
{
    static constexpr std::array<std::uint8_t, 8> kSignature { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A,
        '\n' };
    out_.write(reinterpret_cast<const char*>(kSignature.data()), kSignature.size());
    // Width, height, 8 bits a sample, RGB (or RGBA), deflate, adaptive filters (each row says
    // none), no interlace.
    std::array<std::uint8_t, 13> header {};
    PutBigEndian(header.data(), static_cast<std::uint32_t>(width));
    PutBigEndian(header.data() + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;
    header[9] = channels == 4 ? 6 : 2;
    Chunk("IHDR", header.data(), header.size());
    out_.write(chunks.data(), static_cast<std::streamsize>(chunks.size()));
    Chunk("IDAT", kZlibHeader.data(), kZlibHeader.size());
}

void PngBandWriter::Write(const PngBand& band)
{
    // A chunk holds less than 2 GB.
    constexpr std::size_t kMostChunk = std::size_t { 1 } << 30;
    for (std::size_t at = 0; at < band.deflated.size(); at += kMostChunk)
        Chunk("IDAT", band.deflated.data() + at, std::min(kMostChunk, band.deflated.size() - at));
    adler_ = static_cast<std::uint32_t>(
        adler32_combine(adler_, band.adler, static_cast<z_off_t>(band.length)));
}

void PngBandWriter::End()
{
    std::array<std::uint8_t, 4> checksum {};
    PutBigEndian(checksum.data(), adler_);
    Chunk("IDAT", checksum.data(), checksum.size());
    Chunk("IEND", nullptr, 0);
}

void PngBandWriter::Chunk(const char* type, const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, 8> head {};
    PutBigEndian(head.data(), static_cast<std::uint32_t>(size));
    std::copy_n(type, 4, head.begin() + 4);
    uLong crc = crc32(0, head.data() + 4, 4);
    if (size != 0)
        crc = crc32_z(crc, data, size);
    std::array<std::uint8_t, 4> tail {};
    PutBigEndian(tail.data(), static_cast<std::uint32_t>(crc));
    out_.write(reinterpret_cast<const char*>(head.data()), head.size());
    if (size != 0)
        out_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out_.write(reinterpret_cast<const char*>(tail.data()), tail.size());
}

} // namespace ramivex
