#pragma once

// The counter screen as the cashier works at it: the frame (which bar buttons show for whom,
// narrow or wide, the add-product button, the bottom cart button and its text), the search
// text, the table the cart is being taken for, the cart with its panel's texts and switches,
// the low ingredients, and the signed-in account's role followed live from "users/<uid>".
// The screen binds its widgets to this and holds no rules; what other parts of the counter do
// (paying, holding, tables, shift, pickers, editors) leaves here as a request signal.
//
// Invariants:
//  1. The window is narrow below 800 logical pixels: the badge and the bottom cart button
//     show only then, and only with lines in the cart; the panel stands beside the grid
//     otherwise.
//  2. A role change read from the account's profile never overrides a cashier switched in by
//     PIN.
//  3. Clearing the cart keeps the table it is being taken for.
// Owned by PosScreen; event-loop thread.

#include "core/catalogue/product.h"
#include "core/docstore/watch/snapshot_listener.h"
#include "core/sale/cart.h"
#include "ui/cart/cart_model.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace core {
class FirebaseAuth;
class FirebaseFirestore;
struct TillStaff;
} // namespace core

namespace data {
class PosRepository;
}

namespace ui {

class CounterLists;
class CounterSettings;

// "Admin", "Manager" and "Cashier" in Lao; any other role as it is.
QString roleLabel(const QString &role);

// An ingredient at or below its low-stock threshold.
struct LowIngredient
{
    QString name;
    double stock = 0;
    QString unit;
    bool isOut() const { return stock <= 0; } // red; orange while above 0
};
// The shop's ingredients (isIngredient) at or below their threshold, in the given order.
QList<LowIngredient> lowIngredientsOf(const QList<core::Product> &products);

class CounterModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 800;

    // The signed-in account is `auth`'s, its live role read from `docs`; without them there
    // is no account (the role stays as it started).
    CounterModel(data::PosRepository &repo, CounterLists &lists, CounterSettings &settings,
            QString loginName, QString username, core::FirebaseAuth *auth,
            core::FirebaseFirestore *docs, QObject *parent = nullptr);
    ~CounterModel() override;

    // Who is at the till and what they may do (the settings' staff).
    core::TillStaff &staff() const;

    // --- The frame ---------------------------------------------------------------------------
    void setWindowWidth(int width);
    bool isNarrow() const { return _width < kNarrowBelow; }
    // The shop's name, "Vexlo Plondi" when it is blank.
    QString shopTitle() const;
    // The acting name and the current role's label: "Noy (ຜູ້ຈັດການ)".
    QString cashierChipText() const;
    bool cashierChipTappable() const;
    bool shiftOpen() const { return _shiftOpen; }
    void setShiftOpen(bool open);
    const QList<LowIngredient> &lowIngredients() const { return _lowIngredients; }
    bool showLowIngredients() const;
    bool showBranch() const;
    bool showReport() const;
    bool showCartBadge() const;
    bool showAddProduct() const;
    bool canEditProducts() const;
    bool showBottomCart() const;
    QString bottomCartText() const;

    // --- Search ------------------------------------------------------------------------------
    // Keeps the text trimmed and lower-cased.
    void setSearchText(const QString &text);
    const QString &searchQuery() const { return _searchQuery; }
    bool isSearching() const { return !_searchQuery.isEmpty(); }

    // --- The table the cart is taken for ------------------------------------------------------
    const std::optional<QString> &orderFor() const { return _orderFor; }
    void setOrderFor(std::optional<QString> table);
    // The table without its first "Table ", as the shop's zones show it.
    QString tableText() const;

    // --- The cart ----------------------------------------------------------------------------
    const core::Cart &cart() const { return _cartModel->state().cart; }
    // The cart as a list model, with the state that goes when it is cleared.
    CartModel &cartModel() const { return *_cartModel; }
    int lineCount() const { return int(cart().lines().size()); }
    // A tap on a sellable card: straight into the cart, or a request for the picker or the
    // options dialog the product needs.
    void openProductForSale(const core::Product &product);
    bool addToCart(const core::CartItem &line);
    void changeQty(int row, int change);
    void removeLine(int row);
    void clearCart();
    // The text of the held bill whose lines are in the cart, and its label for the hold chip;
    // set by the held-bill flow, forgotten by clearing.
    void setActiveHold(std::optional<QString> text, QString label = {});
    const std::optional<QString> &activeHoldText() const { return _activeHoldText; }

    QString cartHeaderText() const;
    QString totalText() const;
    // What the total is of: the whole cart, or only the round being added to a table's bill
    // (the table's earlier rounds are on its bill, not in the cart).
    QString totalCaption() const;
    QString thbLine() const;
    QString clearQuestion() const;
    bool showHoldChip() const;
    QString holdChipLabel() const;
    bool showTableChip() const;
    QString tableChipLabel() const;
    QString mainButtonText() const;
    // A cart line's texts, as the panel shows them.
    QString lineTitle(int row) const;
    QString lineDetail(int row) const;
    QString lineTotal(int row) const;
    bool lineHasPlus(int row) const;

    // --- Requests the screen passes on --------------------------------------------------------
    void requestMainAction(); // pay, or send to the table
    void requestHold();
    void requestSendToTable();
    void requestCartDocument();

    // --- The account's role ------------------------------------------------------------------
    // Watches "users/<uid>" of the signed-in account; nothing without one.
    void listenToMyRole();
    // --- The profile photo of the person at the counter ----------------------------------------
    // The active cashier's uid, else the signed-in account's, else the user name.
    QString myUid() const;
    // The "photo" of profiles/<myUid>; empty when there is none.
    QString myPhoto() const;
    // Merges the photo ("" removes it) and the acting name into profiles/<myUid>.
    void saveProfilePhoto(const QString &photo);
    QString actingName() const;

    // While a first pull brings a large catalogue in: "ກຳລັງດຶງສິນຄ້າ 4,500 / 20,000", the
    // products listed so far and the server's count; empty otherwise.
    QString pullProgressText() const;

    // The ingredients and the low ones again from the store (ingredients alone).
    void reloadIngredients();
    const QList<core::Product> &ingredients() const { return _ingredients; }

    void dispose();

Q_SIGNALS:
    // The frame, the bar or the permissions changed.
    void changed();
    void cartChanged();
    void searchChanged();
    void orderForChanged();
    // A stock gate notice: blocked, or a warning when selling below zero is allowed.
    void stockNotice(const QString &message, bool blocked);

    void payRequested();
    void holdRequested();
    void sendToTableRequested();
    void cartDocumentRequested();
    void productPickerRequested(const core::Product &product);

private:
    void onRoleSnapshot(const QString &role);

    data::PosRepository &_repo;
    CounterLists &_lists;
    CounterSettings &_settings;
    QString _loginName;
    QString _username;
    core::FirebaseAuth *_auth;
    core::FirebaseFirestore *_docs;
    int _width = 1280;
    bool _shiftOpen = false;
    QString _searchQuery;
    std::optional<QString> _orderFor;
    CartModel *_cartModel;
    std::optional<QString> _activeHoldText;
    QString _activeHoldLabel;
    QList<core::Product> _ingredients;
    QList<LowIngredient> _lowIngredients;
    core::SnapshotListener _roleWatch;
    bool _disposed = false;
};

} // namespace ui
