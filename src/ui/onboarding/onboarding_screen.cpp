/*
 * Runs the onboarding wizard as a thin view over OnboardingModel: clicks and typing call the
 * model, and its changed signal runs refresh(), which redraws step, tiles, buttons and pictures
 * from the model's state. The page builders must have run before the first refresh(), because they
 * create the widgets it reaches through member pointers. When the model reports closed, the answer
 * is stored and the dialog accepted; done() then sends it on through closedWith. showOnboarding()
 * wraps this in a task that opens the dialog and waits for that signal.
 */
#include "ui/onboarding/onboarding_screen.h"

#include "base/async.h"
#include "core/menu/menu_feature.h"
#include "core/onboarding/shop_type_presets.h"
#include "base/async/shared_outcome.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/onboarding/feature_tile.h"
#include "ui/onboarding/onboarding_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {


// The titles share one object name, so a lookup by "page-title" has to start from a single page to
// find a certain one.
QLabel *title(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"page-title"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    kit::setTone(label, kit::Tone::Display);
    return label;
}

QLabel *line(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    kit::setTone(label, kit::Tone::Muted);
    return label;
}

// `page` in a scroll area, so a page taller than a small screen can still be read whole.
QWidget *scrolling(QWidget *page)
{
    // Created without a parent: the stacked widget becomes its owner when the result is added, and
    // setWidget() moves the page from the dialog into the scroll area.
    auto *scroll = new QScrollArea;
    // A page named "x" would give "x-scroll"; the pages wrapped by the constructor carry no name
    // and get "page-scroll".
    scroll->setObjectName(page->objectName().isEmpty() ? u"page-scroll"_s
                                                       : page->objectName() + u"-scroll"_s);
    // Lets the page follow the viewport's width, so word-wrapped labels break at the visible edge
    // and a stretch can use spare height.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    return scroll;
}

// A picked picture for display: an inline "data:" reference or a local file path.
QPixmap pictureOf(const QString &ref)
{
    QPixmap pixmap;
    if (ref.startsWith(u"data:"_s)) {
        const qsizetype comma = ref.indexOf(u',');
        // indexOf() gives -1 when there is no comma, and the pixmap then stays null. In
        // "data:image/jpeg;base64,AAAA" the comma is at 22 and decoding starts at 23; the part
        // before it is not checked, as Qt tells the picture format from the bytes.
        if (comma > 0)
            pixmap.loadFromData(QByteArray::fromBase64(ref.mid(comma + 1).toLatin1()));
    } else if (!ref.isEmpty()) {
        // A file that has gone or cannot be read leaves the pixmap null, which refresh() turns
        // into an empty icon.
        pixmap.load(ref);
    }
    return pixmap;
}

QVBoxLayout *column(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    return layout;
}

} // namespace

// The model is a child of the dialog and is destroyed with it, so the lambdas that use _model stay
// within its lifetime.
OnboardingScreen::OnboardingScreen(core::FirebaseFirestore &docs, QString shopId, base::Prefs *prefs,
        OnboardingPictures *pictures, QWidget *parent)
    : QDialog(parent)
    , _model(new OnboardingModel(docs, std::move(shopId), prefs, pictures, this))
{
    setObjectName(u"onboarding"_s);
    setWindowTitle(u"Vexlo Plondi POS"_s);
    auto *layout = new QVBoxLayout(this);

    auto *dots = new QHBoxLayout;
    dots->addStretch(1);
    // refresh() uses one page index for both the dots and the stack, so kPageCount has to agree
    // with the number of pages added below.
    for (int i = 0; i < OnboardingModel::kPageCount; ++i) {
        auto *dot = new QLabel(this);
        dot->setObjectName(u"step-dot-%1"_s.arg(i));
        dot->setFixedHeight(8);
        _dots << dot;
        dots->addWidget(dot);
    }
    dots->addStretch(1);
    layout->addLayout(dots);
    _caption = new QLabel(this);
    _caption->setObjectName(u"onboarding-step"_s);
    _caption->setAlignment(Qt::AlignCenter);
    kit::setTone(_caption, kit::Tone::Muted);
    layout->addWidget(_caption);

    _pages = new QStackedWidget(this);
    _pages->setObjectName(u"onboarding-pages"_s);
    // The order of these calls fixes the index of each page: welcome 0, type 1, features 2, info
    // 3, QR 4, done 5. The type and features pages go in unwrapped because they have a scroll area
    // of their own around the tiles, which keeps their title in place while the tiles move.
    _pages->addWidget(scrolling(pageWelcome()));
    _pages->addWidget(pageType());
    _pages->addWidget(pageFeatures());
    _pages->addWidget(scrolling(pageInfo()));
    _pages->addWidget(scrolling(pageQr()));
    _pages->addWidget(scrolling(pageDone()));
    layout->addWidget(_pages, 1);

    _bottomBar = new QWidget(this);
    auto *bar = new QHBoxLayout(_bottomBar);
    auto *back = new QPushButton(u"← ກັບ"_s, _bottomBar);
    back->setObjectName(u"onboarding-back"_s);
    back->setFlat(true);
    connect(back, &QPushButton::clicked, _model, &OnboardingModel::back);
    bar->addWidget(back);
    bar->addStretch(1);
    auto *skip = new QPushButton(u"ຂ້າມ"_s, _bottomBar);
    skip->setObjectName(u"onboarding-skip"_s);
    skip->setProperty("variant", u"muted"_s);
    // Skip and next lead to the same model call, which is not told which of the two was pressed.
    connect(skip, &QPushButton::clicked, _model, &OnboardingModel::next);
    bar->addWidget(skip);
    auto *next = new QPushButton(u"ຕໍ່ໄປ →"_s, _bottomBar);
    next->setObjectName(u"onboarding-next"_s);
    connect(next, &QPushButton::clicked, _model, &OnboardingModel::next);
    bar->addWidget(next);
    layout->addWidget(_bottomBar);

    connect(_model, &OnboardingModel::changed, this, &OnboardingScreen::refresh);
    connect(_model, &OnboardingModel::closed, this, &OnboardingScreen::onModelClosed);
    // The connection above only brings later changes; this call shows the starting state. It has
    // to stay below the page builders, the dots and the bar.
    refresh();
    if (parent)
        parent->window()->installEventFilter(this); // follows the window it covers
    fitToScreen();
}

// Only watches: the event goes on to the base class and its result is returned, so the owner
// window still handles its own move or resize. The parent is tested first because a dialog without
// one has no window to compare with.
bool OnboardingScreen::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move)
            && parentWidget() && watched == parentWidget()->window())
        fitToScreen();
    return QDialog::eventFilter(watched, event);
}

// The base class goes first because QDialog may position a dialog that has no place yet when it is
// shown; the fit then has the last word.
void OnboardingScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitToScreen();
}

void OnboardingScreen::fitToScreen()
{
    // Embedded as a plain child widget, the screen is placed by whatever holds it, and setting a
    // geometry here would work against that.
    if (!isWindow())
        return;
    // Over the application's window it takes that window's place, as a full page would;
    // alone it is a column no taller than the screen.
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        // For two top-level windows geometry() and setGeometry() both leave out the window frame,
        // so the content areas coincide.
        setGeometry(owner->geometry());
        return;
    }
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 560, 760);
    // A screen with 1024 x 700 available gives 560 x 700: each side is limited on its own. Without
    // a known screen the fallback area gives the full 560 x 760.
    resize(qMin(560, area.width()), qMin(760, area.height()));
}

QWidget *OnboardingScreen::pageWelcome()
{
    auto *page = new QWidget(this);
    auto *layout = column(page);
    layout->addStretch(1);
    auto *logo = new QLabel(page);
    logo->setObjectName(u"welcome-logo"_s);
    logo->setAlignment(Qt::AlignCenter);
    const QPixmap asset(u":/assets/logo_orange.png"_s);
    // A missing or unreadable resource gives a null pixmap, and the label then falls back to an
    // emoji plus an icon name in a property.
    if (!asset.isNull()) {
        logo->setPixmap(asset.scaled(130, 130, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        logo->setProperty("materialIcon", u"storefront"_s);
        logo->setText(u"🏪"_s);
        kit::setRole(logo, u"heroAccent"_s);
    }
    layout->addWidget(logo);
    layout->addWidget(title(u"ຍິນດີຕ້ອນຮັບ 🎉"_s, page));
    auto *product = new QLabel(u"Vexlo Plondi POS"_s, page);
    product->setAlignment(Qt::AlignCenter);
    kit::setRole(product, u"accentTitle"_s);
    layout->addWidget(product);
    layout->addWidget(line(u"ຕັ້ງຮ້ານງ່າຍໆ ໃນ 1 ນາທີ"_s, page));
    layout->addStretch(1);
    auto *start = new QPushButton(u"ເລີ່ມຕັ້ງຄ່າ →"_s, page);
    start->setObjectName(u"onboarding-start"_s);
    start->setMinimumHeight(44);
    // The welcome page needs its own way forward, since the bar with the next button belongs to
    // the pages after it.
    connect(start, &QPushButton::clicked, _model, &OnboardingModel::next);
    layout->addWidget(start);
    _skipAll = new QPushButton(u"ຂ້າມທັງໝົດ"_s, page);
    _skipAll->setObjectName(u"onboarding-skip-all"_s);
    _skipAll->setProperty("variant", u"muted"_s);
    // skipAll() returns a task, so the click only starts it and the window stays responsive.
    // refresh() keeps the button disabled while the model is busy, which holds off a second start.
    connect(_skipAll, &QPushButton::clicked, this,
            [this] { base::spawn(_model->skipAll(), u"Onboarding skip-all"_s); });
    layout->addWidget(_skipAll);
    return page;
}

QWidget *OnboardingScreen::pageType()
{
    auto *page = new QWidget(this);
    auto *layout = column(page);
    layout->addWidget(title(u"🏪 ເຈົ້າຂາຍຫຍັງ?"_s, page));
    layout->addWidget(line(u"ເລືອກປະເພດຮ້ານ → ໃສ່ໝວດສິນຄ້າໃຫ້ອັດຕະໂນມັດ"_s, page));
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *grid = new QWidget(scroll);
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setSpacing(10);
    const QList<core::ShopTypePreset> &presets = core::shopTypePresets();
    for (int i = 0; i < presets.size(); ++i) {
        // The label doubles as the key: it goes to chooseShopType() on a click, and refresh()
        // compares the tile's shopType property with the model's choice. Two presets with the same
        // label would be shown as selected together. The lambda takes its own copy.
        const QString label = presets[i].label;
        auto *tile = new QPushButton(label, grid);
        tile->setObjectName(u"shop-type-%1"_s.arg(i));
        tile->setProperty("shopType", label);
        tile->setMinimumHeight(48);
        connect(tile, &QPushButton::clicked, _model,
                [this, label] { _model->chooseShopType(label); });
        _typeTiles << tile;
        // Two tiles a row: preset 5 lands in row 2, column 1.
        gridLayout->addWidget(tile, i / 2, i % 2);
    }
    scroll->setWidget(grid);
    layout->addWidget(scroll, 1);
    return page;
}

QWidget *OnboardingScreen::pageFeatures()
{
    auto *page = new QWidget(this);
    auto *layout = column(page);
    layout->addWidget(
            title(u"🧩 ຮ້ານເຈົ້າໃຊ້ຫຍັງແດ່?"_s, page));
    // Stays empty until refresh() fills it with the model's text.
    _featuresLine = line(QString(), page);
    _featuresLine->setObjectName(u"features-line"_s);
    layout->addWidget(_featuresLine);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *listLayout = new QVBoxLayout(list);
    for (const core::MenuFeature &feature : core::menuFeatures()) {
        auto *tile = new FeatureTile(feature, list);
        // Copied so that the click handler does not hold on to the loop's reference. refresh()
        // reads the id back from the tile's featureId property, which this loop does not set, so
        // it has to come from FeatureTile.
        const QString id = feature.id;
        connect(tile, &QPushButton::clicked, _model, [this, id] { _model->toggleFeature(id); });
        _featureTiles << tile;
        listLayout->addWidget(tile);
    }
    auto *info = new QLabel(u"ຂາຍ · ກະ · ລາຍງານ · ຕັ້ງຄ່າ ມີສະເໝີ\n"
                            u"ປ່ຽນພາຍຫຼັງໄດ້ທີ່ ເມນູ ☰ → ແກ້ເມນູ"_s,
            list);
    info->setObjectName(u"features-info"_s);
    kit::setTone(info, kit::Tone::Muted);
    listLayout->addWidget(info);
    listLayout->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    return page;
}

QWidget *OnboardingScreen::pageInfo()
{
    auto *page = new QWidget(this);
    auto *layout = column(page);
    layout->addWidget(title(u"📛 ຂໍ້ມູນຮ້ານ"_s, page));
    _logoButton = new QPushButton(page);
    _logoButton->setObjectName(u"logo-button"_s);
    _logoButton->setFixedSize(96, 96);
    _logoButton->setIconSize(QSize(92, 92));
    _logoButton->setProperty("variant", u"logoPick"_s);
    connect(_logoButton, &QPushButton::clicked, this,
            [this] { base::spawn(_model->pickLogo(), u"Onboarding logo pick"_s); });
    layout->addWidget(_logoButton, 0, Qt::AlignHCenter);

    // One row for each text field: object name, placeholder, icon name and the model setter that
    // receives the text. A further plain field needs only another row.
    struct Field
    {
        const char *key;
        QString label;
        const char *icon;
        void (OnboardingModel::*set)(const QString &);
    };
    const Field fields[] = {
            {"shop-name", u"ຊື່ຮ້ານ"_s, "store", &OnboardingModel::setName},
            {"shop-address", u"ທີ່ຢູ່"_s, "location_on", &OnboardingModel::setAddress},
            {"shop-phone", u"ເບີໂທ"_s, "phone", &OnboardingModel::setPhone},
    };
    for (const Field &f : fields) {
        auto *edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(f.key));
        edit->setPlaceholderText(f.label);
        edit->setProperty("materialIcon", QLatin1String(f.icon));
        edit->setMinimumHeight(qMax(40, kit::TextField::fieldHeightFor(edit->font())));
        // Copies the member pointer out of the row, because the local table is gone by the time
        // the user types.
        const auto set = f.set;
        // textChanged passes on each edit as it happens, so the model holds the current text
        // without a submit step. refresh() does not write to these fields, so a change cannot loop
        // back into them or move the cursor.
        connect(edit, &QLineEdit::textChanged, _model,
                [this, set](const QString &text) { (_model->*set)(text); });
        layout->addWidget(edit);
    }
    // Depends on the "shop-phone" key in the table above: if that is renamed, this lookup returns
    // null. The hint only picks the layout of an on-screen keyboard and does not filter what is
    // typed.
    page->findChild<QLineEdit *>(u"shop-phone"_s)
            ->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    layout->addStretch(1);
    return page;
}

QWidget *OnboardingScreen::pageQr()
{
    auto *page = new QWidget(this);
    auto *layout = column(page);
    layout->addWidget(title(u"💸 QR ໂອນເງິນ"_s, page));
    layout->addWidget(line(u"ລູກຄ້າສະແກນຈ່າຍໄດ້ + ໂຊເທິງບິນ"_s, page));
    _qrButton = new QPushButton(page);
    _qrButton->setObjectName(u"qr-button"_s);
    _qrButton->setFixedSize(220, 220);
    _qrButton->setIconSize(QSize(210, 210));
    // As with the logo, the pick is a task that waits for the user; the new picture appears when
    // the model emits changed.
    connect(_qrButton, &QPushButton::clicked, this,
            [this] { base::spawn(_model->pickQr(), u"Onboarding QR pick"_s); });
    layout->addWidget(_qrButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QWidget *OnboardingScreen::pageDone()
{
    auto *page = new QWidget(this);
    auto *layout = column(page);
    layout->addStretch(1);
    auto *check = new QLabel(u"✅"_s, page);
    check->setProperty("materialIcon", u"check_circle"_s);
    check->setAlignment(Qt::AlignCenter);
    kit::setRole(check, u"heroSuccess"_s);
    layout->addWidget(check);
    layout->addWidget(title(u"ພ້ອມຂາຍແລ້ວ! 🚀"_s, page));
    auto *tips = new QLabel(u"💡 ເຄັດລັບເລີ່ມຕົ້ນ:\n"
                            u"• ໜ້າຂາຍມີການ໌ດ 🚀 ເລີ່ມຕົ້ນໃຊ້ງານ — ພາເຮັດເທື່ອລະຂັ້ນ\n"
                            u"• ກົດປຸ່ມ ➕ ມຸມລຸ່ມຊ້າຍ ເພື່ອເພີ່ມສິນຄ້າ\n"
                            u"• ແຕະສິນຄ້າ → ຢືນຢັນ → ຈ່າຍເງິນ → ພິມບິນ\n"
                            u"• ເມນູ ☰ ເຊື່ອງ/ສະແດງ ລາຍການໄດ້ທີ່ ແກ້ເມນູ"_s,
            page);
    tips->setObjectName(u"done-tips"_s);
    tips->setWordWrap(true);
    kit::setRole(tips, u"tintCard"_s);
    layout->addWidget(tips);
    layout->addStretch(1);
    // Made without a text, because refresh() sets both text and icon according to the busy state.
    _finish = new QPushButton(page);
    _finish->setObjectName(u"onboarding-finish"_s);
    _finish->setMinimumHeight(48);
    connect(_finish, &QPushButton::clicked, this,
            [this] { base::spawn(_model->finish(), u"Onboarding finish"_s); });
    layout->addWidget(_finish);
    return page;
}

// Rewrites each state-dependent widget from the model without tracking what changed, so it may be
// called at any time after construction and repeated calls give the same picture. It also loads
// the logo and QR pictures anew on each call.
void OnboardingScreen::refresh()
{
    const int page = _model->page();
    _pages->setCurrentIndex(page);
    for (int i = 0; i < _dots.size(); ++i) {
        // With the fixed height of 8, the current dot becomes a 22 wide bar and the others stay 8
        // x 8.
        _dots[i]->setFixedWidth(i == page ? 22 : 8);
        kit::setRole(_dots[i], u"pageDot"_s);
        kit::setState(_dots[i], "selected", i == page);
    }
    _caption->setText(_model->stepCaption());
    _bottomBar->setVisible(_model->hasBottomBar());

    const bool busy = _model->isBusy();
    _skipAll->setEnabled(!busy);
    _finish->setEnabled(!busy);
    // While busy the finish button shows a small spinner in place of its point-of-sale icon.
    _finish->setText(busy ? u"⏳ ເລີ່ມຂາຍ"_s : u"ເລີ່ມຂາຍ"_s);
    _finish->setProperty("materialIcon", busy ? u"spinner"_s : u"point_of_sale"_s);

    // as_const keeps the range-for from detaching the list, which a loop over a non-const QList
    // may do.
    for (QPushButton *tile : std::as_const(_typeTiles)) {
        const bool chosen = _model->shopType() == tile->property("shopType").toString();
        kit::setRole(tile, u"typeTile"_s);
        kit::setState(tile, "selected", chosen);
    }
    _featuresLine->setText(_model->featuresLine());
    for (FeatureTile *tile : std::as_const(_featureTiles))
        tile->setOn(_model->isFeatureOn(tile->property("featureId").toString()));

    // Without a reference the icon is emptied and the prompt text returns, so removing a picture
    // needs no separate path.
    const QPixmap logo = _model->logo() ? pictureOf(*_model->logo()) : QPixmap();
    _logoButton->setIcon(logo.isNull() ? QIcon() : QIcon(logo));
    _logoButton->setText(_model->logo() ? QString() : u"📷\nໂລໂກ້ຮ້ານ"_s);
    const QPixmap qr = _model->qrPath() ? pictureOf(*_model->qrPath()) : QPixmap();
    _qrButton->setIcon(qr.isNull() ? QIcon() : QIcon(qr));
    _qrButton->setText(_model->qrPath() ? QString() : u"▦\nແຕະເພື່ອອັບໂຫຼດ QR"_s);
}

void OnboardingScreen::onModelClosed(bool finished)
{
    // Has to be set before accept(), which runs done() and so emits the answer before it returns.
    _outcome = finished;
    accept();
}

// Accepting, Escape and closing the window all end here. Only an accepted dialog passes on
// _outcome; a rejected one reports nullopt. _closed keeps a second call from emitting again.
void OnboardingScreen::done(int r)
{
    // With WA_DeleteOnClose the base class only schedules the deletion, so the members can still
    // be read after this call.
    QDialog::done(r);
    if (_closed)
        return;
    _closed = true;
    Q_EMIT closedWith(r == QDialog::Accepted ? _outcome : std::nullopt);
}

QCoro::Task<std::optional<bool>> showOnboarding(QWidget *parent, core::FirebaseFirestore &docs,
        QString shopId, base::Prefs *prefs, OnboardingPictures *pictures)
{
    auto *screen = new OnboardingScreen(docs, std::move(shopId), prefs, pictures, parent);
    // The dialog frees itself after closing; with a null parent nothing else would own it.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->open();
    // open() returns at once, so the wait is in place before the user can close the dialog. The
    // result is an optional within an optional: the outer one is empty when the wait ended without
    // the signal, the inner one is the wizard's answer. The next line folds both empty cases into
    // one nullopt.
    auto outcome = co_await base::untilSignal(screen, &OnboardingScreen::closedWith);
    co_return outcome ? *outcome : std::nullopt;
}

} // namespace ui

#include "moc_onboarding_screen.cpp"
