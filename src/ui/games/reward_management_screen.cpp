/*
 * Edits a list of prizes in memory and passes it on whole after each change. add() and remove()
 * follow the same path: alter `_list`, rebuild the rows with render(), then call the save callback
 * if there is one. The chosen colour lives in `_color`, which the swatches set and add() reads.
 * Swatches and palette share their indexes, and each row's delete button holds its row's index, so
 * the rows have to be rebuilt whenever the list changes.
 */
#include "ui/games/reward_management_screen.h"

#include "base/clock.h"
#include "core/common/num_input.h"
#include "core/money/thousands_formatter.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/widgets/layout_slots.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/style_role.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

// Opaque ARGB values, built once and returned by reference. The position counts: it names the
// swatch and ties it to its colour in render(), while the first entry is the colour chosen at the
// start.
const QList<QRgb> &RewardManagementScreen::colors()
{
    static const QList<QRgb> palette{0xFFF44336, 0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0, 0xFF009688,
            0xFFE91E63, 0xFF9E9E9E};
    return palette;
}

// `clock` is kept as a reference and must outlive the screen. The rows are first drawn at the end,
// once the swatches and the row layout exist.
RewardManagementScreen::RewardManagementScreen(QList<core::Reward> rewards,
        std::function<void(const QList<core::Reward> &)> onSave, base::Clock &clock, QWidget *parent)
    : QWidget(parent)
    , _list(std::move(rewards))
    , _onSave(std::move(onSave))
    , _clock(clock)
    , _color(colors().front())
{
    setObjectName(u"rewardManagementScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(makePageBar(this, u"rewardBack"_s, u"ຕັ້ງຄ່າລາງວັນ"_s).bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 16);
    body->addWidget(new kit::LaoLabel(u"ເພີ່ມລາງວັນໃໝ່:"_s, kit::Tone::Strong, this));
    _name = new QLineEdit(this);
    _name->setObjectName(u"rewardName"_s);
    _name->setPlaceholderText(u"ຊື່ລາງວັນ"_s);
    body->addWidget(_name);
    _weight = new QLineEdit(u"1"_s, this);
    _weight->setObjectName(u"rewardWeight"_s);
    _weight->setPlaceholderText(u"ໂອກາດອອກ (ນ້ຳໜັກ)"_s);
    _weight->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A line edit does not own its validator, so the field is also given as the parent and deletes
    // it. The validator only limits typing; add() still has to turn the text into a whole number.
    _weight->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, _weight));
    body->addWidget(_weight);
    auto *swatches = new QHBoxLayout;
    for (int i = 0; i < colors().size(); ++i) {
        auto *swatch = new QPushButton(this);
        swatch->setObjectName(u"rewardColor%1"_s.arg(i));
        swatch->setFixedSize(30, 30);
        swatch->setCheckable(true);
        // A copy for each turn of the loop, captured by value, so a click sets that swatch's own
        // colour.
        const QRgb color = colors()[i];
        auto *dot = new kit::IconBadge(QString(), -1, swatch);
        dot->setColors(QColor::fromRgba(color), Qt::white);
        dot->setGeometry(3, 3, 24, 24);
        // The dot covers the button but for a 3 pixel edge (3 + 24 + 3 = 30); this lets clicks on
        // it go to the button below.
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(swatch, &QPushButton::clicked, this, [this, color] {
            _color = color;
            render();
        });
        swatches->addWidget(swatch);
        _swatches << swatch;
    }
    swatches->addStretch(1);
    body->addLayout(swatches);
    auto *addButton = kit::makeButton(kit::ButtonKind::Primary, u"ເພີ່ມ"_s, this);
    addButton->setObjectName(u"rewardAdd"_s);
    body->addWidget(addButton);
    auto *line = new QFrame(this);
    kit::setRole(line, u"divider"_s);
    body->addWidget(line);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _rowBox = new QWidget;
    _rows = new QVBoxLayout(_rowBox);
    // The scroll area takes ownership of the box here. The box must have its layout before this
    // call, or it would not be shown properly.
    scroll->setWidget(_rowBox);
    body->addWidget(scroll, 1);
    outer->addLayout(body, 1);
    connect(addButton, &QPushButton::clicked, this, &RewardManagementScreen::add);
    render();
}

// Also public, so it reads the fields itself. An empty name does nothing: no row, no save.
void RewardManagementScreen::add()
{
    const QString name = _name->text();
    if (name.isEmpty())
        return;
    core::Reward reward;
    // The id is the local time down to the millisecond, kept as text.
    reward.id = _clock.nowLocal().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
    reward.name = name; // as typed, blanks too
    reward.color = _color;
    // Text that does not parse as a whole number gives weight 1 and is not reported.
    reward.weight = core::tryParseInt(_weight->text()).value_or(1);
    _list.append(reward);
    render();
    if (_onSave)
        _onSave(_list);
    // Only the name is emptied; weight and colour stay for the next prize.
    _name->clear();
}

void RewardManagementScreen::remove(int index)
{
    // An index outside the list is ignored without a save: with 3 prizes, 0 to 2 are valid.
    if (index < 0 || index >= _list.size())
        return;
    _list.removeAt(index);
    // The delete buttons hold positions, not ids. After row 0 of 3 is removed, the old third
    // button would still ask for index 2, which no longer exists.
    render();
    if (_onSave)
        _onSave(_list);
}

void RewardManagementScreen::render()
{
    // Marks a swatch by comparing its palette entry with `_color`, so the highlight follows the
    // field and not the click.
    for (int i = 0; i < _swatches.size(); ++i)
        kit::selectChip(_swatches[i], colors()[i] == _color);
    kit::clearLayout(_rows);
    for (int i = 0; i < _list.size(); ++i) {
        const core::Reward &r = _list[i];
        auto *row = new QWidget(_rowBox);
        row->setObjectName(u"rewardRow%1"_s.arg(i));
        auto *h = new QHBoxLayout(row);
        auto *dot = new kit::IconBadge(QString(), -1, row);
        dot->setColors(QColor::fromRgba(r.color), Qt::white);
        dot->setFixedSize(20, 20);
        h->addWidget(dot);
        auto *text = new QVBoxLayout;
        auto *name = new kit::LaoLabel(r.name, kit::Tone::Strong, row);
        name->setObjectName(u"rewardRowName"_s);
        text->addWidget(name);
        text->addWidget(new kit::LaoLabel(u"Weight: %1"_s.arg(r.weight), kit::Tone::Caption, row));
        h->addLayout(text, 1);
        auto *del = kit::makeButton(kit::ButtonKind::Danger, u"ລົບ"_s, row);
        del->setObjectName(u"rewardDelete"_s);
        // `i` is captured by value and is right only until the list next changes.
        connect(del, &QPushButton::clicked, this, [this, i] { remove(i); });
        h->addWidget(del);
        _rows->addWidget(row);
    }
    // Takes up the spare height so that a short list stays at the top.
    _rows->addStretch(1);
}

} // namespace ui
