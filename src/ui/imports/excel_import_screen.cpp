/*
 * Shows the import as two tabs over a body that is either an introduction or a preview of the rows
 * read. The model holds the state: widgets call it, it emits changed(), and rebuild() makes the
 * body anew from it. Choosing a file, making the template and saving are coroutines that share the
 * model's busy flag, so one runs at a time. Each holds a QPointer to the screen, and a scope guard
 * clears the flag on the way out, since the screen may be gone after a wait. A successful save
 * closes the screen if it is on top.
 */
#include "ui/imports/excel_import_screen.h"

#include "base/async.h"
#include "core/money/shop_finance.h"
#include "core/sheet/import_templates.h"
#include "data/images/file_share.h"
#include "data/stock/import_saving.h"
#include "ui/images/desktop_share_ui.h"
#include "ui/images/dialog_finished.h"
#include "ui/imports/excel_import_model.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

// The label wraps by default; makeRowCard() turns that off for the stock line. Without a `role` no
// style role is set.
QLabel *importLabel(const QString &text, const char *name, QWidget *parent, const char *role = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    if (role)
        kit::setRole(label, QString::fromLatin1(role));
    return label;
}

// Same leaves the switch and shares the final return, so every path yields a role.
QString importToneRole(ExcelImportModel::Tone tone)
{
    switch (tone) {
    case ExcelImportModel::Tone::Down:
        return QStringLiteral("countShort");
    case ExcelImportModel::Tone::Up:
        return QStringLiteral("countOver");
    case ExcelImportModel::Tone::Same:
        break;
    }
    return QStringLiteral("countEqual");
}

} // namespace

// The model borrows *_saving, and _saving is built from _s.repo, so the members have to be
// initialised in the order _s, _saving, _model.
ExcelImportScreen::ExcelImportScreen(
        Services services, QList<core::CategoryChoice> categories, QWidget *parent)
    : QWidget(parent)
    , _s(std::move(services))
    , _saving(std::make_unique<data::ImportSaving>(_s.repo))
    , _model(new ExcelImportModel(
              *_saving, _s.perms, _s.finance.code(), std::move(categories), _s.modules, this))
{
    setObjectName(QStringLiteral("excelImportScreen"));
    // A share service given by the caller wins. Otherwise the screen owns one in _ownShare, and
    // _s.share merely points at it.
    if (!_s.share) {
        _ownShare = std::make_unique<DesktopShareUi>(this);
        _s.share = _ownShare.get();
    }
    // Likewise a default only: a picker supplied in the services is kept, and this one offers
    // .xlsx files starting from the documents folder.
    if (!_s.pickFile)
        _s.pickFile = [](QWidget *parent) {
            return pickOneFile(parent, QStringLiteral("ເລືອກໄຟລ໌ Excel"), QStringLiteral("excelImportFileDialog"),
                    QStringLiteral("Excel (*.xlsx)"), QStandardPaths::DocumentsLocation);
        };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makePageBar(this, QStringLiteral("excelImportBack"), QStringLiteral("📥 ນຳເຂົ້າຈາກ Excel")).bar);

    auto *tabs = new QHBoxLayout;
    _tabProducts = kit::makeChip(QStringLiteral("excelImportTabProducts"), QStringLiteral("ເພີ່ມສິນຄ້າ"), this);
    _tabProducts->setIcon(materialIcon(QStringLiteral("playlist_add"), AppColors::brandOrange()));
    _tabStock = kit::makeChip(QStringLiteral("excelImportTabStock"), QStringLiteral("ນັບສະຕັອກ"), this);
    _tabStock->setIcon(materialIcon(QStringLiteral("inventory"), AppColors::brandOrange()));
    connect(_tabProducts, &QPushButton::clicked, this, [this] { onTab(core::ImportMode::Products); });
    connect(_tabStock, &QPushButton::clicked, this, [this] { onTab(core::ImportMode::Stock); });
    tabs->addWidget(_tabProducts, 1);
    tabs->addWidget(_tabStock, 1);
    layout->addLayout(tabs);

    _progress = new QProgressBar(this);
    _progress->setObjectName(QStringLiteral("excelImportBusy"));
    // An empty range makes the bar run without a percentage, as the length of the work is not
    // known.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(3);
    layout->addWidget(_progress);

    // A layout of its own for the body, so rebuild() can swap the body while the page bar, tabs
    // and bottom row stay in place.
    _bodyLayout = new QVBoxLayout;
    layout->addLayout(_bodyLayout, 1);

    _bottom = new QWidget(this);
    _bottom->setObjectName(QStringLiteral("excelImportBottom"));
    auto *bottom = new QHBoxLayout(_bottom);
    _cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), _bottom);
    _cancel->setObjectName(QStringLiteral("excelImportCancel"));
    // Cancel drops the rows, which brings the introduction back; it does not leave the screen.
    connect(_cancel, &QPushButton::clicked, this, [this] { _model->clearRows(); });
    _save = kit::makeButton(kit::ButtonKind::Primary, QString(), _bottom);
    _save->setObjectName(QStringLiteral("excelImportSave"));
    _save->setIcon(materialIcon(QStringLiteral("save"), AppColors::surface()));
    connect(_save, &QPushButton::clicked, this,
            [this] { base::spawn(save(), QStringLiteral("excel import: save")); });
    bottom->addWidget(_cancel);
    bottom->addWidget(_save, 1);
    layout->addWidget(_bottom);

    connect(_model, &ExcelImportModel::changed, this, &ExcelImportScreen::rebuild);
    // The model has emitted nothing yet, so the first body is made by hand.
    rebuild();
}

// Defined here, where the types held by the unique_ptr members are complete.
ExcelImportScreen::~ExcelImportScreen() = default;

// Ignored while busy, because setMode() empties the rows a running step may be working on. A click
// on the tab already chosen goes through setMode() as well and so also discards a preview.
void ExcelImportScreen::onTab(core::ImportMode mode)
{
    if (_model->busy())
        return;
    if (!_model->setMode(mode))
        showNoPermission(this, QStringLiteral("ເພີ່ມສິນຄ້າ"));
}

// Runs on every changed(), including the two that a busy period brings, and derives each widget's
// state from the model. Nothing that must last may be kept in the body's widgets.
void ExcelImportScreen::rebuild()
{
    const bool busy = _model->busy();
    const bool products = _model->mode() == core::ImportMode::Products;
    kit::selectChip(_tabProducts, products);
    kit::selectChip(_tabStock, !products);
    _tabProducts->setEnabled(!busy);
    _tabStock->setEnabled(!busy);
    _progress->setVisible(busy);

    if (_body) {
        _bodyLayout->removeWidget(_body);
        // Often the signal that led here came from a widget inside the old body, such as a row's
        // tick, so the body may only be deleted later. Hiding it at once keeps it from showing
        // beside the new one.
        _body->hide();
        _body->deleteLater();
    }
    // A file with no usable rows ends here as well, back at the introduction.
    _body = _model->rows().isEmpty() ? makeIntro() : makePreview();
    _bodyLayout->addWidget(_body);

    _bottom->setVisible(!_model->rows().isEmpty());
    _cancel->setEnabled(!busy);
    const int ready = _model->readyCount();
    _save->setText(QStringLiteral("ບັນທຶກ ") + QString::number(ready) + QStringLiteral(" ລາຍການ"));
    // The same two conditions are tested again at the start of save().
    _save->setEnabled(!busy && ready > 0);
}

// Builds the page shown while there are no rows. Title and steps follow the mode, and both buttons
// are created disabled when busy; they come back enabled with the rebuild that the end of the busy
// period causes.
QWidget *ExcelImportScreen::makeIntro()
{
    const bool products = _model->mode() == core::ImportMode::Products;
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("excelImportIntro"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);

    auto *card = new kit::Card(page, kit::Card::Look::Outlined);
    card->body()->addWidget(importLabel(products ? QStringLiteral("📋 ເພີ່ມສິນຄ້າຈາກ Excel")
                                                 : QStringLiteral("📦 ນັບສະຕັອກເປັນຊຸດ"),
            "excelImportIntroTitle", card, "strong"));
    const QStringList steps = products
            ? QStringList{QStringLiteral("1. ໂຫລດແບບຟອມ"), QStringLiteral("2. ພິມເມນູ/ສິນຄ້າໃສ່ໃນ Excel"),
                      QStringLiteral("3. ອັບກັບຄືນ → ກວດ → ບັນທຶກ")}
            : QStringList{QStringLiteral("1. ໂຫລດແບບຟອມ (ມີສິນຄ້າ+ຍອດປັດຈຸບັນໃຫ້ແລ້ວ)"),
                      QStringLiteral("2. ພິມ \"ຈຳນວນນັບຈິງ\" ໃສ່"), QStringLiteral("3. ອັບກັບຄືນ → ກວດ → ບັນທຶກ")};
    for (const QString &step : steps)
        card->body()->addWidget(importLabel(step, "excelImportIntroStep", card));
    // Only a stock count changes balances, so only that mode explains that the adjustments go into
    // the stock ledger.
    if (!products) {
        auto *box = new QFrame(card);
        box->setObjectName(QStringLiteral("excelImportLedgerNote"));
        kit::setRole(box, QStringLiteral("noticeGreen"));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(importLabel(
                QStringLiteral("🔗 ການປັບຍອດຈະຖືກບັນທຶກລົງ \"ບັນຊີຄຸມສະຕັອກ\" ໃຫ້ອັດຕະໂນມັດ"),
                "excelImportLedgerText", box, "noticeText"));
        card->body()->addWidget(box);
    }
    column->addWidget(card);

    const bool busy = _model->busy();
    auto *download = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("⬇️  ໂຫລດແບບຟອມ Excel"), page);
    download->setObjectName(QStringLiteral("excelImportTemplate"));
    download->setIcon(materialIcon(QStringLiteral("download"), AppColors::successGreen()));
    download->setEnabled(!busy);
    connect(download, &QPushButton::clicked, this,
            [this] { base::spawn(downloadTemplate(), QStringLiteral("excel import: template")); });
    column->addWidget(download);
    auto *pick = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("📤  ເລືອກໄຟລ໌ທີ່ຕື່ມແລ້ວ"), page);
    pick->setObjectName(QStringLiteral("excelImportPick"));
    pick->setIcon(materialIcon(QStringLiteral("upload_file"), AppColors::surface()));
    pick->setEnabled(!busy);
    connect(pick, &QPushButton::clicked, this,
            [this] { base::spawn(pickFile(), QStringLiteral("excel import: read")); });
    column->addWidget(pick);
    column->addWidget(importLabel(QStringLiteral("⚠️ ບໍ່ຮອງຮັບ: ຮູບສິນຄ້າ · ໄຊສ໌/ສີ · ສູດວັດຖຸດິບ · ທັອປປິ້ງ\n"
                                                 "(ຕັ້ງໃນແອັບຄືເກົ່າ)"),
            "excelImportUnsupported", page, "muted"));
    column->addStretch();
    // Handed over after its layout is in place, as QScrollArea expects; the scroll area then owns
    // the page.
    scroll->setWidget(page);
    return scroll;
}

// Builds a summary card with the file name, counts and duplicate choice above a scrolling list
// with one card per row. The counts are asked of the model afresh, so they follow each tick or
// category choice.
QWidget *ExcelImportScreen::makePreview()
{
    auto *preview = new QWidget(this);
    preview->setObjectName(QStringLiteral("excelImportPreview"));
    auto *column = new QVBoxLayout(preview);
    column->setContentsMargins(0, 0, 0, 0);

    auto *head = new kit::Card(preview, kit::Card::Look::Tint);
    head->body()->addWidget(importLabel(QStringLiteral("📄 ") + _model->fileName(), "excelImportFile", head, "muted"));
    auto *tags = new QHBoxLayout;
    const auto tag = [&](const char *name, const QString &text, const char *role) {
        tags->addWidget(importLabel(text, name, head, role));
    };
    tag("excelImportTagTotal", QStringLiteral("ທັງໝົດ ") + QString::number(_model->rows().size()), "countBadge");
    tag("excelImportTagReady", QStringLiteral("ພ້ອມ ") + QString::number(_model->readyCount()), "countOver");
    // Duplicates and errors get a tag only when there are some, while the total and the ready
    // count are shown even at 0.
    if (const int dups = _model->duplicateCount(); dups > 0)
        tag("excelImportTagDup", QStringLiteral("ຊ້ຳ ") + QString::number(dups), "countEqual");
    if (const int errors = _model->errorCount(); errors > 0)
        tag("excelImportTagError", QStringLiteral("ຜິດ ") + QString::number(errors), "countShort");
    tags->addStretch();
    head->body()->addLayout(tags);
    // The 1000 is typed into the text and not taken from the reader, so a change of the row limit
    // has to be repeated here.
    if (_model->unreadRows() > 0)
        head->body()->addWidget(importLabel(
                QStringLiteral("⚠️ ອ່ານໄດ້ສູງສຸດ 1000 ແຖວ — ຍັງເຫຼືອ %1 ແຖວທີ່ບໍ່ໄດ້ອ່ານ (ແບ່ງໄຟລ໌ແລ້ວນຳເຂົ້າອີກຄັ້ງ)")
                        .arg(_model->unreadRows()),
                "excelImportUnread", head, "errorText"));
    // save() uses the policy in product mode alone, so a stock count does not offer it.
    if (_model->mode() == core::ImportMode::Products && _model->duplicateCount() > 0) {
        auto *dupRow = new QHBoxLayout;
        dupRow->addWidget(importLabel(QStringLiteral("ລາຍການຊ້ຳ: "), "excelImportDupLabel", head));
        auto *policy = new QComboBox(head);
        policy->setObjectName(QStringLiteral("excelImportDupPolicy"));
        for (const ExcelImportModel::Choice &c : _model->dupChoices())
            policy->addItem(c.label, c.value);
        // findData() gives -1 for a policy that is not offered; that becomes 0, the first entry,
        // "skip".
        policy->setCurrentIndex(std::max(0, policy->findData(_model->dupPolicy())));
        // activated fires for the user's choice only. A signal that also reacted to
        // setCurrentIndex() could set off a rebuild while the preview is still being built.
        connect(policy, &QComboBox::activated, this,
                [this, policy](int i) { _model->setDupPolicy(policy->itemData(i).toString()); });
        dupRow->addWidget(policy);
        dupRow->addStretch();
        head->body()->addLayout(dupRow);
    }
    column->addWidget(head);

    auto *scroll = new QScrollArea(preview);
    scroll->setObjectName(QStringLiteral("excelImportRows"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    for (int i = 0; i < _model->rows().size(); ++i)
        rows->addWidget(makeRowCard(i, list));
    rows->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return preview;
}

// The handlers keep the row's index, not the reference, which serves only while the card is built.
// An index stays right because a change to the rows emits changed() and all cards are made again.
QWidget *ExcelImportScreen::makeRowCard(int index, QWidget *parent)
{
    const core::ImportRow &row = _model->rows()[index];
    auto *card = new kit::Card(parent, kit::Card::Look::Outlined);
    card->setObjectName(QStringLiteral("excelImportRow"));
    card->setProperty("rowIndex", index);
    auto *line = new QHBoxLayout;

    auto *tick = new QCheckBox(card);
    tick->setObjectName(QStringLiteral("excelImportRowTick"));
    // Shows readiness rather than the bare `selected` flag. Setting it here does not emit clicked,
    // so the model is not called back.
    tick->setChecked(row.isReady());
    tick->setEnabled(!row.error);
    connect(tick, &QCheckBox::clicked, this, [this, index](bool on) { _model->setSelected(index, on); });
    line->addWidget(tick, 0, Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->addWidget(importLabel(row.name.isEmpty() ? QStringLiteral("(ບໍ່ມີຊື່)") : row.name,
            "excelImportRowName", card, "strong"));
    if (_model->mode() == core::ImportMode::Stock) {
        const ExcelImportModel::StockLine stock = ExcelImportModel::stockLine(row);
        QLabel *l = importLabel(stock.text, "excelImportRowLine", card);
        kit::setRole(l, importToneRole(stock.tone));
        l->setProperty("tone", int(stock.tone));
        // Kept on one line and aligned left, so the label is only as wide as its text.
        l->setWordWrap(false);
        text->addWidget(l, 0, Qt::AlignLeft);
    } else {
        text->addWidget(importLabel(_model->productLine(row), "excelImportRowLine", card, "muted"));
    }
    // An error hides the duplicate mark, as such a row cannot be ticked anyway.
    if (row.error)
        text->addWidget(importLabel(QStringLiteral("❌ ") + *row.error, "excelImportRowError", card, "errorText"));
    else if (row.existingId)
        text->addWidget(importLabel(QStringLiteral("🔄 ຊ້ຳກັບສິນຄ້າເດີມ"), "excelImportRowDup", card, "accent"));
    if (_model->offersCategory(index)) {
        auto *pick = new QComboBox(card);
        pick->setObjectName(QStringLiteral("excelImportRowCategory"));
        pick->setPlaceholderText(QStringLiteral("ເລືອກໝວດໝູ່"));
        for (const core::CategoryChoice &c : _model->categories())
            pick->addItem(c.label, c.value);
        // A category that matches no value gives -1, which leaves nothing chosen and lets the
        // placeholder show.
        pick->setCurrentIndex(pick->findData(row.category));
        // Choosing clears the row's error, so after the rebuild the row is ticked and this box is
        // gone.
        connect(pick, &QComboBox::activated, this,
                [this, index, pick](int i) { _model->chooseCategory(index, pick->itemData(i).toString()); });
        text->addWidget(pick, 0, Qt::AlignLeft);
    }
    line->addLayout(text, 1);
    line->addWidget(importLabel(QStringLiteral("#") + QString::number(row.rowNo), "excelImportRowNo", card, "muted"),
            0, Qt::AlignTop);
    card->body()->addLayout(line);
    return card;
}

// Asks for a file, reads it and fills the model. The busy flag is up from before the dialog opens
// until the coroutine ends, so a second click on either button, or on a tab, has no effect
// meanwhile.
QCoro::Task<> ExcelImportScreen::pickFile()
{
    if (_model->busy())
        co_return;
    QPointer<ExcelImportScreen> self(this);
    _model->setBusy(true);
    // Runs on every way out, whether cancelled, failed or finished, and touches the model only if
    // the screen still exists.
    auto done = qScopeGuard([self] {
        if (self)
            self->_model->setBusy(false);
    });
    try {
        auto asked = _s.pickFile(this);
        const std::optional<QString> path = co_await asked;
        // The screen may have been destroyed while the dialog was open; no member may be used
        // before this test. A missing path means the user cancelled. From here on nothing waits,
        // so one test is enough.
        if (!self || !path)
            co_return;
        const QByteArray bytes = data::FileShare::readFileBytes(*path);
        // The rows arrive while the flag is still up, so the preview is first built with Save
        // disabled and built again when the guard lowers the flag.
        const int found = _model->read(QFileInfo(*path).fileName(), bytes);
        if (found == 0)
            showMessageBar(self, QStringLiteral("ບໍ່ພົບຂໍ້ມູນໃນໄຟລ໌ (ກວດວ່າໃຊ້ແບບຟອມຖືກບໍ)"), MessageKind::Warning);
    } catch (const std::exception &e) {
        showErrorDialog(self, QStringLiteral("ອ່ານໄຟລ໌ບໍ່ໄດ້"), e);
    }
}

// Builds the mode's template and offers it for saving or sharing, with the tabs and buttons locked
// until that is over.
QCoro::Task<> ExcelImportScreen::downloadTemplate()
{
    if (_model->busy())
        co_return;
    QPointer<ExcelImportScreen> self(this);
    _model->setBusy(true);
    auto done = qScopeGuard([self] {
        if (self)
            self->_model->setBusy(false);
    });
    try {
        ExcelImportModel::Template built = _model->buildTemplate();
        // A local of the coroutine, so it lives through the wait below.
        data::FileShare share(_s.share);
        // A cancelled save dialog is no failure: nothing is written and nothing is said.
        auto saving = share.saveAndShareBytes(
                std::move(built.bytes), std::move(built.fileName), core::importTemplateShareText());
        // After this wait the screen may be gone; on the normal path only the guard follows, and
        // it checks for that.
        co_await saving;
    } catch (const std::exception &e) {
        showErrorDialog(self, QStringLiteral("ສ້າງແບບຟອມບໍ່ໄດ້"), e);
    }
}

// Writes the ready rows and leaves the screen. There is no wait inside, so it goes from the busy
// test to the pop without suspending.
QCoro::Task<> ExcelImportScreen::save()
{
    if (_model->busy() || _model->readyCount() == 0)
        co_return;
    QPointer<ExcelImportScreen> self(this);
    _model->setBusy(true);
    auto done = qScopeGuard([self] {
        if (self)
            self->_model->setBusy(false);
    });
    ExcelImportModel::SaveOutcome outcome;
    try {
        outcome = _model->save();
    } catch (const std::exception &e) {
        // The rows stay in the model and the guard lowers the flag, so the user can try again from
        // the same preview.
        showErrorDialog(self, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), e);
        co_return;
    }
    if (outcome.refused) { // nothing was written; say so instead of closing silently
        showNoPermission(self, QStringLiteral("ເພີ່ມສິນຄ້າ"));
        co_return;
    }
    showMessageBar(self, outcome.message, MessageKind::Success);
    // After a successful save the flag stays up on purpose: the rows are still in the model, and
    // with Save disabled they cannot be written a second time while the screen closes.
    done.dismiss();
    // Pops only when this screen is the top page, so that another page opened above it is not
    // closed in its place.
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

} // namespace ui

#include "moc_excel_import_screen.cpp"
