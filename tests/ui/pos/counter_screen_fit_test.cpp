// The counter on the screens shops really have (1024×600 and 1366×768) and by keyboard alone:
// what must stay in view does, the options chips can be read, the search sells on Enter, and
// what the screens say about a sale is true.

#include "counter_fixture.h"

#include "core/holds/hold_form.h"
#include "core/shift/shift.h"
#include "ui/backoffice/open_shift_dialog.h"
#include "ui/backoffice/shift_manager.h"
#include "ui/checkout/checkout_flow.h"
#include "ui/checkout/payment_dialog.h"
#include "ui/checkout/payment_dialog_model.h"
#include "ui/checkout/success_dialog.h"
#include "ui/holds/hold_create_dialog.h"
#include "ui/cart/cart_model.h"
#include "ui/cart/cart_panel.h"
#include "ui/cart/counter_settings.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/desk/counter_desk.h"
#include "ui/pos/product_grid_view.h"
#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;
using countertest::CounterScreenTest;

namespace {

struct FitScreenSize
{
    const char *name;
    int width;
    int height;
};
// The small screen has to stay first, as several tests take kFitScreens[0] for it. Some checks
// choose by height, 600 or at least 768, so a new size falls under those conditions too.
const FitScreenSize kFitScreens[] = {{"1024x600", 1024, 600}, {"1366x768", 1366, 768}};

// The name and category are read as UTF-8, so Lao text can be passed, while the id is read as
// Latin-1. The price is in kip.
core::Product fitProduct(const char *id, const char *name, double price, const char *category)
{
    return core::Product(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::money(price, "LAK"),
            QString::fromUtf8(category), QString());
}

// Relative luminance as the WCAG contrast formula defines it: each channel is turned from its sRGB
// value into linear light and then weighted, with green counting most. Black gives 0 and white
// gives 1.
double chipLuminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// Runs from 1 for two equal colours to 21 for black and white, (1 + 0.05) / (0 + 0.05). The order
// of the arguments does not matter.
double chipContrast(QRgb a, QRgb b)
{
    const double la = chipLuminance(a);
    const double lb = chipLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The chip's fill (its commonest colour) and the strongest contrast any pixel of its inside
// (the border left out) makes with it: the text's, as the screen shows it.
struct ChipPixels
{
    QRgb fill = 0;
    // Starts at the lowest ratio there is, so a chip whose text cannot be told from its fill stays
    // at 1.
    double textContrast = 1;
    int brandPixels = 0; // pixels of the brand orange: the chosen chip's ring
};

ChipPixels measureChip(const QImage &image)
{
    // Two passes are needed: contrast is measured against the fill, and the fill is known only
    // once the pixels have been counted. Alpha is forced to opaque so that pixels differing in
    // nothing else count as one colour.
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    ChipPixels out;
    int best = 0;
    for (const auto &[colour, n] : counts)
        if (n > best) {
            best = n;
            out.fill = colour;
        }
    const QColor brand = ui::AppColors::brandOrange();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const QColor c(p);
            // The three channel differences are added up and must stay under 40, so the blended
            // pixels at the ring's edge count too. A pixel 13 off in each channel (39) is counted,
            // one 14 off (42) is not.
            if (std::abs(c.red() - brand.red()) + std::abs(c.green() - brand.green())
                            + std::abs(c.blue() - brand.blue())
                    < 40)
                ++out.brandPixels;
            // Leaves out six pixels on each side, so the border cannot pass for text. The brand
            // pixels above are counted over the whole image, because the ring lies in that very
            // border.
            if (x > 5 && y > 5 && x < image.width() - 6 && y < image.height() - 6)
                out.textContrast = std::max(out.textContrast, chipContrast(p, out.fill));
        }
    return out;
}

// Counts the focus the grid takes from a press.
class GridFocusWatch : public QObject
{
public:
    explicit GridFocusWatch(QWidget *grid) : _grid(grid) { grid->installEventFilter(this); }
    ~GridFocusWatch() override
    {
        // The grid may be gone before the watch is; the guarded pointer is null then and there is
        // nothing to detach from.
        if (_grid)
            _grid->removeEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Focus that arrives by Tab or from code has another reason and is not counted. The event
        // is passed on unhandled, so the grid behaves as it would without the watch.
        if (event->type() == QEvent::FocusIn
                && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            ++mouseFocusIns;
        return QObject::eventFilter(watched, event);
    }
    int mouseFocusIns = 0;

private:
    QPointer<QWidget> _grid;
};

class CounterScreenFit : public CounterScreenTest
{
protected:
    void showAt(const FitScreenSize &s)
    {
        // A window does not shrink below its minimum size, so a layout that needs more room than
        // the screen has shows up as a window larger than was asked for.
        root->resize(s.width, s.height);
        settle();
        // A window taller than the screen hides its foot (the pay button) off the screen.
        EXPECT_LE(root->height(), s.height) << "the counter fits a " << s.name << " screen";
        EXPECT_LE(root->width(), s.width) << "the counter fits a " << s.name << " screen";
    }
    // Whether `name` is shown whole inside the window.
    bool inView(const char *name) const
    {
        // False for a widget that is missing or hidden, and for one that sticks out of the window
        // by a single pixel. The rectangle is mapped to the window first, since a widget's own
        // position is relative to its parent.
        QWidget *w = find<QWidget>(name);
        if (!w || !w->isVisibleTo(root.get()))
            return false;
        const QRect r(w->mapTo(root.get(), QPoint(0, 0)), w->size());
        return !r.isEmpty() && root->rect().contains(r);
    }
    // Flushes pending deletions before selling, so that finding the options dialog by name
    // afterwards cannot return the one from the round before.
    void sellNow(const core::Product &p)
    {
        testsupport::spin();
        uitest::flushDeletes();
        counter().openProductForSale(p);
        testsupport::spin();
    }
    // A key as the keyboard sends it: to the window, which hands it to the focus.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(root->windowHandle(), Qt::Key(k), mods);
        testsupport::spin();
    }
    void type(const QString &text)
    {
        // The clock is not moved between the keys, so to code that times them by the test clock
        // they arrive at once, faster than any hand.
        for (QChar c : text)
            QTest::keyClick(root->windowHandle(), c.toLatin1());
        testsupport::spin();
    }
    void activate()
    {
        // The focus checks depend on this: a widget in an inactive window does not get the
        // keyboard focus.
        root->activateWindow();
        QApplication::setActiveWindow(root.get());
        testsupport::spin();
    }
    const QList<core::CartItem> &lines() const { return counter().cartModel().lines(); }
    // Water (barcode 885001), Cake and Cookie, at the first screen size, the window active.
    void openWithThreeProducts()
    {
        core::Product water = fitProduct("w1", "Water", 5000, "Drink");
        water.barcode = u"885001"_s;
        shop->catalogue().saveProduct(water);
        // Cake and Cookie share their first letter, so "c" finds both and "ca" leaves Cake alone.
        // Water can be sold by its barcode.
        shop->catalogue().saveProduct(fitProduct("c1", "Cake", 25000, "Food"));
        shop->catalogue().saveProduct(fitProduct("c2", "Cookie", 8000, "Food"));
        open("Admin", 1024);
        showAt(kFitScreens[0]);
        activate();
    }
};

} // namespace

TEST_F(CounterScreenFit, TheCartColumnPayButtonAndHeaderStayInView)
{
    shop->catalogue().saveProduct(fitProduct("p1", "ເຂົ້າຜັດ", 20000, "Food"));
    open("Admin", 1024);
    // The line goes straight into the cart, so the panel is measured as it looks during a sale and
    // not empty.
    counter().addToCart(core::CartItem(*shop->catalogue().productById(u"p1"_s, testmoney::lak), u"M"_s, QString(),
            {}, 1, base::Money::fromDouble(20000, core::ShopCurrency::kip)));
    for (const FitScreenSize &s : kFitScreens) {
        SCOPED_TRACE(s.name);
        showAt(s);
        for (const char *name : {"posCartPanel", "cartMainButton", "cartTotal", "posScan",
                     "posReport", "posSignOut", "posSearch"})
            EXPECT_TRUE(inView(name)) << name;
        // The getting-started card (open, on a new shop) scrolls in its place on a short
        // screen, and shows whole where the screen has room for it.
        auto *place = find<QWidget>("posGettingStarted");
        auto *card = find<QWidget>("posGettingStartedCard");
        ASSERT_TRUE(place && card && place->isVisibleTo(root.get()));
        // On the short screen it is enough that the card's place is there, since the card scrolls
        // inside it; from a height of 768 the place must give the card its full preferred height.
        if (s.height >= 768)
            EXPECT_GE(place->height(), card->sizeHint().height()) << "the card shows whole";
    }
}

TEST_F(CounterScreenFit, TheOptionsSheetKeepsConfirmInViewScrollsAndConfirmsOnEnter)
{
    core::Product latte = fitProduct("d1", "Latte", 18000, "Drink");
    latte.priceS = testmoney::kip(15000);
    latte.priceL = testmoney::kip(22000);
    // Nine toppings, stored as products of the "Topping" category with ids t0 to t8, make the
    // choices long enough that they have to scroll at a height of 600.
    for (int i = 0; i < 9; ++i)
        shop->catalogue().saveProduct(fitProduct(
                QByteArray("t" + QByteArray::number(i)).constData(), "Pearl", 5000, "Topping"));
    shop->catalogue().saveProduct(latte);
    open("Admin", 1024);
    // The cart is not cleared between the sizes, so the same large Latte merges into one line:
    // quantity 1 and 22000 after the first screen, 2 and 44000 after the second.
    int expected = 0;
    for (const FitScreenSize &s : kFitScreens) {
        SCOPED_TRACE(s.name);
        showAt(s);
        sellNow(latte);
        auto *dialog = find<ui::ModalDialog>("orderDialog");
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(inView("orderConfirm"));
        EXPECT_TRUE(inView("orderClose"));
        EXPECT_TRUE(inView("orderTotal"));
        auto *scroll = find<QScrollArea>("orderScroll");
        ASSERT_TRUE(scroll);
        if (s.height == 600)
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the choices scroll";
        // Keyboard: pick L by its chip (Space), then Enter adds the line.
        auto *large = find<QPushButton>("orderSizeL");
        ASSERT_TRUE(large);
        // Space presses the focused chip, while Enter, sent with the focus still on that chip, has
        // to confirm the whole sheet. The large price in the line shows that the choice was taken
        // before the confirmation.
        large->setFocus();
        key(Qt::Key_Space);
        key(Qt::Key_Return);
        ++expected;
        ASSERT_EQ(lines().size(), 1);
        EXPECT_EQ(lines()[0].quantity, expected) << "Enter confirms";
        EXPECT_EQ(lines()[0].totalPrice.toDouble(), 22000 * expected) << "the large price";
        EXPECT_TRUE(testsupport::spinUntil([&] { return !find("orderDialog"); }));
    }
}

TEST_F(CounterScreenFit, TheOptionsChipsReadWithTheThemesContrastAndShowTheChoice)
{
    core::Product latte = fitProduct("d1", "Latte", 18000, "Drink");
    latte.priceL = testmoney::kip(22000);
    shop->catalogue().saveProduct(latte);
    open("Admin", 1024);
    showAt(kFitScreens[0]);
    // The theme changes while the counter is open, and each pass opens a new dialog, so the chips
    // are measured as that theme paints them.
    for (const ui::ThemeMode mode : {ui::ThemeMode::Light, ui::ThemeMode::Dark}) {
        SCOPED_TRACE(mode == ui::ThemeMode::Dark ? "dark" : "light");
        notifiers.theme.setValue(mode);
        settle();
        sellNow(latte);
        auto *dialog = find<ui::ModalDialog>("orderDialog");
        ASSERT_TRUE(dialog);
        testsupport::spin();
        // A lambda that returns a value cannot use ASSERT, so a missing chip is recorded as a
        // failure and yields the default measurement, whose contrast of 1 fails the checks below
        // as well.
        const auto pixels = [&](const char *name) {
            auto *chip = find<QPushButton>(name);
            EXPECT_TRUE(chip) << name;
            if (!chip)
                return ChipPixels{};
            // The picture is taken from the dialog's card and cut to the chip, so whatever lies
            // behind a partly transparent chip is in it, as on the screen.
            const QRect r(chip->mapTo(dialog->card(), QPoint(0, 0)), chip->size());
            return measureChip(dialog->card()->grab(r).toImage());
        };
        const ChipPixels chosen = pixels("orderSizeM"); // the size a line starts with
        const ChipPixels other = pixels("orderSizeL");
        const ChipPixels ice = pixels("orderIce0");
        // The theme's own button text on its surface (3:1 and more); the bar's white-on-white
        // chip look measured 1:1 here.
        EXPECT_GE(chosen.textContrast, 3.0);
        EXPECT_GE(other.textContrast, 3.0);
        EXPECT_GE(ice.textContrast, 3.0);
        // One-pixel lines along the top and bottom edges alone would come to about two widths, so
        // the ring has to be more than that.
        EXPECT_GT(chosen.brandPixels, 2 * (find<QPushButton>("orderSizeM")->width()))
                << "the chosen chip is ringed in the brand colour";
        // Not required to be zero, since a few pixels may come near the brand colour by blending;
        // a quarter of the chosen chip's count still tells the two apart.
        EXPECT_LT(other.brandPixels, chosen.brandPixels / 4);
        // Closed without confirming, then flushed, so the next theme starts with no options dialog
        // left to be found.
        dialog->done(false);
        settle();
        uitest::flushDeletes();
        ASSERT_FALSE(find("orderDialog"));
    }
}

TEST_F(CounterScreenFit, TheHeldBillDialogFitsWithItsSummaryAndButtons)
{
    open("Admin", 1024);
    // Two at 40000, so the line and the total given to the dialog agree at 80000.
    core::HoldForm::Inputs in;
    in.cart = {core::CartItem(fitProduct("p1", "ເຝີ", 40000, "Food"), u"M"_s, QString(), {}, 2,
            base::Money::fromDouble(80000, core::ShopCurrency::kip))};
    in.total = testmoney::kip(80000);
    in.staffName = u"Noy"_s;
    for (const FitScreenSize &s : kFitScreens) {
        SCOPED_TRACE(s.name);
        showAt(s);
        auto *dialog = new ui::HoldCreateDialog(in, finance.code(), *shop, random);
        ASSERT_TRUE(dialog->open(root.get()));
        testsupport::spin();
        for (const char *name : {"holdCreateSave", "holdCreateCancel", "holdCreateTotal",
                     "holdCreateCount", "holdCreateTitle"})
            EXPECT_TRUE(inView(name)) << name;
        // A label that the layout has squeezed is lower than its size hint but can still lie
        // wholly inside the window, so inView() alone would not notice.
        EXPECT_GE(find<QLabel>("holdCreateTotal")->height(),
                find<QLabel>("holdCreateTotal")->sizeHint().height())
                << "the summary is not squashed";
        // Both rectangles are brought into window coordinates before they are compared, as the two
        // widgets need not share a parent.
        auto *due = find<QWidget>("holdDueRow");
        auto *note = find<QWidget>("holdNote");
        EXPECT_FALSE(QRect(due->mapTo(root.get(), QPoint()), due->size())
                             .intersects(QRect(note->mapTo(root.get(), QPoint()), note->size())))
                << "the date button stays off the text box";
        EXPECT_EQ(QApplication::focusWidget(), find<QWidget>("holdName"));
        dialog->done(false);
        testsupport::spin();
        uitest::flushDeletes();
    }
}

TEST_F(CounterScreenFit, AShiftOpensByTypingTheFloatAndEnter)
{
    open("Admin", 1024);
    showAt(kFitScreens[0]);
    activate();
    auto *dialog = new ui::OpenShiftDialog(*shop, prefs, finance);
    // Stays empty unless the dialog finishes with true, so having a value shows that Enter
    // accepted the form. The input is read inside the handler, while the dialog still exists.
    std::optional<ui::OpenShiftInput> got;
    QObject::connect(dialog, &ui::ModalDialog::finished, dialog, [&](bool ok) {
        if (ok)
            got = dialog->input();
    });
    ASSERT_TRUE(dialog->open(root.get()));
    testsupport::spin();
    EXPECT_EQ(QApplication::focusWidget(), find<QWidget>("openShiftCash"));
    type(u"200000"_s);
    key(Qt::Key_Return);
    ASSERT_TRUE(got) << "Enter opens the shift";
    EXPECT_EQ(got->startCash, testmoney::kip(200000));
    // Had the scanner taken 200000 as a code, it would be an unknown barcode, and that opens this
    // dialog.
    EXPECT_FALSE(find("actionDialog")) << "the digits never reached the scanner";
}

TEST_F(CounterScreenFit, TheSearchSellsAnExactBarcodeOrItsOnlyResultOnEnter)
{
    openWithThreeProducts();
    auto *search = find<QLineEdit>("posSearch");
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();

    // Typed with nothing focused, the code lands in the search; Enter sells it.
    type(u"885001"_s);
    EXPECT_EQ(QApplication::focusWidget(), search);
    key(Qt::Key_Return);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0].product.id, u"w1"_s);
    EXPECT_TRUE(search->text().isEmpty()) << "ready for the next product";

    // Two results: Enter only filters. One left: Enter sells it.
    search->clearFocus();
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), search) << "the focus key";
    type(u"c"_s);
    key(Qt::Key_Return);
    EXPECT_EQ(lines().size(), 1);
    // The Enter before left "c" in the field, so this letter makes it "ca". That matches Cake
    // alone, and the next Enter sells it.
    type(u"a"_s);
    key(Qt::Key_Return);
    ASSERT_EQ(lines().size(), 2);
    EXPECT_EQ(lines()[1].product.id, u"c1"_s);
}

// A cashier at a counter with no shift open sells two products by keys alone: each by the
// search and Enter, Tab over the grid to the pay button, the float typed into the shift that
// paying asks for, the money received typed, Enter to confirm and Enter to close.
TEST_F(CounterScreenFit, TwoProductsAreSoldAndTheShiftOpenedByKeysAlone)
{
    openWithThreeProducts();
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    // Gives a name even when nothing has the focus, so a failed comparison says where the focus
    // was and no null is read.
    const auto focused = [] {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName().toStdString() : std::string("<none>");
    };
    // Whether the dialog `name` came up, the clock run on meanwhile; once it has, what it does
    // as it shows (placing the focus) is done too.
    const auto shows = [&](const char *name) {
        // Each poll moves the test clock by one of the checkout's wait steps, so a wait counted on
        // that clock can run out while the test polls. A dialog that has finished but is not yet
        // deleted does not count as shown.
        const bool up = testsupport::spinUntil([&] {
            clock.advance(ui::CheckoutFlow::shiftWaitStepMs);
            auto *d = find<ui::ModalDialog>(name);
            return d && d->isVisible() && !d->isFinished();
        });
        testsupport::spin();
        return up;
    };

    type(u"885001"_s);
    key(Qt::Key_Return);
    type(u"cak"_s);
    key(Qt::Key_Return);
    ASSERT_EQ(lines().size(), 2);
    EXPECT_EQ(focused(), "posSearch");

    // From here the focus order itself is under test: a new widget that takes Tab focus between
    // the search and the pay button breaks these steps.
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), "posCategoryGrid") << "the grid first, where the arrows choose a card";
    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "cartMainButton") << "then the pay button";
    key(Qt::Key_Return);

    ASSERT_TRUE(shows("payShiftPrompt")) << "no shift is open yet";
    // Enter accepts the prompt, which leads on to the shift form; the payment then comes up
    // without the pay button being pressed again.
    key(Qt::Key_Return);
    ASSERT_TRUE(shows("openShiftDialog"));
    EXPECT_EQ(focused(), "openShiftCash");
    type(u"200000"_s);
    key(Qt::Key_Return);

    ASSERT_TRUE(shows("payDialog")) << "the payment follows the opened shift";
    EXPECT_EQ(focused(), "payCash");
    type(u"50000"_s);
    key(Qt::Key_Return);
    ASSERT_TRUE(shows("saleSuccess"));
    auto *success = find<ui::ModalDialog>("saleSuccess");
    // The dialog may be deleted while key() lets events run, so either a null pointer or a
    // finished dialog counts as closed.
    QPointer<ui::ModalDialog> shown(success);
    key(Qt::Key_Return);
    EXPECT_TRUE(!shown || shown->isFinished()) << "Enter closes the success dialog";

    const std::optional<core::Shift> shift = screen()->desk()->shift().currentShift();
    ASSERT_TRUE(shift);
    EXPECT_EQ(shift->startCash, testmoney::kip(200000));
    const std::vector<base::Json> orders = shop->orders().orderDocs();
    ASSERT_EQ(orders.size(), 1u);
    const base::Json &o = orders[0];
    EXPECT_EQ(o["status"], "completed");
    EXPECT_EQ(o["paymentMethod"], "Cash");
    // Water at 5000 and Cake at 25000. The 50000 received is stored as it was typed, not cut down
    // to the amount due.
    EXPECT_DOUBLE_EQ(o["finalAmount"].get<double>(), 30000);
    EXPECT_DOUBLE_EQ(o["amountReceived"].get<double>(), 50000);
    ASSERT_TRUE(shift->id);
    // Ties the order to the shift that was opened in the middle of paying for it.
    EXPECT_EQ(o["shiftId"], shift->id->toStdString());
    ASSERT_EQ(o["items"].size(), 2u);
    EXPECT_TRUE(lines().isEmpty()) << "the cart is ready for the next customer";
    EXPECT_FALSE(find("actionDialog")) << "no digit reached the scanner";
}

TEST_F(CounterScreenFit, ATapLowInAScrolledGridSellsTheCardUnderItFromATabsFocus)
{
    // Forty cards are enough to make the grid scroll at both sizes, which is asserted below. The
    // names are padded to two digits and all differ, so a name identifies the card that was
    // tapped.
    for (int i = 0; i < 40; ++i)
        shop->catalogue().saveProduct(fitProduct(qPrintable(u"d%1"_s.arg(i)),
                qPrintable(u"Dish %1"_s.arg(i, 2, 10, QChar(u'0'))), 10000 + i, "Food"));
    open("Admin", 1024);
    for (const FitScreenSize &s : kFitScreens) {
        SCOPED_TRACE(s.name);
        counter().cartModel().clear();
        showAt(s);
        activate();
        auto *tabs = find<QTabBar>("posCategoryTabs");
        auto *grid = find<ui::ProductGridView>("posCategoryGrid");
        ASSERT_TRUE(tabs && grid);
        const auto &cats = screen()->model()->settings()->categories();
        // Looks the tab up by its category, so the test does not depend on where "Food" stands;
        // tabs and categories share their indexes.
        for (int i = 0; i < cats.size(); ++i)
            if (cats.at(i).value() == u"Food")
                tabs->setCurrentIndex(i);
        testsupport::spin();
        ASSERT_TRUE(grid->isVisibleTo(root.get()));
        // The cashier last touched the tab: the grid has no focus and no current card.
        tabs->setFocus(Qt::MouseFocusReason);
        testsupport::spin();
        ASSERT_TRUE(tabs->hasFocus()) << "the window is active";
        // As a fresh grid is: no current card (the last size's tap left one).
        grid->selectionModel()->clearCurrentIndex();
        // Scrolled to the end, so a grid that jumped to its top or to a current card on taking the
        // focus would show a different value afterwards.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        testsupport::spin();
        const int scrolled = grid->verticalScrollBar()->value();
        ASSERT_GT(scrolled, 0) << "the grid scrolls at this size";
        // Taken from the far end of the rows the grid reports as in view, so the tap lands low on
        // the screen. A row above zero makes sure that it is not the first card.
        const int row = grid->rowsInView().second - 1;
        ASSERT_GT(row, 0);
        const QModelIndex index = grid->model()->index(row, 0);
        const QString name = index.data(Qt::DisplayRole).toString();
        GridFocusWatch watch(grid);
        // The item view arms its scroll to a pressed card just after saying it was pressed:
        // a tap must leave that off, or the grid moves a moment later.
        bool scrollArmed = false;
        const auto pressWatch = QObject::connect(grid, &QAbstractItemView::pressed, grid,
                [grid, &scrollArmed] { scrollArmed = grid->hasAutoScroll(); });
        // A press first gives the grid the focus, as the application does for a press that
        // reaches a widget taking click focus (QTest's widget events skip that step), then
        // lands where the finger is.
        const QPoint at = grid->visualRect(index).center();
        grid->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        testsupport::spin();
        QObject::disconnect(pressWatch);
        EXPECT_EQ(watch.mouseFocusIns, 1) << "the tap gave the grid the focus";
        EXPECT_FALSE(scrollArmed) << "the press scrolls nothing";
        EXPECT_EQ(grid->verticalScrollBar()->value(), scrolled) << "the grid stayed where it was scrolled";
        ASSERT_EQ(lines().size(), 1);
        EXPECT_EQ(lines().at(0).product.name, name);
    }
}

TEST_F(CounterScreenFit, TheMainKeyPaysWhateverHasTheFocusOnceTheCartHasLines)
{
    openWithThreeProducts();
    int pays = 0;
    QObject::connect(&counter(), &ui::CounterModel::payRequested, [&] { ++pays; });
    auto *search = find<QLineEdit>("posSearch");
    ASSERT_TRUE(search);
    search->setFocus(Qt::OtherFocusReason);
    // The key is pressed with an empty cart first, so the count must rise from 0 to exactly 1 once
    // there is a line.
    key(ui::CartPanel::kMainKey);
    EXPECT_EQ(pays, 0) << "an empty cart pays nothing";
    type(u"885001"_s);
    key(Qt::Key_Return);
    ASSERT_EQ(lines().size(), 1);
    // Selling leaves the focus in the search, so the next press of the key comes from inside a
    // text field.
    ASSERT_TRUE(search->hasFocus());
    key(ui::CartPanel::kMainKey);
    EXPECT_EQ(pays, 1) << "from the search";
    auto *main = inPanel<QPushButton>("cartMainButton");
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->toolTip().startsWith(u"ຄິດເງິນ"_s)) << main->toolTip().toStdString();
    EXPECT_TRUE(main->toolTip().contains(u"F12"_s)) << "the button says its key";
}

TEST_F(CounterScreenFit, TheSuccessDialogSaysWhetherTheMoneyCameAndClosesOnEnter)
{
    open("Admin", 1024);
    activate();
    // One order in two states: "completed" is announced as paid, "awaiting" as saved and still to
    // be paid, so the staff are not told of money that has not come.
    const struct
    {
        const char *status;
        const char *title;
    } cases[] = {{"completed", "ຊຳລະເງິນສຳເລັດ!"}, {"awaiting", "ບັນທຶກແລ້ວ — ລໍຖ້າຊຳລະ"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        core::Order order;
        order.id = u"ORD-1"_s;
        order.finalAmount = testmoney::kip(40000);
        order.status = QString::fromLatin1(c.status);
        auto *dialog = new ui::SuccessDialog(order, {});
        bool closed = false;
        // Set for either result, as it matters here that Enter closes the dialog and not which
        // answer it gives.
        QObject::connect(dialog, &ui::ModalDialog::finished, dialog, [&](bool) { closed = true; });
        ASSERT_TRUE(dialog->open(root.get()));
        testsupport::spin();
        EXPECT_EQ(labelText("saleSuccessTitle"), QString::fromUtf8(c.title));
        key(Qt::Key_Return);
        EXPECT_TRUE(closed) << "Enter closes it";
        uitest::flushDeletes();
    }
}

TEST_F(CounterScreenFit, ASettledTablesPaySheetShowsDineIn)
{
    shop->catalogue().saveProduct(fitProduct("p1", "ເຝີ", 40000, "Food"));
    open("Admin", 1024);
    // Supplies an open shift, so paying goes straight to the payment dialog and not through the
    // prompt that a counter without a shift shows.
    screen()->checkout()->setShiftSource([]() -> std::optional<core::Shift> {
        core::Shift s;
        s.id = u"sh1"_s;
        s.isOpen = true;
        return s;
    });
    counter().addToCart(core::CartItem(*shop->catalogue().productById(u"p1"_s, testmoney::lak), u"M"_s, QString(),
            {}, 1, base::Money::fromDouble(40000, core::ShopCurrency::kip)));
    // Marks the cart as the round of a table. Nothing else in the test mentions dining in, so the
    // order type has to follow from this.
    counter().cartModel().setRound(u"Table 6"_s, {});
    clickInPanel("cartMainButton");
    auto *pay = find<ui::PaymentDialog>("payDialog");
    ASSERT_TRUE(pay);
    // The model and the button are checked separately, so the sheet must hold the type and also
    // show it as chosen.
    EXPECT_EQ(pay->model()->state().orderType, u"Dine-in"_s);
    EXPECT_TRUE(find<QPushButton>("payTypeDineIn")->property("selected").toBool());
}

TEST_F(CounterScreenFit, EscapeGoesBackAPageButClosesADialogFirst)
{
    open("Admin", 1024);
    activate();
    auto *page = new QWidget;
    page->setObjectName(u"pushedPage"_s);
    ui::makePageBar(page, u"pushedBack"_s, u"Page"_s);
    root->navigator()->push(page);
    testsupport::spin();
    auto *dialog = new ui::ModalDialog;
    dialog->setObjectName(u"someDialog"_s);
    ASSERT_TRUE(dialog->open(root.get()));
    testsupport::spin();
    QPointer<ui::ModalDialog> shown(dialog);
    // Three presses peel the layers one at a time: the first closes the dialog with the page still
    // there (depth 2), the second takes the page (depth 1), and the third finds nothing to leave.
    key(Qt::Key_Escape);
    EXPECT_TRUE(!shown || shown->isFinished());
    EXPECT_EQ(root->navigator()->depth(), 2) << "only the dialog went";
    uitest::flushDeletes();
    key(Qt::Key_Escape);
    EXPECT_EQ(root->navigator()->depth(), 1);
    key(Qt::Key_Escape);
    EXPECT_EQ(root->navigator()->depth(), 1) << "never past the first page";
}

TEST_F(CounterScreenFit, AnAmpersandInShopDataShowsAsItself)
{
    open("Admin", 1024);
    // Written while the counter is open, so the tabs have to follow a change of the shop's
    // settings. The category with the ampersand comes first, so it is tab 0.
    shop->documents().setDoc("config", "main",
            base::Json{{"categories",
                    base::Json::array({{{"value", "Yam"}, {"label", "ຍຳ&ຕຳ"}, {"icon", "food"}},
                            {{"value", "Drink"}, {"label", "ນ້ຳ"}, {"icon", "drink"}}})}});
    settle();
    QTabBar *tabs = find<QTabBar>("posCategoryTabs");
    ASSERT_TRUE(tabs);
    ASSERT_GE(tabs->count(), 1);
    // "&&" is how a tab or a button shows one "&" instead of underlining the next letter.
    EXPECT_EQ(tabs->tabText(0), u"ຍຳ&&ຕຳ"_s);
    // The main button shows who the order is for, so this name passes through the same escaping as
    // the tab.
    counter().setOrderFor(u"A&B"_s);
    settle();
    auto *main = inPanel<QPushButton>("cartMainButton");
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->text().contains(u"A&&B"_s)) << main->text().toStdString();
}

TEST_F(CounterScreenFit, WhileARoundIsAddedTheTotalSaysItIsTheRoundsOnly)
{
    shop->catalogue().saveProduct(fitProduct("p1", "ເຝີ", 40000, "Food"));
    open("Admin", 1024);
    counter().addToCart(core::CartItem(*shop->catalogue().productById(u"p1"_s, testmoney::lak), u"M"_s, QString(),
            {}, 1, base::Money::fromDouble(40000, core::ShopCurrency::kip)));
    settle();
    EXPECT_EQ(labelText("cartTotalCaption"), u"ລວມ:"_s);
    // Naming the table changes the caption from the plain total to "this round", while the figure
    // below stays at the cart's own 40,000.
    counter().setOrderFor(u"Table 6"_s);
    settle();
    EXPECT_EQ(labelText("cartTotalCaption"), u"ຮອບນີ້:"_s)
            << "the table's earlier rounds are not in this figure";
    EXPECT_EQ(labelText("cartTotal"), u"40,000 ₭"_s);
}

TEST_F(CounterScreenFit, ButtonsWhoseScreenHasNotComeSayWhyAndTapTargetsAreLargeEnough)
{
    shop->catalogue().saveProduct(fitProduct("p1", "ເຝີ", 40000, "Food"));
    open("Admin", 1024);
    counter().addToCart(core::CartItem(*shop->catalogue().productById(u"p1"_s, testmoney::lak), u"M"_s, QString(),
            {}, 1, base::Money::fromDouble(40000, core::ShopCurrency::kip)));
    settle();
    const QString notReady = u"ຍັງບໍ່ພ້ອມໃຊ້ງານ — ໜ້ານີ້ຍັງບໍ່ມີໃນໂປຣແກຣມລຸ້ນນີ້"_s;
    // The report (the sales dashboard) is a page of the program now; the quotation is not yet.
    clickInPanel("cartDocChip");
    EXPECT_EQ(root->navigator()->top()->objectName(), u"docEditorScreen"_s) << "the quotation has its editor now";
    root->navigator()->pop();
    settle();
    uitest::flushDeletes();

    // Each of these must exist, but a hidden one is not measured. Both sides must be at least 40
    // pixels, and the buttons of the cart line are held to the same limit by their shorter side.
    for (const char *name : {"posScan", "posBranch", "posReport", "posSignOut", "posMenu",
                 "cartClear", "cartMainButton", "cartDocChip"}) {
        auto *w = find<QWidget>(name);
        ASSERT_TRUE(w) << name;
        if (!w->isVisibleTo(root.get()))
            continue;
        EXPECT_GE(w->width(), 40) << name;
        EXPECT_GE(w->height(), 40) << name;
    }
    for (QToolButton *b : inPanel<QWidget>("cartLine0")->findChildren<QToolButton *>())
        EXPECT_GE(std::min(b->width(), b->height()), 40) << b->objectName().toStdString();
}

// A screen reader names each field on the counter's way by its label.
TEST_F(CounterScreenFit, TheCountersFieldsCarryTheirLabelsAsAccessibleNames)
{
    core::Product latte = fitProduct("d1", "Latte", 18000, "Drink");
    latte.priceL = testmoney::kip(22000);
    shop->catalogue().saveProduct(latte);
    open("Admin", 1024);
    // Reads the name through Qt's accessibility interface, which is where a screen reader gets it.
    // A missing widget or interface gives an empty text, so comparing it with a label fails
    // instead of crashing.
    const auto name = [&](const char *objectName) {
        QWidget *w = find<QWidget>(objectName);
        EXPECT_TRUE(w) << objectName;
        QAccessibleInterface *iface = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
        return iface ? iface->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(name("posSearch"), u"ຄົ້ນຫາສິນຄ້າ / ບາໂຄດ"_s);

    auto *shift = new ui::OpenShiftDialog(*shop, prefs, finance);
    ASSERT_TRUE(shift->open(root.get()));
    testsupport::spin();
    EXPECT_EQ(name("openShiftCash"), u"ເງິນທອນເລີ່ມຕົ້ນ (Start Cash)"_s);
    // Each dialog is closed and flushed before the next one opens, so the names are read from one
    // dialog at a time.
    shift->done(false);
    testsupport::spin();
    uitest::flushDeletes();

    core::HoldForm::Inputs in;
    in.cart = {core::CartItem(latte, u"M"_s, QString(), {}, 1,
            base::Money::fromDouble(18000, core::ShopCurrency::kip))};
    in.total = testmoney::kip(18000);
    auto *hold = new ui::HoldCreateDialog(in, finance.code(), *shop, random);
    ASSERT_TRUE(hold->open(root.get()));
    testsupport::spin();
    EXPECT_EQ(name("holdName"), u"ຊື່ລູກຄ້າ"_s);
    EXPECT_EQ(name("holdPhone"), u"ເບີໂທ"_s);
    // For the note any name will do, while the customer's name and phone must carry their exact
    // labels.
    EXPECT_FALSE(name("holdNote").isEmpty());
    hold->done(false);
    testsupport::spin();
    uitest::flushDeletes();

    sellNow(latte);
    ASSERT_TRUE(find<ui::ModalDialog>("orderDialog"));
    EXPECT_EQ(name("orderNote"), u"ໝາຍເຫດ"_s);
}
