/*
 * Builds the documents home and runs its actions. refresh() is the centre: it has the model read
 * the store again, clears the body and builds it anew from the filters, the selection and the
 * width. Filter and selection clicks change the model first and then call refresh(); the other
 * actions open a page or a dialog and refresh once it has ended. Rows, preview panel and menu
 * share the same methods for editing, printing and deleting. Work that waits runs in coroutines,
 * which hold the screen by QPointer and test it before touching it again, as the user may have
 * left meanwhile.
 */
#include "ui/documents/documents_screen.h"

#include "base/async.h"
#include "base/log.h"
#include "core/documents/doc_format.h"
#include "docs/doc_page_kit.h"
#include "docs/invoice_document.h"
#include "ui/documents/doc_type_sheet.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/pages/doc_pages.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui::documents {

namespace {

// Both limits are inclusive: a press held for exactly 500 ms is a long press, and a move of
// exactly 80 px to the left is a swipe.
constexpr int kRowLongPressMs = 500;
constexpr int kRowSwipePx = 80;

// A document's row: a tap, a double tap, a long press or a swipe from right to left.
class DocRowFrame : public QFrame
{
public:
    // A callback left unset makes its gesture do nothing; a long press without onLongPress does
    // not fall back to onTap.
    std::function<void()> onTap, onDoubleTap, onLongPress, onSwipe;

    using QFrame::QFrame;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        _pressAt = e->position();
        _held.start();
    }
    // The gesture is decided here, on release, so a long press acts when the finger lifts and not
    // while it is held. Distance is tested before time, so a slow swipe does not open the menu.
    // Pressed at x 200 and released at 110, dx is -90 and the row is swiped; released at 150, dx
    // is -50 and the time held decides. Vertical movement and movement to the right play no part.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const double dx = e->position().x() - _pressAt.x();
        if (dx <= -kRowSwipePx) {
            if (onSwipe)
                onSwipe();
        } else if (_held.isValid() && _held.elapsed() >= kRowLongPressMs) {
            if (onLongPress)
                onLongPress();
        } else if (onTap) {
            onTap();
        }
        _held.invalidate();
    }
    // Qt sends the second press of a double click here instead of to mousePressEvent(), so the
    // timer is not started again. The release that follows finds it invalid and is taken as a tap,
    // never as a long press.
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        if (onDoubleTap)
            onDoubleTap();
    }

private:
    QPointF _pressAt;
    QElapsedTimer _held;
};

// The label belongs to `parent`. Without a role it keeps the plain look, since setRole() is not
// called at all.
QLabel *docsLabel(const QString &name, const QString &text, QWidget *parent, const char *role = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    if (role)
        kit::setRole(l, QString::fromLatin1(role));
    return l;
}

// Callers fill the box through layout()->addWidget(), which appends at the end. With `horizontal`
// the layout is a QHBoxLayout, and typeChips() relies on that for its cast.
QWidget *boxOf(QWidget *parent, bool horizontal = false)
{
    auto *w = new QWidget(parent);
    QBoxLayout *l = horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(w)) : new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    return w;
}

} // namespace

// The page of the previewed document, scaled to the card's width from the top.
class DocPageCard : public QWidget
{
public:
    explicit DocPageCard(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("docsPreviewPage"));
        setMinimumHeight(200);
    }
    // An empty page draws the "…" placeholder while the paper height still counts, so the card
    // already has its final proportions before the seller block arrives. updateGeometry() is
    // needed because another paper height changes heightForWidth(), and the layout would otherwise
    // keep the old height.
    void setPage(std::optional<docs::DocPage> page, double paperHeight)
    {
        _page = std::move(page);
        _paperHeight = paperHeight;
        updateGeometry();
        update();
    }
    bool hasPage() const { return _page.has_value(); }
    bool hasHeightForWidth() const override { return true; }
    // Keeps the paper's proportions: a card as wide as kPageWidth is paperHeight high, and one
    // half as wide is half as high.
    int heightForWidth(int w) const override { return int(w * _paperHeight / docs::kPageWidth); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white); // the paper
        if (!_page) {
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("…"));
            return;
        }
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(rect());
        // The scale comes from the width alone, the same ratio heightForWidth() uses, so a card of
        // that height shows the whole page. If the layout gives less height, the clip cuts the
        // bottom of the page and the scale stays as it is.
        const double scale = width() / docs::kPageWidth;
        p.scale(scale, scale);
        _page->picture.paint(p);
    }

private:
    std::optional<docs::DocPage> _page;
    double _paperHeight = 1123;
};

DocumentsScreen::DocumentsScreen(data::DocHost host, DocPreviewServices outputs, DocPickerFactory pickers,
        QWidget *parent)
    : QWidget(parent)
    , _model(std::move(host))
    , _outputs(std::move(outputs))
    , _pickers(std::move(pickers))
{
    setObjectName(QStringLiteral("documentsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageBar bar = makePageBar(this, QStringLiteral("docsBack"), QStringLiteral("ເອກະສານ A4"));
    _newTop = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເອກະສານໃໝ່"), bar.bar);
    _newTop->setObjectName(QStringLiteral("docsNew"));
    _newTop->setIcon(materialIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText)));
    auto *settings = new QToolButton(bar.bar);
    settings->setObjectName(QStringLiteral("docsSettings"));
    settings->setToolTip(QStringLiteral("ຕັ້ງຄ່າເອກະສານ"));
    settings->setIcon(materialIcon(QStringLiteral("settings"), palette().color(QPalette::ButtonText)));
    settings->setMinimumSize(kit::kTouchTarget, kit::kTouchTarget);
    bar.row->addWidget(_newTop);
    bar.row->addWidget(settings);
    layout->addWidget(bar.bar);
    auto *bodyWidget = new QWidget(this);
    _body = new QHBoxLayout(bodyWidget);
    _body->setContentsMargins(0, 0, 0, 0);
    _body->setSpacing(0);
    layout->addWidget(bodyWidget, 1);

    // Created once and without a parent; each refresh() puts it into the newly built column. It is
    // the one field of the list area that outlives a redraw.
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("docsSearch"));
    _search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາ ເລກໃບ / ລູກຄ້າ / ເບີໂທ"));
    _search->addAction(materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText)),
            QLineEdit::LeadingPosition);
    // setQuery() just keeps the trimmed text. The list changes through the reload inside
    // refresh(), so each edit of the field reads the documents again.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _model.setQuery(text);
        refresh();
    });

    // A child of the screen itself and in no layout, so it floats over the list. placeFab() has to
    // position it by hand.
    _fab = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ເອກະສານໃໝ່"), this);
    _fab->setObjectName(QStringLiteral("docsNewFab"));
    _fab->setIcon(materialIcon(QStringLiteral("add"), Qt::white));
    QPointer<DocumentsScreen> self(this);
    for (QPushButton *b : {_newTop, _fab})
        connect(b, &QPushButton::clicked, this,
                [self] { base::spawn(self->newDocument(), QStringLiteral("documents: new document")); });
    connect(settings, &QToolButton::clicked, this, &DocumentsScreen::openSettings);
    // Must come before the first refresh(), which reads _wide to choose between the two
    // arrangements. _search, _newTop and _fab must exist by then too, as refresh() and placeFab()
    // use them unchecked.
    _wide = DocumentsModel::isWide(width());
    refresh();
}

qint64 DocumentsScreen::nowMs() const
{
    // The store's clock, not one read here, so day labels, status rules and the sum of the month
    // go by the same time source as the stored documents.
    return _model.host().store->nowMs();
}

void DocumentsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = DocumentsModel::isWide(width());
    // The body is rebuilt only when the width crosses kWideFrom. Going from 970 to 990 px adds the
    // rail and the preview; going from 990 to 1200 px leaves the stretching to the layouts.
    if (wide != _wide) {
        _wide = wide;
        refresh();
    }
    placeFab();
}

// Shows one of the two "new document" buttons: the one in the bar when wide, the floating one when
// narrow. The floating one sits 16 px from the right and bottom edges: in a screen of 800 by 600,
// a button of 140 by 44 goes to x 644, y 540. It must run after each resize and each rebuild,
// since no layout keeps it in place.
void DocumentsScreen::placeFab()
{
    _fab->setVisible(!_wide);
    _newTop->setVisible(_wide);
    _fab->adjustSize();
    _fab->move(width() - _fab->width() - 16, height() - _fab->height() - 16);
    _fab->raise();
}

void DocumentsScreen::refresh()
{
    // A refresh() asked for while one is running is dropped, not queued. Code that can run during
    // the build must therefore leave its result where the rest of the build finds it, as the
    // seller load in previewPanel() does.
    if (_building)
        return;
    _building = true;
    // The guard resets the flag on every way out, exceptions included. A flag left set would block
    // all later redraws.
    const auto built = qScopeGuard([this] { _building = false; });
    _model.reload();
    // The search field survives the redraw so typing keeps its text, cursor and focus.
    const bool typing = _search->hasFocus();
    // The field has to leave the old column before that is cleared, or it would go with its
    // parent. Its focus is read first because changing the parent takes the focus away.
    _search->setParent(nullptr);
    kit::clearLayout(_body);
    if (_wide) {
        _body->addWidget(rail());
        auto *line = new QFrame;
        line->setFrameShape(QFrame::VLine);
        _body->addWidget(line);
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("docsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *centre = new QWidget(scroll);
    auto *column = new QVBoxLayout(centre);
    // The 96 px at the bottom let the last row scroll up from under the floating button.
    column->setContentsMargins(14, 14, 14, 96);
    column->setSpacing(12);
    column->addWidget(quickTiles(centre));
    column->addWidget(statCards(centre));
    _search->setParent(centre);
    column->addWidget(_search);
    // Qt hides a widget when its parent changes, so the field must be shown again explicitly
    // before it takes the focus back.
    _search->show();
    if (typing)
        _search->setFocus();
    if (!_wide)
        column->addWidget(typeChips(centre));
    // The chip is the way to drop the unpaid filter alone; choosing a type also ends it. The
    // right-to-left direction puts the close icon behind the text.
    if (_model.unpaidOnly()) {
        auto *chip = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ສະເພາະ ຄ້າງຮັບເງິນ"), centre);
        chip->setObjectName(QStringLiteral("docsUnpaidChip"));
        chip->setIcon(materialIcon(QStringLiteral("close"), palette().color(QPalette::ButtonText)));
        chip->setLayoutDirection(Qt::RightToLeft);
        connect(chip, &QPushButton::clicked, this, [this] {
            _model.clearUnpaid();
            refresh();
        });
        auto *line = new QHBoxLayout;
        line->addWidget(chip);
        line->addStretch(1);
        column->addLayout(line);
    }
    // shown() is the filtered list, so this branch also covers filters that match nothing;
    // emptyState() tells the two cases apart.
    if (_model.shown().isEmpty()) {
        column->addWidget(emptyState(centre), 1);
    } else {
        for (const DocDayGroup &g : _model.groups(nowMs())) {
            column->addWidget(docsLabel(QStringLiteral("docsDay"), g.label, centre, "muted"));
            for (const core::InvoiceDoc &d : g.docs)
                column->addWidget(row(d, centre));
        }
        column->addStretch(1);
    }
    scroll->setWidget(centre);
    _body->addWidget(scroll, 1);
    // The preview is built last and only when wide. Its seller block is therefore not loaded in
    // the narrow arrangement.
    if (_wide) {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::VLine);
        _body->addWidget(line);
        _body->addWidget(previewPanel());
    }
    placeFab();
}

QWidget *DocumentsScreen::quickTiles(QWidget *parent)
{
    QWidget *box = boxOf(parent, true);
    QPointer<DocumentsScreen> self(this);
    for (core::DocType t : core::offeredDocTypes()) {
        auto *tile = new QToolButton(box);
        tile->setObjectName(QStringLiteral("docsQuick-") + core::docTypeName(t));
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setIcon(materialIcon(docTypeIcon(t), QColor::fromRgba(core::docTypeColor(t))));
        tile->setIconSize(QSize(26, 26));
        tile->setText(QStringLiteral("+ ") + docShortName(t));
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        kit::setRole(tile, QStringLiteral("typeTile"));
        // blank() gives a document that is not stored yet, so leaving the editor without saving
        // adds nothing to the list.
        connect(tile, &QToolButton::clicked, this, [self, t] {
            if (self)
                self->open(self->_model.blank(t));
        });
        box->layout()->addWidget(tile);
    }
    return box;
}

QWidget *DocumentsScreen::statCards(QWidget *parent)
{
    // The figures come from all documents, not from the filtered list, so searching or choosing a
    // type does not change the cards.
    const DocStats s = _model.stats(nowMs());
    const QString ccy = _model.host().currency;
    struct Card
    {
        const char *key;
        QString title, value, subtitle;
        std::function<void()> tap;
    };
    const QList<Card> cards{
            {"quotes", QStringLiteral("ໃບສະເໜີ ລໍຖ້າຕອບ"), QString::number(s.openQuotations) + QStringLiteral(" ໃບ"),
                    QStringLiteral("ກົດເພື່ອເບິ່ງ"), [this] { _model.chooseType(core::DocType::quotation); }},
            {"unpaid", QStringLiteral("ຄ້າງຮັບເງິນ"), docMoneyText(s.unpaidSum, ccy),
                    QString::number(s.unpaidInvoices) + QStringLiteral(" ໃບແຈ້ງໜີ້"), [this] { _model.chooseUnpaid(); }},
            {"received", QStringLiteral("ຮັບເງິນ ເດືອນນີ້"), docMoneyText(s.receivedThisMonth, ccy),
                    QStringLiteral("ຈາກໃບຮັບເງິນ"), [this] { _model.chooseType(core::DocType::receipt); }},
    };
    QWidget *box = boxOf(parent, true);
    for (const Card &c : cards) {
        auto *card = new QPushButton(box);
        card->setObjectName(QStringLiteral("docsStat-") + QString::fromLatin1(c.key));
        kit::setRole(card, QStringLiteral("outlinedCard"));
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *inner = new QVBoxLayout(card);
        inner->addWidget(docsLabel(QStringLiteral("docsStatTitle"), c.title, card, "muted"));
        inner->addWidget(docsLabel(QStringLiteral("docsStatValue-") + QString::fromLatin1(c.key), c.value, card, "strong"));
        inner->addWidget(docsLabel(QStringLiteral("docsStatSubtitle"), c.subtitle, card, "muted"));
        // A QPushButton takes its size hint from its own text and icon and ignores a layout placed
        // inside it. Without this minimum the three labels would be squeezed into the height of an
        // empty button.
        card->setMinimumHeight(inner->sizeHint().height());
        // The action is copied into the handler because `cards` ends with this method. It only
        // sets the filter; refresh() then applies it.
        connect(card, &QPushButton::clicked, this, [this, tap = c.tap] {
            tap();
            refresh();
        });
        box->layout()->addWidget(card);
    }
    return box;
}

QWidget *DocumentsScreen::typeChips(QWidget *parent)
{
    QWidget *box = boxOf(parent, true);
    // The empty entry stands for all types. It works throughout the loop without a special case:
    // countOf() takes it, chooseType() stores it, and an empty type filter compares equal to it.
    QList<std::optional<core::DocType>> types{std::nullopt};
    for (core::DocType t : core::offeredDocTypes())
        types << t;
    for (const auto &t : types) {
        const QString name = t ? core::docTypeName(*t) : QStringLiteral("all");
        const QString label = (t ? docShortName(*t) : QStringLiteral("ທັງໝົດ")) + QStringLiteral("  ")
                + QString::number(_model.countOf(t));
        QPushButton *chip = kit::makeChip(QStringLiteral("docsChip-") + name, label, box);
        kit::selectChip(chip, _model.typeFilter() == t);
        connect(chip, &QPushButton::clicked, this, [this, t] {
            _model.chooseType(t);
            refresh();
        });
        box->layout()->addWidget(chip);
    }
    static_cast<QHBoxLayout *>(box->layout())->addStretch(1);
    return box;
}

QWidget *DocumentsScreen::rail()
{
    auto *rail = new QWidget;
    rail->setObjectName(QStringLiteral("docsRail"));
    rail->setFixedWidth(210);
    auto *column = new QVBoxLayout(rail);
    column->setContentsMargins(0, 12, 0, 12);
    QList<std::optional<core::DocType>> types{std::nullopt};
    for (core::DocType t : core::offeredDocTypes())
        types << t;
    // Same entries as typeChips(), which takes the rail's place when the screen is narrow. The
    // mark comes from railMarks(), so no entry is marked while the unpaid filter is on.
    for (const auto &t : types) {
        const QString name = t ? core::docTypeName(*t) : QStringLiteral("all");
        auto *item = new QPushButton(rail);
        item->setObjectName(QStringLiteral("docsRail-") + name);
        item->setFlat(true);
        item->setIcon(materialIcon(t ? docTypeIcon(*t) : QStringLiteral("folder_copy"),
                t ? QColor::fromRgba(core::docTypeColor(*t)) : QColor::fromRgba(0xFFF57C00)));
        item->setText((t ? core::docTypeTitle(*t) : QStringLiteral("ທັງໝົດ")) + QStringLiteral("   ")
                + QString::number(_model.countOf(t)));
        item->setCheckable(true);
        item->setChecked(_model.railMarks(t));
        kit::setRole(item, _model.railMarks(t) ? QStringLiteral("selected") : QString());
        connect(item, &QPushButton::clicked, this, [this, t] {
            _model.chooseType(t);
            refresh();
        });
        column->addWidget(item);
    }
    column->addSpacing(14);
    const DocStats s = _model.stats(nowMs());
    auto *unpaid = new QPushButton(rail);
    unpaid->setObjectName(QStringLiteral("docsRailUnpaid"));
    // The error colour needs an outstanding sum of at least 1; at 0 the line stays muted but can
    // still be clicked.
    kit::setRole(unpaid, s.unpaidSum >= 1 ? QStringLiteral("errorText") : QStringLiteral("muted"));
    unpaid->setText(QStringLiteral("ຄ້າງຮັບເງິນ\n") + docMoneyText(s.unpaidSum, _model.host().currency));
    connect(unpaid, &QPushButton::clicked, this, [this] {
        _model.chooseUnpaid();
        refresh();
    });
    column->addWidget(unpaid);
    column->addStretch(1);
    return rail;
}

QWidget *DocumentsScreen::row(const core::InvoiceDoc &doc, QWidget *parent)
{
    auto *frame = new DocRowFrame(parent);
    frame->setObjectName(QStringLiteral("doc-") + doc.id);
    frame->setFrameShape(QFrame::StyledPanel);
    // selected() falls back to the first listed document, so the first row is marked when nothing
    // was chosen or the chosen document is filtered out. When narrow no row is marked, as there is
    // no preview to match.
    const auto sel = _model.selected();
    const bool selected = _wide && sel && sel->id == doc.id;
    kit::setRole(frame, selected ? QStringLiteral("selected") : QStringLiteral("outlinedCard"));
    auto *line = new QHBoxLayout(frame);
    auto *icon = new QLabel(frame);
    icon->setPixmap(materialIcon(docTypeIcon(doc.type), QColor::fromRgba(core::docTypeColor(doc.type))).pixmap(22, 22));
    line->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *first = new QHBoxLayout;
    first->addWidget(docsLabel(QStringLiteral("docNumber"), doc.number.isEmpty() ? QStringLiteral("—") : doc.number, frame, "strong"));
    if (_model.numberShared(doc)) {
        first->addSpacing(6);
        first->addWidget(docsLabel(QStringLiteral("docNumberShared"), QStringLiteral("⚠️ ເລກຊ້ຳ"), frame, "errorText"));
    }
    first->addSpacing(12);
    first->addWidget(doc.customerName.isEmpty()
                    ? docsLabel(QStringLiteral("docCustomer"), QStringLiteral("ບໍ່ລະບຸລູກຄ້າ"), frame, "muted")
                    : docsLabel(QStringLiteral("docCustomer"), doc.customerName, frame));
    first->addStretch(1);
    texts->addLayout(first);
    texts->addWidget(docsLabel(QStringLiteral("docSubtitle"), DocumentsModel::rowSubtitle(doc), frame, "muted"));
    line->addLayout(texts, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(docsLabel(QStringLiteral("docTotal"), docMoneyText(doc.total(), doc.currency), frame, "strong"),
            0, Qt::AlignRight);
    const DocStatusLook status = docStatusLook(doc, nowMs());
    QLabel *pill = docsLabel(QStringLiteral("docStatus"), status.label, frame);
    right->addWidget(pill, 0, Qt::AlignRight);
    line->addLayout(right);
    auto *dots = new QToolButton(frame);
    dots->setObjectName(QStringLiteral("docMenu"));
    dots->setIcon(materialIcon(QStringLiteral("more_vert"), palette().color(QPalette::ButtonText)));
    line->addWidget(dots);

    // The handlers below hold their own copy of the document. The model's lists are replaced at
    // each reload, so a reference into them would not last until the click.
    QPointer<DocumentsScreen> self(this);
    const auto menuOf = [self, doc] {
        if (self)
            base::spawn(self->menu(doc), QStringLiteral("documents: menu"));
    };
    connect(dots, &QToolButton::clicked, this, menuOf);
    frame->onLongPress = menuOf;
    // When wide, a tap selects the row and the redraw brings up its preview; when narrow, there is
    // no preview and the tap opens the editor.
    frame->onTap = [self, doc] {
        if (!self)
            return;
        if (self->_wide) {
            self->_model.select(doc.id);
            self->refresh();
        } else {
            self->open(doc);
        }
    };
    // Ignored when narrow, where a single tap already opens the editor and a second opening would
    // follow.
    frame->onDoubleTap = [self, doc] {
        if (self && self->_wide)
            self->open(doc);
    };
    // The coroutine lambda takes the screen and the document as parameters, not captures.
    // Parameters are copied into the coroutine's frame, while captures would vanish with the
    // temporary lambda at the first wait. The wrapper also drops the yes or no that
    // confirmDelete() returns.
    frame->onSwipe = [self, doc] {
        if (self)
            base::spawn([](QPointer<DocumentsScreen> s, core::InvoiceDoc d) -> QCoro::Task<> {
                auto ask = s->confirmDelete(std::move(d));
                co_await ask; // a refused delete leaves the row where it was
            }(self, doc), QStringLiteral("documents: swipe to delete"));
    };
    return frame;
}

QWidget *DocumentsScreen::emptyState(QWidget *parent)
{
    // Asks the unfiltered list: with no documents at all the text invites to create the first one,
    // otherwise it suggests another search or type.
    const bool none = _model.all().isEmpty();
    QWidget *box = boxOf(parent);
    auto *icon = new QLabel(box);
    icon->setPixmap(materialIcon(QStringLiteral("description"), QColor::fromRgba(0xFFF57C00)).pixmap(42, 42));
    icon->setAlignment(Qt::AlignCenter);
    box->layout()->addWidget(icon);
    QLabel *title = docsLabel(QStringLiteral("docsEmptyTitle"),
            none ? QStringLiteral("ເລີ່ມອອກເອກະສານທຳອິດ") : QStringLiteral("ບໍ່ພົບເອກະສານ"), box, "strong");
    title->setAlignment(Qt::AlignCenter);
    box->layout()->addWidget(title);
    QLabel *text = docsLabel(QStringLiteral("docsEmptyText"),
            none ? QStringLiteral("ກົດປຸ່ມສີດ້ານເທິງ ເພື່ອສ້າງໃບສະເໜີ, ແຈ້ງໜີ້ ຫຼື ໃບຮັບເງິນ.\nຫຼື ກົດ \"ໃບສະເໜີ / A4\" ໃນກະຕ່າ ເພື່ອສ້າງຈາກສິນຄ້າທີ່ເລືອກ.")
                 : QStringLiteral("ລອງປ່ຽນຄຳຄົ້ນຫາ ຫຼື ປະເພດເອກະສານ."),
            box, "muted");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    box->layout()->addWidget(text);
    return box;
}

QWidget *DocumentsScreen::previewPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("docsPreview"));
    panel->setFixedWidth(360);
    kit::setRole(panel, QStringLiteral("tintPage"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    const std::optional<core::InvoiceDoc> doc = _model.selected();
    if (!doc) {
        QLabel *none = docsLabel(QStringLiteral("docsPreviewEmpty"), QStringLiteral("ເລືອກເອກະສານ ເພື່ອເບິ່ງຕົວຢ່າງ"), panel, "muted");
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
        return panel;
    }
    auto *card = new DocPageCard(panel);
    column->addWidget(card);
    // The shortened view is for the drawn page alone. Heading, total and buttons below use the
    // whole document, so the total also covers lines past the fifteenth.
    const core::InvoiceDoc view = DocumentsModel::previewView(*doc);
    const double paperHeight = docs::pageHeight(doc->paper);
    // The seller block is loaded once per id and type; later redraws reuse _seller. The old block
    // is dropped at once, so the page never shows one document with the seller block of another.
    // Whoever may have changed the seller data calls clearSellerKey() to make the next redraw load
    // again.
    if (_model.takeSellerKey(*doc)) {
        _seller.reset();
        const quint64 ticket = ++_sellerTicket;
        QPointer<DocumentsScreen> self(this);
        base::spawn([](QPointer<DocumentsScreen> s, data::DocHost host, core::DocType type, quint64 t) -> QCoro::Task<> {
            auto load = host.loadCompany(type);
            core::CompanySettings co = co_await load;
            // A newer request has raised the ticket, so this answer is stale. If document A took
            // ticket 5 and B then took 6, the late answer for A finds 6 and is dropped, whichever
            // load ends first.
            if (!s || s->_sellerTicket != t)
                co_return;
            s->_seller = std::move(co);
            // If the load ends without waiting, this runs inside spawn() while the panel is still
            // being built. Then storing _seller is enough, because the test just below picks it
            // up; a later answer needs a redraw of its own.
            if (!s->_building)
                s->refresh();
        }(self, _model.host(), doc->type, ticket), QStringLiteral("documents: preview seller block"));
    }
    if (_seller)
        card->setPage(docs::InvoiceDocument(view, *_seller).build(), paperHeight);
    else
        card->setPage(std::nullopt, paperHeight);
    column->addSpacing(14);
    auto *head = new QHBoxLayout;
    head->addWidget(docsLabel(QStringLiteral("docsPreviewTitle"), core::docTypeTitle(doc->type) + QLatin1Char(' ') + doc->number, panel, "strong"), 1);
    head->addWidget(docsLabel(QStringLiteral("docsPreviewStatus"), docStatusLook(*doc, nowMs()).label, panel));
    column->addLayout(head);
    column->addWidget(docsLabel(QStringLiteral("docsPreviewCustomer"),
            (doc->customerName.isEmpty() ? QStringLiteral("ບໍ່ລະບຸລູກຄ້າ") : doc->customerName) + QStringLiteral(" · ")
                    + core::shortDateMs(doc->dateMs),
            panel, "muted"));
    column->addWidget(docsLabel(QStringLiteral("docsPreviewTotal"), docMoneyText(doc->total(), doc->currency), panel, "strong"));
    auto *buttons = new QHBoxLayout;
    auto *edit = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ແກ້ໄຂ"), panel);
    edit->setObjectName(QStringLiteral("docsPreviewEdit"));
    auto *print = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ເບິ່ງ / ພິມ"), panel);
    print->setObjectName(QStringLiteral("docsPreviewPrint"));
    buttons->addWidget(edit);
    buttons->addWidget(print);
    column->addLayout(buttons);
    auto *more = new QHBoxLayout;
    auto *menuButton = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ປ່ຽນປະເພດ · ດຶງລົງກະຕ່າ · ອື່ນໆ"), panel);
    menuButton->setObjectName(QStringLiteral("docsPreviewMore"));
    auto *del = kit::makeButton(kit::ButtonKind::Danger, QStringLiteral("ລຶບ"), panel);
    del->setObjectName(QStringLiteral("docsPreviewDelete"));
    more->addWidget(menuButton, 1);
    more->addWidget(del);
    column->addLayout(more);
    column->addStretch(1);
    QPointer<DocumentsScreen> self(this);
    // Copied for the buttons, as `doc` ends with this method. They act on the document as it was
    // at this redraw.
    const core::InvoiceDoc d = *doc;
    connect(edit, &QPushButton::clicked, this, [self, d] { if (self) self->open(d); });
    connect(print, &QPushButton::clicked, this,
            [self, d] { if (self) base::spawn(self->printDoc(d), QStringLiteral("documents: view and print")); });
    connect(menuButton, &QPushButton::clicked, this,
            [self, d] { if (self) base::spawn(self->menu(d), QStringLiteral("documents: menu")); });
    connect(del, &QPushButton::clicked, this, [self, d] {
        if (self)
            base::spawn([](QPointer<DocumentsScreen> s, core::InvoiceDoc doc) -> QCoro::Task<> {
                auto ask = s->confirmDelete(std::move(doc));
                co_await ask;
            }(self, d), QStringLiteral("documents: delete"));
    });
    return panel;
}

// --- The actions on one document -----------------------------------------------------------

namespace {

// The action menu's sheet: the document's heading, then one line per offered action.
class DocMenuSheet : public ModalDialog
{
public:
    DocMenuSheet(const core::InvoiceDoc &doc, const QList<DocMenuLine> &lines)
        : ModalDialog(Placement::Bottom)
    {
        setObjectName(QStringLiteral("docMenuSheet"));
        auto *column = new QVBoxLayout(card());
        column->addWidget(docsLabel(QStringLiteral("docMenuTitle"), core::docTypeTitle(doc.type) + QLatin1Char(' ') + doc.number, card(), "strong"));
        column->addWidget(docsLabel(QStringLiteral("docMenuCustomer"), doc.customerName, card(), "muted"));
        for (const DocMenuLine &l : lines) {
            auto *b = new QPushButton(materialIcon(l.icon, l.color ? QColor::fromRgba(*l.color) : palette().color(QPalette::ButtonText)),
                    l.text, card());
            b->setObjectName(QStringLiteral("docMenuLine-") + l.key);
            b->setFlat(true);
            b->setMinimumHeight(44);
            if (l.key == QLatin1String("del"))
                kit::setRole(b, QStringLiteral("errorText"));
            column->addWidget(b);
            connect(b, &QPushButton::clicked, this, [this, key = l.key] {
                // The choice must be set before done(), since menu() reads it when the sheet
                // reports that it has finished. Closing the sheet another way leaves it empty.
                chosen = key;
                done(true);
            });
        }
    }
    QString chosen;
};

} // namespace

// Shows the action sheet, waits for it to close and passes the chosen key to runKey(). Nothing
// happens when the sheet was closed without a choice or the screen is gone.
QCoro::Task<> DocumentsScreen::menu(core::InvoiceDoc doc)
{
    QPointer<DocumentsScreen> self(this);
    QPointer<DocMenuSheet> sheet = new DocMenuSheet(doc, docMenuLines(doc, bool(_model.host().onPullToCart)));
    // The key is copied out while the finished signal runs, because the sheet may no longer exist
    // when the coroutine resumes. Handler and coroutine share the string, so it lasts as long as
    // either needs it. The connection is made before the sheet opens, so no answer can be missed.
    auto chosen = std::make_shared<QString>();
    connect(sheet.data(), &ModalDialog::finished, this, [sheet, chosen](bool) {
        if (sheet)
            *chosen = sheet->chosen;
    });
    sheet->open(this);
    auto answer = dialogResult(QPointer<ModalDialog>(sheet.data()));
    co_await answer;
    if (!self || chosen->isEmpty())
        co_return;
    self->runKey(*chosen, std::move(doc));
}

// The keys are those docMenuLines() puts on its lines; a key without a branch here does nothing.
// `doc` is this call's own copy, so markPaid() changes that copy and refresh() then shows what the
// store holds.
void DocumentsScreen::runKey(const QString &key, core::InvoiceDoc doc)
{
    QPointer<DocumentsScreen> self(this);
    if (key == u"edit") {
        open(doc);
    } else if (key == u"print") {
        base::spawn(printDoc(doc), QStringLiteral("documents: view and print"));
    } else if (key == u"to_invoice" || key == u"to_receipt" || key == u"to_delivery") {
        const core::DocType type = key == u"to_invoice" ? core::DocType::invoice
                : key == u"to_receipt"                   ? core::DocType::receipt
                                                         : core::DocType::delivery;
        // The converted document goes to the editor unsaved, as the duplicate does below.
        open(_model.convert(doc, type));
    } else if (key == u"paid") {
        _model.markPaid(doc);
        refresh();
    } else if (key == u"cart") {
        if (_model.host().onPullToCart)
            _model.host().onPullToCart(doc);
        // The host's callback may have changed the page stack itself. Popping only while this
        // screen is on top keeps another page from being closed in its place.
        if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
            nav->pop();
    } else if (key == u"dup") {
        open(_model.duplicate(doc));
    } else if (key == u"del") {
        base::spawn([](QPointer<DocumentsScreen> s, core::InvoiceDoc d) -> QCoro::Task<> {
            auto ask = s->confirmDelete(std::move(d));
            co_await ask;
        }(self, doc), QStringLiteral("documents: delete"));
    }
}

void DocumentsScreen::open(core::InvoiceDoc doc)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // The document is moved into a shared pointer that the editor works on, so the id has to be
    // read from args and no longer from `doc`.
    DocEditorArgs args{_model.host(), std::make_shared<core::InvoiceDoc>(std::move(doc))};
    const QString id = args.doc->id;
    QPointer<DocumentsScreen> self(this);
    // Runs whatever the editor's result was. The edited document becomes the selected one, so a
    // new one is shown in the preview once it is stored and listed, and its seller block is loaded
    // afresh.
    PageDone<DocEditorResult> done = [self, id](const DocEditorResult &) {
        if (!self)
            return;
        self->_model.select(id);
        self->_model.clearSellerKey();
        self->refresh();
    };
    try {
        nav->push(nav->makePage(pages::documentEditor, args, std::move(done)));
    } catch (const std::exception &e) {
        showErrorDialog(this, QStringLiteral("ເປີດເອກະສານບໍ່ໄດ້"), e);
    }
}

QCoro::Task<> DocumentsScreen::printDoc(core::InvoiceDoc doc)
{
    QPointer<DocumentsScreen> self(this);
    // The host is copied into the coroutine, so the load and the store stay usable if the screen
    // closes during the wait.
    const data::DocHost host = _model.host();
    std::optional<core::CompanySettings> company;
    try {
        auto load = host.loadCompany(doc.type);
        company = co_await load;
    } catch (const std::exception &e) {
        // Without a seller block there is no page to show, so printing ends here with a log line
        // and the document is not touched.
        base::logLine(QStringLiteral("documents: no seller block: %1").arg(QString::fromUtf8(e.what())));
        co_return;
    }
    if (!self)
        co_return;
    auto shared = std::make_shared<core::InvoiceDoc>(std::move(doc));
    auto *page = new DocPreviewScreen(shared, *company, self->_outputs);
    std::shared_ptr<data::DocStore> store = host.store;
    // No receiver object is given, on purpose of lifetime: with the screen as receiver, Qt would
    // drop the connection when the screen goes, and the save with it. The handler keeps the store
    // and the document alive itself and tests the screen just for the redraw.
    connect(page, &QObject::destroyed, [self, store, shared] {
        store->save(*shared); // always: the preview may have moved the signature and stamp
        if (!self)
            return;
        self->_model.clearSellerKey();
        self->refresh();
    });
    if (Navigator *nav = Navigator::of(self))
        nav->push(page);
    else
        delete page;
}

// Returns true once the document has been removed, false when the user declined or no dialog came
// up. The store is fetched before the wait, so a confirmed delete is carried out even if the
// screen has closed by then; only the redraw and the message are left out.
QCoro::Task<bool> DocumentsScreen::confirmDelete(core::InvoiceDoc doc)
{
    QPointer<DocumentsScreen> self(this);
    std::shared_ptr<data::DocStore> store = _model.host().store;
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ລຶບ");
    options.actionIcon = QStringLiteral("delete");
    options.closeLabel = QStringLiteral("ຍົກເລີກ");
    options.color = QColor::fromRgba(0xFFC62828);
    const QString text = (doc.customerName.isEmpty() ? QStringLiteral("ບໍ່ລະບຸລູກຄ້າ") : doc.customerName)
            + QStringLiteral(" · ") + docMoneyText(doc.total(), doc.currency)
            + QStringLiteral("\nລຶບແລ້ວ ຈະຫາຍຈາກທຸກເຄື່ອງຂອງຮ້ານ.");
    QPointer<ModalDialog> dialog = showActionDialog(this, QStringLiteral("delete"), text,
            QStringLiteral("ລຶບ ") + core::docTypeTitle(doc.type) + QLatin1Char(' ') + doc.number + QLatin1Char('?'),
            options);
    if (!dialog)
        co_return false;
    dialog->setObjectName(QStringLiteral("docDeleteDialog"));
    auto answer = dialogResult(dialog);
    const bool yes = co_await answer;
    if (!yes)
        co_return false;
    if (!self) { // the write happens in any case
        store->remove(doc);
        co_return true;
    }
    self->_model.remove(doc);
    self->refresh();
    showMessageBar(self, QStringLiteral("ລຶບ ") + doc.number + QStringLiteral(" ແລ້ວ"), MessageKind::Info, 2000);
    co_return true;
}

QCoro::Task<> DocumentsScreen::newDocument()
{
    QPointer<DocumentsScreen> self(this);
    // The choice comes back through the callback, so the coroutine ends as soon as the sheet is
    // open and does not wait for it.
    auto *sheet = new DocTypeSheet(core::offeredDocTypes(), [self](core::DocType type) {
        if (self)
            self->open(self->_model.blank(type));
    });
    sheet->setHeading(QStringLiteral("ເອກະສານໃໝ່"));
    sheet->open(this);
    co_return;
}

void DocumentsScreen::openSettings()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    auto *page = new DocSettingsScreen(_model.host(), _pickers);
    QPointer<DocumentsScreen> self(this);
    // The settings can change the seller block, so the noted key is cleared and the preview loads
    // it again, even though the selected document is the same.
    connect(page, &DocSettingsScreen::closed, this, [self] {
        if (!self)
            return;
        self->_model.clearSellerKey();
        self->refresh();
    });
    nav->push(page);
}

} // namespace ui::documents

#include "moc_documents_screen.cpp"
