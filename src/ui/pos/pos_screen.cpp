#include "ui/pos/pos_screen.h"

#include "base/async.h"
#include "ui/pos/pos_screen_model.h"
#include "ui/kit/buttons.h"
#include "ui/kit/lao_label.h"
#include "ui/kit/style_role.h"
#include "ui/shell/material_icons.h"
#include "ui/shell/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

PosScreen::PosScreen(core::ShopUser user, QWidget *parent)
    : QWidget(parent)
    , _model(new PosScreenModel(std::move(user), this))
    , _shopName(new QLabel(this))
    , _signOut(new QPushButton(this))
{
    setObjectName(u"posScreen"_s);
    const core::ShopUser &u = _model->user();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(u"posBar"_s);
    kit::setRole(bar, u"brandBar"_s);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 8, 12, 8);
    auto *names = new QVBoxLayout;
    _shopName->setObjectName(u"posShopName"_s);
    _shopName->setText(u.shopId);
    kit::setTone(_shopName, kit::Tone::OnBrandTitle);
    names->addWidget(_shopName);
    auto *userName = new QLabel(u"%1 · %2"_s.arg(u.name, u.role), bar);
    userName->setObjectName(u"posUserName"_s);
    kit::setTone(userName, kit::Tone::OnBrandSubtitle);
    names->addWidget(userName);
    barLayout->addLayout(names, 1);
    _signOut->setObjectName(u"posSignOut"_s);
    _signOut->setText(u"ອອກຈາກລະບົບ"_s);
    _signOut->setIcon(materialIcon(u"logout"_s, Qt::white));
    kit::setButtonKind(_signOut, kit::ButtonKind::OnBrand);
    barLayout->addWidget(_signOut);
    layout->addWidget(bar);
    layout->addStretch(1);

    connect(_model, &PosScreenModel::shopNameChanged, this, [this](const QString &name) {
        if (!name.isEmpty())
            _shopName->setText(name);
    });
    connect(_model, &PosScreenModel::signingOutChanged, this,
            [this](bool busy) { _signOut->setEnabled(!busy); });
    connect(_model, &PosScreenModel::signedOut, this, &PosScreen::onSignedOut);
    connect(_signOut, &QPushButton::clicked, this,
            [this] { base::spawn(_model->signOut(), u"PosScreen: sign-out"_s); });

    _model->start();
    base::spawn(_model->loadShopName(), u"PosScreen: shop name"_s);
}

const core::ShopUser &PosScreen::user() const
{
    return _model->user();
}

void PosScreen::onSignedOut()
{
    Navigator *navigator = Navigator::of(this);
    if (!isMounted(this) || !navigator)
        return;
    navigator->replaceAllWithPage(pages::login);
}

} // namespace ui
