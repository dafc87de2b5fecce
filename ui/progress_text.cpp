#include "ui/progress_text.h"

#include <QLocale>

#include <limits>

namespace ramivex {

QString ProgressText(const QString& action, std::uint64_t done, std::uint64_t total,
    std::uint32_t pass, std::int64_t elapsedMilliseconds, const QLocale& locale)
{
    const auto number = [&locale](std::uint64_t value) {
        return locale.toString(static_cast<qulonglong>(value));
    };
    // A total that saturated is not the true number, only more than the largest true one,
    // as the renderer says it too.
    const QString of = total == std::numeric_limits<std::uint64_t>::max()
        ? QStringLiteral("%1 of more than %2 symbols").arg(number(done), number(total - 1))
        : QStringLiteral("%1 of %2 symbols").arg(number(done), number(total));
    const QString symbols
        = pass == 0 ? of : QStringLiteral("Walk %1: %2").arg(locale.toString(pass), of);

    const std::int64_t seconds = elapsedMilliseconds / 1000;
    const std::int64_t hours = seconds / 3600;
    const auto twoDigits
        = [](std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0')); };
    const QString elapsed = hours > 0
        ? QStringLiteral("%1:%2:%3")
              .arg(hours)
              .arg(twoDigits(seconds / 60 % 60), twoDigits(seconds % 60))
        : QStringLiteral("%1:%2").arg(seconds / 60).arg(twoDigits(seconds % 60));
    return action + u'\n' + symbols + QStringLiteral("\nElapsed time: ") + elapsed;
}

} // namespace ramivex
