#include "ui/tickets/tickets_screen.h"

#include "base/async.h"
#include "core/money/shop_currency.h"
#include "core/tables/service_line.h"
#include "core/tables/time_rate.h"
#include "ui/kit/app_colors.h"
#include "ui/kit/buttons.h"
#include "ui/kit/chips.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/page_bar.h"
#include "ui/kit/style_role.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

QLabel *ticketLabel(const QString &text, const char *name, QWidget *parent, const char *role = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    if (role)
        kit::setRole(l, QString::fromLatin1(role));
    return l;
}

QString ticketTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm"));
}

struct VerdictLook
{
    const char *tone; // "ok", "collect" or "refused": the card's colour
    const char *icon;
    QString title;
};

VerdictLook verdictLook(const TicketsModel::ScanView &v)
{
    using V = core::ScanVerdict;
    const bool parking = v.ticket && v.ticket->kind == core::TicketKind::Parking;
    switch (v.verdict) {
    case V::Ok:
        return {"ok", "check_circle", v.paid || parking ? QStringLiteral("ລົດອອກໄດ້") : QStringLiteral("ຜ່ານ")};
    case V::Collect:
        return {"collect", "payments", QStringLiteral("ເກັບຄ່າຈອດ")};
    case V::Used:
        return {"refused", "do_not_disturb_on", QStringLiteral("ໃຊ້ແລ້ວ")};
    case V::Voided:
        return {"refused", "do_not_disturb_on", QStringLiteral("ປີ້ຖືກຍົກເລີກ")};
    case V::Unknown:
        return {"refused", "help_outline", QStringLiteral("ບໍ່ພົບປີ້")};
    case V::OtherShop:
        return {"refused", "storefront", QStringLiteral("ປີ້ຂອງຮ້ານອື່ນ")};
    case V::Invalid:
        break;
    }
    return {"refused", "qr_code", QStringLiteral("ບໍ່ແມ່ນປີ້")};
}

} // namespace

TicketsScreen::TicketsScreen(TicketsModel::Setup setup, bool isAdmin, QWidget *parent)
    : QWidget(parent)
    , _model(new TicketsModel(std::move(setup), this))
{
    Q_UNUSED(isAdmin) // the ticket types editor is not part of the program yet
    setObjectName(QStringLiteral("ticketsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const PageBar bar = makePageBar(this, QStringLiteral("ticketsBack"), _model->title());
    _title = bar.title;
    layout->addWidget(bar.bar);

    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("ticketsTabs"));
    auto *sell = new QWidget(_tabs);
    auto *scan = new QWidget(_tabs);
    auto *list = new QWidget(_tabs);
    _tabs->addTab(sell, QStringLiteral("ຂາຍ / ເຂົ້າ"));
    _tabs->addTab(scan, QStringLiteral("ສະແກນ"));
    _tabs->addTab(list, QStringLiteral("ລາຍການ"));
    layout->addWidget(_tabs, 1);

    auto *col = new QVBoxLayout(scan);
    auto *top = new QHBoxLayout;
    _gate = kit::makeButton(kit::ButtonKind::Secondary, QString(), scan);
    _gate->setObjectName(QStringLiteral("ticketGate"));
    _gate->setIcon(materialIcon(QStringLiteral("door_front"), AppColors::textStrong()));
    connect(_gate, &QPushButton::clicked, this, &TicketsScreen::setGate);
    _dayCount = ticketLabel(QString(), "ticketDayCount", scan, "muted");
    top->addWidget(_gate);
    top->addStretch();
    top->addWidget(_dayCount);
    col->addLayout(top);
    _resultLayout = new QVBoxLayout;
    col->addLayout(_resultLayout);

    _input = new QWidget(scan);
    auto *inputCol = new QVBoxLayout(_input);
    inputCol->addWidget(ticketLabel(
            QStringLiteral("ເຄື່ອງນີ້ບໍ່ມີກ້ອງສະແກນ — ໃຊ້ເຄື່ອງຍິງບາໂຄດ (ຍິງໃສ່ຊ່ອງລຸ່ມ) ຫຼື ພິມລະຫັດທ້າຍປີ້"),
            "ticketNoCamera", _input, "muted"));
    inputCol->addWidget(ticketLabel(QStringLiteral("ລະຫັດປີ້ / ເຄື່ອງຍິງ"), "ticketCodeLabel", _input, "inputLabel"));
    auto *field = new QHBoxLayout;
    _code = new QLineEdit(_input);
    _code->setObjectName(QStringLiteral("ticketCode"));
    _code->setPlaceholderText(QStringLiteral("ເຊັ່ນ 7K3M-9QX2-PA"));
    _code->addAction(materialIcon(QStringLiteral("keyboard"), AppColors::textMuted()), QLineEdit::LeadingPosition);
    _go = kit::makeButton(kit::ButtonKind::Primary, QString(), _input);
    _go->setObjectName(QStringLiteral("ticketCodeGo"));
    _go->setIcon(materialIcon(QStringLiteral("arrow_forward"), AppColors::surface()));
    const auto submit = [this] {
        const QString text = _code->text();
        _code->clear();
        base::spawn(_model->onCode(text), QStringLiteral("tickets: scan"));
    };
    connect(_code, &QLineEdit::returnPressed, this, submit);
    connect(_go, &QPushButton::clicked, this, submit);
    field->addWidget(_code, 1);
    field->addWidget(_go);
    inputCol->addLayout(field);
    col->addWidget(_input);
    col->addStretch();

    connect(_model, &TicketsModel::changed, this, &TicketsScreen::rebuild);
    connect(_model, &TicketsModel::scanEnded, this, [this] {
        if (_code->isVisible())
            _code->setFocus();
    });
    rebuild();
    _tabs->setCurrentIndex(0);
}

void TicketsScreen::setGate()
{
    auto *dialog = new ModalDialog;
    dialog->setObjectName(QStringLiteral("ticketGateDialog"));
    auto *col = new QVBoxLayout(dialog->card());
    col->addWidget(ticketLabel(QStringLiteral("ຊື່ປະຕູ / ເຄື່ອງນີ້"), "ticketGateTitle", dialog->card(), "dialogTitle"));
    auto *edit = new QLineEdit(_model->gate(), dialog->card());
    edit->setObjectName(QStringLiteral("ticketGateName"));
    edit->setPlaceholderText(QStringLiteral("ເຊັ່ນ ປະຕູ 1 · ທາງອອກ"));
    edit->setMaxLength(TicketsModel::kGateMaxChars);
    col->addWidget(edit);
    auto *row = new QHBoxLayout;
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    cancel->setObjectName(QStringLiteral("ticketGateCancel"));
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), dialog->card());
    save->setObjectName(QStringLiteral("ticketGateSave"));
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    connect(save, &QPushButton::clicked, dialog, [this, dialog, edit] {
        _model->setGate(edit->text());
        dialog->done(true);
    });
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(save);
    col->addLayout(row);
    dialog->setInitialFocus(edit);
    dialog->setDefaultButton(save);
    dialog->open(this);
}

void TicketsScreen::rebuild()
{
    _title->setText(_model->title());
    _gate->setText(_model->gate().isEmpty() ? QStringLiteral("ຕັ້ງຊື່ປະຕູ") : _model->gate());
    // The day's figures: tickets sold today and those used today, voided ones left out.
    const QDate today = QDateTime::fromMSecsSinceEpoch(_model->nowMs()).date();
    int sold = 0, used = 0;
    for (const core::Ticket &t : _model->tickets()) {
        if (t.status == u"void")
            continue;
        if (QDateTime::fromMSecsSinceEpoch(t.issuedMs).date() == today)
            ++sold;
        if (t.status == u"used" && t.usedMs > 0 && QDateTime::fromMSecsSinceEpoch(t.usedMs).date() == today)
            ++used;
    }
    _dayCount->setText(QStringLiteral("ເຂົ້າແລ້ວ %1 / %2").arg(used).arg(sold));

    if (_result) {
        _resultLayout->removeWidget(_result);
        _result->hide();
        _result->deleteLater();
        _result = nullptr;
    }
    const std::optional<TicketsModel::ScanView> &view = _model->current();
    if (view) {
        _result = makeResultCard(*view);
        _resultLayout->addWidget(_result);
    } else {
        _method = QStringLiteral("Cash");
    }
    _input->setVisible(!view || view->verdict != core::ScanVerdict::Collect);
    _go->setEnabled(!_model->busy());
}

QWidget *TicketsScreen::makeResultCard(const TicketsModel::ScanView &v)
{
    const VerdictLook look = verdictLook(v);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("ticketResult"));
    card->setProperty("verdict", int(v.verdict));
    const QLatin1String tone(look.tone);
    kit::setRole(card, tone == QLatin1String("ok")    ? QStringLiteral("noticeGreen")
                    : tone == QLatin1String("collect") ? QStringLiteral("noticeOrange")
                                                       : QStringLiteral("noticeError"));
    auto *col = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(materialIcon(QString::fromLatin1(look.icon), AppColors::onFill()).pixmap(40, 40));
    head->addWidget(icon);
    head->addWidget(ticketLabel(look.title, "ticketResultTitle", card, "noticeTextBold"), 1);
    col->addLayout(head);
    const qint64 now = _model->nowMs();
    const auto line = [&](const QString &text) { col->addWidget(ticketLabel(text, "ticketResultLine", card, "noticeText")); };
    if (v.ticket) {
        const core::Ticket &t = *v.ticket;
        QString first = t.typeName;
        if (!t.plate.isEmpty())
            first += QStringLiteral(" · ") + t.plate;
        line(first + QStringLiteral(" · ") + core::prettyTicketCode(t.code));
        if (v.verdict == core::ScanVerdict::Used && t.usedMs > 0) {
            QString when = (t.kind == core::TicketKind::Parking ? QStringLiteral("ອອກໄປ") : QStringLiteral("ເຂົ້າໄປ"))
                    + QStringLiteral("ເມື່ອ ") + ticketTime(t.usedMs);
            if (!t.usedBy.isEmpty())
                when += QStringLiteral(" (") + t.usedBy + QStringLiteral(")");
            line(when);
        }
    }
    if (v.verdict == core::ScanVerdict::Unknown)
        line(v.offline ? QStringLiteral("ເນັດບໍ່ມີ ແລະ ເຄື່ອງນີ້ບໍ່ມີປີ້ນີ້") : QStringLiteral("ປີ້ອາດຍັງບໍ່ຊິ້ງ — ລອງໃໝ່ໃນອີກຈັກໜ້ອຍ"));
    if (v.ticket && v.ticket->kind == core::TicketKind::Parking && (v.verdict == core::ScanVerdict::Collect || v.paid)) {
        const qint64 out = v.ticket->usedMs > 0 ? v.ticket->usedMs : now;
        line(QStringLiteral("ເຂົ້າ %1 – ອອກ %2 · %3")
                        .arg(ticketTime(v.ticket->issuedMs), ticketTime(out),
                                core::durationText(core::Duration(out - v.ticket->issuedMs))));
    }
    qint64 amount = 0;
    if (v.verdict == core::ScanVerdict::Collect && v.ticket)
        amount = v.ticket->feeAt(now);
    else if (v.paid && v.ticket)
        amount = v.ticket->fee;
    if (amount > 0 || v.verdict == core::ScanVerdict::Collect) {
        auto *fee = new QHBoxLayout;
        fee->addWidget(ticketLabel(v.ticket && v.ticket->rate ? v.ticket->rate->shortText(core::ccyWord())
                                                              : QStringLiteral("ຄ່າຈອດ"),
                               "ticketResultRate", card, "noticeText"),
                1);
        fee->addWidget(ticketLabel(core::svcMoney(double(amount)) + QStringLiteral(" ") + core::ccyWord(), "ticketResultFee",
                card, "noticeTextBold"));
        col->addLayout(fee);
    }
    if (v.offline)
        col->addWidget(ticketLabel(QStringLiteral("ອອບລາຍ — ກວດຈາກເຄື່ອງນີ້ເທົ່ານັ້ນ (ປະຕູອື່ນອາດໃຊ້ປີ້ນີ້ແລ້ວ)"),
                "ticketResultOffline", card, "noticeText"));
    if (v.verdict != core::ScanVerdict::Collect) {
        auto *next = kit::makeButton(kit::ButtonKind::OnBrand, QStringLiteral("ສະແກນໃບຕໍ່ໄປ"), card);
        next->setObjectName(QStringLiteral("ticketNext"));
        connect(next, &QPushButton::clicked, this, [this] { _model->dismiss(); });
        col->addWidget(next);
        return card;
    }
    auto *methods = new QHBoxLayout;
    for (const auto &[method, label] : {std::pair{QStringLiteral("Cash"), QStringLiteral("ເງິນສົດ")},
                 std::pair{QStringLiteral("Transfer"), QStringLiteral("ໂອນ/QR")}}) {
        QPushButton *chip = kit::makeChip(QStringLiteral("ticketMethod") + method, label, card);
        kit::selectChip(chip, _method == method);
        connect(chip, &QPushButton::clicked, this, [this, m = method] {
            _method = m;
            rebuild();
        });
        methods->addWidget(chip);
    }
    col->addLayout(methods);
    auto *collect = kit::makeButton(kit::ButtonKind::OnBrand,
            amount < 1 ? QStringLiteral("ຟຣີ · ປ່ອຍລົດ")
                       : QStringLiteral("ຮັບເງິນ ") + core::svcMoney(double(amount)) + QStringLiteral(" · ປ່ອຍລົດ"),
            card);
    collect->setObjectName(QStringLiteral("ticketCollect"));
    collect->setEnabled(!_model->busy());
    connect(collect, &QPushButton::clicked, this,
            [this] { base::spawn(_model->collect(_method), QStringLiteral("tickets: collect")); });
    col->addWidget(collect);
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), card);
    cancel->setObjectName(QStringLiteral("ticketCollectCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { _model->dismiss(); });
    col->addWidget(cancel);
    return card;
}

} // namespace ui
