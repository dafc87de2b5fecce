#include "canvas/view_vector.h"

#include "codec/line_clip.h"
#include "codec/picture_source.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ramivex {

namespace {

// Points on the grid of a tenth of a pixel.
constexpr double kGrid = 10;

struct GridPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

// The segments of one colour run, each with its ends in a fixed order, as far as a bounded
// table holds them: when it is full it forgets them all and starts again, so that a repeat
// may then be written twice but memory stays within kMaxSlots slots.
class SegmentSet {
public:
    // False when the segment was already in the set.
    bool Insert(GridPoint a, GridPoint b)
    {
        if (b.x < a.x || (b.x == a.x && b.y < a.y))
            std::swap(a, b);
        if (2 * (used_ + 1) > slots_.size())
            Grow();
        const Key key { a.x, a.y, b.x, b.y };
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = Hash(key) & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.generation != generation_) {
                slot.key = key;
                slot.generation = generation_;
                ++used_;
                return true;
            }
            if (slot.key == key)
                return false;
        }
    }

    void Clear()
    {
        used_ = 0;
        if (++generation_ == 0) {
            std::fill(slots_.begin(), slots_.end(), Slot {});
            generation_ = 1;
        }
    }

private:
    // 20 bytes a slot: 10 MB at most.
    static constexpr std::size_t kMaxSlots = std::size_t { 1 } << 19;
    static constexpr std::size_t kFirstSlots = std::size_t { 1 } << 12;

    struct Key {
        std::int32_t v[4];
        friend bool operator==(const Key&, const Key&) = default;
    };

    struct Slot {
        Key key {};
        std::uint32_t generation = 0; // the slot is in use when it is the set's
    };

    static std::size_t Hash(const Key& key)
    {
        std::uint64_t h = 0x9E3779B97F4A7C15u;
        for (const std::int32_t value : key.v) {
            h ^= static_cast<std::uint32_t>(value);
            h *= 0xBF58476D1CE4E5B9u;
            h ^= h >> 31;
        }
        return static_cast<std::size_t>(h);
    }

    void Grow()
    {
        if (slots_.size() >= kMaxSlots) {
            Clear();
            return;
        }
        std::vector<Slot> old(std::max(kFirstSlots, slots_.size() * 2));
        old.swap(slots_);
        const std::uint32_t was = generation_;
        generation_ = 1;
        used_ = 0;
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.generation != was)
                continue;
            std::size_t at = Hash(slot.key) & mask;
            while (slots_[at].generation == generation_)
                at = (at + 1) & mask;
            slots_[at] = Slot { slot.key, generation_ };
            ++used_;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::uint32_t generation_ = 1;
};

// Where the open path's ink already lies, on a grid of samples finer than the pixels, so that
// a segment wholly inside it can be left out: the path looks the same without it. A sample
// is marked only where the cell around it lies wholly inside a segment's stroke, and a
// segment counts as covered only where every sample whose cell meets its stroke is marked,
// so a segment left out lies inside the strokes already written. Samples outside the view
// count as covered. The grid is as fine as a bounded number of samples allows (8, 4 or 2 a
// pixel, 2^28 samples at most, in tiles made where ink falls); a view too large for 2 a
// pixel goes without. Forgotten at once by Clear, for the next colour run.
class CoverageMask {
public:
    CoverageMask(int width, int height)
    {
        for (const int perPixel : { 8, 4, 2 }) {
            const auto samples = static_cast<std::uint64_t>(width)
                * static_cast<std::uint64_t>(height)
                * static_cast<std::uint64_t>(perPixel * perPixel);
            if (samples <= kMaxSamples) {
                perPixel_ = perPixel;
                break;
            }
        }
        if (perPixel_ == 0)
            return;
        columns_ = width * perPixel_;
        rows_ = height * perPixel_;
        tilesAcross_ = (columns_ + kTileSide - 1) / kTileSide;
        const int tilesDown = (rows_ + kTileSide - 1) / kTileSide;
        tiles_.resize(static_cast<std::size_t>(tilesAcross_) * static_cast<std::size_t>(tilesDown));
        const double halfCell = std::sqrt(0.5) / perPixel_;
        markRadius_ = 0.5 - halfCell;
        testRadius_ = 0.5 + halfCell;
    }

    bool Active() const { return perPixel_ != 0; }

    // Whether the stroke of the segment from `a` to `b` (in pixels) lies inside marked cells.
    bool Covered(double ax, double ay, double bx, double by)
    {
        // Where the ink is dense the whole box around the stroke is marked: a quick yes.
        if (BoxCovered(ax, ay, bx, by))
            return true;
        bool covered = true;
        Rows(ax, ay, bx, by, testRadius_, [&](int row, int first, int last) {
            for (int column = first; column <= last;) {
                const int end = std::min(last, (column / kTileSide + 1) * kTileSide - 1);
                const Tile* tile = Find(row, column);
                if (tile == nullptr
                    || (tile->bits[row % kTileSide] & Bits(column, end)) != Bits(column, end)) {
                    covered = false;
                    return false;
                }
                column = end + 1;
            }
            return true;
        });
        return covered;
    }

    // Whether every sample of the view within the test radius of the box around the segment
    // is marked.
    bool BoxCovered(double ax, double ay, double bx, double by) const
    {
        const double s = perPixel_;
        const int top
            = std::max(0, static_cast<int>(std::ceil((std::min(ay, by) - testRadius_) * s - 0.5)));
        const int bottom = std::min(
            rows_ - 1, static_cast<int>(std::floor((std::max(ay, by) + testRadius_) * s - 0.5)));
        const int first
            = std::max(0, static_cast<int>(std::ceil((std::min(ax, bx) - testRadius_) * s - 0.5)));
        const int last = std::min(
            columns_ - 1, static_cast<int>(std::floor((std::max(ax, bx) + testRadius_) * s - 0.5)));
        for (int row = top; row <= bottom; ++row)
            for (int column = first; column <= last;) {
                const int end = std::min(last, (column / kTileSide + 1) * kTileSide - 1);
                const Tile* tile = Find(row, column);
                if (tile == nullptr
                    || (tile->bits[row % kTileSide] & Bits(column, end)) != Bits(column, end))
                    return false;
                column = end + 1;
            }
        return true;
    }

    // Marks the cells that lie inside the segment's stroke.
    void Mark(double ax, double ay, double bx, double by)
    {
        Rows(ax, ay, bx, by, markRadius_, [&](int row, int first, int last) {
            for (int column = first; column <= last;) {
                const int end = std::min(last, (column / kTileSide + 1) * kTileSide - 1);
                Make(row, column).bits[row % kTileSide] |= Bits(column, end);
                column = end + 1;
            }
            return true;
        });
    }

    void Clear()
    {
        if (++generation_ == 0) {
            for (auto& tile : tiles_)
                tile.reset();
            generation_ = 1;
        }
    }

private:
    static constexpr std::uint64_t kMaxSamples = std::uint64_t { 1 } << 28;
    static constexpr int kTileSide = 64;

    struct Tile {
        std::uint32_t generation = 0;
        std::uint64_t bits[kTileSide] = {};
    };

    static std::uint64_t Bits(int first, int last)
    {
        const int low = first % kTileSide;
        const int count = last - first + 1;
        return (count == 64 ? ~std::uint64_t { 0 } : ((std::uint64_t { 1 } << count) - 1)) << low;
    }

    const Tile* Find(int row, int column) const
    {
        const Tile* tile = tiles_[TileIndex(row, column)].get();
        return tile != nullptr && tile->generation == generation_ ? tile : nullptr;
    }

    Tile& Make(int row, int column)
    {
        auto& tile = tiles_[TileIndex(row, column)];
        if (tile == nullptr)
            tile = std::make_unique<Tile>();
        if (tile->generation != generation_) {
            std::fill(std::begin(tile->bits), std::end(tile->bits), 0);
            tile->generation = generation_;
        }
        return *tile;
    }

    std::size_t TileIndex(int row, int column) const
    {
        return static_cast<std::size_t>(row / kTileSide) * static_cast<std::size_t>(tilesAcross_)
            + static_cast<std::size_t>(column / kTileSide);
    }

    // Calls `span(row, first, last)` for each row of samples inside the view with the samples
    // whose centres lie within `radius` of the segment, until it returns false. A row's
    // samples form one run, as the set of points within the radius is convex.
    template <typename Span>
    void Rows(double ax, double ay, double bx, double by, double radius, const Span& span) const
    {
        const double s = perPixel_;
        const double dx = bx - ax;
        const double dy = by - ay;
        const double length = std::hypot(dx, dy);
        const int top
            = std::max(0, static_cast<int>(std::ceil((std::min(ay, by) - radius) * s - 0.5)));
        const int bottom = std::min(
            rows_ - 1, static_cast<int>(std::floor((std::max(ay, by) + radius) * s - 0.5)));
        for (int row = top; row <= bottom; ++row) {
            const double y = (row + 0.5) / s;
            double low = std::numeric_limits<double>::infinity();
            double high = -low;
            const auto disc = [&](double cx, double cy) {
                const double h = radius * radius - (y - cy) * (y - cy);
                if (h < 0)
                    return;
                const double w = std::sqrt(h);
                low = std::min(low, cx - w);
                high = std::max(high, cx + w);
            };
            disc(ax, ay);
            disc(bx, by);
            if (length > 0) {
                // The band between the ends: a x + b >= 0 for each of its four sides.
                double from = -std::numeric_limits<double>::infinity();
                double to = -from;
                bool empty = false;
                const auto side = [&](double a, double b) {
                    if (a == 0) {
                        empty = empty || b < 0;
                        return;
                    }
                    const double x = -b / a;
                    if (a > 0)
                        from = std::max(from, x);
                    else
                        to = std::min(to, x);
                };
                side(dx, -dx * ax + dy * (y - ay)); // past the start
                side(-dx, dx * bx - dy * (y - by)); // before the end
                // The distance from the line, cross(d, X - A) / |d|, is
                // (dx (y - ay) + dy ax - dy x) / |d|: within the radius on either side.
                const double k = dy * ax + dx * (y - ay);
                side(dy, radius * length - k);
                side(-dy, radius * length + k);
                if (!empty && from <= to) {
                    low = std::min(low, from);
                    high = std::max(high, to);
                }
            }
            if (!(low <= high))
                continue;
            const int first
                = std::max(0, static_cast<int>(std::ceil(std::max(low * s - 0.5, -1.0))));
            const int last = std::min(columns_ - 1,
                static_cast<int>(std::floor(std::min(high * s - 0.5, double(columns_)))));
            if (first <= last && !span(row, first, last))
                return;
        }
    }

    int perPixel_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    int tilesAcross_ = 0;
    double markRadius_ = 0;
    double testRadius_ = 0;
    std::vector<std::unique_ptr<Tile>> tiles_;
    std::uint32_t generation_ = 1;
};

// Where the paths go: one document format.
class PathOutput {
public:
    virtual ~PathOutput() = default;
    // A path of lines `tenths` / 10 pixels wide.
    virtual void BeginPath(Colour colour, std::int64_t tenths) = 0;
    virtual void MoveTo(GridPoint point) = 0;
    virtual void LineTo(GridPoint point) = 0;
    virtual void EndPath() = 0;
    virtual void Finish() = 0;
};

// Writes `tenths` / 10 with at most one decimal and no leading zero: "12", "2.5", ".5",
// "-.5".
void AppendTenths(std::string& text, std::int64_t tenths)
{
    std::uint64_t magnitude
        = tenths < 0 ? 0 - static_cast<std::uint64_t>(tenths) : static_cast<std::uint64_t>(tenths);
    if (tenths < 0)
        text += '-';
    char buffer[24];
    if (magnitude >= 10 || magnitude == 0) {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude / 10).ptr;
        text.append(buffer, end);
    }
    if (magnitude % 10 != 0) {
        text += '.';
        text += static_cast<char>('0' + magnitude % 10);
    }
}

std::string SvgColour(Colour colour)
{
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text = "#";
    for (const std::uint8_t channel : { RedOf(colour), GreenOf(colour), BlueOf(colour) }) {
        text += digits[channel >> 4];
        text += digits[channel & 0x0F];
    }
    return text;
}

// An SVG document: each path's points relative to the one before, in "m" commands followed
// by the pairs of their lines.
class SvgPaths final : public PathOutput {
public:
    SvgPaths(std::ostream& out, const ExploreView& view, std::optional<Colour> background,
        Smoothing smoothing, const std::string& metadata)
        : out_(out)
    {
        const std::string width = std::to_string(view.width);
        const std::string height = std::to_string(view.height);
        text_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
            + width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + ' ' + height + "\">\n"
            + metadata
            + (background ? "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\""
                        + SvgColour(*background) + "\"/>\n"
                          : std::string())
            + "<g fill=\"none\" stroke-width=\"1\" stroke-linecap=\"round\" "
              "stroke-linejoin=\"bevel\""
            + (smoothing == Smoothing::Aliased ? " shape-rendering=\"crispEdges\"" : "") + ">\n";
        Flush();
    }

    void BeginPath(Colour colour, std::int64_t tenths) override
    {
        colour_ = colour;
        tenths_ = tenths;
        OpenPath();
    }

    void MoveTo(GridPoint point) override
    {
        if (pathBytes_ >= kMaxPathBytes) {
            ClosePath();
            OpenPath();
        }
        text_ += 'm';
        Pair(point);
    }

    void LineTo(GridPoint point) override
    {
        if (pathBytes_ >= kMaxPathBytes) {
            // The path goes on in the next element, from the same point.
            const GridPoint from = last_;
            ClosePath();
            OpenPath();
            text_ += 'm';
            Pair(from);
        }
        // The pairs after an "m" are its lines; a minus sign separates them by itself.
        if (point.x >= last_.x)
            text_ += ' ';
        Pair(point);
    }

    void EndPath() override { ClosePath(); }

    void Finish() override
    {
        text_ += "</g>\n</svg>\n";
        Flush();
        out_.flush();
    }

private:
    static constexpr std::size_t kPieceBytes = 64 * 1024;
    // XML readers refuse longer attributes (libxml2 those over 10 MB): a colour run's path
    // that grows longer goes on in another element. Where the two overlap, their edges are
    // then composited twice.
    static constexpr std::size_t kMaxPathBytes = 4 << 20;

    void OpenPath()
    {
        text_ += "<path stroke=\"" + SvgColour(colour_);
        if (tenths_ != 10) {
            text_ += "\" stroke-width=\"";
            AppendTenths(text_, tenths_);
        }
        text_ += "\" d=\"";
        // A path's first "m" is absolute.
        last_ = {};
        pathBytes_ = 0;
    }

    void ClosePath()
    {
        text_ += "\"/>\n";
        if (text_.size() >= kPieceBytes)
            Flush();
    }

    void Pair(GridPoint point)
    {
        const std::size_t before = text_.size();
        const std::int64_t dx = std::int64_t { point.x } - last_.x;
        const std::int64_t dy = std::int64_t { point.y } - last_.y;
        AppendTenths(text_, dx);
        // A minus sign separates numbers by itself.
        if (dy >= 0)
            text_ += ' ';
        AppendTenths(text_, dy);
        last_ = point;
        pathBytes_ += text_.size() - before;
        if (text_.size() >= kPieceBytes)
            Flush();
    }

    void Flush()
    {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

    std::ostream& out_;
    std::string text_;
    Colour colour_ = 0;
    std::int64_t tenths_ = 10; // the width of the path's lines
    GridPoint last_;
    std::size_t pathBytes_ = 0;
};

// A PDF document of the view's size in pixels (or on paper), its content deflated as it comes.
class PdfPaths final : public PathOutput {
public:
    PdfPaths(std::ostream& out, const ExploreView& view, std::optional<Colour> background,
        const PdfDocumentInfo& info)
        : pdf_(out, view.width, view.height, info)
    {
        if (background) {
            pdf_.FillColour(*background);
            pdf_.Number(0);
            pdf_.Number(0);
            pdf_.Number(std::int64_t { view.width } * 10);
            pdf_.Number(std::int64_t { view.height } * 10);
            pdf_.Content("re f\n");
        }
        pdf_.Content("1 w 1 J 2 j\n");
    }

    void BeginPath(Colour colour, std::int64_t tenths) override
    {
        pdf_.StrokeColour(colour);
        if (tenths != tenths_) {
            pdf_.Number(tenths);
            pdf_.Content("w\n");
            tenths_ = tenths;
        }
    }

    void MoveTo(GridPoint point) override
    {
        pdf_.Number(point.x);
        pdf_.Number(point.y);
        pdf_.Content("m\n");
    }

    void LineTo(GridPoint point) override
    {
        pdf_.Number(point.x);
        pdf_.Number(point.y);
        pdf_.Content("l\n");
    }

    void EndPath() override { pdf_.Content("S\n"); }

    void Finish() override { pdf_.Finish(); }

private:
    PdfWriter pdf_;
    std::int64_t tenths_ = 10; // the line width set
};

// The view's lines as paths: clipped to the view and a margin, put on the grid, repeats left
// out, continuations in one direction merged; a path per colour run.
class VectorLines final : public VectorSink {
public:
    VectorLines(PathOutput& output, const ExploreView& view, std::function<bool()> keepGoing)
        : output_(output)
        , width_(view.width)
        , height_(view.height)
        , right_(view.width + kMargin)
        , bottom_(view.height + kMargin)
        , keepGoing_(std::move(keepGoing))
        , ink_(view.width, view.height)
    {
    }

    void SetLineWidth(double pixels) override
    {
        const std::int64_t tenths = std::max<std::int64_t>(std::llround(pixels * 10), 1);
        if (tenths == tenths_)
            return;
        EndPath();
        tenths_ = tenths;
        margin_ = std::max(kMargin, static_cast<double>(tenths) / 20 + 1);
        right_ = width_ + margin_;
        bottom_ = height_ + margin_;
    }

    void Line(double x1, double y1, double x2, double y2, Colour colour) override
    {
        if (stopped_)
            return;
        // Lines can come faster than the walk reports its progress: a stop is looked for
        // every few thousand of them too.
        if (++sinceLook_ == kLinesPerLook) {
            sinceLook_ = 0;
            if (!keepGoing_()) {
                stopped_ = true;
                return;
            }
        }
        if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)
            || !Clip(x1, y1, x2, y2))
            return;
        const GridPoint a = OnGrid(x1, y1);
        const GridPoint b = OnGrid(x2, y2);
        if (!pathOpen_ || colour != colour_) {
            EndPath();
            output_.BeginPath(colour, tenths_);
            pathOpen_ = true;
            colour_ = colour;
        }
        const bool continues = penDown_ && a == end_;
        // A dot where the path already is adds nothing.
        if (a == b && continues)
            return;
        if (!segments_.Insert(a, b))
            return;
        // The ink mask knows lines one pixel wide.
        if (ink_.Active() && tenths_ == 10) {
            const double ax = a.x / kGrid;
            const double ay = a.y / kGrid;
            const double bx = b.x / kGrid;
            const double by = b.y / kGrid;
            if (ink_.Covered(ax, ay, bx, by))
                return;
            ink_.Mark(ax, ay, bx, by);
        }
        const std::int64_t dx = std::int64_t { b.x } - a.x;
        const std::int64_t dy = std::int64_t { b.y } - a.y;
        if (continues) {
            if (dx * stepY_ - dy * stepX_ == 0 && dx * stepX_ + dy * stepY_ > 0) {
                end_ = b;
                return;
            }
            output_.LineTo(end_);
        } else {
            if (penDown_)
                output_.LineTo(end_);
            output_.MoveTo(a);
            penDown_ = true;
        }
        end_ = b;
        stepX_ = dx;
        stepY_ = dy;
    }

    void Finish()
    {
        EndPath();
        output_.Finish();
    }

    bool Stopped() const { return stopped_; }

private:
    static constexpr double kMargin = 2; // more than a thin line's half width
    static constexpr unsigned kLinesPerLook = 4096;

    void EndPath()
    {
        if (!pathOpen_)
            return;
        if (penDown_)
            output_.LineTo(end_);
        output_.EndPath();
        segments_.Clear();
        ink_.Clear();
        pathOpen_ = false;
        penDown_ = false;
    }

    static GridPoint OnGrid(double x, double y)
    {
        return { static_cast<std::int32_t>(std::lround(x * kGrid)),
            static_cast<std::int32_t>(std::lround(y * kGrid)) };
    }

    // Cuts the line to the view and its margin; false when nothing of it is there.
    bool Clip(double& x1, double& y1, double& x2, double& y2) const
    {
        const double dx = x2 - x1;
        const double dy = y2 - y1;
        const std::optional<LineSpan> span
            = ClipLine(x1, y1, dx, dy, -margin_, -margin_, right_, bottom_);
        if (!span)
            return false;
        const auto [low, high] = *span;
        if (high < 1) {
            x2 = x1 + high * dx;
            y2 = y1 + high * dy;
        }
        if (low > 0) {
            x1 += low * dx;
            y1 += low * dy;
        }
        return true;
    }

    PathOutput& output_;
    double width_;
    double height_;
    double margin_ = kMargin;
    double right_;
    double bottom_;
    std::int64_t tenths_ = 10; // the width of the lines, in tenths of a pixel
    std::function<bool()> keepGoing_;
    SegmentSet segments_;
    CoverageMask ink_;
    unsigned sinceLook_ = 0;
    bool stopped_ = false;
    bool pathOpen_ = false;
    Colour colour_ = 0;
    // The open path has a current point: its last line ends at `end_` and is not written
    // yet, as the next line may lengthen it along (stepX_, stepY_).
    bool penDown_ = false;
    GridPoint end_;
    std::int64_t stepX_ = 0;
    std::int64_t stepY_ = 0;
};

} // namespace

PictureResult WriteViewDocument(std::ostream& out, PictureFormat format, const FractalJob& job,
    const ViewRequest& request, Smoothing smoothing, const PdfDocumentInfo& info)
{
    const ExploreView& view = request.view;
    const ProgressCallback& progress = request.progress;
    std::uint64_t done = 0;
    bool stopped = false;
    const ProgressCallback report = [&](std::uint64_t count) {
        done = count;
        if (!stopped && (!out.good() || (progress && !progress(count))))
            stopped = true;
        return !stopped;
    };
    std::unique_ptr<PathOutput> output;
    if (format == PictureFormat::Svg)
        output = std::make_unique<SvgPaths>(out, view, request.background.Paint(job.backColour),
            smoothing, SvgSourceMetadata(info));
    else
        output
            = std::make_unique<PdfPaths>(out, view, request.background.Paint(job.backColour), info);
    VectorLines lines(*output, view, [&] { return report(done); });
    ViewStatistics statistics;
    ViewRequest walk = request;
    walk.progress = report;
    walk.statistics = &statistics;
    walk.footprints = nullptr;
    PictureResult result;
    result.outcome = request.rewriting != nullptr ? DrawView(lines, job, *request.rewriting, walk)
                                                  : DrawView(lines, job, walk);
    if (request.statistics != nullptr)
        *request.statistics = statistics;
    result.ink = statistics.linesDrawn + statistics.subtreesStamped > 0;
    if (lines.Stopped())
        result.outcome = DrawOutcome::Cancelled;
    if (result.outcome == DrawOutcome::Finished) {
        lines.Finish();
        // A stop asked for while the document was closed counts as well.
        if (!report(done))
            result.outcome = DrawOutcome::Cancelled;
    }
    // A failed write stopped the drawing: it is an error, not a cancel.
    if (!out.good()) {
        result.outcome = DrawOutcome::Finished;
        result.error = "the output stream failed";
    }
    return result;
}

} // namespace ramivex
