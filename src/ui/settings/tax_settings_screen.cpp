/*
 * Draws the tax page from _t, a working copy of the tax settings, and writes it back to the shop's
 * configuration on save. The mode and business-type chips and the exempt dialog go through set(),
 * which replaces _t, marks the page dirty and calls rebuild(). That method drops the whole body
 * and draws the cards of the current mode again, working out the estimate or the VAT report on the
 * way. The typed rate and tax number stay in their two fields until save() merges them with _t.
 * _month only picks the reported month and is not part of the settings.
 */
#include "ui/settings/tax_settings_screen.h"

#include "base/clock.h"
#include "core/common/num_input.h"
#include "core/money/shop_currency.h"
#include "core/tax/lump_estimate.h"
#include "core/money/shop_finance.h"
#include "core/tax/tax_settings_form.h"
#include "core/tax/vat_report.h"
#include "data/store/pos_repository.h"
#include "core/catalogue/product.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/dialogs/styled_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Hands back two things: the card to place in the page, and through `col` the card's own layout,
// already holding the title, for the caller to fill.
QFrame *taxCard(const QString &title, QWidget *parent, QVBoxLayout **col)
{
    auto *card = new QFrame(parent);
    kit::setRole(card, QStringLiteral("card"));
    *col = new QVBoxLayout(card);
    (*col)->addWidget(kit::makeNote(title, card, QStringLiteral("strong")));
    return card;
}

// The value label starts without a parent and is adopted once the caller adds the form to a card's
// layout. It is returned so that a caller can style it, as the VAT total does.
QLabel *figureRow(QFormLayout *form, const QString &label, const QString &value, const QString &key)
{
    auto *v = new QLabel(value);
    v->setObjectName(key);
    form->addRow(label, v);
    return v;
}

} // namespace

TaxSettingsScreen::TaxSettingsScreen(data::PosRepository &shop, const base::Clock &clock,
        core::ShopFinance &finance, QWidget *parent)
    : QWidget(parent)
    , _shop(shop)
    , _clock(clock)
    , _finance(finance)
    , _t(core::TaxSettings::fromConfig(shop.documents().shopConfig()))
{
    setObjectName(QStringLiteral("taxSettings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const PageBar bar = makePageBar(this, QStringLiteral("taxBack"), QStringLiteral("ອາກອນ"));
    auto *saveAction = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ບັນທຶກ"), bar.bar);
    saveAction->setObjectName(QStringLiteral("tax-save"));
    connect(saveAction, &QPushButton::clicked, this, &TaxSettingsScreen::save);
    bar.row->addWidget(saveAction);
    layout->addWidget(bar.bar);

    // The two text fields live across rebuilds, so typing keeps its place.
    _rate = new QLineEdit(core::taxForm::fmtRate(_t.vatRate()), this);
    _rate->setObjectName(QStringLiteral("vat-rate"));
    _taxId = new QLineEdit(_t.taxId(), this);
    _taxId->setObjectName(QStringLiteral("tax-id"));
    _taxId->setMaxLength(30);
    _taxId->setPlaceholderText(QStringLiteral("ພິມໃນໃບບິນ (ບໍ່ບັງຄັບ)"));
    // textEdited reports the user's typing but not setText, so filling the field from code would
    // neither mark the page dirty nor start a rebuild.
    connect(_rate, &QLineEdit::textEdited, this, [this] {
        _dirty = true;
        // rebuild() hides the field and moves it to another parent, which costs it the focus. The
        // cursor is read first and put back after, so typing in the middle of the number goes on
        // there.
        const int cursor = _rate->cursorPosition();
        rebuild(); // the report follows the typed rate
        _rate->setFocus();
        _rate->setCursorPosition(cursor);
    });
    // No figure depends on the tax number, so this edit marks the page dirty without a rebuild.
    connect(_taxId, &QLineEdit::textEdited, this, [this] { _dirty = true; });

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    _bodyLayout = new QVBoxLayout(inner);
    // The stretch stays last and takes the spare height; rebuild() inserts each new body at index
    // 0, above it.
    _bodyLayout->addStretch();
    scroll->setWidget(inner);
    layout->addWidget(scroll, 1);
    rebuild();
}

QString TaxSettingsScreen::money(const base::Money &amount) const
{
    return amount.format() + u' ' + _finance.word();
}

// The one way _t changes before a save. It marks the page dirty without comparing, so clicking the
// chip that is already selected counts as a change too.
void TaxSettingsScreen::set(core::TaxSettings t)
{
    _t = std::move(t);
    _dirty = true;
    rebuild();
}

void TaxSettingsScreen::rebuild()
{
    // The fields are kept: take them out of the old body before it goes.
    for (QWidget *field : {static_cast<QWidget *>(_rate), static_cast<QWidget *>(_taxId)}) {
        // The old body owns the fields once they have been laid out in a card, and deleting it
        // would delete them as well. Outside VAT mode they remain hidden children of the screen
        // and keep their text.
        field->hide();
        field->setParent(this);
    }
    if (_body) {
        // rebuild() often runs inside the click of a chip that lives in this body, so the body
        // must outlive the signal; deleteLater() waits for the event loop. Hiding it at once keeps
        // the old and new cards from showing together.
        _body->hide();
        _body->deleteLater();
    }
    _body = new QWidget(this);
    _bodyLayout->insertWidget(0, _body);
    auto *col = new QVBoxLayout(_body);
    QPointer<TaxSettingsScreen> self(this);

    // Each taxCard() call points `c` at the newest card, so what is added through `c` lands in the
    // card made last. Adding a section in between has to respect that order.
    QVBoxLayout *c = nullptr;
    col->addWidget(taxCard(QStringLiteral("ຮ້ານເສຍອາກອນແບບໃດ?"), _body, &c));
    auto *modes = new QHBoxLayout;
    for (const auto &[mode, label] : {std::pair{QStringLiteral("none"), QStringLiteral("ບໍ່ມີ")},
                 std::pair{QStringLiteral("lump"), QStringLiteral("ອາກອນເໝົາ")}, std::pair{QStringLiteral("vat"), QStringLiteral("VAT")}}) {
        QPushButton *chip = kit::makeChip(QStringLiteral("tax-mode-") + mode, label, _body);
        kit::selectChip(chip, _t.mode() == mode);
        // The mode is copied into the lambda because the loop's pair belongs to a temporary list
        // that is gone by the time of a click.
        connect(chip, &QPushButton::clicked, this, [this, m = mode] { set(_t.copyWith({.mode = m})); });
        modes->addWidget(chip);
    }
    c->addLayout(modes);
    c->addWidget(kit::makeNote(_t.mode() == u"lump"
                    ? QStringLiteral("ຮ້ານລາຍຮັບບໍ່ເກີນ 400 ລ້ານ/ປີ — ເສຍເປັນ % ຂອງຍອດຂາຍ · ບິນບໍ່ປ່ຽນ ແອັບຄິດອາກອນໂດຍປະມານໃຫ້")
                    : _t.mode() == u"vat" ? QStringLiteral("ຮ້ານໃນລະບົບ VAT — ລາຄາສິນຄ້າລວມ VAT ແລ້ວ (ຍອດເງິນບໍ່ປ່ຽນ) · ບິນແຍກໃຫ້ເຫັນ VAT")
                                          : QStringLiteral("ບໍ່ຄິດອາກອນ — ບິນ ແລະ ລາຍງານຄືເກົ່າ"),
            _body));

    // Read once per rebuild, so the period queried and the year in the card's title come from the
    // same moment.
    const QDateTime now = _clock.nowLocal();
    if (_t.mode() == u"lump") {
        col->addWidget(taxCard(QStringLiteral("ປະເພດທຸລະກິດ"), _body, &c));
        for (const core::LumpType &type : core::lumpTypes()) {
            QPushButton *chip = kit::makeChip(QStringLiteral("lump-") + type.key,
                    type.label + QStringLiteral(" — ") + core::taxForm::fmtRate(type.rate) + u'%', _body);
            kit::selectChip(chip, _t.lumpType() == type.key);
            connect(chip, &QPushButton::clicked, this, [this, key = type.key] { set(_t.copyWith({.lumpType = key})); });
            c->addWidget(chip);
        }
        const core::ReportRange year = core::taxForm::yearToDate(now);
        col->addWidget(taxCard(QStringLiteral("ອາກອນເໝົາໂດຍປະມານ · ປີ ") + QString::number(now.date().year()), _body, &c));
        // The limits below are amounts in LAK, so a shop with another base currency gets a note in
        // place of the estimate, and its sales are not queried here.
        if (_finance.code() == u"LAK") {
            const base::Json summary = _shop.reports().summary(year);
            // An answer that is not an object, or has no numeric "sales", counts as zero sales, so
            // the card still shows its three figures.
            const base::Money sales = _finance.money(summary.is_object() && summary.contains("sales")
                                    && summary["sales"].is_number()
                            ? summary["sales"].get<double>()
                            : 0.0);
            const core::LumpEstimate est = core::lumpEstimate(_t.lumpType(), sales);
            auto *form = new QFormLayout;
            figureRow(form, QStringLiteral("ຍອດຂາຍແຕ່ 1 ມັງກອນ"), money(sales), QStringLiteral("lump-sales"));
            // The remark after the rate depends on the sales alone and includes the limit: it
            // shows at exactly 50,000,000 and is gone at 50,000,001.
            figureRow(form, QStringLiteral("ອັດຕາ"),
                    core::taxForm::fmtRate(est.rate) + u'%' + (sales <= _finance.money(50000000) ? QStringLiteral(" (ບໍ່ເກີນ 50 ລ້ານ)") : QString()),
                    QStringLiteral("lump-rate"));
            figureRow(form, QStringLiteral("ອາກອນໂດຍປະມານ"), money(sales.percent(est.rate)), QStringLiteral("lump-tax"));
            c->addLayout(form);
            QString warning;
            // Being over the limit takes precedence, so one warning shows at most. The early one
            // needs more than 320,000,000, which is 80% of the 400,000,000 named in the text:
            // sales of 320,000,000 give none, 330,000,000 do.
            if (est.overLimit)
                warning = QStringLiteral("ຍອດຂາຍເກີນ 400 ລ້ານ/ປີ — ຕາມກົດໝາຍຕ້ອງເຂົ້າລະບົບ VAT · ປຶກສາສ່ວຍສາອາກອນ ແລ້ວປ່ຽນເປັນ VAT");
            else if (sales > _finance.money(320000000))
                warning = QStringLiteral("ໃກ້ 400 ລ້ານ/ປີ ແລ້ວ — ຖ້າເກີນ ຕ້ອງເຂົ້າລະບົບ VAT");
            if (!warning.isEmpty()) {
                QLabel *w = kit::makeNote(QStringLiteral("⚠ ") + warning, _body, QStringLiteral("noticeOrange"));
                w->setObjectName(QStringLiteral("lump-warning"));
                c->addWidget(w);
            }
        } else {
            QLabel *baht = kit::makeNote(QStringLiteral("ເກນອາກອນເໝົາເປັນກີບ — ຮ້ານທີ່ໃຊ້ບາດເປັນສະກຸນຫຼັກ ກະລຸນາຄິດກັບນັກບັນຊີ"), _body);
            baht->setObjectName(QStringLiteral("lump-baht"));
            c->addWidget(baht);
        }
    }
    if (_t.mode() == u"vat") {
        col->addWidget(taxCard(QStringLiteral("ຕັ້ງຄ່າ VAT"), _body, &c));
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("ອັດຕາ VAT (%)"), _rate);
        form->addRow(QStringLiteral("ເລກປະຈຳຕົວຜູ້ເສຍອາກອນຂອງຮ້ານ"), _taxId);
        // rebuild() hid both fields explicitly, and being put in a layout does not undo that, so
        // they have to be shown again here.
        _rate->show();
        _taxId->show();
        c->addLayout(form);
        auto *exempt = kit::makeButton(kit::ButtonKind::Text,
                QStringLiteral("ສິນຄ້າຍົກເວັ້ນ VAT (") + QString::number(_t.exempt().size()) + u')', _body);
        exempt->setObjectName(QStringLiteral("vat-exempt"));
        connect(exempt, &QPushButton::clicked, this, &TaxSettingsScreen::pickExempt);
        c->addWidget(exempt);
        c->addWidget(kit::makeNote(QStringLiteral("ເຊັ່ນ ຜັກ ໝາກໄມ້ ເຂົ້າສານ ທີ່ບໍ່ແປຮູບ — ບິນໝາຍ (ຍ)"), _body));

        const core::ReportRange period = core::taxForm::vatPeriod(now, _month);
        col->addWidget(taxCard(QStringLiteral("ລາຍງານ VAT · ") + period.label(), _body, &c));
        auto *months = new QHBoxLayout;
        for (int m : {0, 1}) {
            QPushButton *chip = kit::makeChip(QStringLiteral("vat-month-") + QString::number(m),
                    m == 0 ? QStringLiteral("ເດືອນນີ້") : QStringLiteral("ເດືອນກ່ອນ"), _body);
            kit::selectChip(chip, _month == m);
            // Choosing the month changes only what is reported, so it rebuilds directly instead of
            // through set() and leaves the page's dirty state alone.
            connect(chip, &QPushButton::clicked, this, [this, m] {
                _month = m;
                rebuild();
            });
            months->addWidget(chip);
        }
        c->addLayout(months);
        // The report takes the rate from the text in the field, not the one in _t, so its effect
        // is seen before saving. The rows are read again on each rebuild in this mode, and so for
        // each edit of the rate.
        const core::TaxSettings reportSettings = core::taxForm::withReportRate(_t, _rate->text());
        const std::vector<base::Json> rows = _shop.reports().orderProductValues(period);
        const core::VatReport report = core::vatReport(rows, reportSettings, _finance.code());
        auto *figures = new QFormLayout;
        figureRow(figures, QStringLiteral("ຈຳນວນບິນ"), QString::number(report.orders), QStringLiteral("vat-orders"));
        // Each figure as it shows, rounded once; the net is worked from the shown two.
        const base::Money &sold = report.totalSales;
        const base::Money &vatTaken = report.vatTotal;
        figureRow(figures, QStringLiteral("ຍອດຂາຍລວມ"), money(sold), QStringLiteral("vat-sales"));
        if (report.exemptTotal.isPositive())
            figureRow(figures, QStringLiteral("ສິນຄ້າຍົກເວັ້ນ"), money(report.exemptTotal), QStringLiteral("vat-exempt-total"));
        // With sales of 110,000 and VAT of 10,000 this row shows 100,000, so the rows add up on
        // screen.
        figureRow(figures, QStringLiteral("ຍອດກ່ອນ VAT"), money(sold - vatTaken), QStringLiteral("vat-net"));
        // The label names the rate the report was worked with, taken from reportSettings, not the
        // raw text of the field.
        QLabel *vat = figureRow(figures,
                QStringLiteral("VAT ທີ່ເກັບໄດ້ (") + core::taxForm::fmtRate(reportSettings.vatRate()) + QStringLiteral("%)"),
                money(vatTaken), QStringLiteral("vat-total"));
        kit::setRole(vat, QStringLiteral("strong"));
        c->addLayout(figures);
        c->addWidget(kit::makeNote(QStringLiteral("ຍື່ນ ແລະ ຈ່າຍ VAT ທຸກເດືອນ · ບໍ່ນັບບິນຍົກເລີກ ແລະ ບິນທີ່ຍັງບໍ່ຈ່າຍ"), _body));
    }

    col->addWidget(taxCard(QStringLiteral("ໝາຍເຫດ"), _body, &c));
    for (const QString &line : {QStringLiteral("ອີງຕາມກົດໝາຍລາວ: VAT 10% (ແຕ່ 1/5/2024) · ເຂົ້າລະບົບ VAT ເມື່ອລາຍຮັບເກີນ 400 ລ້ານ/ປີ"),
                 QStringLiteral("ອາກອນເໝົາ: ບໍ່ເກີນ 50 ລ້ານ/ປີ = 0% · 50–400 ລ້ານ: ຜະລິດ 1% · ການຄ້າ 2% · ບໍລິການ 3%"),
                 QStringLiteral("ຕົວເລກໃນແອັບເປັນການຄິດໂດຍປະມານ ເພື່ອວາງແຜນ — ກວດກັບນັກບັນຊີ ຫຼື ສ່ວຍສາອາກອນກ່ອນຍື່ນ")})
        c->addWidget(kit::makeNote(line, _body));
}

// Both fields are passed in whatever the mode, hidden or not. When the check gives no settings,
// its refusal is shown and nothing is stored or changed.
void TaxSettingsScreen::save()
{
    const core::taxForm::Saved saved = core::taxForm::toSave(_t, _rate->text(), _taxId->text());
    if (!saved.settings) {
        showMessageBar(this, saved.refusal, MessageKind::Error, 4000);
        return;
    }
    try {
        _shop.documents().saveShopConfig(saved.settings->toConfig());
    } catch (const std::exception &e) {
        showErrorDialog(this, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), e);
        return;
    }
    // Reached only after the configuration was stored. If storing throws, the money settings, _t
    // and the dirty mark stay as they were, and the user can try again.
    _finance.setTax(*saved.settings);
    _t = *saved.settings;
    _dirty = false;
    showMessageBar(this, QStringLiteral("ບັນທຶກແລ້ວ"), MessageKind::Success, 4000);
    rebuild();
}

// With unsaved changes this returns false at once and leaves the decision to the question it
// opens. The dirty mark is not cleared, so a later attempt asks again.
bool TaxSettingsScreen::mayLeave()
{
    if (!_dirty)
        return true;
    askToLeaveUnsaved(this, QStringLiteral("ອອກໂດຍບໍ່ບັນທຶກບໍ?"), QStringLiteral("ກັບຄືນ"), QStringLiteral("ອອກ"),
            QStringLiteral("tax-leave-question"));
    return false;
}

void TaxSettingsScreen::pickExempt()
{
    std::vector<core::Product> products;
    try {
        products = _shop.catalogue().loadProducts(_finance.code());
    } catch (const std::exception &e) {
        showErrorDialog(this, QStringLiteral("ໂຫຼດສິນຄ້າບໍ່ໄດ້"), e);
        return;
    }
    std::sort(products.begin(), products.end(), [](const core::Product &a, const core::Product &b) { return a.name < b.name; });
    // The dialog works on a shared copy that the boxes and the accept button hold together;
    // cancelling drops it and _t is untouched. An exempt id without a product in the list has no
    // box, so it stays in the set and in the count.
    auto chosen = std::make_shared<QSet<QString>>(_t.exempt());
    auto *content = new QWidget;
    content->setFixedSize(420, 440);
    auto *col = new QVBoxLayout(content);
    auto *search = new QLineEdit(content);
    search->setObjectName(QStringLiteral("exempt-search"));
    search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາສິນຄ້າ"));
    col->addWidget(search);
    auto *scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    auto *accept = kit::makeButton(kit::ButtonKind::Primary, QString(), nullptr);
    accept->setObjectName(QStringLiteral("exempt-accept"));
    // Sets the button's text from the size of the set. It runs after each tick and once before the
    // dialog opens, since the button is made without text.
    const auto label = [accept, chosen] { accept->setText(QStringLiteral("ເລືອກ (") + QString::number(chosen->size()) + u')'); };
    QList<QPair<QCheckBox *, QString>> boxes;
    for (const core::Product &p : products) {
        auto *box = new QCheckBox(
                buttonText(p.category.isEmpty() ? p.name : p.name + QStringLiteral(" · ") + p.category), list);
        box->setObjectName(QStringLiteral("exempt-") + p.id);
        // Ticked before the signal is connected, so the initial state does not run the handler.
        box->setChecked(chosen->contains(p.id));
        connect(box, &QCheckBox::toggled, box, [chosen, id = p.id, label](bool on) {
            if (on)
                chosen->insert(id);
            else
                chosen->remove(id);
            label();
        });
        rows->addWidget(box);
        boxes.append({box, p.name.toLower()});
    }
    rows->addStretch();
    scroll->setWidget(list);
    col->addWidget(scroll, 1);
    // The lambda copies `boxes`, so it must be connected after the loop has filled the list. Only
    // names are matched, not the category shown beside them: " Rice " finds "rice flour". A box
    // that is filtered out keeps its tick.
    connect(search, &QLineEdit::textChanged, list, [boxes](const QString &text) {
        const QString q = text.trimmed().toLower();
        for (const auto &[box, name] : boxes)
            box->setVisible(q.isEmpty() || name.contains(q));
    });
    label();
    auto *cancel = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ຍົກເລີກ"), nullptr);
    cancel->setObjectName(QStringLiteral("exempt-cancel"));
    StyledDialog *dialog = styledDialog(content, QStringLiteral("receipt_long"), accept, QStringLiteral("ສິນຄ້າຍົກເວັ້ນ VAT"), cancel);
    dialog->setObjectName(QStringLiteral("exempt-dialog"));
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    // The screen may be gone by the time the dialog is accepted, so the handler checks this
    // pointer before it touches the settings.
    QPointer<TaxSettingsScreen> self(this);
    connect(accept, &QPushButton::clicked, dialog, [self, dialog, chosen] {
        dialog->done(true);
        if (self)
            self->set(self->_t.copyWith({.exempt = *chosen}));
    });
    dialog->open(this);
}

} // namespace ui

#include "moc_tax_settings_screen.cpp"
