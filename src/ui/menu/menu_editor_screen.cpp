/*
 * Shows the offered menu ids as switch rows and keeps them in step with a MenuEditorModel that the
 * dialog owns. A toggled switch calls the model's setShown(), the model emits changed(), and
 * refresh() writes the model's state back into the switches, colours and buttons, so the model is
 * the one source of truth. Save, back and Escape end in done(), which reports the outcome through
 * closedWith. showMenuEditor() wraps this in a coroutine that opens the dialog and waits for that
 * signal.
 */
#include "ui/menu/menu_editor_screen.h"
#include "ui/kit/theme/app_colors.h"

#include "core/menu/menu_entry.h"
#include "core/menu/menu_layout.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/section_header.h"
#include "ui/kit/theme/style_role.h"
#include "ui/menu/menu_editor_model.h"
#include "base/async/shared_outcome.h"

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Builds one row and gives its switch through `out`, still unchecked: refresh() sets the check
// mark and the colours later. The names `icon` and `label`, the `menuId` property and the switch
// being a direct child of the row are how refresh() finds the parts again, so both places must
// change together. An id without a menu entry gets a row too, with an empty icon name and the id
// itself as its label.
QWidget *switchRow(MenuEditorModel *model, const QString &id, QWidget *parent, QCheckBox **out)
{
    const core::MenuEntry *entry = core::findMenuEntry(id);
    auto *row = new QWidget(parent);
    row->setAttribute(Qt::WA_StyledBackground);
    kit::setRole(row, u"menuRow"_s);
    row->setObjectName(core::menuToggleKey(id));
    row->setProperty("menuId", id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);

    auto *icon = new kit::IconBadge(QString(), 9, row);
    icon->setObjectName(u"icon"_s);
    icon->setFixedSize(18, 18);
    icon->setProperty("materialIcon", entry ? entry->icon : QString());
    layout->addWidget(icon);

    auto *texts = new QVBoxLayout;
    auto *label = new QLabel(model->rowLabel(id), row);
    label->setObjectName(u"label"_s);
    texts->addWidget(label);
    const QString subtitle = model->rowSubtitle(id);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, row);
        sub->setObjectName(u"subtitle"_s);
        kit::setTone(sub, kit::Tone::Caption);
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);

    auto *toggle = new QCheckBox(row);
    toggle->setObjectName(u"switch"_s);
    kit::setRole(toggle, u"menuSwitch"_s);
    // A locked switch is disabled, so the user cannot move it; setShown() refuses the change as
    // well.
    toggle->setEnabled(!model->isLocked(id));
    QObject::connect(
            toggle, &QCheckBox::toggled, model, [model, id](bool on) { model->setShown(id, on); });
    layout->addWidget(toggle);
    *out = toggle;
    return row;
}

} // namespace

MenuEditorScreen::MenuEditorScreen(
        core::MenuIdSet available, core::MenuIdSet hidden, QString lang, QWidget *parent)
    : QDialog(parent)
    , _model(new MenuEditorModel(std::move(available), std::move(hidden), std::move(lang), this))
{
    setObjectName(u"menu-editor"_s);
    setWindowTitle(_model->title());
    auto *layout = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    auto *back = new QPushButton(u"←"_s, this);
    back->setObjectName(u"menu-back"_s);
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(back);
    auto *title = new QLabel(_model->title(), this);
    kit::setRole(title, u"barTitle"_s);
    bar->addWidget(title, 1);
    _showAll = new QPushButton(_model->showAllLabel(), this);
    _showAll->setObjectName(QLatin1String(core::kMenuShowAllKey));
    _showAll->setFlat(true);
    connect(_showAll, &QPushButton::clicked, _model, &MenuEditorModel::showAll);
    bar->addWidget(_showAll);
    layout->addLayout(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *list = new QVBoxLayout(content);

    auto *explain = new QLabel(_model->explanation(), content);
    explain->setObjectName(u"menu-explanation"_s);
    explain->setProperty("materialIcon", u"lightbulb_outline"_s);
    explain->setWordWrap(true);
    kit::setRole(explain, u"tintCard"_s);
    list->addWidget(explain);

    for (const MenuEditorModel::Section &section : _model->sections()) {
        auto *header = new kit::SectionHeader(core::menuGroupLabel(section.group, _model->lang()), content);
        list->addWidget(header);
        auto *card = new QFrame(content);
        card->setFrameShape(QFrame::StyledPanel);
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(0, 0, 0, 0);
        for (const QString &id : section.ids) {
            QCheckBox *toggle = nullptr;
            cardLayout->addWidget(switchRow(_model, id, card, &toggle));
            _switches << toggle;
        }
        list->addWidget(card);
    }
    list->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    _save = new QPushButton(this);
    _save->setObjectName(QLatin1String(core::kMenuSaveKey));
    connect(_save, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(_save);

    connect(_model, &MenuEditorModel::changed, this, &MenuEditorScreen::refresh);
    // Comes last because refresh() uses `_showAll`, `_save` and the filled `_switches`; it also
    // gives the save button its first text.
    refresh();
    resize(420, 640);
}

void MenuEditorScreen::refresh()
{
    _showAll->setVisible(_model->canShowAll());
    _save->setText(_model->saveLabel());
    for (QCheckBox *toggle : std::as_const(_switches)) {
        QWidget *row = toggle->parentWidget();
        const QString id = row->property("menuId").toString();
        const bool shown = _model->isShown(id);
        {
            // Blocks toggled for this one write, so setting the check mark does not call
            // setShown() from inside a refresh.
            const QSignalBlocker block(toggle);
            toggle->setChecked(shown);
        }
        const core::MenuEntry *entry = core::findMenuEntry(id);
        const QColor accent =
                entry ? QColor::fromRgba(core::menuGroupAccent(entry->group)) : QColor(Qt::gray);
        if (auto *icon = row->findChild<kit::IconBadge *>(u"icon"_s))
            icon->setColors(shown ? accent : QColor(128, 128, 128, 128), AppColors::onFill());
        if (auto *label = row->findChild<QLabel *>(u"label"_s))
            kit::setTone(label, shown ? kit::Tone::Body : kit::Tone::Muted);
    }
}

// accept() and reject() both lead here, so closing is reported in one place. The base class closes
// the dialog and stores the result first; the flag then lets closedWith go out once, even if
// done() is called again.
void MenuEditorScreen::done(int r)
{
    QDialog::done(r);
    if (_closed)
        return;
    _closed = true;
    // Saving without a change still sends a set; nullopt stands for leaving without saving.
    Q_EMIT closedWith(r == QDialog::Accepted ? std::optional(_model->result()) : std::nullopt);
}

QCoro::Task<std::optional<core::MenuIdSet>> showMenuEditor(
        QWidget *parent, QStringList ids, core::MenuIdSet hidden, QString lang)
{
    auto *editor = new MenuEditorScreen(
            core::MenuIdSet(ids.begin(), ids.end()), std::move(hidden), std::move(lang), parent);
    // Closing deletes the editor, so the pointer must not be used after the wait.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
    // The outcome is an optional around the signal's own optional: empty outside when the editor
    // went away without the signal, empty inside when the user left without saving. Both come out
    // as nullopt.
    auto outcome = co_await base::untilSignal(editor, &MenuEditorScreen::closedWith);
    co_return outcome ? *outcome : std::nullopt;
}

} // namespace ui

#include "moc_menu_editor_screen.cpp"
