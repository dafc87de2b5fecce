#pragma once

// The footprints of stamped subtrees: their samples; the store that keeps them per scale;
// and how a view makes them.

#include "engine/explore/path_summaries.h"
#include "engine/explore/path_walk.h"
#include "engine/explore/sample_bits.h"
#include "engine/explore_view.h"
#include "engine/internal/generation_map.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ramivex {

// A subtree's samples, with its start at sample (-left, -top) of the footprint.
struct Footprint {
    SampleBits bits;
    int left = 0;
    int top = 0;
};

// The samples of a subtree's lines at one nesting level of "[", counted from its start, that
// no later line of the subtree covers: the footprint of a subtree coloured by depth is one of
// these for each level that shows, their samples apart, so that a later level covers an
// earlier one as the walk would.
struct LevelFootprint {
    std::int32_t level = 0;
    Footprint footprint;
};

// A subtree and the heading it is entered with, as the bits of the heading; and where its
// start lies within a sample, in steps of 1 / kFootprintPhases of a sample across and down
// (phase = across * kFootprintPhases + down), or kAnyPhase for a footprint stamped at the
// sample nearest its start (or the phases below kInsidePhase).
struct FootprintKey {
    unsigned char symbol;
    std::int32_t depth;
    std::uint64_t heading;
    std::uint8_t phase;
    friend bool operator==(const FootprintKey&, const FootprintKey&) = default;
};

inline constexpr int kFootprintPhases = 8;
inline constexpr std::uint8_t kAnyPhase = 0xFF;
// The phase of a footprint to be ored into another's (FootprintSource), less the levels of
// footprints ored into its own.
inline constexpr std::uint8_t kInsidePhase = 0xFE;
// How many levels of footprints a stamped footprint is made of, at most: each places the
// next at the sample nearest to where it lies.
inline constexpr int kInsideLevels = 3;

struct FootprintKeyHash {
    std::size_t operator()(const FootprintKey& key) const
    {
        return static_cast<std::size_t>((key.heading * 0x9E3779B97F4A7C15ull)
            ^ (static_cast<std::uint64_t>(key.depth) << 16
                | static_cast<std::uint64_t>(key.phase) << 8 | key.symbol));
    }
};

// The footprints of one scale.
class FootprintStore::Shelf {
public:
    explicit Shelf(Coordinate shelfScale)
        : scale(shelfScale)
    {
    }

    const Coordinate scale;

    std::size_t Size()
    {
        const std::lock_guard lock(mutex_);
        return entries_.size();
    }

    // The footprint of `key`, made by `make` when it is not held yet (once: a drawing that
    // asks for it meanwhile waits); null when the shelf is full.
    template <class Make> const Footprint* Get(const FootprintKey& key, Make&& make)
    {
        Entry* entry = nullptr;
        {
            const std::lock_guard lock(mutex_);
            auto [found, added] = entries_.try_emplace(key);
            if (added) {
                if (entries_.size() > kMostHeld) {
                    entries_.erase(found);
                    return nullptr;
                }
                found->second = std::make_unique<Entry>();
            }
            entry = found->second.get();
        }
        std::call_once(entry->made, [&] { entry->footprint = make(); });
        return &entry->footprint;
    }

private:
    static constexpr std::size_t kMostHeld = std::size_t { 1 } << 14;

    struct Entry {
        std::once_flag made;
        Footprint footprint;
    };

    std::mutex mutex_;
    std::unordered_map<FootprintKey, std::unique_ptr<Entry>, FootprintKeyHash> entries_;
};

// Where a footprint's walk finds the footprints of the dense subtrees inside it, each made
// of `levels` levels of footprints of its own (0: by walking its lines); null where there is
// none.
class FootprintSource {
public:
    virtual const Footprint* Inside(unsigned char symbol, std::int32_t depth,
        const PathSummaries::Summary& summary, double heading, PathTurtle::SavedStack& saved,
        int levels)
        = 0;

protected:
    ~FootprintSource() = default;
};

// Makes the footprints of the subtrees of the path of `job` at `scale` device pixels per
// step, for a sink that takes pieces.
class FootprintMaker {
public:
    FootprintMaker(
        const GenerationMap& map, PathSummaries& summaries, const FractalJob& job, Coordinate scale)
        : map_(map)
        , summaries_(summaries)
        , job_(job)
        , scale_(scale)
    {
    }

    // The samples of generation `depth` of `symbol` (whose summary is `summary`) entered at
    // `heading`, its pieces down to a quarter of a pixel as the view's, with its start `offset`
    // samples right of and below sample (-left, -top). The walk of the subtree saves its
    // states onto `saved`, the stack of the walk that met it. With `inside` and `levels`
    // above 0, dense subtrees of kSmallestInside pixels or more in it are ored in from their
    // footprints (of levels - 1 levels) at the nearest sample instead of walked.
    Footprint Samples(unsigned char symbol, std::int32_t depth,
        const PathSummaries::Summary& summary, double heading, PathTurtle::SavedStack& saved,
        Vector2 offset = {}, FootprintSource* inside = nullptr, int levels = 0) const;

    static constexpr Coordinate kSmallestInside = 0.5L;

    // Whether a subtree of `summary` holds so many steps that its lines fill its disc many
    // times over, at this scale: only there do pieces go in as coverage, where how single
    // strokes end and join no longer shows.
    bool Dense(const PathSummaries::Summary& summary) const
    {
        const Coordinate radius = summary.radius * scale_;
        return summary.length * scale_ >= kDenseLength * std::max<Coordinate>(radius * radius, 1);
    }

    // The same apart per nesting level of "[" from the subtree's start, each sample at the
    // level of the last line that covers it, from the lowest level; a part drawn as one line
    // goes to the level its lines lie at on average.
    std::vector<LevelFootprint> LevelSamples(unsigned char symbol, std::int32_t depth,
        const PathSummaries::Summary& summary, double heading, PathTurtle::SavedStack& saved) const;

private:
    static constexpr Coordinate kDenseLength = 64;

    const GenerationMap& map_;
    PathSummaries& summaries_;
    const FractalJob& job_;
    Coordinate scale_;
};

} // namespace ramivex
