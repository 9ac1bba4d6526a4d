/*
 * Draws the steps of an assisted order as one page that is thrown away and built again from
 * OnlineAssistModel. A click or typed text is written to the model; its changed signal, or a
 * direct scheduleRebuild(), queues one rebuild(), which picks the builder for the current step and
 * remakes the bottom bar. Typing in the recipient and payment fields goes past that cycle and
 * updates single widgets in place, because a rebuild would take the focus. Handlers inside the
 * page must queue the redraw and not call rebuild() themselves, as it deletes the widgets they run
 * in.
 */
#include "ui/online/online_assist_screen.h"

#include "base/async.h"
#include "base/json_reader.h"
#include "base/money.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "core/online/chat_address_parser.h"
#include "core/online/online_orders_view.h"
#include "core/print/transport/system_printing.h"
#include "data/images/custom_image.h"
#include "data/images/file_share.h"
#include "data/images/image_pick.h"
#include "data/images/image_picker.h"
#include "ui/images/cached_net_image.h"
#include "ui/images/desktop_share_ui.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/kit/theme/courier_logo.h"
#include "ui/online/online_pill.h"
#include "ui/online/online_assist_model.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace ui {

namespace {

// Names one order. The constructor asks for one, and the finished view asks for a new one before a
// further order starts.
QString assistNewRequestId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// No value means no known limit: the callers then leave the plus button on.
std::optional<qint64> assistLeftOf(const base::Json &map)
{
    return base::jTruncated(map, "left");
}

// The box icon in orange on light orange: an item without a web photo, or one that failed.
QLabel *assistNoImage(QWidget *parent)
{
    auto *box = new QLabel(parent);
    box->setObjectName(QStringLiteral("assist-noimg"));
    kit::setRole(box, QStringLiteral("assistNoImage"));
    box->setFixedSize(46, 46);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(materialIcon(QStringLiteral("inventory_2"), AppColors::brandOrange()).pixmap(24, 24));
    return box;
}

// The item's 46 × 46 thumbnail: its first image when that is a web address, cropped to fill.
QWidget *assistThumb(const base::Json &item, data::NetImageCache *images, QWidget *parent)
{
    QString first;
    if (const base::Json *list = base::jFind(item, "images"); list && list->is_array() && !list->empty()
            && (*list)[0].is_string())
        first = QString::fromStdString((*list)[0].get<std::string>());
    // A missing list, an empty one or a first entry that isn't text leaves the address empty, so
    // it fails this test and gets the icon, as does a screen without an image cache. The prefix
    // covers https as well.
    if (!images || !first.startsWith(QLatin1String("http")))
        return assistNoImage(parent);
    auto *view = new CachedNetImage(images, QString(), parent);
    view->setObjectName(QStringLiteral("assist-thumb"));
    view->setFixedSize(46, 46);
    view->setBoxSize(46, 46);
    view->setFit(data::ImageFit::Cover);
    view->setErrorBuilder([](QWidget *holder, const QString &) { return assistNoImage(holder); });
    view->setUrl(first);
    return view;
}

// Used for items and for their variants. Only an explicit boolean false means sold out, the same
// rule by which the model sorts its list.
bool assistInStock(const base::Json &map)
{
    const base::Json *s = base::jFind(map, "inStock");
    return !(s && s->is_boolean() && !s->get<bool>());
}

} // namespace

// _args.api must not be null, as it is dereferenced here. _args has to be declared before _model
// in the class, because members are initialised in declaration order and the model is made from
// the stored _args, not from the moved-from parameter.
OnlineAssistScreen::OnlineAssistScreen(OnlineAssistArgs args, QString currency, QWidget *parent)
    : QWidget(parent)
    , _args(std::move(args))
    , _model(new OnlineAssistModel(
              *_args.api, _args.shopName, std::move(currency), assistNewRequestId(), this))
    , _share(std::make_unique<DesktopShareUi>(this))
{
    setObjectName(QStringLiteral("onlineAssistScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageBar bar = makePageBar(this, QStringLiteral("assistBack"), QStringLiteral("ສ້າງອໍເດີແທນລູກຄ້າ"));
    kit::setRole(bar.bar, QStringLiteral("brandBar"));
    kit::setRole(bar.title, QStringLiteral("onBrandTitle"));
    // Drops whatever makePageBar() connected to the back button. Otherwise one press would run
    // that handler as well as goBack(), which has to step back through the order first.
    QObject::disconnect(bar.back, &QToolButton::clicked, nullptr, nullptr);
    connect(bar.back, &QToolButton::clicked, this, &OnlineAssistScreen::goBack);
    _title = bar.title;
    layout->addWidget(bar.bar);
    _steps = new QWidget(this);
    auto *stepRow = new QHBoxLayout(_steps);
    for (int i = 0; i < 3; ++i) {
        auto *cell = new QLabel(_steps);
        // rebuild() finds the cells again by these names, so both places must use the same
        // pattern.
        cell->setObjectName(QStringLiteral("assist-step-%1").arg(i));
        cell->setAlignment(Qt::AlignCenter);
        stepRow->addWidget(cell, 1);
    }
    layout->addWidget(_steps);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidget(new QWidget);
    layout->addWidget(_scroll, 1);
    _bottom = new QWidget(this);
    new QVBoxLayout(_bottom);
    layout->addWidget(_bottom);
    // Connected before load() is called, so that signals sent from its start on are received.
    connect(_model, &OnlineAssistModel::changed, this, &OnlineAssistScreen::scheduleRebuild);
    connect(_model, &OnlineAssistModel::notice, this, &OnlineAssistScreen::notify);
    base::spawn(_model->load(), QStringLiteral("assisted order catalogue"));
    // Called directly because changed only queues a redraw; this way the page has its content as
    // soon as the constructor ends.
    rebuild();
}

// Takes a plain number as an amount in the shop's currency, then formats it through the overload
// below.
QString OnlineAssistScreen::money(double v) const
{
    return money(core::shopMoney(v, _model->currency()));
}

// The currency word comes from the amount itself, so the figure and its unit can't disagree.
QString OnlineAssistScreen::money(const base::Money &v) const
{
    return v.format() + QLatin1Char(' ') + core::ccyWord(v.currency());
}

// The variant sheet's handlers use this screen and its model through a captured this, so a sheet
// still open is closed before they go.
OnlineAssistScreen::~OnlineAssistScreen()
{
    if (_variants)
        _variants->done(false);
}

void OnlineAssistScreen::notify(const QString &text, int durationMs)
{
    // Kept even when the screen is not mounted and no bar can be shown.
    _lastNotice = text;
    if (isMounted(this))
        showMessageBar(this, text, MessageKind::Info, durationMs > 0 ? durationMs : MessageBarHost::defaultDurationMs);
}

void OnlineAssistScreen::goBack()
{
    // The model steps back within the order while it can. At the first step and in the finished
    // view it declines, and the page itself closes.
    if (_model->back())
        return;
    // Pops only when this screen is on top, so a back press can't close a page lying above it.
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

void OnlineAssistScreen::scheduleRebuild()
{
    // Several changes within one pass of the event loop end in a single redraw. It is queued
    // because the request often comes from a button inside the page, which must survive until its
    // click handler has returned.
    if (_queued)
        return;
    _queued = true;
    QMetaObject::invokeMethod(this, &OnlineAssistScreen::rebuild, Qt::QueuedConnection);
}

// Builds the minus, quantity and plus row for an item, or for one of its variants; variant is -1
// for an item without variants. The handlers only tell the model, and the new quantity appears
// when the caller's rows are built again. They hold the item by value, since the reference passed
// in may belong to a list that is gone by the time of the click.
QWidget *OnlineAssistScreen::stepper(const QString &key, qint64 qty, const base::Json &item, int variant, bool plusOn,
                                     QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(key);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // At zero only the plus button is made, so the minus button can't ask for a quantity below
    // zero.
    if (qty > 0) {
        auto *minus = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("−"), box);
        minus->setObjectName(key + QStringLiteral("-minus"));
        connect(minus, &QPushButton::clicked, this, [this, item, variant] { _model->changeQty(item, variant, -1); });
        row->addWidget(minus);
        auto *n = onlineTextLabel(QString::number(qty), QStringLiteral("strong"), box, key + QStringLiteral("-qty"));
        row->addWidget(n);
    }
    auto *plus = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("+"), box);
    plus->setObjectName(key + QStringLiteral("-plus"));
    plus->setEnabled(plusOn);
    connect(plus, &QPushButton::clicked, this, [this, item, variant] { _model->changeQty(item, variant, 1); });
    row->addWidget(plus);
    return box;
}

QWidget *OnlineAssistScreen::buildProducts(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    // Tested before the catalogue, so a failed reload shows its error and the retry button even
    // when an earlier catalogue is still held.
    if (_model->loadError()) {
        column->addWidget(onlineTextLabel(*_model->loadError(), QStringLiteral("dangerText"), box, QStringLiteral("assist-load-error")));
        auto *retry = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ລອງໃໝ່"), box);
        retry->setObjectName(QStringLiteral("assist-retry"));
        connect(retry, &QPushButton::clicked, this, [this] { base::spawn(_model->load(), QStringLiteral("assisted order catalogue")); });
        column->addWidget(retry);
        column->addStretch(1);
        return box;
    }
    if (!_model->catalogue()) {
        column->addWidget(makeLoadingPane(box, QStringLiteral("assist-loading")));
        return box;
    }
    auto *search = new QLineEdit(box);
    search->setObjectName(QStringLiteral("assist-search"));
    search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາສິນຄ້າ…"));
    // Puts back the search after a rebuild. The handler is connected further down, so this does
    // not count as typing.
    search->setText(_model->search());
    kit::nameInput(search, QStringLiteral("ຄົ້ນຫາສິນຄ້າ"));
    column->addWidget(search);
    auto *list = new QWidget(box);
    list->setObjectName(QStringLiteral("assist-products"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    // Replaces the rows under the search field, reading the current search and quantities from the
    // model. The old rows can be deleted at once because fill is called from this function or from
    // the search field, which is outside the list.
    auto fill = [this, list, rows] {
        while (QLayoutItem *it = rows->takeAt(0)) {
            delete it->widget();
            delete it;
        }
        const std::vector<base::Json> shown = _model->shownItems();
        // Tells a shop without products apart from a search that matched none.
        if (shown.empty()) {
            rows->addWidget(onlineTextLabel(_model->items().empty() ? QStringLiteral("ໜ້າຮ້ານຍັງບໍ່ມີສິນຄ້າວາງຂາຍ") : QStringLiteral("ບໍ່ພົບສິນຄ້າ"),
                    QStringLiteral("muted"), list, QStringLiteral("assist-empty")));
            return;
        }
        for (const base::Json &item : shown) {
            const QString id = base::jAnyText(item, "id");
            const qint64 q = _model->qtyOf(id);
            const bool inStock = assistInStock(item);
            const base::Json *variants = base::jFind(item, "variants");
            const int nVariants = variants && variants->is_array() ? int(variants->size()) : 0;
            auto *row = new kit::Card(list, q > 0 ? kit::Card::Look::Tint : kit::Card::Look::Outlined);
            row->setObjectName(QStringLiteral("assist-row-") + id);
            row->setEnabled(inStock);
            auto *line = new QHBoxLayout;
            row->body()->addLayout(line);
            line->addWidget(assistThumb(item, _args.images, row), 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->addWidget(onlineTextLabel(base::jAnyText(item, "name"), QStringLiteral("strong"), row));
            // A price that is missing or can't be read as a number is shown as 0.
            texts->addWidget(onlineTextLabel(
                    money(base::jNumberOf(item.value("price", base::Json(0))).value_or(0)),
                    QStringLiteral("accent"), row));
            // The first case that fits wins: sold out, then the number of variants, then the stock
            // left. An item with 3 variants and 2 pieces chosen reads "3 ແບບ · ເລືອກແລ້ວ 2"; one
            // without variants and 5 left reads "ເຫຼືອ 5". With no known stock the line stays
            // empty.
            QString status;
            if (!inStock)
                status = QStringLiteral("ໝົດ");
            else if (nVariants > 0)
                status = QStringLiteral("%1 ແບບ").arg(nVariants) + (q > 0 ? QStringLiteral(" · ເລືອກແລ້ວ %1").arg(q) : QString());
            else if (const auto left = assistLeftOf(item))
                status = QStringLiteral("ເຫຼືອ %1").arg(*left);
            texts->addWidget(onlineTextLabel(status, inStock ? QStringLiteral("muted") : QStringLiteral("dangerText"), row,
                    QStringLiteral("assist-status-") + id));
            line->addLayout(texts, 1);
            // Variants are chosen in their own sheet, because each has its own quantity and stock.
            // A sold-out item gets neither the sheet button nor a stepper.
            if (inStock && nVariants > 0) {
                auto *pick = kit::makeButton(kit::ButtonKind::Secondary,
                        q == 0 ? QStringLiteral("ເລືອກແບບ") : QStringLiteral("ແກ້ແບບ (%1)").arg(q), row);
                pick->setObjectName(QStringLiteral("assist-variants-") + id);
                connect(pick, &QPushButton::clicked, this, [this, item] { openVariants(item); });
                line->addWidget(pick);
            } else if (inStock) {
                const auto left = assistLeftOf(item);
                // With 3 left the plus button works at a quantity of 2 and is off at 3.
                line->addWidget(stepper(QStringLiteral("assist-p-") + id, q, item, -1, !left || q < *left, row));
            }
            rows->addWidget(row);
        }
    };
    // The list is the connection's context, so the handler ends with it when the page is replaced.
    // The search must be stored before fill() runs, since shownItems() reads it from the model.
    connect(search, &QLineEdit::textChanged, list, [this, fill](const QString &t) {
        _model->setSearch(t);
        fill();
    });
    fill();
    column->addWidget(list);
    column->addStretch(1);
    return box;
}

// Opens a bottom sheet with a stepper for each variant. Quantities go to the model at the click,
// so closing the sheet in any way keeps them; there is nothing to confirm or undo.
void OnlineAssistScreen::openVariants(const base::Json &item)
{
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("assist-variant-sheet"));
    kit::setRole(sheet->card(), QStringLiteral("sheetCard"));
    auto *column = new QVBoxLayout(sheet->card());
    column->addWidget(onlineTextLabel(base::jAnyText(item, "name") + QStringLiteral(" — ເລືອກແບບ"), QStringLiteral("dialogTitle"), sheet->card()));
    auto *rows = new QWidget(sheet->card());
    auto *rowsLayout = new QVBoxLayout(rows);
    column->addWidget(rows);
    const QString id = base::jAnyText(item, "id");
    // Held through a shared pointer so that the buttons made inside the function can call it again
    // after a click.
    auto fill = std::make_shared<std::function<void()>>();
    *fill = [this, rows, rowsLayout, item, id, fill] {
        while (QLayoutItem *it = rowsLayout->takeAt(0)) {
            if (QWidget *w = it->widget())
                w->deleteLater();
            delete it;
        }
        const base::Json *variants = base::jFind(item, "variants");
        if (!variants || !variants->is_array())
            return;
        // The index i is what the order line stores as its variant and what buildPayment() uses to
        // look up the label. Entries that are not objects are therefore skipped without
        // renumbering the ones after them.
        for (int i = 0; i < int(variants->size()); ++i) {
            const base::Json &v = (*variants)[std::size_t(i)];
            if (!v.is_object())
                continue;
            auto *row = new QWidget(rows);
            auto *line = new QHBoxLayout(row);
            auto *texts = new QVBoxLayout;
            texts->addWidget(onlineTextLabel(base::jAnyText(v, "label"), QStringLiteral("strong"), row));
            const bool in = assistInStock(v);
            const auto left = assistLeftOf(v);
            // An available variant shows its price and stock, with "-" when the stock is not
            // known; a sold-out one shows only that.
            texts->addWidget(onlineTextLabel(in
                            ? money(base::jNumberOf(v.value("price", base::Json(0))).value_or(0))
                                    + QStringLiteral(" · ເຫຼືອ ")
                                    + (left ? QString::number(*left) : QStringLiteral("-"))
                            : QStringLiteral("ໝົດ"),
                    QStringLiteral("muted"), row));
            line->addLayout(texts, 1);
            row->setEnabled(in);
            if (in) {
                // This variant's own quantity, not the item's total, is compared with the stock
                // left for the variant.
                const qint64 q = _model->lineQty(id, i);
                QWidget *s = stepper(QStringLiteral("assist-v-%1-%2").arg(id).arg(i), q, item, i, !left || q < *left, row);
                // The stepper's own handler was connected first, so the model has the new quantity
                // before this one runs. The refill is queued because it removes the row that holds
                // the clicked button.
                for (auto *b : s->findChildren<QPushButton *>())
                    connect(b, &QPushButton::clicked, rows, [fill] { QMetaObject::invokeMethod(QCoreApplication::instance(), [fill] { (*fill)(); }, Qt::QueuedConnection); });
                line->addWidget(s);
            }
            rowsLayout->addWidget(row);
        }
    };
    (*fill)();
    auto *done = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ແລ້ວ"), sheet->card());
    done->setObjectName(QStringLiteral("assist-variants-done"));
    connect(done, &QPushButton::clicked, sheet, [sheet] { sheet->done(true); });
    column->addWidget(done);
    // The page behind shows the item's chosen quantity, so it is drawn again once the sheet has
    // closed.
    connect(sheet, &ModalDialog::finished, this, [this] { scheduleRebuild(); });
    // Remembered so that the destructor can close the sheet.
    _variants = sheet;
    sheet->open(this);
}

// Builds the recipient step around _model->customer: the fields write straight into its members
// and adjust their own marks, while the province, the courier and a parse go through a full
// rebuild.
QWidget *OnlineAssistScreen::buildCustomer(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    auto *pastePanel = new kit::Card(box, kit::Card::Look::Tint);
    auto *head = new QHBoxLayout;
    head->addWidget(onlineTextLabel(QStringLiteral("📋 ວາງຂໍ້ຄວາມທີ່ລູກຄ້າສົ່ງມາ"), QStringLiteral("strong"), pastePanel), 1);
    auto *pasteButton = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ວາງ"), pastePanel);
    pasteButton->setObjectName(QStringLiteral("assist-paste-btn"));
    head->addWidget(pasteButton);
    pastePanel->body()->addLayout(head);
    auto *paste = new QPlainTextEdit(pastePanel);
    paste->setObjectName(QStringLiteral("assist-paste"));
    paste->setPlaceholderText(QStringLiteral("ເຊັ່ນ: ນາງ ແກ້ວ 020 5555 1234 ບ້ານໂພນສະອາດ ເມືອງໄຊເສດຖາ ນະຄອນຫຼວງ ອານຸສິດ ສາຂາໂພນສະອາດ"));
    paste->setPlainText(_model->paste);
    // Room for five lines and 12 pixels more: a line spacing of 20 gives a limit of 112. Longer
    // text scrolls.
    paste->setMaximumHeight(paste->fontMetrics().lineSpacing() * 5 + 12);
    pastePanel->body()->addWidget(paste);
    auto *parse = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ແຍກລົງຊ່ອງ"), pastePanel);
    parse->setObjectName(QStringLiteral("assist-parse"));
    parse->setEnabled(!_model->paste.trimmed().isEmpty());
    pastePanel->body()->addWidget(parse, 0, Qt::AlignRight);
    // The text is stored at each change, so a rebuild puts it back. Text of spaces alone leaves
    // the parse button off.
    connect(paste, &QPlainTextEdit::textChanged, parse, [this, paste, parse] {
        _model->paste = paste->toPlainText();
        parse->setEnabled(!_model->paste.trimmed().isEmpty());
    });
    connect(parse, &QPushButton::clicked, this, [this] { _model->applyParse(); });
    // Replaces the pasted text with the clipboard and parses it at once; a blank clipboard changes
    // nothing. The text box isn't set here, because applyParse() sends changed and the rebuild
    // fills it from the model.
    connect(pasteButton, &QPushButton::clicked, this, [this] {
        const QString text = QApplication::clipboard()->text();
        if (text.trimmed().isEmpty())
            return;
        _model->paste = text.trimmed();
        _model->applyParse();
    });
    column->addWidget(pastePanel);

    // Shows whether a value came from the parser. A guessed mark wins over a filled one, so a
    // widget never carries both. The province box gets the two states only, as the check needs a
    // line edit.
    auto marks = [this](QWidget *w, const QString &key) {
        const bool guessed = _model->guessed().contains(key);
        const bool filled = _model->filled().contains(key) && !guessed;
        kit::setState(w, "guessed", guessed);
        kit::setState(w, "filled", filled);
        // A filled input ends with a green check.
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // Looked up by name, because marks runs again after edits and must not add a second
            // check.
            QAction *check = edit->findChild<QAction *>(QStringLiteral("assist-filled-check"));
            if (filled && !check) {
                check = edit->addAction(materialIcon(QStringLiteral("check_circle"), AppColors::successGreen()),
                        QLineEdit::TrailingPosition);
                check->setObjectName(QStringLiteral("assist-filled-check"));
            } else if (!filled && check) {
                // Removing the action only takes it off the field; the delete then frees it.
                edit->removeAction(check);
                delete check;
            }
        }
    };
    // Makes a labelled input bound to value. The handler keeps that reference after this function
    // returns, so value must outlive the field. Members of _model->customer do, and again()
    // assigns to the same object, so the reference stays valid.
    auto field = [&](QWidget *panel, QVBoxLayout *into, const QString &key, const QString &label, QString &value, int max) {
        auto *tf = new kit::TextField(label, panel);
        tf->setObjectName(QStringLiteral("assist-") + key);
        tf->edit()->setMaxLength(max);
        tf->setText(value);
        marks(tf->edit(), key);
        // The error line here carries the "check again" hint of a guessed value, so it gets the
        // look of a guess.
        kit::setState(tf->errorLine(), "guessed", true);
        if (_model->guessed().contains(key))
            tf->setError(QStringLiteral("ກວດອີກເທື່ອ"));
        // textEdited fires for typing only. Code that calls setText(), such as the district chips,
        // has to update the model and the marks itself.
        connect(tf->edit(), &QLineEdit::textEdited, tf, [this, tf, key, &value, marks](const QString &t) {
            value = t;
            _model->edited(key);
            marks(tf->edit(), key);
            tf->setError(QString());
        });
        into->addWidget(tf);
        return tf;
    };
    core::AssistCustomer &c = _model->customer;
    auto *who = new kit::Card(box);
    field(who, who->body(), QStringLiteral("name"), QStringLiteral("ຊື່ຜູ້ຮັບ"), c.name, 80);
    kit::TextField *phone = field(who, who->body(), QStringLiteral("phone"), QStringLiteral("ເບີໂທ"), c.phone, 30);
    phone->edit()->setPlaceholderText(QStringLiteral("020 5555 1234"));
    who->body()->addWidget(onlineTextLabel(QStringLiteral("ແຂວງ"), QStringLiteral("inputLabel"), who));
    auto *province = new QComboBox(who);
    province->setObjectName(QStringLiteral("assist-province"));
    // The empty first entry stands for no province chosen.
    province->addItem(QString());
    province->addItems(core::laoProvinces());
    province->setCurrentText(c.province);
    marks(province, QStringLiteral("province"));
    kit::nameInput(province, QStringLiteral("ແຂວງ"));
    // Connected after the current province is set, so filling the box doesn't count as an edit and
    // remove its mark.
    connect(province, &QComboBox::currentTextChanged, this, [this](const QString &p) {
        _model->customer.province = p;
        _model->edited(QStringLiteral("province"));
        // edited() sends no signal, yet both the province's mark and the district chips depend on
        // the new choice.
        scheduleRebuild();
    });
    who->body()->addWidget(province);
    kit::TextField *district = field(who, who->body(), QStringLiteral("district"), QStringLiteral("ເມືອງ"), c.district, 60);
    auto *chips = new QWidget(who);
    chips->setObjectName(QStringLiteral("assist-district-chips"));
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    // Offers districts of the chosen province that contain the typed text. It reads the text from
    // the model, not from the field, so customer.district has to be up to date before it runs.
    auto fillChips = [this, chips, chipRow, district] {
        while (QLayoutItem *it = chipRow->takeAt(0)) {
            // Clicking a chip changes the district field, which runs this function while the
            // chip's handler is still active. deleteLater() keeps the chip alive until that
            // handler has returned. The stretch at the end has no widget, hence the test.
            if (QWidget *w = it->widget())
                w->deleteLater();
            delete it;
        }
        const QString typed = _model->customer.district.trimmed();
        for (const auto &[p, districts] : core::laoDistricts()) {
            // Once the text is exactly one of the districts no chips are offered.
            if (p != _model->customer.province || districts.contains(typed))
                continue;
            int n = 0;
            for (const QString &d : districts) {
                // Only matches raise n, so the first eight get a chip: with ten matches n runs
                // from 0 to 7 for those shown, and the last two are skipped. Empty text matches
                // all, which gives the province's first eight.
                if (!d.contains(typed) || n++ >= 8)
                    continue;
                QPushButton *chip = kit::makeChip(QStringLiteral("assist-district-") + d, d, chips);
                connect(chip, &QPushButton::clicked, this, [this, d, district] {
                    // Comes before setText(), which triggers fillChips(); with the old text in the
                    // model the chips would be chosen for that.
                    _model->customer.district = d;
                    district->setText(d);
                    kit::setState(district->edit(), "guessed", false);
                    district->setError(QString());
                });
                chipRow->addWidget(chip);
            }
        }
        chipRow->addStretch(1);
    };
    fillChips();
    connect(district->edit(), &QLineEdit::textChanged, chips, [fillChips] { fillChips(); });
    who->body()->addWidget(chips);
    field(who, who->body(), QStringLiteral("address"), QStringLiteral("ບ້ານ / ທີ່ຢູ່"), c.address, 300);
    column->addWidget(who);

    auto *ship = new kit::Card(box);
    ship->body()->addWidget(onlineTextLabel(QStringLiteral("ບໍລິສັດຂົນສົ່ງ"), QStringLiteral("muted"), ship));
    auto *courierRow = new QHBoxLayout;
    for (const auto &[code, name] : _model->couriers()) {
        QPushButton *chip = kit::makeChip(QStringLiteral("assist-courier-") + code, name, ship);
        chip->setIcon(QIcon(QPixmap::fromImage(CourierLogo(code, 20).rendered())));
        kit::selectChip(chip, code == c.courier);
        connect(chip, &QPushButton::clicked, this, [this, code = code] {
            // The rebuild moves the selected look to the clicked chip.
            _model->customer.courier = code;
            scheduleRebuild();
        });
        courierRow->addWidget(chip);
    }
    courierRow->addStretch(1);
    ship->body()->addLayout(courierRow);
    field(ship, ship->body(), QStringLiteral("branch"), QStringLiteral("ສາຂາ / ບ່ອນຮັບເຄື່ອງ"), c.branch, 80);
    field(ship, ship->body(), QStringLiteral("note"), QStringLiteral("ໝາຍເຫດ (ຖ້າມີ)"), c.note, 300);
    column->addWidget(ship);
    column->addStretch(1);
    return box;
}

// Builds the payment step. Coupon, method and slip changes rebuild the page, while the fee and the
// manual discount only run update, which rewrites the derived figures and keeps the focus in the
// field.
QWidget *OnlineAssistScreen::buildPayment(QWidget *parent)
{
    // Must run before the fee field is filled and the total drawn. Staff may have gone back and
    // changed the products, and a fee nobody typed has to follow the new subtotal.
    _model->followDefaultFee();
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    const QString minus = QString(QChar(0x2212));
    auto *summary = new kit::Card(box);
    summary->setObjectName(QStringLiteral("assist-summary"));
    for (const core::AssistLine &l : _model->lines()) {
        QString name = base::jAnyText(l.item, "name");
        // A variant of -1 means the item has none. An index outside the list, or a variant without
        // a label, leaves the plain item name.
        if (l.variant >= 0) {
            const base::Json *vs = base::jFind(l.item, "variants");
            const QString label = vs && vs->is_array() && l.variant < int(vs->size())
                    ? base::jAnyText((*vs)[std::size_t(l.variant)], "label") : QString();
            if (!label.isEmpty())
                name += QStringLiteral(" (") + label + QLatin1Char(')');
        }
        auto *row = new QHBoxLayout;
        row->addWidget(onlineTextLabel(name + QStringLiteral(" ×%1").arg(l.qty), QString(), summary), 1);
        // The line's total, not the unit price: 3 pieces at 25000 show 75000.
        row->addWidget(onlineTextLabel(l.price(_model->currency()).times(double(l.qty)).format(), QString(), summary));
        summary->body()->addLayout(row);
    }
    auto *fee = new kit::TextField(QStringLiteral("ຄ່າສົ່ງ (") + core::ccyWord(_model->currency())
                    + QStringLiteral(" · 0 = ບໍ່ເກັບ/ຈ່າຍປາຍທາງ)"),
            summary);
    fee->setObjectName(QStringLiteral("assist-shipfee"));
    fee->setText(_model->shipFeeText);
    summary->body()->addWidget(fee);
    // This label and the next two start empty; update fills them at the end of the function.
    auto *couponRow = onlineTextLabel(QString(), QString(), summary, QStringLiteral("assist-coupon-off"));
    summary->body()->addWidget(couponRow);
    auto *manualRow = onlineTextLabel(QString(), QString(), summary, QStringLiteral("assist-manual-off"));
    summary->body()->addWidget(manualRow);
    auto *total = onlineTextLabel(QString(), QStringLiteral("accentTitle"), summary, QStringLiteral("assist-total"));
    summary->body()->addWidget(total);
    column->addWidget(summary);

    auto *discounts = new kit::Card(box);
    discounts->body()->addWidget(onlineTextLabel(QStringLiteral("🎟️ ສ່ວນຫຼຸດ"), QStringLiteral("strong"), discounts));
    auto *couponChips = new QHBoxLayout;
    // A local copy, because the list found below points into it and has to stay valid through the
    // loop.
    const base::Json catalogue = _model->catalogue().value_or(base::Json::object());
    if (const base::Json *list = base::jFind(catalogue, "coupons"); list && list->is_array())
        for (const base::Json &cp : *list) {
            if (!cp.is_object())
                continue;
            const QString code = base::jAnyText(cp, "code");
            QPushButton *chip = kit::makeChip(QStringLiteral("assist-coupon-") + code,
                    buttonText(code + QLatin1Char(' ') + core::couponLabel(cp)), discounts);
            kit::selectChip(chip, code == _model->couponCode);
            connect(chip, &QPushButton::clicked, this, [this, code] {
                // A click on the chosen coupon takes it off again, and a click on another replaces
                // it, so one coupon at most applies.
                _model->couponCode = _model->couponCode == code ? QString() : code;
                scheduleRebuild();
            });
            couponChips->addWidget(chip);
        }
    couponChips->addStretch(1);
    discounts->body()->addLayout(couponChips);
    if (const auto coupon = core::assistCoupon(catalogue, _model->couponCode)) {
        const qint64 min = base::jTruncated(*coupon, "minSpend").value_or(0);
        // With a minimum of 100000 and a subtotal of 80000 the chip stays selected and this line
        // tells how much must be bought. A coupon without a minimum counts as 0.
        if (_model->subtotal().toDouble() < double(min))
            discounts->body()->addWidget(onlineTextLabel(
                    QStringLiteral("ຊື້ຄົບ ") + money(double(min)) + QStringLiteral(" ຈຶ່ງໃຊ້ໂຄ້ດນີ້ໄດ້"),
                    QStringLiteral("dangerText"), discounts, QStringLiteral("assist-coupon-min")));
    }
    auto *manual = new kit::TextField(QStringLiteral("ຫຼຸດໃຫ້ລູກຄ້າ (")
                    + core::ccyWord(_model->currency()) + QStringLiteral(" · ວ່າງ = ບໍ່ຫຼຸດ)"),
            discounts);
    manual->setObjectName(QStringLiteral("assist-discount"));
    manual->edit()->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, manual->edit()));
    manual->setText(_model->manualText);
    discounts->body()->addWidget(manual);
    auto *note = new kit::TextField(QStringLiteral("ເຫດຜົນ (ເຫັນສະເພາະຮ້ານ · ເຊັ່ນ ລູກຄ້າປະຈຳ)"), discounts);
    note->setObjectName(QStringLiteral("assist-discount-note"));
    note->edit()->setMaxLength(100);
    note->setText(_model->manualNote);
    discounts->body()->addWidget(note);
    column->addWidget(discounts);

    auto *pay = new kit::Card(box);
    pay->body()->addWidget(onlineTextLabel(QStringLiteral("ການຈ່າຍເງິນ"), QStringLiteral("strong"), pay));
    auto *methods = new QHBoxLayout;
    // The model sets these same two codes when a pasted message names the way of paying, so they
    // must match for the right chip to be selected.
    for (const auto &[code, text] : {std::pair{QStringLiteral("cod"), QStringLiteral("💵 ເກັບປາຍທາງ (COD)")},
                                     std::pair{QStringLiteral("qr"), QStringLiteral("📲 ໂອນ")}}) {
        QPushButton *chip = kit::makeChip(QStringLiteral("assist-method-") + code, text, pay);
        kit::selectChip(chip, _model->method == code);
        connect(chip, &QPushButton::clicked, this, [this, c = code] {
            _model->method = c;
            scheduleRebuild();
        });
        methods->addWidget(chip);
    }
    methods->addStretch(1);
    pay->body()->addLayout(methods);
    // A slip belongs to a transfer, so the button appears for that method only. It may stay empty,
    // and the text then says the customer pays later.
    if (_model->method == QLatin1String("qr")) {
        auto *slip = kit::makeButton(kit::ButtonKind::Secondary,
                _model->slip.isEmpty() ? QStringLiteral("ແນບສະລິບ (ຖ້າລູກຄ້າໂອນແລ້ວ)") : QStringLiteral("ແນບສະລິບແລ້ວ (ແຕະປ່ຽນ)"), pay);
        slip->setObjectName(QStringLiteral("assist-slip"));
        connect(slip, &QPushButton::clicked, this, &OnlineAssistScreen::pickSlip);
        pay->body()->addWidget(slip);
        pay->body()->addWidget(onlineTextLabel(_model->slip.isEmpty() ? QStringLiteral("ບໍ່ມີສະລິບ = \"ລໍຖ້າໂອນ\" — ລູກຄ້າໂອນທີຫຼັງ")
                                                                : QStringLiteral("ໂອນແລ້ວ"),
                QStringLiteral("muted"), pay));
    }
    column->addWidget(pay);
    auto *error = onlineTextLabel(_model->saveError().value_or(QString()), QStringLiteral("dangerText"), box, QStringLiteral("assist-error"));
    error->setVisible(_model->saveError().has_value());
    column->addWidget(error);
    column->addStretch(1);

    // The figures that follow the typed fee and discount, without a redraw that loses focus.
    auto update = [this, couponRow, manualRow, total, manual, minus] {
        const qint64 off = _model->couponOff();
        couponRow->setVisible(off > 0);
        couponRow->setText(QStringLiteral("ໂຄ້ດ ") + _model->couponCode + QStringLiteral("  ") + minus + base::formatInteger(off));
        const qint64 m = _model->manualOff();
        manualRow->setVisible(m > 0);
        manualRow->setText(QStringLiteral("ສ່ວນຫຼຸດຈາກຮ້ານ  ") + minus + base::formatInteger(m));
        total->setText(QStringLiteral("ຍອດລວມ  ") + money(_model->total()));
        // Only warns while typing; the model's save() applies the same limit and refuses the
        // order.
        manual->setError(m > _model->maxManual()
                        ? QStringLiteral("ຫຼຸດໄດ້ບໍ່ເກີນ ") + money(double(_model->maxManual()))
                        : QString());
    };
    connect(fee->edit(), &QLineEdit::textEdited, box, [this, update](const QString &t) {
        _model->shipFeeText = t;
        // From now on followDefaultFee() leaves the fee alone, even if the products change.
        _model->feeEdited = true;
        update();
    });
    connect(manual->edit(), &QLineEdit::textChanged, box, [this, update, note](const QString &t) {
        _model->manualText = t;
        // A reason is asked for only when there is a discount to explain.
        note->setVisible(_model->manualOff() > 0);
        update();
    });
    connect(note->edit(), &QLineEdit::textChanged, box, [this](const QString &t) { _model->manualNote = t; });
    // The fields were filled before their handlers were connected, so the note's visibility and
    // the figures have to be set once by hand.
    note->setVisible(_model->manualOff() > 0);
    update();
    return box;
}

void OnlineAssistScreen::pickSlip()
{
    if (!_args.picker)
        return;
    // The screen is passed as a parameter and not captured: a coroutine keeps its parameters in
    // its own frame, while captures would go with the temporary lambda at the first suspension. As
    // a QPointer it also turns null if the screen closes during the pick.
    base::spawn([](QPointer<OnlineAssistScreen> s) -> QCoro::Task<> {
        std::unique_ptr<data::ImagePicker> picker = s->_args.picker(s);
        try {
            auto pick = picker->pickImage(data::PickSource::Gallery);
            const std::optional<data::PickedFile> file = co_await pick;
            // A cancelled pick and a closed screen both end here without a message.
            if (!file || !s)
                co_return;
            const data::PickedImage image = data::imageToDataUrl(file->bytes, 900, 280000);
            // An image that gave no data URL, or one longer than 390000, is refused, and the slip
            // attached before stays in place.
            if (!image.dataUrl || image.dataUrl->size() > 390000) {
                s->notify(QStringLiteral("ໃຊ້ຮູບນີ້ບໍ່ໄດ້ — ລອງຮູບອື່ນ"), 4000);
                co_return;
            }
            s->_model->slip = *image.dataUrl;
            s->scheduleRebuild();
        } catch (const std::exception &) {
            // The picker can fail after the screen has closed, so the pointer is tested again
            // before the notice.
            if (s)
                s->notify(QStringLiteral("ເປີດຄັງຮູບບໍ່ໄດ້ — ກວດການອະນຸຍາດເຂົ້າເຖິງຮູບ"), 4000);
        }
    }(QPointer<OnlineAssistScreen>(this)), QStringLiteral("slip pick"));
}

// Shows the saved order with its message and the ways to pass it on. A reply without an order
// object is replaced by an empty one, so the lookups below still have an object to read.
QWidget *OnlineAssistScreen::buildFinished(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    const base::Json reply = _model->result().value_or(base::Json::object());
    const base::Json *orderValue = base::jFind(reply, "order");
    const base::Json order = orderValue && orderValue->is_object() ? *orderValue : base::Json::object();
    const QString message = _model->message();
    auto *check = new QLabel(materialGlyph(QStringLiteral("check_circle")), box);
    check->setFont(materialFont(64));
    kit::setRole(check, QStringLiteral("success"));
    column->addWidget(check, 0, Qt::AlignCenter);
    const base::Json *customer = base::jFind(order, "customer");
    column->addWidget(onlineTextLabel(core::shortOrderId(base::jAnyText(order, "id")) + QStringLiteral(" · ")
                                          + (customer && customer->is_object() ? base::jAnyText(*customer, "name") : QString()),
            QStringLiteral("strong"), box, QStringLiteral("assist-number")));
    column->addWidget(onlineTextLabel(QStringLiteral("ຢູ່ໃນ \"ອໍເດີອອນລາຍ → ໃໝ່\" · ລໍຢືນຢັນ"), QStringLiteral("muted"), box));
    auto *text = onlineTextLabel(message, QString(), box, QStringLiteral("assist-message"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    auto *wa = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ສົ່ງລິ້ງໃຫ້ລູກຄ້າທາງ WhatsApp"), box);
    wa->setObjectName(QStringLiteral("assist-wa"));
    // The order and the message are copied into the handler, so it doesn't depend on the model's
    // result, which again() clears. If no chat link can be made from the order, the click does
    // nothing.
    connect(wa, &QPushButton::clicked, this, [urls = _args.urls, order, message] {
        if (const std::optional<QUrl> url = core::assistChatLink(order, message); url && urls)
            urls->openUrl(*url);
    });
    column->addWidget(wa);
    auto *row = new QHBoxLayout;
    auto *share = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ແຊຣ໌"), box);
    share->setObjectName(QStringLiteral("assist-share"));
    connect(share, &QPushButton::clicked, this, [this, message] {
        // Shared with the coroutine as a parameter, which keeps the object alive until the sharing
        // has finished, well after this handler returns.
        auto fs = std::make_shared<data::FileShare>(_share.get());
        base::spawn([](std::shared_ptr<data::FileShare> f, QString t) -> QCoro::Task<> {
            auto shared = f->shareText(std::move(t));
            co_await shared;
        }(fs, message), QStringLiteral("assisted order share"));
    });
    row->addWidget(share);
    auto *print = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ພິມໃບຕິດ"), box);
    print->setObjectName(QStringLiteral("assist-print"));
    connect(print, &QPushButton::clicked, this, [this, order] {
        if (_args.printLabel)
            _args.printLabel(this, order);
    });
    row->addWidget(print);
    column->addLayout(row);
    auto *again = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ສ້າງອໍເດີອື່ນອີກ"), box);
    again->setObjectName(QStringLiteral("assist-again"));
    connect(again, &QPushButton::clicked, this, [this] {
        // again() comes first, so the page is back at the products with a new request id when the
        // reload starts. The reload fetches the stock figures anew, and the earlier catalogue is
        // shown until it arrives.
        _model->again(assistNewRequestId());
        base::spawn(_model->load(), QStringLiteral("assisted order catalogue"));
    });
    column->addWidget(again);
    column->addStretch(1);
    return box;
}

// Replaces the page and the bottom bar with ones built from the model's present state. It deletes
// the old widgets at once, so apart from the constructor it is reached only through the queued
// call in scheduleRebuild().
void OnlineAssistScreen::rebuild()
{
    // Cleared first, so a change reported while the page is being built queues a further redraw
    // and isn't lost.
    _queued = false;
    const int step = _model->step();
    _title->setText(step == 3 ? QStringLiteral("ສ້າງອໍເດີແລ້ວ") : QStringLiteral("ສ້າງອໍເດີແທນລູກຄ້າ"));
    _steps->setVisible(step < 3);
    const QString names[] = {QStringLiteral("① ສິນຄ້າ"), QStringLiteral("② ລູກຄ້າ"), QStringLiteral("③ ຈ່າຍ/ສົ່ງ")};
    for (int i = 0; i < 3; ++i) {
        auto *cell = _steps->findChild<QLabel *>(QStringLiteral("assist-step-%1").arg(i));
        // At step 1 the first cell has a tick and the success look, the second is accented and the
        // third muted.
        cell->setText(names[i] + (i < step ? QStringLiteral(" ✓") : QString()));
        kit::setRole(cell, i < step ? QStringLiteral("success") : i == step ? QStringLiteral("accent") : QStringLiteral("muted"));
    }
    QWidget *content = nullptr;
    switch (step) {
    case 0: content = buildProducts(nullptr); break;
    case 1: content = buildCustomer(nullptr); break;
    case 2: content = buildPayment(nullptr); break;
    default: content = buildFinished(nullptr); break;
    }
    // The new content is complete before the old is removed. takeWidget() hands the old page over
    // to this function, so it has to be deleted here; the scroll area then owns the new one.
    delete _scroll->takeWidget();
    _scroll->setWidget(content);
    _builtStep = step;

    QLayout *bottom = _bottom->layout();
    // Taking an item out of the layout gives up only the item, so its widget and the item itself
    // are both deleted.
    while (QLayoutItem *it = bottom->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    // The finished view has its own buttons, so the bar is hidden there and stays empty.
    _bottom->setVisible(step < 3);
    if (step == 0) {
        auto *summary = onlineTextLabel(
                QStringLiteral("%1 ຊິ້ນ · %2 ລາຍການ").arg(_model->count()).arg(_model->lines().size())
                        + QStringLiteral("    ") + money(_model->subtotal()),
                QStringLiteral("strong"), _bottom, QStringLiteral("assist-count"));
        bottom->addWidget(summary);
    }
    if (step < 3) {
        const QString label = step == 0 ? QStringLiteral("ຕໍ່ໄປ: ຂໍ້ມູນລູກຄ້າ →")
                : step == 1             ? QStringLiteral("ຕໍ່ໄປ: ການຈ່າຍເງິນ →")
                : _model->saving()      ? QStringLiteral("ກຳລັງບັນທຶກ…")
                                        : QStringLiteral("ບັນທຶກອໍເດີ");
        auto *next = kit::makeButton(kit::ButtonKind::Primary, label, _bottom);
        next->setObjectName(QStringLiteral("assist-next"));
        // The first step needs at least one line. The second is always on, because next() checks
        // the recipient and tells staff what is wrong. At the third the button is off while a save
        // is out, which shows at once since save() sends changed before its request.
        next->setEnabled(step == 0 ? !_model->lines().empty() : step == 1 ? true : !_model->saving());
        connect(next, &QPushButton::clicked, this, [this] { base::spawn(_model->next(), QStringLiteral("assisted order step")); });
        bottom->addWidget(next);
    }
}

} // namespace ui

#include "moc_online_assist_screen.cpp"
