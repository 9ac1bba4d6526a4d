/*
 * Shows a search field over a list and closes with the position of the row clicked. Each text
 * change runs refill(), which asks pickMatches() for the matching positions and rebuilds the list
 * from them. _shown links the two: row n of the list stands for entry _shown[n], so both must
 * change together. pickFromSheet() wraps the sheet in an awaitable call.
 */
#include "ui/documents/pick_sheet.h"

#include "ui/kit/theme/style_role.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace ui::documents {

PickSheet::PickSheet(const QString &title, QList<PickEntry> entries)
    : ModalDialog(Placement::Bottom), _entries(std::move(entries))
{
    setObjectName(QStringLiteral("pickSheet"));
    setMaxCardHeightRatio(0.8);
    auto *column = new QVBoxLayout(card());
    _search = new QLineEdit(card());
    _search->setObjectName(QStringLiteral("pickSearch"));
    _search->setPlaceholderText(title);
    _search->setClearButtonEnabled(true);
    column->addWidget(_search);
    _list = new QListWidget(card());
    _list->setObjectName(QStringLiteral("pickList"));
    _list->setMinimumHeight(320);
    column->addWidget(_list, 1);
    _empty = new QLabel(QStringLiteral("ບໍ່ພົບ"), card());
    _empty->setObjectName(QStringLiteral("pickEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    kit::setRole(_empty, QStringLiteral("muted"));
    column->addWidget(_empty, 1);
    setInitialFocus(_search);

    connect(_search, &QLineEdit::textChanged, this, [this] { refill(); });
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = _list->row(item);
        if (row < 0 || row >= _shown.size())
            return;
        // Translates the visible row into a position in the full list: with matches 2, 5 and 9, a
        // click on the second row picks 5.
        _picked = _shown[row];
        done(true);
    });
    // The first fill needs the field, the list and the empty label to exist already; with no
    // search text it lists the entries from the start.
    refill();
}

void PickSheet::refill()
{
    _shown = pickMatches(_entries, _search->text());
    _list->clear();
    for (int i : _shown) {
        const PickEntry &e = _entries[i];
        auto *item = new QListWidgetItem(e.subtitle.isEmpty() ? e.label
                                                              : e.label + QLatin1Char('\n') + e.subtitle);
        item->setData(Qt::UserRole, i);
        _list->addItem(item);
    }
    _list->setVisible(!_shown.isEmpty());
    _empty->setVisible(_shown.isEmpty());
}

QCoro::Task<std::optional<int>> pickFromSheet(QWidget *context, QString title,
        QList<PickEntry> entries)
{
    auto *sheet = new PickSheet(title, std::move(entries));
    auto shown = dialogValue<int>(sheet, context,
            [](const PickSheet &s) -> std::optional<int> { return s.picked(); });
    // The outer optional belongs to the dialog and the inner one to picked(); either being empty
    // gives the caller none.
    const std::optional<std::optional<int>> out = co_await shown;
    co_return out ? *out : std::nullopt;
}

} // namespace ui::documents

#include "moc_pick_sheet.cpp"
