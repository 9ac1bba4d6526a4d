/*
 * Implements PIN entry as a model that holds the digits and a dialog that draws them. Key presses
 * go to the model's tap, back and next; it answers with changed, which redraws the dialog, failed,
 * which shakes the dots, and accepted, which closes it. Whether a check function was given decides
 * the mode for the model's whole life. showPinCreate and showPinCheck open the dialog and turn its
 * end into a coroutine result.
 */
#include "ui/staff/pin_pad.h"

#include "core/staff/staff_pin.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/material_icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace ui {

using namespace Qt::StringLiterals;

PinPadModel::PinPadModel(Check check, QObject *parent)
    : QObject(parent)
    , _check(std::move(check))
{ }

// With 2580 as the accepted PIN, 2-5-8-0 closes the pad at the fourth digit. A wrong 1234 stays
// without an error, as does 12345, since a longer PIN could still match; the sixth digit ends the
// attempt. A seventh digit is ignored, which matters in create mode, where six digits wait for
// next.
void PinPadModel::tap(int digit)
{
    if (_entry.size() >= 6 || digit < 0 || digit > 9)
        return;
    _entry += QChar(u'0' + digit);
    _error.clear();
    // Create mode returns before _check is reached, because calling an empty std::function throws.
    if (creating()) {
        Q_EMIT changed();
        return;
    }
    if (_entry.size() >= 4 && _check(_entry)) {
        Q_EMIT changed();
        Q_EMIT accepted();
        return;
    }
    if (_entry.size() == 6) {
        fail(u"PIN ບໍ່ຖືກ — ລອງໃໝ່"_s);
        return;
    }
    Q_EMIT changed();
}

// An error is shown only while the entry is empty: it is set here as the digits go, and the next
// accepted digit clears it. Both fields change before the signals, so the redraw shows the message
// over empty dots.
void PinPadModel::fail(const QString &message)
{
    _error = message;
    _entry.clear();
    Q_EMIT changed();
    Q_EMIT failed();
}

bool PinPadModel::canNext() const
{
    return core::validPin(_entry);
}

QString PinPadModel::createSubtitle() const
{
    return _first ? u"ພິມ PIN ອີກຮອບເພື່ອຢືນຢັນ"_s : u"ພິມ PIN 4–6 ໂຕເລກ"_s;
}

QString PinPadModel::nextLabel() const
{
    return _first ? u"ບັນທຶກ PIN"_s : u"ຕໍ່ໄປ"_s;
}

// _first marks the step. Typing 2580 and pressing next stores it there and empties the entry; 2580
// again becomes _pin, while 2581 drops both and starts over. An entry refused by canNext clears
// just the current digits and keeps _first.
void PinPadModel::next()
{
    if (!canNext()) {
        fail(u"PIN ຕ້ອງເປັນຕົວເລກ 4–6 ໂຕ"_s);
        return;
    }
    if (!_first) {
        _first = _entry;
        _entry.clear();
        Q_EMIT changed();
        return;
    }
    if (*_first == _entry) {
        _pin = _entry;
        Q_EMIT accepted();
        return;
    }
    // Dropped before fail, whose changed signal redraws the subtitle and button label from _first;
    // they then show the first step again.
    _first.reset();
    fail(u"PIN 2 ຮອບບໍ່ກົງກັນ — ເລີ່ມໃໝ່"_s);
}

// The sign flips every eighth of the run while the width shrinks: t = 0 gives 10, t = 0.125 gives
// -8.75 and t = 0.25 gives 7.5. Over the dialog's 360 ms each side lasts 45 ms.
double PinPadModel::shakeOffset(double t)
{
    const int whole = int(std::floor(8 * t));
    const double sign = whole % 2 ? -1.0 : 1.0;
    return (1 - t) * 10 * sign;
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
    // Create mode needs the label even though its subtitle comes in empty, because refresh writes
    // the text of the current step into it.
    if (!subtitle.isEmpty() || _model->creating()) {
        _subtitle = new QLabel(subtitle, card());
        _subtitle->setObjectName(u"pinSubtitle"_s);
        _subtitle->setAlignment(Qt::AlignCenter);
        kit::setRole(_subtitle, u"muted"_s);
        layout->addWidget(_subtitle);
    }

    _dotRow = new QWidget(card());
    auto *dots = new QHBoxLayout(_dotRow);
    dots->setSpacing(12);
    dots->addStretch();
    for (int i = 0; i < 6; ++i) {
        auto *dot = new QLabel(_dotRow);
        dot->setObjectName(u"pin-dot-"_s + QString::number(i));
        dot->setFixedSize(16, 16);
        kit::setRole(dot, u"pinDot"_s);
        kit::setState(dot, "optional", i >= 4); // four required digits, two optional
        dots->addWidget(dot);
        _dots.append(dot);
    }
    dots->addStretch();
    layout->addWidget(_dotRow);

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
    // Counting to 10 puts zero last: 5 lands in row 1, column 1, and 10 becomes digit 0 in row 3,
    // column 1, between cancel and delete.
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
    if (_model->creating()) {
        _next = new QPushButton(card());
        _next->setObjectName(u"pinNext"_s);
        _next->setMinimumHeight(48);
        connect(_next, &QPushButton::clicked, _model, &PinPadModel::next);
        layout->addWidget(_next);
    }

    connect(_model, &PinPadModel::changed, this, &PinPadDialog::refresh);
    connect(_model, &PinPadModel::failed, this, &PinPadDialog::shake);
    connect(_model, &PinPadModel::accepted, this, [this] { done(true); });
    // Draws the starting state, since the model has sent no changed signal yet; in create mode
    // this also gives the next button its label.
    refresh();
}

void PinPadDialog::refresh()
{
    for (int i = 0; i < _dots.size(); ++i)
        kit::setState(_dots[i], "filled", i < _model->entry().size());
    _error->setText(_model->error());
    if (_model->creating()) {
        _subtitle->setText(_model->createSubtitle());
        _next->setText(_model->nextLabel());
        _next->setEnabled(_model->canNext());
    }
}

void PinPadDialog::shake()
{
    auto *anim = new QVariantAnimation(this);
    anim->setDuration(360);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    QPointer<QWidget> row(_dotRow);
    connect(anim, &QVariantAnimation::valueChanged, this, [row](const QVariant &v) {
        if (!row)
            return;
        const double t = v.toDouble();
        const int dx = qRound(t >= 1 ? 0 : PinPadModel::shakeOffset(t));
        // A positive offset widens the left margin and a negative one the right: 10 gives a left
        // margin of 10, and -8.75 rounds to a right margin of 9. Margins are used because the
        // row's position belongs to the card's layout.
        row->setContentsMargins(qMax(0, dx), 0, qMax(0, -dx), 0);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<std::optional<QString>> showPinCreate(QWidget *context, QString title)
{
    // The empty check puts the model in create mode.
    QPointer<PinPadDialog> dialog = new PinPadDialog(title, QString(), {});
    if (!dialog->open(context))
        co_return std::nullopt;
    // The PIN is read as the dialog finishes, before it deletes itself.
    auto pin = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &ModalDialog::finished, dialog, [pin, d = dialog.data()](bool ok) {
        if (ok)
            *pin = d->model()->pin();
    });
    QPointer<ModalDialog> asModal(dialog.data());
    // The result can be ignored: after a cancel the shared value was not filled, so the caller
    // gets none.
    co_await dialogResult(asModal);
    co_return *pin;
}

QCoro::Task<bool> showPinCheck(QWidget *context, PinPadModel::Check check, QString name)
{
    QPointer<ModalDialog> dialog = new PinPadDialog(name, u"ໃສ່ PIN ເພື່ອຂາຍໃນຊື່ນີ້"_s, std::move(check));
    if (!dialog->open(context))
        co_return false;
    co_return co_await dialogResult(dialog);
}

} // namespace ui

#include "moc_pin_pad.cpp"
