/*
 * Collects the opening float and the branch for a new shift. The constructor builds the fields,
 * subscribes to changes of the branches collection and fills the list; each later change runs
 * reloadBranches, which rebuilds the list around the current choice. input() reads the widgets at
 * the moment it is called, and askOpenShift calls it when the dialog is confirmed. `repo` and
 * `finance` are kept by reference and must outlive the dialog, while `prefs` is read only during
 * construction.
 */
#include "ui/backoffice/open_shift_dialog.h"

#include "base/prefs.h"
#include "core/common/num_input.h"
#include "core/money/currency_prefs.h"
#include "core/money/shop_currency.h"
#include "core/money/shop_finance.h"
#include "core/money/thousands_formatter.h"
#include "data/store/pos_repository.h"
#include "ui/backoffice/branch_switch.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/style_role.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

using namespace Qt::StringLiterals;

namespace {

// The formatter is a child of the field and is destroyed with it. Unlike the piece counts at
// closing, fractions may be typed here; input() rounds them.
QLineEdit *moneyField(QWidget *parent, const QString &name, const QString &placeholder)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder); // the field's label says the same
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, edit));
    return edit;
}

// Accepts a null field because _baht exists only when the shop takes baht; null, empty and
// unreadable all give 0.
double parsed(const QLineEdit *edit)
{
    return edit ? core::tryParseDouble(edit->text()).value_or(0) : 0;
}

} // namespace

OpenShiftDialog::OpenShiftDialog(
        data::PosRepository &repo, const base::Prefs &prefs, const core::ShopFinance &finance)
    : ModalDialog(Placement::Center)
    , _repo(repo)
    , _finance(finance)
    , _cash(moneyField(card(), u"openShiftCash"_s, u"ເງິນທອນເລີ່ມຕົ້ນ (Start Cash)"_s))
    , _branch(new QComboBox(card()))
    , _noBranch(new QLabel(u"ບໍ່ມີສາຂາທີ່ເປີດໃຊ້ງານ"_s, card()))
{
    setObjectName(u"openShiftDialog"_s);
    setMaxCardWidth(420);
    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(10);
    auto *title = new QLabel(u"ເປີດກະຂາຍ (Open Shift)"_s, card());
    kit::setRole(title, u"dialogTitle"_s);
    layout->addWidget(title);

    auto *cashLabel = new QLabel(u"ເງິນທອນເລີ່ມຕົ້ນ (Start Cash)"_s, card());
    kit::setRole(cashLabel, u"inputLabel"_s);
    layout->addWidget(cashLabel);
    layout->addWidget(_cash);
    // Decided once, while the dialog is built: a rate set later adds no field to an open dialog. A
    // kip shop with several currencies on but a baht rate of 0 gets no baht field either.
    const bool takesBaht = _finance.isKip() && core::currencyPrefs::multiCurrency.read(prefs)
            && core::currencyPrefs::rateThb.read(prefs) > 0;
    if (takesBaht) {
        auto *bahtLabel = new QLabel(u"ເງິນທອນບາດເລີ່ມຕົ້ນ (ບາດ)"_s, card());
        kit::setRole(bahtLabel, u"inputLabel"_s);
        _baht = moneyField(card(), u"openShiftBaht"_s, u"ເງິນທອນບາດເລີ່ມຕົ້ນ (ບາດ)"_s);
        layout->addWidget(bahtLabel);
        layout->addWidget(_baht);
    }

    auto *caption = new QLabel(u"ສາຂາທີ່ປະຈຳການ (ເລືອກຖ້າມີ):"_s, card());
    _branch->setAccessibleName(u"ສາຂາທີ່ປະຈຳການ"_s);
    kit::setRole(caption, u"strong"_s);
    layout->addWidget(caption);
    _branch->setObjectName(u"openShiftBranch"_s);
    _branch->setPlaceholderText(u"ເລືອກສາຂາ..."_s);
    layout->addWidget(_branch);
    _noBranch->setObjectName(u"openShiftNoBranch"_s);
    kit::setRole(_noBranch, u"muted"_s);
    layout->addWidget(_noBranch);

    auto *buttons = new QHBoxLayout;
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, u"ຍົກເລີກ"_s, card());
    cancel->setObjectName(u"openShiftCancel"_s);
    auto *confirm = kit::makeButton(kit::ButtonKind::Primary, u"ເປີດກະ"_s, card());
    confirm->setObjectName(u"openShiftConfirm"_s);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(confirm, &QPushButton::clicked, this, [this] { done(true); });
    // The cashier types the float at once and Enter opens the shift; keys typed into the
    // field never reach the counter's scanner.
    setInitialFocus(_cash);
    setDefaultButton(confirm);

    // The list follows the branches while the dialog is open.
    _watch = _repo.documents().changes(
            this, [this](const QString &) { reloadBranches(); }, u"branches"_s);
    reloadBranches();
}

// Ends the subscription before the members go, so no branch change can reach reloadBranches() on a
// dialog being destroyed.
OpenShiftDialog::~OpenShiftDialog()
{
    QObject::disconnect(_watch);
}

void OpenShiftDialog::reloadBranches()
{
    // Remembered by id, since clear() drops the selection and a branch may change its name or
    // position between two fills.
    const QString chosen = _branch->currentData().toString();
    core::LocalSnap branches;
    try {
        branches = activeBranches(_repo);
    } catch (const std::exception &) {
        // An unreadable list offers no branch; the shift can still open without one.
    }
    _branch->clear();
    for (const core::LocalDoc &b : branches) {
        const QString name = b.text("name");
        _branch->addItem(name.isEmpty() ? u"ສາຂາ"_s : name, b.id);
    }
    _branch->setCurrentIndex(_branch->findData(chosen)); // -1: nothing chosen, the hint shows
    _branch->setVisible(!branches.empty());
    _noBranch->setVisible(branches.empty());
    // The list and the hint replace each other, so the card may need another height.
    relayout();
}

OpenShiftInput OpenShiftDialog::input() const
{
    OpenShiftInput in;
    // Typed amounts are rounded once, here, to the unit of their currency.
    in.startCash = base::Money::fromDouble(parsed(_cash), _finance.code());
    // A missing field, an empty one and a typed 0 all leave THB out of startForeign; an entry
    // there means a positive float.
    if (const auto baht = base::Money::fromDouble(parsed(_baht), u"THB"_s); baht.isPositive())
        in.startForeign.insert(u"THB"_s, baht);
    // Index -1 means that no branch was chosen; branchId then stays as OpenShiftInput sets it up.
    if (_branch->currentIndex() >= 0)
        in.branchId = _branch->currentData().toString();
    return in;
}

QCoro::Task<std::optional<OpenShiftInput>> askOpenShift(QWidget *context, data::PosRepository &repo,
        const base::Prefs &prefs, const core::ShopFinance &finance)
{
    // Nothing is read from the fields unless the dialog ends with `ok`, so a cancelled dialog
    // gives none even when amounts were typed.
    auto answer = dialogValue<OpenShiftInput>(new OpenShiftDialog(repo, prefs, finance), context,
            [](const OpenShiftDialog &d, bool ok) {
                return ok ? std::optional(d.input()) : std::nullopt;
            });
    co_return co_await std::move(answer);
}

} // namespace ui

#include "moc_open_shift_dialog.cpp"
