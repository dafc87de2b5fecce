// Draw and Fit where memory runs short: the definition passes the budget, but building its
// rewriting state fails under a limit on the address space.

#include "engine/rewriting.h"
#include "ui/bitmap_view.h"
#include "ui/definition_box.h"
#include "ui/tests/test_registry.h"
#include "ui/tests/window_test_support.h"

#include <QTest>

#include <cstdint>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace ramivex::testing {

namespace {

// Address and thread sanitizers both reserve far more address space than the limits allow.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Limits the address space to `megabytes` more than the process takes, for its lifetime.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::uint64_t megabytes)
    {
        ::getrlimit(RLIMIT_AS, &previous_);
        std::uint64_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const auto bytes = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        const rlimit limit { static_cast<rlim_t>(bytes + (megabytes << 20)), previous_.rlim_max };
        ::setrlimit(RLIMIT_AS, &limit);
    }

    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &previous_); }

    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit previous_ {};
};

// One generation of 64 M turns: 96 MB while its expansion is built.
QStringList HugeExpansion()
{
    QStringList lines { QStringLiteral("origin = (10,300)"), QStringLiteral("displacement = 2"),
        QStringLiteral("axiom = \"+\"") };
    for (int i = 0; i < 26; ++i)
        lines << (i == 0 ? QStringLiteral("rules = {\"+\":\"++\"") : QStringLiteral("\"+\":\"++\""))
                + (i == 25 ? QStringLiteral("}") : QStringLiteral(","));
    lines << QStringLiteral("iterations = 1") << QStringLiteral("angle = 90");
    return lines;
}

} // namespace

class WindowMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void outOfMemoryIsReported_data();
    void outOfMemoryIsReported();
};

void WindowMemoryTest::outOfMemoryIsReported_data()
{
    QTest::addColumn<bool>("fit");
    QTest::newRow("draw") << false;
    QTest::newRow("fit") << true;
}

// One error dialog; the text, the picture and the state stay as they were.
void WindowMemoryTest::outOfMemoryIsReported()
{
    if (kSanitized)
        QSKIP("the sanitizers reserve more address space than any limit allows");
    QFETCH(bool, fit);
    WindowUnderTest test;
    TfRamivex& window = *test.window;
    const QStringList lines = HugeExpansion();
    window.edFractal->SetLines(lines);
    const Bitmap before = window.imDraw->Picture();
    {
        const AddressSpaceLimit limit(48);
        if (fit)
            window.btFitClick();
        else
            window.btDrawClick();
    }
    const std::vector<DialogCall> messages = test.dialogs.MessagesShown();
    QCOMPARE(messages.size(), std::size_t { 1 });
    QCOMPARE(messages[0].caption, QStringLiteral("Invalid fractal data"));
    QCOMPARE(messages[0].text,
        QStringLiteral(
            "Not enough memory: drawing this fractal needs more memory than is available"));
    QCOMPARE(messages[0].type, MessageType::Error);
    QCOMPARE(window.edFractal->Lines(), lines);
    QVERIFY(!window.DrawnPicture());
    QVERIFY(window.imDraw->Picture() == before);
}

} // namespace ramivex::testing

using ramivex::testing::WindowMemoryTest;
RAMIVEX_REGISTER_TEST(WindowMemoryTest);

#include "window_memory_test.moc"
