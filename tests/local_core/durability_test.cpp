// A sale whose save returned must survive the process being killed at any moment. The test
// program starts itself as a writer child, reads the ids the child reports after each
// returned saveSale, kills it (SIGKILL on Unix, TerminateProcess on Windows) in the middle of
// the stream and checks the file.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

#include "store_fixture.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"

using namespace storetest;
using local_core::LocalDb;

namespace {

const char kDbVariable[] = "VEXLO_DURABILITY_DB";

TEST(SaleDurabilityChild, Writer)
{
    const QString file = qEnvironmentVariable(kDbVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the child of SaleDurability.KilledWriterLosesNoReturnedSale";
    base::SystemClock clock;
    base::SecureRandom random;
    auto db = LocalDb::open(file, clock, random);
    for (int i = 0;; ++i) {
        const QString id = QStringLiteral("k%1").arg(i, 6, 10, QLatin1Char('0'));
        db->orders().saveSale(sale(id, 1735689600000 + i));
        std::printf("%s\n", qPrintable(id));
        std::fflush(stdout);
    }
}

class SaleDurability : public StoreTest
{ };

TEST_F(SaleDurability, KilledWriterLosesNoReturnedSale)
{
    db.reset();
    const QString file = path(q("vexlo_pos.db"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDbVariable), file);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
            {q("--gtest_filter=SaleDurabilityChild.Writer")});
    ASSERT_TRUE(child.waitForStarted());

    const QRegularExpression idLine(q("^k\\d{6}$"));
    QByteArray out;
    QStringList returned;
    auto collect = [&] {
        out += child.readAllStandardOutput();
        const qsizetype end = out.lastIndexOf('\n'); // a line without its newline was not finished
        if (end < 0)
            return;
        for (const QByteArray &line : out.left(end).split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (idLine.match(text).hasMatch())
                returned << text;
        }
        out.remove(0, end + 1);
    };
    QElapsedTimer waited;
    waited.start();
    while (returned.size() < 120 && waited.elapsed() < 60000
            && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        collect();
    }
    ASSERT_GE(returned.size(), 120) << child.readAllStandardError().toStdString();
    child.kill(); // mid-stream: the child keeps saving until it dies
    child.waitForFinished();
    collect();

    reopen();
    for (const QString &id : returned) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(db->orders().orderExists(q("s1"), id));
        EXPECT_TRUE(db->outbox().hasPendingOrderJob(id));
    }
    // Nothing half-written: every stored order has its three lines and its job, and no line
    // or job stands without its order.
    EXPECT_EQ(count("SELECT COUNT(*) FROM orders o WHERE (SELECT COUNT(*) FROM order_items i"
                    " WHERE i.order_id = o.id) != 3"),
            0);
    EXPECT_EQ(
            count("SELECT COUNT(*) FROM order_items WHERE order_id NOT IN (SELECT id FROM orders)"),
            0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), count("SELECT COUNT(*) FROM orders"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE ref_id NOT IN (SELECT id FROM orders)"), 0);
    EXPECT_GE(count("SELECT COUNT(*) FROM orders"), returned.size());
    EXPECT_EQ(scalar("PRAGMA integrity_check"), q("ok"));
}

} // namespace
