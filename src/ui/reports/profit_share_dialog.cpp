/*
 * Edits the partners' shares directly in line edits: the fields hold the working values, and a
 * list is made from them only on saving. addLine() and removeLine() keep `_lines` and the row
 * widgets in step, and render() follows each change to refresh the total, its colour and the
 * remove buttons. The caller reads result() after the dialog has closed; it is set on the save
 * path alone.
 */
#include "ui/reports/profit_share_dialog.h"

#include "base/money.h"
#include "core/money/thousands_formatter.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/reports/report_colors.h"
#include "ui/reports/report_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

ProfitShareDialog::ProfitShareDialog(const QList<core::ProfitShare> &shares)
{
    setObjectName(QStringLiteral("profitShareDialog"));
    setMaxCardWidth(360);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(20, 18, 20, 16);
    col->setSpacing(10);
    auto *title = new QHBoxLayout;
    title->addWidget(reportGlyph(QStringLiteral("handshake"), report::purple(), 22, card()));
    auto *titleText = reportLabel(QStringLiteral("ແບ່ງກຳໄລຫຸ້ນສ່ວນ"), card(), report::strong(), 17, true);
    title->addWidget(titleText, 1);
    col->addLayout(title);
    auto *hint = reportLabel(QStringLiteral("ໃສ່ຊື່ຫຸ້ນສ່ວນ + ເປີເຊັນທີ່ໄດ້ຮັບ (ລວມ = 100%)"), card(), report::muted(), 12);
    hint->setWordWrap(true);
    col->addWidget(hint);

    // The rows go into their own scroll body, so the title, the total and the buttons stay in
    // place while the list grows.
    auto *body = new QWidget;
    _rows = new QVBoxLayout(body);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(8);
    col->addWidget(setScrollBody(body, QStringLiteral("shareRows")), 1);

    auto *add = new QPushButton(QStringLiteral("ເພີ່ມຫຸ້ນສ່ວນ"), card());
    add->setObjectName(QStringLiteral("shareAdd"));
    add->setProperty("variant", QStringLiteral("text"));
    add->setIcon(materialIcon(QStringLiteral("add"), report::purple()));
    connect(add, &QPushButton::clicked, this, [this] {
        addLine({}, {});
        render();
    });
    col->addWidget(add, 0, Qt::AlignLeft);

    _total = new QLabel(card());
    _total->setObjectName(QStringLiteral("shareTotal"));
    QFont tf = _total->font();
    tf.setBold(true);
    _total->setFont(tf);
    col->addWidget(_total);

    auto *actions = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("ຍົກເລີກ"), card());
    cancel->setObjectName(QStringLiteral("shareCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    // Closes without touching `_result`, which stays empty and so tells the caller that nothing
    // was saved.
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    auto *save = new QPushButton(QStringLiteral("ບັນທຶກ"), card());
    save->setObjectName(QStringLiteral("shareSave"));
    save->setProperty("variant", QStringLiteral("primary"));
    connect(save, &QPushButton::clicked, this, [this] {
        QStringList names;
        QStringList percents;
        for (const Line &l : std::as_const(_lines)) {
            names << l.name->text();
            percents << l.percent->text();
        }
        // The result is set before done(), because whoever listens for the closing may read it at
        // once.
        _result = core::shares::saved(names, percents);
        done(true);
    });
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(save);
    col->addLayout(actions);

    for (const core::ProfitShare &s : shares)
        addLine(s.name, core::shares::fieldText(s.percent));
    // An empty list opens with two blank lines ready to fill in.
    if (_lines.isEmpty()) {
        addLine({}, {});
        addLine({}, {});
    }
    render();
}

// Reads the text of the fields on every call, so the total includes what is being typed and
// nothing has to be kept in step.
double ProfitShareDialog::allottedPercent() const
{
    QStringList percents;
    for (const Line &l : _lines)
        percents << l.percent->text();
    return core::shares::allottedPercentOf(percents);
}

// Appends one line to the layout and to `_lines`. It leaves render() to the caller, so the
// constructor can add many lines and render once.
void ProfitShareDialog::addLine(const QString &name, const QString &percent)
{
    Line l;
    l.row = new QWidget;
    auto *h = new QHBoxLayout(l.row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    l.name = new QLineEdit(name, l.row);
    l.name->setObjectName(QStringLiteral("shareName"));
    l.name->setPlaceholderText(QStringLiteral("ຊື່"));
    kit::nameInput(l.name, QStringLiteral("ຊື່"));
    h->addWidget(l.name, 5);
    l.percent = new QLineEdit(percent, l.row);
    l.percent->setObjectName(QStringLiteral("sharePercent"));
    l.percent->setPlaceholderText(QStringLiteral("%"));
    kit::nameInput(l.percent, QStringLiteral("%"));
    l.percent->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, l.percent));
    l.percent->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Connected after the first text is set, so filling in a saved percent does not call render()
    // for a half-built line.
    connect(l.percent, &QLineEdit::textChanged, this, [this] { render(); });
    h->addWidget(l.percent, 3);
    h->addWidget(reportLabel(QStringLiteral("%"), l.row, report::muted(), 13));
    l.remove = new QPushButton(l.row);
    l.remove->setObjectName(QStringLiteral("shareRemove"));
    l.remove->setProperty("variant", QStringLiteral("muted"));
    l.remove->setIcon(materialIcon(QStringLiteral("remove_circle_outline"), report::red()));
    l.remove->setAccessibleName(QStringLiteral("ລຶບ"));
    QWidget *row = l.row;
    connect(l.remove, &QPushButton::clicked, this, [this, row] {
        for (int i = 0; i < _lines.size(); ++i) {
            if (_lines[i].row == row) {
                removeLine(i);
                return;
            }
        }
    });
    h->addWidget(l.remove);
    _rows->addWidget(l.row);
    _lines.append(l);
}

void ProfitShareDialog::removeLine(int index)
{
    // A copy is needed, because the entry leaves the list here while its row is still used below.
    const Line l = _lines.takeAt(index);
    // The click comes from a button inside this row, so the row may be deleted only after the
    // signal has returned. Hiding it takes it out of the layout at once.
    l.row->deleteLater();
    l.row->hide();
    render();
}

void ProfitShareDialog::render()
{
    // The last line cannot be removed: with one line its button is disabled, with two or more all
    // of them are enabled.
    for (const Line &l : std::as_const(_lines))
        l.remove->setEnabled(_lines.size() >= 2);
    const double allotted = allottedPercent();
    // Lines of 60 and 40 give a balanced total in green; 60 and 30 give 90, shown in orange.
    const bool balanced = core::shares::addsUpTo100(allotted);
    _total->setText(QStringLiteral("ລວມ ") + base::formatNumber(allotted, u"#,###") + QStringLiteral("%"));
    _total->setProperty("balanced", balanced);
    tintText(_total, balanced ? report::green() : report::orange());
    relayout();
}

} // namespace ui

#include "moc_profit_share_dialog.cpp"
