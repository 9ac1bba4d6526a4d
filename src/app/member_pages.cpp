/*
 * Registers the pages for members, debts, games and prize management. Repositories, the currency
 * code and permissions are looked up when a page is built, not at registration. Both games go
 * through gamePage(), which makes the member book, passes it to the game by reference and ties its
 * life to the game's. What the counter supplies (members, rewards, callbacks) arrives as the
 * optional `counterTools`, and the pages that use it differ in how much of it they insist on.
 */
#include "app/area_pages.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/random.h"
#include "core/money/shop_finance.h"
#include "core/staff/till_staff.h"
#include "data/membership/member_book.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "ui/games/lucky_wheel_screen.h"
#include "ui/games/reward_management_screen.h"
#include "ui/games/slot_machine_screen.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/members/debt_screen.h"
#include "ui/members/member_screen.h"

namespace app {

namespace {

// A game's page: the game itself, so its back arrow and Escape find it on top of the
// navigator. The member book its services read lives with it: a last child of the game lets
// it go once the game and its other parts are gone.
QWidget *gamePage(data::LegacyRuntime &runtime, const core::ShopUser &user, ui::GameSounds *sounds,
        const core::ShopFinance &finance, base::Clock &clock, base::Random &random,
        const std::function<QWidget *(ui::GameServices)> &makeGame)
{
    // Owned here until the game exists, so the book is freed if building the game throws.
    auto book = std::make_unique<data::MemberBook>(runtime.repoFor(user.shopId), clock, finance.code());
    QWidget *game = makeGame(ui::GameServices{*book, clock, random, sounds});
    auto *keeper = new QObject(game);
    // The keeper's destruction deletes the book. The unique_ptr lets go only here, after
    // makeGame() has returned, so the lambda becomes the one owner.
    QObject::connect(keeper, &QObject::destroyed, [owned = book.release()] { delete owned; });
    return game;
}

} // namespace

void registerMemberPages(ui::PageRegistry &pages, const PageServices &services)
{
    data::LegacyRuntime &runtime = services.runtime;
    const core::TillStaff &staff = services.staff;
    core::ShopFinance &finance = services.finance;
    ui::GameSounds *sounds = services.sounds;
    base::Clock &clock = services.clock;
    base::Random &random = services.random;
    pages.add(ui::pages::members,
            [&staff, &runtime, &finance, &clock](const ui::ShopArgs &args) -> QWidget * {
                return new ui::MemberScreen(
                        runtime.repoFor(args.user.shopId), clock, staff.perms, finance.code());
            });
    pages.add(ui::pages::debt, [&runtime, &finance, &clock](const ui::ShopArgs &args) -> QWidget * {
        return new ui::DebtScreen(runtime.repoFor(args.user.shopId), clock,
                runtime.prefs(), finance.code());
    });
    pages.add(ui::pages::luckyGame,
            [sounds, &runtime, &finance, &clock, &random](const ui::ShopArgs &args) -> QWidget * {
                // The wheel needs the tools as a whole but not their parts: an absent `members` or
                // `rewards` becomes an empty list.
                if (!args.counterTools)
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"),
                            QStringLiteral("lucky wheel without the counter"));
                const ui::CounterTools tools = *args.counterTools;
                // The reference to the local `tools` holds because gamePage() calls the lambda
                // before it returns.
                return gamePage(runtime, args.user, sounds, finance, clock, random,
                        [&tools](ui::GameServices services) -> QWidget * {
                            return new ui::LuckyWheelScreen(std::move(services),
                                    tools.members ? tools.members() : QList<core::Member>{},
                                    tools.rewards ? tools.rewards() : QList<core::Reward>{},
                                    tools.memberChanged);
                        });
            });
    pages.add(ui::pages::slotGame,
            [sounds, &runtime, &finance, &clock, &random](const ui::ShopArgs &args) -> QWidget * {
                // The order of the tests matters: first the optional, then the function in it,
                // then that function's result, since each test relies on the one before. One
                // member is enough to pass, and the first in the list becomes the player: a list
                // of A and B plays for A.
                if (!args.counterTools || !args.counterTools->members
                        || args.counterTools->members().isEmpty())
                    throw base::Error(QStringLiteral("ບໍ່ມີສະມາຊິກ"),
                            QStringLiteral("slot machine without a player"));
                const ui::CounterTools tools = *args.counterTools;
                return gamePage(runtime, args.user, sounds, finance, clock, random,
                        [&tools](ui::GameServices services) -> QWidget * {
                            return new ui::SlotMachineScreen(std::move(services),
                                    tools.members().front(), tools.memberChanged);
                        });
            });
    pages.add(ui::pages::rewardManagement, [&staff, &clock](const ui::ShopArgs &args) -> QWidget * {
        // Permission is tested at each opening through the `staff` reference; without it no screen
        // is built.
        if (!staff.perms.can(QStringLiteral("member.manage")))
            throw base::Error(QStringLiteral("ບໍ່ມີສິດຈັດການລາງວັນ"), QStringLiteral("prizes without member.manage"));
        // Missing tools are no error here: the screen gets an empty prize list and an empty
        // `saveRewards`.
        const ui::CounterTools tools = args.counterTools.value_or(ui::CounterTools{});
        return new ui::RewardManagementScreen(tools.rewards ? tools.rewards() : QList<core::Reward>{},
                tools.saveRewards, clock);
    });
}

} // namespace app
