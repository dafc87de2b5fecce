#pragma once

#include <QString>

#include <cstdint>

class QLocale;

namespace ramivex {

// The text of the progress dialog: `action` on the first line, then the symbols done of the
// total (with the pass before them when `pass` is not 0), then the elapsed time as m:ss, or
// h:mm:ss from an hour on. Numbers are grouped as `locale` groups them.
QString ProgressText(const QString& action, std::uint64_t done, std::uint64_t total,
    std::uint32_t pass, std::int64_t elapsedMilliseconds, const QLocale& locale);

} // namespace ramivex
