#include "ui/online/online_order_detail.h"

#include "base/async.h"
#include "base/json_reader.h"
#include "core/online/online_order.h"
#include "core/online/online_orders_view.h"
#include "core/online/order_status.h"
#include "core/storefront/storefront_eta.h"
#include "data/images/file_share.h"
#include "data/store/pos_repository.h"
#include "ui/kit/app_colors.h"
#include "ui/kit/buttons.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/style_role.h"
#include "ui/online/online_orders_model.h"
#include "ui/online/online_pill.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QString detailTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM HH:mm"));
}

double detailNumber(const base::Json &map, const char *key)
{
    const base::Json *v = base::jFind(map, key);
    return v ? base::jNumberOf(*v).value_or(0) : 0;
}

std::vector<base::Json> detailMaps(const base::Json &order, const char *key)
{
    std::vector<base::Json> out;
    const base::Json *list = base::jFind(order, key);
    if (list && list->is_array())
        for (const base::Json &e : *list)
            if (e.is_object())
                out.push_back(e);
    return out;
}

QLabel *detailLabel(const QString &text, const QString &role, QWidget *parent, const QString &key = {})
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!role.isEmpty())
        kit::setRole(l, role);
    if (!key.isEmpty())
        l->setObjectName(key);
    return l;
}

void detailSection(QVBoxLayout *column, const QString &title, QWidget *parent)
{
    column->addSpacing(10);
    column->addWidget(detailLabel(title, QStringLiteral("strong"), parent));
}

void detailRow(QVBoxLayout *column, const QString &label, const QString &value, bool bold, QWidget *parent,
               const QString &key = {})
{
    auto *row = new QHBoxLayout;
    row->addWidget(detailLabel(label, QStringLiteral("muted"), parent), 1);
    QLabel *v = detailLabel(value, bold ? QStringLiteral("accentTitle") : QString(), parent, key);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(v);
    column->addLayout(row);
}

} // namespace

OnlineDetailActions onlineDetailActionsOf(const base::Json &order)
{
    const QString status = base::jAnyText(order, "status");
    OnlineDetailActions a;
    auto p = [&](const char *code, const char *text) { a.primary.emplace_back(QString::fromUtf8(code), QString::fromUtf8(text)); };
    auto s = [&](const char *code, const char *text) { a.secondary.emplace_back(QString::fromUtf8(code), QString::fromUtf8(text)); };
    if (status == QLatin1String("new")) {
        p("confirm", "ຢືນຢັນ + ລົງບິນ");
        s("reject", "ປະຕິເສດ");
        if (core::isSuspectOrder(order))
            s("trust", "ບໍ່ສົງໄສ");
    } else if (status == QLatin1String("confirmed")) {
        p("ship", "ສົ່ງເຄື່ອງແລ້ວ");
        s("pack", "ແພັກແລ້ວ");
        s("cancel", "ຍົກເລີກ");
    } else if (status == QLatin1String("packed")) {
        p("ship", "ສົ່ງເຄື່ອງແລ້ວ");
        s("cancel", "ຍົກເລີກ");
    } else if (status == QLatin1String("shipped")) {
        p("complete", "ລູກຄ້າໄດ້ຮັບແລ້ວ");
        s("return", "ເຄື່ອງຕີກັບ");
    } else if (status == QLatin1String("completed")) {
        s("return", "ເຄື່ອງຕີກັບ");
    }
    return a;
}

OnlineOrderDetail::OnlineOrderDetail(OnlineOrdersModel &model, QString id, QWidget *parent)
    : QWidget(parent)
    , _model(model)
    , _id(std::move(id))
{
    setObjectName(QStringLiteral("online-order-detail"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    connect(&_model, &OnlineOrdersModel::changed, this, &OnlineOrderDetail::scheduleRebuild);
    rebuild();
}

bool OnlineOrderDetail::working() const
{
    return _busy || _model.isBusy(_id);
}

void OnlineOrderDetail::act(const QString &action)
{
    QPointer<OnlineOrderDetail> self(this);
    _busy = true;
    scheduleRebuild();
    base::spawn([](QPointer<OnlineOrderDetail> d, OnlineOrdersModel *model, base::Json order,
                        QString action) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            auto t = model->run(std::move(order), std::move(action));
            co_await t;
        } catch (...) {
            failure = std::current_exception();
        }
        if (d) {
            d->_busy = false;
            d->scheduleRebuild();
        }
        if (failure)
            std::rethrow_exception(failure);
    }(self, &_model, _order, action), QStringLiteral("online order action"));
}

void OnlineOrderDetail::scheduleRebuild()
{
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    QMetaObject::invokeMethod(this, &OnlineOrderDetail::rebuild, Qt::QueuedConnection);
}

void OnlineOrderDetail::rebuild()
{
    _rebuildQueued = false;
    const std::optional<base::Json> stored = _model.repository().doc(QStringLiteral("online_orders"), _id);
    // Queued after the first build: no button of the old content is inside its own click.
    delete _content;
    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_content);
    if (!stored) {
        _order = base::Json::object();
        _content->setFixedHeight(200);
        return;
    }
    _order = *stored;
    auto *scroll = new QScrollArea(_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildBody(scroll));
    column->addWidget(scroll, 1);
    const OnlineDetailActions actions = onlineDetailActionsOf(_order);
    if (!actions.primary.empty() || !actions.secondary.empty())
        column->addWidget(buildActionBar(_content));
}

QWidget *OnlineOrderDetail::buildBody(QWidget *parent)
{
    const base::Json &o = _order;
    auto *body = new QWidget(parent);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(4);
    const QString status = base::jAnyText(o, "status");
    const QString shortId = core::shortOrderId(base::jAnyText(o, "id"));
    const base::Json &customer = core::onlineMapOf(o, "customer");
    const base::Json &courier = core::onlineMapOf(o, "courier");
    const base::Json &shipping = core::onlineMapOf(o, "shipping");
    const base::Json &payment = core::onlineMapOf(o, "payment");
    const bool cod = base::jAnyText(payment, "method") == QLatin1String("cod");

    // Header.
    auto *header = new QHBoxLayout;
    header->addWidget(detailLabel(shortId, QStringLiteral("accentTitle"), body, QStringLiteral("detail-no")));
    auto *pill = new OnlinePill(core::onlineStatusLabel(status), core::onlineStatusColor(status), {}, body);
    pill->setObjectName(QStringLiteral("detail-status"));
    header->addWidget(pill);
    header->addStretch(1);
    if (status != QLatin1String("rejected") && status != QLatin1String("cancelled")) {
        auto *print = new QToolButton(body);
        print->setObjectName(QStringLiteral("detail-print"));
        print->setToolTip(QStringLiteral("ພິມໃບຕິດພັດສະດຸ"));
        print->setAutoRaise(true);
        print->setIcon(materialIcon(QStringLiteral("print"), AppColors::textBody()));
        connect(print, &QToolButton::clicked, this, [this] {
            if (onPrint)
                onPrint({_order});
        });
        header->addWidget(print);
    }
    const QString shopUrl = _model.info() ? _model.info()->url : QString();
    const QString track = shopUrl.isEmpty() ? QString() : shopUrl + QStringLiteral("/o/") + base::jAnyText(o, "id");
    if (!track.isEmpty()) {
        auto *share = new QToolButton(body);
        share->setObjectName(QStringLiteral("detail-share"));
        share->setToolTip(QStringLiteral("ສົ່ງລິ້ງຕິດຕາມໃຫ້ລູກຄ້າ"));
        share->setAutoRaise(true);
        share->setIcon(materialIcon(QStringLiteral("share"), AppColors::textBody()));
        const QString text = QStringLiteral("ຕິດຕາມອໍເດີ ") + shortId + QStringLiteral(": ") + track;
        connect(share, &QToolButton::clicked, this, [this, text] { Q_EMIT shareRequested(text); });
        header->addWidget(share);
    }
    column->addLayout(header);

    if (const std::optional<QString> problem = core::posProblem(o)) {
        auto *box = new QFrame(body);
        kit::setRole(box, QStringLiteral("noticeError"));
        auto *row = new QHBoxLayout(box);
        row->addWidget(detailLabel(*problem, QStringLiteral("noticeTextBold"), box), 1);
        auto *fix = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ແກ້ດຽວນີ້"), box);
        fix->setObjectName(QStringLiteral("detail-fix"));
        connect(fix, &QPushButton::clicked, this,
                [this] { base::spawn(_model.fix(_order), QStringLiteral("online order repair")); });
        row->addWidget(fix);
        column->addWidget(box);
    }

    // Recipient.
    detailSection(column, QStringLiteral("ຜູ້ຮັບ"), body);
    column->addWidget(detailLabel(base::jAnyText(customer, "name"), QStringLiteral("strong"), body));
    _phoneRow = new QHBoxLayout;
    _phoneRow->addWidget(detailLabel(base::jAnyText(customer, "phone"), QString(), body, QStringLiteral("detail-phone")), 1);
    column->addLayout(_phoneRow);
    column->addWidget(detailLabel(core::onlineAddressOf(o), QStringLiteral("muted"), body, QStringLiteral("detail-address")));
    _boxes = new QVBoxLayout;
    column->addLayout(_boxes);
    if (const QString note = base::jAnyText(customer, "note"); !note.isEmpty())
        column->addWidget(detailLabel(QStringLiteral("ໝາຍເຫດ: ") + note, QStringLiteral("noticeText"), body));

    // Shipping.
    detailSection(column, QStringLiteral("ຂົນສົ່ງ"), body);
    _courierRow = new QHBoxLayout;
    _courierRow->addWidget(detailLabel(base::jAnyText(courier, "name") + QStringLiteral(" — ") + base::jAnyText(courier, "branch"),
                                   QString(), body, QStringLiteral("detail-courier")),
            1);
    column->addLayout(_courierRow);
    if (const QString tracking = base::jAnyText(o, "tracking"); !tracking.isEmpty())
        column->addWidget(detailLabel(QStringLiteral("ເລກພັດສະດຸ: <b>%1</b>").arg(tracking.toHtmlEscaped()), QString(), body,
                                      QStringLiteral("detail-tracking")));
    const base::Json &eta = core::onlineMapOf(o, "eta");
    if (const base::Json *from = base::jFind(eta, "fromMs"); from && from->is_number()) {
        const qint64 fromMs = base::jTruncated(eta, "fromMs").value_or(0);
        const qint64 toMs = base::jTruncated(eta, "toMs").value_or(fromMs);
        QString text = QStringLiteral("ບອກລູກຄ້າວ່າໄດ້ຮັບ ") + core::etaRangeText(fromMs, toMs);
        QString role = QStringLiteral("success");
        if (const auto alert = core::etaAlert(o, _model.nowMs())) {
            text += *alert == core::EtaAlert::Late ? QStringLiteral(" · ກາຍກຳນົດສົ່ງ") : QStringLiteral(" · ຄວນສົ່ງດ່ວນ");
            role = *alert == core::EtaAlert::Late ? QStringLiteral("dangerText") : QStringLiteral("noticeText");
        }
        column->addWidget(detailLabel(text, role, body, QStringLiteral("detail-eta")));
    }
    if (base::jIsTrue(o, "customerEdited"))
        column->addWidget(detailLabel(QStringLiteral("✏️ ລູກຄ້າແກ້ໄຂຂໍ້ມູນຈັດສົ່ງເອງ — ກວດຄືນກ່ອນແພັກເຄື່ອງ"),
                QStringLiteral("noticeText"), body));
    if (status == QLatin1String("new") || status == QLatin1String("confirmed") || status == QLatin1String("packed")) {
        auto *edit = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ແກ້ຂໍ້ມູນຈັດສົ່ງ (ຜູ້ຮັບ · ຂົນສົ່ງ)"), body);
        edit->setObjectName(QStringLiteral("order-edit"));
        edit->setEnabled(!working());
        connect(edit, &QPushButton::clicked, this, [this] { Q_EMIT editRequested(_order); });
        column->addWidget(edit);
    }

    // Edit history, newest first.
    std::vector<base::Json> edits = detailMaps(o, "edits");
    if (!edits.empty()) {
        detailSection(column, QStringLiteral("ປະຫວັດການແກ້ໄຂ"), body);
        for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
            QStringList changes;
            if (const base::Json *c = base::jFind(*it, "changes"); c && c->is_array())
                for (const base::Json &t : *c)
                    changes << base::jTextOf(t);
            column->addWidget(detailLabel(base::jAnyText(*it, "by") + QStringLiteral(" · ")
                                                  + detailTime(base::jTruncated(*it, "ms").value_or(0)) + QLatin1Char('\n')
                                                  + changes.join(QLatin1Char('\n')),
                    QStringLiteral("muted"), body, QStringLiteral("detail-edit")));
        }
    }

    // Items.
    detailSection(column, QStringLiteral("ລາຍການ"), body);
    for (const base::Json &line : detailMaps(o, "items")) {
        QString name = base::jAnyText(line, "name");
        if (const base::Json *v = base::jFind(line, "variant"); v && v->is_object())
            name += QStringLiteral(" (") + base::jAnyText(*v, "label") + QLatin1Char(')');
        detailRow(column, name + QStringLiteral(" × ") + base::jAnyText(line, "qty"),
                core::onlineMoney(detailNumber(line, "lineTotal")), false, body, QStringLiteral("detail-item"));
    }
    if (const base::Json *coupon = base::jFind(o, "coupon"); coupon && coupon->is_object())
        detailRow(column, QStringLiteral("ໂຄ້ດ ") + base::jAnyText(*coupon, "code"),
                QStringLiteral("−") + core::onlineMoney(detailNumber(*coupon, "discount")), false, body);
    if (const base::Json *manual = base::jFind(o, "manualDiscount");
            manual && manual->is_object() && detailNumber(*manual, "amount") > 0) {
        QString label = QStringLiteral("ສ່ວນຫຼຸດຈາກຮ້ານ");
        for (const char *k : {"note", "by"})
            if (const QString t = base::jAnyText(*manual, k); !t.trimmed().isEmpty())
                label += QLatin1Char('\n') + t;
        detailRow(column, label, QStringLiteral("−") + core::onlineMoney(detailNumber(*manual, "amount")), false, body);
    }
    const QString mode = base::jAnyText(shipping, "mode");
    detailRow(column, QStringLiteral("ຄ່າສົ່ງ"),
            mode == QLatin1String("flat")   ? core::onlineMoney(detailNumber(shipping, "fee"))
            : mode == QLatin1String("free") ? QStringLiteral("ສົ່ງຟຣີ (ຮ້ານອອກ)")
                                            : QStringLiteral("ຈ່າຍປາຍທາງ"),
            false, body);
    const double total = detailNumber(o, "total");
    detailRow(column, QStringLiteral("ລວມ"), core::onlineMoney(total), true, body, QStringLiteral("detail-total"));

    // Payment.
    detailSection(column, QStringLiteral("ການຊຳລະ"), body);
    column->addWidget(detailLabel(cod                                   ? QStringLiteral("ເກັບເງິນປາຍທາງ (COD)")
                                  : base::jIsTrue(payment, "unpaid") ? QStringLiteral("ໂອນ — ລໍຖ້າລູກຄ້າໂອນ (ຍັງບໍ່ມີສະລິບ)")
                                                                     : QStringLiteral("ໂອນຜ່ານ QR"),
            QString(), body, QStringLiteral("detail-payment")));
    if (base::jIsTrue(o, "assisted"))
        column->addWidget(detailLabel(QStringLiteral("🧑💼 ຮ້ານສ້າງໃຫ້ລູກຄ້າ · ") + base::jAnyText(o, "assistedBy"),
                QStringLiteral("accent"), body));
    if (const qint64 deposit = core::depositOf(o); deposit > 0) {
        detailRow(column, QStringLiteral("ມັດຈຳ (ໂອນແລ້ວ · ກວດສະລິບ)"), core::onlineMoney(double(deposit)), false, body,
                QStringLiteral("detail-deposit"));
        detailRow(column, QStringLiteral("ຂົນສົ່ງເກັບປາຍທາງ"), core::onlineMoney(total - double(deposit)), true, body,
                QStringLiteral("detail-collect"));
    }
    if (const QString dup = base::jAnyText(o, "dupSlipOf"); !dup.isEmpty()) {
        auto *box = new QFrame(body);
        kit::setRole(box, QStringLiteral("noticeError"));
        auto *row = new QHBoxLayout(box);
        row->addWidget(detailLabel(QStringLiteral("ສະລິບນີ້ເຄີຍໃຊ້ກັບອໍເດີ ") + core::shortOrderId(dup)
                                           + QStringLiteral(" ແລ້ວ — ກວດເງິນເຂົ້າບັນຊີກ່ອນຢືນຢັນ"),
                QStringLiteral("noticeTextBold"), box, QStringLiteral("detail-dup-slip")));
        column->addWidget(box);
    }
    _slipBox = new QVBoxLayout;
    column->addLayout(_slipBox);

    // Status history.
    detailSection(column, QStringLiteral("ປະຫວັດ"), body);
    for (const base::Json &h : detailMaps(o, "history"))
        column->addWidget(detailLabel(detailTime(base::jTruncated(h, "ms").value_or(0)) + QStringLiteral("  ")
                                              + core::onlineStatusLabel(base::jAnyText(h, "status")) + QStringLiteral(" · ")
                                              + base::jAnyText(h, "by"),
                QStringLiteral("muted"), body, QStringLiteral("detail-history")));
    if (const QString reason = base::jAnyText(o, "reason"); !reason.isEmpty())
        column->addWidget(detailLabel(QStringLiteral("ເຫດຜົນ: ") + reason, QStringLiteral("muted"), body));
    column->addStretch(1);
    return body;
}

QWidget *OnlineOrderDetail::buildActionBar(QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("detail-actions"));
    auto *row = new QHBoxLayout(bar);
    const OnlineDetailActions actions = onlineDetailActionsOf(_order);
    const bool busy = working();
    for (const auto &[code, text] : actions.secondary) {
        const bool red = code == QLatin1String("reject") || code == QLatin1String("cancel") || code == QLatin1String("return");
        auto *b = kit::makeButton(kit::ButtonKind::Secondary, text, bar);
        b->setObjectName(QStringLiteral("detail-action-") + code);
        if (red)
            kit::setRole(b, QStringLiteral("dangerText"));
        b->setMinimumHeight(48);
        b->setEnabled(!busy);
        connect(b, &QPushButton::clicked, this, [this, c = code] { act(c); });
        row->addWidget(b, 1);
    }
    for (const auto &[code, text] : actions.primary) {
        auto *b = kit::makeButton(kit::ButtonKind::Primary, text, bar);
        b->setObjectName(QStringLiteral("detail-action-") + code);
        b->setMinimumHeight(48);
        b->setEnabled(!busy);
        connect(b, &QPushButton::clicked, this, [this, c = code] { act(c); });
        row->addWidget(b, 2);
    }
    return bar;
}

} // namespace ui
