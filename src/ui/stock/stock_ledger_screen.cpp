/*
 * Draws one shop's stock ledger for a date range, with totals on top, one card per product below,
 * and a bottom sheet with the movements of the card that is clicked. The model holds the range,
 * the search text, the filter flags and the result. Buttons and the search field change the model,
 * whose changed signal leads to rebuild(), which redraws the page from the model's current state.
 * Apart from the search field and its chips, which move from one header to the next, the widgets
 * in the content area are thrown away and made anew on each full redraw. Categories are stored
 * values turned into labels for display and for searching, and the export receives the same
 * filtered rows that the page lists.
 */
#include "ui/stock/stock_ledger_screen.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/money.h"
#include "core/money/shop_currency.h"
#include "ui/kit/widgets/category_text.h"
#include "core/stock/stock_ledger_view.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/kit/dialogs/date_range_picker.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// A label tinted by the kind of figure it shows ("opening", "receive", "sale", "adjust",
// "waste", "closing"): the theme colours by kind.
QLabel *kindLabel(const QString &text, const char *kind, const QString &name, QWidget *parent)
{
    auto *label = roleLabel(text, "ledgerFigure", parent);
    // A style sheet rule on a dynamic property is evaluated when the widget is polished, so
    // changing the kind of a label already on show would need a re-polish. Here it is set while
    // the label is being built.
    label->setProperty("kind", kind);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// Builds one tile of the totals row. The key makes the tile's object name, as in
// "ledger-stat-opening", while the figure inside has the same name in each tile, so a figure has
// to be looked up through its tile.
QWidget *ledgerStat(const QString &key, const QString &label, const QString &value, const char *kind, bool big,
        QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("ledger-stat-") + key);
    kit::setRole(box, QStringLiteral("ledgerStat"));
    box->setProperty("kind", kind);
    auto *v = new QVBoxLayout(box);
    v->addWidget(roleLabel(label, "hint", box));
    QLabel *figure = kindLabel(value, kind, QStringLiteral("ledger-stat-value"), box);
    figure->setProperty("big", big);
    v->addWidget(figure);
    return box;
}

// Builds one label and figure line of the stock card. The label takes the stretch, which pushes
// the figure to the right edge, and bold changes both the label's role and the figure's size
// property.
QWidget *cardLine(const QString &name, const QString &label, const QString &value, const char *kind, bool bold,
        QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(name);
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 2, 0, 2);
    h->addWidget(roleLabel(label, bold ? "rowTitle" : "bodyText", line), 1);
    // A null kind means an untinted figure and becomes "plain"; the stock value line relies on
    // this.
    QLabel *figure = kindLabel(value, kind ? kind : "plain", QStringLiteral("card-line-value"), line);
    figure->setProperty("big", bold);
    h->addWidget(figure);
    return line;
}

// The currency word comes from the amount itself, so it stays right whatever currency the caller
// worked in.
QString moneyWord(const base::Money &value)
{
    return value.format() + QLatin1Char(' ') + core::ccyWord(value.currency());
}

} // namespace

// Adds the three stack pages in a fixed order: loading, error, content. rebuild() picks the
// content page by index 2, so a page inserted before it would break that choice.
StockLedgerScreen::StockLedgerScreen(const QString &shopId, const QString &shopName,
        QString currency, core::StockLedgerSource &source, const base::Clock &clock,
        ExportFn exportLedger, QWidget *parent)
    : QWidget(parent)
    , _shopName(shopName)
    , _currency(std::move(currency))
    , _export(std::move(exportLedger))
    , _model(new core::StockLedgerModel(shopId, source, clock, this))
{
    setObjectName(QStringLiteral("ledger-screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    layout->addWidget(_stack);
    _loading = makeLoadingPane(_stack, QStringLiteral("ledger-loading"));
    _stack->addWidget(_loading);
    _error = roleLabel(QString(), "errorText", _stack);
    _error->setObjectName(QStringLiteral("ledger-error"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _stack->addWidget(_error);

    auto *scroll = new QScrollArea(_stack);
    scroll->setObjectName(QStringLiteral("ledger-content"));
    scroll->setWidgetResizable(true);
    _content = new QWidget;
    _contentLayout = new QVBoxLayout(_content);
    scroll->setWidget(_content);
    _stack->addWidget(scroll);

    // The model already exists at this point, and a signal sent while it was being constructed
    // would have found no listener here. The direct rebuild() therefore shows whatever state it is
    // in now.
    connect(_model, &core::StockLedgerModel::changed, this, &StockLedgerScreen::rebuild);
    rebuild();
}

// Takes the category definitions that give the labels. They affect both the card texts and what
// the search matches, so a real change redraws the page; an equal list returns early and spares
// the rebuild.
void StockLedgerScreen::setCategories(QList<core::CategoryDef> categories)
{
    if (categories == _categories)
        return;
    _categories = std::move(categories);
    rebuild();
}

// Returns the rows that pass the search and the moved filter, with their stored category values
// intact. Without categories or a result the model's own filtering is enough; otherwise the filter
// runs again here over a copy whose categories also carry their labels.
QList<core::StockLedgerRow> StockLedgerScreen::listedRows() const
{
    if (_categories.isEmpty() || !_model->result())
        return _model->visible();
    // The search finds a row by the label its card shows as well as by the stored value: the
    // rule runs over both, one per line (a search field holds no line break).
    core::StockLedgerResult labelled = *_model->result();
    // With a stored value "drink" labelled "Drinks", the category becomes "Drinks" and "drink" on
    // two lines, so either word matches. The copy is changed, never the model's result.
    for (core::StockLedgerRow &row : labelled.rows)
        row.category = categoryText(_categories, row.category) + u'\n' + row.category;
    QList<core::StockLedgerRow> rows = core::visibleLedgerRows(labelled, _model->query(), _model->onlyMoved());
    // Drops the first line and keeps everything after it, so "Drinks" over "drink" is "drink"
    // again. This rests on the label holding no line break. Callers need the stored value back,
    // because categoryLine() would otherwise look up the joined text.
    for (core::StockLedgerRow &row : rows)
        row.category = row.category.section(u'\n', 1);
    return rows;
}

// Gives the label alone when the row has no unit, otherwise both, such as "Drinks · box".
QString StockLedgerScreen::categoryLine(const core::StockLedgerRow &row) const
{
    const QString label = categoryText(_categories, row.category);
    return row.unit.isEmpty() ? label : label + QStringLiteral(" · ") + row.unit;
}

// Shows the page that fits the model's state and, when there is a result, remakes the header and
// cards. The loading and error cases return before the content is touched, so the old header and
// the search field in it stay as they were.
void StockLedgerScreen::rebuild()
{
    if (_model->isLoading()) {
        _stack->setCurrentWidget(_loading);
        return;
    }
    // An error wins even if a result is also held. With neither, the message is just the prefix
    // with nothing after it.
    if (_model->error() || !_model->result()) {
        _error->setText(QStringLiteral("ໂຫລດຂໍ້ມູນບໍ່ໄດ້: ") + _model->error().value_or(QString()));
        _stack->setCurrentWidget(_error);
        return;
    }
    // Must be read before the old header is hidden, because hiding a widget takes the focus from
    // the field inside it. The field does not exist until the first header is made.
    const bool searching = _search && _search->hasFocus();
    while (QLayoutItem *item = _contentLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Deletion has to be deferred for two reasons. The old header still owns the search
            // field until header() moves it out, and this code can be running inside a signal from
            // one of the widgets being removed. An immediate delete would destroy them while in
            // use.
            w->deleteLater();
        }
        // Deleting a layout item does not delete its widget, and the closing stretch is an item
        // with no widget at all, so the two are released separately.
        delete item;
    }
    const core::StockLedgerResult &result = *_model->result();
    _contentLayout->addWidget(header(result));
    const QList<core::StockLedgerRow> rows = listedRows();
    // The header is kept above the message, so the user can still widen the range or clear the
    // search that left nothing to list.
    if (rows.isEmpty()) {
        auto *empty = roleLabel(QStringLiteral("ບໍ່ມີຂໍ້ມູນໃນຊ່ວງນີ້"), "muted", _content);
        empty->setObjectName(QStringLiteral("ledger-empty"));
        empty->setAlignment(Qt::AlignCenter);
        _contentLayout->addWidget(empty);
    }
    for (int i = 0; i < rows.size(); ++i)
        _contentLayout->addWidget(rowCard(rows[i], i));
    _contentLayout->addStretch(1);
    // The third page is the scroll area around the content widget. The content widget itself is
    // not a page of the stack.
    _stack->setCurrentIndex(2);
    if (searching)
        _search->setFocus();
}

// Builds the part above the cards: range, export, quick ranges, warnings, totals and filters. The
// totals and the difference count come from the whole result, not from listedRows(), so typing a
// search narrows the cards without changing these figures.
QWidget *StockLedgerScreen::header(const core::StockLedgerResult &result)
{
    auto *box = new QWidget(_content);
    box->setObjectName(QStringLiteral("ledger-header"));
    auto *v = new QVBoxLayout(box);

    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(roleLabel(QStringLiteral("📅"), "hint", box));
    auto *range = roleLabel(core::ledgerRangeText(_model->range()), "rowTitle", box);
    range->setObjectName(QStringLiteral("ledger-range"));
    rangeRow->addWidget(range, 1);
    auto *pick = new QToolButton(box);
    pick->setObjectName(QStringLiteral("ledger-pick"));
    pick->setText(QStringLiteral("🗓"));
    pick->setToolTip(QStringLiteral("ເລືອກຊ່ວງວັນ"));
    connect(pick, &QToolButton::clicked, this, &StockLedgerScreen::pickRange);
    rangeRow->addWidget(pick);
    auto *exportButton = new QToolButton(box);
    exportButton->setObjectName(QStringLiteral("ledger-export"));
    exportButton->setText(QStringLiteral("📑"));
    exportButton->setToolTip(QStringLiteral("ສົ່ງອອກ Excel"));
    // The click handler cannot wait for a coroutine, so the export is started on its own and
    // runExport() has to cope with the screen going away meanwhile.
    connect(exportButton, &QToolButton::clicked, this,
            [this] { base::spawn(runExport(), QStringLiteral("stock ledger export")); });
    rangeRow->addWidget(exportButton);
    v->addLayout(rangeRow);

    auto *quick = new QHBoxLayout;
    for (auto [name, label, back] : {std::tuple{"ledger-this-month", "ເດືອນນີ້", 0}, std::tuple{"ledger-last-month", "ເດືອນກ່ອນ", 1}}) {
        QPushButton *b = variantButton(QString::fromUtf8(label), "text", box);
        b->setObjectName(QString::fromLatin1(name));
        // The number is how many months to go back: 0 for this month, 1 for the last. It is copied
        // into the lambda because the loop variable is gone by the time of the click.
        connect(b, &QPushButton::clicked, this, [this, back = back] { _model->quickRange(back); });
        quick->addWidget(b);
    }
    quick->addStretch(1);
    v->addLayout(quick);

    if (result.truncated) {
        auto *note = roleLabel(QStringLiteral("⚠️ ລາຍການຫຼາຍເກີນ 4000 — ຂໍ້ມູນອາດບໍ່ຄົບ ກະລຸນາຫຍໍ້ຊ່ວງວັນ"), "warnHint", box);
        note->setObjectName(QStringLiteral("ledger-truncated"));
        note->setWordWrap(true);
        v->addWidget(note);
    }
    if (const int diffs = result.diffCount(); diffs > 0) {
        auto *note = roleLabel(QStringLiteral("⚠️ ມີ %1 ລາຍການ ຍອດບໍ່ກົງກັບທີ່ບັນທຶກໄວ້ (ກົດເບິ່ງລາຍລະອຽດ)").arg(diffs),
                "errorText", box);
        note->setObjectName(QStringLiteral("ledger-diff-note"));
        note->setWordWrap(true);
        v->addWidget(note);
    }
    auto *stats = new QHBoxLayout;
    stats->addWidget(ledgerStat(QStringLiteral("opening"), QStringLiteral("ຍອດຍົກມາ"), core::ledgerFigure(result.totalOpening()), "opening", false, box));
    stats->addWidget(ledgerStat(QStringLiteral("receive"), QStringLiteral("ຮັບເຂົ້າ"), core::ledgerFigure(result.totalReceive()), "receive", false, box));
    stats->addWidget(ledgerStat(QStringLiteral("sale"), QStringLiteral("ຂາຍອອກ"), core::ledgerFigure(result.totalSale()), "sale", false, box));
    // An adjustment can go either way, so a total above zero gets a plus sign in front; zero and
    // negative totals are shown as ledgerFigure() gives them.
    stats->addWidget(ledgerStat(QStringLiteral("adjust"), QStringLiteral("ປັບປຸງ"),
            result.totalAdjust() > 0 ? QStringLiteral("+") + core::ledgerFigure(result.totalAdjust()) : core::ledgerFigure(result.totalAdjust()),
            "adjust", false, box));
    stats->addWidget(ledgerStat(QStringLiteral("waste"), QStringLiteral("ເສຍຫາຍ"), core::ledgerFigure(result.totalWaste()), "waste", false, box));
    stats->addWidget(ledgerStat(QStringLiteral("closing"), QStringLiteral("ຄົງເຫຼືອ"), core::ledgerFigure(result.totalClosing()), "closing", true, box));
    v->addLayout(stats);
    auto *value = roleLabel(
            QStringLiteral("💰 ມູນຄ່າສະຕັອກຄົງເຫຼືອ: ") + moneyWord(result.totalValue(_currency)),
            "rowTitle", box);
    value->setObjectName(QStringLiteral("ledger-value"));
    v->addWidget(value);

    // The search and chips live across rebuilds, so typing keeps its place.
    if (!_search) {
        auto *filters = new QWidget(box);
        auto *h = new QHBoxLayout(filters);
        h->setContentsMargins(0, 0, 0, 0);
        _search = new QLineEdit(filters);
        _search->setObjectName(QStringLiteral("ledger-search"));
        _search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາສິນຄ້າ..."));
        connect(_search, &QLineEdit::textChanged, _model, &core::StockLedgerModel::setQuery);
        h->addWidget(_search, 1);
        QPushButton *moved = kit::makeChip(QString(), QStringLiteral("ມີເຄື່ອນໄຫວ"), filters);
        moved->setObjectName(QStringLiteral("ledger-only-moved"));
        connect(moved, &QPushButton::clicked, this, [this] { _model->setOnlyMoved(!_model->onlyMoved()); });
        h->addWidget(moved);
        QPushButton *ingredients = kit::makeChip(QString(), QStringLiteral("ວັດຖຸດິບ"), filters);
        ingredients->setObjectName(QStringLiteral("ledger-ingredients"));
        connect(ingredients, &QPushButton::clicked, this,
                [this] { _model->setIncludeIngredients(!_model->includeIngredients()); });
        h->addWidget(ingredients);
    }
    // Moves the filter row from the old header, which is waiting to be deleted, into the new one.
    // If this were left out, the search field would be destroyed along with the old header and
    // _search would dangle.
    QWidget *filters = _search->parentWidget();
    filters->setParent(box);
    v->addWidget(filters);
    // Changing a widget's parent hides it, so it has to be shown again explicitly.
    filters->show();
    // The chips' clicks only flip the model's flags, and the selected look is set here from the
    // model on each rebuild. The lookup goes by object name, so these names must match the ones
    // given at creation.
    kit::selectChip(filters->findChild<QPushButton *>(QStringLiteral("ledger-only-moved")), _model->onlyMoved());
    kit::selectChip(filters->findChild<QPushButton *>(QStringLiteral("ledger-ingredients")), _model->includeIngredients());
    return box;
}

// Builds the clickable card of one product. The index is the row's place in the filtered list, so
// the same product can have another object name after a search.
QWidget *StockLedgerScreen::rowCard(const core::StockLedgerRow &row, int index)
{
    auto *card = new QPushButton(_content);
    card->setObjectName(QStringLiteral("ledger-row-%1").arg(index));
    kit::setRole(card, QStringLiteral("ledgerRow"));
    auto *h = new QHBoxLayout(card);
    auto *texts = new QVBoxLayout;
    auto *name = roleLabel((row.isIngredient ? QStringLiteral("🥩 ") : QString()) + row.name, "rowTitle", card);
    name->setObjectName(QStringLiteral("ledger-row-name"));
    texts->addWidget(name);
    auto *category = roleLabel(categoryLine(row), "hint", card);
    category->setObjectName(QStringLiteral("ledger-row-category"));
    texts->addWidget(category);
    QStringList minis = {QStringLiteral("ຍົກມາ ") + core::ledgerMini(row.opening, core::LedgerSign::None),
            QStringLiteral("ຮັບ ") + core::ledgerMini(row.receive, core::LedgerSign::Plus),
            QStringLiteral("ອອກ ") + core::ledgerMini(row.sale, core::LedgerSign::Minus)};
    // Opening, received and sold figures are shown even at zero, while adjustments and waste
    // appear only when there were some, which keeps the line short.
    if (row.adjust != 0)
        minis << QStringLiteral("ປັບ ") + core::ledgerMini(row.adjust, core::LedgerSign::Signed);
    if (row.waste != 0)
        minis << QStringLiteral("ເສຍ ") + core::ledgerMini(row.waste, core::LedgerSign::Minus);
    if (row.hasDiff())
        minis << QStringLiteral("⚠️");
    auto *mini = roleLabel(minis.join(QStringLiteral("  ")), "hint", card);
    mini->setObjectName(QStringLiteral("ledger-row-minis"));
    texts->addWidget(mini);
    h->addLayout(texts, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(kindLabel(core::ledgerFigure(row.computedClosing()), "closing", QStringLiteral("ledger-row-closing"), card));
    // Without a positive cost there is no meaningful value, so the line is left out rather than
    // showing zero.
    if (row.cost.isPositive())
        right->addWidget(kindLabel(moneyWord(row.value(_currency)), "plain",
                QStringLiteral("ledger-row-value"), card));
    h->addLayout(right);
    // A push button works out its size from its own text and icon, not from a layout placed in it,
    // so the card would be squashed without this. A layout hint of 60 gives a minimum height of
    // 68.
    card->setMinimumHeight(h->sizeHint().height() + 8);
    // The row is captured by value, because the list it came from is local to rebuild() and is
    // gone when the click arrives.
    connect(card, &QPushButton::clicked, this, [this, row] { showStockCard(row); });
    return card;
}

// Opens the bottom sheet for one row, running from the opening figure through each movement and
// the totals per kind to the closing figure. The row is read only while the sheet is being filled.
void StockLedgerScreen::showStockCard(const core::StockLedgerRow &row)
{
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("stock-card"));
    sheet->setDraggable({0.8, 0.5, 0.95});
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    auto *title = roleLabel(QStringLiteral("🧾 ບັດສະຕັອກ · ") + row.name, "sectionTitle", body);
    title->setObjectName(QStringLiteral("stock-card-title"));
    v->addWidget(title);
    auto *category = roleLabel(categoryLine(row), "hint", body);
    category->setObjectName(QStringLiteral("stock-card-category"));
    v->addWidget(category);
    v->addWidget(cardLine(QStringLiteral("stock-card-opening"), QStringLiteral("ຍອດຍົກມາ"), core::ledgerFigure(row.opening), "opening", true, body));
    if (row.openingEstimated)
        v->addWidget(roleLabel(QStringLiteral("  (ຂໍ້ມູນເກົ່າ — ຄິດປະມານ)"), "warnHint", body));
    const QList<core::StockCardLine> lines = core::stockCardLines(row);
    // The message stands in for the movement lines only; the totals and the closing figure below
    // are still added.
    if (lines.isEmpty()) {
        auto *none = roleLabel(QStringLiteral("ບໍ່ມີການເຄື່ອນໄຫວໃນຊ່ວງນີ້"), "muted", body);
        none->setObjectName(QStringLiteral("stock-card-none"));
        v->addWidget(none);
    }
    for (int i = 0; i < lines.size(); ++i) {
        const core::StockCardLine &l = lines[i];
        auto *line = new QWidget(body);
        line->setObjectName(QStringLiteral("stock-card-line-%1").arg(i));
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 2, 0, 2);
        auto *time = roleLabel(l.time, "hint", line);
        // Each movement is a widget with its own layout, so nothing lines the columns up between
        // them. The minimum widths here and on the change and balance figures do that.
        time->setMinimumWidth(96);
        h->addWidget(time);
        auto *texts = new QVBoxLayout;
        texts->addWidget(roleLabel(l.kind, "rowTitle", line));
        texts->addWidget(roleLabel(l.reason, "hint", line));
        if (!l.who.isEmpty())
            texts->addWidget(roleLabel(l.who, "hint", line));
        h->addLayout(texts, 1);
        // The tint follows the direction of the movement and not its kind, so anything that is not
        // incoming is coloured like a sale.
        QLabel *change = kindLabel(l.change, l.incoming ? "receive" : "sale", QStringLiteral("stock-card-change"), line);
        change->setAlignment(Qt::AlignRight);
        change->setMinimumWidth(64);
        h->addWidget(change);
        QLabel *balance = kindLabel(l.balance, "plain", QStringLiteral("stock-card-balance"), line);
        balance->setAlignment(Qt::AlignRight);
        balance->setMinimumWidth(64);
        h->addWidget(balance);
        v->addWidget(line);
    }
    v->addWidget(cardLine(QStringLiteral("stock-card-receive"), QStringLiteral("ຮັບເຂົ້າ"),
            QStringLiteral("+") + core::ledgerFigure(row.receive), "receive", false, body));
    // The sign is put in front here because received and sold amounts each have a fixed direction.
    // The adjustment line below asks for a signed figure instead, since it can go up or down.
    v->addWidget(cardLine(QStringLiteral("stock-card-sale"), QStringLiteral("ຂາຍອອກ"),
            QStringLiteral("\u2212") + core::ledgerFigure(row.sale), "sale", false, body));
    if (row.adjust != 0)
        v->addWidget(cardLine(QStringLiteral("stock-card-adjust"), QStringLiteral("ປັບປຸງ"),
                core::ledgerMini(row.adjust, core::LedgerSign::Signed), "adjust", false, body));
    if (row.waste != 0)
        v->addWidget(cardLine(QStringLiteral("stock-card-waste"), QStringLiteral("ເສຍຫາຍ"),
                QStringLiteral("\u2212") + core::ledgerFigure(row.waste), "waste", false, body));
    // This is the closing figure computed from the row. When it disagrees with the recorded stock,
    // the text from stockCardDiffText() is added at the end of the card.
    v->addWidget(cardLine(QStringLiteral("stock-card-closing"), QStringLiteral("ຍອດຄົງເຫຼືອ (ຍົກໄປ)"),
            core::ledgerFigure(row.computedClosing()), "closing", true, body));
    if (row.cost.isPositive())
        v->addWidget(cardLine(QStringLiteral("stock-card-value"), QStringLiteral("ມູນຄ່າຄົງເຫຼືອ"),
                moneyWord(row.value(_currency)), nullptr, false, body));
    if (const QString diff = core::stockCardDiffText(row); !diff.isEmpty()) {
        auto *box = roleLabel(diff, "errorBox", body);
        box->setObjectName(QStringLiteral("stock-card-diff"));
        box->setWordWrap(true);
        v->addWidget(box);
    }
    auto *layout = new QVBoxLayout(sheet->card());
    layout->addWidget(sheet->setScrollBody(body, QStringLiteral("stock-card-scroll")), 1);
    sheet->open(this);
}

// Opens the date picker on the current range, converted to local days. The choice goes to the
// model, and the page follows through its changed signal.
void StockLedgerScreen::pickRange()
{
    const QDateTime now = _model->clock().nowLocal();
    // The last day on offer is tomorrow: at 15:00 on the 10th, adding 24 hours gives the 11th.
    auto *picker = new kit::DateRangePicker(core::firstLedgerDay(), now.addSecs(24 * 3600).date(),
            _model->range().start.toQDateTime().toLocalTime().date(), _model->range().end.toQDateTime().toLocalTime().date());
    picker->setObjectName(QStringLiteral("ledger-range-picker"));
    QPointer<StockLedgerScreen> self(this);
    connect(picker, &ModalDialog::finished, this, [self, picker](bool ok) {
        // A cancelled picker finishes with false and leaves the range alone.
        if (!ok || !self)
            return;
        const auto [from, to] = picker->range();
        self->_model->pickRange(from, to);
    });
    picker->open(this);
}

// Passes the current range and the listed rows to the export function, so an active search or
// moved filter also limits what is exported. Does nothing when no export function was given or
// there is no result yet.
QCoro::Task<> StockLedgerScreen::runExport()
{
    // The screen may be destroyed while the export is awaited, so code after the wait must go
    // through this guarded pointer and not touch members directly.
    QPointer<StockLedgerScreen> self(this);
    if (!_export || !_model->result())
        co_return;
    try {
        auto task = _export(_model->range(), listedRows(), _shopName);
        co_await task;
    } catch (const std::exception &e) {
        // A failing export is shown, not left to end as an uncaught error.
        if (self && isMounted(self))
            showErrorDialog(self, QStringLiteral("Export ບໍ່ໄດ້"), e);
    }
}

} // namespace ui

#include "moc_stock_ledger_screen.cpp"
