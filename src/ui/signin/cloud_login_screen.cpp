/*
 * Builds the login page and turns the model's signals into widget changes, dialogs and navigation.
 * The constructor lays out the header and two cards, connects the signals, then starts the demo
 * sign-in attempt. A sign-in goes from doLogin through the model and comes back as onSignedIn,
 * which swaps in the sale screen, or onLoginFailed, whose dialog can lead on to the server
 * settings. A password reset instead hands its outcome straight back to sendReset. _typing
 * remembers the field in use before a sign-in, so that a closing dialog can return the focus to
 * it.
 */
#include "ui/signin/cloud_login_screen.h"

#include "base/async.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/signin/cloud_login_model.h"
#include "ui/signin/dialog_keys.h"
#include "ui/signin/forgot_password_dialog.h"
#include "ui/signin/progress_ring.h"
#include "ui/signin/server_settings_button.h"
#include "ui/signin/server_settings_dialog.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Both values are 0xAARRGGBB, so the leading FF means fully opaque. The red marks the failed
// sign-in and refused reset dialogs, the green the message that a link was sent.
const QColor kLoginRed = QColor::fromRgba(0xFFC62828);
const QColor kSentGreen = QColor::fromRgba(0xFF2E7D32);

kit::Card *cardFrame(const QString &name, QWidget *parent)
{
    auto *card = new kit::Card(parent, kit::Card::Look::Outlined);
    card->setObjectName(name);
    return card;
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    return new kit::LaoLabel(text, kit::Tone::Body, parent);
}

} // namespace

CloudLoginScreen::CloudLoginScreen(SignInServices services, QWidget *parent)
    : QWidget(parent)
    , _services(std::move(services))
    , _model(new CloudLoginModel(_services, this))
{
    setObjectName(u"cloudLoginScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // Lets the content follow the width of the view; otherwise it would keep its own size and
    // neither span nor centre in a wide window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 24);
    layout->setSpacing(16);
    layout->addWidget(buildHeader());
    auto *column = new QVBoxLayout;
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(16);
    auto *centre = new QWidget(content);
    // The cards' column is at most 460 wide and is centred below. The header is added without an
    // alignment, so it spans the full width.
    centre->setMaximumWidth(460);
    centre->setLayout(column);
    column->addWidget(buildCard());
    column->addWidget(buildNewShopCard());
    layout->addWidget(centre, 0, Qt::AlignHCenter);
    // Takes up the spare height, which keeps the cards at the top of a tall window.
    layout->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Connected after the build calls, because the slots use widgets that buildHeader and
    // buildCard create.
    connect(_model, &CloudLoginModel::busyChanged, this, &CloudLoginScreen::onBusyChanged);
    connect(_model, &CloudLoginModel::passwordHiddenChanged, this,
            &CloudLoginScreen::onPasswordHiddenChanged);
    connect(_model, &CloudLoginModel::signedIn, this, &CloudLoginScreen::onSignedIn);
    connect(_model, &CloudLoginModel::loginFailed, this, &CloudLoginScreen::onLoginFailed);
    connect(_model, &CloudLoginModel::demoFillRequested, this,
            [this](const QString &email, const QString &password) {
                // Only shows the login: the model passes the same values to its own doLogin, so
                // this page's doLogin is not involved.
                _email->setText(email);
                _password->setText(password);
            });
    // The signal reports changes only, so the first state is applied by hand. It sets the echo
    // mode and gives the eye action its first icon.
    onPasswordHiddenChanged(_model->isPasswordHidden());
    // A QCoro task starts running when it is called, up to its first suspension, so this stays
    // last: a signal emitted early still finds the page built and connected.
    base::spawn(_model->signInDemoOnce(), u"login: demo sign-in"_s);
}

QWidget *CloudLoginScreen::buildHeader()
{
    auto *header = new QFrame(this);
    header->setObjectName(u"loginHeader"_s);
    kit::setRole(header, u"brandBar"_s);
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(24, 36, 24, 12);
    layout->setSpacing(6);
    auto *logo = new QLabel(header);
    logo->setObjectName(u"loginLogo"_s);
    logo->setAlignment(Qt::AlignCenter);
    const QPixmap asset(u":/assets/logo_white.png"_s);
    if (!asset.isNull()) {
        // Scales to fit within 88 x 88 without distortion: a 200 x 100 image becomes 88 x 44.
        logo->setPixmap(asset.scaled(88, 88, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        // The pixmap is null when the resource cannot be loaded; a glyph from the icon font then
        // fills the logo's place.
        logo->setText(materialGlyph(u"storefront"_s));
        logo->setFont(materialFont(72));
        kit::setTone(logo, kit::Tone::OnBrand);
    }
    layout->addWidget(logo);
    auto *title = new QLabel(u"Vexlo Plondi POS"_s, header);
    title->setObjectName(u"loginTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    kit::setRole(title, u"onBrandDisplay"_s);
    layout->addWidget(title);
    auto *subtitle = new QLabel(u"ເຂົ້າສູ່ລະບົບ ເພື່ອຈັດການຮ້ານ"_s, header);
    subtitle->setObjectName(u"loginSubtitle"_s);
    subtitle->setAlignment(Qt::AlignCenter);
    kit::setTone(subtitle, kit::Tone::OnBrandSubtitle);
    layout->addWidget(subtitle);
    _server = new ServerSettingsButton(_services, header);
    layout->addWidget(_server, 0, Qt::AlignHCenter);
    return header;
}

QWidget *CloudLoginScreen::buildCard()
{
    auto *card = cardFrame(u"loginCard"_s, this);
    auto *layout = card->body();
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(8);

    layout->addWidget(fieldLabel(u"ອີເມວ (Email)"_s, card));
    _email = new QLineEdit(card);
    _email->setObjectName(u"loginEmail"_s);
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // Takes the larger of 40 and the height worked out for the font: a result of 34 gives 40, a
    // result of 52 gives 52, so a large font is not cut off.
    _email->setMinimumHeight(qMax(40, kit::TextField::fieldHeightFor(_email->font())));
    layout->addWidget(_email);

    layout->addWidget(fieldLabel(u"ລະຫັດຜ່ານ (Password)"_s, card));
    _password = new QLineEdit(card);
    _password->setObjectName(u"loginPassword"_s);
    _password->setMinimumHeight(qMax(40, kit::TextField::fieldHeightFor(_password->font())));
    // Added with an empty icon; onPasswordHiddenChanged supplies it at the end of the constructor
    // and again after each toggle.
    _eye = _password->addAction(QIcon(), QLineEdit::TrailingPosition);
    _eye->setObjectName(u"loginEye"_s);
    connect(_eye, &QAction::triggered, _model, &CloudLoginModel::togglePasswordHidden);
    // Enter signs in from either field.
    connect(_email, &QLineEdit::returnPressed, this, &CloudLoginScreen::doLogin);
    connect(_password, &QLineEdit::returnPressed, this, &CloudLoginScreen::doLogin);
    layout->addWidget(_password);
    layout->addSpacing(8);

    _loginSlot = new QStackedWidget(card);
    // The fixed height keeps the widgets below from moving when the button and the ring change
    // places.
    _loginSlot->setFixedHeight(46);
    _login = kit::makeButton(kit::ButtonKind::Primary, u"ເຂົ້າສູ່ລະບົບ"_s, _loginSlot);
    _login->setObjectName(u"loginButton"_s);
    connect(_login, &QPushButton::clicked, this, &CloudLoginScreen::doLogin);
    // The order of the two pages matters: onBusyChanged selects the button as index 0 and the ring
    // as index 1.
    _loginSlot->addWidget(_login);
    auto *busy = new QWidget(_loginSlot);
    busy->setObjectName(u"loginBusy"_s);
    auto *busyLayout = new QVBoxLayout(busy);
    // The ring's timer starts on its show event, so it costs nothing while the button's page is
    // the one in front.
    busyLayout->addWidget(new ProgressRing(AppColors::brandOrange(), 26, busy), 0, Qt::AlignCenter);
    _loginSlot->addWidget(busy);
    layout->addWidget(_loginSlot);

    _forgot = new QPushButton(u"ລືມລະຫັດຜ່ານ?"_s, card);
    _forgot->setObjectName(u"forgotPassword"_s);
    kit::setButtonKind(_forgot, kit::ButtonKind::Text);
    connect(_forgot, &QPushButton::clicked, this, &CloudLoginScreen::forgotPassword);
    layout->addWidget(_forgot, 0, Qt::AlignHCenter);
    return card;
}

QWidget *CloudLoginScreen::buildNewShopCard()
{
    auto *card = cardFrame(u"newShopCard"_s, this);
    auto *layout = card->body();
    layout->setContentsMargins(20, 14, 20, 14);
    auto *line = new kit::LaoLabel(u"ຍັງບໍ່ມີບັນຊີ?"_s, kit::Tone::Muted, card);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    auto *open = new QPushButton(u"ເປີດຮ້ານໃໝ່"_s, card);
    open->setObjectName(u"newShopButton"_s);
    open->setMinimumHeight(42);
    // The navigator is looked up at the click, when the page is in its place; without one the
    // click does nothing.
    connect(open, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pushPage(pages::shopSignUp);
    });
    layout->addWidget(open);
    return card;
}

// Show events can come more than once, for example after the window was minimised. Only the first
// sets the focus, so later ones leave it where the user had it.
void CloudLoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_focusedOnce)
        return;
    _focusedOnce = true;
    _email->setFocus(Qt::OtherFocusReason);
}

void CloudLoginScreen::doLogin()
{
    // The two fields stay enabled during a sign-in, so Enter can still arrive here. Returning
    // before the next step keeps _typing as the running sign-in left it.
    if (_model->isBusy())
        return;
    // Must come before the model call, which can raise the busy flag at once: disabling a focused
    // login button moves the focus on. When the focus is on the button and not in a field, the
    // password field is taken.
    _typing = typingField(this, _password);
    base::spawn(_model->doLogin(_email->text(), _password->text()), u"login"_s);
}

void CloudLoginScreen::onBusyChanged(bool busy)
{
    // The demo sign-in raises the same flag, so the page shows itself busy for that one too.
    _login->setEnabled(!busy);
    _forgot->setEnabled(!busy);
    _loginSlot->setCurrentIndex(busy ? 1 : 0);
}

void CloudLoginScreen::onPasswordHiddenChanged(bool hidden)
{
    _password->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // A crossed eye while hidden, an open eye while shown.
    _eye->setIcon(materialIcon(hidden ? u"visibility_off"_s : u"visibility"_s,
            AppColors::textMuted()));
    // An icon does not tell which glyph it was drawn from, so the name is stored beside it and has
    // to change together with it.
    _eye->setProperty("iconName", hidden ? u"visibility_off"_s : u"visibility"_s);
}

void CloudLoginScreen::onSignedIn(const core::ShopUser &user)
{
    // The reply can arrive late: if the page is no longer mounted or has no navigator, the page
    // stack is left alone.
    Navigator *navigator = Navigator::of(this);
    if (!isMounted(this) || !navigator)
        return;
    // The focus leaves with this page rather than passing on to the next control in the
    // window, which on the sale screen could be its sign-out button (one more Enter would
    // sign the user out again). The sale screen starts with the focus on itself unless it
    // put it somewhere of its own.
    QWidget *rootWindow = window();
    if (QWidget *focused = rootWindow->focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // This page may be gone after the call, so the steps below use the local navigator and
    // rootWindow and no member.
    navigator->replaceAllWithPage(pages::pos, {user});
    QWidget *page = navigator->top();
    QWidget *focused = rootWindow->focusWidget();
    if (page && (!focused || !page->isAncestorOf(focused)))
        page->setFocus(Qt::OtherFocusReason);
}

void CloudLoginScreen::onLoginFailed(const QString &message, bool serverProblem)
{
    if (!isMounted(this))
        return;
    ActionDialogOptions options;
    options.color = kLoginRed;
    options.closeLabel = u"ລອງໃໝ່"_s;
    // The message tells the user to check the server address: the way there is on the dialog.
    if (serverProblem) {
        // An action label is set only for a server problem; other failures, such as a profile that
        // could not be read, leave it unset.
        options.actionLabel = u"ຕັ້ງທີ່ຢູ່ເຊີເວີ"_s;
        options.actionIcon = u"lan"_s;
    }
    ActionDialog *dialog = showActionDialog(
            this, u"lock"_s, message, u"ເຂົ້າລະບົບບໍ່ໄດ້"_s, std::move(options));
    if (!dialog)
        return;
    // The demo sign-in bypasses this page's doLogin, so _typing may still be null here; the
    // password field then stands in.
    QPointer<QWidget> typing(_typing ? _typing : _password);
    // The close button is found by its object name. If none matches, findChild gives null and
    // bindDialogKeys leaves the focus as the dialog set it.
    bindDialogKeys(dialog, dialog->findChild<QPushButton *>(u"action-close"_s), typing);
    QPointer<CloudLoginScreen> self(this);
    // Connected after bindDialogKeys, so on closing the focus first returns to the field and only
    // then may the settings dialog open over the page.
    connect(dialog, &ModalDialog::finished, this, [self, typing](bool openSettings) {
        if (!self || !openSettings)
            return;
        ServerSettingsDialog *settings = showServerSettingsDialog(self, self->_services);
        if (!settings)
            return;
        // Hands on the same field, so after the second dialog the focus still ends where the
        // sign-in was typed.
        bindDialogKeys(settings, nullptr, typing);
        // The address may have changed in the dialog, and with it whether the header shows its
        // button.
        connect(settings, &ModalDialog::finished, self, [self] {
            if (self)
                self->_server->refresh();
        });
    });
}

void CloudLoginScreen::forgotPassword()
{
    // Read before the dialog opens, as the focus then moves into the dialog.
    QWidget *typing = typingField(this, _email);
    auto *dialog = new ForgotPasswordDialog(_email->text());
    if (!dialog->open(this))
        return;
    dialog->field()->setFocus();
    // No button is given for Enter: that would take the focus from the e-mail field, whose Enter
    // key already presses the send button.
    bindDialogKeys(dialog, nullptr, typing);
    QPointer<ForgotPasswordDialog> guard(dialog);
    connect(dialog, &ForgotPasswordDialog::sendRequested, this, [this, guard](const QString &text) {
        // A rejected address returns before done(), so the dialog stays open with its text ready
        // to correct.
        if (!CloudLoginModel::isResetEmailValid(text)) {
            showMessageBar(this, u"ໃສ່ອີເມລໃຫ້ຖູກຕ້ອງກ່ອນ"_s);
            return;
        }
        if (guard)
            guard->done(true);
        // The address goes in by value, because the coroutine can continue after the signal's
        // argument and the dialog are gone.
        base::spawn(sendReset(text.trimmed()), u"password reset"_s);
    });
}

QCoro::Task<> CloudLoginScreen::sendReset(QString email)
{
    // The answer shows on the message area and over the root window this page is in, so it is
    // seen even when this page has gone meanwhile.
    QPointer<CloudLoginScreen> self(this);
    // Taken before the wait, while the page is sure to exist; afterwards there may be no page to
    // find the window from.
    QPointer<QWidget> window(RootWindow::of(this));
    const CloudLoginModel::ResetOutcome outcome = co_await _model->sendPasswordReset(email);
    // Prefers the page and falls back to its window. The outcome is a value held by this
    // coroutine, so it stays readable when the page and its model are gone.
    QWidget *context = self ? self.data() : window.data();
    switch (outcome.kind) {
    case CloudLoginModel::ResetOutcome::Kind::Sent:
        // Goes through the window rather than the page, so the confirmation does not depend on the
        // page; without a message host nothing is shown.
        if (MessageBarHost *bars = rootScaffoldMessengerKey(window))
            bars->showMessage(u"✅ ສ່ງລິງກ໌ຣີເຊັຕໄປທີ່ "_s + outcome.email
                            + u" ແລ້ວ — ເຊັຄອີເມລ (ຣວມກລ່ອງ Spam)"_s,
                    kSentGreen, MessageBarHost::defaultDurationMs);
        break;
    case CloudLoginModel::ResetOutcome::Kind::Refused: {
        ActionDialogOptions options;
        options.color = kLoginRed;
        ActionDialog *dialog = showActionDialog(context, u"mark_email_unread"_s,
                outcome.message, u"ສົ່ງລິ້ງປ່ຽນລະຫັດບໍ່ໄດ້"_s, std::move(options));
        // The focus returns to the e-mail field, the one to correct, or is left alone when the
        // page has gone.
        if (dialog)
            bindDialogKeys(dialog, dialog->findChild<QPushButton *>(u"action-close"_s),
                    self ? self->_email : nullptr);
        break;
    }
    case CloudLoginModel::ResetOutcome::Kind::Failed:
        // Errors other than a FirebaseAuthException arrive here with the error's own text, so they
        // get the general error dialog.
        if (ActionDialog *dialog = showErrorDialog(context, u"ເກີດຂໍ້ຜິດພາດ"_s, outcome.message))
            bindDialogKeys(dialog, dialog->findChild<QPushButton *>(u"action-close"_s),
                    self ? self->_email : nullptr);
        break;
    }
}

} // namespace ui

#include "moc_cloud_login_screen.cpp"
