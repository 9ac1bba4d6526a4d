/*
 * Lays out the rows and switches when the model first reports loaded, and after that only repaints
 * them. State runs in one direction: a click opens a picker or flips a switch, the answer goes to
 * the model, and the model's signals bring the widgets into line with it. follow() copies the
 * model's state into the widgets, so the click handlers do not set row texts themselves. The
 * pickers are coroutines that can outlast the page, so each checks that it still exists before
 * going on.
 */
#include "ui/printing/settings/print_roles_screen.h"

#include "base/async.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/section_header.h"
#include "ui/kit/theme/style_role.h"
#include "ui/printing/settings/print_roles_model.h"
#include "ui/printing/print_target_picker.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// One auto-print switch as buildContent() lays it out; the key names the check box and identifies
// the setting in the model.
struct SwitchText
{
    // Refers to one of the model's static key strings, which outlive the local array built from
    // this type.
    const QString &key;
    QString title;
    QString line;
};

} // namespace

PrintRolesScreen::PrintRolesScreen(const PrintingServices &services, QWidget *parent)
    : QWidget(parent)
    , _printing(services)
    , _model(new PrintRolesModel(services, this))
{
    setObjectName(QStringLiteral("printRolesScreen"));
    _stack = makeLoadingPage(this, QStringLiteral("roles-back"), QStringLiteral("ໃຜພິມຫຍັງ"), QStringLiteral("roles-loading"));

    // The signals are connected before load() is scheduled below, so the first loaded cannot be
    // missed.
    connect(_model, &PrintRolesModel::loaded, this, &PrintRolesScreen::onLoaded);
    connect(_model, &PrintRolesModel::changed, this, &PrintRolesScreen::follow);
    connect(_model, &PrintRolesModel::message, this, [this](const QString &text, bool failed) {
        showMessageBar(this, text, failed ? MessageKind::Error : MessageKind::Info);
    });
    // Runs load() from the event loop, after the constructor has returned. With this as the
    // context object, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (isMounted(this))
            _model->load();
    });
}

// Builds one clickable row whose second line stays blank until setRow() fills it. A busyKey also
// adds the test button and its spinner; without one, row.test stays null. The widgets are owned
// through their Qt parents, so the returned Row holds plain pointers and can be copied into
// _stations.
PrintRolesScreen::Row PrintRolesScreen::makeRow(const QString &key, const QString &icon, const QString &title,
        QWidget *parent, const QString &busyKey)
{
    Row row;
    row.busyKey = busyKey;
    row.button = new QPushButton(parent);
    row.button->setObjectName(key);
    kit::setRole(row.button, QStringLiteral("routeRow"));
    auto *h = new QHBoxLayout(row.button);
    h->setContentsMargins(12, 10, 8, 10);
    h->setSpacing(10);
    auto *glyph = new QLabel(materialGlyph(icon), row.button);
    glyph->setFont(materialFont(22));
    glyph->setFixedSize(40, 40);
    glyph->setAlignment(Qt::AlignCenter);
    kit::setRole(glyph, QStringLiteral("routeIcon"));
    h->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new kit::LaoLabel(title, kit::Tone::Strong, row.button));
    auto *line = new kit::LaoLabel(QString(), kit::Tone::Caption, row.button);
    line->setObjectName(key + QStringLiteral("-line"));
    kit::setRole(line, QStringLiteral("routeLine"));
    // With a line spacing of 18 pixels, for example, the cap is 2 * 18 + 4 = 40 pixels.
    line->setMaximumHeight(2 * line->fontMetrics().lineSpacing() + 4); // two lines at most
    texts->addWidget(line);
    row.line = line;
    h->addLayout(texts, 1);
    auto *expand = new QLabel(materialGlyph(QStringLiteral("chevron_right")), row.button);
    expand->setFont(materialFont(20));
    kit::setTone(expand, kit::Tone::Muted);
    h->addWidget(expand);
    // The child widgets let the mouse through, so a press on a label reaches the push button. This
    // loop must run before the test stack is added: findChildren() is recursive and would make the
    // print button ignore clicks as well.
    for (QWidget *w : row.button->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button does not size itself by its layout: room for the title and two lines.
    row.button->setMinimumHeight(3 * line->fontMetrics().lineSpacing() + 24);

    if (!busyKey.isEmpty()) {
        // Page 0 is the print button and page 1 the spinner. setRow() selects them by index, so
        // the order of the two addWidget() calls matters.
        row.test = new QStackedWidget(row.button);
        row.test->setFixedSize(40, 40);
        auto *print = new QToolButton(row.test);
        print->setObjectName(key + QStringLiteral("-test"));
        print->setToolTip(QStringLiteral("ພິມທົດສອບ"));
        print->setIcon(materialIcon(QStringLiteral("print"), AppColors::primaryDark()));
        print->setAutoRaise(true);
        row.test->addWidget(print);
        auto *spinner = new QProgressBar(row.test);
        spinner->setObjectName(key + QStringLiteral("-busy"));
        // An equal minimum and maximum puts the bar in its busy state, which moves without showing
        // progress.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(24, 6);
        row.test->addWidget(spinner);
        h->addWidget(row.test);
        // The handler keeps just the key and looks the station up when clicked, so the test uses
        // the model's current data. If no station has the key any more, nothing is printed.
        connect(print, &QToolButton::clicked, this, [this, busyKey] {
            // Station keys start with "s", so even a station with the id "k" gets "sk" and is not
            // taken for the kitchen slip.
            if (busyKey == u"k") {
                base::spawn(_model->testKitchen(), QStringLiteral("kitchen test slip"));
                return;
            }
            for (const core::KitchenStation &s : _model->stations())
                if (PrintRolesModel::stationBusyKey(s.id) == busyKey)
                    base::spawn(_model->testStation(s), QStringLiteral("station test slip"));
        });
    }
    return row;
}

// Creates the scrolling page and fills _main, _kitchen, _stations and _switches. The model must be
// loaded, because the station rows are made from its list. Row lines and check marks are left
// unset, as onLoaded() calls follow() right afterwards.
QWidget *PrintRolesScreen::buildContent()
{
    auto *scroll = new QScrollArea(_stack);
    scroll->setObjectName(QStringLiteral("roles-content"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent yet; scroll->setWidget() takes ownership at the end, once the layout is in
    // place.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(10);

    auto *printers = new kit::Card(body);
    // No busy key is passed, so the receipt row has no test button.
    _main = makeRow(QStringLiteral("role-main"), QStringLiteral("receipt"), QStringLiteral("ໃບບິນໜ້າຮ້ານ"), printers);
    connect(_main.button, &QPushButton::clicked, this, [this] { base::spawn(pickMain(), QStringLiteral("receipt printer picker")); });
    printers->body()->addWidget(_main.button);
    _kitchen = makeRow(QStringLiteral("role-kitchen"), QStringLiteral("soup_kitchen"), QStringLiteral("ໃບຄົວ"), printers,
            QStringLiteral("k"));
    connect(_kitchen.button, &QPushButton::clicked, this,
            [this] { base::spawn(pickKitchen(), QStringLiteral("kitchen printer picker")); });
    printers->body()->addWidget(_kitchen.button);
    column->addWidget(printers);

    _stations.clear();
    // Without stations the heading, the card and the note are all left out.
    if (!_model->stations().isEmpty()) {
        auto *head = new kit::SectionHeader(QStringLiteral("ຈຸດຄົວ (ແຍກໃບຕາມໝວດ)"), body);
        head->setObjectName(QStringLiteral("roles-stations-head"));
        column->addWidget(head);
        auto *card = new kit::Card(body);
        card->setObjectName(QStringLiteral("roles-stations"));
        for (const core::KitchenStation &station : _model->stations()) {
            Row row = makeRow(QStringLiteral("role-station-") + station.id, QStringLiteral("dining"),
                    PrintRolesModel::stationTitle(station), card, PrintRolesModel::stationBusyKey(station.id));
            // The station is captured by value because the model can replace its list while this
            // row stays on screen.
            connect(row.button, &QPushButton::clicked, this,
                    [this, station] { base::spawn(pickStation(station), QStringLiteral("station printer picker")); });
            card->body()->addWidget(row.button);
            // Stored under the station id, which is how follow() finds the row again.
            _stations.insert(station.id, row);
        }
        column->addWidget(card);
        auto *note = new kit::LaoLabel(QStringLiteral("ລາຍການທີ່ບໍ່ຢູ່ຈຸດໃດ ອອກ \"ໃບຄົວ\" · ຕັ້ງຈຸດໄດ້ທີ່ ຕັ້ງຄ່າຮ້ານ / ສະຖານີຄົວ"),
                kit::Tone::Caption, body);
        note->setObjectName(QStringLiteral("roles-stations-note"));
        column->addWidget(note);
    }

    column->addWidget(new kit::SectionHeader(QStringLiteral("ພິມໃບຄົວອັດຕະໂນມັດເມື່ອ (ເຄື່ອງນີ້)"), body));
    auto *switches = new kit::Card(body);
    const SwitchText texts[] = {
        {PrintRolesModel::onPayKey, QStringLiteral("ຊຳລະເງິນ"),
                QStringLiteral("ບິນທີ່ດຶງມາຈາກໂຕະ ບໍ່ພິມຊ້ຳ (ພິມແລ້ວຕອນສົ່ງເຂົ້າໂຕະ)")},
        {PrintRolesModel::onTableKey, QStringLiteral("ສົ່ງເຂົ້າໂຕະ"), QStringLiteral("ພິມສະເພາະຮອບໃໝ່ທີ່ສົ່ງຈາກເຄື່ອງນີ້")},
        {PrintRolesModel::onRemoteKey, QStringLiteral("ອໍເດີຈາກ QR / ເຄື່ອງອື່ນ"),
                QStringLiteral("ລູກຄ້າສັ່ງຜ່ານ QR ໂຕະ ຫຼື ພະນັກງານສົ່ງຈາກແທັບເລັດອື່ນ — ເປີດໄວ້ເຄື່ອງດຽວ ກັນພິມຊ້ຳ")},
    };
    _switches.clear();
    for (const SwitchText &t : texts) {
        auto *row = new QWidget(switches);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(12, 6, 12, 6);
        auto *v = new QVBoxLayout;
        v->setSpacing(0);
        v->addWidget(new kit::LaoLabel(t.title, kit::Tone::Strong, row));
        v->addWidget(new kit::LaoLabel(t.line, kit::Tone::Caption, row));
        h->addLayout(v, 1);
        auto *toggle = new QCheckBox(row);
        toggle->setObjectName(t.key);
        // The lambda needs its own copy of the key; capturing t would leave it referring to the
        // local array.
        const QString key = t.key;
        connect(toggle, &QCheckBox::toggled, this, [this, key](bool on) { _model->setSwitch(key, on); });
        h->addWidget(toggle);
        switches->body()->addWidget(row);
        _switches.insert(key, toggle);
    }
    column->addWidget(switches);

    auto *tip = new kit::LaoLabel(QStringLiteral("💡 ເຄື່ອງ POS ມີເຄື່ອງພິມໃນຕົວເຄື່ອງດຽວ: ເລືອກໃບຄົວ = \"ເຄື່ອງດຽວກັບໃບບິນ\": "
                                                 "ພິມໃບບິນ ຕັດເຈ້ຍ ແລ້ວພິມໃບຄົວແຍກໃບ"),
            kit::Tone::Body, body);
    tip->setObjectName(QStringLiteral("roles-tip"));
    kit::setRole(tip, QStringLiteral("tintCard"));
    tip->setContentsMargins(12, 10, 12, 10);
    column->addWidget(tip);
    column->addStretch();
    scroll->setWidget(body);
    return scroll;
}

// Runs on each loaded signal, including those from later reloads. The content is built the first
// time only, so a reload keeps the widgets and just refreshes their values. _content must be set
// before follow(), which returns early without it.
void PrintRolesScreen::onLoaded()
{
    if (!_content) {
        _content = buildContent();
        _stack->addWidget(_content);
        _stack->setCurrentWidget(_content);
    }
    follow();
}

// Writes the text, the warning state and the test state of one row. The spinner shows on the row
// whose key equals the model's busyKey(): while "k" runs, the kitchen row is on page 1 and the
// station rows are on page 0.
void PrintRolesScreen::setRow(const Row &row, const QString &line, bool warn)
{
    // Row keeps the line as a plain QWidget, so the cast is needed to reach setWrappedText().
    if (auto *label = qobject_cast<kit::LaoLabel *>(row.line))
        label->setWrappedText(line);
    kit::setState(row.button, "warn", warn);
    kit::setState(row.line, "warn", warn);
    if (row.test)
        row.test->setCurrentIndex(!row.busyKey.isEmpty() && row.busyKey == _model->busyKey() ? 1 : 0);
}

void PrintRolesScreen::follow()
{
    // routes() dereferences an optional, so it may be read only once the model is loaded; a
    // changed signal can also arrive before the content exists.
    if (!_content || !_model->isLoaded())
        return;
    setRow(_main, _model->mainText(), _model->mainWarns());
    setRow(_kitchen, _model->routeText(_model->routes().kitchen), _model->kitchenWarns());
    // A station without a row is skipped, since the rows come from the first load.
    for (const core::KitchenStation &station : _model->stations())
        if (auto it = _stations.constFind(station.id); it != _stations.cend())
            setRow(*it, _model->stationText(station), false);
    for (auto it = _switches.begin(); it != _switches.end(); ++it) {
        // Without the blocker setChecked() would emit toggled, and the handler would send the
        // model's own value back through setSwitch().
        const QSignalBlocker quiet(it.value());
        it.value()->setChecked(_model->switchOn(it.key()));
    }
}

// The page can be destroyed while the picker is open, so self is tested first after the wait. An
// answer without a target is dropped too: this role needs an actual printer, and the picker is not
// asked to allow the other choices.
QCoro::Task<> PrintRolesScreen::pickMain()
{
    QPointer<PrintRolesScreen> self(this);
    const std::optional<core::PrintRoute> route = co_await showPrintTargetPicker(
            this, _printing, QStringLiteral("ເຄື່ອງພິມໃບບິນໜ້າຮ້ານ"));
    if (!self || !route || !route->target())
        co_return;
    showMessageBar(self, _model->chooseMain(*route->target()));
}

// Unlike pickMain(), this accepts a route without a target, because using the same printer or none
// is a valid choice for the kitchen slip.
QCoro::Task<> PrintRolesScreen::pickKitchen()
{
    QPointer<PrintRolesScreen> self(this);
    const std::optional<core::PrintRoute> route = co_await showPrintTargetPicker(
            this, _printing, QStringLiteral("ເຄື່ອງພິມໃບຄົວ"), TargetChoices{.allowSame = true, .allowNone = true});
    if (!self || !route)
        co_return;
    _model->setKitchen(*route);
}

// The station is taken by value so that the coroutine keeps its own copy across the wait; its id
// is needed afterwards. allowKitchen also offers the route of the kitchen slip, which only makes
// sense for a station.
QCoro::Task<> PrintRolesScreen::pickStation(core::KitchenStation station)
{
    QPointer<PrintRolesScreen> self(this);
    const std::optional<core::PrintRoute> route = co_await showPrintTargetPicker(this, _printing,
            QStringLiteral("ເຄື່ອງພິມຂອງ ") + station.name,
            TargetChoices{.allowSame = true, .allowNone = true, .allowKitchen = true});
    if (!self || !route)
        co_return;
    _model->setStation(station.id, *route);
}

} // namespace ui

#include "moc_print_roles_screen.cpp"
