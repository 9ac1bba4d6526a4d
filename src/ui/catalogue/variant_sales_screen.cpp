/*
 * Shows a ranked sales list for a period and lets the user change that period. The model holds the
 * data: the constructor builds the widgets, connects the model's changed signal to sync and then
 * starts the first load. After that control goes round in a loop: the picker passes two dates to
 * the model, the model signals a change, and sync redraws the band, shows one of the loading,
 * error, empty or list views and has rebuildList refill the rows.
 */
#include "ui/catalogue/variant_sales_screen.h"

#include "base/clock.h"
#include "core/catalogue/variants/color_names.h"
#include "core/reports/variant_sales.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString dateFormat = QStringLiteral("dd/MM/yyyy");

// The small dot of a variant's colour word: the colour is the variant's own data, painted.
class ColourDot : public QWidget
{
public:
    ColourDot(QRgb colour, QWidget *parent)
        : QWidget(parent)
        , _colour(QColor::fromRgba(colour))
    {
        setObjectName(QStringLiteral("variant-sales-dot"));
        setFixedSize(10, 10);
        setProperty("colour", QColor::fromRgba(colour).name(QColor::HexArgb));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_colour);
        // The ellipse is drawn in 9 x 9 of the 10 x 10 widget, which keeps the smoothed edge from
        // being clipped.
        p.drawEllipse(rect().adjusted(0, 0, -1, -1));
    }

private:
    QColor _colour;
};

const char *toneName(core::RankTone tone)
{
    // With no default case, a compiler can warn when a tone is added but not handled; a value
    // outside the cases ends up as "none".
    switch (tone) {
    case core::RankTone::Top: return "top";
    case core::RankTone::Sold: return "sold";
    case core::RankTone::Unsold: break;
    }
    return "none";
}

// Builds one list row. `position` counts from 0 and is used as it is for the object name and the
// tone, while the rank shown is one higher: position 0 shows 1.
QWidget *row(int position, const core::VarAgg &agg, const QString &currency, QWidget *parent)
{
    auto *w = new QFrame(parent);
    w->setObjectName(QStringLiteral("variant-sales-row-%1").arg(position));
    w->setProperty("uiRole", "listRow");
    auto *layout = new QHBoxLayout(w);
    auto *rank = new QLabel(QString::number(position + 1), w);
    rank->setObjectName(QStringLiteral("variant-sales-rank"));
    rank->setProperty("uiRole", "rankCircle");
    rank->setProperty("tone", toneName(core::rankTone(position, agg)));
    rank->setAlignment(Qt::AlignCenter);
    rank->setFixedSize(28, 28);
    layout->addWidget(rank);

    auto *texts = new QVBoxLayout;
    auto *titleLine = new QHBoxLayout;
    // A colour word that core::colorFromName does not know gives no dot, and the title moves to
    // the start of the line.
    if (const auto colour = core::colorFromName(agg.color))
        titleLine->addWidget(new ColourDot(*colour, w));
    const QString titleText = agg.productName + QStringLiteral(" · ") + agg.label;
    auto *title = new QLabel(w);
    title->setObjectName(QStringLiteral("variant-sales-title"));
    title->setProperty("uiRole", "rowTitle");
    // The label shows a text cut to 320 pixels, so the full title is kept in a property and in the
    // tooltip.
    title->setProperty("fullText", titleText);
    title->setText(title->fontMetrics().elidedText(titleText, Qt::ElideRight, 320));
    title->setToolTip(titleText);
    titleLine->addWidget(title, 1);
    texts->addLayout(titleLine);
    auto *subtitle = roleLabel(core::variantSalesSubtitle(agg, currency), "hint", w);
    subtitle->setObjectName(QStringLiteral("variant-sales-subtitle"));
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);

    auto *qty = new QLabel(QString::number(agg.quantity), w);
    qty->setObjectName(QStringLiteral("variant-sales-qty"));
    qty->setProperty("uiRole", "salesQty");
    qty->setProperty("tone", agg.quantity > 0 ? "sold" : "none");
    layout->addWidget(qty);
    return w;
}

} // namespace

VariantSalesScreen::VariantSalesScreen(const QString &shopId, const QString &currency,
        core::VariantSalesSource &source, const base::Clock &clock, QWidget *parent)
    : QWidget(parent)
    , _model(new core::VariantSalesModel(shopId, currency, source, clock, this))
{
    setObjectName(QStringLiteral("variant-sales-screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const PageBar pageBar = makePageBar(this, QStringLiteral("variant-sales-back"), QStringLiteral("ຂາຍດີ ໄຊ/ສີ"));
    QWidget *bar = pageBar.bar;
    QHBoxLayout *barLayout = pageBar.row;
    _rangeButton = new QToolButton(bar);
    _rangeButton->setObjectName(QStringLiteral("variant-sales-range"));
    _rangeButton->setText(QStringLiteral("📅"));
    _rangeButton->setProperty("iconName", QStringLiteral("date_range"));
    barLayout->addWidget(_rangeButton);
    layout->addWidget(bar);
    connect(_rangeButton, &QToolButton::clicked, this, [this] { openPicker(); });

    // The period picker: two dates within the allowed span, applied together.
    _picker = new QFrame(this);
    _picker->setObjectName(QStringLiteral("variant-sales-picker"));
    _picker->setProperty("uiRole", "tintCard");
    auto *pickerLayout = new QHBoxLayout(_picker);
    _from = new QDateEdit(_picker);
    _from->setObjectName(QStringLiteral("variant-sales-from"));
    _to = new QDateEdit(_picker);
    _to->setObjectName(QStringLiteral("variant-sales-to"));
    for (QDateEdit *edit : {_from, _to}) {
        edit->setDisplayFormat(dateFormat);
        edit->setCalendarPopup(true);
    }
    pickerLayout->addWidget(_from);
    pickerLayout->addWidget(roleLabel(QStringLiteral("-"), "body", _picker));
    pickerLayout->addWidget(_to);
    auto *apply = variantButton(QStringLiteral("ຕົກລົງ"), "primary", _picker);
    apply->setObjectName(QStringLiteral("variant-sales-apply"));
    pickerLayout->addWidget(apply);
    auto *cancel = variantButton(QStringLiteral("ຍົກເລີກ"), "text", _picker);
    cancel->setObjectName(QStringLiteral("variant-sales-cancel"));
    pickerLayout->addWidget(cancel);
    _picker->hide();
    layout->addWidget(_picker);
    connect(apply, &QPushButton::clicked, this, [this] { applyPicker(); });
    // Cancel only hides the panel. The dates left in it are overwritten from the model when
    // openPicker runs next.
    connect(cancel, &QPushButton::clicked, _picker, &QWidget::hide);

    _band = new QLabel(this);
    _band->setObjectName(QStringLiteral("variant-sales-band"));
    _band->setProperty("uiRole", "body");
    _band->setTextFormat(Qt::RichText);
    layout->addWidget(_band);

    const ReportStates states = makeReportStates(QStringLiteral("variant-sales"), this);
    _loading = states.loading;
    _error = states.error;
    _errorText = states.errorText;
    layout->addWidget(_loading);
    // The error, empty and list views have the same stretch and sync shows at most one of them, so
    // they take turns in the same space.
    layout->addWidget(_error, 1);

    auto *empty = roleLabel(QStringLiteral("ຍັງບໍ່ມີສິນຄ້າໄຊ/ສີ"), "muted", this);
    empty->setObjectName(QStringLiteral("variant-sales-empty"));
    empty->setAlignment(Qt::AlignCenter);
    _empty = empty;
    layout->addWidget(_empty, 1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("variant-sales-list"));
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    _listLayout = new QVBoxLayout(inner);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(0);
    // This stretch stays the last item for the life of the list: rows go in before it and are
    // pushed to the top, and rebuildList relies on it being there.
    _listLayout->addStretch(1);
    scroll->setWidget(inner);
    _content = scroll;
    layout->addWidget(_content, 1);

    // Connected before load(), so a change signalled while load() runs still reaches sync.
    connect(_model, &core::VariantSalesModel::changed, this, [this] { sync(); });
    _model->load();
}

VariantSalesScreen::~VariantSalesScreen() = default;

void VariantSalesScreen::openPicker()
{
    const QDate earliest = _model->earliestPick();
    const QDate today = _model->today();
    // The range goes first because a QDateEdit holds its date within its range; with an old range
    // in place a newer period could be cut.
    for (QDateEdit *edit : {_from, _to})
        edit->setDateRange(earliest, today);
    _from->setDate(_model->period().start);
    _to->setDate(_model->period().end);
    _picker->show();
}

void VariantSalesScreen::applyPicker()
{
    QDate start = _from->date();
    QDate end = _to->date();
    // Dates picked in the wrong order are swapped: from the 20th to the 10th becomes from the 10th
    // to the 20th.
    if (end < start)
        std::swap(start, end);
    _picker->hide();
    _model->setPeriod({start, end});
}

void VariantSalesScreen::sync()
{
    const core::SalesPeriod &p = _model->period();
    _band->setText(QStringLiteral("<b>ຊ່ວງ: </b>%1 - %2")
                           .arg(p.start.toString(dateFormat), p.end.toString(dateFormat)));
    // The flags exclude one another in this order: loading hides an earlier error, an error hides
    // the empty note, and the list shows when none of the three holds.
    const bool loading = _model->isLoading();
    const bool failed = !loading && _model->error().has_value();
    const bool empty = !loading && !failed && _model->rows().isEmpty();
    _loading->setVisible(loading);
    _error->setVisible(failed);
    if (failed)
        _errorText->setText(errorText(*_model->error()));
    _empty->setVisible(empty);
    _content->setVisible(!loading && !failed && !empty);
    rebuildList();
}

void VariantSalesScreen::rebuildList()
{
    // A new period gives a fresh result view: the old rows go at once.
    while (_listLayout->count() > 1) {
        // takeAt hands over the layout item but not its widget, so both are disposed of: the item
        // now, the widget later. The stretch is the one item left.
        QLayoutItem *item = _listLayout->takeAt(0);
        if (QWidget *w = item->widget()) {
            // Clears the name so that a lookup by object name finds the new row and not the old
            // one awaiting deletion.
            w->setObjectName(QString());
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget *inner = _listLayout->parentWidget();
    const QList<core::VarAgg> &rows = _model->rows();
    for (int i = 0; i < rows.size(); ++i) {
        // Dividers go between rows: 3 rows make 5 widgets. Inserting at count() - 1 puts each in
        // front of the stretch, first at 0, then 1, 2 and so on.
        if (i > 0) {
            auto *divider = new QFrame(inner);
            divider->setFrameShape(QFrame::HLine);
            _listLayout->insertWidget(_listLayout->count() - 1, divider);
        }
        _listLayout->insertWidget(
                _listLayout->count() - 1, row(i, rows[i], _model->currency(), inner));
    }
}

} // namespace ui

#include "moc_variant_sales_screen.cpp"
