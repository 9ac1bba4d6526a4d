/*
 * Edits what a zone charges: a fee per bill and, when switched on, a price by the hour with its
 * rounding block and minimum. The inputs pass typed text and chosen chips to a
 * ZoneServiceFieldsModel; when its value changes, refresh() repaints the block and the value is
 * sent on through valueChanged. The block starts as one header line or as the open form, as the
 * model decides, and openChanged switches between them. The zone's colour and name come from the
 * owner through setters that only repaint.
 */
#include "ui/tables/zone_service_fields.h"

#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "core/tables/service_line.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/tables/seat_views.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Wraps its text, so that a long caption takes more lines instead of widening the form. The object
// name is set only if one is given.
QLabel *caption(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

// setChecked does not emit clicked, so painting a chip does not choose it again. An unselected
// chip gets no filled background.
void paintChip(QPushButton *chip, bool selected, const QColor &color)
{
    chip->setChecked(selected);
    QPalette p = chip->palette();
    p.setColor(QPalette::Button, selected ? color : AppColors::surface());
    p.setColor(QPalette::ButtonText, selected ? AppColors::onFill() : AppColors::textBody());
    chip->setPalette(p);
    chip->setAutoFillBackground(selected);
}

} // namespace

ZoneServiceFields::ZoneServiceFields(const std::optional<core::TableZone> &zone, QColor color,
        QString zoneName, QString currency, QWidget *parent)
    : QWidget(parent)
    , _model(zone)
    , _color(color)
    , _zoneName(std::move(zoneName))
    , _currency(std::move(currency))
{
    setObjectName(QStringLiteral("zone-service-fields"));
    // Read from the member, because the constructor's parameter has already been moved from.
    const QString word = core::ccyWord(_currency);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // Closed: one header that opens the block.
    _header = new QPushButton(this);
    _header->setObjectName(QStringLiteral("zone-service-open"));
    _header->setFlat(true);
    // A button's size hint ignores the layout inside it, so the room for the two lines of text has
    // to be given as a minimum.
    _header->setMinimumHeight(56);
    auto *headerRow = new QHBoxLayout(_header);
    headerRow->addWidget(glyphLabel(QStringLiteral("receipt_long"), 20, _color, _header));
    auto *headerText = new QVBoxLayout;
    headerText->addWidget(new QLabel(QStringLiteral("ຄ່າບໍລິການ"), _header));
    headerText->addWidget(new QLabel(
            QStringLiteral("ຄ່າໂຕະ/ຫ້ອງ · ຄິດເງິນຕາມເວລາ (ຄາຣາໂອເກະ · ສະນຸກເກີ)"), _header));
    headerRow->addLayout(headerText, 1);
    headerRow->addWidget(glyphLabel(QStringLiteral("expand_more"), 20, AppColors::textMuted(), _header));
    // The handler only tells the model; the openChanged signal then makes refresh() hide the
    // header and show the body.
    connect(_header, &QPushButton::clicked, this, [this] { _model.open(); });
    outer->addWidget(_header);

    // Open.
    _body = new QFrame(this);
    _body->setObjectName(QStringLiteral("zone-service"));
    auto *body = new QVBoxLayout(_body);
    auto *heading = new QHBoxLayout;
    heading->addWidget(glyphLabel(QStringLiteral("receipt_long"), 18, _color, _body));
    auto *title = new QLabel(QStringLiteral("ຄ່າບໍລິການ"), _body);
    // Labels in _colored are recoloured by refresh() when the zone colour changes; the example
    // fees join this list below.
    _colored << title;
    heading->addWidget(title);
    heading->addWidget(new QLabel(QStringLiteral("· ເຂົ້າບິນເອງຕອນຄິດເງິນ"), _body), 1);
    body->addLayout(heading);

    // Left empty here because the text depends on the zone name, which refresh() puts in.
    _chargeLabel = caption({}, _body, "zone-charge-label");
    body->addWidget(_chargeLabel);
    auto *chargeRow = new QHBoxLayout;
    // entry() creates the field under _body, so _body must exist by now.
    _charge = entry(QStringLiteral("zone-charge"), _model.chargeText(), QStringLiteral("ວ່າງ = ບໍ່ມີ"));
    chargeRow->addWidget(_charge, 1);
    chargeRow->addWidget(new QLabel(word, _body));
    body->addLayout(chargeRow);
    auto *help = caption(QStringLiteral("ເຊັ່ນ ຫ້ອງ VIP 300,000 · ເປີດໂຕະ = ເຂົ້າບິນທັນທີ"), _body);
    // Limits the hint to two lines and 2 pixels: with a line spacing of 17 the limit is 36.
    help->setMaximumHeight(help->fontMetrics().lineSpacing() * 2 + 2);
    body->addWidget(help);
    connect(_charge, &QLineEdit::textEdited, &_model, &ZoneServiceFieldsModel::setChargeText);

    auto *switchRow = new QHBoxLayout;
    _timedIcon = glyphLabel(QStringLiteral("timer"), 20, _color, _body);
    switchRow->addWidget(_timedIcon);
    auto *switchText = new QVBoxLayout;
    _timed = new QCheckBox(QStringLiteral("ຄິດເງິນຕາມເວລາ"), _body);
    _timed->setObjectName(QStringLiteral("zone-timed"));
    _timed->setChecked(_model.isTimed());
    switchText->addWidget(_timed);
    switchText->addWidget(caption(QStringLiteral("ຄາຣາໂອເກະ · ສະນຸກເກີ · ເກມ — ເລີ່ມ/ພັກ/ຢຸດໂມງ"), _body));
    switchRow->addLayout(switchText, 1);
    body->addLayout(switchRow);
    // clicked comes from the user only. toggled would also fire when refresh() sets the box from
    // the model.
    connect(_timed, &QCheckBox::clicked, &_model, &ZoneServiceFieldsModel::setTimed);

    // Holds all that belongs to timed pricing, so that refresh() can hide it as one. chipRow()
    // uses it as parent, so it has to be created before the chips.
    _timedBox = new QWidget(_body);
    auto *timed = new QVBoxLayout(_timedBox);
    timed->setContentsMargins(0, 0, 0, 0);
    auto *prices = new QGridLayout;
    prices->addWidget(new QLabel(QStringLiteral("ຕໍ່ຊົ່ວໂມງ"), _timedBox), 0, 0);
    prices->addWidget(new QLabel(QStringLiteral("ຊມ ທຳອິດ"), _timedBox), 0, 2);
    _hour = entry(QStringLiteral("zone-rate-hour"), _model.hourText(), {});
    _first = entry(QStringLiteral("zone-rate-first"), _model.firstText(), QStringLiteral("ຄືກັນ"));
    prices->addWidget(_hour, 1, 0);
    prices->addWidget(new QLabel(word, _timedBox), 1, 1);
    prices->addWidget(_first, 1, 2);
    prices->addWidget(new QLabel(word, _timedBox), 1, 3);
    // Adding the grid to this layout also moves the two price fields from _body, where entry()
    // made them, to _timedBox, so they hide along with it.
    timed->addLayout(prices);
    connect(_hour, &QLineEdit::textEdited, &_model, &ZoneServiceFieldsModel::setHourText);
    connect(_first, &QLineEdit::textEdited, &_model, &ZoneServiceFieldsModel::setFirstText);

    timed->addWidget(caption(QStringLiteral("ປັດເວລາຂຶ້ນທຸກ"), _timedBox));
    // Fills _blockChips, from which refresh() later marks the chip that equals the model's block.
    timed->addWidget(chipRow(QStringLiteral("zone-block"), ZoneServiceFieldsModel::blockChips(),
            _blockChips, &ZoneServiceFieldsModel::chooseBlock));
    timed->addWidget(caption(QStringLiteral("ຄິດຂັ້ນຕ່ຳ"), _timedBox));
    timed->addWidget(chipRow(QStringLiteral("zone-min"), ZoneServiceFieldsModel::minChips(),
            _minChips, &ZoneServiceFieldsModel::chooseMinimum));

    // The warning and the example below take turns: refresh() shows the first while the model has
    // no rate and the second once it has one.
    _warning = caption(QStringLiteral("ໃສ່ລາຄາຕໍ່ຊົ່ວໂມງ"), _timedBox, "zone-rate-warning");
    setTextColor(_warning, AppColors::errorRed());
    timed->addWidget(_warning);
    _example = new QFrame(_timedBox);
    _example->setObjectName(QStringLiteral("zone-rate-example"));
    _example->setFrameShape(QFrame::StyledPanel);
    auto *example = new QGridLayout(_example);
    example->addWidget(new QLabel(QStringLiteral("ຕົວຢ່າງ"), _example), 0, 0, 1, 2);
    // Row 0 is the heading across both columns, so the samples start at 1.
    int row = 1;
    for (qint64 m : ZoneServiceFieldsModel::exampleMinutes()) {
        auto *left = new QLabel(
                QStringLiteral("ຫຼິ້ນ ") + core::durationText(std::chrono::minutes(m)), _example);
        left->setObjectName(QStringLiteral("zone-rate-example-time-%1").arg(m));
        auto *fee = new QLabel(_example);
        fee->setObjectName(QStringLiteral("zone-rate-example-fee-%1").arg(m));
        example->addWidget(left, row, 0);
        example->addWidget(fee, row, 1, Qt::AlignRight);
        // Appended in the order of exampleMinutes(), because refresh() pairs fees and minutes by
        // index.
        _exampleFees << fee;
        _colored << fee;
        ++row;
    }
    timed->addWidget(_example);
    body->addWidget(_timedBox);
    outer->addWidget(_body);

    connect(&_model, &ZoneServiceFieldsModel::valueChanged, this, [this](const ZoneServiceValue &v) {
        // Repaints first, so that the block already shows the new state when the owner hears of
        // the value.
        refresh();
        Q_EMIT valueChanged(v);
    });
    connect(&_model, &ZoneServiceFieldsModel::openChanged, this, &ZoneServiceFields::refresh);
    // Sets the first visible state and needs every widget above. It emits nothing, so the owner
    // gets no value until the model changes.
    refresh();
}

QLineEdit *ZoneServiceFields::entry(const QString &objectName, const QString &text, const QString &hint)
{
    auto *edit = new QLineEdit(_body);
    edit->setObjectName(objectName);
    // The field owns its validator. Whole means amounts without decimals.
    edit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, edit));
    // Only a hint for on-screen keyboards; it does not filter what a real keyboard types, which is
    // left to the validator.
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->setText(text);
    edit->setPlaceholderText(hint);
    return edit;
}

// Serves both chip rows: `out` receives the buttons with their values, and `choose` is the model
// method a click calls. The object name is built from prefix and value, so "zone-min" and 30 give
// "zone-min-30".
QWidget *ZoneServiceFields::chipRow(const QString &prefix, const QList<ZoneChip> &chips,
        QList<Chip> &out, void (ZoneServiceFieldsModel::*choose)(qint64))
{
    auto *row = new QWidget(_timedBox);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (const ZoneChip &c : chips) {
        auto *chip = new QPushButton(c.label, row);
        chip->setObjectName(prefix + u'-' + QString::number(c.value));
        chip->setCheckable(true);
        // Copied for the handler, since `c` ends with its loop pass.
        const qint64 value = c.value;
        connect(chip, &QPushButton::clicked, this, [this, choose, value] { (_model.*choose)(value); });
        h->addWidget(chip);
        out.append(Chip{c.value, chip});
    }
    h->addStretch();
    return row;
}

// The owner calls this whenever its own model changes, even if the colour is the same; the block
// is repainted each time.
void ZoneServiceFields::setColor(const QColor &color)
{
    _color = color;
    refresh();
}

// The name is needed only for the charge label, which is worded after the zone.
void ZoneServiceFields::setZoneName(const QString &name)
{
    _zoneName = name;
    refresh();
}

// Brings the widgets in line with the model, the colour and the name. The amount fields are not
// written, so the cursor stays in place while the user types.
void ZoneServiceFields::refresh()
{
    _header->setVisible(!_model.isOpen());
    _body->setVisible(_model.isOpen());
    _chargeLabel->setText(core::chargeName(_zoneName) + QStringLiteral(" ຕໍ່ບິນ"));
    // Clears the roles set on an earlier pass, so the icon starts from the inherited palette
    // before it gets its new colour.
    _timedIcon->setPalette(QPalette());
    setTextColor(_timedIcon, _model.isTimed() ? _color : AppColors::textMuted());
    _timed->setChecked(_model.isTimed());
    _timedBox->setVisible(_model.isTimed());
    // A block value that matches no chip leaves the whole row unselected; the same holds for the
    // minimum below.
    for (const Chip &c : std::as_const(_blockChips))
        paintChip(c.button, c.value == _model.block(), _color);
    for (const Chip &c : std::as_const(_minChips))
        paintChip(c.button, c.value == _model.minimum(), _color);
    for (QLabel *label : std::as_const(_colored))
        setTextColor(label, _color);
    const auto rate = _model.rate();
    // The label sits inside _timedBox, so with timed pricing off it stays unseen even though there
    // may be no rate.
    _warning->setVisible(!rate);
    _example->setVisible(rate.has_value());
    // Without a rate the fees keep their last text, which does not show because the example frame
    // is hidden.
    if (rate) {
        const QList<qint64> &minutes = ZoneServiceFieldsModel::exampleMinutes();
        // Each fee is what the rate charges for that many minutes, followed by the currency word,
        // so the samples follow every edit of price, block or minimum.
        for (int i = 0; i < minutes.size(); ++i)
            _exampleFees[i]->setText(
                    core::svcMoney(rate->charge(std::chrono::minutes(minutes[i]))) + u' '
                    + core::ccyWord(_currency));
    }
}

} // namespace ui

#include "moc_zone_service_fields.cpp"
