/*
 * Builds the controls that choose how many days a delivery takes, for the whole shop or for one
 * product. A chip click, or a pair accepted in the custom-days dialog, leaves the chip row as a
 * signal, and the editor around it passes the pair to the callback it was given. The shop editor
 * is filled by showConfig(), which has to run before its fields mean anything and again to show a
 * changed config; a flag keeps that filling from being reported as a user's edit. The product
 * editor takes its state once, in its constructor.
 */
#include "ui/storefront/eta_editors.h"

#include "core/common/num_input.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/storefront/layout_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

// Two characters and digits alone limit typing to 0 – 99 or an empty box. That is wider than the
// range allowed, so the text still has to pass core::customEtaDays() in confirm().
kit::TextField *etaDaysField(const QString &name, const QString &label, int value, QWidget *parent)
{
    auto *f = new kit::TextField(label, parent);
    f->setObjectName(name);
    f->edit()->setMaxLength(2);
    f->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), f->edit()));
    f->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    f->setText(core::groupDigits(QString::number(value)));
    return f;
}

} // namespace

// _days starts as the pair given, so days() has a valid value even before confirm() has accepted
// anything.
CustomDaysDialog::CustomDaysDialog(core::EtaDays start) : _days(start)
{
    setObjectName(QStringLiteral("sfEtaDaysDialog"));
    auto *column = new QVBoxLayout(card());
    auto *title = new QLabel(QStringLiteral("ກຳນົດຈຳນວນມື້ເອງ"), card());
    title->setProperty("role", QStringLiteral("title"));
    column->addWidget(title);
    auto *row = new QHBoxLayout();
    _min = etaDaysField(QStringLiteral("sfEtaDaysMin"), QStringLiteral("ໄວສຸດ (ມື້)"), start.first, card());
    _max = etaDaysField(QStringLiteral("sfEtaDaysMax"), QStringLiteral("ຊ້າສຸດ (ມື້)"), start.second, card());
    row->addWidget(_min);
    row->addWidget(new QLabel(QStringLiteral("–"), card()));
    row->addWidget(_max);
    column->addLayout(row);
    _message = new QLabel(core::kEtaCustomDaysRefusal, card());
    _message->setObjectName(QStringLiteral("sfEtaDaysMessage"));
    _message->setProperty("role", QStringLiteral("error"));
    _message->hide();
    column->addWidget(_message);
    // Single shot: each refusal shows the message for one interval, and the timer then rests until
    // confirm() starts it again.
    _hide = new QTimer(this);
    _hide->setSingleShot(true);
    _hide->setInterval(4000);
    connect(_hide, &QTimer::timeout, _message, &QLabel::hide);
    // Cancel is already connected inside addConfirmRow(); the OK button is left to the caller,
    // because here it must check the entries before closing.
    QPushButton *ok = addConfirmRow(this, column, QStringLiteral("sfEtaDays"));
    connect(ok, &QPushButton::clicked, this, &CustomDaysDialog::confirm);
}

void CustomDaysDialog::confirm()
{
    const auto days = core::customEtaDays(_min->text(), _max->text());
    if (!days) {
        _message->show();
        // Starting a running timer begins its interval anew: a second refusal 3 seconds after the
        // first keeps the message up until second 7.
        _hide->start();
        // Comes after show(), so that the layout is worked out with the message in it.
        relayout();
        return;
    }
    // Set before done(true), because listeners to finished read days() from inside that signal.
    _days = *days;
    done(true);
}

// The selected chip is worked out here, once, from `current`. Without a value the none chip is
// selected, if there is one; a value equal to a preset selects that preset, and any other pair
// falls to the custom chip.
EtaPresetChips::EtaPresetChips(const QString &prefix, std::span<const core::EtaDays> presets,
                               std::optional<core::EtaDays> current, const QString &noneLabel, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (!noneLabel.isEmpty()) {
        auto *chip = kit::makeChip(prefix + QStringLiteral("None"), noneLabel, this);
        kit::selectChip(chip, !current);
        row->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this] { Q_EMIT none(); });
    }
    bool isPreset = false;
    for (size_t i = 0; i < presets.size(); ++i) {
        // Copied, since the click handler needs the pair long after the span passed in may be
        // gone.
        const core::EtaDays pair = presets[i];
        auto *chip = kit::makeChip(prefix + QStringLiteral("Preset%1").arg(i), core::daysText(pair.first, pair.second), this);
        const bool on = current && *current == pair;
        isPreset = isPreset || on;
        kit::selectChip(chip, on);
        row->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this, pair] { Q_EMIT picked(pair); });
    }
    // With a current pair of 4 and 9 and no such preset, isPreset stays false, so the custom chip
    // is selected and its text carries the pair. Without a current pair it shows the plain label.
    const bool custom = current && !isPreset;
    auto *chip = kit::makeChip(prefix + QStringLiteral("Custom"),
            custom ? QStringLiteral("ກຳນົດເອງ: ") + core::daysText(current->first, current->second) : QStringLiteral("ກຳນົດເອງ"),
            this);
    kit::selectChip(chip, custom);
    row->addWidget(chip);
    row->addStretch();
    // Fixed while building and captured by value: the parameter no longer exists when the chip is
    // clicked.
    const core::EtaDays start = current.value_or(core::EtaDays(1, 3));
    connect(chip, &QPushButton::clicked, this, [this, start] {
        auto *dialog = new CustomDaysDialog(start);
        _dialog = dialog;
        // Cancelling emits nothing, so the window stays as it was. With this row as the context
        // object, the connection ends if the row is deleted while the dialog is still open.
        connect(dialog, &ModalDialog::finished, this, [this, dialog](bool ok) {
            if (ok)
                Q_EMIT picked(dialog->days());
        });
        dialog->open(this);
    });
}

// The text is worked out once from `nowMs` and does not follow the clock; a caller that needs a
// later date has to set it again.
QLabel *makeEtaPreview(const QString &name, qint64 nowMs, core::EtaDays days, int cutoffHour, QWidget *parent)
{
    auto *label = new QLabel(core::etaPreviewText(nowMs, days.first, days.second, cutoffHour), parent);
    label->setObjectName(name);
    label->setProperty("role", QStringLiteral("success"));
    label->setWordWrap(true);
    return label;
}

ShopEtaEditor::ShopEtaEditor(Patch patch, std::function<qint64()> now, QWidget *parent)
    : QWidget(parent), _patch(std::move(patch)), _now(std::move(now))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _on = new QCheckBox(QStringLiteral("ບອກວັນທີລູກຄ້າຈະໄດ້ຮັບ\nເຊັ່ນ \"ໄດ້ຮັບປະມານ 23–25 ກັນຍາ\" ໃນໜ້າສິນຄ້າ ແລະ ຕອນສັ່ງ"), this);
    _on->setObjectName(QStringLiteral("sfEtaOn"));
    column->addWidget(_on);
    // toggled also fires for the setChecked() in showConfig(). Without the _showing test, showing
    // a config would send a patch straight back.
    connect(_on, &QCheckBox::toggled, this, [this](bool on) {
        if (!_showing)
            _patch(base::Json{{"etaOn", on}, {"etaMin", _eta.minDays}, {"etaMax", _eta.maxDays}});
    });
    _body = new QWidget(this);
    auto *body = new QVBoxLayout(_body);
    body->setContentsMargins(0, 0, 0, 0);
    auto *hint = new QLabel(QStringLiteral("ໃຊ້ເວລາຈັດສົ່ງ (ນັບຈາກມື້ສັ່ງ)"), _body);
    hint->setProperty("role", QStringLiteral("muted"));
    body->addWidget(hint);
    // The chips get a holder of their own so that showConfig() can replace them without moving the
    // widgets above and below.
    _chipsHolder = new QWidget(_body);
    new QVBoxLayout(_chipsHolder);
    _chipsHolder->layout()->setContentsMargins(0, 0, 0, 0);
    body->addWidget(_chipsHolder);
    body->addWidget(new QLabel(QStringLiteral("ເວລາຕັດຮອບ"), _body));
    _cutoff = new QComboBox(_body);
    _cutoff->setObjectName(QStringLiteral("sfEtaCutoff"));
    // The hour travels as item data; both the handler below and showConfig() go by it, never by
    // the position in the list.
    for (int hour : core::kEtaCutoffHours)
        _cutoff->addItem(core::etaCutoffLabel(hour), hour);
    kit::nameInput(_cutoff, QStringLiteral("ເວລາຕັດຮອບ"));
    body->addWidget(_cutoff);
    auto *cutoffHint = new QLabel(QStringLiteral("ສັ່ງຫຼັງເວລານີ້ ນັບມື້ຖັດໄປ"), _body);
    cutoffHint->setProperty("role", QStringLiteral("muted"));
    body->addWidget(cutoffHint);
    // activated fires for a user's choice and not for setCurrentIndex(), so this handler needs no
    // _showing test.
    connect(_cutoff, &QComboBox::activated, this, [this](int index) {
        _patch(base::Json{{"etaCutoff", index < 0 ? 0 : _cutoff->itemData(index).toInt()}});
    });
    _preview = new QLabel(_body);
    _preview->setObjectName(QStringLiteral("sfEtaPreview"));
    _preview->setProperty("role", QStringLiteral("success"));
    _preview->setWordWrap(true);
    body->addWidget(_preview);
    column->addWidget(_body);
}

// Fills the controls from `config` and keeps the parsed values in _eta, where the switch handler
// finds the pair it sends along.
void ShopEtaEditor::showConfig(const base::Json &config)
{
    _showing = true;
    _eta = core::ShopEta::fromConfig(config);
    _on->setChecked(_eta.on);
    _body->setVisible(_eta.on);
    // If a patch handler calls back here at once, the chip whose click is still running is among
    // these rows; clearRows() puts off its deletion for that reason.
    clearRows(_chipsHolder->layout());
    // The shop always has a pair, so one is always passed, and the empty label leaves out the none
    // chip.
    auto *chips = new EtaPresetChips(QStringLiteral("sfEta"), core::kShopEtaPresets,
            core::EtaDays(_eta.minDays, _eta.maxDays), {}, _chipsHolder);
    _chipsHolder->layout()->addWidget(chips);
    connect(chips, &EtaPresetChips::picked, this,
            [this](core::EtaDays d) { _patch(base::Json{{"etaMin", d.first}, {"etaMax", d.second}}); });
    // An hour the dropdown does not offer shows its "none" entry; the preview applies it.
    _cutoff->setCurrentIndex(_cutoff->findData(core::etaOfferedCutoff(_eta.cutoffHour)));
    _preview->setText(core::etaPreviewText(_now(), _eta.minDays, _eta.maxDays, _eta.cutoffHour));
    _showing = false;
}

ListingEtaEditor::ListingEtaEditor(std::optional<core::EtaDays> window, bool preorder,
                                   std::function<void(std::optional<core::EtaDays>)> onWindow,
                                   std::function<void(bool)> onPreorder, std::function<qint64()> now, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sfListingEta"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *box = new kit::Card(this, kit::Card::Look::Outlined);
    column->addWidget(box);
    auto *title = new QLabel(QStringLiteral("ເວລາຈັດສົ່ງຂອງສິນຄ້ານີ້"), box);
    title->setProperty("role", QStringLiteral("strong"));
    box->body()->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("ສິນຄ້າພຣີອໍເດີ ຫຼື ສັ່ງຈາກຕ່າງປະເທດ ຕັ້ງມື້ຍາວກວ່າໄດ້"), box);
    hint->setProperty("role", QStringLiteral("muted"));
    hint->setWordWrap(true);
    box->body()->addWidget(hint);
    auto *chips = new EtaPresetChips(QStringLiteral("sfListingEta"), core::kListingEtaPresets, window,
            QStringLiteral("ຕາມຮ້ານ"), box);
    box->body()->addWidget(chips);
    // The callbacks are copied into the handlers because the constructor's parameters end with it.
    connect(chips, &EtaPresetChips::picked, this, [onWindow](core::EtaDays d) { onWindow(d); });
    connect(chips, &EtaPresetChips::none, this, [onWindow] { onWindow(std::nullopt); });
    auto *pre = new QCheckBox(QStringLiteral("ຕິດປ້າຍ \"ພຣີອໍເດີ\""), box);
    pre->setObjectName(QStringLiteral("sfListingPreorder"));
    // Set before the connection is made, so the initial state is not reported as a change.
    pre->setChecked(preorder);
    connect(pre, &QCheckBox::toggled, this, [onPreorder](bool on) { onPreorder(on); });
    box->body()->addWidget(pre);
    if (window)
        box->body()->addWidget(makeEtaPreview(QStringLiteral("sfListingEtaPreview"), now(), *window, 0, box));
}

} // namespace ui

#include "moc_eta_editors.cpp"
