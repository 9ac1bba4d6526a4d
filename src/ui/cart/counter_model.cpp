/*
 * Turns the cart, the counter's lists, the settings and the acting cashier into the texts,
 * visibility flags and requests of the counter screen. Most getters hold no copy: they compute
 * from the current state when asked, so a view reads them again after changed or cartChanged.
 * Product and settings changes are passed into the cart model first and announced afterwards. The
 * chosen table and the active held bill live here and steer the captions and what the main button
 * asks for. The request methods carry out nothing themselves; they check that the cart has lines
 * and emit a signal. The constructor does not start the role watch: listenToMyRole must be called
 * for that, and dispose ends it.
 */
#include "ui/cart/counter_model.h"

#include "base/money.h"
#include "core/auth/firebase_auth.h"
#include "core/catalogue/categories/category_kind.h"
#include "core/catalogue/product_labels.h"
#include "core/docstore/watch/document_watch.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "core/staff/till_staff.h"
#include "core/tables/table_zone.h"
#include "data/staff/profile_book.h"
#include "data/store/pos_repository.h"
#include "ui/cart/counter_lists.h"
#include "ui/cart/counter_settings.h"

#include <QStringList>

namespace ui {

namespace {

// Null text stands for data that is no object, a missing key or a value that is not a string
// alike, so a malformed document raises no exception here and the caller needs one isEmpty test.
QString jsonText(const base::Json &data, const char *key)
{
    if (!data.is_object() || !data.contains(key) || !data[key].is_string())
        return {};
    return QString::fromStdString(data[key].get<std::string>());
}

} // namespace

// The match is exact, case included. Any other role, the empty one too, comes back as it was
// stored, so the chip still shows something for a role without a translation.
QString roleLabel(const QString &role)
{
    if (role == QLatin1String("Admin"))
        return QStringLiteral("ເຈົ້າຂອງ");
    if (role == QLatin1String("Manager"))
        return QStringLiteral("ຜູ້ຈັດການ");
    if (role == QLatin1String("Cashier"))
        return QStringLiteral("ພະນັກງານຂາຍ");
    return role;
}

// Stock equal to the threshold already counts as low: with a threshold of 3, a stock of 3 is
// listed and 4 is not. The order of the input is kept.
QList<LowIngredient> lowIngredientsOf(const QList<core::Product> &products)
{
    QList<LowIngredient> out;
    for (const core::Product &p : products)
        if (p.isIngredient && p.stock <= p.lowStockThreshold)
            out.append({p.name, p.stock, p.unit});
    return out;
}

// auth and docs may be null; the code that uses them tests for it. The cart model is a child of
// this object, so Qt deletes it along with the model.
CounterModel::CounterModel(data::PosRepository &repo, CounterLists &lists,
        CounterSettings &settings, QString loginName, QString username, core::FirebaseAuth *auth,
        core::FirebaseFirestore *docs, QObject *parent)
    : QObject(parent)
    , _repo(repo)
    , _lists(lists)
    , _settings(settings)
    , _loginName(std::move(loginName))
    , _username(std::move(username))
    , _auth(auth)
    , _docs(docs)
    , _cartModel(new CartModel(settings.finance(), this))
{
    connect(_cartModel, &CartModel::cartChanged, this, [this] {
        Q_EMIT cartChanged();
        Q_EMIT changed();
    });
    // The flag of stockNotice tells the two cases apart: true for a refused addition, false for a
    // mere warning. The permission is read when the signal arrives, so the wording suits whoever
    // is at the till then.
    connect(_cartModel, &CartModel::stockRefused, this, [this](const QString &name, qint64 n) {
        Q_EMIT stockNotice(core::outOfStockMessage(name, n,
                                   _settings.staff().perms.can(QStringLiteral("stock.manage"))),
                true);
    });
    connect(_cartModel, &CartModel::stockWarning, this,
            [this](const QString &text) { Q_EMIT stockNotice(text, false); });
    // The cart gets the products and the negative-stock switch together, whichever of the two
    // changed, so it does not work from an older catalogue or rule.
    const auto follow = [this] {
        _cartModel->setProducts(_lists.products());
        _cartModel->setAllowNegativeStock(_settings.allowNegativeStock());
    };
    // Qt calls slots in the order they were connected. These two come before the configApplied
    // handler below, so the cart already has the new settings when changed and cartChanged reach
    // the views.
    connect(&_lists, &CounterLists::productsChanged, this, follow);
    connect(&_settings, &CounterSettings::configApplied, this, follow);
    // The signals report only later changes; this call hands over what is loaded already.
    follow();
    connect(&_settings, &CounterSettings::prefsChanged, this, [this] {
        Q_EMIT changed();
        Q_EMIT cartChanged(); // the chips follow use_hold_bills and use_table_orders
    });
    connect(&_settings, &CounterSettings::configApplied, this, [this] {
        Q_EMIT changed();
        Q_EMIT cartChanged(); // chips follow the shop's settings
    });
    connect(&_settings, &CounterSettings::permissionsChanged, this, &CounterModel::changed);
    connect(&_settings, &CounterSettings::cashierChanged, this, &CounterModel::changed);
    connect(&_settings, &CounterSettings::pinSwitchChanged, this, &CounterModel::changed);
    connect(&_settings.staff().cashier, &core::ActiveCashier::changesChanged, this,
            &CounterModel::changed);
    // Bound to productsTouched and not productsChanged, because an ingredient is not in the
    // product list and a change to it may leave that list alone.
    connect(&_lists, &CounterLists::productsTouched, this, &CounterModel::reloadIngredients);
    reloadIngredients();
}

CounterModel::~CounterModel()
{
    dispose();
}

// Runs a second time from the destructor when the owner has called it already. The flag is set
// before the cancel, so a snapshot arriving meanwhile is dropped by the listener's own check.
void CounterModel::dispose()
{
    _disposed = true;
    _roleWatch.cancel();
}

// --- The frame ---------------------------------------------------------------------------

void CounterModel::setWindowWidth(int width)
{
    // Taken before the new width is stored, so that only a switch between the narrow and the wide
    // layout emits changed, not every step of a resize.
    const bool wasNarrow = isNarrow();
    _width = width;
    if (wasNarrow != isNarrow())
        Q_EMIT changed();
}

QString CounterModel::shopTitle() const
{
    const QString name = _settings.prefs().shopName.trimmed();
    return name.isEmpty() ? QStringLiteral("Vexlo Plondi") : name;
}

core::TillStaff &CounterModel::staff() const
{
    return _settings.staff();
}

// The switched-in cashier's name wins over the login name. It is shown on the chip and also handed
// to the profile book when a photo is saved.
QString CounterModel::actingName() const
{
    const QString active = _settings.staff().cashier.name();
    return active.isEmpty() ? _loginName : active;
}

QString CounterModel::cashierChipText() const
{
    return actingName() + QStringLiteral(" (") + roleLabel(_settings.staff().perms.role()) + u')';
}

bool CounterModel::cashierChipTappable() const
{
    return _settings.pinSwitchOn();
}

void CounterModel::setShiftOpen(bool open)
{
    if (_shiftOpen == open)
        return;
    _shiftOpen = open;
    Q_EMIT changed();
}

bool CounterModel::showLowIngredients() const
{
    return _settings.staff().perms.can(QStringLiteral("stock.manage")) && !_lowIngredients.isEmpty();
}

bool CounterModel::showBranch() const
{
    return _settings.staff().perms.can(QStringLiteral("branch.switch")) && _shiftOpen;
}

bool CounterModel::showReport() const
{
    return _settings.staff().perms.can(QStringLiteral("report.view"));
}

bool CounterModel::showCartBadge() const
{
    return isNarrow() && !cart().isEmpty();
}

// Goes by the role's name, whereas canEditProducts goes by a permission. A cashier granted
// product.edit can therefore edit products without seeing this button.
bool CounterModel::showAddProduct() const
{
    const QString role = _settings.staff().perms.role();
    return role == QLatin1String("Admin") || role == QLatin1String("Manager");
}

bool CounterModel::canEditProducts() const
{
    return _settings.staff().perms.can(QStringLiteral("product.edit"));
}

bool CounterModel::showBottomCart() const
{
    return isNarrow() && !cart().isEmpty();
}

QString CounterModel::bottomCartText() const
{
    const QString total = cart().total().format();
    if (!_orderFor)
        return QStringLiteral("ເບິ່ງກະຕ່າ (%1 %2)").arg(total, _settings.finance().sign());
    // The three-argument arg fills all places in one pass, so a table name that contains something
    // like %2 is not expanded again.
    return QStringLiteral("ເບິ່ງລາຍການ · %1 (%2 %3)")
            .arg(tableText(), total,
                    _settings.finance().isKip() ? QStringLiteral("₭") : QStringLiteral("ບາດ"));
}

// --- Search ------------------------------------------------------------------------------

void CounterModel::setSearchText(const QString &text)
{
    // Trimming and lower-casing come before the comparison: going from "Tea" to "tea " leaves the
    // query at "tea" and emits nothing.
    const QString query = text.trimmed().toLower();
    if (query == _searchQuery)
        return;
    _searchQuery = query;
    Q_EMIT searchChanged();
}

// --- The table ---------------------------------------------------------------------------

void CounterModel::setOrderFor(std::optional<QString> table)
{
    // An empty name means no table. After this step a set _orderFor always holds a non-empty name,
    // which is why the other methods test only whether it is set.
    if (table && table->isEmpty())
        table.reset();
    if (table == _orderFor)
        return;
    _orderFor = std::move(table);
    Q_EMIT orderForChanged();
    Q_EMIT cartChanged();
    Q_EMIT changed();
}

// Drops the first "Table " (six characters) wherever it stands, then lets tableDisplay word the
// rest with the shop's zones: "Table 5" is passed on as "5".
QString CounterModel::tableText() const
{
    if (!_orderFor)
        return {};
    QString name = *_orderFor;
    const qsizetype at = name.indexOf(QLatin1String("Table "));
    if (at >= 0)
        name.remove(at, 6);
    return core::tableDisplay(name, _settings.tableZones());
}

// --- The cart ----------------------------------------------------------------------------

void CounterModel::openProductForSale(const core::Product &p)
{
    // A product the cart could not take straight away needs a choice first, so the screen is asked
    // for the picker.
    if (_cartModel->openProduct(p, _settings.kindOf(p)) != core::SaleRoute::Straight)
        Q_EMIT productPickerRequested(p);
}

bool CounterModel::addToCart(const core::CartItem &line)
{
    return _cartModel->add(line);
}

void CounterModel::changeQty(int row, int change)
{
    _cartModel->changeQty(row, change);
}

void CounterModel::removeLine(int row)
{
    _cartModel->remove(row);
}

// The hold is forgotten before the cart is emptied, so a listener woken by the clearing no longer
// finds the old bill's text or label.
void CounterModel::clearCart()
{
    _activeHoldText.reset(); // invariant 3: the table stays
    _activeHoldLabel.clear();
    _cartModel->clear();
}

// Only cartChanged is emitted, since the hold shows in the cart's hold chip.
void CounterModel::setActiveHold(std::optional<QString> text, QString label)
{
    _activeHoldText = std::move(text);
    _activeHoldLabel = std::move(label);
    Q_EMIT cartChanged();
}

QString CounterModel::cartHeaderText() const
{
    QString text = QStringLiteral("ລາຍການສັ່ງ");
    // Counts lines, not pieces: two lines with quantities 5 and 1 show (2).
    if (!cart().isEmpty())
        text += QStringLiteral(" (%1)").arg(cart().lines().size());
    if (_orderFor)
        text += QStringLiteral(" · ") + tableText();
    return text;
}

QString CounterModel::totalText() const
{
    return cart().total().format() + u' ' + _settings.finance().sign();
}

QString CounterModel::totalCaption() const
{
    return _orderFor ? QStringLiteral("ຮອບນີ້:") : QStringLiteral("ລວມ:");
}

QString CounterModel::thbLine() const
{
    return cart().thbLine();
}

QString CounterModel::clearQuestion() const
{
    return QStringLiteral("ລຶບ %1 ລາຍການອອກຈາກກະຕ່າ").arg(cart().lines().size());
}

bool CounterModel::showHoldChip() const
{
    return _settings.prefs().useHoldBills;
}

// The held bill's label appears only while the cart has lines; with an empty cart the chip offers
// the plain hold again, even if a hold is still set.
QString CounterModel::holdChipLabel() const
{
    if (_activeHoldText && !cart().isEmpty())
        return QStringLiteral("ບັນທຶກ ") + _activeHoldLabel;
    return QStringLiteral("ພັກບິນ");
}

// Hidden once a table is chosen, because the main button then sends the order there.
bool CounterModel::showTableChip() const
{
    return _settings.prefs().useTableOrders && !_orderFor;
}

// With no zone or a single one, the shop's own unit label fits every seat. From two zones on, a
// general word for seating is used.
QString CounterModel::tableChipLabel() const
{
    if (_settings.tableZones().size() < 2)
        return QStringLiteral("ສົ່ງເຂົ້າ") + _settings.unitLabel();
    return QStringLiteral("ສົ່ງເຂົ້າບ່ອນນັ່ງ");
}

QString CounterModel::mainButtonText() const
{
    if (_orderFor)
        return QStringLiteral("ສົ່ງເຂົ້າຄົວ · ") + tableText();
    return QStringLiteral("ຄິດເງິນ");
}

// The row must be a line of the cart as it is now; the line methods below expect the same.
QString CounterModel::lineTitle(int row) const
{
    const core::CartItem &line = cart().lines().at(row);
    const QString size = line.sizeText();
    return size.isEmpty() ? line.product.name
                          : line.product.name + QStringLiteral(" (") + size + u')';
}

// Shows the price of one unit and the quantity, then any topping names joined by commas. The
// amount for the whole line comes from lineTotal.
QString CounterModel::lineDetail(int row) const
{
    const core::CartItem &line = cart().lines().at(row);
    QString text = core::productAmountText(line.product, line.unitPrice()) + QStringLiteral(" × ")
            + QString::number(line.quantity);
    if (!line.toppings.isEmpty()) {
        QStringList names;
        for (const core::Product &t : line.toppings)
            names << t.name;
        text += QStringLiteral("  + ") + names.join(u',');
    }
    return text;
}

QString CounterModel::lineTotal(int row) const
{
    const core::CartItem &line = cart().lines().at(row);
    return core::productAmountText(line.product, line.totalPrice);
}

// An IMEI identifies one single device, so a line that carries one offers no way to raise its
// quantity.
bool CounterModel::lineHasPlus(int row) const
{
    return cart().lines().at(row).imei.isEmpty();
}

// --- Requests ----------------------------------------------------------------------------

void CounterModel::requestMainAction()
{
    // An empty cart is ignored, and the table decides the request just as it decides the caption
    // in mainButtonText: a table order goes to the kitchen, anything else to payment.
    if (cart().isEmpty())
        return;
    if (_orderFor)
        Q_EMIT sendToTableRequested();
    else
        Q_EMIT payRequested();
}

void CounterModel::requestHold()
{
    if (!cart().isEmpty())
        Q_EMIT holdRequested();
}

void CounterModel::requestSendToTable()
{
    if (!cart().isEmpty())
        Q_EMIT sendToTableRequested();
}

void CounterModel::requestCartDocument()
{
    if (!cart().isEmpty())
        Q_EMIT cartDocumentRequested();
}

// --- The account's role ------------------------------------------------------------------

void CounterModel::listenToMyRole()
{
    // No watch starts without a signed-in account, its uid and a document store, nor after
    // dispose. The role then stays as it is.
    const auto account = _auth ? _auth->currentUser() : std::nullopt;
    if (!account || account->uid.isEmpty() || _disposed || !_docs)
        return;
    // Read once, when listening starts. It stands in for each later snapshot whose role is
    // missing, empty or not text.
    const QString fallback = _settings.staff().cashier.loginRole();
    try {
        auto watch = _docs->collection(QStringLiteral("users")).doc(account->uid).snapshots();
        _roleWatch = watch->listen(
                this,
                [this, fallback](const core::DocumentSnapshot &doc) {
                    // A deleted or not yet written document does not take the role away.
                    if (_disposed || !doc.exists())
                        return;
                    const QString role = jsonText(doc.data(), "role");
                    onRoleSnapshot(role.isEmpty() ? fallback : role);
                },
                [](std::exception_ptr) {}); // a failing watch keeps the role as it is
    } catch (const std::exception &) {
        // No document store: the role stays what it was at the start.
    }
}

// The login role is recorded even while another cashier is switched in; only the permissions wait.
// If the account goes from Manager to Cashier during a switch, the new login role is stored, but
// the acting cashier's permissions stay untouched. Returning before the update would lose that
// change.
void CounterModel::onRoleSnapshot(const QString &role)
{
    _settings.staff().cashier.updateLoginRole(role);
    if (_settings.staff().cashier.switched()) // invariant 2
        return;
    // A snapshot that repeats the role in force redraws nothing.
    if (role != _settings.staff().perms.role()) {
        _settings.staff().perms.setRole(role);
        Q_EMIT changed();
        Q_EMIT cartChanged();
    }
}

// Tries the active cashier, then the signed-in account, then the username. Profile photos are read
// and saved under this id, so they follow a cashier switch.
QString CounterModel::myUid() const
{
    const QString active = _settings.staff().cashier.uid();
    if (!active.isEmpty())
        return active;
    const auto account = _auth ? _auth->currentUser() : std::nullopt;
    if (account && !account->uid.isEmpty())
        return account->uid;
    return _username;
}

QString CounterModel::myPhoto() const
{
    const QString uid = myUid();
    if (uid.isEmpty())
        return {};
    try {
        return data::ProfileBook(_repo).photo(uid);
    } catch (const std::exception &) {
        return {}; // an unreadable profile shows no photo
    }
}

// Does nothing without an id. Unlike myPhoto it catches no exception: a failed save reaches the
// caller, and changed is not emitted.
void CounterModel::saveProfilePhoto(const QString &photo)
{
    const QString uid = myUid();
    if (uid.isEmpty())
        return;
    data::ProfileBook(_repo).savePhoto(uid, photo, actingName());
    Q_EMIT changed();
}

// Empty when no total is known or the list has reached it, so the text vanishes by itself at the
// end of the pull. With 1200 products listed of 5000 it shows both numbers; at 5000 it shows
// nothing.
QString CounterModel::pullProgressText() const
{
    const std::optional<qint64> total = _repo.catalogue().firstPullTotal();
    const qint64 listed = _lists.products().size();
    if (!total || listed >= *total)
        return {};
    return QStringLiteral("ກຳລັງດຶງສິນຄ້າ ") + base::formatInteger(listed) + QStringLiteral(" / ")
            + base::formatInteger(*total);
}

void CounterModel::reloadIngredients()
{
    if (_disposed)
        return;
    // Filled apart from the member, so a read that fails halfway leaves the last complete list in
    // place.
    QList<core::Product> ingredients;
    try {
        // Its own query: ingredients are a handful of rows beside a catalogue of thousands.
        for (core::Product &p :
                _repo.catalogue().loadProducts(_lists.finance().code(), data::PosRepository::Ingredients::Only))
            ingredients.append(std::move(p));
    } catch (const std::exception &) {
        return; // the warning keeps its last list
    }
    // The low list is derived from the ingredients just stored, so both are replaced together
    // before changed lets the views read them.
    _ingredients = std::move(ingredients);
    _lowIngredients = lowIngredientsOf(_ingredients);
    Q_EMIT changed();
}

} // namespace ui

#include "moc_counter_model.cpp"
