/*
 * Builds a modal card for one order and runs its actions. The constructor copies the order out of
 * the opener's arguments and calls build(), which lays out the card from that copy and wires the
 * buttons to the action methods. Bill and kitchen prints go through one coroutine, whose failures
 * end in a printer-problem dialog. Edit, void and payment change follow the same order of steps:
 * take copies of what the opener's handler needs, close this dialog, then call the handler.
 */
#include "ui/bills/receipt_dialog.h"

#include "base/async.h"
#include "base/error.h"
#include "base/log.h"
#include "base/money.h"
#include "base/prefs.h"
#include "core/counter/device_settings.h"
#include "core/money/shop_currency.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/relay/kitchen_station.h"
#include "core/print/transport/system_printing.h"
#include "core/reports/bill_rules.h"
#include "core/shop/shop_prefs.h"
#include "core/staff/perms.h"
#include "ui/bills/bill_payment_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/placeholder_page.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The currency sign comes from the amount itself, not from a shop setting, so each figure is shown
// in the currency it carries. The value passes through double, which suits display but not further
// sums.
QString billAmount(const base::Money &v)
{
    return base::formatNumber(v.toDouble(), u"#,###") + QLatin1Char(' ')
            + core::ccySign(v.currency());
}

// A null name leaves the object name unset and an empty role leaves the style role unset, so plain
// labels can skip either.
QLabel *billLabel(const QString &text, QWidget *parent, const char *name, const QString &role = {})
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    if (!role.isEmpty())
        kit::setRole(l, role);
    return l;
}

QFrame *billDivider(QWidget *parent)
{
    auto *d = new QFrame(parent);
    kit::setRole(d, QStringLiteral("divider"));
    return d;
}

// A chip: an icon and a short text in one colour on a faint tint of it.
QWidget *billChip(const QString &kind, const QString &icon, const QString &text, const QColor &color, QWidget *parent)
{
    auto *chip = new kit::IconBadge(QString(), 10, parent);
    chip->setObjectName(QStringLiteral("billChip"));
    chip->setProperty("kind", kind);
    QColor tint = color;
    // A low alpha keeps the hue and lets the card show through, so the same colour at full
    // strength stays readable on top.
    tint.setAlphaF(0.12f);
    // The colours are set before the two labels below copy the chip's palette; in the other order
    // they would copy the palette as it was before.
    chip->setColors(tint, color);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(4);
    auto *glyph = new QLabel(materialGlyph(icon), chip);
    glyph->setFont(materialFont(14));
    glyph->setPalette(chip->palette());
    row->addWidget(glyph);
    auto *label = new QLabel(text, chip);
    label->setObjectName(QStringLiteral("billChipText"));
    label->setPalette(chip->palette());
    row->addWidget(label);
    return chip;
}

QPushButton *billButton(const char *name, const QString &text, const QString &icon, QWidget *parent,
        const QString &variant = QStringLiteral("text"))
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setProperty("variant", variant);
    // Danger buttons take the on-fill colour for their icon, other variants the dark primary
    // colour. An empty icon name gives a text-only button, as for the close buttons.
    if (!icon.isEmpty())
        b->setIcon(materialIcon(icon, variant == u"danger" ? AppColors::onFill() : AppColors::primaryDark()));
    return b;
}

} // namespace

// The order is copied out before args is moved from. Members initialise in declaration order and
// _order is declared ahead of _args, so swapping those two fields would read a moved-from value.
// Without an order in the arguments a default-constructed one is shown. The rights are held by
// reference, so the caller's Perms object has to outlive the dialog.
ReceiptDialog::ReceiptDialog(BillArgs args, PrintingServices printing, const core::Perms &perms)
    : _order(args.order.value_or(core::Order()))
    , _args(std::move(args))
    , _printing(std::move(printing))
    , _perms(perms)
{
    setObjectName(QStringLiteral("receiptDialog"));
    setMaxCardWidth(420);
    build();
}

// Fills the card from top to bottom: band, chips, scrolling lines, totals, notes, action bar. The
// order's state and the user's rights decide here which widgets exist, so a later change of rights
// does not add or remove buttons already built.
void ReceiptDialog::build()
{
    // Only the exact text "voided" counts as cancelled; any other status is shown as completed.
    // The flag also removes the A4 button and the corrections and adds the reason note.
    const bool voided = _order.status == u"voided";
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(8);

    auto *band = new QWidget(card());
    kit::setRole(band, QStringLiteral("dialogBand"));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(18, 12, 18, 12);
    auto *ids = new QVBoxLayout;
    ids->addWidget(billLabel(QStringLiteral("ໃບບິນ"), band, nullptr, QStringLiteral("onBrandSubtitle")));
    ids->addWidget(billLabel(QStringLiteral("#") + _order.id, band, "billHeaderId", QStringLiteral("onBrandTitle")));
    bandRow->addLayout(ids, 1);
    auto *pill = new kit::IconBadge(voided ? QStringLiteral("ຍົກເລີກ") : QStringLiteral("ສຳເລັດ"), -1, band);
    pill->setObjectName(QStringLiteral("billStatus"));
    pill->setProperty("voided", voided);
    pill->setContentsMargins(12, 4, 12, 4);
    pill->setColors(voided ? AppColors::errorRed() : AppColors::successGreen(), AppColors::onFill());
    bandRow->addWidget(pill);
    col->addWidget(band);

    auto *chips = new QHBoxLayout;
    chips->setContentsMargins(16, 0, 16, 0);
    chips->setSpacing(6);
    const QColor blueGrey(0x54, 0x6E, 0x7A);
    // The stored moment is shown in the device's local zone: 17:30 UTC on the 1st reads 00:30 on
    // the 2nd on a device set to UTC+7.
    chips->addWidget(billChip(QStringLiteral("time"), QStringLiteral("schedule"),
            _order.date.toQDateTime().toLocalTime().toString(QStringLiteral("dd/MM/yy HH:mm")), blueGrey, card()));
    chips->addWidget(billChip(QStringLiteral("cashier"), QStringLiteral("person"), _order.cashierName, blueGrey, card()));
    // The comparison is exact and case-sensitive. It picks the chip's icon and decides whether the
    // address and phone note appears below the totals.
    const bool delivery = _order.orderType == u"Delivery";
    chips->addWidget(billChip(QStringLiteral("type"), delivery ? QStringLiteral("delivery_dining") : QStringLiteral("storefront"),
            _order.orderType, AppColors::brandOrange(), card()));
    // Only "Pending" gives the red chip with "danger" set to true; any other method, even an empty
    // one, gives the green chip.
    const bool pending = _order.paymentMethod == u"Pending";
    QWidget *method = billChip(QStringLiteral("method"), QStringLiteral("payments"),
            core::bill::methodText(_order.paymentMethod), pending ? AppColors::errorRed() : AppColors::successGreen(), card());
    method->setProperty("danger", pending);
    chips->addWidget(method);
    chips->addStretch(1);
    col->addLayout(chips);
    col->addWidget(billDivider(card()));

    // Created without a parent, because it is handed to setScrollBody() once it is filled.
    auto *lines = new QWidget;
    auto *linesCol = new QVBoxLayout(lines);
    linesCol->setContentsMargins(16, 0, 16, 0);
    for (const core::CartItem &item : _order.items) {
        auto *row = new QWidget(lines);
        row->setObjectName(QStringLiteral("billLine"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        h->addWidget(billLabel(QStringLiteral("×") + QString::number(item.quantity), row, "billLineQty",
                             QStringLiteral("countBadge")),
                0, Qt::AlignTop);
        auto *text = new QVBoxLayout;
        const QString size = item.sizeText();
        text->addWidget(billLabel(item.product.name + (size.isEmpty() ? QString() : QStringLiteral(" (") + size + QLatin1Char(')')),
                row, "billLineName", QStringLiteral("strong")));
        // Toppings share one label: egg and cheese read "+ egg, cheese". A line without toppings
        // gets no label, rather than a bare plus sign.
        if (!item.toppings.isEmpty()) {
            QStringList names;
            for (const core::Product &t : item.toppings)
                names << t.name;
            text->addWidget(billLabel(QStringLiteral("+ ") + names.join(QStringLiteral(", ")), row, "billLineToppings",
                    QStringLiteral("muted")));
        }
        if (!item.note.isEmpty())
            text->addWidget(billLabel(QStringLiteral("ໝາຍເຫດ: ") + item.note, row, "billLineNote", QStringLiteral("errorText")));
        h->addLayout(text, 1);
        // The line's stored total is shown as it stands; nothing is multiplied by the quantity
        // here.
        h->addWidget(
                billLabel(billAmount(item.totalPrice), row, "billLineAmount"), 0, Qt::AlignTop);
        linesCol->addWidget(row);
    }
    // The stretch takes up spare height, so a short bill keeps its lines together at the top.
    linesCol->addStretch(1);
    // This is the one item in the column with a stretch factor, so the lines absorb the free
    // height and scroll when there are many, while the band, totals and buttons stay in view.
    col->addWidget(setScrollBody(lines, QStringLiteral("billLines")), 1);
    col->addWidget(billDivider(card()));

    auto *totals = new QVBoxLayout;
    totals->setContentsMargins(16, 0, 16, 0);
    // core::bill::totalRows decides which rows exist, their order, prefix and highlight; the loop
    // only draws them. The rows share one object name, so the "key" property is what tells them
    // apart.
    for (const core::bill::TotalRow &t : core::bill::totalRows(_order)) {
        auto *row = new QWidget(card());
        row->setObjectName(QStringLiteral("billTotal"));
        row->setProperty("key", t.key);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(billLabel(t.label, row, "billTotalLabel", QStringLiteral("muted")), 1);
        h->addWidget(billLabel(t.prefix + billAmount(t.amount), row, "billTotalAmount",
                t.green ? QStringLiteral("success") : QString()));
        totals->addWidget(row);
    }
    totals->addWidget(billDivider(card()));
    auto *finalRow = new QHBoxLayout;
    finalRow->addWidget(billLabel(QStringLiteral("ຍອດສຸດທິ"), card(), nullptr, QStringLiteral("barTitle")), 1);
    // The sign is dropped for display: a final amount of -15000 is shown as 15000, while _order
    // keeps the signed value.
    auto *final = billLabel(billAmount(_order.finalAmount.abs()), card(), "billFinal",
            QStringLiteral("accentTitle"));
    finalRow->addWidget(final);
    totals->addLayout(finalRow);
    col->addLayout(totals);

    if (delivery) {
        // Absent and empty values both become a dash, so the note keeps its two lines whichever
        // part is missing.
        const auto orDash = [](const std::optional<QString> &v) { return v && !v->isEmpty() ? *v : QStringLiteral("-"); };
        auto *note = billLabel(QStringLiteral("📍 ") + orDash(_order.deliveryAddress) + QStringLiteral("\n☎ ")
                        + orDash(_order.customerPhone),
                card(), "billDeliveryNote", QStringLiteral("tintCard"));
        note->setWordWrap(true);
        col->addWidget(note);
    }
    if (voided) {
        // A bill voided with no stored reason shows a dash after the label.
        auto *note = billLabel(QStringLiteral("ບິນຍົກເລີກ: ") + _order.voidReason.value_or(QStringLiteral("-")), card(),
                "billVoidNote", QStringLiteral("errorText"));
        note->setWordWrap(true);
        note->setContentsMargins(16, 4, 16, 4);
        col->addWidget(note);
    }
    col->addWidget(billDivider(card()));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 0, 12, 0);
    bar->setSpacing(4);
    bar->addStretch(1);
    auto *print = billButton("billPrint", QStringLiteral("ພິມບິນ"), QStringLiteral("print"), card());
    // A print handler from the opener replaces the dialog's own printing entirely, so the message
    // and the failure dialog of printBill() do not come into play then. The button is there for
    // voided bills too.
    connect(print, &QPushButton::clicked, this, [this] {
        if (_args.onPrint)
            _args.onPrint();
        else
            printBill();
    });
    bar->addWidget(print);
    if (!voided) {
        auto *a4 = billButton("billA4", QStringLiteral("A4"), QStringLiteral("description"), card());
        connect(a4, &QPushButton::clicked, this, &ReceiptDialog::openDocument);
        bar->addWidget(a4);
    }
    // The condition shared by the three corrections. Each button also needs its own handler and
    // its own right: with all handlers given, a user holding sale.edit but not sale.void sees the
    // edit button and no void button.
    const bool corrections = !_args.readOnly && !voided;
    if (corrections && _args.onEdit && _perms.can(QStringLiteral("sale.edit"))) {
        auto *edit = billButton("billEdit", QStringLiteral("ແກ້ໄຂ"), QStringLiteral("edit"), card());
        connect(edit, &QPushButton::clicked, this, &ReceiptDialog::requestEdit);
        bar->addWidget(edit);
    }
    if (corrections && _args.onChangePayment && _perms.can(QStringLiteral("sale.paymethod"))) {
        auto *pay = billButton("billPayMethod", QStringLiteral("ວິທີຈ່າຍ"), QStringLiteral("swap_horiz"), card());
        connect(pay, &QPushButton::clicked, this, [this] { changePayment(); });
        bar->addWidget(pay);
    }
    if (corrections && _args.onVoid && _perms.can(QStringLiteral("sale.void"))) {
        auto *cancel = billButton("billVoid", QStringLiteral("ຍົກເລີກ"), QStringLiteral("cancel"), card(), QStringLiteral("danger"));
        connect(cancel, &QPushButton::clicked, this, [this] { confirmVoid(); });
        bar->addWidget(cancel);
    }
    auto *more = new QToolButton(card());
    more->setObjectName(QStringLiteral("billMore"));
    more->setToolTip(QStringLiteral("ເພີ່ມເຕີມ"));
    more->setAccessibleName(more->toolTip());
    more->setIcon(materialIcon(QStringLiteral("more_vert"), AppColors::textStrong()));
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    // The reference captures work because the lambda is called only inside build(). The connection
    // keeps its own copy of the member pointer. The data value just tags the action; triggering it
    // calls fn without reading the tag.
    const auto entry = [&](const char *name, const QString &text, const QString &value, void (ReceiptDialog::*fn)()) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setData(value);
        connect(a, &QAction::triggered, this, fn);
    };
    entry("billShare", QStringLiteral("ສົ່ງບິນ (WhatsApp)"), QStringLiteral("share"), &ReceiptDialog::shareBill);
    entry("billCopy", QStringLiteral("ກ໊ອບປີ້ບິນ"), QStringLiteral("copy"), &ReceiptDialog::copyOrder);
    entry("billKitchen", QStringLiteral("ພິມໃບຄົວຊ້ຳ"), QStringLiteral("kitchen"), &ReceiptDialog::reprintKitchen);
    more->setMenu(menu);
    bar->addWidget(more);
    auto *close = billButton("billClose", QStringLiteral("ປິດ"), QString(), card());
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    bar->addWidget(close);
    col->addLayout(bar);
}

// An order that yields no valid link is passed over silently. If the link is valid but nothing
// opens it, the failure goes to the log and the dialog stays as it is.
void ReceiptDialog::shareBill()
{
    const QUrl link = core::bill::shareLink(_order);
    if (!link.isValid())
        return;
    core::UrlOpener &urls = *_printing.urls;
    if (!urls.openUrl(link))
        base::logLine(QStringLiteral("bill share: no program opened the chat link"));
}

// Replaces whatever the clipboard held with the text form of the whole bill.
void ReceiptDialog::copyOrder()
{
    QApplication::clipboard()->setText(core::bill::billText(_order));
    showMessageBar(this, QStringLiteral("📋 ກ໊ອບປີ້ບິນແລ້ວ"));
}

// Starts the print and returns at once. The message therefore says only that printing has begun; a
// failure is reported later by the coroutine itself.
void ReceiptDialog::printBill()
{
    showMessageBar(this, QStringLiteral("🖨️ ກຳລັງເປີດໜ້າພິມ..."));
    base::spawn(runPrint(false), QStringLiteral("bill print"));
}

// Takes the same path as printBill(), with the flag that selects the kitchen slip.
void ReceiptDialog::reprintKitchen()
{
    showMessageBar(this, QStringLiteral("🍳 ກຳລັງເປີດໜ້າພິມໃບຄົວ..."));
    base::spawn(runPrint(true), QStringLiteral("bill kitchen reprint"));
}

// Both kinds of print run here. The order copy, the print service and the guard on the dialog are
// locals of the coroutine, because the user may close the bill while the printer is still working.
// Members are read only before the first suspension, and code added after a co_await has to go
// through self.
QCoro::Task<> ReceiptDialog::runPrint(bool kitchen)
{
    QPointer<ReceiptDialog> self(this);
    const core::Order order = _order;
    try {
        // Thrown inside the try block so that it ends in the same problem dialog as a printer
        // failure. It must stay ahead of the preference reads below, which dereference the
        // pointer.
        if (!_printing.prefs)
            throw base::Error(QStringLiteral("ພິມບໍ່ໄດ້"), QStringLiteral("no printing services"));
        core::BluetoothPrintService service(_printing.printContext());
        if (kitchen) {
            auto run = service.printKitchenRouted(order.toJson(), core::KitchenPrintMode::Manual);
            co_await run;
        } else {
            base::Prefs &prefs = *_printing.prefs;
            // The named local keeps the task alive until the await has finished. Logo, paper size
            // and shop details are read for each print, so a changed setting applies to the next
            // one without reopening the bill.
            auto run = service.printReceipt(core::shopPrefs::shopLogoPath.read(prefs), order,
                    core::devicePrefs::printerSize.read(prefs),
                    core::shopPrefs::shopAddress.read(prefs),
                    core::shopPrefs::shopName.read(prefs),
                    core::shopPrefs::shopPhone.read(prefs));
            co_await run;
        }
    } catch (const std::exception &e) {
        // Every failure is shown: the receipt printer raises when nothing printed.
        PrinterProblem problem = printerProblemOf(e);
        // Names the kitchen slip as what failed; for a bill the text chosen by printerProblemOf()
        // stays.
        if (kitchen)
            problem.what = QStringLiteral("ໃບຄົວ");
        // If the dialog was destroyed during the print, self is null here instead of a dangling
        // pointer.
        showPrinterProblem(self, problem);
    }
}

// The order and the handler are copied first, since closing can end this object's life and members
// must not be touched after done(). The handler runs last, so whatever it opens appears with the
// receipt already closed.
void ReceiptDialog::requestEdit()
{
    const core::Order order = _order;
    const auto onEdit = _args.onEdit;
    done(false);
    if (onEdit)
        onEdit(order);
}

// Opens a prompt for the reason over this dialog and returns it, or returns null after a notice
// when the right is missing. The right is tested again because the method is public and the rights
// may have changed since the button was built.
ModalDialog *ReceiptDialog::confirmVoid()
{
    if (!_perms.can(QStringLiteral("sale.void"))) {
        showNoPermission(this, QStringLiteral("ຍົກເລີກບິນ"));
        return nullptr;
    }
    auto *confirm = new ModalDialog;
    confirm->setObjectName(QStringLiteral("voidConfirm"));
    confirm->setMaxCardWidth(380);
    auto *col = new QVBoxLayout(confirm->card());
    col->setContentsMargins(20, 18, 20, 16);
    auto *title = new QLabel(QStringLiteral("ຍົກເລີກບິນ"), confirm->card());
    kit::setRole(title, QStringLiteral("dialogTitle"));
    col->addWidget(title);
    auto *reason = new QLineEdit(confirm->card());
    reason->setObjectName(QStringLiteral("voidReason"));
    reason->setPlaceholderText(QStringLiteral("ເຫດຜົນການຍົກເລີກ"));
    kit::nameInput(reason, reason->placeholderText());
    col->addWidget(reason);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = billButton("voidClose", QStringLiteral("ປິດ"), QString(), confirm->card());
    connect(close, &QPushButton::clicked, confirm, [confirm] { confirm->done(false); });
    actions->addWidget(close);
    auto *ok = billButton("voidConfirmButton", QStringLiteral("ຢືນຢັນ"), QString(), confirm->card(), QStringLiteral("danger"));
    QPointer<ReceiptDialog> self(this);
    // The prompt is the context object, so the connection ends with it. The receipt is reached
    // only through the guard, as it may be gone by the time the button is pressed.
    connect(ok, &QPushButton::clicked, confirm, [self, confirm, reason] {
        const QString text = reason->text();
        if (text.isEmpty())
            return; // the prompt stays
        // The reason was read before this call because its field belongs to the prompt being
        // closed. The receipt then closes with false although the void goes ahead, so its result
        // cannot tell an opener that a void was asked for; only the handler does.
        confirm->done(true);
        if (!self)
            return;
        const auto onVoid = self->_args.onVoid;
        self->done(false);
        if (onVoid)
            onVoid(text);
    });
    actions->addWidget(ok);
    col->addLayout(actions);
    confirm->setInitialFocus(reason);
    confirm->open(this);
    return confirm;
}

// Opens the payment choice over the receipt and returns that dialog. If it finishes with false,
// the receipt stays open and no handler is called.
ModalDialog *ReceiptDialog::changePayment()
{
    auto *dialog = new BillPaymentDialog(_order);
    QPointer<ReceiptDialog> self(this);
    connect(dialog, &ModalDialog::finished, this, [self, dialog](bool ok) {
        if (!ok || !self)
            return;
        // Choice and split are read while the finished signal is being delivered, when the payment
        // dialog still exists. They and the handler are held in locals, so nothing depends on
        // either dialog once the receipt has closed.
        const QString key = dialog->choice();
        const std::optional<base::Json> split = dialog->split();
        const auto onChange = self->_args.onChangePayment;
        self->done(false);
        if (onChange)
            onChange(key, split);
    });
    dialog->open(this);
    return dialog;
}

// Unlike the corrections, this does not close the receipt before opening the page.
void ReceiptDialog::openDocument()
{
    OrderDocumentArgs args{_args.user, _order, _args.products};
    openPageOrPlaceholder(this, pages::orderDocument, QStringLiteral("ເອກະສານ A4"), args);
}

} // namespace ui

#include "moc_receipt_dialog.cpp"
