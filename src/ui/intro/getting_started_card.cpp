/*
 * Builds a collapsible checklist card from a list of steps, wholly within the constructor: it
 * counts the finished steps, finds the first open one and passes the results to the builders of
 * the header, the rows and the closing line. That index steers the title, the highlighted row and
 * whether the closing line appears; -1 means nothing is left to do. The constructor does not store
 * `expanded`, and a click changes nothing in the card itself: toggling, dismissing, skipping and
 * starting a step are handed to the owner's callbacks.
 */
#include "ui/intro/getting_started_card.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The header row: a press and release on it toggles the card (its close button takes its
// own clicks).
class HeaderRow : public QFrame
{
public:
    HeaderRow(std::function<void()> onTap, QWidget *parent)
        : QFrame(parent)
        , _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // QWidget ignores a press by default, which would pass it on to the card and its parents;
    // accepting it keeps it here.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        // Dragging off the row before letting go cancels the tap, as with a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
                && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

QLabel *textLabel(const QString &text, int pixelSize, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(parent);
    setWrappedText(label, text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QLabel *glyphLabel(const QString &icon, kit::Tone tone, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(materialGlyph(icon), parent);
    label->setFont(materialFont(pixelSize));
    kit::setTone(label, tone);
    return label;
}

// Calling an empty std::function throws, so callbacks that may be unset go through here and then
// do nothing.
void call(const std::function<void()> &fn)
{
    if (fn)
        fn();
}

} // namespace

GettingStartedCard::GettingStartedCard(QList<StartStep> steps, bool expanded,
        std::function<void()> onToggle, std::function<void()> onDismiss, QWidget *parent)
    : QFrame(parent)
    , _steps(std::move(steps))
    , _onToggle(std::move(onToggle))
    , _onDismiss(std::move(onDismiss))
{
    setObjectName(u"getting-started"_s);
    setProperty("uiRole", u"card"_s);
    // As tall as its content: a collapsed card must not grow into the space of the screen.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // `done` counts finished steps anywhere in the list, while `next` is the first open one, so
    // neither follows from the other: done, open, done gives 2 of 3 with `next` at 1.
    const int total = int(_steps.size());
    int done = 0;
    for (const StartStep &step : std::as_const(_steps))
        done += step.done ? 1 : 0;
    const int next = nextStepIndex(_steps);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(buildHeader(done, total, next, expanded));
    // Collapsed, the card is its header alone, which then names the next step itself.
    if (!expanded)
        return;
    auto *divider = new QFrame(this);
    divider->setProperty("uiRole", u"divider"_s);
    layout->addWidget(divider);
    for (int i = 0; i < total; ++i)
        layout->addWidget(buildRow(_steps[i], i == next));
    // An empty list gets here too, and shows the closing line under the divider with no rows.
    if (next < 0)
        layout->addWidget(buildFinish());
}

// Returns -1 when no step is open, which includes an empty list; callers must test for it before
// indexing.
int GettingStartedCard::nextStepIndex(const QList<StartStep> &steps)
{
    for (int i = 0; i < steps.size(); ++i)
        if (!steps[i].done)
            return i;
    return -1;
}

QWidget *GettingStartedCard::buildHeader(int done, int total, int next, bool expanded)
{
    const bool allDone = next < 0;
    auto *header = new HeaderRow([this] { call(_onToggle); }, this);
    header->setObjectName(u"gs-toggle"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto *emoji = textLabel(allDone ? u"🎉"_s : u"🚀"_s, 22, header);
    emoji->setObjectName(u"gs-emoji"_s);
    row->addWidget(emoji, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    // With 2 of 5 steps done the title ends in "2/5"; once none is open the count gives way to the
    // ready message.
    auto *title =
            textLabel(allDone ? u"ພ້ອມຂາຍແລ້ວ!"_s : u"ເລີ່ມຕົ້ນໃຊ້ງານ · %1/%2"_s.arg(done).arg(total), 15,
                    header, true);
    title->setObjectName(u"gs-title"_s);
    kit::setRole(title, u"ink"_s);
    column->addWidget(title);

    auto *bar = new QProgressBar(header);
    bar->setObjectName(u"gs-progress"_s);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    // No steps at all counts as everything done: a full bar.
    bar->setRange(0, total > 0 ? total : 1);
    // A range of 0 to 0 would turn QProgressBar into a busy indicator, so an empty list uses 1 of
    // 1.
    bar->setValue(total > 0 ? done : 1);
    kit::setRole(bar, u"stepProgress"_s);
    column->addWidget(bar);

    // The test of `next` also guards the index below. An expanded card skips this line because the
    // step has its own row.
    if (!expanded && next >= 0) {
        auto *nextLine = textLabel(u"ຕໍ່ໄປ: "_s + _steps[next].title, 13, header);
        nextLine->setObjectName(u"gs-next"_s);
        kit::setTone(nextLine, kit::Tone::Muted);
        column->addWidget(nextLine);
    }
    // The stretch gives the column the spare width and so keeps the chevron and close button at
    // the right edge.
    row->addLayout(column, 1);

    auto *chevron = glyphLabel(
            expanded ? u"expand_less"_s : u"expand_more"_s, kit::Tone::Muted, 24, header);
    chevron->setObjectName(u"gs-chevron"_s);
    row->addWidget(chevron, 0, Qt::AlignTop);

    auto *close = new QToolButton(header);
    close->setObjectName(u"gs-dismiss"_s);
    close->setAutoRaise(true);
    close->setIcon(materialIcon(u"close"_s, AppColors::textMuted()));
    close->setToolTip(u"ປິດການ໌ດນີ້"_s);
    connect(close, &QToolButton::clicked, this, [this] { call(_onDismiss); });
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// A finished step is reduced to a check mark and a struck-out title; an open one adds a subtitle
// and buttons. `isNext` only ever marks an open step, since nextStepIndex() passes over finished
// ones.
QWidget *GettingStartedCard::buildRow(const StartStep &step, bool isNext)
{
    auto *rowWidget = new QWidget(this);
    // The row and its parts are named from the step's id, so ids must be distinct. An id of
    // "title" or "toggle" would also clash with the header's names.
    rowWidget->setObjectName(u"gs-"_s + step.id);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);

    auto *icon = step.done
            ? glyphLabel(u"check_circle"_s, kit::Tone::Success, 22, rowWidget)
            : glyphLabel(step.icon, isNext ? kit::Tone::Accent : kit::Tone::Muted, 22,
                    rowWidget);
    icon->setObjectName(u"gs-"_s + step.id + u"-icon"_s);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *title = textLabel(step.title, 14, rowWidget, isNext);
    title->setObjectName(u"gs-"_s + step.id + u"-title"_s);
    // Starts from the font textLabel() set, so size and weight survive adding the strike-out.
    QFont font = title->font();
    font.setStrikeOut(step.done);
    title->setFont(font);
    kit::setRole(title, step.done ? u"faint"_s : u"ink"_s);
    column->addWidget(title);
    if (!step.done) {
        auto *subtitle = textLabel(step.subtitle, 12, rowWidget);
        subtitle->setObjectName(u"gs-"_s + step.id + u"-subtitle"_s);
        kit::setTone(subtitle, kit::Tone::Muted);
        column->addWidget(subtitle);
    }
    row->addLayout(column, 1);
    if (step.done)
        return rowWidget;

    // The button exists only when there is a callback, so its handler can call `fn` without a
    // check.
    if (step.onSkip) {
        auto *skip = new QPushButton(u"ຂ້າມ"_s, rowWidget);
        skip->setObjectName(u"gs-"_s + step.id + u"-skip"_s);
        skip->setProperty("variant", u"text"_s);
        connect(skip, &QPushButton::clicked, this, [fn = step.onSkip] { fn(); });
        row->addWidget(skip, 0, Qt::AlignVCenter);
    }
    auto *go = new QPushButton(step.actionLabel, rowWidget);
    go->setObjectName(u"gs-"_s + step.id + u"-go"_s);
    go->setProperty("variant", isNext ? u"primary"_s : u"outlined"_s);
    // Unlike skip, this button is made even without a callback, hence call(). The lambda holds its
    // own copy, so it does not depend on the `step` reference after this function returns.
    connect(go, &QPushButton::clicked, this, [fn = step.onGo] { call(fn); });
    row->addWidget(go, 0, Qt::AlignVCenter);
    return rowWidget;
}

QWidget *GettingStartedCard::buildFinish()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    auto *line = textLabel(u"ຄົບທຸກຂັ້ນແລ້ວ — ຂໍໃຫ້ຂາຍດີ! ເປີດ ☰ ເພື່ອເບິ່ງເມນູອື່ນໆ"_s, 13, box);
    line->setObjectName(u"gs-finish-line"_s);
    row->addWidget(line, 1);
    auto *finish = new QPushButton(u"ປິດ"_s, box);
    finish->setObjectName(u"gs-finish"_s);
    finish->setProperty("variant", u"success"_s);
    // The same callback as the header's close button, so the owner cannot tell finishing from
    // dismissing.
    connect(finish, &QPushButton::clicked, this, [this] { call(_onDismiss); });
    row->addWidget(finish, 0, Qt::AlignVCenter);
    return box;
}

} // namespace ui

#include "moc_getting_started_card.cpp"
