#pragma once

// The kitchen's ingredients: the shop's ingredients followed live from the store with their
// stock, low-stock warning and how many menus use them; adding and editing one, and from its
// card the receipt, count and waste forms (each one call into data::IngredientBook); the usage
// report from the bar. A first-run introduction shows once per device. Event-loop thread.

#include "core/catalogue/product.h"

#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace base {
class Clock;
class Prefs;
}

namespace core {
class ShopFinance;
}

namespace data {
class IngredientBook;
class PosRepository;
}

namespace ui {

class IngredientDialog;

class IngredientScreen : public QWidget
{
    Q_OBJECT
public:
    struct Services
    {
        data::PosRepository &repo;
        base::Prefs &prefs; // the introduction's "seen" mark
        base::Clock &clock; // the report's dates and the introduction's delay
        const core::ShopFinance &finance; // the shop's base currency
    };
    static constexpr int kIntroDelayMs = 300;

    // `actingName` is written into every stock movement.
    IngredientScreen(Services services, QString actingName, QWidget *parent = nullptr);
    ~IngredientScreen() override;

    // The forms, opened over this screen (returned for tests; null when none could open).
    IngredientDialog *openEdit(std::optional<core::Product> edited = std::nullopt);
    IngredientDialog *openReceive(const core::Product &ingredient);
    IngredientDialog *openCount(const core::Product &ingredient);
    IngredientDialog *openWaste(const core::Product &ingredient);
    void openReport();

private:
    void rebuild();
    QWidget *makeCard(const core::Product &ingredient, int uses, bool low, QWidget *parent);
    void maybeIntro();

    Services _s;
    std::unique_ptr<data::IngredientBook> _book;
    QVBoxLayout *_bodyLayout;
    QWidget *_body = nullptr;
};

} // namespace ui
