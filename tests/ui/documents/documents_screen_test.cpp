/*
 * Tests the documents home on two levels: the model's grouping, search and sums are read directly,
 * while the page itself is opened at a chosen size and used through its cards, rows and menus. A
 * clock set by the fixture decides what counts as today, this month or overdue. Documents go into
 * the store before the page opens, and changes made through the page are checked in the widgets,
 * in the store or in both. Rows are found by document id, so they can be looked up again after a
 * redraw.
 */
#include "ui/documents/documents_screen.h"

#include "doc_host_fixture.h"
#include "ui/documents/doc_editor_screen.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/ui_fixture.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTest>
#include <QToolButton>

using core::DocStatus;
using core::DocType;
using ui::documents::DocumentsModel;
using ui::documents::DocumentsScreen;

namespace {

// From noon, whole days added or taken off land on noon of another calendar day, as long as the
// zone has no clock change.
constexpr qint64 kDocDayMs = 24LL * 3600 * 1000;

class DocumentsHomeTest : public doctest::DocHostTest
{
protected:
    // The base SetUp runs before the clock is moved. Noon in mid-month keeps yesterday and the
    // days just before it inside the same month, which the monthly sum and the day labels rely on.
    void SetUp() override
    {
        DocHostTest::SetUp();
        // Noon of 15 March 2025 in Vientiane.
        repo.clock.setNowMs(QDateTime(QDate(2025, 3, 15), QTime(12, 0)).toMSecsSinceEpoch());
    }

    qint64 now() const { return repo.clock.nowMs(); }
    // A stored document; numbered unless `numbered` is false.
    core::InvoiceDoc add(DocType type, qint64 dateMs, qint64 price = 10000, const char *customer = "",
            DocStatus status = DocStatus::draft, bool numbered = true)
    {
        // Callers work with the returned copy, since it carries the number the document was stored
        // under.
        core::InvoiceDoc d = host.store->blank(type, QStringLiteral("LAK"));
        d.dateMs = dateMs;
        d.customerName = QString::fromUtf8(customer);
        d.status = status;
        d.items = {core::LineItem::of(QStringLiteral("ສິນຄ້າ"), price, 1)};
        // The placeholder fills the number while save creates the record. The emptied number is
        // then written over that record by its id, past the store's own save.
        if (!numbered) {
            d.number = QStringLiteral("-");
            d = host.store->save(d);
            d.number.clear();
            repo.shop->documents().setDoc(QStringLiteral("documents"), d.id, d.toMap(now()));
            return d;
        }
        return host.store->save(d);
    }

    // The width decides between the narrow and the wide layout. Window and page are both sized,
    // and the event loop runs after each step so that the layout has settled before a test looks
    // at it.
    void openHome(int width)
    {
        root->resize(width, 800);
        screen = new DocumentsScreen(host, ui::documents::DocPreviewServices{}, {});
        root->navigator()->push(screen.data());
        testsupport::spin();
        screen->resize(width, 760);
        testsupport::spin();
    }
    template <typename T = QWidget> T *in(const QString &name) const { return screen->findChild<T *>(name); }
    // Rows are named "doc-" plus the document id, and mid(4) cuts off that prefix. Names such as
    // "docsList" do not match because the hyphen is part of the test. Hidden widgets are skipped,
    // so the result is what the list shows, in widget order.
    QStringList rowIds() const
    {
        QStringList out;
        for (QWidget *w : screen->findChildren<QWidget *>())
            if (w->objectName().startsWith(QLatin1String("doc-")) && w->isVisibleTo(screen))
                out << w->objectName().mid(4);
        return out;
    }
    QString rowText(const core::InvoiceDoc &d, const char *label) const
    {
        auto *row = in(QStringLiteral("doc-") + d.id);
        auto *l = row ? row->findChild<QLabel *>(QString::fromLatin1(label)) : nullptr;
        return l ? l->text() : QStringLiteral("<none>");
    }
    void tap(const QString &name)
    {
        auto *b = in<QAbstractButton>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
        testsupport::spin();
    }
    // Opens the menu of `d` by its dots button and taps `key`.
    void menuTap(const core::InvoiceDoc &d, const char *key)
    {
        // The row is looked up by id on every call, because a pointer from before a redraw may no
        // longer be valid. The key is the one docMenuLines gives the line.
        auto *row = in(QStringLiteral("doc-") + d.id);
        ASSERT_TRUE(row);
        row->findChild<QToolButton *>(QStringLiteral("docMenu"))->click();
        testsupport::spin();
        auto *line = find<QPushButton>((std::string("docMenuLine-") + key).c_str());
        ASSERT_TRUE(line) << key;
        line->click();
        testsupport::spin();
    }

    // Turns null when the page is deleted, which lets a test see that the page closed itself.
    QPointer<DocumentsScreen> screen;
};

} // namespace

TEST_F(DocumentsHomeTest, DaysFiltersAndSummaryFigures)
{
    // Each document falls on a day of its own. Only today and yesterday get a word as label; the
    // others, the one dated tomorrow included, show their date, and the groups run from newest to
    // oldest.
    const auto future = add(DocType::quotation, now() + kDocDayMs, 1000, "ແກ້ວ");
    const auto today = add(DocType::invoice, now(), 50000, "Noy Phet");
    const auto yesterday = add(DocType::invoice, now() - kDocDayMs, 20000, "", DocStatus::paid);
    const auto older = add(DocType::receipt, now() - 2 * kDocDayMs, 7000);
    // This receipt and the one on 1 March at 00:30 lie on either side of the month's start, so a
    // month boundary that is off by a day changes the received sum.
    const auto lastMonth = add(DocType::receipt, QDateTime(QDate(2025, 2, 28), QTime(23, 0)).toMSecsSinceEpoch(), 900000);
    const auto first = add(DocType::receipt, QDateTime(QDate(2025, 3, 1), QTime(0, 30)).toMSecsSinceEpoch(), 3000);
    // The converted invoice takes over the quotation's line of 1,000 and a tag naming its source,
    // which the third query below finds. Its date is moved to 12 March.
    core::InvoiceDoc tagged = host.store->convert(future, DocType::invoice);
    tagged.dateMs = now() - 3 * kDocDayMs;
    tagged = host.store->save(tagged);

    DocumentsModel m(host);
    m.reload();
    const auto groups = m.groups(now());
    QStringList labels;
    for (const auto &g : groups)
        labels << g.label;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("16/03/2025"), QStringLiteral("ມື້ນີ້"), QStringLiteral("ມື້ວານ"),
                              QStringLiteral("13/03/2025"), QStringLiteral("12/03/2025"), QStringLiteral("01/03/2025"),
                              QStringLiteral("28/02/2025")}));

    struct Query
    {
        const char *text;
        QStringList ids;
    };
    // Matching ignores case and outer blanks: " noy phet " finds "Noy Phet". The query "inv"
    // brings up the three invoices, newest first.
    for (const Query &q : {Query{"inv", {today.id, yesterday.id, tagged.id}},
                 Query{" noy phet ", {today.id}},
                 Query{"ຈາກ QUO-0001", {tagged.id}},
                 Query{"zzz", {}}}) {
        SCOPED_TRACE(q.text);
        m.setQuery(QString::fromUtf8(q.text));
        m.reload();
        QStringList ids;
        for (const auto &d : m.shown())
            ids << d.id;
        EXPECT_EQ(ids, q.ids);
    }
    m.setQuery({});
    const ui::documents::DocStats s = m.stats(now());
    EXPECT_EQ(s.openQuotations, 1);
    EXPECT_EQ(s.unpaidInvoices, 2);
    // 50,000 for today's invoice plus 1,000 for the converted one; the paid 20,000 is left out.
    EXPECT_EQ(s.unpaidSum, 51000);
    // Receipts of 7,000 and 3,000 add up to 10,000. The 900,000 of 28 February and the paid
    // invoice do not count here.
    EXPECT_EQ(s.receivedThisMonth, 10000) << "the 1st counts, last month does not";
    (void)older;
    (void)lastMonth;
    (void)first;
}

TEST_F(DocumentsHomeTest, StatusPillsAndTheMenuByType)
{
    // Dated 20 days back and due yesterday, 14 March. The document is still a draft, so the
    // overdue label comes from comparing the due date with the given time, not from the stored
    // status. Once it is paid, that status wins and the due date leaves the subtitle.
    core::InvoiceDoc overdue = add(DocType::invoice, now() - 20 * kDocDayMs);
    overdue.dueDateMs = now() - kDocDayMs;
    EXPECT_EQ(ui::documents::docStatusLook(overdue, now()).label, QStringLiteral("ເກີນກຳນົດ"));
    EXPECT_TRUE(DocumentsModel::rowSubtitle(overdue).endsWith(QStringLiteral("ກຳນົດ 14/03/2025")));
    overdue.status = DocStatus::paid;
    EXPECT_EQ(ui::documents::docStatusLook(overdue, now()).label, QStringLiteral("ຈ່າຍແລ້ວ"));
    EXPECT_FALSE(DocumentsModel::rowSubtitle(overdue).contains(QStringLiteral("ກຳນົດ")));

    struct Case
    {
        DocType type;
        DocStatus status;
        bool pull;
        QStringList keys;
    };
    const QStringList tail{QStringLiteral("cart"), QStringLiteral("dup"), QStringLiteral("del")};
    const QStringList head{QStringLiteral("edit"), QStringLiteral("print")};
    // The type decides which conversions are offered, and a delivery note offers none. "paid"
    // appears for the sent invoice but not for the paid one. The last case passes false for pull,
    // which removes just the "cart" line.
    const QList<Case> cases{
            {DocType::quotation, DocStatus::draft, true, head + QStringList{"to_invoice", "to_receipt", "to_delivery"} + tail},
            {DocType::invoice, DocStatus::sent, true, head + QStringList{"to_receipt", "to_delivery", "paid"} + tail},
            {DocType::invoice, DocStatus::paid, true, head + QStringList{"to_receipt", "to_delivery"} + tail},
            {DocType::receipt, DocStatus::paid, true, head + QStringList{"to_delivery"} + tail},
            {DocType::warranty, DocStatus::draft, true, head + QStringList{"to_delivery"} + tail},
            {DocType::delivery, DocStatus::draft, true, head + tail},
            {DocType::quotation, DocStatus::draft, false, head + QStringList{"to_invoice", "to_receipt", "to_delivery", "dup", "del"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(core::docTypeName(c.type).toStdString());
        core::InvoiceDoc d = host.store->blank(c.type, QStringLiteral("LAK"));
        d.status = c.status;
        QStringList keys;
        for (const auto &l : ui::documents::docMenuLines(d, c.pull))
            keys << l.key;
        EXPECT_EQ(keys, c.keys);
    }

    core::InvoiceDoc lines = host.store->blank(DocType::invoice, QStringLiteral("LAK"));
    // A preview page takes 15 lines. With 16 the first page is full and hides the totals; with one
    // line removed everything fits and the totals show.
    for (int i = 0; i < 16; ++i)
        lines.items << core::LineItem::of(QStringLiteral("x"), 1, 1);
    EXPECT_FALSE(DocumentsModel::previewView(lines).showTotals);
    EXPECT_EQ(DocumentsModel::previewView(lines).pageItems().size(), 15);
    lines.items.removeLast();
    EXPECT_TRUE(DocumentsModel::previewView(lines).showTotals);
}

TEST_F(DocumentsHomeTest, WidthChoosesTheLayoutAndEmptyStatesSpeak)
{
    struct Case
    {
        int width;
        bool wide;
    };
    // The two widths sit on either side of the switch: 979 is still narrow, 980 is wide.
    for (const Case &c : {Case{979, false}, Case{980, true}}) {
        SCOPED_TRACE(c.width);
        openHome(c.width);
        EXPECT_EQ(screen->isWide(), c.wide);
        // The rail is not built at all in the narrow layout, whereas the button for a new document
        // exists in both and is merely hidden, hence a null check here and a visibility check
        // below.
        EXPECT_EQ(in(QStringLiteral("docsRail")) != nullptr, c.wide);
        EXPECT_EQ(in(QStringLiteral("docsNewFab"))->isVisibleTo(screen), !c.wide);
        EXPECT_EQ(in<QLabel>(QStringLiteral("docsEmptyTitle"))->text(), QStringLiteral("ເລີ່ມອອກເອກະສານທຳອິດ"));
        if (c.wide)
            EXPECT_EQ(in<QLabel>(QStringLiteral("docsPreviewEmpty"))->text(), QStringLiteral("ເລືອກເອກະສານ ເພື່ອເບິ່ງຕົວຢ່າງ"));
        root->navigator()->pop();
        testsupport::spin();
        // Carries out the deferred deletion of the popped page, so the next pass starts without
        // its widgets.
        uitest::flushDeletes();
    }
    const auto unnumbered = add(DocType::quotation, now(), 1000, "", DocStatus::draft, false);
    openHome(1200);
    EXPECT_EQ(rowText(unnumbered, "docNumber"), QStringLiteral("—"));
    EXPECT_EQ(rowText(unnumbered, "docCustomer"), QStringLiteral("ບໍ່ລະບຸລູກຄ້າ"));
    auto *search = in<QLineEdit>(QStringLiteral("docsSearch"));
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("noth"));
    // The field is looked up again because the first keys may already have caused a redraw. If
    // that replaced or emptied the field, the text would end up as "ing" alone.
    QTest::keyClicks(in<QLineEdit>(QStringLiteral("docsSearch")), QStringLiteral("ing"));
    testsupport::spin();
    EXPECT_EQ(in<QLineEdit>(QStringLiteral("docsSearch"))->text(), QStringLiteral("nothing")) << "typing goes on through redraws";
    // A search without a hit has its own title, different from the one for a shop that has no
    // documents.
    EXPECT_EQ(in<QLabel>(QStringLiteral("docsEmptyTitle"))->text(), QStringLiteral("ບໍ່ພົບເອກະສານ"));
    EXPECT_TRUE(in<QLineEdit>(QStringLiteral("docsSearch"))) << "the field outlives the redraw";
}

TEST_F(DocumentsHomeTest, OnShopScreensTheWideLayoutShowsOnePreviewBesideAWideList)
{
    add(DocType::invoice, now(), 25000, "Keo");
    // The seller record here arrives at once, inside the first build of the preview.
    for (const QSize size : {QSize(1024, 600), QSize(1366, 768)}) {
        SCOPED_TRACE(size.width());
        root->resize(size);
        screen = new DocumentsScreen(host, ui::documents::DocPreviewServices{}, {});
        root->navigator()->push(screen.data());
        testsupport::spin();
        // A preview that was replaced while the page was built may still await deletion; it has to
        // be gone before the count below.
        uitest::flushDeletes();
        ASSERT_TRUE(screen->isWide());
        int previews = 0;
        for (QWidget *w : screen->findChildren<QWidget *>(QStringLiteral("docsPreview")))
            previews += w->isVisibleTo(screen) ? 1 : 0;
        EXPECT_EQ(previews, 1);
        // The width asked for is the page's minus 582: a page 1024 wide needs a list of at least
        // 442, one of 1366 a list of 784.
        auto *list = in(QStringLiteral("docsList"));
        ASSERT_TRUE(list);
        // The rail (210), the preview (360) and the two dividing lines leave the list the rest.
        EXPECT_GE(list->width(), screen->width() - 210 - 360 - 12);
        // The rectangle is taken in window coordinates, so a list that is wide enough but pushed
        // past the window's edge fails as well.
        const QRect at(list->mapTo(root.get(), QPoint(0, 0)), list->size());
        EXPECT_TRUE(root->rect().contains(at));
        root->navigator()->pop();
        testsupport::spin();
        uitest::flushDeletes();
    }
}

TEST_F(DocumentsHomeTest, UnpaidCardFiltersAndMarkPaidFollowsAtOnce)
{
    const auto quote = add(DocType::quotation, now());
    const auto unpaid = add(DocType::invoice, now(), 40000, "", DocStatus::sent);
    const auto paid = add(DocType::invoice, now() - kDocDayMs, 30000, "", DocStatus::paid);
    openHome(1200);
    // The card narrows the list to unpaid invoices: the quotation and the paid invoice both
    // disappear. No entry of the rail stays checked meanwhile.
    tap(QStringLiteral("docsStat-unpaid"));
    EXPECT_EQ(rowIds(), QStringList{unpaid.id});
    ASSERT_TRUE(in(QStringLiteral("docsUnpaidChip")));
    for (const char *item : {"docsRail-all", "docsRail-invoice", "docsRail-quotation"})
        EXPECT_FALSE(in<QPushButton>(QString::fromLatin1(item))->isChecked()) << item;
    tap(QStringLiteral("docsUnpaidChip"));
    // Removing the chip falls back to the invoice filter rather than to all documents, so the paid
    // invoice returns but the quotation does not.
    EXPECT_EQ(rowIds(), (QStringList{unpaid.id, paid.id}));
    EXPECT_TRUE(in<QPushButton>(QStringLiteral("docsRail-invoice"))->isChecked());

    EXPECT_EQ(in<QLabel>(QStringLiteral("docsStatValue-unpaid"))->text(), QStringLiteral("40,000 ກີບ"));
    // Row and card must both change without the page being opened again: the sum drops from 40,000
    // to 0.
    menuTap(unpaid, "paid");
    EXPECT_EQ(rowText(unpaid, "docStatus"), QStringLiteral("ຈ່າຍແລ້ວ"));
    EXPECT_EQ(in<QLabel>(QStringLiteral("docsStatValue-unpaid"))->text(), QStringLiteral("0 ກີບ"));
    for (const auto &d : host.store->all())
        if (d.id == unpaid.id)
            EXPECT_EQ(d.paidAmount, 40000);
    (void)quote;
}

TEST_F(DocumentsHomeTest, DeleteAsksThenMovesThePreviewAndSaysSo)
{
    const auto a = add(DocType::quotation, now(), 1000, "A");
    const auto b = add(DocType::invoice, now() - kDocDayMs, 2000, "B");
    openHome(1200);
    auto *row = in<QWidget>(QStringLiteral("doc-") + b.id);
    // In the wide layout a click on a row shows that document in the preview instead of leaving
    // the page.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
    testsupport::spin();
    EXPECT_TRUE(in<QLabel>(QStringLiteral("docsPreviewTitle"))->text().endsWith(b.number));

    tap(QStringLiteral("docsPreviewDelete"));
    auto *cancel = find<QPushButton>("action-close");
    ASSERT_TRUE(cancel);
    cancel->click();
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_EQ(host.store->all().size(), 2) << "a cancelled delete keeps it";

    tap(QStringLiteral("docsPreviewDelete"));
    find<QPushButton>("action-primary")->click();
    testsupport::spin();
    EXPECT_EQ(rowIds(), QStringList{a.id});
    // The preview moves on to the document that remains. The local copy of the deleted one still
    // supplies its number for the message below.
    EXPECT_TRUE(in<QLabel>(QStringLiteral("docsPreviewTitle"))->text().endsWith(a.number));
    EXPECT_EQ(root->messageBars()->currentText(), QStringLiteral("ລຶບ ") + b.number + QStringLiteral(" ແລ້ວ"));
}

TEST_F(DocumentsHomeTest, ConvertPullAndPreviewActions)
{
    QList<QString> pulled;
    host.onPullToCart = [&](const core::InvoiceDoc &d) { pulled << d.number; };
    const auto quote = add(DocType::quotation, now(), 1000, "ແກ້ວ");
    openHome(1200);

    menuTap(quote, "to_invoice");
    auto *editor = qobject_cast<ui::documents::DocEditorScreen *>(root->navigator()->top());
    ASSERT_TRUE(editor);
    // A reference into the editor's model, valid only until the editor is popped and deleted
    // below.
    const core::InvoiceDoc &made = editor->model().doc();
    EXPECT_EQ(made.type, DocType::invoice);
    // The converted document is not stored yet, so it has no number; its due date is set 7 days
    // after its own date.
    EXPECT_TRUE(made.number.isEmpty());
    ASSERT_TRUE(made.dueDateMs);
    EXPECT_EQ(*made.dueDateMs - made.dateMs, 7 * kDocDayMs);
    EXPECT_TRUE(made.tags.contains(QStringLiteral("ຈາກ ") + quote.number));
    root->navigator()->pop(); // left without saving
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_EQ(host.store->all().size(), 1);

    const qint64 before = host.store->all().at(0).updatedAtMs;
    // Moves the clock on so that a save from here on gets a later time than the one kept in
    // before; with equal times the comparison would fail.
    repo.clock.advance(5000);
    tap(QStringLiteral("docsPreviewPrint"));
    ASSERT_TRUE(qobject_cast<ui::documents::DocPreviewScreen *>(root->navigator()->top()));
    root->navigator()->pop();
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_GT(host.store->all().at(0).updatedAtMs, before) << "closing the preview saves";

    menuTap(quote, "cart");
    uitest::flushDeletes();
    EXPECT_EQ(pulled, QList<QString>{quote.number});
    // The pointer can only turn null after flushDeletes has carried out the page's deferred
    // deletion.
    EXPECT_FALSE(screen) << "the home closes after handing the document over";
}

TEST_F(DocumentsHomeTest, ALongPressOpensTheRowsMenuAndASwipeLeftAsksToDelete)
{
    const auto a = add(DocType::quotation, now(), 1000, "A");
    const auto b = add(DocType::invoice, now() - kDocDayMs, 2000, "B");
    openHome(500);
    auto *row = in<QWidget>(QStringLiteral("doc-") + a.id);
    ASSERT_TRUE(row);
    const QPoint at(row->width() - 40, row->height() / 2);

    // Held past half a second: the same menu as the dots, and no document opens.
    // The row times its press from the press on: once a timer started after the press has run
    // half a second, the row's own has too.
    QTest::mousePress(row, Qt::LeftButton, {}, at);
    QElapsedTimer held;
    held.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.elapsed() > 500; }, 30000));
    QTest::mouseRelease(row, Qt::LeftButton, {}, at);
    testsupport::spin();
    ASSERT_TRUE(find<QPushButton>("docMenuLine-edit")) << "the long press opens the row's menu";
    EXPECT_TRUE(find<QPushButton>("docMenuLine-del"));
    // The release that ends a long press must not count as a click too, which would open the
    // document.
    EXPECT_FALSE(root->findChild<ui::documents::DocEditorScreen *>());
    auto *sheet = root->findChild<ui::ModalDialog *>();
    ASSERT_TRUE(sheet);
    // The menu has to be closed before the swipe, or it would still lie over the list.
    QTest::keyClick(sheet, Qt::Key_Escape);
    testsupport::spin();
    uitest::flushDeletes();

    // Dragged right to left by more than 80 pixels: the delete question; refused, the row stays.
    row = in<QWidget>(QStringLiteral("doc-") + b.id);
    ASSERT_TRUE(row);
    const QPoint from(row->width() - 20, row->height() / 2);
    const auto swipe = [&](QWidget *r) {
        QTest::mousePress(r, Qt::LeftButton, {}, from);
        // A move event names no changed button but reports the left one as held, which is what
        // marks it as a drag. It ends 120 pixels to the left, beyond the 80 needed.
        QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(120, 0)), r->mapToGlobal(QPointF(from - QPoint(120, 0))),
                Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(r, &move);
        QTest::mouseRelease(r, Qt::LeftButton, {}, from - QPoint(120, 0));
        testsupport::spin();
    };
    swipe(row);
    auto *cancel = find<QPushButton>("action-close");
    ASSERT_TRUE(cancel) << "the swipe asks before deleting";
    cancel->click();
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_EQ(host.store->all().size(), 2);
    EXPECT_EQ(rowIds().size(), 2);

    // The row is fetched by id again, as the one used before the refused question may have been
    // replaced.
    swipe(in<QWidget>(QStringLiteral("doc-") + b.id));
    ASSERT_TRUE(find<QPushButton>("action-primary"));
    find<QPushButton>("action-primary")->click();
    testsupport::spin();
    EXPECT_EQ(rowIds(), QStringList{a.id});
    EXPECT_EQ(root->messageBars()->currentText(), QStringLiteral("ລຶບ ") + b.number + QStringLiteral(" ແລ້ວ"));
}

// Two devices numbered offline and their documents met: both rows say their number is shared.
TEST_F(DocumentsHomeTest, ASharedNumberIsMarkedOnEveryRowCarryingIt)
{
    const auto first = add(DocType::invoice, now());
    core::InvoiceDoc other = host.store->blank(DocType::invoice, QStringLiteral("LAK"));
    other.number = first.number; // as it arrived from the other device
    // Save keeps a number that is already set, so two documents now carry the same one. The
    // invoice added next gets a number of its own and must stay unmarked.
    other = host.store->save(other);
    const auto alone = add(DocType::invoice, now());
    openHome(1200);
    EXPECT_EQ(rowText(first, "docNumberShared"), QStringLiteral("⚠️ ເລກຊ້ຳ"));
    EXPECT_EQ(rowText(other, "docNumberShared"), QStringLiteral("⚠️ ເລກຊ້ຳ"));
    EXPECT_EQ(rowText(alone, "docNumberShared"), QStringLiteral("<none>"));
}
