/*
 * Builds a read-only page of the records held back for one shop. The constructor does all the
 * work: it queries the store once, then lays out either an empty state or a scrolling list with an
 * explanatory card above one card per record. Neither the database reference nor the records are
 * kept, so an open page doesn't follow later changes; a new page has to be made to see them.
 */
#include "ui/sync/quarantine_screen.h"

#include "local_core/local_db.h"
#include "local_core/store/pulls_store.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/pages/state_view.h"
#include "ui/kit/pages/page_bar.h"

#include <QDateTime>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

// The match is exact and case-sensitive. Any other stream falls through unchanged, so a row still
// says where its record came from.
QString quarantineStreamText(const QString &stream)
{
    if (stream == "orders"_L1)
        return u"ບິນຂາຍ"_s;
    if (stream == "docs"_L1)
        return u"ເອກະສານ / ຕັ້ງຄ່າ"_s;
    return stream;
}

namespace {

// `key` becomes the label's object name. The text can be selected with the mouse, so a record id
// or a reason can be copied out.
kit::LaoLabel *quarantineLine(const QString &text, kit::Tone tone, const char *key, QWidget *parent)
{
    auto *label = new kit::LaoLabel(text, tone, parent);
    label->setObjectName(QString::fromLatin1(key));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget *quarantineRow(const local_core::LocalDb::QuarantinedRecord &r, QWidget *parent)
{
    auto *card = new kit::Card(parent, kit::Card::Look::Outlined);
    card->setObjectName(u"quarantineRow"_s);
    QVBoxLayout *body = card->body();
    body->addWidget(quarantineLine(quarantineStreamText(r.stream) + u" · "_s + r.recordId, kit::Tone::Strong,
            "quarantineRecord", card));
    body->addWidget(quarantineLine(r.reason, kit::Tone::Error, "quarantineReason", card));
    // `heldMs` counts milliseconds since the Unix epoch and is shown in the device's time zone;
    // 9:07 on 5 March 2024 reads "05/03/2024 09:07".
    const QString when = QDateTime::fromMSecsSinceEpoch(r.heldMs).toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s);
    body->addWidget(quarantineLine(u"ແຍກໄວ້ເມື່ອ "_s + when, kit::Tone::Caption, "quarantineWhen", card));
    return card;
}

} // namespace

QuarantineScreen::QuarantineScreen(local_core::LocalDb &db, const QString &shopId, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"quarantineScreen"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makePageBar(this, u"quarantineBack"_s, u"ບັນທຶກທີ່ຊິງຄ໌ລົງເຄື່ອງບໍ່ໄດ້"_s).bar);

    const std::vector<local_core::LocalDb::QuarantinedRecord> records = db.pulls().quarantined(shopId);
    if (records.empty()) {
        auto *empty = new kit::StateView(kit::StateView::Kind::Empty, u"check_circle"_s,
                u"ບໍ່ມີບັນທຶກທີ່ແຍກໄວ້: ທຸກຢ່າງທີ່ດຶງມາຈາກເຊີເວີບັນທຶກລົງເຄື່ອງແລ້ວ"_s, this);
        empty->setObjectName(u"quarantineEmpty"_s);
        layout->addWidget(empty, 1);
        return;
    }

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"quarantineList"_s);
    // Lets the inner widget follow the viewport's width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because `setWidget` below hands it to the scroll area, which then owns
    // it.
    auto *inner = new QWidget;
    auto *list = new QVBoxLayout(inner);
    auto *about = new kit::Card(inner, kit::Card::Look::Tint);
    about->body()->addWidget(new kit::LaoLabel(
            u"ບັນທຶກເຫຼົ່ານີ້ມາຈາກເຊີເວີ ແຕ່ເຄື່ອງນີ້ບັນທຶກບໍ່ໄດ້, ຈຶ່ງແຍກໄວ້ ເພື່ອໃຫ້ການຊິງຄ໌ອື່ນໆ "
              u"ເຮັດວຽກຕໍ່ໄດ້. ເຄື່ອງຈະລອງບັນທຶກໃໝ່ເມື່ອເປີດໂປຣແກຣມຄັ້ງຕໍ່ໄປ (ຫຼັງອັບເດດ)."_s,
            kit::Tone::Body, about));
    list->addWidget(about);
    for (const auto &r : records)
        list->addWidget(quarantineRow(r, inner));
    // Takes up the spare height, so a short list stays at the top.
    list->addStretch(1);
    scroll->setWidget(inner);
    layout->addWidget(scroll, 1);
}

} // namespace ui
