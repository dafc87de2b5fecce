#pragma once

#include "engine/drawing_area.h"
#include "engine/drawing_surface.h"

#include <vector>

namespace ramivex::testing {

// A surface that draws nothing and remembers every line and move, with the pen colour each
// line was drawn in.
class RecordingSurface final : public DrawingSurface {
public:
    struct Stroke {
        bool drawn; // a line; false for a move
        Point from; // the pen position before
        Point to;
        Colour colour;
        friend bool operator==(const Stroke&, const Stroke&) = default;
    };

    RecordingSurface(int width = kDrawingWidth, int height = kDrawingHeight)
        : width_(width)
        , height_(height)
    {
    }

    int Width() const override { return width_; }

    int Height() const override { return height_; }

    void SetPenWidth(int width) override { penWidth = width; }

    void SetPenColour(Colour colour) override { penColour = colour; }

    void SetBrushColour(Colour colour) override { brushColour = colour; }

    void Rectangle(int, int, int, int) override { ++rectangles; }

    void Line(Point from, Point to) override
    {
        strokes.push_back({ true, from, to, penColour });
        pen = to;
    }

    void MoveTo(Point to) override
    {
        strokes.push_back({ false, pen, to, penColour });
        pen = to;
    }

    bool WantsMoves() const override { return wantsMoves; }

    std::vector<Stroke> strokes;
    bool wantsMoves = true;
    Point pen;
    int penWidth = 0;
    Colour penColour = 0;
    Colour brushColour = 0;
    int rectangles = 0;

private:
    int width_;
    int height_;
};

} // namespace ramivex::testing
