/*
 * Runs a turn of the wheel as a chain: choose() sets `_selected`, spin() takes the charge and
 * draws the prize, the animation only shows the outcome, and landed() writes the prize and opens
 * the celebration. The prize index and the turn's angle are settled before the wheel moves and
 * travel to landed() inside the `finished` link. `_spinning` is set between those two ends and
 * makes choose() and spin() return early, so the member who paid is the one who gets the prize.
 * render() refills the widgets from the fields and is called again when those fields change.
 */
#include "ui/games/lucky_wheel_screen.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/random.h"
#include "core/rewards/reward_game.h"
#include "data/membership/member_book.h"
#include "ui/games/game_chrome.h"
#include "ui/games/game_painters.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/services/game_sounds.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

const QColor kGamePurple(0x7B, 0x1F, 0xA2);

// The text of one picker row: Noy with 45 points and 2 free spins reads "Noy (Pt: 45 | Free: 2)".
// It carries the balances, so the rows have to be rebuilt after a charge or a prize.
QString wheelMemberEntry(const core::Member &m)
{
    return u"%1 (Pt: %2 | Free: %3)"_s.arg(m.name).arg(m.points).arg(m.freeSpins);
}

} // namespace

// `services` is copied, but its book, clock and random are references, so these must outlive the
// screen. The widgets are children of the screen or of the face and go with it.
LuckyWheelScreen::LuckyWheelScreen(GameServices services, QList<core::Member> members,
        QList<core::Reward> rewards, std::function<void(const core::Member &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , _services(services)
    , _members(std::move(members))
    , _rewards(std::move(rewards))
    , _onChanged(std::move(onChanged))
    , _animation(new QVariantAnimation(this))
{
    setObjectName(u"luckyWheelScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PageBar bar = makePageBar(this, u"wheelBack"_s, u"🎰 ວົງລໍ້ນຳໂຊກ"_s);
    // The callback leads back to render(), where showSoundState() brings the button in line with
    // the sounds.
    _sound = addSoundButton(bar, u"wheelSound"_s, _services.sounds, [this] { render(); });
    outer->addWidget(bar.bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 16);
    body->addWidget(new QLabel(u"ເລືອກສະມາຊິກ"_s, this));
    _picker = new QComboBox(this);
    _picker->setObjectName(u"wheelMember"_s);
    _picker->setPlaceholderText(u"ເລືອກສະມາຊິກ"_s);
    body->addWidget(_picker);
    _history = kit::makeButton(kit::ButtonKind::Text, u"ເບິ່ງປະຫວັດ"_s, this);
    _history->setObjectName(u"wheelHistory"_s);
    body->addWidget(_history, 0, Qt::AlignLeft);
    _face = new WheelFace(_rewards, this);
    body->addWidget(_face, 0, Qt::AlignHCenter);
    _hub = new QPushButton(u"SPIN"_s, _face);
    _hub->setObjectName(u"wheelSpin"_s);
    // A child of the face, so these are the face's coordinates: 117 to 183 both ways, centred on
    // (150, 150).
    _hub->setGeometry(150 - 33, 150 - 33, 66, 66);
    _status = new QLabel(this);
    _status->setObjectName(u"wheelStatus"_s);
    _status->setAlignment(Qt::AlignCenter);
    body->addWidget(_status);
    body->addStretch(1);
    outer->addLayout(body, 1);

    _animation->setDuration(core::wheel::kSpinMs);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The spline starts at (0, 0) by itself and must end at (1, 1). These control points give a
    // gentle start and a long slowing down.
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    _animation->setEasingCurve(curve);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { _face->setRotation(v.toDouble()); });

    // `activated` comes only from the user's own pick, not from a change of index in code.
    connect(_picker, &QComboBox::activated, this, &LuckyWheelScreen::choose);
    connect(_history, &QPushButton::clicked, this, &LuckyWheelScreen::showHistory);
    connect(_hub, &QPushButton::clicked, this, &LuckyWheelScreen::spin);
    // Comes last: render() uses the picker, history, hub, status and sound pointers, which have no
    // default value until the widgets above are made.
    render();
}

LuckyWheelScreen::~LuckyWheelScreen()
{
    // A turn still running ends here: its prize is never written.
    _animation->disconnect(this);
    // With the links cut first, nothing the animation emits can reach landed() while the screen is
    // being destroyed. The animation itself is a child and is deleted later by the base class.
    _animation->stop();
    // The player is only pointed to, not owned, and may live on after the screen, so the screen's
    // sounds are ended here.
    if (_services.sounds) {
        _services.sounds->stopBgm();
        _services.sounds->stopSpin();
    }
}

void LuckyWheelScreen::choose(int index)
{
    // A change during the turn would make landed() credit a member who did not pay.
    if (_spinning)
        return;
    // An index outside the list clears the choice: with 3 members 0 to 2 are kept, while 3 and -1
    // both give -1. The other methods can then index `_members` after testing only for `_selected`
    // >= 0.
    _selected = index >= 0 && index < _members.size() ? index : -1;
    render();
}

void LuckyWheelScreen::render()
{
    showSoundState(_sound, _services.sounds);
    const int keep = _selected;
    // Clearing and refilling moves the current index, so the picker is kept silent until the old
    // choice is back.
    _picker->blockSignals(true);
    _picker->clear();
    for (const core::Member &m : _members)
        _picker->addItem(wheelMemberEntry(m));
    // -1 selects no row, which lets the placeholder text show.
    _picker->setCurrentIndex(keep);
    _picker->blockSignals(false);
    _picker->setEnabled(!_spinning);
    _history->setVisible(_selected >= 0);
    _hub->setText(_spinning ? u"..."_s : u"SPIN"_s);
    _status->setVisible(_selected >= 0);
    if (_selected >= 0) {
        const core::Member &m = _members[_selected];
        // The status tells what the next turn uses: with 2 free spins and 45 points it names the
        // free spins, and the points appear only when no free spin is left.
        if (m.freeSpins < 1) {
            _status->setText(u"ໃຊ້ 20 ແຕ້ມ (ມີ %1)"_s.arg(m.points));
            kit::setTone(_status, kit::Tone::Accent);
        } else {
            _status->setText(u"ໃຊ້ສິດໝຸນຟຣີ (ເຫຼືອ %1)"_s.arg(m.freeSpins));
            kit::setTone(_status, kit::Tone::Success);
        }
    }
}

// The shared dialog for the refusals in spin(). It changes no state, so the caller does any
// redraw.
void LuckyWheelScreen::refuse(const QString &icon, const QString &message, const QString &title,
        std::optional<QString> help, const QString &close)
{
    ActionDialogOptions options;
    options.color = kGamePurple;
    options.help = std::move(help);
    options.closeLabel = close;
    showActionDialog(this, icon, message, title, options);
}

// The order matters: check the prizes, charge, read the balances back, tell the owner, lock the
// screen, then draw and turn. The exits before `_spinning` is set leave the screen ready for
// another try.
void LuckyWheelScreen::spin()
{
    if (_selected < 0 || _spinning)
        return;
    const qint64 total = core::wheel::totalWeight(_rewards);
    if (_rewards.isEmpty() || total <= 0) {
        // Weights adding to 0 or less cannot be drawn from: refused before any charge.
        refuse(u"card_giftcard"_s, u"ເພີ່ມລາງວັນໃນວົງລໍ້ກ່ອນ ທີ່ ຕັ້ງຄ່າ → ສະມາຊິກ & ລາງວັນ"_s, u"ຍັງບໍ່ມີລາງວັນ"_s,
                std::nullopt, u"ເຂົ້າໃຈແລ້ວ"_s);
        return;
    }
    // A reference into the list, so the balances written below show up in the picker and the
    // status at the next render().
    core::Member &m = _members[_selected];
    // Charged from what is stored, not from the counter's copy.
    std::optional<core::wheel::Charge> charge;
    // On a failed write the method leaves before it has altered a field, and the wheel stays
    // still.
    try {
        charge = _services.book.chargeWheel(m.id);
    } catch (const std::exception &e) {
        showErrorDialog(this, u"ບັນທຶກບໍ່ໄດ້"_s, e);
        return;
    }
    // Done whether or not the charge went through, so a refusal also quotes the stored points. If
    // the book has no such member the old figures stay.
    if (const auto stored = _services.book.member(m.id)) {
        m.points = stored->points;
        m.freeSpins = stored->freeSpins;
    }
    if (!charge) {
        refuse(u"stars"_s, m.name + u" ມີ "_s + QString::number(m.points)
                        + u" ແຕ້ມ — ໝຸນ 1 ຄັ້ງ ໃຊ້ 20 ແຕ້ມ (ຫຼື ສິດໝຸນຟຣີ)"_s,
                u"ແຕ້ມບໍ່ພໍ"_s, u"ລູກຄ້າໄດ້ແຕ້ມເມື່ອຊື້ສິນຄ້າ (ຕັ້ງອັດຕາໄດ້ທີ່ ຕັ້ງຄ່າ → ສະມາຊິກ & ລາງວັນ)"_s, u"ຕົກລົງ"_s);
        render();
        return;
    }
    if (_onChanged)
        _onChanged(m);
    // Set before render() so that the same redraw locks the picker and puts "..." on the hub.
    _spinning = true;
    render();
    if (_services.sounds)
        _services.sounds->startSpin();

    const int k = core::wheel::drawIndex(_rewards, qint64(_services.random.bounded(quint32(total))));
    // Computed from `_angle`, where the last turn stopped, because the wheel is not set back to 0
    // between turns.
    const double delta = core::wheel::stopDelta(_angle, k, int(_rewards.size()), core::unitReal(_services.random));
    _animation->stop();
    // A `finished` link left from an earlier turn would land with that turn's prize. This call
    // drops the rotation link as well, hence the connect that follows.
    _animation->disconnect(this);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { _face->setRotation(v.toDouble()); });
    // `k` and `delta` are captured by value, as they are gone from the stack long before the wheel
    // stops.
    connect(_animation, &QVariantAnimation::finished, this, [this, k, delta] { landed(k, delta); });
    _animation->setStartValue(_angle);
    _animation->setEndValue(_angle + delta);
    _animation->start();
}

void LuckyWheelScreen::finishSpin()
{
    // Jumping to the end stops the animation and emits `finished` at once, so landed() has run
    // when this returns.
    if (_spinning)
        _animation->setCurrentTime(_animation->duration());
}

void LuckyWheelScreen::landed(int prize, double delta)
{
    _animation->disconnect(this);
    _spinning = false;
    // The angle adds up over the turns: from 1.5 with a delta of 30 the wheel rests at 31.5, and
    // the next turn starts there.
    _angle += delta;
    _face->setRotation(_angle);
    if (_services.sounds) {
        _services.sounds->stopSpin();
        _services.sounds->tick();
    }
    const core::Reward reward = _rewards.at(prize);
    core::Member &m = _members[_selected];
    const bool again = core::wheel::givesFreeSpin(reward);
    // The wheel gives 0 points; `again` asks for the extra spin in the same write. On failure the
    // copy gets no spin and nothing is celebrated.
    try {
        _services.book.recordPrize(m.id, core::wheelHistoryText(_services.clock.nowLocal(), reward.name), 0, again);
    } catch (const std::exception &e) {
        render();
        showErrorDialog(this, u"ບັນທຶກບໍ່ໄດ້"_s, e);
        return;
    }
    // Brings the copy level with the spin just stored, before the owner and render() read it.
    if (again)
        ++m.freeSpins;
    if (_onChanged)
        _onChanged(m);
    render();
    if (_services.sounds) {
        _services.sounds->win();
        _services.sounds->coin();
    }
    base::Random &random = _services.random;
    auto *celebration = new CelebrationDialog(reward.name, core::makeConfetti([&random] { return core::unitReal(random); }));
    celebration->open(this);
}

void LuckyWheelScreen::showHistory()
{
    if (_selected < 0)
        return;
    const core::Member &m = _members[_selected];
    auto *dialog = new ModalDialog(ModalDialog::Placement::Center);
    dialog->setObjectName(u"wheelHistoryDialog"_s);
    auto *layout = new QVBoxLayout(dialog->card());
    layout->setContentsMargins(24, 24, 24, 20);
    auto *title = new QLabel(u"ປະຫວັດການຫຼິ້ນຂອງ "_s + m.name, dialog->card());
    kit::setRole(title, u"dialogTitle"_s);
    layout->addWidget(title);
    if (m.rewardHistory.isEmpty()) {
        auto *none = new QLabel(u"ຍັງບໍ່ມີປະຫວັດ"_s, dialog->card());
        none->setObjectName(u"wheelHistoryEmpty"_s);
        none->setAlignment(Qt::AlignCenter);
        layout->addWidget(none);
    }
    // Rows follow the order of `rewardHistory`; an empty list adds none and leaves only the label
    // above.
    for (const QString &line : m.rewardHistory) {
        auto *row = new QLabel(u"🕘 "_s + line, dialog->card());
        row->setObjectName(u"wheelHistoryRow"_s);
        layout->addWidget(row);
    }
    auto *close = kit::makeButton(kit::ButtonKind::Text, u"ປິດ"_s, dialog->card());
    close->setObjectName(u"wheelHistoryClose"_s);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    dialog->open(this);
}

} // namespace ui
