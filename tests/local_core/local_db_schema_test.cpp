#include "local_core/store/documents_store.h"
#include "local_core/store_open_error.h"

#include <QFile>

#include "local_core/store/catalogue_store.h"
#include "local_core/store/orders_store.h"
#include "store_fixture.h"

using namespace storetest;
using local_core::LocalDb;
using local_core::StoreOpenError;

namespace {

class SchemaTest : public StoreTest
{
protected:
    QStringList names(const char *type)
    {
        base::Statement st(db->database().handle(),
                "SELECT name, type FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY "
                "name");
        QStringList out;
        while (st.step()) {
            if (st.text(1) == QLatin1String(type))
                out << st.text(0);
        }
        return out;
    }

    QString plan(const char *sql)
    {
        const std::string explain = std::string("EXPLAIN QUERY PLAN ") + sql;
        base::Statement st(db->database().handle(), explain.c_str());
        QStringList out;
        while (st.step())
            out << st.text(3);
        return out.join(QLatin1Char('\n'));
    }
};

TEST_F(SchemaTest, NewFileHasTenTablesSeventeenIndexesAndVersion10)
{
    EXPECT_EQ(names("table"),
            (QStringList{q("docs"), q("meta"), q("order_items"), q("order_queue_hours"), q("orders"),
                    q("orphan_stock"),
                    q("outbox"), q("products"), q("pull_quarantine"), q("store_counts")}));
    EXPECT_EQ(names("index"),
            (QStringList{q("ix_docs_agri_sessions_status"), q("ix_docs_col"),
                    q("ix_docs_stock_moves_date"), q("ix_docs_tickets_issuedMs"),
                    q("ix_docs_tickets_open_parking"), q("ix_docs_tickets_usedMs"),
                    q("ix_items_product"), q("ix_orders_day_queue"),
                    q("ix_orders_queue_unhourly"), q("ix_orders_shift"),
                    q("ix_orders_shop_date"), q("ix_orders_status"), q("ix_orders_unsynced"),
                    q("ix_products_cat"), q("ix_products_shop"), q("ux_outbox_op_ref"),
                    q("ux_products_barcode")}));
    EXPECT_EQ(db->getMeta(q("schema_version")), q("10"));
    EXPECT_EQ(scalar("PRAGMA journal_mode"), q("wal"));
    EXPECT_EQ(scalar("PRAGMA synchronous"), q("2")); // FULL
    EXPECT_EQ(scalar("PRAGMA foreign_keys"), q("1"));
    EXPECT_EQ(db->productsRevision(), 0);
}

TEST_F(SchemaTest, Version2FileUpgradesInPlaceKeepingRows)
{
    db.reset();
    const QString file = path(q("v2.db"));
    {
        base::Database old(file);
        old.exec(
                "CREATE TABLE orders (id TEXT PRIMARY KEY, shop_id TEXT NOT NULL, queue_no INTEGER,"
                " date_ms INTEGER NOT NULL, final_amount REAL NOT NULL DEFAULT 0, cost REAL NOT "
                "NULL"
                " DEFAULT 0, payment_method TEXT, status TEXT NOT NULL DEFAULT 'pending', "
                "order_type"
                " TEXT, shift_id TEXT, raw_json TEXT NOT NULL DEFAULT '{}', synced INTEGER NOT NULL"
                " DEFAULT 0, created_ms INTEGER NOT NULL);"
                "CREATE TABLE meta (k TEXT PRIMARY KEY, v TEXT NOT NULL);"
                "CREATE TABLE products (id TEXT NOT NULL, shop_id TEXT NOT NULL, name TEXT NOT "
                "NULL,"
                " category TEXT NOT NULL DEFAULT '', price_m REAL NOT NULL DEFAULT 0, cost REAL "
                "NOT NULL"
                " DEFAULT 0, stock INTEGER NOT NULL DEFAULT 0, low_stock INTEGER NOT NULL DEFAULT "
                "0,"
                " track_stock INTEGER NOT NULL DEFAULT 0, is_available INTEGER NOT NULL DEFAULT 1,"
                " is_ingredient INTEGER NOT NULL DEFAULT 0, barcode TEXT NOT NULL DEFAULT '',"
                " sort_order INTEGER NOT NULL DEFAULT 0, raw_json TEXT NOT NULL DEFAULT '{}',"
                " updated_ms INTEGER NOT NULL, PRIMARY KEY (shop_id, id));"
                "INSERT INTO orders (id, shop_id, date_ms, raw_json, created_ms) VALUES ('o1', "
                "'s1', 5, '{\"a\":1}', 5);"
                "INSERT INTO products (id, shop_id, name, stock, updated_ms) VALUES ('p1', 's1', "
                "'Tea', 7, 1);"
                "INSERT INTO meta VALUES ('schema_version', '2'), ('device_id', 'keepme');");
    }
    db = LocalDb::open(file, clock, random);
    EXPECT_TRUE(names("table").contains(q("docs")));
    EXPECT_TRUE(names("table").contains(q("orphan_stock")));
    EXPECT_TRUE(names("index").contains(q("ix_docs_col")));
    EXPECT_EQ(db->getMeta(q("schema_version")), q("10"));
    EXPECT_EQ(db->deviceId(), q("keepme"));
    EXPECT_EQ((*db->orders().orderById(q("o1")))["raw_json"], "{\"a\":1}");
    EXPECT_EQ((*db->catalogue().productRow(q("s1"), q("p1")))["stock"], 7);
}

TEST_F(SchemaTest, NonNumericVersionCountsAsZeroAndRunsEveryVersionAgain)
{
    db->catalogue().upsertProduct(product(q("p1"), q("Tea"), 3));
    db->setMeta(q("schema_version"), q("four"));
    reopen();
    EXPECT_EQ(db->getMeta(q("schema_version")), q("10"));
    EXPECT_EQ(db->catalogue().products(q("s1"), LocalDb::Ingredients::Include).size(), 1u);
}

// A file at version 8 gains the tickets' indexes, and a ticket stored before them is read
// through them.
TEST_F(SchemaTest, Version8FileGainsTheTicketIndexes)
{
    db->documents().putDoc(q("s1"), q("tickets"), q("T1"),
            base::Json{{"kind", "parking"}, {"status", "parked"}, {"issuedMs", 5}});
    for (const char *index : {"ix_docs_tickets_issuedMs", "ix_docs_tickets_usedMs", "ix_docs_tickets_open_parking"})
        db->database().exec((std::string("DROP INDEX ") + index).c_str());
    db->setMeta(q("schema_version"), q("8"));
    reopen();
    EXPECT_EQ(db->getMeta(q("schema_version")), q("10"));
    EXPECT_TRUE(names("index").contains(q("ix_docs_tickets_open_parking")));
    ASSERT_EQ(db->documents().openParkingTickets(q("s1")).size(), 1u);
    EXPECT_EQ(db->documents().openParkingTickets(q("s1"))[0]["id"], "T1");
}

struct RefusedFile
{
    const char *name;
    StoreOpenError::Kind kind;
    std::function<void(const QString &)> make;
};

// A store with a few hundred sales, closed, then `count` bytes from the start of page `page`
// overwritten with `fill`, as a failing disk leaves it.
void damage(const QString &file, int page, int count, char fill)
{
    {
        base::ManualClock clock;
        base::SeededRandom random(2);
        auto db = LocalDb::open(file, clock, random);
        for (int i = 0; i < 400; ++i)
            db->orders().saveSale(sale(QStringLiteral("o%1").arg(i), 1000 + i));
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GT(f.size(), qint64(page + 8) * 4096);
    f.seek(qint64(page) * 4096);
    f.write(QByteArray(count, fill));
}

TEST(StoreOpen, RefusesBadFilesWithTypedErrorAndWritesNothing)
{
    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random(1);
    const RefusedFile cases[] = {
            {"not a database", StoreOpenError::Kind::NotDatabase,
                    [](const QString &f) {
                        QFile file(f);
                        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                        file.write(QByteArray("Receipts of Monday\n").repeated(300));
                    }},
            {"newer schema", StoreOpenError::Kind::NewerSchema,
                    [](const QString &f) {
                        base::Database d(f);
                        const std::string sql = "CREATE TABLE meta (k TEXT PRIMARY KEY, v TEXT NOT NULL);"
                                                "INSERT INTO meta VALUES ('schema_version', '"
                                + std::to_string(LocalDb::kSchemaVersion + 1) + "');";
                        d.exec(sql.c_str());
                    }},
            {"zero bytes", StoreOpenError::Kind::Empty,
                    [](const QString &f) {
                        QFile file(f);
                        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    }},
            {"eight pages zeroed", StoreOpenError::Kind::Damaged,
                    [](const QString &f) { damage(f, 20, 8 * 4096, '\0'); }},
            {"two hundred bytes flipped", StoreOpenError::Kind::Damaged,
                    [](const QString &f) { damage(f, 12, 200, '\xff'); }},
            {"read-only", StoreOpenError::Kind::ReadOnly,
                    [](const QString &f) {
                        {
                            base::Database d(f);
                            d.exec("CREATE TABLE meta (k TEXT PRIMARY KEY, v TEXT NOT NULL)");
                        }
                        QFile::setPermissions(f,
                                QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther);
                    }},
    };
    for (const RefusedFile &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QDir(dir.path()).filePath(QString::fromUtf8(c.name) + q(".db"));
        c.make(file);
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        try {
            LocalDb::open(file, clock, random);
            ADD_FAILURE() << "opened";
        } catch (const StoreOpenError &e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_FALSE(e.message().isEmpty());
        }
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes);
        EXPECT_FALSE(QFile::exists(file + q("-wal")));
    }
}

TEST_F(SchemaTest, DeletingAnOrderCascadesToItsLines)
{
    db->orders().saveSale(sale(q("o1"), 1000));
    ASSERT_EQ(count("SELECT COUNT(*) FROM order_items"), 3);
    db->database().exec("DELETE FROM orders WHERE id = 'o1'");
    EXPECT_EQ(count("SELECT COUNT(*) FROM order_items"), 0);
}

TEST_F(SchemaTest, BarcodeIsUniquePerShopOnlyWhenNotEmpty)
{
    db->catalogue().upsertProduct(product(q("p1"), q("Tea"), 0, q("885")));
    EXPECT_THROW(db->catalogue().upsertProduct(product(q("p2"), q("Coffee"), 0, q("885"))), base::SqlError);
    db->catalogue().upsertProduct(product(q("p3"), q("Other shop"), 0, q("885"), q("s2")));
    db->catalogue().upsertProduct(product(q("p4"), q("No code"), 0, {}));
    db->catalogue().upsertProduct(product(q("p5"), q("No code either"), 0, {}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 4);
    EXPECT_FALSE(db->catalogue().productRow(q("s1"), q("p2")));
}

TEST_F(SchemaTest, HotQueriesUseTheirIndexes)
{
    EXPECT_TRUE(plan(
            "SELECT id FROM products WHERE shop_id = 's1' AND barcode = '885' AND barcode != ''")
                        .contains(q("ux_products_barcode")));
    EXPECT_TRUE(
            plan("SELECT COUNT(*) FROM orders WHERE synced = 0").contains(q("ix_orders_unsynced")));
    EXPECT_TRUE(
            plan("SELECT * FROM orders WHERE shop_id = 's1' AND date_ms >= 0 ORDER BY date_ms DESC")
                    .contains(q("ix_orders_shop_date")));
    // The day's highest queue number, asked at every sale, never reads the orders' rows.
    EXPECT_TRUE(plan("SELECT MAX(queue_no) FROM orders WHERE shop_id = 's1' AND date_ms >= 0"
                     " AND queue_no IS NOT NULL")
                        .contains(q("COVERING INDEX ix_orders_day_queue")));
    EXPECT_TRUE(
            plan("SELECT 1 FROM outbox WHERE op = 'doc_inc' AND ref_id >= 'a#' AND ref_id < 'a$'")
                    .contains(q("ux_outbox_op_ref")));
    EXPECT_TRUE(plan(local_core::DocumentsStore::openParkingTicketsSql())
                        .contains(q("USING INDEX ix_docs_tickets_open_parking")));
    // A range of an indexed document field reads through its collection's own index.
    for (const local_core::IndexedDocField &f : local_core::DocumentsStore::indexedFields()) {
        SCOPED_TRACE(f.col);
        const QString used = plan(f.rangeSql);
        EXPECT_TRUE(used.contains(q("USING INDEX ix_docs_"))) << used.toStdString();
        EXPECT_TRUE(used.contains(QLatin1String(f.field))) << used.toStdString();
    }
}

} // namespace
