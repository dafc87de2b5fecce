#pragma once

#include "canvas/view_picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

namespace ramivex {

// The processors this process may run on (a process pinned to one core gets 1), or all the
// machine has where that cannot be told; at least 1. Views and posters are drawn on as many
// threads unless told otherwise.
unsigned UsableCores();

// Where a picture is cut into horizontal bands: band i holds the rows from edges[i] up to
// edges[i + 1], from 0 to the picture's height.
using BandEdges = std::vector<int>;

// `count` bands (at least 1) as nearly of one height as rows allow.
BandEdges EvenBands(int height, int count);

// Bands of `rows` rows from the top, the last one maybe fewer.
BandEdges BandsOfRows(int height, int rows);

// One band of a view, drawn: tiles side by side, each no wider than cairo's images.
class ViewBand {
public:
    ViewBand();
    ~ViewBand();
    ViewBand(const ViewBand&) = delete;
    ViewBand& operator=(const ViewBand&) = delete;

    int Top() const { return top_; }

    int Height() const { return height_; }

    // Row `y` of the band, from 0, as Width() pixels 0xAARRGGBB, or as RGB bytes (red first).
    void ArgbRow(int y, std::uint32_t* to) const;
    void RgbRow(int y, std::uint8_t* to) const;
    // The same as RGBA bytes, alpha last and not premultiplied, for a picture without a
    // background.
    void RgbaRow(int y, std::uint8_t* to) const;

    // Draws rows `top` to `top + height` of `request.view`, the rest of the request as for
    // DrawViewImage (the statistics summed over the tiles), keeping the tiles of the last band
    // where their sizes agree. Throws std::bad_alloc when the band cannot be made.
    DrawOutcome Draw(const FractalJob& job, const ViewRequest& request, Smoothing smoothing,
        int top, int height);

private:
    int top_ = 0;
    int height_ = 0;
    std::vector<std::unique_ptr<ViewImage>> tiles_;
};

// Runs on the thread that drew band `index`, right after; it keeps what it needs of the band
// (rows copied or compressed), which is drawn over next.
using BandFinish = std::function<void(const ViewBand& band, int index)>;
// Runs on the calling thread for each band in order from the top, once its finish has
// returned; false stops the drawing.
using BandTake = std::function<bool(int index)>;

// Draws `request.view` of `job` cut at `edges` on up to `threads` threads (on the calling
// thread alone for 1), the bands sharing `request.footprints` (prepared here) or a store of
// their own, with the request's detail; its statistics are summed over the bands. The first
// thread draws with the request's rewriting state (or one built here), every other with one
// of its own, so no more threads draw at once than Rewriting::DrawingsAtOnce allows. Its
// progress is called on the calling thread only, with the symbols of the bands drawn over
// their count, and may cancel. Each thread draws into one band's pixels, and at most
// threads + 64 bands are between their start and their take, so memory follows the threads
// and not the picture. A line that crosses an edge is drawn in both bands, each keeping its
// own pixels: the picture depends on the edges, never on the threads. Cancelled when the
// progress or `take` returned false. Throws what drawing or `finish` threw (std::bad_alloc
// when a band cannot be made) once every thread has stopped.
DrawOutcome DrawViewBands(const FractalJob& job, const ViewRequest& request, Smoothing smoothing,
    const BandEdges& edges, unsigned threads, const BandFinish& finish, const BandTake& take);

// The rows of WriteViewPng's bands for a picture of width x height pixels: the whole picture
// up to 16 MB of pixels, 2 MB of pixels above; fewer rows than cairo's largest image.
int PngBandRows(int width, int height);

// Writes `request.view` as a PNG image of view.width x view.height pixels to `out`: bands of
// PngBandRows drawn (as DrawViewBands draws them) and compressed on up to `threads` threads
// while the calling thread writes those above, so that a picture of any size up to
// kMaxPictureSide takes a few bands of memory. The bytes are the same for every thread
// count. A request without a background (ViewBackground::Kind::None) gives an RGBA image,
// transparent where nothing is drawn. Errors as for WriteViewPicture: pixels of a band that cannot
// be made give "not enough memory for the picture", memory that runs out otherwise throws
// std::bad_alloc. `chunks` go after the image's header (PngBandWriter).
PictureResult WriteViewPng(std::ostream& out, const FractalJob& job, const ViewRequest& request,
    Smoothing smoothing, unsigned threads, std::string_view chunks = {});

} // namespace ramivex
