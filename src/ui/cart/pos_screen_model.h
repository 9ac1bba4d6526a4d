#pragma once

// The signed-in session as the sale screen holds it: starting it (boot line, current shop,
// the account's role and cashier, push messages), the counter it opens (its lists and its
// settings, each a model of its own) and signing out. Owned by PosScreen; event-loop thread.
//
// Opening the counter (openCounter), in order: the category labels cache, the lists and
// preferences loaded without waiting (loadData), then the shop configuration applied at once
// and watched. The shift, the background watches, the print relay, the barcode handler and
// the onboarding are added by their own screens at their places in this order. After
// dispose() every watch is stopped and late completions change nothing.

#include "core/staff/shop_user.h"
#include "data/runtime/server_access.h"
#include "ui/signin/signin_services.h"

#include <QCoro/QCoroTask>

#include <QObject>

#include <memory>

namespace base {
class Clock;
class Prefs;
class Random;
} // namespace base

namespace core {
class FirebaseFirestore;
struct TillStaff;
struct PrintContext;
class UrlOpener;
class PrintRelay;
class ShopFinance;
} // namespace core

namespace data {
class PosRepository;
}

namespace ui {

class CounterLists;
class CounterSettings;
struct CounterOutputs;
struct PrintingServices;
struct WrittenCategoryLabels;

// What every counter of the program shares, made once by the composition root; borrowed.
struct CounterShared
{
    // The print relay: the sale screen registers its writer here and the counter's prints go
    // through it; null: the counter's prints never go to a print station.
    core::PrintRelay *relay = nullptr;
    // How the counter plays its alert sounds and prints what arrives from elsewhere; null: no
    // sounds and the print service (ui/notices/counter_notices.h).
    const CounterOutputs *outputs = nullptr;
    // The category labels text last written by a counter; null: this counter's own.
    WrittenCategoryLabels *categoryLabels = nullptr;
    // The shop's money settings, which a counter applies the configuration into and its
    // receipts read; null: each counter's own.
    core::ShopFinance *finance = nullptr;
    // The program's printing: the system's printing, programs, sockets and Bluetooth link the
    // counter's prints go to. Set wherever a counter prints.
    const PrintingServices *printing = nullptr;
};

// What the counter works with; all borrowed, and they must outlive the model.
struct CounterServices
{
    data::PosRepository *repo = nullptr; // the shop's repository
    base::Prefs *prefs = nullptr;
    base::Clock *clock = nullptr;
    base::Random *random = nullptr; // the secure source in the product
    core::FirebaseFirestore *docs = nullptr; // the shop's documents (the tables' rounds)
    core::TillStaff *staff = nullptr; // who is at the till and what they may do
    CounterShared shared;
    data::ServerAccess server; // the shop server's address, menu links and settings

    // What the counter's prints go with: its preferences and clock, the program's printing,
    // the relay and the shop's money settings.
    core::PrintContext printContext() const;
    // The program's default programs (links, calls, chats); none without its printing set.
    core::UrlOpener *urls() const;
};

class PosScreenModel : public QObject
{
    Q_OBJECT
public:
    // The session is the one of `signIn`: its account, its server and its sign-out.
    PosScreenModel(core::ShopUser user, SignInServices signIn, QObject *parent = nullptr);
    ~PosScreenModel() override;

    const core::ShopUser &user() const { return _user; }
    // The program's theme, language and current shop (those of the sign-in services).
    ShellNotifiers &notifiers() const { return *_signIn.notifiers; }
    // The device's credential store (that of `signIn`): the staff PIN verifiers live there.
    base::SecretStore *secrets() const { return _signIn.secrets; }
    // The derivation the staff PINs are checked through (that of `signIn`).
    const core::PinKeys &pinKeys() const { return _signIn.pinKeys; }
    const QString &shopName() const { return _shopName; }
    bool isSigningOut() const { return _signingOut; }

    // Writes the "PosScreen: " boot line, makes the user's shop the current one, sets the
    // account's role and cashier in the staff of `signIn`, and starts push messages; once only.
    void start();
    // Reads the shop's name from its shop document; a failure keeps the name empty.
    QCoro::Task<> loadShopName();
    // Clears the current shop and signs out; signedOut follows unless the model went first.
    // A second call while one runs does nothing.
    QCoro::Task<> signOut();

    // Opens the counter over `services`; once only.
    void openCounter(CounterServices services);
    CounterLists *lists() const { return _lists; }
    CounterSettings *settings() const { return _settings; }
    // The preferences, then today's sales and expenses; nothing is applied once disposed.
    QCoro::Task<> loadData();
    // The acting name: the active cashier's, else the account's.
    QString who() const;
    // The queue number of a sale: the store's, or today's sales + 1 when it answers below 1.
    // A failure of the store reaches the caller.
    QCoro::Task<qint64> nextQueueNo();
    // For the customer display: as nextQueueNo, any failure giving today's sales + 1.
    QCoro::Task<qint64> peekQueue();
    void dispose();

Q_SIGNALS:
    void shopNameChanged(const QString &name);
    void signingOutChanged(bool signingOut);
    void signedOut();

private:
    core::ShopUser _user;
    QString _shopName;
    bool _started = false;
    bool _signingOut = false;
    SignInServices _signIn;
    CounterServices _services;
    CounterLists *_lists = nullptr;
    CounterSettings *_settings = nullptr;
};

} // namespace ui
