/*
 * Builds the payment dialog for one bill and keeps its display in step with two pieces of state,
 * the chosen key and the text of the cash field. Chip clicks go through choose() and typing goes
 * straight to render(), which derives the chip selection, the split box and the transfer line
 * afresh. split() runs the same payParts calculation as render(), so the caller receives the parts
 * the cashier saw.
 */
#include "ui/bills/bill_payment_dialog.h"

#include "base/money.h"
#include "core/common/num_input.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "core/reports/bill_rules.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

BillPaymentDialog::BillPaymentDialog(const core::Order &order)
    : _total(order.finalAmount)
    , _choice(core::bill::firstChoice(order))
{
    setObjectName(QStringLiteral("billPaymentDialog"));
    setMaxCardWidth(380);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(20, 18, 20, 16);
    col->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("ແກ້ວິທີຊຳລະ"), card());
    kit::setRole(title, QStringLiteral("dialogTitle"));
    col->addWidget(title);
    auto *total =
            new QLabel(QStringLiteral("ຍອດບິນ ") + base::formatNumber(_total.toDouble(), u"#,###")
                            + QLatin1Char(' ') + core::ccyWord(_total.currency()),
                    card());
    total->setObjectName(QStringLiteral("payTotal"));
    col->addWidget(total);
    auto *chips = new QHBoxLayout;
    // The first of each pair is the key that choice() returns and that also completes the object
    // name, as in "payCash"; the second is only the label. The literal "Split" is compared in
    // split() and render(), so it must stay the same in all three places.
    const std::pair<const char *, const char *> choices[] = {
            {"Cash", "ເງິນສົດ"}, {"QR", "ໂອນ / QR"}, {"Split", "ແຍກຈ່າຍ"}};
    for (const auto &[key, label] : choices) {
        const QString k = QString::fromLatin1(key);
        QPushButton *chip = kit::makeChip(QStringLiteral("pay") + k, QString::fromUtf8(label), card());
        chip->setProperty("key", k);
        // The key is captured by value because k ends with its loop pass, long before a click.
        connect(chip, &QPushButton::clicked, this, [this, k] { choose(k); });
        chips->addWidget(chip);
        _chips.append(chip);
    }
    chips->addStretch(1);
    col->addLayout(chips);

    _splitBox = new QWidget(card());
    auto *split = new QVBoxLayout(_splitBox);
    split->setContentsMargins(0, 0, 0, 0);
    auto *cashLabel = new QLabel(QStringLiteral("ເງິນສົດ"), _splitBox);
    kit::setRole(cashLabel, QStringLiteral("inputLabel"));
    split->addWidget(cashLabel);
    // The starting cash is rounded to a whole amount, halves away from zero, so 12500.5 starts as
    // 12501. Going through qint64 keeps large amounts in plain digits, where QString::number on a
    // double would turn 1500000 into 1.5e+06.
    _cash = new QLineEdit(core::groupThousands(QString::number(qint64(base::roundHalfAway(core::bill::startCash(order).toDouble(), 0)))),
            _splitBox);
    _cash->setObjectName(QStringLiteral("payCashField"));
    kit::nameInput(_cash, cashLabel);
    _cash->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, _cash));
    _cash->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Connected after the field has its first text, so render() cannot run before _transfer
    // exists.
    connect(_cash, &QLineEdit::textChanged, this, [this] { render(); });
    split->addWidget(_cash);
    _transfer = new QLabel(_splitBox);
    _transfer->setObjectName(QStringLiteral("payTransferLine"));
    kit::setRole(_transfer, QStringLiteral("success"));
    split->addWidget(_transfer);
    col->addWidget(_splitBox);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("ຍົກເລີກ"), card());
    cancel->setObjectName(QStringLiteral("payCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    actions->addWidget(cancel);
    auto *save = new QPushButton(QStringLiteral("ບັນທຶກ"), card());
    save->setObjectName(QStringLiteral("paySave"));
    save->setProperty("variant", QStringLiteral("success"));
    connect(save, &QPushButton::clicked, this, [this] { done(true); });
    actions->addWidget(save);
    col->addLayout(actions);
    // The first render has to come last, since it uses the chips, the split box, the cash field
    // and the transfer line.
    render();
}

void BillPaymentDialog::choose(const QString &key)
{
    _choice = key;
    render();
}

std::optional<base::Json> BillPaymentDialog::split() const
{
    // No map for the other choices, even if the hidden field still holds an amount.
    if (_choice != u"Split")
        return std::nullopt;
    // With a total of 100,000 and "40,000" typed, the map is Cash 40000 and Transfer 60000.
    const core::bill::PayParts p = core::bill::payParts(_cash->text(), _total);
    base::Json m = base::Json::object();
    m["Cash"] = p.cash.toDouble();
    m["Transfer"] = p.transfer.toDouble();
    return m;
}

void BillPaymentDialog::render()
{
    // Every chip is set again, which also clears the one chosen before.
    for (QPushButton *chip : std::as_const(_chips))
        kit::selectChip(chip, chip->property("key").toString() == _choice);
    // Hiding the box keeps the typed cash, so going from split to cash and back shows the same
    // amount.
    _splitBox->setVisible(_choice == u"Split");
    const core::bill::PayParts p = core::bill::payParts(_cash->text(), _total);
    _transfer->setText(QStringLiteral("ໂອນ = ")
            + base::formatNumber(p.transfer.toDouble(), u"#,###") + QLatin1Char(' ')
            + core::ccyWord(_total.currency()) + QStringLiteral(" (ສ່ວນທີ່ເຫຼືອ)"));
    // Showing or hiding the split box changes the height the card needs, so the layout is redone
    // last.
    relayout();
}

} // namespace ui

#include "moc_bill_payment_dialog.cpp"
