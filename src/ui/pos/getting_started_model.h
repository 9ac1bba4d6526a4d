#pragma once

// The first days of a shop at this counter: the onboarding wizard for a shop that was never
// set up, and afterwards the getting-started card with its five steps until the owner closes
// it. The card's flags are device preferences of one shop each ("gs_active_<shopId>"), so a
// device that serves two shops keeps them apart.
//
// maybeOnboard, in order: a shop counts as set up when its configuration says "onboarded" or
// holds a shop name; otherwise its data is pulled first (failures ignored), since another
// device may have set it up: the wait ends with the pull, as soon as the shop's configuration
// says it is set up, or after 20 s on the injected clock in which the pull wrote nothing (a
// large shop's first pull takes longer, and goes on); only then, still not set up
// and still shown, the wizard opens, and after it the card turns on and the shop's header is
// read again. Event-loop thread.

#include "ui/intro/start_step.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace data {
class PosRepository;
}

namespace ui {

class GettingStartedModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kPullWaitMs = 20000;

    struct Services
    {
        data::PosRepository &repo;
        base::Prefs &prefs;
        base::Clock &clock;
        // Pulls the shop from its server; the repository's pull when not set.
        std::function<QCoro::Task<>()> pull;
    };

    GettingStartedModel(Services services, QString shopId, QObject *parent = nullptr);

    // The preference key of a flag for this shop.
    QString key(const QString &name) const;

    bool isActive() const { return _active; }
    bool isExpanded() const { return _expanded; }
    bool printerSkipped() const { return _noPrinter; }
    bool onlineOpened() const { return _online; }
    bool printerConfigured() const { return _printerConfigured; }

    // Reads the four flags and whether a printer is set up.
    void load();
    // Stores one flag and reads them all again.
    void setFlag(const QString &name, bool value);

    // What the steps depend on besides the flags.
    struct Progress
    {
        bool hasProduct = false; // a product that is not an ingredient
        bool shiftOpen = false;
        bool hasSales = false;
        bool onlineHidden = false; // "online" among the hidden menu entries
    };
    // The steps in order; the actions are left for the screen to fill in.
    QList<StartStep> steps(const Progress &progress) const;

    bool isSetUp() const;
    // `openWizard` shows the wizard and completes when it closes; `stillShown` tells whether
    // the counter is still on screen after the waits; `afterWizard` reads the header again.
    QCoro::Task<> maybeOnboard(std::function<QCoro::Task<>()> openWizard,
            std::function<bool()> stillShown, std::function<void()> afterWizard);

    // The how-to dialog's title, message and close label.
    static QString howToTitle();
    static QString howToMessage();
    static QString howToClose();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> waitForPull();

    data::PosRepository &_repo;
    base::Prefs &_prefs;
    base::Clock &_clock;
    std::function<QCoro::Task<>()> _pull;
    QString _shopId;
    bool _active = false;
    bool _expanded = true;
    bool _noPrinter = false;
    bool _online = false;
    bool _printerConfigured = false;
};

} // namespace ui
