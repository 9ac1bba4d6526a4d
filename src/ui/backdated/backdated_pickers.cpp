/*
 * Builds three modal dialogs: a bill's time, a yes-or-no confirmation of labelled rows, and a
 * searchable list of products. The first two are private classes reached only through coroutines,
 * which create the dialog, await it and turn its result into a plain value, so a caller never
 * touches the dialog. The product list works the other way: it reports each pick through a
 * callback while it stays open. Its rows are rebuilt from the product list it holds on every
 * change of the search text, and the rebuild depends on the fixed layout order set up in the
 * constructor.
 */
#include "ui/backdated/backdated_pickers.h"

#include "core/sale/backdated_bill.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace ui {

namespace {

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    kit::setRole(title, QStringLiteral("dialogTitle"));
    return title;
}

// "ຍົກເລີກ" and "ຕົກລົງ" under a picker; the dialog finishes with the button's answer.
void addAnswerButtons(ModalDialog *dialog, QVBoxLayout *layout, const QString &prefix,
        const QString &noText = QStringLiteral("ຍົກເລີກ"),
        const QString &yesText = QStringLiteral("ຕົກລົງ"),
        const QString &noKey = QStringLiteral("Cancel"),
        const QString &yesKey = QStringLiteral("Ok"))
{
    auto *row = new QHBoxLayout;
    auto *no = kit::makeButton(kit::ButtonKind::Secondary, noText, dialog->card());
    // Object names are the prefix plus the key: "backdatedTime" with the default keys gives
    // "backdatedTimeCancel" and "backdatedTimeOk". A changed prefix or key renames the widget for
    // whatever looks it up.
    no->setObjectName(prefix + noKey);
    auto *yes = kit::makeButton(kit::ButtonKind::Primary, yesText, dialog->card());
    yes->setObjectName(prefix + yesKey);
    // The dialog is also the connection's context object, so the captured pointer is not used once
    // the dialog is destroyed.
    QObject::connect(no, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QObject::connect(yes, &QPushButton::clicked, dialog, [dialog] { dialog->done(true); });
    // Equal stretch factors give both buttons the same share of the row, whatever their text
    // length.
    row->addWidget(no, 1);
    row->addWidget(yes, 1);
    layout->addLayout(row);
}

// Holds the time being edited; pickBillTime reads time() only after checking that the result is
// true.
class TimePicker : public ModalDialog
{
public:
    explicit TimePicker(QTime initial)
    {
        setObjectName(QStringLiteral("backdatedTimePicker"));
        setMaxCardWidth(320);
        auto *layout = new QVBoxLayout(card());
        layout->addWidget(titleLabel(QStringLiteral("ເວລາຂອງບິນ"), card()));
        // Only the hour and minute are taken over: 14:35:48 starts as 14:35:00. The HH:mm display
        // shows no seconds, so leftover ones would otherwise return unseen in the answer.
        _edit = new QTimeEdit(QTime(initial.hour(), initial.minute()), card());
        _edit->setObjectName(QStringLiteral("backdatedTimeEdit"));
        _edit->setDisplayFormat(QStringLiteral("HH:mm"));
        layout->addWidget(_edit);
        addAnswerButtons(this, layout, QStringLiteral("backdatedTime"));
    }
    QTime time() const { return _edit->time(); }

private:
    QTimeEdit *_edit;
};

class ConfirmDialog : public ModalDialog
{
public:
    // The rows are read only while the labels are built, so the vector need not outlive the
    // constructor.
    explicit ConfirmDialog(const std::vector<BackdatedSaleModel::ConfirmRow> &rows)
    {
        setObjectName(QStringLiteral("backdatedConfirm"));
        setMaxCardWidth(420);
        auto *layout = new QVBoxLayout(card());
        layout->addWidget(titleLabel(QStringLiteral("ຢືນຢັນບັນທຶກຍ້ອນຫຼັງ"), card()));
        auto *grid = new QGridLayout;
        int r = 0;
        for (const BackdatedSaleModel::ConfirmRow &row : rows) {
            auto *label = new QLabel(row.label, card());
            kit::setRole(label, QStringLiteral("muted"));
            auto *value = new QLabel(row.value, card());
            // The value label, not the caption beside it, carries the row's key as its object
            // name.
            value->setObjectName(row.key);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            kit::setRole(value, row.emphasised ? QStringLiteral("strong") : QStringLiteral("body"));
            grid->addWidget(label, r, 0);
            grid->addWidget(value, r, 1);
            ++r;
        }
        layout->addLayout(grid);
        // Replaces the default texts and keys, which gives "backdatedConfirmBack" for false and
        // "backdatedConfirmSave" for true.
        addAnswerButtons(this, layout, QStringLiteral("backdatedConfirm"), QStringLiteral("ກັບຄືນ"),
                QStringLiteral("ບັນທຶກ"), QStringLiteral("Back"), QStringLiteral("Save"));
    }
};

} // namespace

QCoro::Task<std::optional<QTime>> pickBillTime(QWidget *context, QTime initial)
{
    // Two levels of optional meet here: the outer one is empty when the dialog gave no value, the
    // inner one when it finished with false. Both come back to the caller as nullopt.
    const auto picked = co_await dialogValue<std::optional<QTime>>(
            new TimePicker(initial), context, [](const TimePicker &d) -> std::optional<QTime> {
                if (!d.result())
                    return std::nullopt;
                return d.time();
            });
    co_return picked ? *picked : std::nullopt;
}

QCoro::Task<bool> confirmBackdated(
        QWidget *context, std::vector<BackdatedSaleModel::ConfirmRow> rows)
{
    const auto answer = co_await dialogValue<bool>(
            new ConfirmDialog(rows), context, [](const ConfirmDialog &d) { return d.result(); });
    // No value from the dialog counts as a refusal, so nothing but an explicit yes returns true.
    co_return answer.value_or(false);
}

BackdatedProductPicker::BackdatedProductPicker(std::vector<core::Product> products,
        std::function<QString(const core::Product &)> priceText, std::function<void(const core::Product &)> onPick)
    : ModalDialog(Placement::Bottom)
    , _products(std::move(products))
    , _priceText(std::move(priceText))
    , _onPick(std::move(onPick))
{
    setObjectName(QStringLiteral("backdatedPicker"));
    setMaxCardWidth(720);
    setMaxCardHeightRatio(0.75);
    auto *layout = new QVBoxLayout(card());
    _search = new QLineEdit(card());
    _search->setObjectName(QStringLiteral("backdatedPickerSearch"));
    _search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາສິນຄ້າ…"));
    _search->addAction(materialIcon(QStringLiteral("search"), AppColors::textMuted()),
            QLineEdit::LeadingPosition);
    layout->addWidget(_search);

    auto *scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget(scroll);
    _rows = new QVBoxLayout(holder);
    _rows->setContentsMargins(0, 0, 0, 0);
    _empty = new QLabel(holder);
    _empty->setObjectName(QStringLiteral("backdatedPickerEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    kit::setRole(_empty, QStringLiteral("muted"));
    // The label must go in first and the stretch last: refill() keeps these two items and replaces
    // all that lies between them.
    _rows->addWidget(_empty);
    _rows->addStretch(1);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);

    auto *finish = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ແລ້ວ"), card());
    finish->setObjectName(QStringLiteral("backdatedPickerDone"));
    connect(finish, &QPushButton::clicked, this, [this] { done(true); });
    layout->addWidget(finish);

    connect(_search, &QLineEdit::textChanged, this, [this] { refill(); });
    // The first fill runs by hand because no textChanged has been emitted yet; it needs _search,
    // _rows and _empty to exist already.
    refill();
    _search->setFocus();
}

void BackdatedProductPicker::refill()
{
    // Rows sit between the empty label (first) and the stretch (last).
    while (_rows->count() > 2) {
        // takeAt() hands over the layout item but does not delete it or its widget, so the two are
        // disposed of separately.
        QLayoutItem *item = _rows->takeAt(1);
        if (QWidget *w = item->widget()) {
            // deleteLater() acts only once control is back in the event loop; hiding the row now
            // keeps it from showing among the new ones until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const std::vector<core::Product> shown =
            core::backdated::matchProducts(_products, _search->text());
    _empty->setVisible(shown.empty());
    _empty->setText(QStringLiteral("ບໍ່ພົບສິນຄ້າ “") + _search->text() + QStringLiteral("”"));
    QWidget *holder = _empty->parentWidget();
    // Index 0 belongs to the empty label, so three matches land at 1, 2 and 3 and push the stretch
    // to 4.
    int at = 1;
    for (const core::Product &p : shown) {
        auto *row = new QPushButton(holder);
        row->setObjectName(QStringLiteral("backdatedPickRow"));
        row->setProperty("productId", p.id);
        row->setFlat(true);
        row->setMinimumHeight(52);
        auto *h = new QHBoxLayout(row);
        auto *names = new QVBoxLayout;
        auto *name = new QLabel(p.name, row);
        kit::setRole(name, QStringLiteral("strong"));
        auto *category = new QLabel(p.category, row);
        kit::setRole(category, QStringLiteral("caption"));
        names->addWidget(name);
        names->addWidget(category);
        h->addLayout(names, 1);
        auto *price = new QLabel(_priceText(p), row);
        kit::setRole(price, QStringLiteral("strong"));
        h->addWidget(price);
        // The labels cover much of the button; letting mouse events through makes a press on the
        // text reach the row itself.
        for (QLabel *l : {name, category, price})
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The lambda needs its own copy: p refers into shown, which is gone when refill() returns,
        // long before a click.
        const core::Product product = p;
        connect(row, &QPushButton::clicked, this, [this, product] {
            // Calling an empty std::function would throw, so a picker built without a callback
            // ignores the click.
            if (_onPick)
                _onPick(product);
        });
        _rows->insertWidget(at++, row);
    }
    relayout();
}

} // namespace ui

#include "moc_backdated_pickers.cpp"
