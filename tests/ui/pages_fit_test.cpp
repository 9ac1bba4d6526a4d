// Every page of the shop the program opens, on the screens shops have (1024×600 and 1366×768):
// the page lets the window keep that size, each of its buttons is inside the window or inside a
// scroll area that can bring it there, and so is each button of every sheet and dialog its
// buttons open. Every page, whatever it is opened with, is left by its back arrow and by Escape.

#include "core/docstore/firebase_firestore.h"
#include "base/prefs.h"
#include "base/random.h"
#include "app/report_services.h"
#include "base/secrets.h"
#include "core/membership/member.h"
#include "core/sale/order.h"
#include "core/staff/perms.h"
#include "core/money/shop_currency.h"
#include "core/staff/shop_user.h"
#include "core/auth/firebase_auth.h"
#include "data/runtime/legacy_runtime.h"
#include "core/print/fake_printing.h"
#include "core/print/transport/system_printing.h"
#include "ui/print_set.h"
#include "ui/printing/printing_services.h"
#include "data/store/pos_repository.h"
#include "data/storefront/storefront_api.h"
#include "docs/doc_bridge.h"
#include "ui/holds/hold_list_context.h"
#include "ui/kit/pages/bill_args.h"
#include "ui/kit/pages/doc_pages.h"
#include "ui/kit/pages/live_pages.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/online/online_assist_screen.h"
#include "ui/online/online_order_edit_screen.h"
#include "ui/runtime_root_fixture.h"
#include "ui/tables/table_monitor_model.h"
#include "support/system_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <iostream>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The shop pages of the list: opened with the signed-in user alone.
struct ShopPage
{
    const char *name;
    ui::PageId<ui::ShopArgs> id;
};

template <class A, class R>
void addIfShopPage(std::vector<ShopPage> &out, const char *name, ui::PageId<A, R> id, ui::PageStage stage)
{
    if constexpr (std::is_same_v<A, ui::ShopArgs> && std::is_void_v<R>)
        if (stage == ui::PageStage::Built)
            out.push_back(ShopPage{name, id});
}

#define VEXLO_FIT_SHOP_PAGE(id, Args, Result, stage) \
    addIfShopPage(out, #id, ui::pages::id, ui::PageStage::stage);

std::vector<ShopPage> shopPages()
{
    using namespace ui;
    std::vector<ShopPage> out;
    VEXLO_PAGE_LIST(VEXLO_FIT_SHOP_PAGE)
    return out;
}
#undef VEXLO_FIT_SHOP_PAGE

// The scroll area `w` sits in, if any.
QScrollArea *scrollAreaOf(QWidget *w, QWidget *stop)
{
    for (QWidget *p = w->parentWidget(); p && p != stop; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
            return area;
    return nullptr;
}

// Whether `r` (in `root`'s coordinates) lies inside every widget from `w`'s parent up to `root`:
// a part of a widget outside its parent is cut off, however large the window.
bool insideAncestors(QWidget *root, QWidget *w, const QRect &r)
{
    for (QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
        const QRect at(p->mapTo(root, QPoint(0, 0)), p->size());
        if (!at.adjusted(-1, -1, 1, 1).contains(r))
            return false;
    }
    return true;
}

// What of `page` a cashier cannot reach in `root`: a visible button outside the window (or cut off
// by what holds it) that no scroll area holds, a scroll area itself outside it, or a scroll area
// too small to show the button whole.
QStringList outOfReach(QWidget *root, QWidget *page)
{
    QStringList out;
    const QRect window = root->rect();
    const auto name = [](QWidget *w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(root) || button->size().isEmpty())
            continue;
        QWidget *holder = button;
        QScrollArea *area = scrollAreaOf(button, page);
        if (area)
            holder = area;
        const QRect at(holder->mapTo(root, QPoint(0, 0)), holder->size());
        // A pixel of rounding at the edges is no cut.
        if (!window.adjusted(-1, -1, 1, 1).contains(at) || !insideAncestors(root, holder, at))
            out << u"%1 at %2,%3 %4×%5"_s.arg(name(holder)).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
        else if (area && area->viewport()->height() + 1 < std::min(button->height(), 48))
            out << u"%1 in %2 of %3 high"_s.arg(name(button), name(area)).arg(area->viewport()->height());
    }
    out.removeDuplicates();
    return out;
}

const QSize kFitScreens[] = {{1024, 600}, {1366, 768}};

class PagesFitTest : public uitest::RuntimeRootTest
{
protected:
    void SetUp() override
    {
        RuntimeRootTest::SetUp();
        // The printing pages' set over the runtime's preferences, with stand-ins for the
        // system's printers, browser and network: pressing every button prints, opens and
        // searches nothing outside the test.
        printingServices = uitest::onThisComputer({&prefs, &fakePrinting, &fakeUrls, &testsupport::systemClock(), &fakeNet,
                nullptr, &printRelay});
        // The pages again, over the report services as the program hands them down.
        reports = std::make_unique<app::ReportServices>(prefs, clock, firestore, runtime);
        app::registerPages(pages, {runtime, firestore, ticker, staff, signInServices, staffAuth, printingServices,
                                          counterShared, notifiers, finance, clock, pageRandom,
                                          pageTools.tools, nullptr, reports.get()});
        owner.username = u"owner@shop.la"_s;
        owner.name = u"Owner"_s;
        owner.role = u"Admin"_s;
        owner.shopId = u"s1"_s;
        owner.superAdmin = true; // the vendor console too
        // The counter's hand-offs, as the side menu passes them (the games play for a member).
        tools.members = [] { return QList<core::Member>{core::Member(u"m1"_s, u"Keo"_s, u"020 777"_s)}; };
        tools.rewards = [] { return QList<core::Reward>{}; };
    }
    void TearDown() override
    {
        root.reset();
        testsupport::spin();
        uitest::flushDeletes();
        reports.reset();
        RuntimeRootTest::TearDown();
    }

    // The page `p` made and shown: a dialog opened, any other page pushed; null when its
    // factory refuses (a right this user lacks, a service the page needs).
    QWidget *show(const ShopPage &p)
    {
        return show(p.name, [&] { return pages.make(p.id, ui::ShopArgs{owner, tools}); });
    }
    QWidget *show(const char *name, const std::function<QWidget *()> &make)
    {
        QWidget *page = nullptr;
        try {
            page = make();
        } catch (const std::exception &e) {
            std::cout << "[ not made ] " << name << ": " << e.what() << std::endl;
            return nullptr;
        }
        if (auto *dialog = qobject_cast<ui::ModalDialog *>(page))
            dialog->open(root.get());
        else
            root->navigator()->push(page);
        testsupport::spin();
        return page;
    }
    // Takes `page` and whatever it left over it off the window.
    void dismiss(QPointer<QWidget> page)
    {
        closeDialogs(nullptr);
        if (auto *dialog = qobject_cast<ui::ModalDialog *>(page.data()))
            dialog->done(false);
        while (page && root->navigator()->depth() > 1 && root->navigator()->top() != page)
            ui::Navigator::leaveUnasked(root->navigator()->top());
        if (page && root->navigator()->top() == page)
            ui::Navigator::leaveUnasked(page);
        testsupport::spin();
        uitest::flushDeletes();
    }
    // Closes the sheets and dialogs open over the window, each checked first by `check`.
    void closeDialogs(const std::function<void(ui::ModalDialog *)> &check)
    {
        for (int round = 0; round < 5; ++round) {
            const QList<ui::ModalDialog *> open = root->openDialogs();
            if (open.isEmpty())
                return;
            for (ui::ModalDialog *d : open) {
                if (check && d->isVisible())
                    check(d);
                d->done(false);
            }
            testsupport::spin();
        }
    }
    // Whether `dialog` shows inside the window with each of its buttons in reach.
    void expectFits(ui::ModalDialog *dialog, const QString &from)
    {
        SCOPED_TRACE((u"%1 from %2"_s.arg(dialog->objectName(), from)).toStdString());
        const QRect card(dialog->card()->mapTo(root.get(), QPoint(0, 0)), dialog->card()->size());
        EXPECT_TRUE(root->rect().adjusted(-1, -1, 1, 1).contains(card))
                << card.x() << "," << card.y() << " " << card.width() << "×" << card.height();
        const QStringList cut = outOfReach(root.get(), dialog);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u"; "_s).toStdString();
    }
    // Presses each button `page` shows but its way back, one at a time, and checks every sheet
    // and dialog that comes up; pages a press pushed go again. Windows of their own and menus
    // (a file picker, a message box) are closed as soon as they show.
    void checkTheSheetsAndDialogsOf(QPointer<QWidget> page)
    {
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w == root.get() || !w->isVisible())
                    continue;
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
                else if (auto *m = qobject_cast<QMenu *>(w))
                    m->close();
            }
        });
        closer.start();
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(root.get()) && b->isEnabled() && !b->isCheckable()
                    && !b->property("pageBack").toBool())
                buttons << b;
        const int depth = root->navigator()->depth();
        for (const QPointer<QAbstractButton> &b : std::as_const(buttons)) {
            if (!page || root->navigator()->top() != page)
                break;
            if (!b || !b->isVisibleTo(root.get()) || !b->isEnabled())
                continue;
            const QString from = b->objectName().isEmpty() ? b->text() : b->objectName();
            b->click();
            testsupport::spin();
            closeDialogs([&](ui::ModalDialog *d) { expectFits(d, from); });
            while (page && root->navigator()->depth() > depth && root->navigator()->top() != page)
                ui::Navigator::leaveUnasked(root->navigator()->top());
            testsupport::spin();
            uitest::flushDeletes();
        }
    }

    testsupport::FakePrinting fakePrinting;
    testsupport::FakeUrls fakeUrls;
    testsupport::FakeNet fakeNet;
    std::unique_ptr<app::ReportServices> reports;
    core::ShopUser owner;
    ui::CounterTools tools;

    // What each kind of page is opened with, as its openers hand it over: the signed-in owner,
    // the shop's store and document host, a storefront client of a server nobody answers.
    QNetworkAccessManager nam;
    data::StorefrontApi storefront{u"http://127.0.0.1:9"_s, [] { return std::optional<QString>(); }, nam, 500};
    std::optional<ui::NoArgs> argsOf(std::type_identity<ui::NoArgs>) { return ui::NoArgs{}; }
    std::optional<ui::ShopArgs> argsOf(std::type_identity<ui::ShopArgs>) { return ui::ShopArgs{owner, tools}; }
    std::optional<core::ShopUser> argsOf(std::type_identity<core::ShopUser>) { return owner; }
    std::optional<ui::TableMonitorArgs> argsOf(std::type_identity<ui::TableMonitorArgs>)
    {
        return ui::TableMonitorArgs{owner, {}};
    }
    std::optional<ui::HoldListContext> argsOf(std::type_identity<ui::HoldListContext>)
    {
        ui::HoldListContext c;
        c.repo = &runtime.repoFor(owner.shopId);
        c.random = &random;
        c.staffName = owner.name;
        return c;
    }
    std::optional<ui::MenuEditorArgs> argsOf(std::type_identity<ui::MenuEditorArgs>)
    {
        return ui::MenuEditorArgs{{u"stock"_s, u"report"_s}, {}, u"lo"_s};
    }
    data::DocHost docHost()
    {
        docs::DocHostSources sources;
        sources.repo = &runtime.repoFor(owner.shopId);
        sources.prefs = &prefs;
        sources.clock = &clock;
        sources.products = [] { return QList<core::Product>{}; };
        return docs::buildDocHost(std::move(sources));
    }
    core::Order sampleBill()
    {
        return core::Order(u"o1"_s, owner.name, core::DateTime::fromMs(clock.nowMs()), {}, u"Cash"_s,
                base::Money(), base::Money(), base::Money(), 1);
    }
    std::optional<ui::DocEditorArgs> argsOf(std::type_identity<ui::DocEditorArgs>)
    {
        const data::DocHost host = docHost();
        return ui::DocEditorArgs{host,
                std::make_shared<core::InvoiceDoc>(docs::docFromOrder(host, sampleBill(), core::DocType::invoice))};
    }
    std::optional<ui::DocumentsArgs> argsOf(std::type_identity<ui::DocumentsArgs>) { return ui::DocumentsArgs{docHost()}; }
    std::optional<ui::OnlineOrderEditArgs> argsOf(std::type_identity<ui::OnlineOrderEditArgs>)
    {
        return ui::OnlineOrderEditArgs{base::Json{{"id", "w1"}, {"status", "new"}, {"customerName", "Keo"},
                                               {"items", base::Json::array()}},
                &storefront, std::nullopt};
    }
    std::optional<ui::OnlineAssistArgs> argsOf(std::type_identity<ui::OnlineAssistArgs>)
    {
        ui::OnlineAssistArgs a;
        a.api = &storefront;
        a.shopName = u"Shop"_s;
        return a;
    }
    std::optional<ui::BillArgs> argsOf(std::type_identity<ui::BillArgs>)
    {
        ui::BillArgs b;
        b.user = owner;
        b.order = sampleBill();
        return b;
    }
    std::optional<ui::OrderDocumentArgs> argsOf(std::type_identity<ui::OrderDocumentArgs>)
    {
        return ui::OrderDocumentArgs{owner, sampleBill(), {}};
    }
    std::optional<ui::ExcelImportArgs> argsOf(std::type_identity<ui::ExcelImportArgs>)
    {
        return ui::ExcelImportArgs{owner.shopId, {}};
    }
    std::optional<ui::LabelPrintArgs> argsOf(std::type_identity<ui::LabelPrintArgs>)
    {
        return ui::LabelPrintArgs{owner.shopId, {}};
    }
    std::optional<ui::LiveHomeArgs> argsOf(std::type_identity<ui::LiveHomeArgs>)
    {
        return ui::LiveHomeArgs{&runtime.repoFor(owner.shopId), &storefront};
    }
    std::optional<ui::StaffPermsArgs> argsOf(std::type_identity<ui::StaffPermsArgs>)
    {
        ui::StaffPermsArgs a;
        a.shop = ui::ShopArgs{owner, tools};
        a.uid = u"c1"_s;
        a.name = u"Noy"_s;
        a.role = u"Cashier"_s;
        return a;
    }

    // Every built page with what it is opened with: a page with a result is heard by nobody.
    struct AnyPage
    {
        const char *name;
        std::function<QWidget *()> make;
    };
    template <class A, class R>
    void addAnyPage(std::vector<AnyPage> &out, const char *name, ui::PageId<A, R> id, ui::PageStage stage)
    {
        if (stage != ui::PageStage::Built)
            return;
        out.push_back(AnyPage{name, [this, id]() -> QWidget * {
                                  const std::optional<A> args = argsOf(std::type_identity<A>{});
                                  if constexpr (std::is_void_v<R>)
                                      return pages.make(id, *args);
                                  else
                                      return pages.make(id, *args, ui::PageDone<R>{});
                              }});
    }
    std::vector<AnyPage> everyPage()
    {
        using namespace ui;
        std::vector<AnyPage> out;
#define VEXLO_FIT_ANY_PAGE(id, Args, Result, stage) addAnyPage(out, #id, ui::pages::id, ui::PageStage::stage);
        VEXLO_PAGE_LIST(VEXLO_FIT_ANY_PAGE)
#undef VEXLO_FIT_ANY_PAGE
        return out;
    }
};

TEST_F(PagesFitTest, EveryShopPageAndItsSheetsKeepTheWindowAtShopScreensAndTheirButtonsInReach)
{
    const std::vector<ShopPage> list = shopPages();
    ASSERT_GE(list.size(), 30u);
    for (const QSize &screen : kFitScreens) {
        SCOPED_TRACE(screen.width());
        size_t made = 0;
        for (const ShopPage &p : list) {
            SCOPED_TRACE(p.name);
            root->resize(screen);
            testsupport::spin();
            QPointer<QWidget> shown(show(p));
            if (!shown)
                continue;
            ++made;
            root->resize(screen);
            testsupport::spin();
            EXPECT_EQ(root->size(), screen) << "the page asks the window for more than the screen";
            if (shown) {
                const QStringList cut = outOfReach(root.get(), shown);
                EXPECT_TRUE(cut.isEmpty()) << cut.join(u"; "_s).toStdString();
            }
            // What shows over the page as it opens (an introduction) is checked and closed first.
            closeDialogs([&](ui::ModalDialog *d) {
                if (d != shown)
                    expectFits(d, u"opening"_s);
            });
            if (shown && !qobject_cast<ui::ModalDialog *>(shown.data()))
                checkTheSheetsAndDialogsOf(shown);
            dismiss(shown);
        }
        EXPECT_GE(made, 44u) << "pages made of " << list.size();
    }
}

TEST_F(PagesFitTest, EveryPageIsLeftByItsBackArrowAndByEscape)
{
    root->activateWindow();
    QApplication::setActiveWindow(root.get());
    testsupport::spin();
    notifiers.shopId.setValue(owner.shopId); // the signed-in shop, as a bill's document reads it
    const std::vector<AnyPage> list = everyPage();
    size_t made = 0;
    for (const AnyPage &p : list) {
        // The sign-in page and the sale screen are where the program stands: nothing is under
        // them to go back to.
        if (std::string_view(p.name) == "login" || std::string_view(p.name) == "pos")
            continue;
        SCOPED_TRACE(p.name);
        for (const bool byEscape : {false, true}) {
            SCOPED_TRACE(byEscape ? "Escape" : "back arrow");
            root->resize(kFitScreens[0]);
            QPointer<QWidget> shown(show(p.name, p.make));
            if (!shown)
                continue;
            made += byEscape ? 0 : 1;
            // A window of its own (the set-up wizard): its Escape closes it, and its own
            // buttons are its way back.
            if (auto *window = qobject_cast<QDialog *>(shown.data())) {
                if (byEscape) {
                    QTest::keyClick(window, Qt::Key_Escape);
                    testsupport::spin();
                    EXPECT_TRUE(!shown || !shown->isVisible()) << "Escape closes the window";
                }
                dismiss(shown);
                continue;
            }
            const bool isDialog = qobject_cast<ui::ModalDialog *>(shown.data()) != nullptr;
            const auto left = [&] {
                testsupport::spin();
                return !shown || (isDialog ? static_cast<ui::ModalDialog *>(shown.data())->isFinished()
                                           : root->navigator()->top() != shown);
            };
            if (byEscape) {
                // An introduction over a page takes the first Escape; the next leaves the page.
                for (int press = 0; press < 3 && !left(); ++press)
                    QTest::keyClick(root->windowHandle(), Qt::Key_Escape);
                EXPECT_TRUE(left()) << "Escape leaves the page";
            } else if (!isDialog) {
                if (!root->openDialogs().isEmpty() && root->openDialogs().front() != shown)
                    closeDialogs(nullptr);
                QAbstractButton *back = nullptr;
                for (QAbstractButton *b : shown->findChildren<QAbstractButton *>())
                    if (b->property("pageBack").toBool() && b->isVisibleTo(root.get()) && b->isEnabled())
                        back = b;
                EXPECT_TRUE(back) << "the page shows a back arrow";
                if (back) {
                    QTest::mouseClick(back, Qt::LeftButton);
                    EXPECT_TRUE(left()) << "the back arrow leaves the page";
                }
            }
            dismiss(shown);
        }
    }
    EXPECT_GE(made + 2, list.size()) << "every page but the two homes is made";
}

} // namespace
