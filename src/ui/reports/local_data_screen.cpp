/*
 * Builds the local-data page once and then keeps it in step with its LocalDataModel. Buttons and
 * the check box call the model; the model answers with `changed`, and render() copies the whole
 * state into the widgets again. No handler sets a widget's state by itself, so a new control needs
 * its line in render() as well. Failed counts and switch changes come as their own signals because
 * they show a passing message, not a lasting state.
 */
#include "ui/reports/local_data_screen.h"

#include "base/async.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/reports/local_data_model.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// One row of the figures card: the label on the left, the value on the right.
kit::LaoLabel *localDataRow(QVBoxLayout *card, const QString &label, const char *key, kit::Tone tone,
        QWidget *parent)
{
    // The row is a bare layout, so the labels take the card as parent and the layout only places
    // them. The value label is returned because render() fills it later.
    auto *row = new QHBoxLayout;
    row->addWidget(new kit::LaoLabel(label, kit::Tone::Muted, parent), 1);
    auto *value = new kit::LaoLabel(tone, parent);
    value->setObjectName(QString::fromLatin1(key));
    row->addWidget(value);
    card->addLayout(row);
    return value;
}

} // namespace

LocalDataScreen::LocalDataScreen(data::LocalStats &stats, data::OrderCache &cache,
        const QString &shopId, QString currency, QWidget *parent)
    : QWidget(parent)
    , _model(new LocalDataModel(stats, cache, shopId, std::move(currency), this))
{
    setObjectName(u"localDataScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(makePageBar(this, u"localDataBack"_s, u"💾 ຂໍ້ມູນໃນເຄື່ອງ"_s).bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *list = new QVBoxLayout(inner);

    auto *figures = new kit::Card(inner, kit::Card::Look::Outlined);
    _shopBills = localDataRow(figures->body(), u"ບິນທັງໝົດ (Cloud)"_s, "localDataShopBills",
            kit::Tone::Strong, figures);
    _rollupBills = localDataRow(figures->body(), u"ບິນໃນເຄື່ອງ"_s, "localDataRollupBills",
            kit::Tone::Success, figures);
    _days = localDataRow(figures->body(), u"ສະຫຼຸບໃນເຄື່ອງແລ້ວ"_s, "localDataDays",
            kit::Tone::Success, figures);
    list->addWidget(figures);

    // This box and the idle box below share one place in the list: render() shows one and hides
    // the other, depending on whether a fill is running.
    _progressBox = new QWidget(inner);
    auto *progress = new QVBoxLayout(_progressBox);
    _progressText = new kit::LaoLabel(kit::Tone::Body, _progressBox);
    _progressText->setObjectName(u"localDataProgressText"_s);
    _progress = new QProgressBar(_progressBox);
    _progress->setObjectName(u"localDataProgress"_s);
    _progress->setFixedHeight(8);
    // The count is shown by the label above, so the bar carries no text of its own.
    _progress->setTextVisible(false);
    _stop = kit::makeButton(kit::ButtonKind::Danger, u"ຢຸດ"_s, _progressBox);
    _stop->setObjectName(u"localDataStop"_s);
    progress->addWidget(_progressText);
    progress->addWidget(_progress);
    progress->addWidget(_stop);
    list->addWidget(_progressBox);

    _idleBox = new QWidget(inner);
    auto *buttons = new QHBoxLayout(_idleBox);
    _check = kit::makeButton(kit::ButtonKind::Secondary, u"ກວດຈຳນວນ"_s, _idleBox);
    _check->setObjectName(u"localDataCheck"_s);
    _download = kit::makeButton(kit::ButtonKind::Primary, u"ໂຫຼດລົງເຄື່ອງ"_s, _idleBox);
    _download->setObjectName(u"localDataDownload"_s);
    buttons->addWidget(_check, 1);
    buttons->addWidget(_download, 2);
    list->addWidget(_idleBox);

    _useLocal = new QCheckBox(u"ໃຊ້ຂໍ້ມູນໃນເຄື່ອງ (ໄວ)"_s, inner);
    _useLocal->setObjectName(u"localDataUseLocal"_s);
    list->addWidget(_useLocal);
    list->addWidget(new kit::LaoLabel(
            u"ເປີດ = ລາຍງານ/ກວດບິນ ອ່ານຈາກເຄື່ອງ (ໄວ + offline) · ປິດ = ໃຊ້ Cloud"_s,
            kit::Tone::Caption, inner));
    auto *note = new kit::Card(inner, kit::Card::Look::Tint);
    note->body()->addWidget(new kit::LaoLabel(
            u"🛡️ Cloud ຍັງເປັນຕົວຈິງ · ໂຫຼດເບື້ອງຫຼັງ ບໍ່ຄ້າງຈໍ · ຂໍ້ມູນບໍ່ຫາຍ"_s,
            kit::Tone::Success, note));
    list->addWidget(note);

    auto *clearRow = new QHBoxLayout;
    clearRow->addStretch(1);
    _clear = kit::makeButton(kit::ButtonKind::Text, u"ລບຂໍ້ມູນໃນເຄື່ອງ"_s, inner);
    _clear->setObjectName(u"localDataClear"_s);
    clearRow->addWidget(_clear);
    list->addLayout(clearRow);
    list->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);

    // The connections are made before the refresh is started at the end, so the first `changed`
    // already reaches render().
    connect(_model, &LocalDataModel::changed, this, &LocalDataScreen::render);
    connect(_model, &LocalDataModel::cloudCountFailed, this, [this] {
        showMessageBar(this, u"ນັບຈາກ Cloud ບ່ໄດ້ບນຄອມ (Windows) — ກົດ 'ໂຫຼດລົງເຄື່ອງ' ຈະນັບ+ເກັບໃຫ້"_s,
                MessageKind::Warning, 4000);
    });
    connect(_model, &LocalDataModel::switched, this, [this](bool on) {
        if (on)
            showMessageBar(this, u"✅ ເປີດ — ລາຍງານຈະອ່ານຈາກເຄື່ອງ (ໄວ)"_s, MessageKind::Success);
        else
            showMessageBar(this, u"ປິດ — ລາຍງານໃຊ້ Cloud ຕາມເດີມ"_s, MessageKind::Info);
    });
    // The model's actions are coroutines, so a click hands the task to base::spawn and returns at
    // once; the label passed along names the task.
    connect(_check, &QPushButton::clicked, this,
            [this] { base::spawn(_model->checkCloud(), u"local data: count"_s); });
    connect(_download, &QPushButton::clicked, this,
            [this] { base::spawn(_model->download(), u"local data: download"_s); });
    connect(_stop, &QPushButton::clicked, _model, &LocalDataModel::stop);
    // `clicked` comes from the user's action and not from setChecked(), so render() can set the
    // box without calling toggle() again and showing its message.
    connect(_useLocal, &QCheckBox::clicked, _model, &LocalDataModel::toggle);
    connect(_clear, &QPushButton::clicked, this, &LocalDataScreen::askClear);

    // Shows the model's starting values first, so the page is complete while the refresh is still
    // waiting for its figures.
    render();
    base::spawn(_model->refresh(), u"local data: refresh"_s);
}

// Reads the model afresh on every `changed`, including each progress report of a fill, so it must
// stay cheap and must not call anything that emits `changed`.
void LocalDataScreen::render()
{
    const LocalDataModel &m = *_model;
    _shopBills->setWrappedText(m.shopBillsText());
    _rollupBills->setWrappedText(m.rollupBillsText());
    _days->setWrappedText(m.daysText());
    _progressBox->setVisible(m.isDownloading());
    _idleBox->setVisible(!m.isDownloading());
    _progressText->setWrappedText(m.progressText());
    if (const std::optional<double> p = m.progress()) {
        _progress->setRange(0, 1000);
        // The bar counts in thousandths, and adding 0.5 rounds to the nearest step: 0.25 gives
        // 250, and 0.3336 gives 334 where plain truncation would give 333.
        _progress->setValue(int(*p * 1000 + 0.5));
    } else {
        _progress->setRange(0, 0); // runs without a value
    }
    // Once a stop is asked for, the button stays disabled until the next fill resets the request,
    // since the running fill ends only when it next polls.
    _stop->setEnabled(!m.stopRequested());
    _check->setEnabled(!m.isBusy());
    _download->setEnabled(!m.isBusy());
    _useLocal->setChecked(m.useLocal());
    // The switch is locked during a fill but not during a count or a refresh.
    _useLocal->setEnabled(!m.isDownloading());
    // A running fill does not raise the busy flag, so clearing needs both tests; otherwise the
    // rollup could be emptied while it is being filled.
    _clear->setEnabled(!m.isBusy() && !m.isDownloading());
}

// Asks before clearing. The method returns while the dialog is still open, and the clearing starts
// from the dialog's `finished` signal.
void LocalDataScreen::askClear()
{
    ActionDialogOptions options;
    options.actionLabel = u"ລບ"_s;
    options.actionIcon = u"delete"_s;
    options.closeLabel = u"ຍົກເລີກ"_s;
    options.color = AppColors::dangerDark();
    ActionDialog *dialog = showActionDialog(this, u"delete"_s,
            u"ຈະລບສະຫຼຸບທີ່ເກັບໄວ້ໃນເຄື່ອງນີ້ (ຂໍ້ມູນໃນ Cloud ບໍ່ຫາຍ). ຄິດໃໝ່ໄດ້ພາຍຫຼັງ."_s,
            u"ລບຂໍ້ມູນໃນເຄື່ອງ?"_s, std::move(options));
    // Without a dialog there is no answer to wait for, so nothing is cleared.
    if (!dialog)
        return;
    // With the screen as context object, the handler is dropped if the screen is destroyed before
    // the answer. A false answer leaves everything as it was.
    connect(dialog, &ModalDialog::finished, this, [this](bool yes) {
        if (yes)
            base::spawn(_model->clear(), u"local data: clear"_s);
    });
}

} // namespace ui
