#include "ui/menu/menu_editor_screen.h"

#include "core/menu/menu_entry.h"
#include "core/menu/menu_layout.h"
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

QWidget *switchRow(MenuEditorModel *model, const QString &id, QWidget *parent, QCheckBox **out)
{
    const core::MenuEntry *entry = core::findMenuEntry(id);
    auto *row = new QWidget(parent);
    row->setObjectName(core::menuToggleKey(id));
    row->setProperty("menuId", id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);

    auto *icon = new QLabel(row);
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
        sub->setStyleSheet(u"color:grey;font-size:11px;"_s);
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);

    auto *toggle = new QCheckBox(row);
    toggle->setObjectName(u"switch"_s);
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
    title->setStyleSheet(u"font-weight:bold;font-size:16px;"_s);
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
    explain->setStyleSheet(u"background:rgba(245,124,0,0.08);border-radius:8px;padding:10px;"_s);
    list->addWidget(explain);

    for (const MenuEditorModel::Section &section : _model->sections()) {
        auto *header = new QLabel(core::menuGroupLabel(section.group, _model->lang()), content);
        header->setStyleSheet(u"color:grey;font-weight:600;padding-top:8px;"_s);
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
            const QSignalBlocker block(toggle);
            toggle->setChecked(shown);
        }
        const core::MenuEntry *entry = core::findMenuEntry(id);
        const QColor accent =
                entry ? QColor::fromRgba(core::menuGroupAccent(entry->group)) : QColor(Qt::gray);
        if (auto *icon = row->findChild<QLabel *>(u"icon"_s)) {
            icon->setStyleSheet(shown ? u"background:%1;border-radius:9px;"_s.arg(accent.name())
                                      : u"background:rgba(128,128,128,0.5);border-radius:9px;"_s);
        }
        if (auto *label = row->findChild<QLabel *>(u"label"_s))
            label->setStyleSheet(shown ? QString() : u"color:grey;"_s);
    }
}

void MenuEditorScreen::done(int r)
{
    QDialog::done(r);
    if (_closed)
        return;
    _closed = true;
    Q_EMIT closedWith(r == QDialog::Accepted ? std::optional(_model->result()) : std::nullopt);
}

QCoro::Task<std::optional<core::MenuIdSet>> showMenuEditor(
        QWidget *parent, QStringList ids, core::MenuIdSet hidden, QString lang)
{
    auto *editor = new MenuEditorScreen(
            core::MenuIdSet(ids.begin(), ids.end()), std::move(hidden), std::move(lang), parent);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
    auto outcome = co_await base::untilSignal(editor, &MenuEditorScreen::closedWith);
    co_return outcome ? *outcome : std::nullopt;
}

} // namespace ui
