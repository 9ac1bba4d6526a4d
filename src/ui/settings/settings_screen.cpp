#include "ui/settings/settings_screen.h"

#include "ui/settings/settings_rows.h"
#include "ui/kit/lao_label.h"
#include "ui/kit/style_role.h"
#include "ui/kit/app_locale.h"
#include "ui/kit/locale_notifier.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/page_bar.h"
#include "ui/kit/placeholder_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

std::function<void()> toolOf(const CounterTools &tools, SettingsTool tool)
{
    switch (tool) {
    case SettingsTool::Rewards: return tools.manageRewards;
    case SettingsTool::EditMenu: return tools.editMenu;
    case SettingsTool::Backup: return tools.backupData;
    case SettingsTool::Restore: return tools.restoreData;
    case SettingsTool::None: break;
    }
    return {};
}

QLabel *settingsGlyph(const char *name, int size, QWidget *parent)
{
    auto *l = new QLabel(materialGlyph(QString::fromLatin1(name)), parent);
    l->setFont(materialFont(size));
    return l;
}

// A row: icon, title over subtitle, arrow; the whole row is the button.
QPushButton *settingsRow(const SettingsRow &row, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(u"settings"_s + QLatin1String(row.key));
    button->setAccessibleName(row.title);
    button->setAccessibleDescription(row.subtitle);
    kit::setRole(button, u"routeRow"_s);
    button->setCursor(Qt::PointingHandCursor);
    auto *h = new QHBoxLayout(button);
    h->setContentsMargins(12, 8, 12, 8);
    h->addWidget(settingsGlyph(row.icon, 22, button));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new kit::LaoLabel(row.title, kit::Tone::Strong, button));
    texts->addWidget(new kit::LaoLabel(row.subtitle, kit::Tone::Caption, button));
    h->addLayout(texts, 1);
    QLabel *arrow = settingsGlyph("chevron_right", 20, button);
    kit::setTone(arrow, kit::Tone::Muted);
    h->addWidget(arrow);
    for (QWidget *w : button->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setMinimumHeight(3 * button->fontMetrics().lineSpacing() + 16);
    return button;
}

} // namespace

SettingsScreen::SettingsScreen(Rights rights, ShopArgs args, QWidget *parent)
    : QWidget(parent)
    , _rights(rights)
    , _args(std::move(args))
{
    setObjectName(u"settingsScreen"_s);
    kit::setRole(this, u"tintPage"_s);
    build(localeNotifier().value());
    // The whole page follows the language.
    connect(&localeNotifier(), &LocaleNotifier::changed, this, [this] {
        for (QObject *child : children()) {
            if (auto *w = qobject_cast<QWidget *>(child)) {
                w->hide();
                w->deleteLater();
            }
        }
        delete layout();
        build(localeNotifier().value());
    });
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::build(const QString &lang)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const PageBar bar = makePageBar(this, u"settingsBack"_s, AppLocale::get(u"settings"_s, lang));
    bar.title->setObjectName(u"settingsTitle"_s);
    layout->addWidget(bar.bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(12, 12, 12, 24);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    // The cards are never wider than 820, centred on a wide window.
    auto *columnBox = new QWidget(body);
    columnBox->setObjectName(u"settingsColumn"_s);
    columnBox->setMaximumWidth(820);
    columnBox->setLayout(column);
    column->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(0);
    centre->addWidget(columnBox, 1);
    centre->addStretch(0);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    for (const SettingsSection &section : settingsSections(_rights)) {
        auto *card = new QFrame(columnBox);
        card->setObjectName(u"settingsSection"_s + QLatin1String(section.key));
        kit::setRole(card, u"outlinedCard"_s);
        auto *v = new QVBoxLayout(card);
        auto *head = new QHBoxLayout;
        QLabel *icon = settingsGlyph(section.icon, 20, card);
        kit::setTone(icon, kit::Tone::Accent);
        head->addWidget(icon);
        head->addWidget(new kit::LaoLabel(section.title, kit::Tone::Accent, card), 1);
        v->addLayout(head);
        auto *divider = new QFrame(card);
        kit::setRole(divider, u"divider"_s);
        divider->setFrameShape(QFrame::HLine);
        v->addWidget(divider);
        for (const SettingsRow &row : section.rows) {
            QPushButton *button = settingsRow(row, card);
            const PageId<ShopArgs> page = row.page;
            const QString title = row.title;
            const SettingsTool tool = row.tool;
            connect(button, &QPushButton::clicked, this, [this, page, title, tool] {
                if (tool == SettingsTool::None) {
                    openRow(page, title);
                    return;
                }
                const std::function<void()> run
                        = _args.counterTools ? toolOf(*_args.counterTools, tool) : nullptr;
                if (run)
                    run();
            });
            v->addWidget(button);
        }
        column->addWidget(card);
    }
    auto *footer = new kit::LaoLabel(u"Vexlo Plondi POS"_s, kit::Tone::Muted, columnBox);
    footer->setAlignment(Qt::AlignCenter);
    column->addWidget(footer);
    column->addStretch(1);
}

void SettingsScreen::openRow(PageId<ShopArgs> page, const QString &title)
{
    ShopArgs args;
    args.user = _args.user;
    openPageOrPlaceholder(this, page, title, args);
}

} // namespace ui
