#pragma once

#include "engine/colour.h"
#include "engine/piece_mask.h"

namespace ramivex {

// Where an explore view hands its lines: device coordinates in pixels as doubles, origin at
// the top left, x to the right, y downwards. Lines come in drawing order; a line that starts
// where the previous one ended continues the same stroke. Lines of one colour that follow
// one another are one shape: where they overlap (a line the path draws again) a pixel is
// covered once, as by the line drawn once; a later colour covers an earlier one where they
// cross. Only lines that may set a pixel of the view are handed over.
class VectorSink {
public:
    virtual ~VectorSink() = default;

    virtual void Line(double x1, double y1, double x2, double y2, Colour colour) = 0;

    // The width in pixels of the lines that follow (with round ends and joins), until it is
    // set again; 1 until it is set. Only views that draw lines at their width set it; a sink
    // that draws every line one pixel wide ignores it, as here.
    virtual void SetLineWidth([[maybe_unused]] double pixels) { }

    // Where a view may put lines shorter than a pixel, and whole small subtrees, as coverage
    // instead of handing them to Line; null (as here) when every line must come to Line, as
    // for vector output. Asked before each use, so that a sink can first finish the lines it
    // holds and drawing order stays; Line comes after pieces only once the sink has put them
    // into the picture.
    virtual PieceMask* Pieces() { return nullptr; }
};

} // namespace ramivex
