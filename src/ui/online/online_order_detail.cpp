/*
 * Builds the detail sheet of one online order and carries out what staff do from it: moving the
 * status, editing the shipping data, blocking a buyer or a device, printing and sharing. The sheet
 * is made from the locally stored order document. rebuild() reads it into _order, throws the old
 * content widget away and builds a new one, and the builders take their data from _order. Model
 * changes, the slip download, a running action and a saved edit just set a member and queue
 * another rebuild, so that state lives outside the widgets. Work that waits runs in spawned
 * coroutines that hold a guarded pointer to the sheet and test it after the wait, since the sheet
 * can close meanwhile.
 */
#include "ui/online/online_order_detail.h"

#include "base/async.h"
#include "base/json_reader.h"
#include "core/common/image_png.h"
#include "core/common/phone_links.h"
#include "core/online/couriers.h"
#include "core/online/online_order.h"
#include "core/money/shop_currency.h"
#include "core/online/online_orders_view.h"
#include "core/online/order_status.h"
#include "core/print/transport/system_printing.h"
#include "core/storefront/live_text.h"
#include "core/storefront/storefront_eta.h"
#include "data/images/file_share.h"
#include "data/store/pos_repository.h"
#include "data/storefront/cod_guard.h"
#include "ui/images/cached_net_image.h"
#include "ui/images/image_pane.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/courier_logo.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/pages/placeholder_page.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/widgets/zoom_image_view.h"
#include "ui/online/online_order_edit_screen.h"
#include "ui/online/online_orders_model.h"
#include "ui/online/online_pill.h"

#include <QDateTime>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The time is shown in the machine's local zone and without a year. Callers pass 0 for a missing
// time, which comes out as the first of January at the zone's offset, for example "01/01 07:00" at
// UTC+7.
QString detailTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM HH:mm"));
}

// A missing key and a value that can't be read as a number both give 0, so a damaged amount shows
// as zero in its row and doesn't stop the sheet from being built.
double detailNumber(const base::Json &map, const char *key)
{
    const base::Json *v = base::jFind(map, key);
    return v ? base::jNumberOf(*v).value_or(0) : 0;
}

// Copies the objects of a list out of the order and drops entries of other types, so callers can
// look up keys without checking each entry. A missing key or a value that isn't a list gives an
// empty result, and the stored order of the entries is kept.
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


void detailSection(QVBoxLayout *column, const QString &title, QWidget *parent)
{
    column->addSpacing(10);
    column->addWidget(onlineTextLabel(title, QStringLiteral("strong"), parent));
}

// The label has the stretch and the value keeps its natural width at the right edge, so amounts of
// different lengths line up down the column. `bold` picks the accent style, and `key` becomes the
// value label's object name.
void detailRow(QVBoxLayout *column, const QString &label, const QString &value, bool bold, QWidget *parent,
               const QString &key = {})
{
    auto *row = new QHBoxLayout;
    row->addWidget(onlineTextLabel(label, QStringLiteral("muted"), parent), 1);
    QLabel *v = onlineTextLabel(value, bold ? QStringLiteral("accentTitle") : QString(), parent, key);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(v);
    column->addLayout(row);
}

} // namespace

// The status alone decides which buttons exist, apart from the extra "trust" button on a suspect
// new order. A status not listed here, such as "rejected" or "cancelled", gives two empty lists,
// and rebuild() then leaves the action bar out. The codes are passed unchanged to the model's
// run(), so they must stay the ones it knows.
OnlineDetailActions onlineDetailActionsOf(const base::Json &order)
{
    const QString status = base::jAnyText(order, "status");
    OnlineDetailActions a;
    // The labels are Lao text in plain char literals, so they have to be decoded as UTF-8; a
    // Latin-1 conversion would garble them.
    auto p = [&](const char *code, const char *text) { a.primary.emplace_back(QString::fromUtf8(code), QString::fromUtf8(text)); };
    auto s = [&](const char *code, const char *text) { a.secondary.emplace_back(QString::fromUtf8(code), QString::fromUtf8(text)); };
    if (status == QLatin1String("new")) {
        p("confirm", "ຢືນຢັນ + ລົງບິນ");
        s("reject", "ປະຕິເສດ");
        if (core::isSuspectOrder(order))
            s("trust", "ບໍ່ສົງໄສ");
    } else if (status == QLatin1String("confirmed")) {
        // A confirmed order can be shipped straight away; packing is an optional step in between,
        // which is why it sits among the secondary buttons.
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

// The first build is a direct call and not a queued one, because the slip test after it reads
// _order, which rebuild() fills. When the document isn't in the store, _order is an empty object,
// the test fails and no slip is requested.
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
    if (base::jIsTrue(_order, "hasSlip"))
        loadSlip();
}

// Fetches the slip picture, which is read from the server's full order; the sheet tests just the
// stored "hasSlip" flag. It is started by the constructor and by the load button, and a call
// during a running download returns at once, so one request runs at a time.
void OnlineOrderDetail::loadSlip()
{
    if (_loadingSlip)
        return;
    _loadingSlip = true;
    scheduleRebuild();
    // The coroutine gets its data as parameters and captures nothing. Parameters are kept in the
    // coroutine's frame, while captures would live in the temporary lambda, which is gone once
    // this statement ends, long before the reply arrives.
    base::spawn([](QPointer<OnlineOrderDetail> d, data::StorefrontApi *api, QString id) -> QCoro::Task<> {
        // Stays empty when the request throws, so a failure can be told from a reply and leaves
        // _slip as it was.
        std::optional<QString> slip;
        try {
            auto request = api->order(std::move(id));
            const base::Json full = co_await request;
            slip = base::jAnyText(full, "slip");
        } catch (const std::exception &) {
            // The button stays for another try.
        }
        if (!d)
            co_return; // the sheet closed: the reply is dropped
        if (slip)
            d->_slip = slip;
        // Cleared after success and failure alike. If it stayed set, buildSlip() would show the
        // loading pane for good and loadSlip() would refuse another try.
        d->_loadingSlip = false;
        d->scheduleRebuild();
    }(QPointer<OnlineOrderDetail>(this), &_model.api(), _id), QStringLiteral("order slip"));
}

// Opens the shipping editor with a copy of the order and the storefront settings. The result comes
// back through `done`, possibly after this sheet has closed, so the callback works through a
// guarded pointer.
void OnlineOrderDetail::edit()
{
    // The settings come from the local store and may be absent; the editor then gets an empty
    // optional. The "id" key is removed from this copy, so the editor sees the settings without
    // it.
    std::optional<base::Json> storefront = _model.repository().documents().doc(
            QStringLiteral("config"), QStringLiteral("storefront"));
    if (storefront)
        storefront->erase("id");
    const OnlineOrderEditArgs args{_order, &_model.api(), storefront};
    QPointer<OnlineOrderDetail> self(this);
    // A result without an order means nothing was saved: there is no pull and no notice.
    PageDone<OnlineOrderEditResult> done = [self](const OnlineOrderEditResult &result) {
        if (!self || !result.order)
            return;
        // The pull brings the saved order into the local store, which is what rebuild() reads. It
        // gets the repository and not the sheet, so it runs on if the sheet closes, and the
        // repository has to outlive it.
        base::spawn([](data::PosRepository *repo) -> QCoro::Task<> {
            auto pull = repo->pullNow();
            co_await pull;
        }(&self->_model.repository()), QStringLiteral("pull after a shipping edit"));
        // The returned order is kept beside _order because the stored copy can lag until the pull
        // is done; the notice's print button uses this newer one.
        self->_edited = result.order;
        const quint64 serial = ++self->_editedSerial;
        self->scheduleRebuild();
        // The green notice goes away after 8 seconds, and the serial keeps an older timer from
        // ending a newer notice. With saves at 0 s and 5 s, the first timer fires at 8 s, holds
        // serial 1 against the current 2 and does nothing; the second clears the notice at 13 s.
        QTimer::singleShot(8000, self, [self, serial] {
            if (self && self->_editedSerial == serial) {
                self->_edited.reset();
                self->scheduleRebuild();
            }
        });
    };
    openPageOrPlaceholder(this, pages::onlineOrderEdit, QStringLiteral("ແກ້ຂໍ້ມູນຈັດສົ່ງ"), args, std::move(done));
}

// Call it after the guard has been changed: the reload is what makes the new block state visible,
// and the boxes here are redrawn when the model reports its change.
void OnlineOrderDetail::blockChanged(const QString &message)
{
    _model.load(); // the cards and this sheet follow the new lists
    _model.notify(message);
}

// Unblocking takes effect at once, while blocking asks first because it takes a way of paying from
// the buyer. The number and name are copied out of _order before the question, so a rebuild while
// the dialog is open can't change who gets blocked.
void OnlineOrderDetail::setPhoneBlocked(bool on)
{
    const base::Json &customer = core::onlineMapOf(_order, "customer");
    const QString phone = base::jAnyText(customer, "phone");
    const QString name = base::jAnyText(customer, "name");
    if (!on) {
        _model.guard().setBlocked(phone, false, _model.staffName(), name);
        blockChanged(QStringLiteral("ຍົກເລີກບລັອກແລ້ວ"));
        return;
    }
    QString text = phone;
    if (!name.isEmpty())
        text += QStringLiteral(" (") + name + QLatin1Char(')');
    text += QStringLiteral("\n\nຕໍ່ໄປເບີນີ້ຈະເລືອກ \"ເກັບເງິນປາຍທາງ\" ບໍ່ໄດ້ — ຍັງສັ່ງແບບໂອນກ່ອນໄດ້ຄືເກົ່າ. ລູກຄ້າຈະບໍ່ເຫັນວ່າຖືກບລັອກ. ຍົກເລີກໄດ້ທຸກເວລາ.");
    base::spawn([](QPointer<OnlineOrderDetail> d, OnlineOrdersModel *model, QString text, QString phone,
                        QString name) -> QCoro::Task<> {
        auto ask = model->prompts().confirm(QStringLiteral("ບລັອກ COD ເບີນີ້?"), std::move(text), QStringLiteral("ບລັອກ"),
                true, QStringLiteral("ບໍ່"));
        const bool yes = co_await ask;
        // A refusal and a sheet that closed during the question both end here without blocking.
        // The test also guards `model`, a plain pointer that is used further on just while the
        // sheet is still there.
        if (!yes || !d)
            co_return;
        model->guard().setBlocked(phone, true, model->staffName(), name);
        d->blockChanged(QStringLiteral("ບລັອກ COD ແລ້ວ"));
    }(QPointer<OnlineOrderDetail>(this), &_model, text, phone, name), QStringLiteral("block a buyer"));
}

// Works like setPhoneBlocked(), but for the address the order was sent from. Blocking asks first
// because people on a shared network can have the same address and would lose access to ordering
// too.
void OnlineOrderDetail::setIpBlocked(bool on)
{
    const QString ip = base::jAnyText(_order, "ip");
    if (!on) {
        _model.guard().setIpBlocked(ip, false, _model.staffName());
        blockChanged(QStringLiteral("ຍົກເລີກບລັອກ IP ແລ້ວ"));
        return;
    }
    const QString text = ip + QStringLiteral("\n\nເຄື່ອງທີ່ໃຊ້ IP ນີ້ຈະສັ່ງຊື້ໃນໜ້າຮ້ານບໍ່ໄດ້ອີກ. ລະວັງ: ຄົນທີ່ໃຊ້ WiFi ຫຼື ເນັດມືຖືດຽວກັນອາດຖືກບລັອກນຳ — ໃຊ້ກັບເຄື່ອງທີ່ຍິງອໍເດີປອມເທົ່ານັ້ນ.");
    base::spawn([](QPointer<OnlineOrderDetail> d, OnlineOrdersModel *model, QString text, QString ip) -> QCoro::Task<> {
        auto ask = model->prompts().confirm(QStringLiteral("ບລັອກ IP ນີ້?"), std::move(text), QStringLiteral("ບລັອກ"), true,
                QStringLiteral("ບໍ່"));
        const bool yes = co_await ask;
        if (!yes || !d)
            co_return;
        model->guard().setIpBlocked(ip, true, model->staffName());
        d->blockChanged(QStringLiteral("ບລັອກ IP ແລ້ວ"));
    }(QPointer<OnlineOrderDetail>(this), &_model, text, ip), QStringLiteral("block a device"));
}

// Shows what the guard knows about the buyer's number, with the block button beside it. The phone
// is the key for both the history and the block, so the caller adds this box just when the order
// has one.
QWidget *OnlineOrderDetail::buildBuyerBox(QWidget *parent)
{
    const base::Json &customer = core::onlineMapOf(_order, "customer");
    const QString phone = base::jAnyText(customer, "phone");
    const core::PhoneHistory h = _model.guard().phoneHistory(phone, base::jAnyText(_order, "id"));
    const core::BuyerKind kind = h.kind();
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("detail-buyer"));
    // Returned and Blocked buyers share the error colour, as neither is named here; the icon and
    // the advice line tell them apart.
    const char *role = kind == core::BuyerKind::Regular ? "noticeGreen"
            : kind == core::BuyerKind::New              ? "noticeOrange"
                                                        : "noticeError";
    kit::setRole(box, QString::fromLatin1(role));
    auto *row = new QHBoxLayout(box);
    const char *icon = kind == core::BuyerKind::Blocked ? "block"
            : kind == core::BuyerKind::Returned         ? "warning"
            : kind == core::BuyerKind::Regular          ? "verified"
                                                        : "person_outline";
    auto *glyph = new QLabel(materialGlyph(QString::fromLatin1(icon)), box);
    glyph->setFont(materialFont(22));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->addWidget(onlineTextLabel(h.label(), QStringLiteral("noticeTextBold"), box, QStringLiteral("detail-buyer-label")));
    if (const QString count = h.countLine(); !count.isEmpty())
        lines->addWidget(onlineTextLabel(count, QStringLiteral("muted"), box, QStringLiteral("detail-buyer-count")));
    const char *advice = kind == core::BuyerKind::New   ? "ສັ່ງເທື່ອທຳອິດ — ອໍເດີ COD ຄວນໂທຢືນຢັນກ່ອນສົ່ງ"
            : kind == core::BuyerKind::Returned         ? "ລະວັງ: ເຄີຍບໍ່ມາຮັບເຄື່ອງ — ໂທຢືນຢັນ ຫຼື ໃຫ້ໂອນກ່ອນ"
            : kind == core::BuyerKind::Blocked          ? "ເບີນີ້ເລືອກເກັບເງິນປາຍທາງບໍ່ໄດ້ (ຍັງສັ່ງແບບໂອນກ່ອນໄດ້)"
                                                        : "";
    // A regular buyer has an empty advice text, and the test keeps an empty label from adding a
    // blank line to the box.
    if (*advice)
        lines->addWidget(onlineTextLabel(QString::fromUtf8(advice), QStringLiteral("noticeText"), box));
    row->addLayout(lines, 1);
    // The button text and its click both use the state at build time, so the click does what the
    // button says. After a change the box is built anew, and the button then offers the opposite.
    const bool blocked = h.blocked;
    auto *button = kit::makeButton(kit::ButtonKind::Text, blocked ? QStringLiteral("ຍົກເລີກບລັອກ") : QStringLiteral("ບລັອກ COD"), box);
    button->setObjectName(QStringLiteral("detail-block-phone"));
    if (!blocked)
        kit::setRole(button, QStringLiteral("dangerText"));
    connect(button, &QPushButton::clicked, this, [this, blocked] { setPhoneBlocked(!blocked); });
    row->addWidget(button, 0, Qt::AlignTop);
    return box;
}

// Returns null when the order has neither an address nor a reason for suspicion, so the caller has
// to test the result before adding it. With just one of the two, the box shows that part alone.
QWidget *OnlineOrderDetail::buildDeviceBox(QWidget *parent)
{
    const QString ip = base::jAnyText(_order, "ip");
    const QStringList reasons = core::suspectReasons(_order);
    if (ip.isEmpty() && reasons.isEmpty())
        return nullptr;
    const bool blocked = _model.guard().isIpBlocked(ip);
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("detail-device"));
    // Either a reason or a block is enough for the red box. The icon follows the reasons alone, so
    // a blocked address without reasons keeps the plain device icon in a red box.
    kit::setRole(box, !reasons.isEmpty() || blocked ? QStringLiteral("noticeError") : QStringLiteral("helpBox"));
    auto *row = new QHBoxLayout(box);
    auto *glyph = new QLabel(materialGlyph(reasons.isEmpty() ? QStringLiteral("devices") : QStringLiteral("smart_toy")), box);
    glyph->setFont(materialFont(22));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    for (const QString &r : reasons)
        lines->addWidget(onlineTextLabel(QStringLiteral("ສົງໄສ: ") + r, QStringLiteral("dangerText"), box, QStringLiteral("detail-reason")));
    if (!ip.isEmpty())
        lines->addWidget(onlineTextLabel(QStringLiteral("ເຄື່ອງທີ່ສັ່ງ (IP): ") + ip + (blocked ? QStringLiteral(" · ບລັອກແລ້ວ") : QString()),
                QStringLiteral("muted"), box, QStringLiteral("detail-ip")));
    row->addLayout(lines, 1);
    // The address is the key of the block, so a box that has just reasons gets no button.
    if (!ip.isEmpty()) {
        auto *button = kit::makeButton(kit::ButtonKind::Text, blocked ? QStringLiteral("ຍົກເລີກບລັອກ IP") : QStringLiteral("ບລັອກ IP"), box);
        button->setObjectName(QStringLiteral("detail-block-ip"));
        if (!blocked)
            kit::setRole(button, QStringLiteral("dangerText"));
        connect(button, &QPushButton::clicked, this, [this, blocked] { setIpBlocked(!blocked); });
        row->addWidget(button, 0, Qt::AlignTop);
    }
    return box;
}

// Returns one widget for the slip's current state: a loading pane, a load button, a network
// picture, a decoded picture that can be zoomed, or a broken-picture pane. The loading state is
// tested first, because _slip is still empty then and would otherwise give the button.
QWidget *OnlineOrderDetail::buildSlip(QWidget *parent)
{
    if (_loadingSlip) {
        QWidget *pane = makeLoadingPane(parent, QStringLiteral("detail-slip-loading"));
        pane->setFixedHeight(80);
        return pane;
    }
    // An empty text counts as no slip, so the button shows after a failed download as well as
    // after a reply without a picture.
    if (!_slip || _slip->isEmpty()) {
        auto *load = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ໂຫຼດສະລິບ"), parent);
        load->setObjectName(QStringLiteral("detail-slip-load"));
        load->setIcon(materialIcon(QStringLiteral("refresh"), AppColors::brandOrange()));
        connect(load, &QPushButton::clicked, this, &OnlineOrderDetail::loadSlip);
        return load;
    }
    const QString slip = *_slip;
    // A slip that isn't an inline picture is taken as a network address and loaded through the
    // image cache. Without a cache nothing can fetch it, so the broken picture takes the same 220
    // high place.
    if (!slip.startsWith(QLatin1String("data:image/"))) {
        if (_model.images()) {
            auto *net = new CachedNetImage(_model.images(), QString(), parent);
            net->setObjectName(QStringLiteral("detail-slip"));
            net->setFit(data::ImageFit::Contain);
            net->setBoxSize(std::nullopt, 220);
            net->setUrl(slip);
            return net;
        }
        auto *pane = new ImagePane(parent);
        pane->setObjectName(QStringLiteral("detail-slip"));
        pane->setBoxSize(std::nullopt, 220);
        pane->showBroken(48);
        return pane;
    }
    // A data URL from the server: outside input, decoded under the picture size cap.
    const QByteArray bytes = QByteArray::fromBase64(slip.mid(slip.indexOf(QLatin1Char(',')) + 1).toLatin1());
    // The picture data starts after the first comma: in "data:image/png;base64,iVBO" the comma is
    // at index 21 and decoding starts at 22. Without a comma indexOf gives -1, so the whole text
    // is decoded from index 0, and bytes that aren't a picture end in the broken pane below.
    const std::optional<QImage> image = core::decodeUiImage(bytes);
    auto *pane = new ImagePane(parent);
    pane->setObjectName(QStringLiteral("detail-slip"));
    pane->setFit(data::ImageFit::Contain);
    pane->setBoxSize(std::nullopt, 220);
    if (!image) {
        pane->showBroken(48);
        return pane;
    }
    pane->showImage(*image);
    // The flat button makes the whole picture clickable. Adding the pane to its layout moves the
    // pane under the button, so the button is what the caller has to place.
    auto *zoom = new QPushButton(parent);
    zoom->setObjectName(QStringLiteral("detail-slip-zoom"));
    zoom->setFlat(true);
    zoom->setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(zoom);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pane);
    // A push button takes its size from its own text and icon and not from a layout inside it.
    // Without this minimum, equal to the pane's height, the picture would be squeezed to the
    // height of an empty button.
    zoom->setMinimumHeight(220);
    // The copy shares its pixels with the decoded image and keeps them alive for the click, after
    // this method's local optional is gone.
    const QImage shown = *image;
    connect(zoom, &QPushButton::clicked, this, [this, shown] { showZoomedImage(this, shown); });
    return zoom;
}

// Two sources are joined: _busy covers an action started from this sheet, and the model's own flag
// covers work on the same order that it knows of. The edit and action buttons are disabled while
// either is set.
bool OnlineOrderDetail::working() const
{
    return _busy || _model.isBusy(_id);
}

// Runs one status action through the model. _busy is set first, and the queued rebuild then draws
// the buttons disabled. The coroutine gets its own copy of the order, so a rebuild that replaces
// _order during the wait doesn't affect the action.
void OnlineOrderDetail::act(const QString &action)
{
    QPointer<OnlineOrderDetail> self(this);
    _busy = true;
    scheduleRebuild();
    base::spawn([](QPointer<OnlineOrderDetail> d, OnlineOrdersModel *model, base::Json order,
                        QString action) -> QCoro::Task<> {
        // The failure is held back until _busy is cleared, since otherwise the buttons would stay
        // disabled after an error. It is then thrown again, whether or not the sheet still exists,
        // so that base::spawn sees the action fail.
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

// Several requests before the event loop runs lead to one build: a finished action that clears
// _busy and a model change in the same turn queue a single call. Qt drops the queued call if the
// sheet is destroyed first.
void OnlineOrderDetail::scheduleRebuild()
{
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    QMetaObject::invokeMethod(this, &OnlineOrderDetail::rebuild, Qt::QueuedConnection);
}

void OnlineOrderDetail::rebuild()
{
    // Cleared before anything is built, so a change reported during the build queues another one
    // and isn't lost.
    _rebuildQueued = false;
    const std::optional<base::Json> stored =
            _model.repository().documents().doc(QStringLiteral("online_orders"), _id);
    // Queued after the first build: no button of the old content is inside its own click.
    delete _content;
    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_content);
    if (!stored) {
        // An order that is missing from the store leaves an empty sheet of fixed height. _order is
        // emptied too, so that later reads find no values of the former document.
        _order = base::Json::object();
        _content->setFixedHeight(200);
        return;
    }
    // Must be set before the builders run, because the body, the boxes and the action bar read it
    // and not the local `stored`.
    _order = *stored;
    auto *scroll = new QScrollArea(_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildBody(scroll));
    // The scroll area takes the free height, so the action bar added after it stays in view below
    // a long order.
    column->addWidget(scroll, 1);
    const OnlineDetailActions actions = onlineDetailActionsOf(_order);
    if (!actions.primary.empty() || !actions.secondary.empty())
        column->addWidget(buildActionBar(_content));
}

// Lays out the sheet from top to bottom. The references taken here point into _order and end with
// the next rebuild, so the click handlers must not capture them; they copy the values they need or
// read _order when clicked.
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
    header->addWidget(onlineTextLabel(shortId, QStringLiteral("accentTitle"), body, QStringLiteral("detail-no")));
    auto *pill = new OnlinePill(core::onlineStatusLabel(status), core::onlineStatusColor(status), {}, body);
    pill->setObjectName(QStringLiteral("detail-status"));
    header->addWidget(pill);
    header->addStretch(1);
    // A rejected or cancelled order has no parcel to send, so it gets no label button.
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
    // The tracking link is the shop's address, "/o/" and the full order id, while the message text
    // names the order by its short id. When the shop's address isn't known the link is empty and
    // the share button is left out.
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

    if (_edited) {
        auto *box = new QFrame(body);
        box->setObjectName(QStringLiteral("detail-edited"));
        kit::setRole(box, QStringLiteral("noticeGreen"));
        auto *row = new QHBoxLayout(box);
        row->addWidget(onlineTextLabel(QStringLiteral("ບັນທຶກການແກ້ໄຂແລ້ວ"), QStringLiteral("noticeTextBold"), box), 1);
        auto *print = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ພິມໃບໃໝ່"), box);
        print->setObjectName(QStringLiteral("detail-print-new"));
        // The notice can run out between the build and the click, so _edited is tested again here
        // before it is read.
        connect(print, &QPushButton::clicked, this, [this] {
            if (onPrint && _edited)
                onPrint({*_edited});
        });
        row->addWidget(print);
        column->addWidget(box);
    }
    if (const std::optional<QString> problem = core::posProblem(o)) {
        auto *box = new QFrame(body);
        kit::setRole(box, QStringLiteral("noticeError"));
        auto *row = new QHBoxLayout(box);
        row->addWidget(onlineTextLabel(*problem, QStringLiteral("noticeTextBold"), box), 1);
        auto *fix = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ແກ້ດຽວນີ້"), box);
        fix->setObjectName(QStringLiteral("detail-fix"));
        connect(fix, &QPushButton::clicked, this,
                [this] { base::spawn(_model.fix(_order), QStringLiteral("online order repair")); });
        row->addWidget(fix);
        column->addWidget(box);
    }

    // Recipient.
    detailSection(column, QStringLiteral("ຜູ້ຮັບ"), body);
    column->addWidget(onlineTextLabel(base::jAnyText(customer, "name"), QStringLiteral("strong"), body));
    _phoneRow = new QHBoxLayout;
    const QString phone = base::jAnyText(customer, "phone");
    _phoneRow->addWidget(onlineTextLabel(phone, QString(), body, QStringLiteral("detail-phone")), 1);
    // The buyer's phone is outside input: the links are made from its digits only.
    if (const QUrl tel = core::telUrl(phone); !tel.isEmpty()) {
        auto *call = new QToolButton(body);
        call->setObjectName(QStringLiteral("detail-call"));
        call->setToolTip(QStringLiteral("ໂທ"));
        call->setAutoRaise(true);
        call->setIcon(materialIcon(QStringLiteral("call"), AppColors::textBody()));
        // The opener may be null, in which case a click does nothing. The pointer and the finished
        // link are copied into the handler, as the locals end with this method.
        connect(call, &QToolButton::clicked, this, [urls = _model.urls(), tel] {
            if (urls)
                urls->openUrl(tel);
        });
        _phoneRow->addWidget(call);
    }
    if (const std::optional<QUrl> chat = core::whatsappUri(phone, QString())) {
        auto *button = new QToolButton(body);
        button->setObjectName(QStringLiteral("detail-chat"));
        button->setToolTip(QStringLiteral("WhatsApp"));
        button->setAutoRaise(true);
        button->setIcon(materialIcon(QStringLiteral("chat"), AppColors::textBody()));
        connect(button, &QToolButton::clicked, this, [urls = _model.urls(), url = *chat] {
            if (urls)
                urls->openUrl(url);
        });
        _phoneRow->addWidget(button);
    }
    column->addLayout(_phoneRow);
    column->addWidget(onlineTextLabel(core::onlineAddressOf(o), QStringLiteral("muted"), body, QStringLiteral("detail-address")));
    _boxes = new QVBoxLayout;
    column->addLayout(_boxes);
    if (!phone.isEmpty())
        _boxes->addWidget(buildBuyerBox(body));
    if (QWidget *device = buildDeviceBox(body))
        _boxes->addWidget(device);
    if (const QString note = base::jAnyText(customer, "note"); !note.isEmpty())
        column->addWidget(onlineTextLabel(QStringLiteral("ໝາຍເຫດ: ") + note, QStringLiteral("noticeText"), body));

    // Shipping.
    detailSection(column, QStringLiteral("ຂົນສົ່ງ"), body);
    _courierRow = new QHBoxLayout;
    _courierRow->addWidget(new CourierLogo(base::jAnyText(courier, "code"), 28, body));
    _courierRow->addWidget(onlineTextLabel(base::jAnyText(courier, "name") + QStringLiteral(" — ") + base::jAnyText(courier, "branch"),
                                   QString(), body, QStringLiteral("detail-courier")),
            1);
    column->addLayout(_courierRow);
    // The label's text carries bold markup, so the number is escaped first; a less-than sign in it
    // then shows as typed and isn't read as the start of a tag.
    if (const QString tracking = base::jAnyText(o, "tracking"); !tracking.isEmpty())
        column->addWidget(onlineTextLabel(QStringLiteral("ເລກພັດສະດຸ: <b>%1</b>").arg(tracking.toHtmlEscaped()), QString(), body,
                                      QStringLiteral("detail-tracking")));
    const base::Json &eta = core::onlineMapOf(o, "eta");
    // The delivery line needs a numeric start. A missing end takes the start's value, so the range
    // shrinks to a single moment and doesn't run back to 1970.
    if (const base::Json *from = base::jFind(eta, "fromMs"); from && from->is_number()) {
        const qint64 fromMs = base::jTruncated(eta, "fromMs").value_or(0);
        const qint64 toMs = base::jTruncated(eta, "toMs").value_or(fromMs);
        QString text = QStringLiteral("ບອກລູກຄ້າວ່າໄດ້ຮັບ ") + core::etaRangeText(fromMs, toMs);
        QString role = QStringLiteral("success");
        // The promise is shown in green by default. An alert adds a few words and changes the
        // colour: red when the order is late, the notice colour when it should go out soon.
        if (const auto alert = core::etaAlert(o, _model.nowMs())) {
            text += *alert == core::EtaAlert::Late ? QStringLiteral(" · ກາຍກຳນົດສົ່ງ") : QStringLiteral(" · ຄວນສົ່ງດ່ວນ");
            role = *alert == core::EtaAlert::Late ? QStringLiteral("dangerText") : QStringLiteral("noticeText");
        }
        column->addWidget(onlineTextLabel(text, role, body, QStringLiteral("detail-eta")));
    }
    if (base::jIsTrue(o, "customerEdited"))
        column->addWidget(onlineTextLabel(QStringLiteral("✏️ ລູກຄ້າແກ້ໄຂຂໍ້ມູນຈັດສົ່ງເອງ — ກວດຄືນກ່ອນແພັກເຄື່ອງ"),
                QStringLiteral("noticeText"), body));
    // The shipping data can be edited up to the point where the parcel leaves. From "shipped" on,
    // and for closed orders, the button isn't there.
    if (status == QLatin1String("new") || status == QLatin1String("confirmed") || status == QLatin1String("packed")) {
        auto *edit = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ແກ້ຂໍ້ມູນຈັດສົ່ງ (ຜູ້ຮັບ · ຂົນສົ່ງ)"), body);
        edit->setObjectName(QStringLiteral("order-edit"));
        edit->setEnabled(!working());
        connect(edit, &QPushButton::clicked, this, &OnlineOrderDetail::edit);
        column->addWidget(edit);
    }

    // Edit history, newest first.
    std::vector<base::Json> edits = detailMaps(o, "edits");
    if (!edits.empty()) {
        detailSection(column, QStringLiteral("ປະຫວັດການແກ້ໄຂ"), body);
        // The list is walked backwards, so newest first holds as long as new edits are appended at
        // its end. Each entry shows who made it and when, then its changes on a line each.
        for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
            QStringList changes;
            if (const base::Json *c = base::jFind(*it, "changes"); c && c->is_array())
                for (const base::Json &t : *c)
                    changes << base::jTextOf(t);
            column->addWidget(onlineTextLabel(base::jAnyText(*it, "by") + QStringLiteral(" · ")
                                                  + detailTime(base::jTruncated(*it, "ms").value_or(0)) + QLatin1Char('\n')
                                                  + changes.join(QLatin1Char('\n')),
                    QStringLiteral("muted"), body, QStringLiteral("detail-edit")));
        }
    }

    // Items.
    detailSection(column, QStringLiteral("ລາຍການ"), body);
    for (const base::Json &line : detailMaps(o, "items")) {
        // The variant's label follows the name in brackets, so a line for two red shirts reads
        // "Shirt (Red) × 2". The amount is the stored line total and isn't worked out from the
        // quantity.
        QString name = base::jAnyText(line, "name");
        if (const base::Json *v = base::jFind(line, "variant"); v && v->is_object())
            name += QStringLiteral(" (") + base::jAnyText(*v, "label") + QLatin1Char(')');
        detailRow(column, name + QStringLiteral(" × ") + base::jAnyText(line, "qty"),
                core::onlineMoney(detailNumber(line, "lineTotal"), _model.currency()), false, body,
                QStringLiteral("detail-item"));
    }
    // The discount is stored as a positive amount, and the minus sign is just text put in front of
    // it. The same holds for the shop's own discount below.
    if (const base::Json *coupon = base::jFind(o, "coupon"); coupon && coupon->is_object())
        detailRow(column, QStringLiteral("ໂຄ້ດ ") + base::jAnyText(*coupon, "code"),
                QStringLiteral("−")
                        + core::onlineMoney(detailNumber(*coupon, "discount"), _model.currency()),
                false, body);
    // An amount of zero, or one that can't be read, leaves the row out. The note and the staff
    // name go under the label on lines of their own, and blank ones are skipped.
    if (const base::Json *manual = base::jFind(o, "manualDiscount");
            manual && manual->is_object() && detailNumber(*manual, "amount") > 0) {
        QString label = QStringLiteral("ສ່ວນຫຼຸດຈາກຮ້ານ");
        for (const char *k : {"note", "by"})
            if (const QString t = base::jAnyText(*manual, k); !t.trimmed().isEmpty())
                label += QLatin1Char('\n') + t;
        detailRow(column, label,
                QStringLiteral("−")
                        + core::onlineMoney(detailNumber(*manual, "amount"), _model.currency()),
                false, body);
    }
    const QString mode = base::jAnyText(shipping, "mode");
    // Just "flat" shows an amount and just "free" says the shop pays. Any other mode, a missing
    // one included, reads as paid on delivery to the courier.
    detailRow(column, QStringLiteral("ຄ່າສົ່ງ"),
            mode == QLatin1String("flat")
                    ? core::onlineMoney(detailNumber(shipping, "fee"), _model.currency())
                    : mode == QLatin1String("free") ? QStringLiteral("ສົ່ງຟຣີ (ຮ້ານອອກ)")
                                                    : QStringLiteral("ຈ່າຍປາຍທາງ"),
            false, body);
    // The total as it shows; what the courier collects is that less the deposit.
    const base::Money total = core::shopMoney(detailNumber(o, "total"), _model.currency());
    // The total is the one stored in the order and not a sum of the rows above, so it stays the
    // agreed amount even if a row can't be read.
    detailRow(column, QStringLiteral("ລວມ"), core::onlineMoney(total), true,
            body, QStringLiteral("detail-total"));

    // Payment.
    detailSection(column, QStringLiteral("ການຊຳລະ"), body);
    // Cash on delivery is tested first, so the "unpaid" flag matters just for transfers, where it
    // means that the slip is still awaited.
    column->addWidget(onlineTextLabel(cod                                   ? QStringLiteral("ເກັບເງິນປາຍທາງ (COD)")
                                  : base::jIsTrue(payment, "unpaid") ? QStringLiteral("ໂອນ — ລໍຖ້າລູກຄ້າໂອນ (ຍັງບໍ່ມີສະລິບ)")
                                                                     : QStringLiteral("ໂອນຜ່ານ QR"),
            QString(), body, QStringLiteral("detail-payment")));
    if (base::jIsTrue(o, "assisted"))
        column->addWidget(onlineTextLabel(QStringLiteral("🧑💼 ຮ້ານສ້າງໃຫ້ລູກຄ້າ · ") + base::jAnyText(o, "assistedBy"),
                QStringLiteral("accent"), body));
    // With a deposit the courier collects the rest: for a total of 100000 and a deposit of 30000
    // the second row shows 70000. Without one both rows are left out.
    if (const qint64 deposit = core::depositOf(o); deposit > 0) {
        detailRow(column, QStringLiteral("ມັດຈຳ (ໂອນແລ້ວ · ກວດສະລິບ)"),
                core::onlineMoney(double(deposit), _model.currency()), false, body,
                QStringLiteral("detail-deposit"));
        detailRow(column, QStringLiteral("ຂົນສົ່ງເກັບປາຍທາງ"),
                core::onlineMoney(total - core::shopMoney(double(deposit), _model.currency())), true, body,
                QStringLiteral("detail-collect"));
    }
    // The field holds the id of the other order that used the same slip. The box only warns; the
    // confirm button stays usable, as staff have to check the account themselves.
    if (const QString dup = base::jAnyText(o, "dupSlipOf"); !dup.isEmpty()) {
        auto *box = new QFrame(body);
        kit::setRole(box, QStringLiteral("noticeError"));
        auto *row = new QHBoxLayout(box);
        row->addWidget(onlineTextLabel(QStringLiteral("ສະລິບນີ້ເຄີຍໃຊ້ກັບອໍເດີ ") + core::shortOrderId(dup)
                                           + QStringLiteral(" ແລ້ວ — ກວດເງິນເຂົ້າບັນຊີກ່ອນຢືນຢັນ"),
                QStringLiteral("noticeTextBold"), box, QStringLiteral("detail-dup-slip")));
        column->addWidget(box);
    }
    _slipBox = new QVBoxLayout;
    column->addLayout(_slipBox);
    if (base::jIsTrue(o, "hasSlip"))
        _slipBox->addWidget(buildSlip(body));

    // Status history.
    detailSection(column, QStringLiteral("ປະຫວັດ"), body);
    // Status changes are listed in their stored order, unlike the edits above, which are reversed.
    for (const base::Json &h : detailMaps(o, "history"))
        column->addWidget(onlineTextLabel(detailTime(base::jTruncated(h, "ms").value_or(0)) + QStringLiteral("  ")
                                              + core::onlineStatusLabel(base::jAnyText(h, "status")) + QStringLiteral(" · ")
                                              + base::jAnyText(h, "by"),
                QStringLiteral("muted"), body, QStringLiteral("detail-history")));
    if (const QString reason = base::jAnyText(o, "reason"); !reason.isEmpty())
        column->addWidget(onlineTextLabel(QStringLiteral("ເຫດຜົນ: ") + reason, QStringLiteral("muted"), body));
    column->addStretch(1);
    return body;
}

// Draws the buttons for the order's status, secondary ones first. Stretch 1 against 2 makes the
// main step the widest: a confirmed order has pack, cancel and ship at 1:1:2, so ship gets about
// half of the bar.
QWidget *OnlineOrderDetail::buildActionBar(QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("detail-actions"));
    auto *row = new QHBoxLayout(bar);
    const OnlineDetailActions actions = onlineDetailActionsOf(_order);
    const bool busy = working();
    for (const auto &[code, text] : actions.secondary) {
        // Steps that end the order or take the parcel back are drawn in red, to set them apart
        // from the ones that move it forward.
        const bool red = code == QLatin1String("reject") || code == QLatin1String("cancel") || code == QLatin1String("return");
        auto *b = kit::makeButton(kit::ButtonKind::Secondary, text, bar);
        b->setObjectName(QStringLiteral("detail-action-") + code);
        if (red)
            kit::setRole(b, QStringLiteral("dangerText"));
        b->setMinimumHeight(48);
        b->setEnabled(!busy);
        // The code is copied into the handler because `code` refers to an entry of the local
        // action lists, which are gone when the button is clicked.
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

#include "moc_online_order_detail.cpp"
