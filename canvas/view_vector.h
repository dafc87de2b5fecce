#pragma once

#include "canvas/view_picture.h"
#include "codec/pdf_writer.h"

#include <ostream>

namespace ramivex {

// Writes `request.view` of the final generation of `job` as an SVG or PDF document to `out`,
// as the view is walked: nothing of the drawing is held beyond bounded sets of what the
// current colour has drawn, so a view of any number of lines fits in a few megabytes, and a
// stop asked for by `request.progress` ends the writing at once (it is asked every few
// thousand lines too). The document is the view's picture at its level of detail (lines below
// the detail merged, as in the PNG image): the background (the request's; none leaves out
// the rectangle), then per run of one colour one
// path stroked one pixel wide with round ends and bevelled joins, so that lines drawn over
// each other look as one line drawn once and a later colour covers an earlier one. The
// path's points lie on a grid of a tenth of a pixel; a segment already in the path on that
// grid is left out, so is one whose stroke lies wholly inside the strokes written before it
// (on a grid of samples finer than the pixels), and one that continues the last in its
// direction lengthens it.
//
// An SVG document is `view.width` x `view.height` pixels (unitless, with a viewBox of that
// size: the size the designed picture's SVG has); an aliased view asks viewers for crisp
// edges. A path of more than 4 MB of text goes on in another element, as XML readers refuse
// longer attributes. A PDF document has the page `info` asks for (PdfWriter) and names its
// title and creator. Throws std::bad_alloc where memory runs out.
//
// The rest of the request as for DrawView (a vector document takes no footprints); the
// result's ink tells whether a line came within the view.
PictureResult WriteViewDocument(std::ostream& out, PictureFormat format, const FractalJob& job,
    const ViewRequest& request, Smoothing smoothing, const PdfDocumentInfo& info);

} // namespace ramivex
