#include "ui/staff/pin_pad.h"

#include "ui/kit/style_role.h"
#include "ui/kit/material_icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

using namespace Qt::StringLiterals;

PinPadModel::PinPadModel(Check check, QObject *parent)
    : QObject(parent)
    , _check(std::move(check))
{ }

void PinPadModel::tap(int digit)
{
    if (_entry.size() >= 6 || digit < 0 || digit > 9)
        return;
    _entry += QChar(u'0' + digit);
    _error.clear();
    if (_entry.size() >= 4 && _check && _check(_entry)) {
        Q_EMIT changed();
        Q_EMIT accepted();
        return;
    }
    if (_entry.size() == 6) {
        _error = u"PIN ບໍ່ຖືກ — ລອງໃໝ່"_s;
        _entry.clear();
        Q_EMIT changed();
        Q_EMIT failed();
        return;
    }
    Q_EMIT changed();
}

void PinPadModel::back()
{
    if (_entry.isEmpty())
        return;
    _entry.chop(1);
    Q_EMIT changed();
}

PinPadDialog::PinPadDialog(const QString &title, const QString &subtitle, PinPadModel::Check check)
    : ModalDialog(Placement::Center)
    , _model(new PinPadModel(std::move(check), this))
    , _error(new QLabel(card()))
{
    setObjectName(u"pinPad"_s);
    setMaxCardWidth(340);
    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(10);

    auto *titleLabel = new QLabel(title, card());
    titleLabel->setObjectName(u"pinTitle"_s);
    titleLabel->setAlignment(Qt::AlignCenter);
    kit::setRole(titleLabel, u"dialogTitle"_s);
    layout->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, card());
        sub->setObjectName(u"pinSubtitle"_s);
        sub->setAlignment(Qt::AlignCenter);
        kit::setRole(sub, u"muted"_s);
        layout->addWidget(sub);
    }

    auto *dots = new QHBoxLayout;
    dots->setSpacing(12);
    dots->addStretch();
    for (int i = 0; i < 6; ++i) {
        auto *dot = new QLabel(card());
        dot->setObjectName(u"pin-dot-"_s + QString::number(i));
        dot->setFixedSize(16, 16);
        kit::setRole(dot, u"pinDot"_s);
        kit::setState(dot, "optional", i >= 4); // four required digits, two optional
        dots->addWidget(dot);
        _dots.append(dot);
    }
    dots->addStretch();
    layout->addLayout(dots);

    _error->setObjectName(u"pinError"_s);
    _error->setAlignment(Qt::AlignCenter);
    _error->setFixedHeight(20); // the slot stays while the text is empty
    kit::setRole(_error, u"errorText"_s);
    layout->addWidget(_error);

    auto *keys = new QGridLayout;
    keys->setSpacing(8);
    const auto key = [this](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, card());
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus); // digits come only from the keys
        b->setMinimumHeight(52);
        return b;
    };
    for (int d = 1; d <= 10; ++d) {
        const int digit = d % 10;
        auto *b = key(QString::number(digit), u"pin-key-"_s + QString::number(digit));
        connect(b, &QPushButton::clicked, _model, [this, digit] { _model->tap(digit); });
        if (digit == 0)
            keys->addWidget(b, 3, 1);
        else
            keys->addWidget(b, (d - 1) / 3, (d - 1) % 3);
    }
    auto *cancel = key(QString(), u"pinCancel"_s);
    cancel->setIcon(materialIcon(u"close"_s, palette().color(QPalette::ButtonText)));
    cancel->setToolTip(u"ຍົກເລີກ"_s);
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    keys->addWidget(cancel, 3, 0);
    auto *del = key(QString(), u"pinDelete"_s);
    del->setIcon(materialIcon(u"backspace"_s, palette().color(QPalette::ButtonText)));
    del->setToolTip(u"ລຶບ"_s);
    connect(del, &QPushButton::clicked, _model, &PinPadModel::back);
    keys->addWidget(del, 3, 2);
    layout->addLayout(keys);

    connect(_model, &PinPadModel::changed, this, &PinPadDialog::refresh);
    connect(_model, &PinPadModel::accepted, this, [this] { done(true); });
    refresh();
}

void PinPadDialog::refresh()
{
    for (int i = 0; i < _dots.size(); ++i)
        kit::setState(_dots[i], "filled", i < _model->entry().size());
    _error->setText(_model->error());
}

QCoro::Task<bool> showPinCheck(QWidget *context, PinPadModel::Check check, QString name)
{
    QPointer<ModalDialog> dialog = new PinPadDialog(name, u"ໃສ່ PIN ເພື່ອຂາຍໃນຊື່ນີ້"_s, std::move(check));
    if (!dialog->open(context))
        co_return false;
    co_return co_await dialogResult(dialog);
}

} // namespace ui
