/*
 * Draws two tabs of the purchasing screen: what the shop owes with its shortcuts and open tasks,
 * and the stock with its sections, guide and record cards. The constructors lay out a bare column;
 * redraw() empties that column and builds it anew from the model's records. Clicks spawn
 * coroutines that get copies of the flows and so do not need the view. Where a click changes the
 * model's section, the change is put off by a zero timer, because a redraw would remove the button
 * whose click is still running.
 */
#include "ui/purchasing/home_stock_views.h"

#include "base/async.h"
#include "base/clock.h"
#include "core/purchasing/stock_home.h"
#include "data/store/pos_repository.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/purchasing/document_card.h"
#include "ui/purchasing/purchase_forms_ui.h"
#include "ui/purchasing/purchasing_kit.h"
#include "ui/purchasing/purchasing_model.h"
#include "ui/purchasing/stock_flows.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

using base::Json;

namespace {

// Starts the step that belongs to a task of the home list. The lambda only picks the task object,
// and the single co_await below waits for whichever came back; its references stay valid since
// this frame lives until then.
QCoro::Task<> runTask(PurchasingFlows f, Json doc, core::purchasing::TaskAct act)
{
    using core::purchasing::TaskAct;
    QCoro::Task<> step = [&]() -> QCoro::Task<> {
        switch (act) {
        case TaskAct::Approve:
            // The revision is the one in the document the list was drawn from, so the approval
            // names the state the user saw.
            return confirmCommand(f, QStringLiteral("ອະນຸມັດໃບສັ່ງຊື້?"), QStringLiteral("po.approve"),
                                  Json{{"id", core::purchasing::text(doc, "id").toStdString()},
                                       {"revision", core::purchasing::asLoaded(doc, "revision")}});
        case TaskAct::Receive:
            return receiveOrder(f, doc);
        case TaskAct::Invoice:
            return invoiceReceipt(f, doc);
        case TaskAct::Credit:
            return creditReturn(f, doc);
        case TaskAct::Refund:
            return refundInvoice(f, doc);
        case TaskAct::Pay:
            break;
        }
        return payInvoice(f, doc);
    }();
    co_await step;
}

} // namespace

// --- home ---------------------------------------------------------------------------------

HomeView::HomeView(PurchasingFlows flows, QWidget *parent) : PurchasingTabView(parent), _flows(std::move(flows))
{
    setObjectName(QStringLiteral("homeView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    // The column that redraw() clears and fills; the page around it is made once and stays.
    _column = new QVBoxLayout(inner);
    outer->addWidget(purchasing::page({inner}, 980, this));
}

// Rebuilds the whole tab from the model: debts, then shortcuts or the first step, then tasks, then
// the link to warehouses. The widgets are new after each rebuild, so no pointer to one may be kept
// across it.
void HomeView::redraw()
{
    using namespace core::purchasing;
    // Without a model the old content stays, as the return comes before the column is cleared.
    if (!_flows.model)
        return;
    const PurchasingModel &m = *_flows.model;
    const Records &records = m.records();
    const bool canWrite = m.canWrite();
    const qint64 now = _flows.clock ? _flows.clock->nowMs() : 0;
    // The handlers below capture this copy instead of reading the view's member, so a step they
    // start has its own flows.
    const PurchasingFlows flows = _flows;
    // Must come before the first addWidget(), else the new content would be added under the old.
    kit::clearLayout(_column);

    const HomeFigures fig = homeFigures(records, now);
    auto *summary = new QWidget;
    auto *s = new QVBoxLayout(summary);
    s->addWidget(new kit::LaoLabel(QStringLiteral("ໜີ້ທີ່ຮ້ານຕ້ອງຈ່າຍ"), kit::Tone::Muted));
    // Zero gives the green text for no debt, any other sum the large amount; the line below it
    // appears only above zero.
    auto *owed = new kit::LaoLabel(
            fig.owed == 0 ? QStringLiteral("ບໍ່ມີໜີ້ຄ້າງ") : moneyText(fig.owed, _flows.currency),
            fig.owed == 0 ? kit::Tone::Success : kit::Tone::Display);
    owed->setObjectName(QStringLiteral("homeOwed"));
    s->addWidget(owed);
    if (fig.owed > 0) {
        auto *line = new kit::LaoLabel(owedLine(fig), kit::Tone::Muted);
        line->setObjectName(QStringLiteral("homeOwedLine"));
        s->addWidget(line);
    }
    auto *pills = new QHBoxLayout;
    auto addPill = [&](const char *name, const QString &text, Tone tone, const char *icon) {
        QLabel *p = purchasing::pill(text, tone, QString::fromLatin1(icon));
        p->setObjectName(QLatin1String(name));
        pills->addWidget(p);
    };
    // A pill is drawn only for a sum above zero. With overdue 50, due soon 0 and owed back 20 the
    // row has the red and the green pill.
    if (fig.overdue > 0)
        addPill("homeOverduePill",
                QStringLiteral("ເກີນກຳນົດ ") + moneyText(fig.overdue, _flows.currency), Tone::Red,
                "error");
    if (fig.dueSoon > 0)
        addPill("homeDueSoonPill",
                QStringLiteral("ຄົບກຳນົດໃນ 7 ມື້ ") + moneyText(fig.dueSoon, _flows.currency),
                Tone::Amber, "clock");
    if (fig.owedBack > 0)
        addPill("homeOwedBackPill",
                QStringLiteral("ຜູ້ສະໜອງຕ້ອງຄືນເງິນໃຫ້ເຮົາ ") + moneyText(fig.owedBack, _flows.currency),
                Tone::Green, "savings");
    pills->addStretch(1);
    s->addLayout(pills);
    _column->addWidget(purchasing::panel(summary));

    // Without a supplier the panel for adding one takes the place of the four tiles; they come
    // with the first redraw that finds a supplier.
    if (records.of(QStringLiteral("supplier")).empty()) {
        auto *first = new QWidget;
        first->setObjectName(QStringLiteral("homeFirstStep"));
        auto *col = new QVBoxLayout(first);
        col->addWidget(new kit::LaoLabel(QStringLiteral("ເລີ່ມຕົ້ນ: ເພີ່ມຜູ້ສະໜອງກ່ອນ"), kit::Tone::Strong));
        col->addWidget(new kit::LaoLabel(QStringLiteral("ຜູ້ສະໜອງ = ຮ້ານ ຫຼືບໍລິສັດທີ່ເຮົາຊື້ເຄື່ອງມາຂາຍ. ມີແລ້ວຈຶ່ງສັ່ງຊື້ ແລະຕິດຕາມໜີ້ໄດ້."),
                                         kit::Tone::Muted));
        auto *add = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ເພີ່ມຜູ້ສະໜອງ"), first);
        add->setObjectName(QStringLiteral("homeAddSupplier"));
        add->setIcon(materialIcon(QStringLiteral("add"), AppColors::onFill()));
        add->setEnabled(canWrite);
        connect(add, &QPushButton::clicked, this, [flows] {
            base::spawn(editSupplier(flows, std::nullopt), QStringLiteral("purchasing: new supplier"));
        });
        col->addWidget(add, 0, Qt::AlignLeft);
        _column->addWidget(purchasing::panel(first));
    } else {
        auto *tiles = new QWidget;
        tiles->setObjectName(QStringLiteral("homeTiles"));
        auto *grid = new QGridLayout(tiles);
        const bool wide = purchasing::wide(window());
        // The order is tied to the click handler, which picks its step by index: 0 buys, 1 orders,
        // 2 receives, 3 pays. Moving an entry means moving its branch as well.
        const std::tuple<const char *, const char *, const char *> kinds[] = {
                {"homeTile_buy", "ຊື້ເຄື່ອງເຂົ້າຮ້ານ", "bolt"},
                {"homeTile_order", "ສັ່ງຊື້ລ່ວງໜ້າ", "add_shopping_cart"},
                {"homeTile_receive", "ຮັບເຄື່ອງທີ່ສັ່ງ", "inventory_2"},
                {"homeTile_pay", "ຈ່າຍໜີ້", "payments"}};
        for (int i = 0; i < 4; ++i) {
            const auto &[name, label, icon] = kinds[i];
            auto *tile = new QToolButton(tiles);
            tile->setObjectName(QLatin1String(name));
            tile->setText(QString::fromUtf8(label));
            tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            tile->setIcon(materialIcon(QLatin1String(icon), canWrite ? AppColors::brandOrange() : AppColors::textMuted()));
            tile->setIconSize(QSize(32, 32));
            tile->setMinimumHeight(92);
            tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            tile->setEnabled(canWrite);
            kit::setRole(tile, QStringLiteral("tile"));
            // On a wide window the tiles stand in row 0, columns 0 to 3; else two by two, so i = 3
            // lands in row 3 / 2 = 1, column 3 % 2 = 1.
            grid->addWidget(tile, wide ? 0 : i / 2, wide ? i : i % 2);
            connect(tile, &QToolButton::clicked, this, [flows, i] {
                if (i == 0)
                    base::spawn(quickPurchase(flows.screen, flows.model, flows.repo, flows.clock, std::nullopt),
                                QStringLiteral("purchasing: buy"));
                else if (i == 1)
                    base::spawn(purchaseOrderForm(flows.screen, flows.model, flows.repo, std::nullopt, std::nullopt),
                                QStringLiteral("purchasing: order"));
                else if (i == 2)
                    base::spawn(quickReceive(flows), QStringLiteral("purchasing: receive"));
                else
                    base::spawn(quickPay(flows, std::nullopt), QStringLiteral("purchasing: pay"));
            });
        }
        _column->addWidget(tiles);
    }

    const std::vector<GuidedTask> tasks =
            guidedTasks(records, canWrite, now, _flows.currency, AppColors::isDark());
    QLabel *count = nullptr;
    if (!tasks.empty()) {
        count = purchasing::pill(QString::number(tasks.size()), Tone::Orange);
        count->setObjectName(QStringLiteral("homeTaskCount"));
    }
    _column->addWidget(purchasing::heading(QStringLiteral("ຕ້ອງເຮັດ"), count));
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    if (tasks.empty()) {
        auto *none = new kit::LaoLabel(noTasksText(records), kit::Tone::Muted);
        none->setObjectName(QStringLiteral("homeNoTasks"));
        rows->addWidget(none);
    }
    for (size_t i = 0; i < tasks.size(); ++i) {
        const GuidedTask &t = tasks[i];
        // The divider goes before a row, not after it, so three rows get two and none trails at
        // the end.
        if (i > 0)
            rows->addWidget(purchasing::divider());
        // The row is itself a button that holds another: a click on the enabled action is taken by
        // the inner button and starts the step, while a click on the row itself opens the
        // document.
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("taskRow_") + QString::number(i));
        row->setFlat(true);
        row->setMinimumHeight(56);
        auto *h = new QHBoxLayout(row);
        h->addWidget(purchasing::tintedBadge(t.icon, QColor::fromRgb(t.color), row));
        auto *text = new QVBoxLayout;
        auto *title = new kit::LaoLabel(t.title, kit::Tone::Strong);
        title->setObjectName(QStringLiteral("taskTitle"));
        text->addWidget(title);
        auto *sub = new kit::LaoLabel(t.subtitle, kit::Tone::Caption);
        sub->setObjectName(QStringLiteral("taskSubtitle"));
        text->addWidget(sub);
        h->addLayout(text, 1);
        auto *action = kit::makeButton(kit::ButtonKind::Primary, t.actionLabel, row);
        action->setObjectName(QStringLiteral("taskAction_") + QString::number(i));
        action->setEnabled(t.actionable);
        h->addWidget(action);
        // Copied out of `tasks`, which ends with this call, while the handlers live as long as the
        // row.
        const Json doc = t.doc;
        const TaskAct act = t.act;
        connect(action, &QPushButton::clicked, this, [flows, doc, act] {
            base::spawn(runTask(flows, doc, act), QStringLiteral("purchasing: task"));
        });
        connect(row, &QPushButton::clicked, this, [flows, doc] {
            base::spawn(openDocument(flows, doc), QStringLiteral("purchasing: open task"));
        });
        rows->addWidget(row);
    }
    _column->addWidget(purchasing::panel(list, tasks.empty() ? 16 : 0));

    if (!records.hasStock()) {
        auto *link = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ມີຫຼາຍສາຂາ? ຕັ້ງຄ່າຄັງແຍກສາຂາ (ຂັ້ນສູງ)"), nullptr);
        link->setObjectName(QStringLiteral("homeBranchLink"));
        link->setIcon(materialIcon(QStringLiteral("warehouse"), AppColors::brandOrange()));
        connect(link, &QPushButton::clicked, this, [flows] {
            if (!flows.model)
                return;
            QPointer<PurchasingModel> model = flows.model;
            // Put off until the click has returned. With the model as context the call is dropped
            // if the model goes first. The section is set before the tab, so the stock tab finds
            // it in place when it is chosen.
            QTimer::singleShot(0, model, [model] {
                model->setSection(QStringLiteral("warehouse"));
                model->setTab(QStringLiteral("stock"));
            });
        });
        _column->addWidget(link, 0, Qt::AlignLeft);
    }
    _column->addStretch(1);
}

// --- stock --------------------------------------------------------------------------------

StockView::StockView(PurchasingFlows flows, QWidget *parent) : PurchasingTabView(parent), _flows(std::move(flows))
{
    setObjectName(QStringLiteral("stockView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    _column = new QVBoxLayout(inner);
    outer->addWidget(purchasing::page({inner}, 980, this));
}

// Builds the guide for the given section. Needs a model: it is dereferenced unchecked, which holds
// because redraw(), the caller here, returns early without one. What the card says and offers
// comes from inventoryGuide(); this turns it into widgets and handlers.
QWidget *StockView::guideCard(const QString &section)
{
    using namespace core::purchasing;
    const PurchasingModel &m = *_flows.model;
    const std::optional<QString> device =
            _flows.repo ? m.records().deviceWarehouse(_flows.repo->stockDeviceId()) : std::nullopt;
    const Guide g = inventoryGuide(m.records(), section, device, m.canWrite());
    const PurchasingFlows flows = _flows;
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("inventoryGuide"));
    auto *col = new QVBoxLayout(card);
    auto *heading = new kit::LaoLabel(g.heading, kit::Tone::Strong);
    heading->setObjectName(QStringLiteral("guideHeading"));
    col->addWidget(heading);
    col->addWidget(new kit::LaoLabel(g.line, kit::Tone::Caption));
    col->addWidget(purchasing::divider());
    QPointer<StockView> self(this);
    // Changes the section and redraws from the event loop, not from within the click, since
    // redraw() clears the column that holds the clicked button. If the view is destroyed before
    // the timer fires, nothing happens. The explicit redraw() means the handler does not rely on
    // setSection() to bring one.
    auto toSection = [self](const QString &key) {
        QTimer::singleShot(0, self, [self, key] {
            if (self && self->_flows.model) {
                self->_flows.model->setSection(key);
                self->redraw();
            }
        });
    };
    if (g.showBalances) {
        auto *show = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ເບິ່ງສິນຄ້າໃນຄັງ"), nullptr);
        show->setObjectName(QStringLiteral("guideShowBalances"));
        connect(show, &QPushButton::clicked, this, [toSection] { toSection(QStringLiteral("balance")); });
        col->addWidget(show, 0, Qt::AlignLeft);
    }
    if (!g.steps.empty()) {
        // Empty until a guide with steps is first drawn, when it takes the guide's proposal. After
        // that the stored value wins over g.stepsOpen, so a list the user folded stays folded
        // across redraws.
        if (!_stepsOpen)
            _stepsOpen = g.stepsOpen;
        auto *toggle = new QToolButton;
        toggle->setObjectName(QStringLiteral("guideStepsToggle"));
        toggle->setText(QStringLiteral("ວິທີເລີ່ມໃຊ້ 3 ຂັ້ນຕອນ"));
        toggle->setCheckable(true);
        // Set before the handler is connected, so this does not run it.
        toggle->setChecked(*_stepsOpen);
        toggle->setAutoRaise(true);
        col->addWidget(toggle);
        auto *steps = new QWidget;
        steps->setObjectName(QStringLiteral("guideSteps"));
        auto *stepCol = new QVBoxLayout(steps);
        for (const GuideStep &st : g.steps) {
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("guideStep_") + QString::number(st.number));
            auto *h = new QHBoxLayout(row);
            auto *marker = new kit::LaoLabel(st.done ? QStringLiteral("✓") : QString::number(st.number),
                                             st.done ? kit::Tone::Success : kit::Tone::Accent);
            marker->setObjectName(QStringLiteral("guideStepMarker"));
            h->addWidget(marker);
            auto *text = new QVBoxLayout;
            text->addWidget(new kit::LaoLabel(st.title, kit::Tone::Strong));
            text->addWidget(new kit::LaoLabel(st.text, kit::Tone::Caption));
            h->addLayout(text, 1);
            auto *button = kit::makeButton(kit::ButtonKind::Text, st.buttonLabel, nullptr);
            button->setObjectName(QStringLiteral("guideStepButton_") + QString::number(st.number));
            button->setEnabled(st.enabled);
            // The step's number, not its place in the list, chooses the action: 1 creates a
            // warehouse, 3 goes to the balances. It is copied since `g` ends with this call.
            const int n = st.number;
            connect(button, &QPushButton::clicked, this, [flows, n, toSection] {
                if (n == 1)
                    base::spawn(createWarehouse(flows), QStringLiteral("purchasing: warehouse"));
                else if (n == 3)
                    toSection(QStringLiteral("balance"));
            });
            h->addWidget(button);
            stepCol->addWidget(row);
        }
        steps->setVisible(*_stepsOpen);
        // Folding hides the widget in place and stores the choice for the next redraw; no rebuild
        // is needed.
        connect(toggle, &QToolButton::toggled, this, [this, steps](bool on) {
            _stepsOpen = on;
            steps->setVisible(on);
        });
        col->addWidget(steps);
    }
    for (const QString &note : g.notes)
        col->addWidget(new kit::LaoLabel(note, kit::Tone::Caption));
    // Three states: no value leaves the button out, false shows it disabled, true shows it
    // enabled.
    if (g.openLots) {
        auto *open = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ນຳຍອດເດີມເຂົ້າຄັງ"), nullptr);
        open->setObjectName(QStringLiteral("guideOpenLots"));
        open->setEnabled(*g.openLots);
        connect(open, &QPushButton::clicked, this, [flows] { base::spawn(openLots(flows), QStringLiteral("purchasing: open lots")); });
        col->addWidget(open, 0, Qt::AlignLeft);
    }
    return purchasing::panel(card);
}

// Rebuilds the stock tab: section chips, the button for a new transfer, the guide and one card per
// listed record. The section is settled first, since the chips, the guide and the list all depend
// on it.
void StockView::redraw()
{
    using namespace core::purchasing;
    if (!_flows.model)
        return;
    PurchasingModel &m = *_flows.model;
    // The section drawn is the one stockSection() returns for the model's. When the two differ it
    // is written back, so that the model and the tab agree; an unchanged section is not set again.
    const QString section = stockSection(m.section());
    if (section != m.section())
        m.setSection(section);
    kit::clearLayout(_column);
    const PurchasingFlows flows = _flows;
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    QPointer<StockView> self(this);
    for (const SectionChip &c : stockSections(m.records())) {
        QPushButton *chip = kit::makeChip(QStringLiteral("stockSection_") + c.key, c.label, chips);
        kit::selectChip(chip, c.key == section);
        chipRow->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [self, key = c.key] {
            // The redraw removes this chip, so it waits until the click has been handled; the key
            // is copied because `c` belongs to the loop.
            QTimer::singleShot(0, self, [self, key] {
                if (self && self->_flows.model) {
                    self->_flows.model->setSection(key);
                    self->redraw();
                }
            });
        });
    }
    chipRow->addStretch(1);
    _column->addWidget(chips);
    if (section == QLatin1String("transfer")) {
        auto *create = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ສ້າງໃບໂອນ"), nullptr);
        create->setObjectName(QStringLiteral("stockNewTransfer"));
        create->setEnabled(m.canWrite() && canCreateTransfer(m.records()));
        connect(create, &QPushButton::clicked, this, [flows] { base::spawn(createTransfer(flows), QStringLiteral("purchasing: transfer")); });
        _column->addWidget(create, 0, Qt::AlignLeft);
    }
    if (section == QLatin1String("warehouse") || section == QLatin1String("balance") || section == QLatin1String("transfer"))
        _column->addWidget(guideCard(section));
    const std::optional<QString> device =
            _flows.repo ? m.records().deviceWarehouse(_flows.repo->stockDeviceId()) : std::nullopt;
    // The list depends on the section, on the model's query and on this device's warehouse, which
    // is empty without a repo.
    const std::vector<Record> listed = stockRecords(m.records(), section, m.query(), device);
    if (listed.empty()) {
        auto *empty = new kit::LaoLabel(emptyHelp(section), kit::Tone::Muted);
        empty->setObjectName(QStringLiteral("stockEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        _column->addWidget(empty);
    }
    // No close callback is passed: the card stands inline, so an action leaves the list in place
    // while its step runs. A card keeps the record it was given; changes appear with the next
    // redraw.
    for (const Record &r : listed)
        _column->addWidget(purchasing::panel(new DocumentCard(_flows, r, m.canWrite()), 8));
    _column->addStretch(1);
}

} // namespace ui

#include "moc_home_stock_views.cpp"
