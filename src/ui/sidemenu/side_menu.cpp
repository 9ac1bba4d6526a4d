/*
 * Draws the drawer that slides over the counter as a full-size child of the screen: a panel at the
 * left and a dimmed area beside it. Content is never kept up to date in place; the whole body is
 * built anew from the content callback on opening, and on a language change while open. Taps on
 * the photo, the edit row and logout leave as signals for the owner to act on, and closing only
 * hides the widget.
 */
#include "ui/sidemenu/side_menu.h"

#include "ui/kit/theme/style_role.h"
#include "ui/menu/grouped_menu.h"
#include "ui/cart/counter_model.h"
#include "ui/sidemenu/side_menu_model.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/app_locale.h"
#include "ui/kit/theme/locale_notifier.h"
#include "ui/kit/theme/material_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// An upper limit: paintEvent makes the panel narrower when the window is.
constexpr int kPanelWidth = 300;
constexpr int kPhotoSize = 70;

// The photo cut to a circle; null when the data is not an image.
QPixmap roundPhoto(const QString &base64)
{
    // Takes bare base64 as well as a data URL. Of "data:image/png;base64,XXXX" only the part after
    // the comma is decoded; text without that prefix is decoded whole.
    QString data = base64;
    if (const qsizetype comma = data.indexOf(u','); data.startsWith(u"data:") && comma > 0)
        data = data.mid(comma + 1);
    const QImage image = QImage::fromData(QByteArray::fromBase64(data.toLatin1()));
    if (image.isNull())
        return {};
    QPixmap out(kPhotoSize, kPhotoSize);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, kPhotoSize, kPhotoSize);
    // The clip has to be set before the image is drawn; the corners outside the circle then stay
    // transparent.
    p.setClipPath(circle);
    p.drawImage(QRect(0, 0, kPhotoSize, kPhotoSize),
            image.scaled(kPhotoSize, kPhotoSize, Qt::KeepAspectRatioByExpanding,
                    Qt::SmoothTransformation));
    return out;
}

} // namespace

SideMenu::SideMenu(QWidget *screen, ContentSource content, const LocaleNotifier &locale)
    : QWidget(screen)
    , _content(std::move(content))
    , _locale(locale)
    , _panel(new QWidget(this))
    , _panelLayout(new QVBoxLayout(_panel))
{
    setObjectName(u"posSideMenu"_s);
    setFocusPolicy(Qt::StrongFocus);
    _panel->setObjectName(u"posSideMenuPanel"_s);
    kit::setRole(_panel, u"sheetCard"_s);
    _panel->setAutoFillBackground(true);
    _panelLayout->setContentsMargins(0, 0, 0, 0);
    _panelLayout->setSpacing(0);
    // The drawer is not in a layout of the screen, so it watches the screen's resize events to
    // keep covering it.
    screen->installEventFilter(this);
    // A closed drawer needs no rebuild here, since open() makes one anyway.
    connect(&locale, &LocaleNotifier::changed, this, [this] {
        if (isOpen())
            rebuild();
    });
    hide();
}

void SideMenu::open()
{
    // Built before it is shown, so old rows never flash up. The drawer then covers the whole
    // screen, is raised above its siblings and takes the focus, without which Escape would not
    // reach keyPressEvent.
    rebuild();
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void SideMenu::close()
{
    hide();
}

void SideMenu::rebuild()
{
    const QString lang = _locale.value();
    const Content c = _content(lang);
    // Deletion waits for the event loop, so the old body is hidden right away; otherwise it would
    // be visible beside the new one until then.
    if (_body) {
        _body->hide();
        _body->deleteLater(); // a row's click may be running
    }
    _body = new QWidget(_panel);
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(_body);
    header->setObjectName(u"sideMenuHeader"_s);
    kit::setRole(header, u"brandBar"_s);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 20, 16, 14);
    headerColumn->setSpacing(6);
    auto *photo = new QPushButton(header);
    photo->setObjectName(u"sideMenuPhoto"_s);
    photo->setFlat(true);
    photo->setFixedSize(kPhotoSize + 6, kPhotoSize + 6);
    photo->setIconSize(QSize(kPhotoSize, kPhotoSize));
    const QPixmap round = roundPhoto(c.photo);
    // Missing or undecodable photo data gives a null pixmap, and the person icon stands in.
    photo->setIcon(round.isNull() ? materialIcon(u"person"_s, AppColors::onFill()) : QIcon(round));
    photo->setToolTip(u"ປ່ຽນຮູບ"_s);
    headerColumn->addWidget(photo);
    auto *name = new QLabel(c.name, header);
    name->setObjectName(u"sideMenuName"_s);
    // Names are free text; as plain text, any markup in them is shown literally and not
    // interpreted.
    name->setTextFormat(Qt::PlainText);
    kit::setRole(name, u"posBarTitle"_s);
    headerColumn->addWidget(name);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    auto *role = new QLabel(roleLabel(c.role), header);
    role->setObjectName(u"sideMenuRole"_s);
    role->setTextFormat(Qt::PlainText);
    kit::setRole(role, u"posChip"_s);
    chips->addWidget(role);
    auto *shift = new QLabel(u"● "_s + shiftStateText(c.shiftOpen), header);
    shift->setObjectName(u"sideMenuShift"_s);
    kit::setRole(shift, u"shiftPill"_s);
    kit::setState(shift, "open", c.shiftOpen);
    chips->addWidget(shift);
    chips->addStretch(1);
    headerColumn->addLayout(chips);
    column->addWidget(header);

    // Left empty when the role may not edit the menu. When set, it reports the language the rows
    // were built in.
    GroupedMenu::EditAction onEdit;
    if (c.editRow)
        onEdit = [this, lang](const QStringList &ids) { Q_EMIT editRequested(ids, lang); };
    auto *menu = new GroupedMenu(c.items, c.hidden, lang, u"pos"_s, onEdit, _body);
    // The stretch gives the menu all spare height, which keeps logout at the bottom edge.
    column->addWidget(menu, 1);

    auto *logout = new QPushButton(AppLocale::get(u"logout"_s, lang), _body);
    logout->setObjectName(u"sideMenuLogout"_s);
    logout->setIcon(materialIcon(u"logout"_s, AppColors::errorRed()));
    logout->setFlat(true);
    kit::setRole(logout, u"dangerText"_s);
    column->addWidget(logout);

    _panelLayout->addWidget(_body);
    // The buttons belong to the body, so these connections vanish with it and a rebuild does not
    // stack up signals.
    connect(photo, &QPushButton::clicked, this, &SideMenu::photoTapped);
    connect(logout, &QPushButton::clicked, this, &SideMenu::logoutRequested);
}

void SideMenu::mousePressEvent(QMouseEvent *event)
{
    // With a 300 pixel panel, a press at x = 500 falls on the dimmed area and closes the drawer,
    // while one at x = 100 does not.
    if (!_panel->geometry().contains(event->position().toPoint()))
        close();
    QWidget::mousePressEvent(event);
}

void SideMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        // Escape is used up here, so it does not travel on to the screen below.
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SideMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes while hidden are skipped, because open() sets the geometry again.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SideMenu::paintEvent(QPaintEvent *)
{
    // The panel follows the drawer's size: a 1024 pixel window gives 300 of panel and 724 of
    // scrim, a 240 pixel one is filled by the panel.
    _panel->setGeometry(0, 0, std::min(kPanelWidth, width()), height());
    QPainter p(this);
    p.fillRect(rect(), AppColors::scrim()); // the scrim beside the drawer, as dialogs have
}

} // namespace ui

#include "moc_side_menu.cpp"
