#include "commands/draw_job.h"

#include "commands/task_failure.h"

#include <exception>

namespace ramivex {

DrawResult DrawJob(DrawingSurface& surface, const FractalJob& job, const ProgressCallback& progress,
    std::uint64_t stopAt)
{
    return DrawJob(surface, job, Rewriting(job), progress, stopAt);
}

DrawResult DrawJob(DrawingSurface& surface, const FractalJob& job, const Rewriting& rewriting,
    const ProgressCallback& progress, std::uint64_t stopAt)
{
    DrawResult result;
    const DrawOutcome outcome = DrawFractal(surface, job, rewriting, [&](std::uint64_t done) {
        result.symbolsDrawn = done;
        return done < stopAt && (!progress || progress(done));
    });
    result.finished = outcome == DrawOutcome::Finished;
    if (result.finished)
        result.symbolsDrawn = rewriting.Length();
    return result;
}

DefinitionError BuildRewriting(const FractalDefinition& definition,
    std::optional<Rewriting>& rewriting, Rewriting::Use use, const std::function<bool()>& goOn)
{
    rewriting.reset();
    DefinitionError fault;
    try {
        const FractalJob job = JobOf(definition);
        rewriting.emplace(job, use, true, goOn);
        if (rewriting->Stopped())
            return {};
        fault = rewriting->Budget();
        if (fault.IsError())
            fault.line = definition.iterationsLine;
    } catch (...) {
        if (!IsOutOfMemory(std::current_exception()))
            throw;
        fault = OutOfMemoryError();
    }
    if (fault.IsError())
        rewriting.reset();
    return fault;
}

DrawingData CheckDraw(const FractalDefinition& definition, std::string_view x0Text,
    std::string_view y0Text, std::string_view displacementText, std::optional<Rewriting>& rewriting)
{
    rewriting.reset();
    DrawingData drawing;
    if (definition.error.IsError()) {
        drawing.error = definition.error;
        return drawing;
    }
    drawing = CheckDrawingData(x0Text, y0Text, displacementText);
    if (drawing.error.IsError())
        return drawing;
    drawing.error = BuildRewriting(definition, rewriting);
    return drawing;
}

bool TaskProgress::Report(std::uint64_t done)
{
    // Only the worker writes, so the load and the stores need not be one atomic step.
    if (done < done_.load(std::memory_order_relaxed))
        pass_.fetch_add(1, std::memory_order_relaxed);
    done_.store(done, std::memory_order_relaxed);
    return !CancelRequested();
}

} // namespace ramivex
