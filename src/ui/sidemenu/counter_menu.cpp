/*
 * Fills the counter's drawer and carries out what its rows ask for. The drawer pulls its content
 * from here whenever it is rebuilt; a tapped row comes back with its id to one dispatcher, which
 * calls the host, opens a page or starts a coroutine. Pages that need the counter's data get a set
 * of callbacks reading and writing the same lists and settings. Callbacks and coroutines can
 * outlast the menu, so they hold guarded pointers and test them before going on.
 */
#include "ui/sidemenu/counter_menu.h"

#include "base/async.h"
#include "base/async/shared_outcome.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "core/common/qr_image.h"
#include "core/counter/app_version.h"
#include "core/menu/menu_hidden_set.h"
#include "core/menu/menu_layout.h"
#include "core/menu/menu_texts.h"
#include "core/print/transport/system_printing.h"
#include "core/staff/till_staff.h"
#include "data/orders/counter_mirrors.h"
#include "data/store/pos_repository.h"
#include "ui/cart/counter_lists.h"
#include "ui/cart/counter_model.h"
#include "ui/cart/counter_settings.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/placeholder_page.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/kit/theme/style_role.h"
#include "ui/printing/printing_services.h"
#include "ui/sidemenu/backup_restore.h"
#include "ui/sidemenu/side_menu.h"
#include "ui/sidemenu/side_menu_model.h"
#include "ui/sidemenu/update_check.h"

#include <QClipboard>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The user guide on the vendor's public web host.
const QString kGuideUrl = u"https://www.vexloplondi.com/guide.html"_s;

} // namespace

// The base class reads the screen from the parameter before _host takes it over; the members after
// that have to go through _host, because the parameter is then empty. The screen becomes the
// QObject parent and so deletes this menu. When the services bring no URL opener, _urls points at
// the member _noUrls and is never null.
CounterMenu::CounterMenu(
        std::unique_ptr<MenuCounter> host, CounterServices services, CounterModel &counter)
    : QObject(&host->screen())
    , _host(std::move(host))
    , _screen(_host->screen())
    , _model(_host->model())
    , _services(services)
    , _counter(counter)
    , _urls(services.urls() ? services.urls() : &_noUrls)
{
    // The drawer calls this each time it rebuilds, so name, role, shift, rows and hidden ids are
    // read fresh and nothing has to be pushed to it when they change.
    _drawer = new SideMenu(&_screen, [this](const QString &lang) {
        SideMenu::Content c;
        c.photo = _counter.myPhoto();
        c.name = _counter.actingName();
        c.role = _counter.staff().perms.role();
        c.shiftOpen = _counter.shiftOpen();
        c.items = items(lang);
        c.hidden = _model.settings()->menuHidden();
        c.editRow = showsMenuEditRow(_counter.staff().perms);
        return c;
    }, _model.notifiers().locale);
    // The server address is asked for through a callback rather than copied, so a check uses the
    // address in force when it runs.
    _updates = new UpdateCheck(&_screen, [server = _services.server] { return server.urlNow(); }, *_services.clock, *_urls);
    _backup = new BackupRestore(&_screen, *_model.lists(), *_services.prefs);
    _model.lists()->setRewards(rewardsFromPrefs(*_services.prefs));

    connect(_drawer, &SideMenu::editRequested, this,
            [this](const QStringList &ids, const QString &lang) { editMenu(ids, lang); });
    connect(_drawer, &SideMenu::logoutRequested, this, &CounterMenu::logout);
    connect(_drawer, &SideMenu::photoTapped, this, [this] {
        _drawer->close();
        base::spawn(_host->editProfilePhoto(), u"side menu: photo"_s);
    });
    // Lets eventFilter see the screen's first Show event, which starts the timed update check.
    _screen.installEventFilter(this);
}

CounterMenu::~CounterMenu() = default;

bool CounterMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &_screen && event->type() == QEvent::Show && !_autoCheckScheduled) {
        // Once, 2 seconds after the counter was first shown; it says nothing unless there is
        // a newer version.
        _autoCheckScheduled = true;
        QPointer<CounterMenu> self(this);
        // The screen may have closed or lost its place during the delay, so both are tested when
        // the timer fires, not when it is set. The flag above is raised first, so hiding and
        // showing the counter again sets no second timer.
        _services.clock->callAfter(kAutoCheckDelayMs, this, [self] {
            if (self && isMounted(&self->_screen))
                base::spawn(self->_updates->check(false), u"update check"_s);
        });
    }
    // The event is only watched: it goes on to the screen as usual.
    return QObject::eventFilter(watched, event);
}

void CounterMenu::setUrlOpener(core::UrlOpener &urls)
{
    // The update check was handed the earlier opener in the constructor, so both places have to
    // change together. The opener is borrowed and must outlive this menu.
    _urls = &urls;
    _updates->setUrlOpener(urls);
}

void CounterMenu::open()
{
    _drawer->open();
}

void CounterMenu::showOnlineOrders()
{
    // The item is built only to look up its label; the title is the "lo" one whatever language the
    // drawer shows.
    openPage(pages::onlineOrders, core::MenuItemData{u"online"_s, {}, 0, {}}.entry().label(u"lo"_s));
}

QList<core::MenuItemData> CounterMenu::items(const QString &lang)
{
    CounterSettings *settings = _model.settings();
    // The settings, the user and the permissions together decide which ids come back, and their
    // order is the order of the rows.
    SideMenuState state;
    state.useHoldBills = settings->prefs().useHoldBills;
    state.agriMode = settings->agriMode();
    state.carWashMode = settings->prefs().carWashMode;
    state.pinSwitchOn = settings->pinSwitchOn();
    state.vendor = _model.user().superAdmin;
    const int newOnline = _host->newOnlineOrderCount();
    QList<core::MenuItemData> out;
    QPointer<CounterMenu> self(this);
    for (const QString &id : sideMenuIds(state, _counter.staff().perms)) {
        core::MenuItemData item{id, {}, 0, std::nullopt};
        const QString label = item.entry().label(lang);
        // The action keeps its own copies of id and label, since the loop's values are gone by the
        // time of a tap. The label is in the language of this build and becomes the page title in
        // run().
        item.onTap = [self, id, label] {
            if (self)
                self->run(id, label);
        };
        // Just two rows carry extras: "online" gets the count of new orders, and "update" gets the
        // running version, so 1.2.3 would show as "v1.2.3".
        if (id == u"online")
            item.badge = newOnline;
        if (id == u"update")
            item.note = u"v"_s + core::appVersion();
        out << item;
    }
    return out;
}

void CounterMenu::run(const QString &id, const QString &label)
{
    if (id == u"members") { // the member screen opens over the drawer, which stays
        openMembers();
        return;
    }
    // From here on the drawer is closed before anything opens, so pages and dialogs come up over
    // the counter itself.
    _drawer->close();
    // "pos" is the counter already lying under the drawer, so closing the drawer is the whole
    // action.
    if (id == u"pos")
        return;
    if (id == u"shift") {
        _host->manageShift();
    } else if (id == u"pinSwitch") {
        _host->switchCashier();
    } else if (id == u"display") {
        _host->openDisplaySetup();
    } else if (id == u"online") {
        openOnlineOrders();
    } else if (id == u"qrMenu") {
        showCustomerQr();
    } else if (id == u"slot") {
        // The coroutine is spawned because run() is called from a click and cannot wait for the
        // player to be chosen.
        base::spawn(playSlot(label), u"side menu: slot game"_s);
    } else if (id == u"luckyGame") {
        openPage(pages::luckyGame, label, true);
    } else if (id == u"settings") {
        openSettings(label);
    } else if (id == u"tables") {
        _host->openTables();
    } else if (id == u"holds") {
        _host->openHolds();
    } else if (id == u"docs") {
        _host->openDocuments(label);
    } else if (id == u"update") {
        base::spawn(checkByHand(), u"side menu: update check"_s);
    } else if (id == u"manual") {
        if (!_urls->openUrl(QUrl(kGuideUrl))) {
            base::logLine(u"side menu: no browser for the guide"_s);
            // Said, not swallowed: the cashier can still reach the guide from another device.
            showMessageBar(&_screen, u"ເປີດຄູ່ມືບໍ່ໄດ້ — ເຄື່ອງນີ້ບໍ່ມີໂປຣແກຣມເປີດເວັບ · "_s + kGuideUrl,
                    MessageKind::Warning, 5000);
        }
    } else {
        // Ids without a branch of their own are looked up in the page table. An id that is not
        // there either only leaves a log line.
        if (const auto page = sideMenuPage(id))
            openPage(*page, label, page->name == pages::catalog.name); // the catalogue sells from the counter's lists
        else
            base::logLine(u"side menu: no page for "_s + id);
    }
}

void CounterMenu::openPage(PageId<ShopArgs> id, const QString &title, bool withTools)
{
    ShopArgs args;
    // Without tools the field keeps its default value, so a page receives the counter's callbacks
    // only when its caller asks for them.
    if (withTools)
        args.counterTools = tools();
    openPageWith(id, title, std::move(args));
}

void CounterMenu::openPageWith(PageId<ShopArgs> id, const QString &title, ShopArgs args)
{
    // The user is set here, on the shared path, so callers that fill their own arguments, such as
    // playSlot, need not do it and cannot leave an old one in.
    args.user = _model.user();
    openPageOrPlaceholder(&_screen, id, title, args);
}

void CounterMenu::openMembers()
{
    openPage(pages::members, core::MenuItemData{u"members"_s, {}, 0, {}}.entry().label(u"lo"_s), true);
}

void CounterMenu::openOnlineOrders()
{
    // The host is told before the page opens, as this is the road taken from the menu's own row.
    _host->onlineOrdersOpened();
    openPage(pages::onlineOrders,
            core::MenuItemData{u"online"_s, {}, 0, {}}.entry().label(u"lo"_s));
}

void CounterMenu::openSettings(const QString &title)
{
    // The navigator is what later tells that the settings have closed. Without one the page is not
    // opened at all, since the preferences could not be reloaded after it.
    Navigator *nav = Navigator::of(&_screen);
    if (!nav)
        return;
    openPage(pages::settings, title, true);
    // The page just pushed should now be on top. If the counter still is, nothing was pushed and
    // there is no closing to wait for.
    QWidget *page = nav->top();
    if (!page || page == &_screen)
        return;
    // The preferences are read again once the settings page has gone and the counter is on
    // top again.
    auto done = std::make_shared<QMetaObject::Connection>();
    // The lambda has to cut its own connection, but connect() returns the handle only after the
    // lambda has been made. The shared pointer above lets it be filled in afterwards.
    QPointer<CounterMenu> self(this);
    QPointer<QWidget> settingsPage(page);
    QPointer<Navigator> stack(nav);
    *done = connect(nav, &Navigator::topChanged, this, [self, settingsPage, stack, done](QWidget *top) {
        // topChanged also comes for pages opened over the settings. With a subpage on top, or back
        // on the settings, top is not the counter and the wait goes on. Once the settings are
        // popped, the counter is on top and the page is no longer in the stack, or already
        // deleted, and the reload runs.
        if (!self || !stack || top != &self->_screen
                || (settingsPage && stack->indexOf(settingsPage) >= 0))
            return;
        // One visit means one reload: without this, each later return to the counter would reload
        // again, and each visit to the settings would add another listener.
        QObject::disconnect(*done);
        self->reloadSettingsPrefs();
    });
}

void CounterMenu::reloadSettingsPrefs()
{
    _model.settings()->reloadPrefs();
}

CounterTools CounterMenu::tools()
{
    // The callbacks are kept by pages that may outlive this menu. Once it is gone, actions do
    // nothing and getters return empty values.
    QPointer<CounterMenu> self(this);
    CounterTools t;
    t.backupData = [self] {
        if (self)
            base::spawn(self->_backup->backupData(), u"settings: backup"_s);
    };
    t.restoreData = [self] {
        if (self)
            base::spawn(self->_backup->restoreData(), u"settings: restore"_s);
    };
    t.manageRewards = [self] {
        if (self)
            base::spawn(self->manageRewards(), u"settings: prizes"_s);
    };
    t.editMenu = [self] {
        if (!self)
            return;
        const QString lang = self->_model.notifiers().locale.value();
        // The ids are worked out at the moment of the tap, so the editor lists what the current
        // role and settings offer, not what was offered when the tools were made.
        self->editMenu(core::offeredIds(self->items(lang)), lang);
    };
    t.saveRewards = [self](const QList<core::Reward> &rewards) {
        if (self)
            self->saveRewards(rewards);
    };
    // The getters read the list when called, so a page that asks again sees changes made since it
    // was opened.
    t.members = [self] {
        return self ? self->_model.lists()->members() : QList<core::Member>{};
    };
    t.rewards = [self] {
        return self ? self->_model.lists()->rewards() : QList<core::Reward>{};
    };
    t.memberChanged = [self](const core::Member &m) {
        if (self)
            self->onMemberChanged(m);
    };
    t.products = [self] {
        return self ? self->_model.lists()->products() : QList<core::Product>{};
    };
    t.categories = [self] {
        return self ? self->_model.settings()->categories() : QList<core::CategoryDef>{};
    };
    t.openProductForSale = [self](const core::Product &p) {
        if (self)
            self->_counter.openProductForSale(p);
    };
    // This is a plain pointer, unlike the guarded callbacks around it: it may be used only as long
    // as the settings' store lives.
    t.prefs = &_model.settings()->prefStore();
    t.counterPrefs = [self] {
        return self ? self->_model.settings()->prefs() : core::CounterPrefs{};
    };
    return t;
}

void CounterMenu::editMenu(QStringList ids, QString lang)
{
    _drawer->close();
    // The editor answers much later, so the menu and the screen are both held weakly for the
    // callback.
    QPointer<CounterMenu> self(this);
    QPointer<QWidget> screen(&_screen);
    data::PosRepository *repo = _services.repo;
    MenuEditorArgs in;
    in.ids = std::move(ids);
    in.hidden = _model.settings()->menuHidden();
    in.lang = lang;
    // The title is given the number of hidden ids as it stands before editing; with three hidden
    // it is made for 3.
    const QString title = core::editMenuRowTitle(int(in.hidden.size()), lang);
    openPageOrPlaceholder(&_screen, pages::menuEditor, title, in,
            PageDone<MenuEditorResult>([self, screen, repo](const MenuEditorResult &chosen) {
                // Leaving the editor without a choice gives an empty result, and then neither the
                // settings nor the shop configuration is touched.
                if (chosen && self && screen && isMounted(screen))
                    storeMenuHidden(screen, *self->_model.settings(), repo, *chosen);
            }));
}

void CounterMenu::storeMenuHidden(QWidget *screen, CounterSettings &settings,
        data::PosRepository *repo, const core::MenuIdSet &chosen)
{
    // Set before storing, so the choice holds on this device even when the save below throws.
    settings.setMenuHidden(chosen);
    try {
        repo->documents().saveShopConfig(core::menuConfigOf(chosen));
    } catch (const std::exception &e) {
        // The menu already shows the choice; say that the other devices will not see it.
        base::logLine(u"side menu: storing the hidden items: "_s + base::errorText(e));
        showErrorDialog(screen, u"ເກີດຂໍ້ຜິດພາດ"_s, e, u"ບັນທຶກການຕັ້ງເມນູບໍ່ໄດ້"_s);
    }
}

QCoro::Task<> CounterMenu::manageRewards()
{
    // The permission is tested here and not only where the action is offered, because the call
    // comes in through a callback handed to other pages.
    if (!_counter.staff().perms.can(u"member.manage"_s))
        co_return;
    Navigator *nav = Navigator::of(&_screen);
    if (!nav)
        co_return;
    openPage(pages::rewardManagement, u"ຈັດການລາງວັນ"_s, true);
    QPointer<QWidget> page = nav->top();
    // Waits until the page is destroyed, so a caller awaiting this continues only after prize
    // management is closed. If no page was pushed, it completes at once.
    if (page && page != &_screen)
        co_await base::untilSignal(page.data(), &QObject::destroyed);
}

void CounterMenu::saveRewards(const QList<core::Reward> &rewards)
{
    // The list in memory changes first. A failed write is only logged: the new prizes hold for
    // this run, while the next start reads whatever the preference still contains.
    _model.lists()->setRewards(rewards);
    try {
        data::CounterMirrors::saveRewards(*_services.prefs, rewards);
    } catch (const std::exception &e) {
        base::logLine(u"side menu: storing the prizes: "_s + base::errorText(e));
    }
}

void CounterMenu::onMemberChanged(const core::Member &member)
{
    CounterLists *lists = _model.lists();
    QList<core::Member> members = lists->members();
    // The change is made on a copy. When no member matches, the function returns before the list
    // or its preference is written.
    if (!replaceMember(members, member))
        return;
    lists->setMembers(members);
    // Read back from the lists rather than from the local copy, so the preference matches what the
    // counter now holds.
    data::CounterMirrors::saveMembers(*_services.prefs, lists->members());
}

void CounterMenu::showCustomerQr()
{
    const QString link = customerMenuLink(_services.server.menuBaseNow(), _model.user().shopId);
    auto *dialog = new ModalDialog;
    dialog->setObjectName(u"customerQrDialog"_s);
    dialog->setMaxCardWidth(380);
    auto *layout = new QVBoxLayout(dialog->card());
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto *title = new QLabel(u"QR Code ສຳລັບລູກຄ້າ"_s, dialog->card());
    kit::setRole(title, u"dialogTitle"_s);
    layout->addWidget(title);
    auto *qr = new QLabel(dialog->card());
    qr->setObjectName(u"customerQrImage"_s);
    qr->setFixedSize(266, 266);
    qr->setAlignment(Qt::AlignCenter);
    kit::setRole(qr, u"qrSquare"_s); // white behind the code
    // If no code can be made from the link, the white square stays empty and the dialog still
    // offers the link for copying. A 250 pixel image in the 266 pixel square leaves 8 pixels of
    // white on each side.
    if (const std::optional<QImage> image = core::crispQr(link, 250))
        qr->setPixmap(QPixmap::fromImage(*image));
    qr->setProperty("link", link);
    layout->addWidget(qr, 0, Qt::AlignHCenter);
    auto *text = new QLabel(
            u"ລູກຄ້າສະແກນ QR ນີ້ ຫຼື ກົດ Copy Link ສົ່ງໃຫ້ລູກຄ້າ ເພື່ອສັ່ງ Delivery ໄດ້ເລີຍ!"_s,
            dialog->card());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto *copy = new QPushButton(u"Copy Link"_s, dialog->card());
    copy->setObjectName(u"customerQrCopy"_s);
    kit::setRole(copy, u"primary"_s);
    layout->addWidget(copy);
    auto *close = new QPushButton(u"ປິດ"_s, dialog->card());
    close->setObjectName(u"customerQrClose"_s);
    close->setFlat(true);
    layout->addWidget(close);
    // The link is captured by value because this function returns while the dialog is still open.
    // The dialog is the context object, so the connection ends with it.
    connect(copy, &QPushButton::clicked, dialog, [link, dialog] {
        QGuiApplication::clipboard()->setText(link);
        showMessageBar(dialog, u"📋 ກ໊ອບປີ້ລິ້ງແລ້ວ — ສົ່ງໃຫ້ລູກຄ້າໄດ້ເລີຍ"_s, MessageKind::Success, 4000);
    });
    connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    dialog->open(&_screen);
}

// The title is taken by value: the coroutine goes on after run() has returned, when a reference to
// the caller's string could dangle.
QCoro::Task<> CounterMenu::playSlot(QString title)
{
    QPointer<CounterMenu> self(this);
    QPointer<QWidget> screen(&_screen);
    // One snapshot serves the whole coroutine. The chosen index refers to it, so a list changed
    // while the dialog is open cannot shift the choice to another member.
    const QList<core::Member> members = _model.lists()->members();
    if (members.isEmpty()) {
        ActionDialogOptions options;
        options.actionLabel = u"ເພີ່ມສະມາຊິກ"_s;
        options.actionIcon = u"person_add"_s;
        options.color = AppColors::infoDark();
        QPointer<ModalDialog> ask = showActionDialog(&_screen, u"people"_s,
                u"ເກມນີ້ໃຊ້ແຕ້ມຂອງສະມາຊິກ — ເພີ່ມສະມາຊິກກ່ອນ ແລ້ວຈຶ່ງຫຼິ້ນໄດ້"_s,
                u"ຍັງບໍ່ມີສະມາຊິກ"_s, options);
        // The answer may come after the counter has closed, so the member page opens only on a yes
        // with the menu and screen still there.
        const bool add = co_await dialogResult(ask);
        if (add && self && screen && isMounted(screen))
            self->openMembers();
        co_return;
    }
    auto *list = new ModalDialog;
    list->setObjectName(u"slotPlayers"_s);
    list->setMaxCardWidth(380);
    auto *layout = new QVBoxLayout(list->card());
    layout->setContentsMargins(16, 16, 16, 12);
    auto *heading = new QLabel(u"ເລືອກຜູ້ຫຼິ້ນ (50 ແຕ້ມ/ຮອບ)"_s, list->card());
    kit::setRole(heading, u"dialogTitle"_s);
    layout->addWidget(heading);
    // Shared between the row clicks and the waiting coroutine. -1 means no row was tapped; tapping
    // the third row stores 2, which picks members.at(2).
    auto chosen = std::make_shared<int>(-1);
    for (int i = 0; i < members.size(); ++i) {
        const core::Member &m = members.at(i);
        auto *row = new QPushButton(u"👤 "_s + buttonText(m.name) + u" (ມີ "_s + QString::number(m.points)
                        + u" ແຕ້ມ)"_s,
                list->card());
        row->setObjectName(u"slotPlayer"_s);
        row->setFlat(true);
        layout->addWidget(row);
        connect(row, &QPushButton::clicked, list, [list, chosen, i] {
            *chosen = i;
            list->done(true);
        });
    }
    QPointer<ModalDialog> guard(list);
    list->open(&_screen);
    const bool picked = co_await dialogResult(guard);
    // self is tested before tools() is called on it below; a dismissed dialog ends here as well.
    if (!picked || *chosen < 0 || !self || !screen || !isMounted(screen))
        co_return;
    // The game's own screen with the chosen player; a changed member only redraws the counter.
    CounterTools handOff = self->tools();
    const core::Member player = members.at(*chosen);
    // Overrides the getter from tools(), so the game is offered exactly the player picked here and
    // not the whole list.
    handOff.members = [player] { return QList<core::Member>{player}; };
    handOff.memberChanged = [screen](const core::Member &) {
        if (screen)
            screen->update();
    };
    ShopArgs args;
    args.counterTools = std::move(handOff);
    self->openPageWith(pages::slotGame, title, std::move(args));
}

QCoro::Task<> CounterMenu::checkByHand()
{
    QPointer<CounterMenu> self(this);
    showMessageBar(&_screen, u"🔎 ກຳລັງເຊັກເວີຊັນໃໝ່..."_s, MessageKind::Info, 1000);
    // The wait is as long as the message above is shown, 1000 ms each, so the result does not come
    // up while the notice is still there.
    co_await base::delay(*_services.clock, 1000);
    if (!self)
        co_return;
    // true marks a check asked for by hand; the timed one in eventFilter passes false.
    co_await _updates->check(true);
}

void CounterMenu::logout()
{
    // The drawer goes away at once, while signing out continues in its own coroutine.
    _drawer->close();
    base::spawn(_model.signOut(), u"side menu: sign-out"_s);
}

} // namespace ui

#include "moc_counter_menu.cpp"
