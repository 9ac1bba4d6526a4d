// Every page of the shop the program opens, on the smallest screen shops have (1024×600): the
// page lets the window keep that size, and each of its buttons is inside the window or inside
// a scroll area that can bring it there.

#include "core/docstore/firebase_firestore.h"
#include "base/prefs.h"
#include "base/random.h"
#include "app/report_services.h"
#include "base/secrets.h"
#include "core/membership/member.h"
#include "core/staff/perms.h"
#include "core/money/shop_currency.h"
#include "core/staff/shop_user.h"
#include "core/auth/firebase_auth.h"
#include "data/runtime/legacy_runtime.h"
#include "core/print/transport/system_printing.h"
#include "ui/printing/printing_services.h"
#include "data/store/pos_repository.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/runtime_root_fixture.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>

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

// What of `page` a cashier cannot reach in `root`: a visible button outside the window that no
// scroll area holds, or a scroll area itself outside it.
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
        if (QScrollArea *area = scrollAreaOf(button, page))
            holder = area;
        const QRect at(holder->mapTo(root, QPoint(0, 0)), holder->size());
        // A pixel of rounding at the edges is no cut.
        if (!window.adjusted(-1, -1, 1, 1).contains(at))
            out << u"%1 at %2,%3 %4×%5"_s.arg(name(holder)).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
    }
    out.removeDuplicates();
    return out;
}

class PagesFitTest : public uitest::RuntimeRootTest
{
protected:
    void SetUp() override
    {
        RuntimeRootTest::SetUp();
        // The printing pages' set as the program makes it over the runtime's preferences.
        printingServices = {&prefs, &core::SystemPrinting::platform(), &core::UrlOpener::platform(),
                &base::Clock::system(), nullptr, nullptr, &printRelay};
        reports = std::make_unique<app::ReportServices>(prefs, clock, firestore, runtime);
    }
    void TearDown() override
    {
        root.reset();
        testsupport::spin();
        uitest::flushDeletes();
        reports.reset();
        RuntimeRootTest::TearDown();
    }

    std::unique_ptr<app::ReportServices> reports;
};

TEST_F(PagesFitTest, EveryShopPageKeepsTheWindowAtTheSmallestScreenAndItsButtonsInReach)
{
    core::ShopUser owner;
    owner.username = u"owner@shop.la"_s;
    owner.name = u"Owner"_s;
    owner.role = u"Admin"_s;
    owner.shopId = u"s1"_s;
    owner.superAdmin = true; // the vendor console too
    // The counter's hand-offs, as the side menu passes them (the games play for a member).
    ui::CounterTools tools;
    tools.members = [] { return QList<core::Member>{core::Member(u"m1"_s, u"Keo"_s, u"020 777"_s)}; };
    tools.rewards = [] { return QList<core::Reward>{}; };
    const ui::ShopArgs args{owner, tools};
    const QSize screen(1024, 600);
    const std::vector<ShopPage> list = shopPages();
    ASSERT_GE(list.size(), 30u);
    size_t made = 0;
    for (const ShopPage &p : list) {
        SCOPED_TRACE(p.name);
        root->resize(screen);
        testsupport::spin();
        QWidget *page = nullptr;
        try {
            page = pages.make(p.id, args);
        } catch (const std::exception &e) {
            // A factory's own refusal (a right this user lacks, a service the page needs):
            // nothing to lay out; the count below keeps the sweep from going empty.
            std::cout << "[ not made ] " << p.name << ": " << e.what() << std::endl;
            continue;
        }
        ASSERT_TRUE(page);
        ++made;
        QPointer<QWidget> shown(page);
        auto *dialog = qobject_cast<ui::ModalDialog *>(page);
        if (dialog)
            dialog->open(root.get());
        else
            root->navigator()->push(page);
        testsupport::spin();
        root->resize(screen);
        testsupport::spin();
        EXPECT_EQ(root->size(), screen) << "the page asks the window for more than the screen";
        if (shown) {
            const QStringList cut = outOfReach(root.get(), shown);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(u"; "_s).toStdString();
        }
        if (dialog && shown)
            dialog->done(false);
        else if (shown && root->navigator()->top() == shown)
            ui::Navigator::leaveUnasked(shown);
        testsupport::spin();
        uitest::flushDeletes();
    }
    EXPECT_GE(made, 44u) << "pages made of " << list.size();
}

} // namespace
