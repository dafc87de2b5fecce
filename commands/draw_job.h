#pragma once

#include "engine/definition_reader.h"
#include "engine/drawing_data.h"
#include "engine/rewriting.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

namespace ramivex {

// How far a drawing got.
struct DrawResult {
    bool finished = false;
    // The symbols of the final generation walked: all of them when finished, else those
    // walked before the drawing stopped.
    std::uint64_t symbolsDrawn = 0;
};

// Draws a checked definition on `surface`, reporting to `progress`, which may cancel. The
// drawing also stops, as if cancelled, at the first report of at least `stopAt` symbols:
// drawing a job again with the `symbolsDrawn` of a cancelled run as `stopAt` gives the same
// picture, since the reports fall on the same symbols in every run of a job.
DrawResult DrawJob(DrawingSurface& surface, const FractalJob& job,
    const ProgressCallback& progress = {},
    std::uint64_t stopAt = std::numeric_limits<std::uint64_t>::max());

// The same with the rewriting state built for `job`.
DrawResult DrawJob(DrawingSurface& surface, const FractalJob& job, const Rewriting& rewriting,
    const ProgressCallback& progress = {},
    std::uint64_t stopAt = std::numeric_limits<std::uint64_t>::max());

// Builds the rewriting state of a definition read without error into `rewriting`, for `use`,
// and returns what keeps it from being drawn: the rewriting budget's fault, which belongs to
// the iterations line, or memory that ran out while the state was built (of no line).
// `rewriting` holds a state only when there is no fault. Draw, Fit, the drawing that follows
// the typing and the renderer all build their state here.
// With `goOn` the building may be stopped (Rewriting's goOn): a stopped state is kept, with
// no fault, for the caller to see that it Stopped.
DefinitionError BuildRewriting(const FractalDefinition& definition,
    std::optional<Rewriting>& rewriting, Rewriting::Use use = Rewriting::Use::Draw,
    const std::function<bool()>& goOn = {});

// What Draw makes of a read definition and the texts of the three boxes: the first fault,
// or the start point and step length to draw with, and `rewriting` built for the drawing.
// The fault is the reader's; else that of the boxes' ranges (with the box it is about); else
// the rewriting budget's, which belongs to the iterations line, or memory that ran out while
// the rewriting state was built. The boxes' texts are looked at only when the definition is
// valid; `rewriting` holds a state only when there is no fault.
DrawingData CheckDraw(const FractalDefinition& definition, std::string_view x0Text,
    std::string_view y0Text, std::string_view displacementText,
    std::optional<Rewriting>& rewriting);

// What a task running on a worker thread shares with the window waiting for it: the progress
// the worker reports, and the cancel request the window makes. Every member may be called
// from either thread.
class TaskProgress {
public:
    // For the engine's progress callback: records `done` and says whether to go on. A count
    // below the previous one starts a new pass, as when a fit walks the drawing again.
    bool Report(std::uint64_t done);

    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }

    bool CancelRequested() const { return cancelled_.load(std::memory_order_relaxed); }

    std::uint64_t Done() const { return done_.load(std::memory_order_relaxed); }

    // The number of the current pass, from 1.
    std::uint32_t Pass() const { return pass_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> done_ { 0 };
    std::atomic<std::uint32_t> pass_ { 1 };
    std::atomic<bool> cancelled_ { false };
};

} // namespace ramivex
