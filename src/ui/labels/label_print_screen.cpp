/*
 * Lays the page out once in the constructor and afterwards only redraws it: controls write to the
 * model, the model emits changed(), and rebuild() brings chips, rows, header and print button in
 * line with it. Typing a count is the exception, as it changes the model without a redraw.
 * doPrint() takes the selected products from the model, hands them to printProductLabels() and
 * holds _printing for as long as that runs, which keeps the button disabled.
 */
#include "ui/labels/label_print_screen.h"

#include "base/async.h"
#include "core/money/thousands_formatter.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/style_role.h"
#include "ui/labels/label_print_model.h"
#include "ui/labels/product_label_print.h"
#include "ui/labels/product_picture.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace ui {

// The model keeps a reference to the printing services, so it is given the member _s.printing and
// not the parameter, which ends with the constructor. This needs _s to be declared before _model.
LabelPrintScreen::LabelPrintScreen(Services services, QList<core::CategoryChoice> categories, QWidget *parent)
    : QWidget(parent)
    , _s(std::move(services))
    , _model(new LabelPrintModel(_s.repo, _s.printing, std::move(categories), this))
{
    setObjectName(QStringLiteral("labelPrintScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makePageBar(this, QStringLiteral("labelPrintBack"), QStringLiteral("🏷️ ພິມປ້າຍບາໂຄດ")).bar);

    auto *search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("labelPrintSearch"));
    search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາຊື່ສິນຄ້າ..."));
    search->addAction(materialIcon(QStringLiteral("search"), AppColors::textMuted()), QLineEdit::LeadingPosition);
    connect(search, &QLineEdit::textChanged, this, [this](const QString &t) { _model->setSearch(t); });
    layout->addWidget(search);

    auto *chipsRow = new QHBoxLayout;
    // The value "All" is the one the model takes as no category filter; the second text is only
    // what the chip shows.
    QList<core::CategoryChoice> chips{{QStringLiteral("All"), QStringLiteral("ທັງໝົດ")}};
    chips += _model->categories();
    for (const core::CategoryChoice &c : chips) {
        QPushButton *chip = kit::makeChip(QStringLiteral("labelPrintCategory_") + c.value, buttonText(c.label), this);
        chip->setProperty("category", c.value);
        // The value is copied into the closure because c refers to an element of a list that is
        // local to the constructor.
        connect(chip, &QPushButton::clicked, this, [this, value = c.value] { _model->setCategory(value); });
        _categoryChips << chip;
        chipsRow->addWidget(chip);
    }
    chipsRow->addStretch();
    layout->addLayout(chipsRow);

    _header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(_header);
    _all = new QCheckBox(_header);
    _all->setObjectName(QStringLiteral("labelPrintAll"));
    // clicked and not toggled: rebuild() calls setChecked(), which emits toggled, and a redraw
    // would then select or clear products by itself.
    connect(_all, &QCheckBox::clicked, this, [this](bool on) { _model->setAllVisible(on); });
    _allText = new QLabel(_header);
    _allText->setObjectName(QStringLiteral("labelPrintAllText"));
    kit::setRole(_allText, QStringLiteral("strong"));
    headerRow->addWidget(_all);
    headerRow->addWidget(_allText, 1);
    layout->addWidget(_header);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("labelPrintList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _list = new QWidget(scroll);
    _listLayout = new QVBoxLayout(_list);
    scroll->setWidget(_list);
    layout->addWidget(scroll, 1);
    _empty = new QLabel(QStringLiteral("ບໍ່ພົບສິນຄ້າ"), this);
    _empty->setObjectName(QStringLiteral("labelPrintEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    kit::setRole(_empty, QStringLiteral("muted"));
    layout->addWidget(_empty, 1);

    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("ພິມ: "), this));
    // The enum value serves twice: in the chip's object name and in its "mode" property, which
    // rebuild() compares with the model's mode.
    const std::pair<core::LabelCopyMode, QString> modes[] = {{core::LabelCopyMode::One, QStringLiteral("1 ໃບ")},
            {core::LabelCopyMode::ByStock, QStringLiteral("ຕາມສະຕັອກ")},
            {core::LabelCopyMode::Fixed, QStringLiteral("ກຳນົດເອງ")}};
    for (const auto &[mode, text] : modes) {
        QPushButton *chip = kit::makeChip(QStringLiteral("labelPrintMode") + QString::number(int(mode)), text, this);
        chip->setProperty("mode", int(mode));
        connect(chip, &QPushButton::clicked, this, [this, mode] { _model->setMode(mode); });
        _modeChips << chip;
        modeRow->addWidget(chip);
    }
    // The starting text comes from the model and is set before textChanged is connected, so it is
    // not written back.
    _count = new QLineEdit(_model->countText(), this);
    _count->setObjectName(QStringLiteral("labelPrintCount"));
    _count->setAlignment(Qt::AlignCenter);
    _count->setMaximumWidth(90);
    // setValidator() does not take ownership; the field is made the parent so that the validator
    // is deleted with it.
    _count->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, _count));
    connect(_count, &QLineEdit::textChanged, this, [this](const QString &t) { _model->setCountText(t); });
    modeRow->addWidget(_count);
    modeRow->addStretch();
    layout->addLayout(modeRow);

    _print = kit::makeButton(kit::ButtonKind::Primary, QString(), this);
    _print->setObjectName(QStringLiteral("labelPrintGo"));
    _print->setIcon(materialIcon(QStringLiteral("qr_code"), AppColors::surface()));
    // A clicked handler cannot await, so the coroutine is passed to base::spawn with a name for
    // the task.
    connect(_print, &QPushButton::clicked, this,
            [this] { base::spawn(doPrint(), QStringLiteral("label print: print")); });
    layout->addWidget(_print);

    // Connected last, since rebuild() uses nearly every widget made above. The model did its first
    // load in its own constructor, before anyone listened, so the first drawing is called by hand.
    connect(_model, &LabelPrintModel::changed, this, &LabelPrintScreen::rebuild);
    rebuild();
}

// Redraws everything from the model and writes nothing to it. All rows are thrown away and made
// again, even when one tick changed, so a row holds no state that must survive.
void LabelPrintScreen::rebuild()
{
    for (QPushButton *chip : std::as_const(_categoryChips))
        kit::selectChip(chip, chip->property("category").toString() == _model->category());
    for (QPushButton *chip : std::as_const(_modeChips))
        kit::selectChip(chip, chip->property("mode").toInt() == int(_model->mode()));
    _count->setVisible(_model->mode() == core::LabelCopyMode::Fixed);

    // A rebuild often starts inside the clicked signal of a tick in one of these rows, so the row
    // may not be deleted on the spot. It is hidden at once and deleted from the event loop. The
    // stretch at the end has no widget, and only its layout item is deleted.
    while (QLayoutItem *item = _listLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<core::Product> shown = _model->visible();
    for (const core::Product &p : shown) {
        auto *row = new QWidget(_list);
        row->setObjectName(QStringLiteral("labelPrintRow"));
        row->setProperty("productId", p.id);
        auto *line = new QHBoxLayout(row);
        auto *tick = new QCheckBox(row);
        tick->setObjectName(QStringLiteral("labelPrintTick"));
        tick->setChecked(_model->isSelected(p.id));
        // The row remembers the product's id and not its position, which changes with the filters.
        connect(tick, &QCheckBox::clicked, this, [this, id = p.id](bool on) { _model->setSelected(id, on); });
        line->addWidget(tick);
        line->addWidget(makeProductPicture(
                _s.images, p.image, 42, materialIcon(QStringLiteral("inventory_2"), AppColors::textMuted()), row));
        auto *text = new QVBoxLayout;
        auto *name = new QLabel(p.name, row);
        name->setObjectName(QStringLiteral("labelPrintName"));
        kit::setRole(name, QStringLiteral("strong"));
        auto *sub = new QLabel(LabelPrintModel::subline(p), row);
        sub->setObjectName(QStringLiteral("labelPrintSub"));
        kit::setRole(sub, QStringLiteral("muted"));
        text->addWidget(name);
        text->addWidget(sub);
        line->addLayout(text, 1);
        _listLayout->addWidget(row);
    }
    _listLayout->addStretch();
    // _list sits in the scroll area's viewport, so the scroll area itself is two parents up. It
    // and the empty text take turns in the same space, both having stretch 1.
    _list->parentWidget()->parentWidget()->setVisible(!shown.isEmpty());
    _header->setVisible(!shown.isEmpty());
    _empty->setVisible(shown.isEmpty());
    _all->setChecked(_model->allVisibleSelected());
    _allText->setText(QStringLiteral("ເລືອກທັງໝົດ (%1) · ເລືອກແລ້ວ %2").arg(shown.size()).arg(_model->selectedCount()));
    _print->setText(QStringLiteral("ພິມປ້າຍ (ເລືອກ %1)").arg(_model->selectedCount()));
    // Also checked against _printing, because ticking is still possible during a print and each
    // tick comes through here.
    _print->setEnabled(_model->selectedCount() > 0 && !_printing);
}

QCoro::Task<> LabelPrintScreen::doPrint()
{
    if (_printing)
        co_return;
    // The products are copied before anything is awaited, so ticks or store changes during the
    // print do not alter the job.
    const QList<core::Product> products = _model->selectedProducts();
    // Possible even with the button enabled: with 2 products ticked and both since removed from
    // the store, selectedCount() is still 2 but this list is empty.
    if (products.isEmpty()) {
        showMessageBar(this, QStringLiteral("ເລືອກສິນຄ້າກ່ອນເດີ້"), MessageKind::Info, 4000);
        co_return;
    }
    // The page can be deleted while the labels print; the clean-up below then finds a null pointer
    // and touches nothing.
    QPointer<LabelPrintScreen> self(this);
    _printing = true; // one print at a time
    rebuild();
    // Runs however the coroutine ends, by return or by exception, so the button cannot stay
    // disabled after a failed print. It is set up before the first wait.
    auto done = qScopeGuard([self] {
        if (self) {
            self->_printing = false;
            self->rebuild();
        }
    });
    // Mode and count are read here, once; changing them during the print affects only the next
    // one.
    auto printing = printProductLabels(this, _s.repo, _s.printing, products, _model->mode(), _model->count());
    co_await printing;
}

} // namespace ui

#include "moc_label_print_screen.cpp"
