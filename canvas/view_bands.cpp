#include "canvas/view_bands.h"

#include "codec/png_bands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <sched.h>
#include <thread>

namespace ramivex {

namespace {

// Tiles no wider than cairo's images.
constexpr int kTileWidth = 16384;
// PNG bands of at most this many bytes of pixels.
// A PNG of up to kPngWholeBytes of pixels is one band, as pictures were always drawn up to
// that size (the views of the window's and the renderer's sizes among them): their pixels
// stay as they were. A larger one is cut into bands of kPngBandBytes, small enough that the
// threads share the work evenly and each keeps little memory in its caches.
constexpr std::int64_t kPngWholeBytes = std::int64_t { 16 } << 20;
constexpr std::int64_t kPngBandBytes = std::int64_t { 2 } << 20;
// Bands drawn that may wait for one above them to be taken, beside those being drawn: a band
// slow to draw (on a thread the system runs late) holds up no other thread for long. What
// they keep is the caller's: for a PNG, a band's compressed rows.
constexpr int kMostWaiting = 64;

// A band's pixels that cannot be made: reported as a picture too large, where memory that
// runs out elsewhere is reported as the drawing's.
struct BandImageFailure : std::bad_alloc { };

// How often the calling thread reports the progress while it waits for a band.
constexpr auto kReportInterval = std::chrono::milliseconds(10);

// The bands of one picture drawn on threads, and the calling thread that takes them in order.
class BandCrew {
public:
    // `request` gives the footprints the bands share and the rewriting state of the first
    // thread, or of the calling thread alone; its progress and statistics are not used here.
    BandCrew(const FractalJob& job, const ViewRequest& request, Smoothing smoothing,
        const BandEdges& edges, const BandFinish& finish)
        : job_(job)
        , request_(request)
        , smoothing_(smoothing)
        , edges_(edges)
        , finish_(finish)
        , count_(static_cast<int>(edges.size()) - 1)
        , length_(request.rewriting->Length())
        , done_(static_cast<std::size_t>(count_))
        , ready_(static_cast<std::size_t>(count_), false)
    {
    }

    // Stops and waits for the threads, also when the caller leaves by an exception.
    ~BandCrew() { Join(); }

    BandCrew(const BandCrew&) = delete;
    BandCrew& operator=(const BandCrew&) = delete;

    // Starts up to `threads` threads; false when not even one would start.
    bool Start(unsigned threads)
    {
        window_ = static_cast<int>(threads) + kMostWaiting;
        for (unsigned i = 0; i < threads; ++i) {
            try {
                threads_.emplace_back([this, i] { Work(i == 0); });
            } catch (...) {
                break;
            }
        }
        return !threads_.empty();
    }

    // Waits for band `index`, reporting the progress meanwhile; false when the drawing
    // stopped (cancelled, or a band failed).
    bool WaitFor(int index, const ProgressCallback& progress)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (stopped_)
                return false;
            const bool ready = ready_[static_cast<std::size_t>(index)];
            if (!ready)
                changed_.wait_for(lock, kReportInterval);
            if (progress) {
                lock.unlock();
                const bool goOn = progress(Done());
                lock.lock();
                if (!goOn) {
                    StopLocked();
                    return false;
                }
            }
            if (ready && !stopped_)
                return true;
        }
    }

    // Band `index` was taken: the threads may go on further below.
    void Taken(int index)
    {
        const std::lock_guard lock(mutex_);
        taken_ = index + 1;
        changed_.notify_all();
    }

    void Stop()
    {
        const std::lock_guard lock(mutex_);
        StopLocked();
    }

    // Waits for every thread; then rethrows what one threw.
    void Finish()
    {
        Join();
        if (failure_)
            std::rethrow_exception(failure_);
    }

    // The symbols of the bands drawn over their count: a band drawn counts every symbol.
    std::uint64_t Done() const
    {
        std::uint64_t sum = 0;
        for (const std::atomic<std::uint64_t>& each : done_)
            sum += each.load(std::memory_order_relaxed) / static_cast<std::uint64_t>(count_);
        return sum;
    }

    // What the bands' drawings did, summed.
    ViewStatistics Statistics()
    {
        const std::lock_guard lock(mutex_);
        return statistics_;
    }

    // Draws band `index` into `band` with `rewriting` and hands it to the finish, counting
    // its progress and what it did; on the calling thread alone, with `progress` told at once.
    DrawOutcome DrawBand(
        ViewBand& band, int index, const Rewriting& rewriting, const ProgressCallback& progress)
    {
        const auto slot = static_cast<std::size_t>(index);
        ViewStatistics statistics;
        ViewRequest part = request_;
        part.rewriting = &rewriting;
        part.statistics = &statistics;
        part.progress = [&](std::uint64_t done) {
            done_[slot].store(done, std::memory_order_relaxed);
            if (progress)
                return progress(Done());
            return !stopping_.load(std::memory_order_relaxed);
        };
        const int top = edges_[slot];
        const DrawOutcome outcome = band.Draw(job_, part, smoothing_, top, edges_[slot + 1] - top);
        {
            const std::lock_guard lock(mutex_);
            statistics_ += statistics;
        }
        if (outcome == DrawOutcome::Cancelled)
            return DrawOutcome::Cancelled;
        done_[slot].store(length_, std::memory_order_relaxed);
        if (finish_)
            finish_(band, index);
        return DrawOutcome::Finished;
    }

private:
    void StopLocked()
    {
        stopped_ = true;
        stopping_.store(true, std::memory_order_relaxed);
        changed_.notify_all();
    }

    void Join()
    {
        Stop();
        for (std::thread& thread : threads_)
            thread.join();
        threads_.clear();
    }

    // A thread takes the highest band nobody draws yet, while it stays within the window
    // below the last band taken. The first draws with the request's rewriting state, every
    // other with one of its own.
    void Work(bool first)
    {
        ViewBand band;
        std::optional<Rewriting> own;
        for (;;) {
            int index = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(
                    lock, [&] { return stopped_ || next_ >= count_ || next_ < taken_ + window_; });
                if (stopped_ || next_ >= count_)
                    return;
                index = next_++;
            }
            try {
                if (!first && !own)
                    own.emplace(job_.axiom, job_.rules, job_.iterations);
                if (DrawBand(band, index, first ? *request_.rewriting : *own, {})
                    == DrawOutcome::Cancelled) {
                    Stop();
                    return;
                }
            } catch (...) {
                const std::lock_guard lock(mutex_);
                if (!failure_)
                    failure_ = std::current_exception();
                StopLocked();
                return;
            }
            const std::lock_guard lock(mutex_);
            ready_[static_cast<std::size_t>(index)] = true;
            changed_.notify_all();
        }
    }

    const FractalJob& job_;
    const ViewRequest& request_;
    Smoothing smoothing_;
    const BandEdges& edges_;
    const BandFinish& finish_;
    int count_;
    std::uint64_t length_;
    std::vector<std::atomic<std::uint64_t>> done_;
    std::atomic<bool> stopping_ { false };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> ready_; // under mutex_, as the members below
    int next_ = 0;
    int taken_ = 0;
    int window_ = 1;
    bool stopped_ = false;
    ViewStatistics statistics_;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

// Whether a row of `width` RGB pixels holds one not of the background colour: a row of one
// colour is the same as itself shifted by a pixel.
bool ShowsInk(const std::uint8_t* rgb, int width, Colour background)
{
    if (rgb[0] != RedOf(background) || rgb[1] != GreenOf(background)
        || rgb[2] != BlueOf(background))
        return true;
    return std::memcmp(rgb, rgb + 3, 3 * static_cast<std::size_t>(width - 1)) != 0;
}

} // namespace

unsigned UsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
    return std::max(1u, std::thread::hardware_concurrency());
}

BandEdges EvenBands(int height, int count)
{
    count = std::max(count, 1);
    BandEdges edges;
    for (int i = 0; i <= count; ++i)
        edges.push_back(static_cast<int>(static_cast<std::int64_t>(height) * i / count));
    return edges;
}

BandEdges BandsOfRows(int height, int rows)
{
    rows = std::max(rows, 1);
    BandEdges edges { 0 };
    for (int top = rows; top < height; top += rows)
        edges.push_back(top);
    edges.push_back(std::max(height, 0));
    return edges;
}

ViewBand::ViewBand() = default;

ViewBand::~ViewBand() = default;

void ViewBand::ArgbRow(int y, std::uint32_t* to) const
{
    for (const auto& tile : tiles_) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(
            tile->Data() + static_cast<std::ptrdiff_t>(y) * tile->Stride());
        to = std::copy_n(from, tile->Width(), to);
    }
}

void ViewBand::RgbRow(int y, std::uint8_t* to) const
{
    for (const auto& tile : tiles_) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(
            tile->Data() + static_cast<std::ptrdiff_t>(y) * tile->Stride());
        for (int x = 0; x < tile->Width(); ++x) {
            const std::uint32_t pixel = from[x];
            *to++ = static_cast<std::uint8_t>(pixel >> 16);
            *to++ = static_cast<std::uint8_t>(pixel >> 8);
            *to++ = static_cast<std::uint8_t>(pixel);
        }
    }
}

void ViewBand::RgbaRow(int y, std::uint8_t* to) const
{
    for (const auto& tile : tiles_) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(
            tile->Data() + static_cast<std::ptrdiff_t>(y) * tile->Stride());
        for (int x = 0; x < tile->Width(); ++x) {
            const std::uint32_t pixel = from[x];
            const std::uint32_t alpha = pixel >> 24;
            for (const int shift : { 16, 8, 0 }) {
                const std::uint32_t premultiplied = std::min((pixel >> shift) & 0xFF, alpha);
                *to++ = static_cast<std::uint8_t>(
                    alpha == 0 ? 0 : (premultiplied * 255 + alpha / 2) / alpha);
            }
            *to++ = static_cast<std::uint8_t>(alpha);
        }
    }
}

DrawOutcome ViewBand::Draw(
    const FractalJob& job, const ViewRequest& request, Smoothing smoothing, int top, int height)
{
    const ExploreView& view = request.view;
    top_ = top;
    if (height <= 0) {
        height_ = 0;
        tiles_.clear();
        return DrawOutcome::Finished;
    }
    if (height != height_ || tiles_.empty()) {
        tiles_.clear();
        height_ = height;
        for (int left = 0; left < view.width; left += kTileWidth) {
            tiles_.push_back(
                std::make_unique<ViewImage>(std::min(kTileWidth, view.width - left), height));
            if (!tiles_.back()->Ok()) {
                tiles_.clear();
                throw BandImageFailure();
            }
        }
    }
    // Each tile is a view of its own at the scale of the whole.
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        ViewRequest part = request;
        part.view.width = tiles_[i]->Width();
        part.view.height = height;
        part.view.origin.x += static_cast<Coordinate>(i) * kTileWidth / view.scale;
        part.view.origin.y += static_cast<Coordinate>(top) / view.scale;
        ViewStatistics tile;
        part.statistics = request.statistics != nullptr ? &tile : nullptr;
        const DrawOutcome outcome = DrawViewImage(*tiles_[i], job, part, smoothing);
        if (request.statistics != nullptr)
            *request.statistics += tile;
        if (outcome == DrawOutcome::Cancelled)
            return DrawOutcome::Cancelled;
    }
    return DrawOutcome::Finished;
}

namespace {

// The bands in order on the threads of `crew`, or on the calling thread alone with
// `rewriting`.
DrawOutcome DrawInOrder(BandCrew& crew, int count, unsigned threads, const Rewriting& rewriting,
    const ProgressCallback& progress, const BandTake& take)
{
    if (threads <= 1 || !crew.Start(threads)) {
        ViewBand band;
        for (int index = 0; index < count; ++index)
            if (crew.DrawBand(band, index, rewriting, progress) == DrawOutcome::Cancelled
                || (take && !take(index)))
                return DrawOutcome::Cancelled;
        return DrawOutcome::Finished;
    }
    for (int index = 0; index < count; ++index) {
        if (!crew.WaitFor(index, progress) || (take && !take(index))) {
            crew.Stop();
            crew.Finish();
            return DrawOutcome::Cancelled;
        }
        crew.Taken(index);
    }
    crew.Finish();
    return DrawOutcome::Finished;
}

} // namespace

DrawOutcome DrawViewBands(const FractalJob& job, const ViewRequest& request, Smoothing smoothing,
    const BandEdges& edges, unsigned threads, const BandFinish& finish, const BandTake& take)
{
    if (request.statistics != nullptr)
        *request.statistics = {};
    if (edges.size() < 2)
        return DrawOutcome::Finished;
    FootprintStore own;
    ViewRequest shared = request;
    if (shared.footprints == nullptr)
        shared.footprints = &own;
    // Every band has the scale of the view: they stamp the same footprints.
    shared.footprints->Prepare(job, request.view);
    std::optional<Rewriting> built;
    if (shared.rewriting == nullptr)
        shared.rewriting = &built.emplace(job.axiom, job.rules, job.iterations);
    // Each thread draws with a rewriting state of its own: no more at once than the memory
    // budget has room for.
    const int count = static_cast<int>(edges.size()) - 1;
    const unsigned atOnce
        = shared.rewriting->DrawingsAtOnce(std::min(threads, static_cast<unsigned>(count)));
    BandCrew crew(job, shared, smoothing, edges, finish);
    const DrawOutcome outcome
        = DrawInOrder(crew, count, atOnce, *shared.rewriting, request.progress, take);
    if (request.statistics != nullptr)
        *request.statistics = crew.Statistics();
    return outcome;
}

int PngBandRows(int width, int height)
{
    const std::int64_t rowBytes = std::int64_t { 4 } * std::max(width, 1);
    const std::int64_t rows
        = rowBytes * std::max(height, 1) <= kPngWholeBytes ? height : kPngBandBytes / rowBytes;
    return static_cast<int>(std::clamp<std::int64_t>(rows, 1, kMaxPictureSide - 1));
}

PictureResult WriteViewPng(std::ostream& out, const FractalJob& job, const ViewRequest& request,
    Smoothing smoothing, unsigned threads, std::string_view chunks)
{
    const ExploreView& view = request.view;
    PictureResult result;
    if (view.width <= 0 || view.height <= 0) {
        result.error = "the PNG encoder failed";
        return result;
    }
    const BandEdges edges = BandsOfRows(view.height, PngBandRows(view.width, view.height));
    const int count = static_cast<int>(edges.size()) - 1;
    // Each band's compressed rows and whether they show ink, from its finish to its take.
    std::vector<PngBand> compressed(static_cast<std::size_t>(count));
    std::vector<char> inked(static_cast<std::size_t>(count), 0);
    const std::optional<Colour> background = request.background.Paint(job.backColour);
    const int channels = background ? 3 : 4;
    PngBandWriter writer(out, view.width, view.height, chunks, channels);
    const BandFinish finish = [&](const ViewBand& band, int index) {
        const auto slot = static_cast<std::size_t>(index);
        const bool last = index + 1 == count;
        const auto row = [&](int y, std::uint8_t* bytes) {
            if (background) {
                band.RgbRow(y, bytes);
                inked[slot] = inked[slot] || ShowsInk(bytes, view.width, *background);
                return;
            }
            band.RgbaRow(y, bytes);
            for (int x = 0; x < view.width && inked[slot] == 0; ++x)
                inked[slot] = bytes[4 * static_cast<std::size_t>(x) + 3] != 0;
        };
        if (!CompressPngBand(view.width, band.Height(), last, row, compressed[slot], channels))
            throw std::bad_alloc();
    };
    const BandTake take = [&](int index) {
        const auto slot = static_cast<std::size_t>(index);
        writer.Write(compressed[slot]);
        compressed[slot] = PngBand {};
        result.ink = result.ink || inked[slot] != 0;
        return out.good();
    };
    try {
        result.outcome = DrawViewBands(job, request, smoothing, edges, threads, finish, take);
    } catch (const BandImageFailure&) {
        result.error = "not enough memory for the picture";
        return result;
    }
    if (result.outcome == DrawOutcome::Finished)
        writer.End();
    if (!out.good()) {
        // The bands were drawn, or would have been: the stream is what failed.
        result.outcome = DrawOutcome::Finished;
        result.error = "the output stream failed";
    }
    return result;
}

} // namespace ramivex
