/*
 * Shows the state of a PaymentDialogModel as one payment form and sends what the cashier enters
 * back to it. The constructor takes over the model, build() creates the widgets once and connects
 * them to the model's setters, and refresh() then sets texts, visibility and selected chips from
 * the state each time the model emits `changed`. Amounts and rules are worked out in the model,
 * not here. Confirming goes from onConfirm() to the model and comes back through its `confirmed`
 * signal, which closes the dialog and passes the payment on. Redeeming points and adding a
 * customer open small dialogs of their own that call the same model.
 */
#include "ui/checkout/payment_dialog.h"

#include "base/money.h"
#include "core/common/qr_image.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "ui/checkout/payment_dialog_model.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

// Values exchanged with the model and compared with its `method` and `orderType`, so they must
// stay as they are whatever the chips show. The method chips have separate captions; the delivery
// chip shows its value directly.
const QString kCash = QStringLiteral("Cash");
const QString kQr = QStringLiteral("QR");
const QString kCredit = QStringLiteral("Credit");
const QString kDelivery = QStringLiteral("Delivery");

// Wraps by default, so a caller that needs one line has to switch wrapping off again, as build()
// does for the due. An empty role keeps the plain label style.
QLabel *label(const QString &text, const QString &role, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!role.isEmpty())
        kit::setRole(l, role);
    return l;
}

// The sign follows the currency the amount itself carries, not the shop's, so amounts of different
// currencies can be shown side by side.
QString money(const base::Money &amount)
{
    return amount.format() + QLatin1Char(' ')
            + core::ccySign(amount.currency());
}

// Writes a field from code without the model hearing of it. The comparison matters while the user
// types: QLineEdit::setText() moves the cursor to the end, so rewriting equal text would make it
// jump. The blocker holds back textChanged, so a caller whose new text the model must know has to
// pass it on itself, as the plate field does.
void setText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text) {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
}

// The shop's own QR picture: a data URL or a file of this device; none for a web address,
// which the frame shows by its caption only.
QPixmap shopQrPicture(const QString &ref)
{
    QPixmap pix;
    if (ref.startsWith(QLatin1String("data:"))) {
        // The payload starts after the first comma: in "data:image/png;base64,iVBO" the comma is
        // at index 21 and decoding starts at 22. Without a comma indexOf() gives -1 and the
        // picture stays null.
        const qsizetype comma = ref.indexOf(QLatin1Char(','));
        if (comma > 0)
            pix.loadFromData(QByteArray::fromBase64(ref.mid(comma + 1).toLatin1()));
    } else if (!ref.startsWith(QLatin1String("http")) && QFile::exists(ref)) {
        // A file that is there but holds no readable image leaves `pix` null, as QPixmap::load()
        // then fails; the caller gets an empty picture rather than an error.
        pix.load(ref);
    }
    return pix;
}

// Tells whether a reference is set up, not whether it can be drawn. A web address counts, so the
// hint to set up a QR stays hidden although shopQrPicture() returns nothing for it.
bool hasShopQr(const std::optional<QString> &ref)
{
    return ref && (ref->startsWith(QLatin1String("data:")) || ref->startsWith(QLatin1String("http"))
                   || QFile::exists(*ref));
}

} // namespace

// `model` must not be null and must come from the heap, since the dialog becomes its parent. The
// order counts: build() reads the model's state, and refresh() touches widgets that build()
// creates.
PaymentDialog::PaymentDialog(PaymentDialogModel *model, std::optional<QString> qrImagePath)
    : ModalDialog(Placement::Center)
    , _model(model)
    , _qrImagePath(std::move(qrImagePath))
{
    setObjectName(QStringLiteral("payDialog"));
    // As a child the model is deleted with the dialog, so the pointers to it held by the dialogs
    // opened from here are QPointers.
    _model->setParent(this);
    setMaxCardWidth(480); // narrower windows give the card all they have
    build();
    connect(_model, &PaymentDialogModel::changed, this, &PaymentDialog::refresh);
    connect(_model, &PaymentDialogModel::confirmed, this, &PaymentDialog::onModelConfirmed);
    // Closing any way but confirming: the model writes the display back to the cart.
    // The model, not this: a dialog destroyed unfinished emits from the base's destructor.
    connect(this, &ModalDialog::finished, _model, [model = _model] { model->close(); });
    // The first fill. build() leaves many labels empty and most sections without a visibility, so
    // the form isn't ready to be shown before this.
    refresh();
}

PaymentDialog::~PaymentDialog() = default;

// Adds a label and a number field to `into` and returns the field. Connecting it to the model is
// left to the caller, which can set a starting text first. `labelOut` is for labels that refresh()
// rewords later.
QLineEdit *PaymentDialog::moneyField(const QString &key, QVBoxLayout *into, const QString &text,
        QLabel **labelOut)
{
    auto *l = label(text, QStringLiteral("inputLabel"), this);
    into->addWidget(l);
    if (labelOut)
        *labelOut = l;
    auto *edit = new QLineEdit(this);
    edit->setObjectName(key);
    // The validator is a child of the field and goes away with it. It checks typing only:
    // QLineEdit::setText() doesn't ask a validator, so text written from the state is shown as it
    // is.
    edit->setValidator(
            new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, edit));
    into->addWidget(edit);
    // With an empty caption there is nothing to name the field by yet. The deposit is such a case;
    // refresh() names it once its label has words.
    if (!text.isEmpty())
        kit::nameInput(edit, l);
    return edit;
}

// Runs once, from the constructor. The sections go top to bottom into the scrolling body, while
// the money band, the awaiting box and the confirm button go into the card below it. Inputs report
// straight to the model's setters. The chip lists are filled in a fixed order that refresh()
// relies on by index, so a chip added or moved here has to be added or moved there too.
void PaymentDialog::build()
{
    // Read here for the things settled once: the car wash section, its workers and the credit
    // chip. refresh() doesn't look at these again.
    const core::PaymentInputs &in = _model->state().inputs();
    auto *outer = new QVBoxLayout(card());

    auto *title = new QHBoxLayout;
    auto *icon = new QLabel(materialGlyph(QStringLiteral("payments")), card());
    icon->setFont(materialFont(24));
    title->addWidget(icon);
    title->addWidget(label(QStringLiteral("ຊຳລະເງິນ"), QStringLiteral("dialogTitle"), card()), 1);
    auto *close = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("✕"), card());
    close->setObjectName(QStringLiteral("payClose"));
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    title->addWidget(close);
    outer->addLayout(title);

    auto *scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *v = new QVBoxLayout(body);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // 1. Wholesale.
    _wholesaleRow = new QFrame(body);
    _wholesaleRow->setObjectName(QStringLiteral("payWholesaleRow"));
    kit::setRole(_wholesaleRow, QStringLiteral("outlinedCard"));
    {
        auto *h = new QHBoxLayout(_wholesaleRow);
        auto *texts = new QVBoxLayout;
        texts->addWidget(label(QStringLiteral("ໂໝດຂາຍສົ່ງ"), QStringLiteral("strong"), _wholesaleRow));
        _wholesaleHint = label({}, QStringLiteral("caption"), _wholesaleRow);
        texts->addWidget(_wholesaleHint);
        h->addLayout(texts, 1);
        _wholesale = new QCheckBox(_wholesaleRow);
        kit::nameInput(_wholesale, QStringLiteral("ໂໝດຂາຍສົ່ງ"));
        _wholesale->setObjectName(QStringLiteral("payWholesale"));
        // QCheckBox::toggled also fires for setChecked() from code, which is why refresh() blocks
        // the box's signals while it copies the state into it. The split and awaiting boxes work
        // the same way.
        connect(_wholesale, &QCheckBox::toggled, _model, &PaymentDialogModel::setWholesale);
        h->addWidget(_wholesale);
    }
    v->addWidget(_wholesaleRow);

    // 2. Summary.
    auto *summaryBox = new QFrame(body);
    summaryBox->setObjectName(QStringLiteral("paySummary"));
    kit::setRole(summaryBox, QStringLiteral("card"));
    _summary = new QVBoxLayout(summaryBox);
    v->addWidget(summaryBox);

    // 3. Member slot.
    _searchBox = new QWidget(body);
    {
        auto *sv = new QVBoxLayout(_searchBox);
        sv->setContentsMargins(0, 0, 0, 0);
        _memberSearch = new QLineEdit(_searchBox);
        _memberSearch->setObjectName(QStringLiteral("payMemberSearch"));
        _memberSearch->setPlaceholderText(QStringLiteral("ຄົ້ນຫາສະມາຊິກ (ຊື່/ເບີໂທ)"));
        kit::nameInput(_memberSearch, _memberSearch->placeholderText());
        connect(_memberSearch, &QLineEdit::textChanged, _model, &PaymentDialogModel::setMemberQuery);
        sv->addWidget(_memberSearch);
        _memberList = new QListWidget(_searchBox);
        _memberList->setObjectName(QStringLiteral("payMemberList"));
        _memberList->setMaximumSize(320, 220);
        // The row of the clicked item is the index into foundMembers(), because refreshMember()
        // adds one item for each member in that order. The bounds check covers a list that has
        // changed since it was filled.
        connect(_memberList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
            const int row = _memberList->row(item);
            // Held in a list of its own, so the member handed to selectMember() stays valid while
            // the model changes its results. The item isn't used after row(), as a refresh clears
            // the list and deletes it.
            const QList<core::Member> found = _model->foundMembers();
            if (row >= 0 && row < found.size())
                _model->selectMember(found[row]);
        });
        sv->addWidget(_memberList);
        auto *add = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເພີ່ມລູກຄ້າໃໝ່"), _searchBox);
        add->setObjectName(QStringLiteral("payMemberAdd"));
        connect(add, &QPushButton::clicked, this, &PaymentDialog::openQuickAdd);
        sv->addWidget(add);
    }
    v->addWidget(_searchBox);
    _memberCard = new QFrame(body);
    _memberCard->setObjectName(QStringLiteral("payMemberCard"));
    kit::setRole(_memberCard, QStringLiteral("outlinedCard"));
    {
        auto *h = new QHBoxLayout(_memberCard);
        auto *texts = new QVBoxLayout;
        _memberName = label({}, QStringLiteral("strong"), _memberCard);
        _memberName->setObjectName(QStringLiteral("payMemberName"));
        _memberPoints = label({}, QStringLiteral("muted"), _memberCard);
        _memberBalance = label({}, QStringLiteral("error"), _memberCard);
        _memberBalance->setObjectName(QStringLiteral("payMemberBalance"));
        texts->addWidget(_memberName);
        texts->addWidget(_memberPoints);
        texts->addWidget(_memberBalance);
        h->addLayout(texts, 1);
        _redeem = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ແລກແຕ້ມ"), _memberCard);
        _redeem->setObjectName(QStringLiteral("payRedeem"));
        connect(_redeem, &QPushButton::clicked, this, &PaymentDialog::openRedeem);
        h->addWidget(_redeem);
        auto *clear = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("✕"), _memberCard);
        clear->setObjectName(QStringLiteral("payMemberClear"));
        connect(clear, &QPushButton::clicked, _model, &PaymentDialogModel::clearMember);
        h->addWidget(clear);
    }
    v->addWidget(_memberCard);

    // 4. Manual discount.
    _discountRow = new QWidget(body);
    {
        auto *dv = new QVBoxLayout(_discountRow);
        dv->setContentsMargins(0, 0, 0, 0);
        _discount = moneyField(QStringLiteral("payDiscount"), dv, QStringLiteral("ສ່ວນຫຼຸດ"));
        // Seeds the field before the connection exists. refresh() never writes this field again,
        // so from here on what is typed flows one way, to the model. The delivery fee and the
        // deposit are handled alike.
        setText(_discount, _model->state().discountText);
        connect(_discount, &QLineEdit::textChanged, _model, &PaymentDialogModel::setDiscountText);
        auto *modes = new QHBoxLayout;
        // The position is the discount mode given to setDiscountMode(): 0 is an amount in the
        // shop's currency, 1 percent, 2 baht. refresh() derives the same numbers to mark the
        // chosen chip.
        const QStringList keys = {QStringLiteral("payDiscountAmount"),
                QStringLiteral("payDiscountPercent"), QStringLiteral("payDiscountBaht")};
        const QStringList texts = {core::ccySign(_model->state().inputs().currency),
                QStringLiteral("%"), QStringLiteral("ບາດ")};
        for (int i = 0; i < 3; ++i) {
            auto *chip = kit::makeChip(keys[i], texts[i], _discountRow);
            connect(chip, &QPushButton::clicked, this, [this, i] { _model->setDiscountMode(i); });
            modes->addWidget(chip);
            _discountModes << chip;
        }
        dv->addLayout(modes);
    }
    v->addWidget(_discountRow);

    // 5. Split.
    _split = new QCheckBox(QStringLiteral("ແຍກຈ່າຍ (Split Bill)"), body);
    _split->setObjectName(QStringLiteral("paySplit"));
    connect(_split, &QCheckBox::toggled, _model, &PaymentDialogModel::setSplit);
    v->addWidget(_split);

    // 6. Order type.
    {
        auto *h = new QHBoxLayout;
        // These strings are both the captions and the order types sent to the model. refresh()
        // compares the state with the same list in the same order to find the chip to select.
        const QStringList types = {QStringLiteral("Take-away"), QStringLiteral("Dine-in"), kDelivery};
        const QStringList keys = {QStringLiteral("payTypeTakeAway"), QStringLiteral("payTypeDineIn"),
                QStringLiteral("payTypeDelivery")};
        for (int i = 0; i < 3; ++i) {
            auto *chip = kit::makeChip(keys[i], types[i], body);
            const QString type = types[i];
            connect(chip, &QPushButton::clicked, this, [this, type] { _model->setOrderType(type); });
            h->addWidget(chip);
            _types << chip;
        }
        v->addLayout(h);
    }

    // 7. Car wash.
    _carWash = new QWidget(body);
    {
        auto *cv = new QVBoxLayout(_carWash);
        cv->setContentsMargins(0, 0, 0, 0);
        QLabel *plateLabel = label(QStringLiteral("🚙 ທະບຽນລົດ (ຂ້າມໄດ້)"), QStringLiteral("inputLabel"), _carWash);
        cv->addWidget(plateLabel);
        _plate = new QLineEdit(_carWash);
        _plate->setObjectName(QStringLiteral("payPlate"));
        kit::nameInput(_plate, plateLabel);
        // Keeps the plate in capitals. Typing "ab1" rewrites the field to "AB1" with its signals
        // blocked, so this handler doesn't run again for the rewrite, and the model is given "AB1"
        // by the direct call below.
        connect(_plate, &QLineEdit::textChanged, this, [this](const QString &t) {
            const QString upper = t.toUpper();
            if (upper != t)
                setText(_plate, upper);
            _model->setPlateText(upper);
        });
        cv->addWidget(_plate);
        _worker = new QComboBox(_carWash);
        _worker->setObjectName(QStringLiteral("payWorker"));
        // Entry 0 stands for no worker. The entries are added before the connection is made,
        // because adding the first one changes the current index and would otherwise report a
        // choice nobody made.
        _worker->addItem(QStringLiteral("— ບໍ່ລະບຸ —"));
        for (const QString &w : in.carWashWorkers)
            _worker->addItem(w);
        connect(_worker, &QComboBox::currentIndexChanged, this, [this](int i) {
            // Index 0, and -1 for no current entry, both become nullopt; from 1 on the worker's
            // name is sent.
            _model->setWorker(i > 0 ? std::optional<QString>(_worker->itemText(i)) : std::nullopt);
        });
        QLabel *workerLabel = label(QStringLiteral("👷 ພະນັກງານທີ່ລ້າງ"), QStringLiteral("inputLabel"), _carWash);
        kit::nameInput(_worker, workerLabel);
        // Without workers the box and its label stay out of the layout. They still exist as
        // children of the section, so they must be hidden, or they would be drawn unplaced in its
        // corner.
        if (!in.carWashWorkers.isEmpty()) {
            cv->addWidget(workerLabel);
            cv->addWidget(_worker);
        } else {
            _worker->hide();
            workerLabel->hide();
        }
    }
    // Decided once from the inputs; refresh() leaves this section alone.
    _carWash->setVisible(in.carWashMode);
    v->addWidget(_carWash);

    // 8. Delivery.
    _delivery = new QWidget(body);
    {
        auto *dv = new QVBoxLayout(_delivery);
        dv->setContentsMargins(0, 0, 0, 0);
        QLabel *addressLabel = label(QStringLiteral("ທີ່ຢູ່ຈັດສົ່ງ:"), QStringLiteral("inputLabel"), _delivery);
        dv->addWidget(addressLabel);
        _address = new QLineEdit(_delivery);
        _address->setObjectName(QStringLiteral("payAddress"));
        kit::nameInput(_address, addressLabel);
        connect(_address, &QLineEdit::textChanged, _model, &PaymentDialogModel::setAddressText);
        dv->addWidget(_address);
        QLabel *phoneLabel = label(QStringLiteral("ເບີໂທລູກຄ້າ:"), QStringLiteral("inputLabel"), _delivery);
        dv->addWidget(phoneLabel);
        _phone = new QLineEdit(_delivery);
        _phone->setObjectName(QStringLiteral("payPhone"));
        kit::nameInput(_phone, phoneLabel);
        _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        connect(_phone, &QLineEdit::textChanged, _model, &PaymentDialogModel::setPhoneText);
        dv->addWidget(_phone);
        _deliveryFee = moneyField(QStringLiteral("payDeliveryFee"), dv, QStringLiteral("ຄ່າຈັດສົ່ງ:"));
        setText(_deliveryFee, _model->state().deliveryFeeText);
        connect(_deliveryFee, &QLineEdit::textChanged, _model, &PaymentDialogModel::setDeliveryFeeText);
    }
    v->addWidget(_delivery);

    // 9. Methods.
    _methods = new QWidget(body);
    {
        auto *h = new QHBoxLayout(_methods);
        h->setContentsMargins(0, 0, 0, 0);
        // Same order as the list in refresh(). Credit has to stay at index 2, since both the
        // permission check below and the "danger" state are applied by that number.
        const QStringList methods = {kCash, kQr, kCredit};
        const QStringList texts = {QStringLiteral("ເງິນສົດ"), QStringLiteral("QR"), QStringLiteral("ຕິດໜີ້")};
        const QStringList keys = {QStringLiteral("payMethodCash"), QStringLiteral("payMethodQr"),
                QStringLiteral("payMethodCredit")};
        for (int i = 0; i < 3; ++i) {
            auto *chip = kit::makeChip(keys[i], texts[i], _methods);
            const QString m = methods[i];
            connect(chip, &QPushButton::clicked, this, [this, m] { _model->setMethod(m); });
            h->addWidget(chip);
            _methodChips << chip;
        }
        // Without the right to sell on credit the chip is hidden for the life of the dialog, as
        // refresh() doesn't set its visibility again.
        _methodChips[2]->setVisible(in.canCredit);
    }
    v->addWidget(_methods);

    // 10. QR panel.
    _qrPanel = new QWidget(body);
    _qrPanel->setObjectName(QStringLiteral("payQrPanel"));
    {
        // The amount and what to do come first: the cashier reads them without scrolling
        // past the code.
        auto *qv = new QVBoxLayout(_qrPanel);
        _qrAmount = label({}, QStringLiteral("display"), _qrPanel);
        _qrAmount->setObjectName(QStringLiteral("payQrAmount"));
        _qrAmount->setAlignment(Qt::AlignCenter);
        qv->addWidget(_qrAmount);
        _qrCaption = label({}, QStringLiteral("strong"), _qrPanel);
        _qrCaption->setObjectName(QStringLiteral("payQrCaption"));
        _qrCaption->setAlignment(Qt::AlignCenter);
        qv->addWidget(_qrCaption);
        // Holds the code drawn from the model's payload, while _qrPicture below holds the shop's
        // own picture. refreshQr() shows one of the two, never both.
        _qrCode = new QLabel(_qrPanel);
        _qrCode->setObjectName(QStringLiteral("payQrCode"));
        _qrCode->setAlignment(Qt::AlignCenter);
        kit::setRole(_qrCode, QStringLiteral("outlinedCard"));
        qv->addWidget(_qrCode, 0, Qt::AlignHCenter);
        _qrPicture = new QLabel(_qrPanel);
        _qrPicture->setObjectName(QStringLiteral("payQrPicture"));
        // The same square the picture is scaled into, so the frame keeps its size also when there
        // is nothing to draw.
        _qrPicture->setFixedSize(250, 250);
        _qrPicture->setAlignment(Qt::AlignCenter);
        qv->addWidget(_qrPicture, 0, Qt::AlignHCenter);
        _qrPlaceholder = label(QStringLiteral("ຕັ້ງ QR ຮັບເງິນທີ່ ຕັ້ງຄ່າ > ໃບບິນ"), QStringLiteral("muted"), _qrPanel);
        _qrPlaceholder->setObjectName(QStringLiteral("payQrPlaceholder"));
        _qrPlaceholder->setAlignment(Qt::AlignCenter);
        qv->addWidget(_qrPlaceholder);
    }
    v->addWidget(_qrPanel);

    // 11. The money band, below the scrolling part: the due, the money received (cash, and
    // the transfer of a split) and the change are always in sight.
    auto *band = new QFrame(card());
    band->setObjectName(QStringLiteral("payBand"));
    kit::setRole(band, QStringLiteral("outlinedCard"));
    auto *bandLayout = new QVBoxLayout(band);
    {
        auto *h = new QHBoxLayout;
        h->addWidget(label(QStringLiteral("ຍອດຕ້ອງຈ່າຍ"), QStringLiteral("strong"), band), 1);
        _due = label({}, QStringLiteral("display"), band);
        _due->setObjectName(QStringLiteral("payDue"));
        // Undoes the wrapping set by label(), so the amount stays on one line.
        _due->setWordWrap(false);
        _due->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(_due);
        bandLayout->addLayout(h);
    }
    _cashPanel = new QWidget(band);
    {
        auto *cv = new QVBoxLayout(_cashPanel);
        cv->setContentsMargins(0, 0, 0, 0);
        auto *chips = new QHBoxLayout;
        // The caption of these chips is the currency code itself, and refresh() reads it back with
        // text() to look up the rate and the selection. Giving them a translated caption would
        // break both.
        for (const char *code : {"LAK", "THB", "USD", "CNY"}) {
            const QString c = QString::fromLatin1(code);
            auto *chip = kit::makeChip(QStringLiteral("payCcy") + c, c, _cashPanel);
            connect(chip, &QPushButton::clicked, this, [this, c] { _model->setCashCcy(c); });
            chips->addWidget(chip);
            _ccyChips << chip;
        }
        cv->addLayout(chips);
        // The label is kept because its wording depends on the state: cash part of a split,
        // foreign cash or plain cash.
        _cash = moneyField(QStringLiteral("payCash"), cv, QStringLiteral("ຮັບເງິນມາ:"), &_cashLabel);
        connect(_cash, &QLineEdit::textChanged, _model, &PaymentDialogModel::setCashText);
        _foreignLine = label({}, QStringLiteral("muted"), _cashPanel);
        _foreignLine->setObjectName(QStringLiteral("payForeignLine"));
        cv->addWidget(_foreignLine);
        // Kip handed over on top of foreign cash; refresh() shows the box for that case alone.
        _kipExtraBox = new QWidget(_cashPanel);
        {
            auto *kv = new QVBoxLayout(_kipExtraBox);
            kv->setContentsMargins(0, 0, 0, 0);
            _kipExtra = moneyField(QStringLiteral("payKipExtra"), kv, QStringLiteral("+ ເງິນກີບເພີ່ມ:"));
            connect(_kipExtra, &QLineEdit::textChanged, _model, &PaymentDialogModel::setKipExtraText);
        }
        cv->addWidget(_kipExtraBox);
        _changeThbRow = new QWidget(_cashPanel);
        {
            auto *h = new QHBoxLayout(_changeThbRow);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(label(QStringLiteral("ທອນເປັນ:"), QStringLiteral("muted"), _changeThbRow));
            // Kip first, baht second: refresh() takes index 1 as baht. Here the caption differs
            // from the code, so the code is captured for the click and also ends the object name.
            for (const char *code : {"LAK", "THB"}) {
                const QString c = QString::fromLatin1(code);
                auto *chip = kit::makeChip(QStringLiteral("payChangeCcy") + c,
                        c == u"LAK" ? QStringLiteral("ກີບ") : QStringLiteral("ບາດ"), _changeThbRow);
                connect(chip, &QPushButton::clicked, this, [this, c] { _model->setChangeCcy(c); });
                h->addWidget(chip);
                _changeChips << chip;
            }
        }
        cv->addWidget(_changeThbRow);
        _changeThb = label({}, QStringLiteral("caption"), _cashPanel);
        _changeThb->setObjectName(QStringLiteral("payChangeThb"));
        cv->addWidget(_changeThb);
    }
    bandLayout->addWidget(_cashPanel);
    _transferBox = new QWidget(band);
    {
        auto *tv = new QVBoxLayout(_transferBox);
        tv->setContentsMargins(0, 0, 0, 0);
        _transfer = moneyField(QStringLiteral("payTransfer"), tv, QStringLiteral("ຍອດເງິນໂອນ:"));
        connect(_transfer, &QLineEdit::textChanged, _model, &PaymentDialogModel::setTransferText);
    }
    bandLayout->addWidget(_transferBox);
    _change = label({}, QStringLiteral("displaySuccess"), band);
    _change->setObjectName(QStringLiteral("payChange"));
    bandLayout->addWidget(_change);

    // 12. Credit.
    _creditPanel = new QWidget(body);
    {
        auto *cv = new QVBoxLayout(_creditPanel);
        cv->setContentsMargins(0, 0, 0, 0);
        _creditWarning = label(QStringLiteral("⚠️ ກະລຸນາເລືອກ/ເພີ່ມລູກຄ້າກ່ອນ (ຕິດໜີ້ຕ້ອງຮູ້ວ່າໃຜຄ້າງ)"),
                QStringLiteral("errorText"), _creditPanel);
        _creditWarning->setObjectName(QStringLiteral("payCreditWarning"));
        cv->addWidget(_creditWarning);
        // Created without a caption, because the label names the currency of the deposit and that
        // can be switched with the chips below. refresh() fills it in.
        _deposit = moneyField(QStringLiteral("payDeposit"), cv, {}, &_depositLabel);
        setText(_deposit, _model->state().depositText);
        connect(_deposit, &QLineEdit::textChanged, _model, &PaymentDialogModel::setDepositText);
        auto *chips = new QHBoxLayout;
        // Chip 0 is the shop's currency and chip 1 baht, so `i == 1` is directly the flag the
        // model expects.
        for (int i = 0; i < 2; ++i) {
            auto *chip = kit::makeChip(
                    i == 0 ? QStringLiteral("payDepositKip") : QStringLiteral("payDepositThb"),
                    i == 0 ? core::ccyWord(_model->state().inputs().currency)
                           : QStringLiteral("ບາດ"),
                    _creditPanel);
            connect(chip, &QPushButton::clicked, this, [this, i] { _model->setDepositBaht(i == 1); });
            chips->addWidget(chip);
            _depositChips << chip;
        }
        cv->addLayout(chips);
        _depositKip = label({}, QStringLiteral("muted"), _creditPanel);
        cv->addWidget(_depositKip);
        _creditLine = label({}, QStringLiteral("errorText"), _creditPanel);
        _creditLine->setObjectName(QStringLiteral("payCreditLine"));
        cv->addWidget(_creditLine);
        _creditThb = label({}, QStringLiteral("muted"), _creditPanel);
        cv->addWidget(_creditThb);
    }
    v->addWidget(_creditPanel);
    // Takes up the spare height, so with few sections visible they stay together at the top
    // instead of being spread out.
    v->addStretch(1);
    // The band was built before the credit panel but is added here, after the scroll area, to the
    // card's own layout. The order of these calls, not of creation, gives the order on screen.
    outer->addWidget(band);

    // Actions.
    _awaiting = new QCheckBox(QStringLiteral("🕐 ລໍຖ້າຊຳລະ (ລູກຄ້າຍັງບໍ່ຈ່າຍ)"), card());
    _awaiting->setObjectName(QStringLiteral("payAwaiting"));
    _awaiting->setToolTip(QStringLiteral("ເກັບ 'ລໍຖ້າຊຳລະ' — ຍັງບໍ່ນັບຍອດຂາຍ · "
                                         "ເງິນເຂົ້າແລ້ວຄ່ອຍກົດຮັບໃນເມນູ 'ລໍຖ້າຊຳລະ'"));
    connect(_awaiting, &QCheckBox::toggled, _model, &PaymentDialogModel::setAwaiting);
    outer->addWidget(_awaiting);
    _confirm = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຢືນຢັນ"), card());
    _confirm->setObjectName(QStringLiteral("payConfirm"));
    connect(_confirm, &QPushButton::clicked, this, &PaymentDialog::onConfirm);
    outer->addWidget(_confirm);

    // The keyboard starts at the money received and goes on to confirming.
    setTabOrder(_cash, _kipExtra);
    setTabOrder(_kipExtra, _transfer);
    setTabOrder(_transfer, _confirm);
}

// The zero timer lets the code that is showing the dialog finish before the focus is set. With
// `this` as its context the call is dropped if the dialog is destroyed first.
void PaymentDialog::showEvent(QShowEvent *event)
{
    ModalDialog::showEvent(event);
    // After open() gave the dialog itself the focus.
    QTimer::singleShot(0, this, [this] { focusStart(); });
}

// isVisibleTo(this) asks whether a field is hidden inside the dialog, whatever the state of the
// window itself. For an unsplit QR or credit payment the money fields are hidden and the confirm
// button gets the focus, so Enter confirms at once.
void PaymentDialog::focusStart()
{
    if (_cash->isVisibleTo(this))
        _cash->setFocus(Qt::TabFocusReason);
    else if (_transfer->isVisibleTo(this))
        _transfer->setFocus(Qt::TabFocusReason);
    else
        _confirm->setFocus(Qt::TabFocusReason);
}

void PaymentDialog::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Can be null when nothing in the dialog has had the focus; the checks below allow for that,
    // and Enter then confirms.
    QWidget *focus = focusWidget();
    // Enter confirms, except where it chooses something else: the member search, or another
    // focused button (a chip, the close button), which it presses.
    const bool memberSearch = focus && (_searchBox->isAncestorOf(focus) || focus == _searchBox);
    // A held key repeats, and without the last test it could confirm again or press the same
    // button over and over. Repeats, and Enter inside the search section, go on to the base class.
    if (enter && !memberSearch && !event->isAutoRepeat()) {
        event->accept();
        // Check boxes are QAbstractButtons too, so Enter on the split box toggles it instead of
        // confirming. The confirm button is left out of this branch because onConfirm() is called
        // for it directly.
        auto *button = qobject_cast<QAbstractButton *>(focus);
        if (button && button != _confirm && card()->isAncestorOf(button))
            button->click();
        else
            onConfirm();
        return;
    }
    ModalDialog::keyPressEvent(event);
}

// Rebuilds all rows from the state, as their number and kinds can differ from one refresh to the
// next.
void PaymentDialog::refreshSummary()
{
    // The rows hold no buttons, so nothing of them is on the stack here.
    while (QLayoutItem *item = _summary->takeAt(0)) {
        // A layout item doesn't own its widget, so both are deleted. Deleting at once rather than
        // with deleteLater() means the old "payTotal" is gone before a new one is made, and a
        // lookup by name can't find the stale row.
        delete item->widget();
        delete item;
    }
    QWidget *box = _summary->parentWidget();
    for (const core::SummaryRow &row : _model->state().summaryRows()) {
        // A divider carries no text or amount, so it is done here and skips the rest of the loop.
        if (row.kind == core::SummaryRow::Kind::Divider) {
            auto *line = new QFrame(box);
            kit::setRole(line, QStringLiteral("divider"));
            _summary->addWidget(line);
            continue;
        }
        auto *w = new QWidget(box);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        QString role;
        switch (row.tone) {
        case core::SummaryRow::Tone::Green: role = QStringLiteral("success"); break;
        case core::SummaryRow::Tone::Blue: role = QStringLiteral("accentTitle"); break;
        case core::SummaryRow::Tone::Total: role = QStringLiteral("cartTotal"); break;
        case core::SummaryRow::Tone::Plain: role = QStringLiteral("body"); break;
        }
        auto *name = label(row.label, role, w);
        // The sign comes from the row's prefix alone. With prefix "-" and an amount of -5000,
        // abs() prevents a second minus.
        auto *amount = label(row.prefix + money(row.amount.abs()), role, w);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The total row and its amount get names so they can be found from outside; the other rows
        // stay unnamed.
        if (row.tone == core::SummaryRow::Tone::Total) {
            w->setObjectName(QStringLiteral("payTotalRow"));
            amount->setObjectName(QStringLiteral("payTotal"));
        }
        h->addWidget(name, 1);
        h->addWidget(amount);
        _summary->addWidget(w);
    }
}

// Shows either the search or the card of the chosen member, never both, and refills the list of
// matches.
void PaymentDialog::refreshMember()
{
    const core::PaymentState &s = _model->state();
    const bool has = s.member.has_value();
    _searchBox->setVisible(!has);
    _memberCard->setVisible(has);
    if (has) {
        const core::Member &m = *s.member;
        _memberName->setText(m.name);
        _memberPoints->setText(QStringLiteral("⭐ %1 ແຕ້ມ").arg(m.points));
        // A positive balance is money the member still owes. Zero or a negative one hides the
        // line.
        _memberBalance->setVisible(m.balance.isPositive());
        _memberBalance->setText(QStringLiteral("💳 ຄ້າງເກົ່າ ") + money(m.balance));
        // Needs both a point value set by the shop and points to spend; with either at 0 there is
        // nothing to redeem.
        _redeem->setVisible(s.inputs().pointValue > 0 && m.points > 0);
        // Empties the hidden search field, so it is blank when the member is removed again. This
        // goes through the blocking helper, so it doesn't reach setMemberQuery() and can't start a
        // search in the middle of a refresh.
        setText(_memberSearch, {});
    }
    // Filled in the order of foundMembers(), without headings or extra entries, because the click
    // handler in build() turns the row back into an index.
    _memberList->clear();
    for (const core::Member &m : _model->foundMembers()) {
        _memberList->addItem(m.name + QLatin1Char('\n') + m.phone
                + QStringLiteral(" · ⭐ %1 ແຕ້ມ").arg(m.points));
    }
    _memberList->setVisible(!_model->foundMembers().isEmpty());
}

// Has two faces. With a payload from the model it shows a drawn code and the amount; without one
// it shows the shop's own picture, or the hint to set one up. Called from refresh() when the panel
// is visible.
void PaymentDialog::refreshQr()
{
    const core::PaymentState &s = _model->state();
    const QString payload = s.displayQr();
    const bool dynamic = !payload.isEmpty();
    _qrCode->setVisible(dynamic);
    _qrAmount->setVisible(dynamic);
    _qrPicture->setVisible(!dynamic);
    if (dynamic) {
        if (const std::optional<QImage> img = core::crispQr(payload, 240))
            _qrCode->setPixmap(QPixmap::fromImage(*img));
        // The amount here is the rounded due, while the band shows due() as it is, so the two can
        // differ by the rounding.
        _qrAmount->setText(core::shopMoney(double(s.roundedDue()), s.inputs().currency).format() + QLatin1Char(' ')
                + core::ccyWord(s.inputs().currency));
        _qrCaption->setText(QStringLiteral("ສະແກນຈ່າຍ — ຍອດຂຶ້ນເອງ (BCEL / LDB / JDB / Lao QR)"));
        // An earlier refresh without a payload may have left the hint visible.
        _qrPlaceholder->hide();
        return;
    }
    // For a web address this is true while the picture is null, so the frame stays empty and
    // neither the hint nor a picture appears.
    const bool picture = hasShopQr(_qrImagePath);
    _qrPlaceholder->setVisible(!picture);
    if (picture)
        _qrPicture->setPixmap(shopQrPicture(*_qrImagePath).scaled(250, 250, Qt::KeepAspectRatio));
    // The general caption: unlike a drawn code, the shop's picture isn't made for this sale, so it
    // promises no amount.
    _qrCaption->setText(QStringLiteral("ສະແກນເພື່ອຊຳລະເງິນ"));
}

// Brings the whole form in line with the model's state. It can run in the middle of typing, since
// the fields report each change, so it writes to inputs only with their signals blocked.
void PaymentDialog::refresh()
{
    // Drops a nested call that arrives while widgets are being updated. The flag is cleared near
    // the end, so a return added in between would leave it set and the form would never update
    // again.
    if (_refreshing)
        return;
    _refreshing = true;
    const core::PaymentState &s = _model->state();
    const core::PaymentInputs &in = s.inputs();

    _wholesaleRow->setVisible(s.hasWholesale());
    // A member registered as wholesale decides the price mode, so the box is locked and the hint
    // gives the reason instead of explaining the switch.
    const bool memberWholesale = s.member && s.member->isWholesale;
    _wholesaleHint->setText(memberWholesale
                    ? QStringLiteral("ລູກຄ້ານີ້ຕັ້ງເປັນຂາຍສົ່ງໄວ້ແລ້ວ")
                    : QStringLiteral("ເປີດ = ທັງບິນໃຊ້ລາຄາສົ່ງ ບໍ່ຕ້ອງເລືອກສະມາຊິກ"));
    {
        // The braces end the blocking right after setChecked(), so the cashier's next click is
        // reported again.
        const QSignalBlocker block(_wholesale);
        _wholesale->setChecked(s.wholesaleOn());
    }
    _wholesale->setEnabled(!memberWholesale);
    kit::setState(_wholesaleRow, "selected", s.wholesaleOn());

    refreshSummary();
    refreshMember();

    _discountRow->setVisible(in.canDiscount);
    // A discount in baht makes sense only with baht goods in the cart.
    _discountModes[2]->setVisible(s.cartHasThb());
    // Percent wins over baht; with neither set the mode is 0, an amount in the shop's currency.
    // The numbers match the order of the chips in build().
    const int mode = s.discountPercent ? 1 : (s.discountBaht ? 2 : 0);
    for (int i = 0; i < _discountModes.size(); ++i)
        kit::selectChip(_discountModes[i], i == mode);

    {
        const QSignalBlocker block(_split);
        _split->setChecked(s.isSplit);
    }
    const QStringList types = {QStringLiteral("Take-away"), QStringLiteral("Dine-in"), kDelivery};
    for (int i = 0; i < _types.size(); ++i)
        kit::selectChip(_types[i], s.orderType == types[i]);
    _delivery->setVisible(s.orderType == kDelivery);

    // A split is cash plus transfer, so there is no method to choose. The state's `method` keeps
    // its value all the same, which is why the tests below also look at isSplit.
    _methods->setVisible(!s.isSplit);
    const QStringList methods = {kCash, kQr, kCredit};
    for (int i = 0; i < _methodChips.size(); ++i)
        kit::selectChip(_methodChips[i], s.method == methods[i]);
    kit::setState(_methodChips[2], "danger", s.method == kCredit);

    const bool single = !s.isSplit;
    _qrPanel->setVisible(single && s.method == kQr);
    // The first refresh runs in the constructor, before the dialog is on screen, where isVisible()
    // would be false. isVisibleTo(this) gives the right answer already then.
    if (_qrPanel->isVisibleTo(this))
        refreshQr();

    // A split has a cash part whatever the method says. Foreign cash, below, is for unsplit
    // payments only.
    const bool cash = s.isSplit || s.method == kCash;
    _cashPanel->setVisible(cash);
    const bool foreign = single && s.method == kCash && s.cashCcy != u"LAK";
    for (QPushButton *chip : _ccyChips) {
        const QString code = chip->text();
        // A currency without a rate reads as 0 and its chip is hidden; kip needs no rate. With
        // several currencies allowed and rates of THB 700 and USD 0, the LAK and THB chips appear
        // and USD and CNY don't.
        const bool rated = code == u"LAK" || s.rates.value(code) > 0;
        chip->setVisible(single && s.multiCurrency && rated);
        kit::selectChip(chip, code == s.cashCcy);
    }
    _cashLabel->setText(s.isSplit ? QStringLiteral("ຍອດເງິນສົດ:")
                    : foreign ? QStringLiteral("ຮັບເງິນມາ (") + s.cashCcy + QStringLiteral("):")
                              : QStringLiteral("ຮັບເງິນມາ:"));
    // Repeated after each rewording, so the field's name follows its label.
    kit::nameInput(_cash, _cashLabel);
    // The one money field that is written back from the state on each refresh. While the typed
    // text and the state agree, setText() leaves the field and its cursor alone.
    setText(_cash, s.cashText);
    _foreignLine->setVisible(foreign);
    _kipExtraBox->setVisible(foreign);
    if (foreign)
        _foreignLine->setText(s.foreignCashLine());
    const bool thbChange = single && s.method == kCash && s.canChangeThb();
    _changeThbRow->setVisible(thbChange);
    // True for the chip that matches the choice. With changeCcy "LAK", chip 0 gives false == false
    // and is selected, chip 1 gives true == false and isn't. Whatever isn't "THB" selects the kip
    // chip.
    for (int i = 0; i < _changeChips.size(); ++i)
        kit::selectChip(_changeChips[i], (i == 1) == (s.changeCcy == u"THB"));
    _changeThb->setVisible(s.giveThb());
    if (s.giveThb())
        _changeThb->setText(s.changeThbDetail());

    _transferBox->setVisible(s.isSplit);

    const bool credit = single && s.method == kCredit;
    _creditPanel->setVisible(credit);
    // The credit texts are set only while the panel is in use; they are refreshed when credit is
    // chosen, because that choice leads through here again.
    if (credit) {
        _creditWarning->setVisible(!s.member);
        const bool thb = s.cartHasThb();
        // The deposit is labelled in baht only if the cart has baht goods and baht was chosen. If
        // the cart has none, the shop's currency is named even with depositBaht set.
        _depositLabel->setText(thb && s.depositBaht
                        ? QStringLiteral("ເງິນມັດຈຳ (ບາດ · ໃສ່ 0 ຖ້າຕິດທັງໝົດ):")
                        : QStringLiteral("ເງິນມັດຈຳ (") + core::ccyWord(s.inputs().currency)
                                + QStringLiteral(" · ໃສ່ 0 ຖ້າຕິດທັງໝົດ):"));
        kit::nameInput(_deposit, _depositLabel);
        for (int i = 0; i < _depositChips.size(); ++i) {
            _depositChips[i]->setVisible(thb);
            kit::selectChip(_depositChips[i], (i == 1) == s.depositBaht);
        }
        _depositKip->setVisible(thb && s.depositBaht);
        if (thb && s.depositBaht)
            _depositKip->setText(s.depositKipLine());
        _creditLine->setText(s.creditLine());
        // Without a rate above 0 there is no baht amount to give, so the line is left out.
        _creditThb->setVisible(thb && s.thbRate() > 0);
        if (thb && s.thbRate() > 0)
            _creditThb->setText(s.creditThbLine());
    }

    _due->setText(money(s.due()));
    _change->setVisible(cash);
    _change->setText(s.changeLine());
    // Zero change counts as paid in full and keeps the success style; only a negative amount,
    // money still missing, turns it to the error style.
    kit::setRole(_change, !s.change.isNegative() ? QStringLiteral("displaySuccess") : QStringLiteral("displayError"));

    _awaiting->setVisible(s.method == kQr);
    {
        const QSignalBlocker block(_awaiting);
        _awaiting->setChecked(s.awaiting);
    }
    _confirm->setText(_model->confirmLabel());
    kit::setButtonKind(_confirm, _model->savesAwaiting() ? kit::ButtonKind::Primary
                                                         : kit::ButtonKind::Primary);
    kit::setState(_confirm, "awaiting", _model->savesAwaiting());
    // Cleared before relayout(), so a change that comes in from there is no longer dropped. The
    // new layout is needed because sections may have appeared or gone.
    _refreshing = false;
    relayout();
}

// Reached from the button and from Enter alike, so a check placed here holds for both.
void PaymentDialog::onConfirm()
{
    // An optional check supplied from outside; if it says no, nothing happens and the dialog stays
    // open. Without one the payment goes straight to the model.
    if (_confirmGuard && !_confirmGuard())
        return;
    const std::optional<core::ConfirmRefusal> refusal = _model->confirm();
    // No refusal means nothing is left to do here: closing and reporting are done in
    // onModelConfirmed(), which the model's signal calls. Code after this line is for refusals
    // only.
    if (!refusal)
        return;
    ActionDialogOptions options;
    options.closeLabel = QStringLiteral("ຕົກລົງ");
    // Picks the look of the message: missing money is shown as a danger with the payment icon,
    // other refusals as information with the icon for finding a person. The name hides the money()
    // helper for the rest of the method.
    const bool money = refusal->kind == core::ConfirmRefusal::Kind::ShortOfMoney;
    options.color = money ? AppColors::dangerDark() : AppColors::infoDark();
    showActionDialog(this, money ? QStringLiteral("payments") : QStringLiteral("person_search"),
            refusal->message, refusal->title, options);
}

void PaymentDialog::onModelConfirmed(const core::Payment &payment)
{
    // The dialog closes before the sale is carried out.
    QPointer<PaymentDialog> self(this);
    // The reference comes from the model's signal. The copy keeps the payment independent of
    // whatever closing the dialog does to the model.
    const core::Payment copy = payment;
    done(true);
    Q_EMIT confirmed(copy);
}

// Opens the form for spending the member's points. Without a member it does nothing. The state is
// read only while the form is being built; the OK button works through the model.
void PaymentDialog::openRedeem()
{
    const core::PaymentState &s = _model->state();
    if (!s.member)
        return;
    auto *dialog = new ModalDialog(Placement::Center);
    dialog->setObjectName(QStringLiteral("payRedeemDialog"));
    auto *v = new QVBoxLayout(dialog->card());
    v->addWidget(label(QStringLiteral("ແລກແຕ້ມ (ມີ %1 ແຕ້ມ)").arg(s.member->points),
            QStringLiteral("dialogTitle"), dialog->card()));
    // The value of a point is shown with one decimal, so 100 reads "100.0" and 1.5 reads "1.5".
    v->addWidget(label(QStringLiteral("ອັດຕາແລກປ່ຽນ: 1 ແຕ້ມ = ")
                    + QString::number(s.inputs().pointValue, 'f', 1) + QLatin1Char(' ')
                    + core::ccyWord(s.inputs().currency),
            QStringLiteral("muted"), dialog->card()));
    QLabel *pointsLabel = label(QStringLiteral("ຈຳນວນແຕ້ມທີ່ຈະໃຊ້"), QStringLiteral("inputLabel"), dialog->card());
    v->addWidget(pointsLabel);
    auto *field = new QLineEdit(dialog->card());
    kit::nameInput(field, pointsLabel);
    field->setObjectName(QStringLiteral("payRedeemPoints"));
    field->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, field));
    v->addWidget(field);
    auto *h = new QHBoxLayout;
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    auto *ok = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຕົກລົງ"), dialog->card());
    ok->setObjectName(QStringLiteral("payRedeemOk"));
    h->addWidget(cancel);
    h->addWidget(ok);
    v->addLayout(h);
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    // The form is a dialog of its own, so its button could still be pressed after the payment
    // dialog and its model are gone; the QPointer is null then and the click does nothing.
    QPointer<PaymentDialogModel> model(_model);
    // The raw pointers to the form and its field may be captured because the form is the
    // connection's context: once it is destroyed the handler can't run.
    connect(ok, &QPushButton::clicked, dialog, [dialog, field, model] {
        if (!model)
            return;
        // The text goes over as it stands in the field; reading the number and checking it against
        // the points is up to the model.
        const core::RedeemOutcome out = model->redeem(field->text());
        if (!out.message.isEmpty())
            showMessageBar(dialog, out.message, MessageKind::Warning);
        // With too few points the form stays open, so the number can be corrected. The other
        // outcomes close it, with or without a message.
        if (out.kind != core::RedeemOutcome::Kind::NotEnoughPoints)
            dialog->done(true);
    });
    dialog->open(this);
}

// Opens the form for a new customer, reached from the button under the member search. It is closed
// before the customer is added, so an error appears over the payment dialog and not over the form.
void PaymentDialog::openQuickAdd()
{
    auto *dialog = new ModalDialog(Placement::Center);
    dialog->setObjectName(QStringLiteral("payQuickAdd"));
    auto *v = new QVBoxLayout(dialog->card());
    v->addWidget(label(QStringLiteral("➕ ລູກຄ້າໃໝ່"), QStringLiteral("dialogTitle"), dialog->card()));
    QLabel *nameLabel = label(QStringLiteral("ຊື່ລູກຄ້າ"), QStringLiteral("inputLabel"), dialog->card());
    v->addWidget(nameLabel);
    auto *name = new QLineEdit(dialog->card());
    kit::nameInput(name, nameLabel);
    name->setObjectName(QStringLiteral("payQuickAddName"));
    v->addWidget(name);
    QLabel *quickPhoneLabel = label(QStringLiteral("ເບີໂທ"), QStringLiteral("inputLabel"), dialog->card());
    v->addWidget(quickPhoneLabel);
    auto *phone = new QLineEdit(dialog->card());
    kit::nameInput(phone, quickPhoneLabel);
    phone->setObjectName(QStringLiteral("payQuickAddPhone"));
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    v->addWidget(phone);
    auto *h = new QHBoxLayout;
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), dialog->card());
    save->setObjectName(QStringLiteral("payQuickAddSave"));
    h->addWidget(cancel);
    h->addWidget(save);
    v->addLayout(h);
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QPointer<PaymentDialogModel> model(_model);
    QPointer<PaymentDialog> self(this);
    connect(save, &QPushButton::clicked, dialog, [dialog, name, phone, model, self] {
        // Both texts are taken before done(), as the fields belong to the form and must not be
        // read once it has been closed.
        const QString n = name->text();
        const QString p = phone->text();
        dialog->done(true);
        if (!model)
            return;
        // quickAdd() returns a text only when it failed; nullopt means the customer was added and
        // there is nothing to show.
        if (const std::optional<QString> error = model->quickAdd(n, p))
            showErrorDialog(self, QStringLiteral("ເກີດຂໍ້ຜິດພາດ"), *error,
                    QStringLiteral("ເພີ່ມລູກຄ້າບໍ່ໄດ້"));
    });
    dialog->open(this);
    // After open(), which gives the focus to the dialog itself; set earlier, it would be lost and
    // typing wouldn't go into the name.
    name->setFocus();
}

} // namespace ui

#include "moc_payment_dialog.cpp"
