/*
 * Lets the user edit, reorder, remove and save a shop's categories, all held by a
 * CategoryManagerModel. Taps, drops and dialog results call the model; its changed signal runs
 * sync(), which shows either the loading bar, the error panel or the list, and builds the rows
 * anew for the list. Rows carry their list index, so they are good only until the next rebuild.
 * Loading and saving run as spawned coroutines, and callbacks that may outlive the screen hold it
 * through a QPointer.
 */
#include "ui/catalogue/category_manager_screen.h"

#include "base/async.h"
#include "core/catalogue/categories/category_kind.h"
#include "core/catalogue/categories/category_list.h"
#include "core/onboarding/shop_type_presets.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/category_edit_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/category_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Used both for the failed-load panel and for the dialog of a failed save.
const QString errorTitle = QStringLiteral("ເກີດຂໍ້ຜິດພາດ");

// The second line of a row: the kind, then the size names present.
QString rowDetail(const core::CategoryDef &c)
{
    QString line = core::CatKind::label(c.effectiveKind());
    QStringList names;
    // The fixed order keeps the names running from S to L however the map is ordered, and a size
    // without a name is skipped.
    for (const char *code : {"S", "M", "L"}) {
        const QString n = c.sizeNames().value(QString::fromLatin1(code));
        if (!n.isEmpty())
            names << n;
    }
    // With S named "A", M unnamed and L named "B", the kind is followed by the size caption and "A
    // / B". With no names the line is the kind alone.
    if (!names.isEmpty())
        line += QStringLiteral(" · ຂະໜາດ: ") + names.join(QStringLiteral(" / "));
    return line;
}

// The drag handle of a row: pressed, moved and released over the list, it reports the drop.
class DragHandle : public QLabel
{
public:
    // The index is the row's place when it was built. It stays right because a changed list gets
    // new rows, each with a new handle. The list widget is passed in to measure the drop against.
    DragHandle(CategoryManagerScreen *screen, QWidget *list, int index, QWidget *parent)
        : QLabel(QStringLiteral("☰"), parent)
        , _screen(screen)
        , _list(list)
        , _index(index)
    {
        setObjectName(QStringLiteral("category-handle"));
        setCursor(Qt::SizeVerCursor);
    }

protected:
    // QLabel would ignore the press and let it travel on to the row. Accepting it keeps the drag
    // with the handle, which then receives the release even when the pointer has left it.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The event's own position is relative to the handle, while the drop may be several rows
        // away. Going through global coordinates gives a y within the list, whatever the scroll
        // position.
        const QPoint inList = _list->mapFromGlobal(event->globalPosition().toPoint());
        QPointer<CategoryManagerScreen> screen(_screen);
        // Copied before the call, because the move can lead to a rebuild that retires this handle.
        // The release is not passed on to the row, so ending a drag does not also open the edit
        // dialog.
        const int from = _index;
        if (screen)
            screen->dropRow(from, inList.y());
    }

private:
    CategoryManagerScreen *_screen;
    QWidget *_list;
    int _index;
};

// A row; a tap anywhere but on its buttons opens the edit dialog.
class CategoryRow : public QFrame
{
public:
    CategoryRow(std::function<void()> onTap, QWidget *parent)
        : QFrame(parent)
        , _onTap(std::move(onTap))
    { }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must still be inside the row, so sliding off before letting go cancels the
        // tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // Runs a copy, so the function stays alive even if the row that stores it goes away
            // during the call.
            const auto tap = _onTap;
            tap();
        }
    }

private:
    std::function<void()> _onTap;
};

} // namespace

// Puts the loading bar, the error panel and the list into one layout and leaves it to sync() to
// show the right one. The model is a child of the screen and is deleted with it.
CategoryManagerScreen::CategoryManagerScreen(const QString &shopId, core::CategoryStore &store, QWidget *parent)
    : QWidget(parent)
    , _model(new core::CategoryManagerModel(shopId, store, this))
{
    setObjectName(QStringLiteral("category-manager"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const PageBar pageBar = makePageBar(this, QStringLiteral("category-back"), QStringLiteral("ໝວດໝູ່ສິນຄ້າ"));
    QWidget *bar = pageBar.bar;
    QHBoxLayout *barLayout = pageBar.row;
    auto *menuButton = new QToolButton(bar);
    menuButton->setObjectName(QStringLiteral("category-menu"));
    menuButton->setText(QStringLiteral("⋮"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    QAction *reset = menu->addAction(QStringLiteral("ກັບເປັນຄ່າເລີ່ມຕົ້ນ (ກາເຟ)"));
    reset->setObjectName(QStringLiteral("category-reset"));
    menuButton->setMenu(menu);
    barLayout->addWidget(menuButton);
    layout->addWidget(bar);
    connect(reset, &QAction::triggered, this, [this] {
        // The page bar stays visible in every state, so the menu can be opened while there is no
        // list to reset. The request is then dropped.
        if (!_model->isLoading() && !_model->loadError())
            _model->resetToDefaults();
    });

    auto *loading = new QProgressBar(this);
    loading->setObjectName(QStringLiteral("category-loading"));
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    _loading = loading;
    layout->addWidget(_loading);

    _loadError = new QWidget(this);
    _loadError->setObjectName(QStringLiteral("category-load-error"));
    auto *errLayout = new QVBoxLayout(_loadError);
    errLayout->addWidget(roleLabel(errorTitle, "sectionTitle", _loadError));
    _loadErrorText = roleLabel(QString(), "errorText", _loadError);
    _loadErrorText->setObjectName(QStringLiteral("category-load-error-text"));
    errLayout->addWidget(_loadErrorText);
    auto *retry = variantButton(QStringLiteral("ລອງໃໝ່"), "primary", _loadError, QStringLiteral("refresh"));
    retry->setObjectName(QStringLiteral("category-retry"));
    errLayout->addWidget(retry, 0, Qt::AlignLeft);
    errLayout->addStretch(1);
    // The error panel and the list both have stretch 1. They are never visible together, so
    // whichever is shown takes the free height.
    layout->addWidget(_loadError, 1);
    connect(retry, &QPushButton::clicked, this, [this] { load(); });

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    _content = scroll;
    auto *inner = new QWidget;
    auto *innerLayout = new QVBoxLayout(inner);
    auto *notice = new QFrame(inner);
    notice->setProperty("uiRole", "noticeBox");
    auto *noticeLayout = new QVBoxLayout(notice);
    noticeLayout->addWidget(roleLabel(QStringLiteral("ປັບໝວດໝູ່ໃຫ້ກົງກັບຮ້ານຂອງທ່ານ (ຮ້ານຢາ · ຮ້ານຂາຍຂອງຊຳ · "
                                                     "ເຄື່ອງສຳອາງ ແລະ ອື່ນໆ)"),
            "hint", notice));
    noticeLayout->addWidget(roleLabel(QStringLiteral("ລາກ ☰ ເພື່ອຈັດລຳດັບ · ແຕະເພື່ອແກ້ໄຂ"), "hint", notice));
    innerLayout->addWidget(notice);
    auto *presets = variantButton(QStringLiteral("📦 ເລືອກຊຸດໝວດຕາມປະເພດຮ້ານ"), "outline", inner);
    presets->setObjectName(QStringLiteral("category-presets"));
    innerLayout->addWidget(presets);
    connect(presets, &QPushButton::clicked, this, [this] { pickPreset(); });
    // The rows get a widget of their own so that a drop's y counts from the first row and not from
    // the notice and preset button above it.
    _list = new QWidget(inner);
    _list->setObjectName(QStringLiteral("category-list"));
    _rowsLayout = new QVBoxLayout(_list);
    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _rowsLayout->setSpacing(4);
    innerLayout->addWidget(_list);
    innerLayout->addSpacing(72); // room for the add button
    innerLayout->addStretch(1);
    scroll->setWidget(inner);
    layout->addWidget(_content, 1);

    _add = variantButton(QStringLiteral("ເພີ່ມໝວດ"), "accent", this, QStringLiteral("add"));
    _add->setObjectName(QStringLiteral("category-add"));
    layout->addWidget(_add, 0, Qt::AlignRight);
    // Without an index, edit() opens an empty form for a new category.
    connect(_add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });

    _saveBar = new QWidget(this);
    auto *saveLayout = new QHBoxLayout(_saveBar);
    _saveButton = variantButton(QStringLiteral("ບັນທຶກໝວດໝູ່"), "success", _saveBar, QStringLiteral("save"));
    _saveButton->setObjectName(QStringLiteral("category-save"));
    saveLayout->addWidget(_saveButton);
    layout->addWidget(_saveBar);
    connect(_saveButton, &QPushButton::clicked, this, [this] { save(); });

    // Connected before load() starts, so no change made by the load is missed.
    connect(_model, &core::CategoryManagerModel::changed, this, [this] { sync(); });
    // Sets the visibility once by hand; without it the three views would stand together until the
    // first changed signal.
    sync();
    load();
}

CategoryManagerScreen::~CategoryManagerScreen() = default;

// Starts the load and returns at once. The outcome is read from the model in sync(), so the first
// load and the retry button share this path.
void CategoryManagerScreen::load()
{
    base::spawn(_model->load(), QStringLiteral("category list"));
}

void CategoryManagerScreen::sync()
{
    const bool loading = _model->isLoading();
    // Loading wins over an error. If an earlier error is still set during a retry, the bar is
    // shown and the error panel stays hidden until the load ends.
    const bool failed = !loading && _model->loadError().has_value();
    _loading->setVisible(loading);
    _loadError->setVisible(failed);
    if (failed)
        _loadErrorText->setText(errorText(*_model->loadError()));
    const bool editing = !loading && !failed;
    _content->setVisible(editing);
    _add->setVisible(editing);
    _saveBar->setVisible(editing);
    // Disabled during a save, so a second tap cannot start another one; the label changes along
    // with it.
    _saveButton->setEnabled(!_model->isSaving());
    _saveButton->setText(_model->isSaving() ? QStringLiteral("ກຳລັງບັນທຶກ...")
                                            : QStringLiteral("ບັນທຶກໝວດໝູ່"));
    // Skipped while loading or after a failure, when the list is hidden anyway.
    if (editing)
        rebuildRows();
}

void CategoryManagerScreen::rebuildRows()
{
    // Rows hold no typed text, so the list is simply built again; the row whose button is
    // being handled goes later.
    while (QLayoutItem *item = _rowsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The old row lives on until the event loop runs, and its replacement gets the same
            // object name. Clearing the name keeps a lookup from finding the old one, and hiding
            // it keeps it off the screen.
            w->setObjectName(QString());
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item, which must be deleted here; the widget is not deleted
        // with it.
        delete item;
    }
    const QList<core::CategoryDef> &list = _model->categories();
    for (int i = 0; i < list.size(); ++i) {
        const core::CategoryDef &c = list[i];
        // The index is fixed into the row's tap, its two buttons and its handle. A change to the
        // order or length of the list therefore has to be followed by a rebuild, or they would act
        // on the wrong category.
        auto *row = new CategoryRow([this, i] { edit(i); }, _list);
        row->setObjectName(QStringLiteral("category-row-%1").arg(i));
        row->setProperty("uiRole", "listRow");
        auto *rowLayout = new QHBoxLayout(row);
        auto *badge = new QLabel(row);
        badge->setProperty("uiRole", "iconBadge");
        badge->setPixmap(iconForCategory(c.icon(), AppColors::brandOrange()).pixmap(22, 22));
        rowLayout->addWidget(badge);
        auto *texts = new QVBoxLayout;
        auto *label = roleLabel(c.label(), "rowTitle", row);
        label->setObjectName(QStringLiteral("category-label"));
        texts->addWidget(label);
        auto *detail = roleLabel(rowDetail(c), "hint", row);
        detail->setObjectName(QStringLiteral("category-detail"));
        texts->addWidget(detail);
        rowLayout->addLayout(texts, 1);
        auto *editButton = new QToolButton(row);
        editButton->setObjectName(QStringLiteral("category-edit"));
        editButton->setText(QStringLiteral("✎"));
        editButton->setProperty("iconName", QStringLiteral("edit"));
        rowLayout->addWidget(editButton);
        auto *del = new QToolButton(row);
        del->setObjectName(QStringLiteral("category-delete"));
        del->setText(QStringLiteral("🗑"));
        del->setProperty("iconName", QStringLiteral("delete_outline"));
        rowLayout->addWidget(del);
        rowLayout->addWidget(new DragHandle(this, _list, i, row));
        connect(editButton, &QToolButton::clicked, this, [this, i] { edit(i); });
        // Goes straight to the model with no question in between. The resulting rebuild may retire
        // this very button while its click is still being handled, which is why rows are removed
        // with deleteLater.
        connect(del, &QToolButton::clicked, this, [this, i] { _model->remove(i); });
        _rowsLayout->addWidget(row);
    }
}

// Turns a drop height into a slot between rows, from 0 to the row count. The layout holds only
// rows, so its positions equal the category indexes. With three rows 40 high and 4 apart the
// middles lie at 19, 63 and 107: a drop at 70 gives slot 2, one above the list gives 0 and one
// below it gives 3.
void CategoryManagerScreen::dropRow(int from, int yInList)
{
    // The drop slot: before the first row whose middle lies below the pointer, else the end.
    int to = _rowsLayout->count();
    for (int i = 0; i < _rowsLayout->count(); ++i) {
        const QWidget *w = _rowsLayout->itemAt(i)->widget();
        if (w && yInList < w->geometry().center().y()) {
            to = i;
            break;
        }
    }
    // The slot is counted with the dragged row still in place, so dragging row 0 to the gap after
    // row 1 passes 0 and 2.
    _model->move(from, to);
}

// Opens the dialog on a copy of the category, so cancelling leaves the model as it was. A saved
// record goes to the model together with the index given here.
CategoryEditDialog *CategoryManagerScreen::edit(std::optional<int> index)
{
    std::optional<core::CategoryDef> existing;
    // at() requires a valid index, so one outside the list leaves the form empty.
    if (index && *index >= 0 && *index < _model->categories().size())
        existing = _model->categories().at(*index);
    QPointer<CategoryManagerScreen> self(this);
    // The dialog may still report after the screen has gone, so the callback checks the guarded
    // pointer before it uses the model.
    auto *dialog = new CategoryEditDialog(existing, [self, index](const core::CategoryDef &c) {
        if (self)
            self->_model->put(c, index);
    });
    // If the dialog is already deleted when open() returns, the caller gets null instead of a
    // dangling pointer.
    QPointer<CategoryEditDialog> guard(dialog);
    dialog->open(this);
    return guard;
}

// Lists the shop types in a bottom sheet, each with its category labels joined on a second line. A
// tap changes nothing yet; it leads to askPresetUse(), which asks how to apply the set.
ModalDialog *CategoryManagerScreen::pickPreset()
{
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("category-preset-sheet"));
    // Opens tall (most shop types in view) and may take up to 92 % of the window.
    sheet->setMaxCardHeightRatio(0.92);
    auto *layout = new QVBoxLayout(sheet->card());
    layout->addWidget(roleLabel(QStringLiteral("📦 ເລືອກຊຸດໝວດຕາມປະເພດຮ້ານ"), "dialogTitle", sheet->card()));
    auto *divider = new QFrame(sheet->card());
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    auto *scroll = new QScrollArea(sheet->card());
    scroll->setWidgetResizable(true);
    auto *rows = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows);
    const QList<core::ShopTypePreset> &presets = core::shopTypePresets();
    QPointer<CategoryManagerScreen> self(this);
    // The position serves as the preset's identity: askPresetUse() looks it up again in the same
    // core list.
    for (int i = 0; i < presets.size(); ++i) {
        QStringList labels;
        for (const core::CategoryDef &c : presets[i].categories)
            labels << c.label();
        auto *row = new QPushButton(rows);
        row->setObjectName(QStringLiteral("preset-row-%1").arg(i));
        row->setProperty("uiRole", "listRow");
        auto *rowLayout = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        texts->addWidget(roleLabel(presets[i].label, "rowTitle", row));
        texts->addWidget(roleLabel(labels.join(QStringLiteral(" · ")), "hint", row));
        rowLayout->addLayout(texts, 1);
        auto *mark = new QLabel(QStringLiteral("＋"), row);
        mark->setProperty("iconName", QStringLiteral("add_circle_outline"));
        rowLayout->addWidget(mark);
        // A push button takes its size hint from its own text and icon, not from a layout placed
        // inside it. Without a minimum the two lines of text would be squeezed.
        row->setMinimumHeight(56);
        rowsLayout->addWidget(row);
        connect(row, &QPushButton::clicked, sheet, [self, sheet, i] {
            // The sheet closes before the question opens, so the two are not stacked. The screen
            // is checked after that, since the sheet does not keep it alive.
            sheet->done(true);
            if (self)
                self->askPresetUse(i);
        });
    }
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    QPointer<ModalDialog> guard(sheet);
    sheet->open(this);
    return guard;
}

// Asks whether a preset is added to the current list or replaces it. The index must be valid for
// the core list, as at() does not accept another.
void CategoryManagerScreen::askPresetUse(int presetIndex)
{
    const core::ShopTypePreset &preset = core::shopTypePresets().at(presetIndex);
    auto *dialog = new ModalDialog;
    dialog->setObjectName(QStringLiteral("category-preset-use"));
    dialog->setMaxCardWidth(420);
    auto *layout = new QVBoxLayout(dialog->card());
    layout->addWidget(roleLabel(preset.label, "dialogTitle", dialog->card()));
    layout->addWidget(roleLabel(QStringLiteral("ຕ້ອງການໃຊ້ຊຸດນີ້ແບບໃດ?"), "body", dialog->card()));
    auto *buttons = new QHBoxLayout;
    auto *cancel = variantButton(QStringLiteral("ຍົກເລີກ"), "text", dialog->card());
    cancel->setObjectName(QStringLiteral("preset-cancel"));
    auto *append = variantButton(QStringLiteral("➕ ເພີ່ມຕໍ່"), "outline", dialog->card());
    append->setObjectName(QStringLiteral("preset-append"));
    auto *replace = variantButton(QStringLiteral("ແທນທັງໝົດ"), "primary", dialog->card());
    replace->setObjectName(QStringLiteral("preset-replace"));
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(append);
    buttons->addWidget(replace);
    layout->addLayout(buttons);

    QPointer<CategoryManagerScreen> self(this);
    // The handlers run after this function has returned, so they keep their own copy of the list;
    // QList shares its data, which makes that cheap.
    const QList<core::CategoryDef> categories = preset.categories;
    // Common to both buttons, which differ only in the mode they pass. It captures by value
    // because it outlives this call.
    auto use = [self, dialog, categories](core::CategoryManagerModel::PresetUse how) {
        dialog->done(true);
        if (!self)
            return;
        // This changes the model only, so the message that follows tells the user to press the
        // save button.
        self->_model->usePreset(categories, how);
        showMessageBar(self, QStringLiteral("✅ ໃສ່ໝວດໃຫ້ແລ້ວ — ກົດ 'ບັນທຶກໝວດໝູ່' ເພື່ອບັນທຶກ"),
                MessageKind::Success, 4000);
    };
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    connect(append, &QPushButton::clicked, dialog,
            [use] { use(core::CategoryManagerModel::PresetUse::Append); });
    connect(replace, &QPushButton::clicked, dialog,
            [use] { use(core::CategoryManagerModel::PresetUse::Replace); });
    dialog->open(this);
}

namespace {

// Takes the guarded pointer by value, so the coroutine keeps its own and can tell after the wait
// whether the screen still exists.
QCoro::Task<> runSave(QPointer<CategoryManagerScreen> screen)
{
    using Outcome = core::CategoryManagerModel::SaveOutcome;
    if (!screen)
        co_return;
    try {
        const Outcome outcome = co_await screen->model().save();
        // The user may have left while the save was running, so the pointer is checked again
        // before it is used.
        if (!screen)
            co_return;
        // An empty list is refused with a message and the screen stays open for the user to add a
        // category. An outcome other than the two handled here shows nothing.
        if (outcome == Outcome::EmptyList) {
            showMessageBar(screen, QStringLiteral("ຕ້ອງມີຢ່າງໜ້ອຍ 1 ໝວດ"), MessageKind::Error, 4000);
        } else if (outcome == Outcome::Saved) {
            showMessageBar(screen, QStringLiteral("✅ ບັນທຶກໝວດໝູ່ສຳເລັດ!"), MessageKind::Success, 4000);
            // Leaves the page only if it is still on top. Had another page been opened during the
            // save, pop() would close that one instead.
            if (Navigator *nav = Navigator::of(screen); nav && nav->top() == screen)
                nav->pop();
        }
    } catch (const std::exception &e) {
        // With the screen gone there is nowhere to show the error, and it is dropped. Otherwise
        // the screen stays open, so the user can try again.
        if (screen)
            showErrorDialog(screen, errorTitle, e);
    }
}

} // namespace

// Returns before the save has finished; runSave() reports the result.
void CategoryManagerScreen::save()
{
    base::spawn(runSave(QPointer<CategoryManagerScreen>(this)), QStringLiteral("category save"));
}

} // namespace ui

#include "moc_category_manager_screen.cpp"
