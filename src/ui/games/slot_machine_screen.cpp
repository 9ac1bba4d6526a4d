/*
 * Runs a three-reel game for one member: spin() charges the stored points and settles the targets,
 * frame() shows the reels stopping one after another, and evaluate() scores the targets and
 * records a win. Two animations work side by side, one for the reels and one that counts the
 * displayed points. `_points` is the real balance on this screen, while `_shownPoints` only trails
 * behind it for the eye. `_spinning` blocks a second charge until the reels are done.
 */
#include "ui/games/slot_machine_screen.h"

#include "base/clock.h"
#include "base/random.h"
#include "core/rewards/reward_game.h"
#include "data/membership/member_book.h"
#include "ui/games/game_chrome.h"
#include "ui/games/game_painters.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/services/game_sounds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ui {

// `member` is moved into `_member`, so the balance is read from the latter. The three starting
// symbols are only for show, since scoring happens only after spin() has set new targets. The
// references in `services` must outlive the screen.
SlotMachineScreen::SlotMachineScreen(
        GameServices services, core::Member member, std::function<void(const core::Member &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , _services(services)
    , _member(std::move(member))
    , _onChanged(std::move(onChanged))
    , _points(_member.points)
    , _reels{core::slot::symbols()[6], core::slot::symbols()[5], core::slot::symbols()[3]}
    , _targets(_reels)
    , _animation(new QVariantAnimation(this))
    , _counter(new QVariantAnimation(this))
    , _shownPoints(double(_points))
{
    setObjectName(u"slotMachineScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PageBar bar = makePageBar(this, u"slotBack"_s, u"🎰 ເກມສະລອດ"_s);
    _sound = addSoundButton(bar, u"slotSound"_s, _services.sounds, [this] { render(); });
    outer->addWidget(bar.bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 16);
    auto *player = new QHBoxLayout;
    auto *name = new kit::LaoLabel(u"👤 "_s + _member.name, kit::Tone::Strong, this);
    name->setObjectName(u"slotPlayerName"_s);
    player->addWidget(name, 1);
    _pointsLabel = new QLabel(this);
    _pointsLabel->setObjectName(u"slotPoints"_s);
    player->addWidget(_pointsLabel);
    body->addLayout(player);
    auto *reels = new QHBoxLayout;
    reels->addStretch(1);
    for (int i = 0; i < 3; ++i) {
        auto *reel = new QLabel(this);
        reel->setObjectName(u"slotReel%1"_s.arg(i));
        reel->setAlignment(Qt::AlignCenter);
        // A fixed size keeps the row from shifting as symbols of different widths pass through.
        reel->setFixedSize(64, 80);
        QFont big = reel->font();
        big.setPixelSize(44);
        reel->setFont(big);
        kit::setRole(reel, u"slotReel"_s);
        reels->addWidget(reel);
        _reelLabels[size_t(i)] = reel;
    }
    reels->addStretch(1);
    body->addLayout(reels);
    _result = new QLabel(this);
    _result->setObjectName(u"slotResult"_s);
    _result->setAlignment(Qt::AlignCenter);
    kit::setTone(_result, kit::Tone::Error);
    body->addWidget(_result);
    _spinButton = kit::makeButton(kit::ButtonKind::Primary, QString(), this);
    _spinButton->setObjectName(u"slotSpin"_s);
    _spinButton->setFixedHeight(52);
    body->addWidget(_spinButton);
    body->addWidget(new kit::LaoLabel(u"7️⃣7️⃣7️⃣ = 1000 · 💎×3 = 500 · ຄົບ3 = 300 · ຄູ່ = 100"_s, kit::Tone::Caption, this));
    auto *close = kit::makeButton(kit::ButtonKind::Text, u"ປິດ"_s, this);
    close->setObjectName(u"slotClose"_s);
    body->addWidget(close, 0, Qt::AlignRight);
    body->addStretch(1);
    outer->addLayout(body, 1);

    _animation->setDuration(core::slot::kSpinMs);
    // The value is the turn's progress from 0 to 1, the scale frame() expects. No easing is set,
    // so it grows evenly with time.
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { frame(v.toDouble()); });
    // frame(1.0) puts the reels on their final state first. The button is then freed before
    // evaluate(), which may leave early if the write fails.
    connect(_animation, &QVariantAnimation::finished, this, [this] {
        frame(1.0);
        if (_services.sounds)
            _services.sounds->stopSpin();
        _spinning = false;
        render();
        evaluate();
    });
    _counter->setDuration(700);
    _counter->setEasingCurve(QEasingCurve::OutCubic);
    // Changes the displayed number only; `_points` already holds the final balance while this
    // runs.
    connect(_counter, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _shownPoints = v.toDouble();
        render();
    });
    connect(_spinButton, &QPushButton::clicked, this, &SlotMachineScreen::spin);
    // Passes the click to the bar's back button, so both ways out do the same thing. Without such
    // a button nothing happens.
    connect(close, &QPushButton::clicked, this, [this] {
        if (auto *back = findChild<QToolButton *>(u"slotBack"_s))
            back->click();
    });
    render();
}

SlotMachineScreen::~SlotMachineScreen()
{
    // A turn still running ends unscored; its charge stays.
    _animation->disconnect(this);
    // Stopping after the links are cut means no frame and no scoring can run during destruction.
    _animation->stop();
    if (_services.sounds) {
        _services.sounds->stopBgm();
        _services.sounds->stopSpin();
    }
}

void SlotMachineScreen::render()
{
    showSoundState(_sound, _services.sounds);
    // The count passes through fractions, so it is rounded: 149.6 shows as 150.
    _pointsLabel->setText(u"⭐ %1 ແຕ້ມ"_s.arg(qint64(std::lround(_shownPoints))));
    for (size_t i = 0; i < 3; ++i)
        _reelLabels[i]->setText(_reels[i]);
    // An empty text hides the label, which is why a new turn and a win clear it.
    _result->setVisible(!_resultText.isEmpty());
    _result->setText(_resultText);
    _spinButton->setText(_spinning ? u"⟳ ກຳລັງໝຸນ..."_s : u"🎰 ໝຸນ (50 ແຕ້ມ)"_s);
    _spinButton->setEnabled(!_spinning);
}

void SlotMachineScreen::spin()
{
    if (_spinning)
        return;
    // A first check on the screen's own figure, which spares a write. chargeSlot() still decides,
    // since the stored points may be fewer.
    if (_points < core::slot::kSpinPoints) {
        _resultText = u"ແຕ້ມບໍ່ພໍ! ຕ້ອງມີ 50 ແຕ້ມ"_s;
        render();
        return;
    }
    bool paid = false;
    // If the write fails no field has changed, so the balance and reels stay as they were.
    try {
        paid = _services.book.chargeSlot(_member.id);
    } catch (const std::exception &e) {
        showErrorDialog(this, u"ບັນທຶກບໍ່ໄດ້"_s, e);
        return;
    }
    // Read back even when the charge was refused, so the screen drops to the stored balance.
    if (const auto stored = _services.book.member(_member.id))
        _member.points = stored->points;
    // The old figure is kept as the start of the count down.
    const qint64 before = _points;
    _points = _member.points;
    if (!paid) {
        // Spent elsewhere meanwhile: the stored points are short.
        _resultText = u"ແຕ້ມບໍ່ພໍ! ຕ້ອງມີ 50 ແຕ້ມ"_s;
        _shownPoints = double(_points);
        render();
        if (_onChanged)
            _onChanged(_member);
        return;
    }
    _spinning = true;
    _resultText.clear();
    // Lets each reel tick once more in the new turn.
    _stopped = {false, false, false};
    // The outcome is fixed before the reels move. If `_nextTargets` holds a value, its three
    // indexes are used instead of random ones from 0 to 6.
    for (size_t i = 0; i < 3; ++i)
        _targets[i] = core::slot::symbols().at(
                _nextTargets ? (*_nextTargets)[i] : int(_services.random.bounded(7)));
    // countTo() ends at `_points`, so it must follow the update above: with 120 before and 70
    // stored after the charge, the label runs from 120 to 70.
    countTo(before);
    render();
    if (_onChanged)
        _onChanged(_member);
    if (_services.sounds)
        _services.sounds->startSpin();
    // Started last, because the first frame comes at once and reads the targets and the stop
    // flags.
    _animation->start();
}

void SlotMachineScreen::countTo(qint64 from)
{
    // start() does nothing on an animation already running, so a count still under way is ended
    // before the new one.
    _counter->stop();
    _counter->setStartValue(double(from));
    _counter->setEndValue(double(_points));
    _counter->start();
}

// The reels go first: their end runs evaluate(), and a win there starts a new count, which the
// second jump then completes.
void SlotMachineScreen::finishSpin()
{
    if (_spinning)
        _animation->setCurrentTime(_animation->duration());
    _counter->setCurrentTime(_counter->duration());
}

void SlotMachineScreen::frame(double v)
{
    for (int i = 0; i < 3; ++i) {
        // The flag makes the tick sound once per reel, though frame() runs many times past the
        // stop point. A jump to 1.0 can stop several reels in one call.
        if (v >= core::slot::stopAt(i) && !_stopped[size_t(i)]) {
            _stopped[size_t(i)] = true;
            if (_services.sounds)
                _services.sounds->tick();
        }
        _reels[size_t(i)] = core::slot::reelAt(i, v, _targets[size_t(i)]);
    }
    render();
}

void SlotMachineScreen::evaluate()
{
    // Scored from the targets, not from what the labels show.
    const core::slot::Payout win = core::slot::payout(_targets[0], _targets[1], _targets[2]);
    // Nothing is written for a loss, as the charge was stored when the turn began.
    if (win.points == 0) {
        _resultText = u"ເສຍດາຍ! ລອງໃໝ່ອີກເທື່ອ 🍀"_s;
        render();
        if (_onChanged)
            _onChanged(_member);
        return;
    }
    if (_services.sounds) {
        // By the amounts in the caption, 1000 and 500 get the jackpot sound, 300 and 100 the plain
        // one.
        if (win.points >= 500)
            _services.sounds->jackpot();
        else
            _services.sounds->win();
        _services.sounds->coin();
    }
    // History line and points go in with one call. If it throws, the balance here stays without
    // the win and no celebration opens.
    try {
        _services.book.recordPrize(_member.id,
                core::slotHistoryText(_services.clock.nowLocal(), win.title, win.points), win.points, false);
    } catch (const std::exception &e) {
        render();
        showErrorDialog(this, u"ບັນທຶກບໍ່ໄດ້"_s, e);
        return;
    }
    const qint64 before = _points;
    // Added only after the write succeeded: 70 with a win of 100 becomes 170, and the label counts
    // from 70 to 170. `_member` is brought level before the owner is told.
    _points += win.points;
    _member.points = _points;
    _resultText.clear();
    countTo(before);
    render();
    if (_onChanged)
        _onChanged(_member);
    base::Random &random = _services.random;
    auto *celebration = new CelebrationDialog(win.title + u"\n+"_s + QString::number(win.points) + u" ແຕ້ມ"_s,
            core::makeConfetti([&random] { return core::unitReal(random); }));
    celebration->open(this);
}

} // namespace ui
