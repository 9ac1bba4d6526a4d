/*
 * Builds the settings page from the rows of settingsSections and connects its controls to a
 * SettingsModel. Input flows one way: a control calls the model, the model emits changed(), and
 * showState copies the model's values back into the switches. A language change throws the widgets
 * away and builds the page again, while the model survives and keeps the values, unsaved point
 * text included. Route rows leave the page through openRow or runTool. Widgets are found again by
 * object names derived from the row keys, so those names are part of how the page works.
 */
#include "ui/settings/settings_screen.h"

#include "base/async.h"
#include "base/error.h"
#include "base/prefs.h"
#include "core/counter/device_settings.h"
#include "core/money/thousands_formatter.h"
#include "ui/settings/settings_rows.h"
#include "ui/kit/theme/app_locale.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/pages/placeholder_page.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Gives an empty function for None and for the two maintenance tools, which runTool starts by
// another way. A counter tool that was not set comes back empty too, so the caller has to test the
// result before calling it.
std::function<void()> toolOf(const CounterTools &tools, SettingsTool tool)
{
    switch (tool) {
    case SettingsTool::Rewards: return tools.manageRewards;
    case SettingsTool::EditMenu: return tools.editMenu;
    case SettingsTool::Backup: return tools.backupData;
    case SettingsTool::Restore: return tools.restoreData;
    case SettingsTool::RepairOrders:
    case SettingsTool::StripImages:
    case SettingsTool::None: break;
    }
    return {};
}

QLabel *settingsGlyph(const QString &name, int size, QWidget *parent)
{
    auto *l = new QLabel(materialGlyph(name), parent);
    l->setFont(materialFont(size));
    return l;
}

// Base of the object names: key "DarkMode" gives settingsDarkMode for the check box, with Icon,
// Subtitle and Row appended for its neighbours. showState relies on the same scheme.
QString rowKey(const SettingsRow &row)
{
    return u"settings"_s + QLatin1String(row.key);
}

// Icon, then the title over the subtitle; the caller adds what follows.
QHBoxLayout *rowFace(const SettingsRow &row, QWidget *owner, const QString &icon, kit::LaoLabel **subtitle)
{
    auto *h = new QHBoxLayout(owner);
    h->setContentsMargins(12, 8, 12, 8);
    QLabel *glyph = settingsGlyph(icon, 22, owner);
    glyph->setObjectName(rowKey(row) + u"Icon"_s);
    h->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new kit::LaoLabel(row.title, kit::Tone::Strong, owner));
    auto *sub = new kit::LaoLabel(row.subtitle, kit::Tone::Caption, owner);
    sub->setObjectName(rowKey(row) + u"Subtitle"_s);
    // A switch keeps its subtitle label even when the text is empty, because showState writes the
    // dark switch's subtitle later.
    sub->setVisible(!row.subtitle.isEmpty() || row.kind == SettingsRowKind::Switch);
    texts->addWidget(sub);
    if (subtitle)
        *subtitle = sub;
    h->addLayout(texts, 1);
    return h;
}

// A row that runs its action on a tap: icon, title over subtitle, arrow.
QPushButton *routeRow(const SettingsRow &row, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(rowKey(row));
    button->setAccessibleName(row.title);
    button->setAccessibleDescription(row.subtitle);
    kit::setRole(button, u"routeRow"_s);
    button->setCursor(Qt::PointingHandCursor);
    QHBoxLayout *h = rowFace(row, button, QString::fromLatin1(row.icon), nullptr);
    QLabel *arrow = settingsGlyph(u"chevron_right"_s, 20, button);
    kit::setTone(arrow, kit::Tone::Muted);
    h->addWidget(arrow);
    // Without this the labels and the arrow would take the taps meant for the button around them.
    // It has to run after the last child is added, since it reaches just those that exist by now.
    for (QWidget *w : button->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button takes its size hint from its own text and icon, which are empty here, and not
    // from the layout inside it, so the height is set by hand: three text lines plus rowFace's
    // margins of 8 above and 8 below. A line spacing of 20 gives 76.
    button->setMinimumHeight(3 * button->fontMetrics().lineSpacing() + 16);
    return button;
}

QString switchIcon(const SettingsRow &row, const SettingsModel &model)
{
    // The dark switch's icon shows its state, so it comes from the model and not from the row;
    // showState asks again on each change.
    if (row.toggle == SettingsSwitch::Dark)
        return model.isOn(SettingsSwitch::Dark) ? u"dark_mode"_s : u"light_mode"_s;
    return QString::fromLatin1(row.icon);
}

} // namespace

SettingsScreen::SettingsScreen(Rights rights, ShopArgs args, SettingsServices services, QWidget *parent)
    : QWidget(parent)
    , _rights(rights)
    , _args(std::move(args))
    , _services(std::move(services))
{
    // Both pointers are dereferenced from here on, so a missing one stops the construction before
    // any widget or model exists.
    if (!_services.prefs)
        throw base::Error(u"ບໍ່ມີການຕັ້ງຄ່າຂອງເຄື່ອງ"_s, u"settings without device preferences"_s);
    if (!_services.notifiers)
        throw base::Error(u"ບໍ່ມີການຕັ້ງຄ່າຂອງເຄື່ອງ"_s, u"settings without the program's notifiers"_s);
    // Made before build(), whose rows read their first values from it. As a QObject child that is
    // no widget, it is passed over by the clean-up in rebuild().
    _model = new SettingsModel(*_services.prefs, _services.inputs, *_services.notifiers, this);
    setObjectName(u"settingsScreen"_s);
    kit::setRole(this, u"tintPage"_s);
    build(_services.notifiers->locale.value());
    connect(_model, &SettingsModel::changed, this, &SettingsScreen::showState);
    // The whole page follows the language.
    connect(&_services.notifiers->locale, &LocaleNotifier::changed, this, &SettingsScreen::rebuild);
    // The receipt switches take their stored values after the first view.
    QTimer::singleShot(0, this, [this] { _model->readReceiptPrefs(); });
}

SettingsScreen::~SettingsScreen() = default;

// Can run from inside a click on a language chip of the very page it replaces. The old widgets are
// therefore hidden now and deleted later, once control is back in the event loop; deleting them
// here would destroy the button whose click is still being handled.
void SettingsScreen::rebuild()
{
    if (_viewport)
        _viewport->removeEventFilter(this);
    // Cleared so that fitColumn and eventFilter do not work on the old page until build() sets the
    // new pointers.
    _viewport = nullptr;
    _centre = nullptr;
    for (QObject *child : children()) {
        if (auto *w = qobject_cast<QWidget *>(child)) {
            w->hide();
            w->deleteLater();
        }
    }
    // A widget holds one layout at a time, and Qt refuses a second, so the old one has to go
    // before build() installs its own.
    delete layout();
    build(_services.notifiers->locale.value());
}

// Expects a screen without a layout, as on construction or after the clean-up in rebuild(). Page
// bar on top, below it a scroll area whose single column, at most 820 wide, holds the cards.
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
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    _centre = new QHBoxLayout(body);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    auto *columnBox = new QWidget(body);
    columnBox->setObjectName(u"settingsColumn"_s);
    columnBox->setMaximumWidth(820);
    columnBox->setLayout(column);
    column->setContentsMargins(0, 0, 0, 0);
    _centre->addWidget(columnBox, 1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    _viewport = scroll->viewport();
    // The side margins depend on the visible width, which changes with the window and the scroll
    // bar, so the viewport is watched rather than the screen itself.
    _viewport->installEventFilter(this);
    fitColumn(_viewport->width());

    for (const SettingsSection &section : settingsSections(_rights)) {
        auto *card = new QFrame(columnBox);
        card->setObjectName(u"settingsSection"_s + QLatin1String(section.key));
        kit::setRole(card, u"outlinedCard"_s);
        auto *v = new QVBoxLayout(card);
        auto *head = new QHBoxLayout;
        QLabel *icon = settingsGlyph(QString::fromLatin1(section.icon), 20, card);
        kit::setTone(icon, kit::Tone::Accent);
        head->addWidget(icon);
        head->addWidget(new kit::LaoLabel(section.title, kit::Tone::Accent, card), 1);
        v->addLayout(head);
        auto *divider = new QFrame(card);
        kit::setRole(divider, u"divider"_s);
        divider->setFrameShape(QFrame::HLine);
        v->addWidget(divider);
        for (const SettingsRow &row : section.rows)
            v->addWidget(makeRow(row, card));
        column->addWidget(card);
    }
    auto *footer = new kit::LaoLabel(u"Vexlo Plondi POS"_s, kit::Tone::Muted, columnBox);
    footer->setAlignment(Qt::AlignCenter);
    column->addWidget(footer);
    column->addStretch(1);
    // Brings the new switches and the dark row's subtitle and icon in line with the model; the
    // subtitle in particular has no text until now.
    showState();
}

// Three shapes of row: Route becomes one large button, PointValue a field with its save button,
// and the remaining kinds the common icon and texts with the widget of controlOf at the end. The
// row is copied into the click handler because the list it comes from lives no longer than
// build().
QWidget *SettingsScreen::makeRow(const SettingsRow &row, QWidget *card)
{
    if (row.kind == SettingsRowKind::Route) {
        QPushButton *button = routeRow(row, card);
        connect(button, &QPushButton::clicked, this, [this, row] {
            if (row.tool == SettingsTool::None)
                openRow(row);
            else
                runTool(row.tool);
        });
        return button;
    }
    auto *rowWidget = new QFrame(card);
    rowWidget->setObjectName(rowKey(row) + u"Row"_s);
    if (row.kind == SettingsRowKind::PointValue) {
        // The field and its save button: no icon row of its own.
        auto *h = new QHBoxLayout(rowWidget);
        h->setContentsMargins(12, 8, 12, 8);
        auto *field = new kit::TextField(core::pointFieldLabel(_services.currency), rowWidget);
        QLineEdit *edit = field->edit();
        edit->setObjectName(u"settingsPointValue"_s);
        edit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, edit));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Taken from the model, so text typed but not yet saved survives a rebuild. It is set
        // before textChanged is connected and so is not sent straight back.
        edit->setText(_model->pointText());
        // Typing changes just the text held by the model; the preference is written by savePoint,
        // from the button or from Enter.
        connect(edit, &QLineEdit::textChanged, _model, &SettingsModel::setPointText);
        h->addWidget(field, 1);
        QPushButton *save = kit::makeButton(kit::ButtonKind::Primary, u"ບັນທຶກ"_s, rowWidget);
        save->setObjectName(u"settingsPointSave"_s);
        connect(save, &QPushButton::clicked, this, &SettingsScreen::savePoint);
        // With a validator set, QLineEdit emits returnPressed only while the text is acceptable to
        // it.
        connect(edit, &QLineEdit::returnPressed, this, &SettingsScreen::savePoint);
        h->addWidget(save, 0, Qt::AlignBottom);
        return rowWidget;
    }
    QHBoxLayout *h = rowFace(row, rowWidget,
            row.kind == SettingsRowKind::Switch ? switchIcon(row, *_model) : QString::fromLatin1(row.icon), nullptr);
    h->addWidget(controlOf(row, rowWidget));
    return rowWidget;
}

QWidget *SettingsScreen::controlOf(const SettingsRow &row, QWidget *rowWidget)
{
    switch (row.kind) {
    case SettingsRowKind::Switch: {
        auto *toggle = new QCheckBox(rowWidget);
        toggle->setObjectName(rowKey(row));
        toggle->setAccessibleName(row.title);
        toggle->setChecked(_model->isOn(row.toggle));
        const SettingsSwitch which = row.toggle;
        // clicked comes from the user alone, whereas toggled would also fire on the setChecked in
        // showState and write the preferences again on each refresh.
        connect(toggle, &QCheckBox::clicked, _model, [model = _model, which, toggle](bool on) {
            model->setOn(which, on);
            // Full screen takes the program's window at once; start-up reads it again.
            if (which == SettingsSwitch::FullScreen)
                toggle->window()->setWindowState(on ? Qt::WindowFullScreen : Qt::WindowMaximized);
        });
        return toggle;
    }
    case SettingsRowKind::Language: {
        auto *chips = new QWidget(rowWidget);
        auto *h = new QHBoxLayout(chips);
        h->setContentsMargins(0, 0, 0, 0);
        const struct
        {
            const char *key;
            QString text;
            QString code;
        } langs[] = {{"settingsLangLo", u"ລາວ"_s, u"lo"_s}, {"settingsLangEn", u"EN"_s, u"en"_s}};
        for (const auto &l : langs) {
            QPushButton *chip = kit::makeChip(QString::fromLatin1(l.key), l.text, chips);
            kit::selectChip(chip, _model->language() == l.code);
            const QString code = l.code;
            // Guards the handler against a chip that is gone by the time setLanguage returns,
            // since a new language rebuilds the page during the click.
            QPointer<QPushButton> self(chip);
            connect(chip, &QPushButton::clicked, this, [this, code, self] {
                _model->setLanguage(code);
                // The same language again builds nothing new: keep its chip chosen.
                if (self)
                    kit::selectChip(self, _model->language() == code);
            });
            h->addWidget(chip);
        }
        return chips;
    }
    case SettingsRowKind::PaperSize: {
        auto *list = new QComboBox(rowWidget);
        list->setObjectName(rowKey(row));
        list->setAccessibleName(row.title);
        list->addItems(core::paperSizes());
        // A size that is not in the list leaves the first entry showing; the model keeps its value
        // until the user picks another.
        list->setCurrentText(_model->printerSize());
        // activated fires for the user's choices and not for the setCurrentText above, so opening
        // the page writes nothing.
        connect(list, &QComboBox::activated, this,
                [this, list](int index) { _model->setPrinterSize(list->itemText(index)); });
        return list;
    }
    case SettingsRowKind::Sound: {
        auto *list = new QComboBox(rowWidget);
        list->setObjectName(rowKey(row));
        list->setAccessibleName(row.title);
        for (const QString &sound : _model->soundChoices())
            list->addItem(core::soundLabel(sound), sound);
        // The file name travels as item data behind the readable label, so the selection is found
        // by data, not by text.
        list->setCurrentIndex(list->findData(_model->shownSound()));
        // activated also fires when the current entry is picked again, which lets the user hear
        // the same sound once more.
        connect(list, &QComboBox::activated, this,
                [this, list](int index) { chooseSound(list->itemData(index).toString()); });
        return list;
    }
    case SettingsRowKind::Route:
    case SettingsRowKind::PointValue: break;
    }
    // makeRow handles these two kinds before it gets here; the empty widget just gives the
    // function a valid result for them.
    return new QWidget(rowWidget);
}

// Safe to call repeatedly: it copies from the model to the widgets and writes nothing back,
// because setChecked does not emit clicked. Rows that are no switches are passed over, so their
// controls keep what build() or the user gave them.
void SettingsScreen::showState()
{
    for (const SettingsSection &section : settingsSections(_rights)) {
        for (const SettingsRow &row : section.rows) {
            if (row.kind != SettingsRowKind::Switch)
                continue;
            // The rows of a page being rebuilt wait for their deletion: only this page's count.
            for (auto *toggle : findChildren<QCheckBox *>(rowKey(row)))
                toggle->setChecked(_model->isOn(row.toggle));
            if (row.toggle != SettingsSwitch::Dark)
                continue;
            // Updates every match instead of the first: right after rebuild() the old label with
            // the same name is still a child, ahead of the new one, and findChild would return
            // that.
            for (auto *sub : findChildren<kit::LaoLabel *>(rowKey(row) + u"Subtitle"_s))
                sub->setWrappedText(_model->darkSubtitle());
            for (auto *icon : findChildren<QLabel *>(rowKey(row) + u"Icon"_s))
                icon->setText(materialGlyph(switchIcon(row, *_model)));
        }
    }
}

bool SettingsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A resize event is delivered after the widget has its new geometry, so width() is already the
    // new value.
    if (watched == _viewport && event->type() == QEvent::Resize)
        fitColumn(_viewport->width());
    // The event is observed, not consumed; the viewport still has to handle its own resize.
    return QWidget::eventFilter(watched, event);
}

void SettingsScreen::fitColumn(int width)
{
    // Nothing to fit while rebuild() is between the old page and the new one.
    if (!_centre)
        return;
    const int side = core::settingsSideMargin(width);
    _centre->setContentsMargins(side, 12, side, 24);
}

// The page receives the user alone; the counter tools in `_args` are not passed on.
void SettingsScreen::openRow(const SettingsRow &row)
{
    ShopArgs args;
    args.user = _args.user;
    if (row.forCurrentShop) {
        const QString shopId = _services.notifiers->shopId.value();
        if (shopId.isEmpty())
            return;
        // Changes the copy in `args`; the user kept by the screen retains the shop it was opened
        // with, which rows without forCurrentShop go on using.
        args.user.shopId = shopId;
    }
    openPageOrPlaceholder(this, row.page, row.title, args);
}

void SettingsScreen::runTool(SettingsTool tool)
{
    if (tool == SettingsTool::RepairOrders || tool == SettingsTool::StripImages) {
        OrderMaintenanceOp op = tool == SettingsTool::RepairOrders ? _services.repairOrders : _services.stripImages;
        // The flow goes on after this method returns, hence the QPointer to the screen and the
        // shop id taken by value: a later change of shop does not redirect an operation already
        // started. An empty shop id or an operation that was not supplied ends the flow before any
        // dialog.
        base::spawn(runOrderMaintenance(QPointer<QWidget>(this), _services.notifiers->shopId.value(), tool, std::move(op)), u"settings: order maintenance"_s);
        return;
    }
    // Without counter tools, or with this one unset, the tap does nothing. The function is a local
    // copy, and no member is touched after the call, so the tool may close the screen.
    const std::function<void()> run = _args.counterTools ? toolOf(*_args.counterTools, tool) : nullptr;
    if (run)
        run();
}

void SettingsScreen::savePoint()
{
    const double value = _model->savePoint();
    // Ends the editing in the field, whether the save came from Enter or from the button.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // Shows the number that was stored, not the typed text, so the user sees what a text that is
    // no number turned into.
    showMessageBar(this, core::pointSavedMessage(value, _services.currency), MessageKind::Success);
}

// Stores the choice first and previews it second: a missing sound factory, a null player or a
// failing playback costs the preview, not the setting. The player is kept for later previews.
void SettingsScreen::chooseSound(const QString &sound)
{
    const QString asset = _model->setSound(sound);
    if (!_player && _services.sounds)
        _player = _services.sounds(); // made at the first preview
    if (!_player)
        return;
    try {
        _player->play(asset, 1.0, Repeat::Once);
    } catch (const std::exception &) {
        // A preview that cannot play is not worth a word.
    }
}

} // namespace ui

#include "moc_settings_screen.cpp"
