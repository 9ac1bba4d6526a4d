/*
 * Shows the form for opening a shop and passes its contents to ShopSignUpModel, which does the
 * work and answers by signals. The busy signal swaps the confirm button for a progress ring, a
 * message goes to the message bar, and success opens a dialog whose end leaves the page. The model
 * is a child of the page, so they go together, while a sign-up already under way holds its own
 * form and ends without signals. Handlers that show something first check that the page is still
 * mounted.
 */
#include "ui/signin/shop_sign_up_screen.h"

#include "base/async.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/signin/dialog_keys.h"
#include "ui/signin/progress_ring.h"
#include "ui/signin/shop_sign_up_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The shop is open: one way on, back to the login page; a tap beside it does nothing.
class SignUpDoneDialog : public ModalDialog
{
public:
    SignUpDoneDialog()
        : ModalDialog(Placement::Center)
    {
        setObjectName(u"signUpDoneDialog"_s);
        // Leaves the button and the Escape handling below as the ways out, and both end in
        // done(true).
        setDismissible(false);
        setMaxCardWidth(360);
        auto *layout = new QVBoxLayout(card());
        layout->setContentsMargins(24, 22, 24, 16);
        layout->setSpacing(12);
        auto *title = new QLabel(u"ສຳເລັດ! 🎉"_s, card());
        title->setObjectName(u"signUpDoneTitle"_s);
        title->setProperty("uiRole", "dialogTitle");
        layout->addWidget(title);
        auto *text = new QLabel(u"ເປີດຮ້ານສຳເລັດແລ້ວ!"_s, card());
        text->setObjectName(u"signUpDoneText"_s);
        layout->addWidget(text);
        _login = new QPushButton(u"ເຂົ້າສູ່ລະບົບ"_s, card());
        _login->setObjectName(u"signUpDoneLogin"_s);
        kit::setButtonKind(_login, kit::ButtonKind::Primary);
        connect(_login, &QPushButton::clicked, this, [this] { done(true); });
        layout->addWidget(_login, 0, Qt::AlignRight);
    }

    QPushButton *loginButton() const { return _login; }

protected:
    // Escape cannot dismiss it (there is only one way on), so it takes that way.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            done(true);
            return;
        }
        ModalDialog::keyPressEvent(event);
    }

private:
    QPushButton *_login;
};

} // namespace

ShopSignUpScreen::ShopSignUpScreen(SignInServices services, QWidget *parent)
    : QWidget(parent)
    , _model(new ShopSignUpModel(std::move(services), this))
{
    setObjectName(u"shopSignUpScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(u"signUpBar"_s);
    kit::setRole(bar, u"brandBar"_s);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 6, 16, 6);
    auto *back = new QPushButton(bar);
    back->setObjectName(u"signUpBack"_s);
    back->setProperty("pageBack", true); // Escape presses it
    kit::setButtonKind(back, kit::ButtonKind::OnBrand);
    back->setToolTip(u"ກັບຄືນ"_s);
    back->setIcon(materialIcon(u"arrow_back"_s, AppColors::onFill()));
    back->setIconSize(QSize(22, 22));
    // Leaving is not blocked during a sign-up; the running coroutine notices when the model is
    // gone and emits nothing.
    connect(back, &QPushButton::clicked, this, &ShopSignUpScreen::leave);
    barLayout->addWidget(back);
    auto *title = new QLabel(u"ເປີດຮ້ານໃໝ່"_s, bar);
    title->setObjectName(u"signUpTitle"_s);
    kit::setTone(title, kit::Tone::OnBrandTitle);
    barLayout->addWidget(title, 1);
    outer->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    auto *icon = new QLabel(materialGlyph(u"store"_s), content);
    icon->setFont(materialFont(72));
    icon->setAlignment(Qt::AlignCenter);
    kit::setTone(icon, kit::Tone::Accent);
    column->addWidget(icon);
    // The order of these calls matters: addField appends to the column, and Qt's default Tab order
    // follows the creation of the widgets.
    _name = addField(u"ຊື່ເຈົ້າຂອງຮ້ານ"_s, u"signUpName"_s, content);
    _phone = addField(u"ເບີໂທ"_s, u"signUpPhone"_s, content);
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _email = addField(u"ອີເມວ (Login)"_s, u"signUpEmail"_s, content);
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    _password = addField(u"ກຳນົດລະຫັດຜ່ານ"_s, u"signUpPassword"_s, content);
    _password->setEchoMode(QLineEdit::Password);
    // Enter moves down the form and sends it from the last field.
    connect(_name, &QLineEdit::returnPressed, _phone, qOverload<>(&QWidget::setFocus));
    connect(_phone, &QLineEdit::returnPressed, _email, qOverload<>(&QWidget::setFocus));
    connect(_email, &QLineEdit::returnPressed, _password, qOverload<>(&QWidget::setFocus));
    connect(_password, &QLineEdit::returnPressed, this, &ShopSignUpScreen::confirm);
    column->addSpacing(12);

    // Index 0 is the button and index 1 the ring, in the order they are added below; the busy
    // handler relies on these numbers. The fixed height keeps the form from jumping when they
    // swap.
    _confirmSlot = new QStackedWidget(content);
    _confirmSlot->setFixedHeight(48);
    auto *confirmButton =
            kit::makeButton(kit::ButtonKind::Primary, u"ຢືນຢັນການສະຫມັກ"_s, _confirmSlot);
    confirmButton->setObjectName(u"signUpConfirm"_s);
    connect(confirmButton, &QPushButton::clicked, this, &ShopSignUpScreen::confirm);
    _confirmSlot->addWidget(confirmButton);
    auto *busy = new QWidget(_confirmSlot);
    busy->setObjectName(u"signUpBusy"_s);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new ProgressRing(AppColors::brandOrange(), 26, busy), 0, Qt::AlignCenter);
    _confirmSlot->addWidget(busy);
    column->addWidget(_confirmSlot);
    column->addStretch(1);
    // The scroll area stretches its widget to the viewport, so a wrapper takes the full width and
    // the form inside keeps its limit: in a viewport 1000 wide the form is 480 wide with spare
    // room on both sides.
    auto *centre = new QWidget(scroll);
    auto *centreLayout = new QHBoxLayout(centre);
    content->setMaximumWidth(480);
    centreLayout->addWidget(content);
    scroll->setWidget(centre);
    outer->addWidget(scroll, 1);

    // The slot shows the ring in place of the button. The button is disabled as well, so it cannot
    // be clicked from code either.
    connect(_model, &ShopSignUpModel::busyChanged, this, [this, confirmButton](bool busy) {
        confirmButton->setEnabled(!busy);
        _confirmSlot->setCurrentIndex(busy ? 1 : 0);
    });
    connect(_model, &ShopSignUpModel::message, this, [this](const QString &text) {
        // The answer can arrive after the page has left the screen, where a message bar would have
        // no place.
        if (isMounted(this))
            showMessageBar(this, text);
    });
    connect(_model, &ShopSignUpModel::succeeded, this, &ShopSignUpScreen::onSucceeded);
}

// The parent must already have its layout, because the caption and the field are appended to it.
// The buddy link ties the caption to its field, for example for screen readers.
QLineEdit *ShopSignUpScreen::addField(const QString &label, const QString &name, QWidget *parent)
{
    auto *caption = new kit::LaoLabel(label, kit::Tone::Body, parent);
    parent->layout()->addWidget(caption);
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMinimumHeight(kit::TextField::fieldHeightFor(field->font()));
    caption->setBuddy(field);
    parent->layout()->addWidget(field);
    return field;
}

void ShopSignUpScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page can be shown more than once; only the first time moves the focus, so a later show
    // does not pull it away from the field in use.
    if (_focusedOnce)
        return;
    _focusedOnce = true;
    _name->setFocus(Qt::OtherFocusReason);
}

void ShopSignUpScreen::confirm()
{
    // Enter in the password field calls this directly and not through the button, so disabling the
    // button is not enough.
    if (_model->isBusy())
        return;
    // The texts are copied into the form and moved into the coroutine, so edits made while it runs
    // do not change what is sent. The fields themselves are left as they are.
    ShopSignUpModel::Form form{_name->text(), _phone->text(), _email->text(), _password->text()};
    base::spawn(_model->signUp(std::move(form)), u"shop sign-up"_s);
}

// Runs inside the model's succeeded signal, before busy is turned off.
void ShopSignUpScreen::onSucceeded()
{
    if (!isMounted(this))
        return;
    auto *dialog = new SignUpDoneDialog;
    if (!dialog->open(this))
        return;
    bindDialogKeys(dialog, dialog->loginButton(), nullptr);
    QPointer<ShopSignUpScreen> self(this);
    // Tied to the end of the dialog and not to its button, so Escape leaves the page too. The
    // result is not looked at.
    connect(dialog, &ModalDialog::finished, this, [self] {
        if (self)
            self->leave();
    });
}

void ShopSignUpScreen::leave()
{
    Navigator *navigator = Navigator::of(this);
    // Pops only while this page is on top; a repeated call, or one made with another page above,
    // must not close the wrong page.
    if (navigator && navigator->top() == this)
        navigator->pop();
}

} // namespace ui

#include "moc_shop_sign_up_screen.cpp"
