/*
 * Lays out the customer display's switch, link, QR code and promotion button, and keeps the link
 * part visible just while the switch is on. The content is built by a static function before the
 * dialog's own members exist, so the constructor finds the widgets again by object name and
 * connects them. A toggle updates the stored setup, tells the caller and then refreshes the
 * layout; the promotion button closes the dialog before it passes control on.
 */
#include "ui/display/display_setup_dialog.h"

#include "core/common/qr_image.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/theme/style_role.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

// Connects nothing, as there is no dialog object yet. The object names set here must match the
// findChild calls in the constructor, which uses the results without a null check.
QWidget *DisplaySetupDialog::buildContent(const Setup &setup)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    auto *intro = new QLabel(u"ຈໍທີ 2 ຫັນຫາລູກຄ້າ — ໂຊລາຍການ+ຍອດສົດໆ ຕອນຄີ້ · ເລືອກຈ່າຍ QR = QR "
                             u"ໃສ່ຍອດຂຶ້ນຈໍລູກຄ້າເລີຍ"_s,
            content);
    intro->setWordWrap(true);
    kit::setRole(intro, u"muted"_s);
    column->addWidget(intro);

    auto *toggle = new QCheckBox(u"ເປີດໃຊ້ຈໍລູກຄ້າ"_s, content);
    toggle->setObjectName(u"displaySetupSwitch"_s);
    // Set before the constructor connects toggled, so showing the stored state does not report a
    // change through onSwitch.
    toggle->setChecked(setup.on);
    column->addWidget(toggle);

    // One container for everything that depends on the switch, so refresh() can show or hide it in
    // a single step.
    auto *box = new QWidget(content);
    box->setObjectName(u"displaySetupLinkBox"_s);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    auto *open = new QLabel(u"ເປີດລິ້ງນີ້ເທິງອຸປະກອນທີ່ຈະໃຊ້ເປັນຈໍ:"_s, box);
    open->setWordWrap(true);
    boxColumn->addWidget(open);
    auto *qr = new QLabel(box);
    qr->setObjectName(u"displaySetupQr"_s);
    qr->setAlignment(Qt::AlignCenter);
    // When no QR image can be made the label stays without a picture, and the link can still be
    // read and selected as text below.
    if (const auto image = core::crispQr(setup.link, 190))
        qr->setPixmap(QPixmap::fromImage(image->scaledToWidth(190)));
    qr->setToolTip(setup.link);
    boxColumn->addWidget(qr);
    auto *link = new QLabel(setup.link, box);
    link->setObjectName(u"displaySetupLink"_s);
    link->setWordWrap(true);
    link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    kit::setRole(link, u"caption"_s);
    boxColumn->addWidget(link);
    auto *copy = kit::makeButton(kit::ButtonKind::Secondary, u"Copy Link"_s, box);
    copy->setObjectName(u"displaySetupCopy"_s);
    boxColumn->addWidget(copy);
    auto *tip = new QLabel(u"💡 ມືຖື/ແທັບເລັດເກົ່າ: ສະແກນ QR ນີ້ · ຈໍ 2 ຂອງຄອມ: ເປີດລິ້ງໃນ Chrome "
                           u"ລາກໄປຈໍ 2 ກົດ F11"_s,
            box);
    tip->setWordWrap(true);
    kit::setRole(tip, u"caption"_s);
    boxColumn->addWidget(tip);
    auto *promo = kit::makeButton(kit::ButtonKind::Primary, u"ຕັ້ງໜ້າຈໍໂຄສະນາ (ຕອນຫວ່າງ)"_s, box);
    promo->setObjectName(u"displaySetupPromo"_s);
    boxColumn->addWidget(promo);
    column->addWidget(box);
    return content;
}

// The base class is initialised first and reads `setup` while it is still whole; the move into
// _setup comes after.
DisplaySetupDialog::DisplaySetupDialog(Setup setup)
    : StyledDialog(buildContent(setup), u"cast"_s, nullptr, u"ຈໍລູກຄ້າ (Customer Display)"_s)
    , _setup(std::move(setup))
{
    setObjectName(u"displaySetupDialog"_s);
    setMaxCardWidth(360);
    _switch = findChild<QCheckBox *>(u"displaySetupSwitch"_s);
    _linkBox = findChild<QWidget *>(u"displaySetupLinkBox"_s);
    connect(_switch, &QCheckBox::toggled, this, [this](bool on) {
        _setup.on = on;
        if (_setup.onSwitch)
            _setup.onSwitch(on);
        refresh();
    });
    connect(findChild<QPushButton *>(u"displaySetupCopy"_s), &QPushButton::clicked, this,
            &DisplaySetupDialog::copyLink);
    connect(findChild<QPushButton *>(u"displaySetupPromo"_s), &QPushButton::clicked, this, [this] {
        // The callback is copied out first so that nothing of the dialog is used after done(), and
        // the editor opens once this dialog has been told to close.
        auto next = _setup.onEditPromo;
        done(false);
        if (next)
            next();
    });
    refresh();
}

void DisplaySetupDialog::copyLink()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(_setup.link);
    showMessageBar(this, u"📋 ກ໊ອບປີ້ລິ້ງຈໍລູກຄ້າແລ້ວ"_s, MessageKind::Info, 4000);
}

void DisplaySetupDialog::refresh()
{
    // Hiding the box changes the height the content needs, so the card is laid out again each
    // time.
    _linkBox->setVisible(_setup.on);
    relayout();
}

} // namespace ui

#include "moc_display_setup_dialog.cpp"
