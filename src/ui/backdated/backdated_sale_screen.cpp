/*
 * Builds the back-dated sale form and keeps it in step with a BackdatedSaleModel, which holds the
 * real state. Clicks and typing call the model's setters, the model emits changed(), and refresh()
 * redraws the chips, panes, rows and total from it; the text fields are the exception, since they
 * only push text to the model and are emptied through fieldsCleared. Saving and picking a date are
 * coroutines that wait on dialogs, so they check that the screen still exists after each wait. The
 * success bar and the message bar replace each other, so a new notice removes the old one.
 */
#include "ui/backdated/backdated_sale_screen.h"

#include "base/async.h"
#include "base/error.h"
#include "base/log.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "ui/backdated/backdated_pickers.h"
#include "ui/kit/dialogs/pick_date.h"
#include "ui/backdated/backdated_sale_model.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

// Days back for the quick chips. The order must match chipTexts in build(), and the loops there
// and in refresh() count to 3, so a new chip needs all of these changed together with _quick.
constexpr int quickDays[3] = {1, 2, 7};

// An empty `role` leaves the label without a style role. Callers that need a single line turn word
// wrap off again afterwards.
QLabel *wrappedLabel(const QString &text, const QString &role, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!role.isEmpty())
        kit::setRole(l, role);
    return l;
}

// A card with its title over its content.
kit::Card *titledCard(const QString &title, QWidget *parent)
{
    auto *card = new kit::Card(parent);
    card->body()->addWidget(wrappedLabel(title, QStringLiteral("sectionHeader"), card));
    return card;
}

// The input hint only suggests a digit keyboard to the platform; the validator is what restricts
// the typed text. QLineEdit does not own its validator, so the field is passed as its parent and
// the two are destroyed together.
QLineEdit *amountField(const QString &key, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(key);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->setValidator(
            new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, edit));
    return edit;
}

// Removes every row between the first `keepFront` items and the last `keepBack` ones.
void clearRows(QVBoxLayout *layout, int keepFront, int keepBack)
{
    // Taking at the fixed index keepFront works because later items move down after each removal.
    // With keepFront 2, keepBack 0 and five items, three passes each take index 2 and leave the
    // first two.
    while (layout->count() > keepFront + keepBack) {
        QLayoutItem *item = layout->takeAt(keepFront);
        // Later: the button whose click changed the rows may still be on the stack.
        if (QWidget *w = item->widget()) {
            // The widget stays a child of its parent until the event loop deletes it, so without
            // hide() the old row would remain visible among the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item to the caller. Deleting it does not delete the widget,
        // which has its own deferred deletion above. An item holding a nested layout would lose
        // only that layout here, so rows must be added as widgets.
        delete item;
    }
}

} // namespace

BackdatedSaleScreen::BackdatedSaleScreen(data::PosRepository *repo, QString staffName,
        QString currency, base::Clock &clock, QWidget *parent)
    : QWidget(parent)
    , _model(new BackdatedSaleModel(repo, std::move(staffName), std::move(currency), clock, this))
{
    setObjectName(QStringLiteral("backdatedSaleScreen"));
    // build() must come first: the fieldsCleared handler and refresh() use the widgets it creates.
    // Since changed() is connected only afterwards, nothing can trigger a refresh on a half-built
    // form, and the explicit refresh() at the end gives the first display.
    build();
    connect(_model, &BackdatedSaleModel::changed, this, &BackdatedSaleScreen::refresh);
    connect(_model, &BackdatedSaleModel::messageRequested, this, &BackdatedSaleScreen::showMessage);
    // refresh() never writes these three fields, so the model's own clearing would leave the old
    // text on screen. Each clear() that removes text sends an empty string back through
    // textChanged, which matches what the model already holds.
    connect(_model, &BackdatedSaleModel::fieldsCleared, this, [this] {
        _lumpTotal->clear();
        _lumpCost->clear();
        _note->clear();
    });
    refresh();
}

void BackdatedSaleScreen::build()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(
            makePageBar(this, QStringLiteral("backdatedBack"), QStringLiteral("ບັນທຶກຂາຍຍ້ອນຫຼັງ")).bar);

    auto *scroll = new QScrollArea(this);
    // The content follows the viewport's width, which lets the wrapped labels break to fit; with
    // the horizontal scroll bar off, wider content could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(12);
    scroll->setWidget(content);
    // The stretch gives the scroll area the spare height, so the success bar and the bottom bar
    // added later to the same layout stay in view while the form scrolls.
    v->addWidget(scroll, 1);

    // Notice.
    auto *notice = new QFrame(content);
    notice->setObjectName(QStringLiteral("backdatedNotice"));
    kit::setRole(notice, QStringLiteral("noticeInfo"));
    auto *nh = new QHBoxLayout(notice);
    auto *infoIcon = new QLabel(notice);
    infoIcon->setPixmap(
            materialIcon(QStringLiteral("info_outline"), AppColors::infoDark()).pixmap(20, 20));
    nh->addWidget(infoIcon, 0, Qt::AlignTop);
    nh->addWidget(wrappedLabel(QStringLiteral("ບິນຍ້ອນຫຼັງຈະບໍ່ເຂົ້າກະປັດຈຸບັນ ບໍ່ເຂົ້າຈໍຄົວ ແລະບໍ່ພິມໃບບິນ · "
                                              "ລາຍງານຈະນັບຕາມວັນທີທີ່ເລືອກ"),
                          QStringLiteral("noticeText"), notice),
            1);
    col->addWidget(notice);

    // Date and time.
    auto *whenCard = titledCard(QStringLiteral("ວັນທີ ແລະ ເວລາຂອງບິນ"), content);
    auto *whenRow = kit::makeButton(kit::ButtonKind::Secondary, QString(), whenCard);
    whenRow->setObjectName(QStringLiteral("backdatedWhenRow"));
    // QPushButton works out its size hint from its own text and icon, which are empty here, and
    // not from the layout inside it. The minimum height makes room for the icon and labels.
    whenRow->setMinimumHeight(48);
    auto *wh = new QHBoxLayout(whenRow);
    auto *calendarIcon = new QLabel(whenRow);
    calendarIcon->setPixmap(
            materialIcon(QStringLiteral("calendar_today"), AppColors::textMuted()).pixmap(20, 20));
    wh->addWidget(calendarIcon);
    _whenText = wrappedLabel({}, QStringLiteral("strong"), whenRow);
    _whenText->setObjectName(QStringLiteral("backdatedWhenText"));
    _whenText->setWordWrap(false);
    wh->addWidget(_whenText, 1);
    wh->addWidget(wrappedLabel(QStringLiteral("ປ່ຽນ"), QStringLiteral("accent"), whenRow));
    // Presses over the icon and texts must reach the button beneath them. findChildren() sees only
    // labels that already exist, so this loop has to stay after the last label is added to the
    // row.
    for (QLabel *l : whenRow->findChildren<QLabel *>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // pickWhen() suspends while its dialogs are open, so the click starts it as a separate task
    // and returns at once.
    connect(whenRow, &QPushButton::clicked, this,
            [this] { base::spawn(pickWhen(), QStringLiteral("backdated date: ")); });
    whenCard->body()->addWidget(whenRow);
    auto *chips = new QHBoxLayout;
    const QString chipTexts[3] = {
            QStringLiteral("ມື້ວານ"), QStringLiteral("2 ມື້ກ່ອນ"), QStringLiteral("ອາທິດແລ້ວ")};
    for (int i = 0; i < 3; ++i) {
        // A copy for the lambda, which runs long after the loop has ended.
        const int days = quickDays[i];
        _quick[i] =
                kit::makeChip(QStringLiteral("backdatedQuick%1").arg(days), chipTexts[i], whenCard);
        connect(_quick[i], &QPushButton::clicked, this, [this, days] { _model->quick(days); });
        chips->addWidget(_quick[i]);
    }
    chips->addStretch(1);
    whenCard->body()->addLayout(chips);
    col->addWidget(whenCard);

    // Entry mode.
    auto *modeCard = titledCard(QStringLiteral("ວິທີໃສ່"), content);
    auto *tabs = new QHBoxLayout;
    _modeItems = kit::makeChip(
            QStringLiteral("backdatedModeItems"), QStringLiteral("ເລືອກສິນຄ້າ"), modeCard);
    _modeLump =
            kit::makeChip(QStringLiteral("backdatedModeLump"), QStringLiteral("ຍອດລວມ"), modeCard);
    connect(_modeItems, &QPushButton::clicked, this, [this] { _model->setItemMode(true); });
    connect(_modeLump, &QPushButton::clicked, this, [this] { _model->setItemMode(false); });
    tabs->addWidget(_modeItems, 1);
    tabs->addWidget(_modeLump, 1);
    modeCard->body()->addLayout(tabs);

    // Both panes live in the same card, and refresh() shows one of them according to the model's
    // mode. Hiding a pane keeps its contents, so text typed as a lump sum is still there after a
    // switch.
    _itemPane = new QWidget(modeCard);
    _lineRows = new QVBoxLayout(_itemPane);
    _lineRows->setContentsMargins(0, 0, 0, 0);
    auto *pick = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເລືອກສິນຄ້າ"), _itemPane);
    pick->setObjectName(QStringLiteral("backdatedPickButton"));
    pick->setIcon(materialIcon(QStringLiteral("shopping_cart"), AppColors::primaryDark()));
    connect(pick, &QPushButton::clicked, this, &BackdatedSaleScreen::openPicker);
    // The pick button and the hint must be the first two items of _lineRows: refreshLines() keeps
    // exactly two at the front and removes everything after them.
    _lineRows->addWidget(pick);
    _noLines = wrappedLabel(QStringLiteral("ຍັງບໍ່ມີລາຍການ — ກົດ “ເລືອກສິນຄ້າ” ເພື່ອເພີ່ມ"),
            QStringLiteral("muted"), _itemPane);
    _noLines->setObjectName(QStringLiteral("backdatedNoLines"));
    _lineRows->addWidget(_noLines);
    modeCard->body()->addWidget(_itemPane);

    _lumpPane = new QWidget(modeCard);
    auto *lv = new QVBoxLayout(_lumpPane);
    lv->setContentsMargins(0, 0, 0, 0);
    // The currency is set when the model is constructed, so its word can be written into the
    // captions once and refresh() need not touch them.
    const QString word = core::ccyWord(_model->currency());
    lv->addWidget(wrappedLabel(QStringLiteral("ຍອດຂາຍລວມ (") + word + QLatin1Char(')'),
            QStringLiteral("inputLabel"), _lumpPane));
    _lumpTotal = amountField(QStringLiteral("backdatedLumpTotal"), _lumpPane);
    kit::setRole(_lumpTotal, QStringLiteral("display"));
    lv->addWidget(_lumpTotal);
    lv->addWidget(wrappedLabel(QStringLiteral("ຕົ້ນທຶນລວມ (") + word + QLatin1Char(')'),
            QStringLiteral("inputLabel"), _lumpPane));
    _lumpCost = amountField(QStringLiteral("backdatedLumpCost"), _lumpPane);
    lv->addWidget(_lumpCost);
    auto *costHelp = wrappedLabel(QStringLiteral("ບໍ່ໃສ່ກໍ່ໄດ້ ແຕ່ລາຍງານກຳໄລຈະສູງເກີນຄວາມຈິງ"),
            QStringLiteral("caption"), _lumpPane);
    // Caps the help text at two lines plus 4 pixels: a line spacing of 18 gives a maximum height
    // of 40.
    costHelp->setMaximumHeight(costHelp->fontMetrics().lineSpacing() * 2 + 4);
    lv->addWidget(costHelp);
    // The raw text goes to the model on each change, and the total is read from it there. The
    // total's setter emits changed(), which updates the bottom bar and the save button; the cost's
    // setter emits nothing, because the cost is not displayed elsewhere.
    connect(_lumpTotal, &QLineEdit::textChanged, _model, &BackdatedSaleModel::setLumpTotalText);
    connect(_lumpCost, &QLineEdit::textChanged, _model, &BackdatedSaleModel::setLumpCostText);
    modeCard->body()->addWidget(_lumpPane);
    col->addWidget(modeCard);

    // Payment.
    auto *payCard = titledCard(QStringLiteral("ຮັບເງິນດ້ວຍ"), content);
    auto *pay = new QHBoxLayout;
    _cash = kit::makeChip(QStringLiteral("backdatedCash"), QStringLiteral("ເງິນສົດ"), payCard);
    _transfer = kit::makeChip(QStringLiteral("backdatedTransfer"), QStringLiteral("ໂອນ"), payCard);
    // The exact word matters: refresh() and the model's confirmation() compare the method with
    // "Cash" and show any other value as a transfer. The same string is stored with the bill.
    connect(_cash, &QPushButton::clicked, this,
            [this] { _model->setMethod(QStringLiteral("Cash")); });
    connect(_transfer, &QPushButton::clicked, this,
            [this] { _model->setMethod(QStringLiteral("Transfer")); });
    pay->addWidget(_cash);
    pay->addWidget(_transfer);
    pay->addStretch(1);
    payCard->body()->addLayout(pay);
    col->addWidget(payCard);

    // Options.
    auto *optCard = titledCard(QStringLiteral("ຕົວເລືອກ"), content);
    _deduct = new QCheckBox(QStringLiteral("ຫັກສະຕັອກນຳ"), optCard);
    _deduct->setObjectName(QStringLiteral("backdatedDeductStock"));
    // This runs in both directions, as refresh() also sets the box from the model. It does not
    // loop, because refresh() skips an equal state and toggled fires only on a change.
    connect(_deduct, &QCheckBox::toggled, _model, &BackdatedSaleModel::setDeductStock);
    optCard->body()->addWidget(_deduct);
    optCard->body()->addWidget(
            wrappedLabel(QStringLiteral("ປິດໄວ້ຖ້ານັບສະຕັອກໃໝ່ແລ້ວ — ບໍ່ດັ່ງນັ້ນສະຕັອກຈະຖືກຫັກສອງເທື່ອ"),
                    QStringLiteral("caption"), optCard));
    optCard->body()->addWidget(
            wrappedLabel(QStringLiteral("ໝາຍເຫດ (ບໍ່ບັງຄັບ)"), QStringLiteral("inputLabel"), optCard));
    _note = new QLineEdit(optCard);
    _note->setObjectName(QStringLiteral("backdatedNote"));
    _note->setPlaceholderText(QStringLiteral("ເຊັ່ນ “ບິນເຈ້ຍເລກ 12–18”"));
    connect(_note, &QLineEdit::textChanged, _model, &BackdatedSaleModel::setNote);
    optCard->body()->addWidget(_note);
    col->addWidget(optCard);

    // Saved this visit.
    auto *savedCard = titledCard(QStringLiteral("ບິນທີ່ບັນທຶກໃນຮອບນີ້"), content);
    savedCard->setObjectName(QStringLiteral("backdatedSavedCard"));
    // Kept so that refreshSaved() can hide the whole card, title included, while nothing has been
    // saved.
    _savedCard = savedCard;
    _savedRows = new QVBoxLayout;
    savedCard->body()->addLayout(_savedRows);
    col->addWidget(savedCard);
    col->addStretch(1);

    // The success bar of the last save, over the bottom bar.
    _successBar = new QFrame(this);
    _successBar->setObjectName(QStringLiteral("backdatedSuccessBar"));
    kit::setRole(_successBar, QStringLiteral("noticeGreen"));
    auto *sh = new QHBoxLayout(_successBar);
    _successText = wrappedLabel({}, QStringLiteral("noticeTextBold"), _successBar);
    _successText->setObjectName(QStringLiteral("backdatedSuccessText"));
    sh->addWidget(_successText, 1);
    auto *undo = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), _successBar);
    undo->setObjectName(QStringLiteral("backdatedSuccessUndo"));
    kit::setRole(undo, QStringLiteral("noticeAction"));
    // Index 0 is the bill this bar announces, because the model puts each new entry first. The bar
    // is hidden before the void, so it is gone even if the void fails; the bill's own row in the
    // saved list then still offers the cancel button.
    connect(undo, &QPushButton::clicked, this, [this] {
        hideSuccess();
        voidEntry(0);
    });
    sh->addWidget(undo);
    auto *close = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("✕"), _successBar);
    close->setObjectName(QStringLiteral("backdatedSuccessClose"));
    connect(close, &QPushButton::clicked, this, &BackdatedSaleScreen::hideSuccess);
    sh->addWidget(close);
    _successBar->hide();
    v->addWidget(_successBar);

    // Bottom bar.
    auto *bottom = new QFrame(this);
    kit::setRole(bottom, QStringLiteral("cartFoot"));
    auto *bh = new QHBoxLayout(bottom);
    auto *totals = new QVBoxLayout;
    totals->addWidget(
            wrappedLabel(QStringLiteral("ຍອດບິນນີ້"), QStringLiteral("cartTotalCaption"), bottom));
    _total = wrappedLabel({}, QStringLiteral("cartTotal"), bottom);
    _total->setObjectName(QStringLiteral("backdatedTotal"));
    totals->addWidget(_total);
    bh->addLayout(totals, 1);
    _save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກບິນ"), bottom);
    _save->setObjectName(QStringLiteral("backdatedSave"));
    _save->setIcon(materialIcon(QStringLiteral("save"), AppColors::onFill()));
    // save() waits for a confirmation dialog, so it is started as a task like pickWhen().
    connect(_save, &QPushButton::clicked, this,
            [this] { base::spawn(save(), QStringLiteral("backdated save: ")); });
    bh->addWidget(_save);
    v->addWidget(bottom);
}

// Runs on every changed() signal and reads the whole state again, so no setter has to know which
// widgets depend on it. It must not call a model setter that emits changed() unconditionally, or
// it would call itself without end.
void BackdatedSaleScreen::refresh()
{
    _whenText->setText(_model->when().toString(QStringLiteral("dd/MM/yyyy · HH:mm")));
    for (int i = 0; i < 3; ++i)
        kit::selectChip(_quick[i], _model->isQuickSelected(quickDays[i]));
    const bool items = _model->itemMode();
    kit::selectChip(_modeItems, items);
    kit::selectChip(_modeLump, !items);
    _itemPane->setVisible(items);
    _lumpPane->setVisible(!items);
    const bool cash = _model->method() == u"Cash";
    kit::selectChip(_cash, cash);
    kit::selectChip(_transfer, !cash);
    // Setting the box only on a difference avoids a needless toggled signal, which would go back
    // through setDeductStock() and start a nested refresh.
    if (_deduct->isChecked() != _model->deductStock())
        _deduct->setChecked(_model->deductStock());
    refreshLines();
    refreshSaved();
    _total->setText(_model->moneyWithWord(_model->total()));
    // Follows canSave(), so the button is off while the total is zero or below. saveBlock()
    // applies the same test again when save() starts.
    _save->setEnabled(_model->canSave());
}

// Rebuilds the rows from the model instead of updating them in place, so added, changed and
// removed lines need no separate handling.
void BackdatedSaleScreen::refreshLines()
{
    // The pick button and the hint stay first.
    clearRows(_lineRows, 2, 0);
    const QList<core::CartItem> &lines = _model->lines();
    _noLines->setVisible(lines.isEmpty());
    for (int i = 0; i < lines.size(); ++i) {
        const core::CartItem &line = lines.at(i);
        auto *row = new QFrame(_itemPane);
        row->setObjectName(QStringLiteral("backdatedLine"));
        row->setProperty("productId", line.product.id);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        auto *names = new QVBoxLayout;
        names->addWidget(wrappedLabel(line.product.name, QStringLiteral("strong"), row));
        names->addWidget(wrappedLabel(
                BackdatedSaleModel::money(line.unitPrice()) + QStringLiteral(" / ໜ່ວຍ"),
                QStringLiteral("caption"), row));
        h->addLayout(names, 1);
        auto *minus = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("−"), row);
        minus->setObjectName(QStringLiteral("backdatedLineMinus"));
        minus->setToolTip(QStringLiteral("ຫຼຸດ"));
        kit::setRole(minus, QStringLiteral("qtyButton"));
        auto *qty = wrappedLabel(QString::number(line.quantity), QStringLiteral("strong"), row);
        qty->setObjectName(QStringLiteral("backdatedLineQty"));
        qty->setAlignment(Qt::AlignCenter);
        qty->setMinimumWidth(32);
        auto *plus = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("+"), row);
        plus->setObjectName(QStringLiteral("backdatedLinePlus"));
        plus->setToolTip(QStringLiteral("ເພີ່ມ"));
        kit::setRole(plus, QStringLiteral("qtyButton"));
        // The captured index is a position in the model's lines and holds only until they change.
        // Each change emits changed() and replaces the rows, so a visible button matches its line.
        // The clicked button is itself among the rows removed during bump(), which is why
        // clearRows() defers the deletion.
        connect(minus, &QPushButton::clicked, this, [this, i] { _model->bump(i, -1); });
        connect(plus, &QPushButton::clicked, this, [this, i] { _model->bump(i, 1); });
        h->addWidget(minus);
        h->addWidget(qty);
        h->addWidget(plus);
        auto *total = wrappedLabel(
                BackdatedSaleModel::money(line.totalPrice), QStringLiteral("cartLineTotal"), row);
        total->setObjectName(QStringLiteral("backdatedLineTotal"));
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        total->setMinimumWidth(90);
        h->addWidget(total);
        _lineRows->addWidget(row);
    }
}

// Rebuilds the list in the model's order, newest first. Each row's index is its position in
// savedBills(), and a new save moves every older bill by one, so rows must not outlive a change to
// that list.
void BackdatedSaleScreen::refreshSaved()
{
    clearRows(_savedRows, 0, 0);
    const QList<BackdatedSaleModel::Saved> &saved = _model->savedBills();
    _savedCard->setVisible(!saved.isEmpty());
    for (int i = 0; i < saved.size(); ++i) {
        const BackdatedSaleModel::Saved &s = saved.at(i);
        auto *row = new QFrame(_savedCard);
        row->setObjectName(QStringLiteral("backdatedSavedRow"));
        row->setProperty("orderId", s.id);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        auto *mark = wrappedLabel(s.voided ? QStringLiteral("✕") : QStringLiteral("✓"),
                s.voided ? QStringLiteral("error") : QStringLiteral("success"), row);
        mark->setWordWrap(false);
        h->addWidget(mark);
        auto *texts = new QVBoxLayout;
        auto *time = wrappedLabel(
                s.when.toString(QStringLiteral("dd/MM HH:mm")), QStringLiteral("strong"), row);
        time->setObjectName(QStringLiteral("backdatedSavedTime"));
        // A voided bill stays listed with its time struck out, and the line below shows the voided
        // text in place of the bill's id.
        if (s.voided) {
            QFont f = time->font();
            f.setStrikeOut(true);
            time->setFont(f);
        }
        auto *sub = wrappedLabel(
                s.voided ? QStringLiteral("ຍົກເລີກແລ້ວ") : s.id, QStringLiteral("caption"), row);
        sub->setObjectName(QStringLiteral("backdatedSavedSub"));
        texts->addWidget(time);
        texts->addWidget(sub);
        h->addLayout(texts, 1);
        auto *total = wrappedLabel(
                _model->moneyWithWord(s.total), QStringLiteral("strong"), row);
        total->setObjectName(QStringLiteral("backdatedSavedTotal"));
        total->setWordWrap(false);
        h->addWidget(total);
        // A voided bill gets no cancel button, which agrees with voidSaved() returning false for
        // it.
        if (!s.voided) {
            auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), row);
            cancel->setObjectName(QStringLiteral("backdatedSavedVoid"));
            kit::setRole(cancel, QStringLiteral("dangerText"));
            connect(cancel, &QPushButton::clicked, this, [this, i] { voidEntry(i); });
            h->addWidget(cancel);
        }
        _savedRows->addWidget(row);
    }
}

// Hides the success bar first so that two notices never compete. Voiding a bill also arrives here
// through messageRequested, so the undo button disappears once any bill has been voided.
void BackdatedSaleScreen::showMessage(const QString &text)
{
    hideSuccess();
    showMessageBar(this, text);
}

void BackdatedSaleScreen::showSuccess(const QString &text)
{
    // The counterpart of showMessage(): an open message is dismissed before the success text
    // appears. The host can be null, and then there is nothing to dismiss.
    if (MessageBarHost *host = rootScaffoldMessengerKey(this))
        host->dismiss();
    _successText->setText(text);
    // No timer: a bar with an action waits for its answer however long it has been shown.
    _successBar->show();
}

void BackdatedSaleScreen::hideSuccess()
{
    _successBar->hide();
}

void BackdatedSaleScreen::openPicker()
{
    // The callbacks hold a guarded pointer because the picker may call them after the model is
    // gone. They then return an empty price or do nothing.
    QPointer<BackdatedSaleModel> model(_model);
    auto *picker = new BackdatedProductPicker(
            _model->products(),
            [model](const core::Product &p) { return model ? model->priceWithWord(p) : QString(); },
            [model](const core::Product &p) {
                if (model)
                    model->addProduct(p);
            });
    picker->open(this);
}

// On success nothing is left to do here, since the model's signals rebuild the rows and show the
// message. A false result, for a bad index or a bill already voided, is silently ignored. An
// exception must be caught here because the callers are click handlers, and Qt does not support
// exceptions leaving a slot.
void BackdatedSaleScreen::voidEntry(int index)
{
    try {
        _model->voidSaved(index);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("BackdatedSale: void failed: ") + base::errorText(e));
        showErrorDialog(this, QStringLiteral("ເກີດຂໍ້ຜິດພາດ"), e);
    }
}

// Asks for a date, then a time. Cancelling the date changes nothing; without a time, the date is
// still applied with the bill's present hour and minute, so 14:30 on 5 March becomes 14:30 on 3
// March. The date limits do not rule out a later hour today, which setWhen() checks at the end.
QCoro::Task<> BackdatedSaleScreen::pickWhen()
{
    QPointer<BackdatedSaleScreen> self(this);
    const QDateTime when = _model->when();
    const std::optional<QDate> date =
            co_await kit::pickDate(this, QStringLiteral("ວັນທີຂອງບິນ"), QStringLiteral("backdated"), when.date(), _model->earliestDate(), _model->latestDate());
    // The screen may have been destroyed while the dialog was open, so from here on members are
    // reached through `self` and only after this check.
    if (!date || !self)
        co_return;
    const std::optional<QTime> time = co_await pickBillTime(self, self->_model->when().time());
    if (!self)
        co_return;
    self->_model->applyPicked(*date, time);
}

QCoro::Task<> BackdatedSaleScreen::save()
{
    if (const std::optional<QString> block = _model->saveBlock()) {
        showMessage(*block);
        co_return;
    }
    QPointer<BackdatedSaleScreen> self(this);
    // The lines are taken before the dialog opens, and the same list is shown and then saved, so
    // what the user confirms is what is written.
    const QList<core::CartItem> lines = _model->billLines();
    const bool yes = co_await confirmBackdated(this, _model->confirmation(lines));
    if (!yes || !self)
        co_return;
    QString done;
    try {
        done = self->_model->save(lines);
    } catch (const std::exception &e) {
        // The bill is not recorded: say so, and keep the form for another try.
        base::logLine(QStringLiteral("BackdatedSale: save failed: ") + base::errorText(e));
        showErrorDialog(self, QStringLiteral("ເກີດຂໍ້ຜິດພາດ"), e);
        co_return;
    }
    // Comes after the model has emitted its signals for the save. Neither fieldsCleared nor
    // changed() hides the bar, so it stays up with its undo button for the new entry at index 0.
    self->showSuccess(done);
}

} // namespace ui

#include "moc_backdated_sale_screen.cpp"
