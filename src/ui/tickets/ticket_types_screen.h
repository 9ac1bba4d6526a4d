#pragma once

// The ticket types page of a venue, for its admins: the event or venue name printed on every
// ticket, the ready-made types while there is none, one card per type, and the type sheet
// that adds, changes or deletes one. Every change stores the whole list at once.
// Keys: ticket-event, ticket-preset-entry, ticket-preset-parking, ticket-type-row-<id>,
// ticket-type-add; in the sheet ticket-type-sheet, ticket-kind-entry, ticket-kind-parking,
// ticket-type-name, ticket-timed, ticket-type-price, ticket-rate-hour, ticket-rate-first,
// ticket-rate-cap, ticket-block-<minutes>, ticket-grace-<minutes>, ticket-rate-example,
// ticket-icon-<key>, ticket-color-<index>, ticket-active, ticket-type-error,
// ticket-type-delete, ticket-type-save. Event-loop thread.

#include "data/tickets/ticket_book.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/tickets/ticket_type_form.h"

#include <QWidget>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace base {
class Clock;
}

namespace ui {

namespace kit {
class IconBadge;
}

class TicketTypeSheet : public ModalDialog
{
    Q_OBJECT
public:
    // (the type, false) on save; (none, true) on delete.
    using Result = std::pair<std::optional<core::TicketType>, bool>;

    // Prices are in `currency`, the shop's base currency.
    TicketTypeSheet(const std::optional<core::TicketType> &type, const base::Clock &clock,
            QString currency);

    const TicketTypeForm &form() const { return _form; }
    const std::optional<Result> &result() const { return _result; }

private:
    QLineEdit *moneyField(const QString &key, QString TicketTypeForm::*field, const QString &label,
            const QString &hint, QVBoxLayout *into);
    void refresh();
    void save();

    const base::Clock &_clock;
    QString _currency;
    TicketTypeForm _form;
    std::optional<Result> _result;
    kit::IconBadge *_badge;
    QLineEdit *_name;
    std::map<core::TicketKind, QPushButton *> _kinds;
    QWidget *_timedBox;
    QCheckBox *_timed;
    QLabel *_timedNote;
    QWidget *_priceBox;
    QLabel *_priceLabel;
    QWidget *_rateBox;
    std::map<qint64, QPushButton *> _blocks;
    std::map<qint64, QPushButton *> _graces;
    QWidget *_example;
    std::vector<std::pair<QLabel *, QLabel *>> _exampleRows;
    std::map<QString, QPushButton *> _icons;
    std::vector<QPushButton *> _colors;
    QLabel *_error;
};

class TicketTypesScreen : public QWidget
{
    Q_OBJECT
public:
    // Prices are in `currency`, the shop's base currency.
    TicketTypesScreen(data::PosRepository &repo, const base::Clock &clock, base::Random &random,
            QString currency, QWidget *parent = nullptr);

    const std::vector<core::TicketType> &types() const { return _types; }
    // Opens the sheet of `type` (none: a new one); its result is applied as it closes.
    TicketTypeSheet *edit(const std::optional<core::TicketType> &type);
    // Shows and stores the whole list.
    void save(std::vector<core::TicketType> types);

private:
    void redraw();

    data::PosRepository &_repo;
    const base::Clock &_clock;
    QString _currency;
    data::TicketBook _book;
    std::vector<core::TicketType> _types;
    QLineEdit *_event;
    QWidget *_presets;
    QVBoxLayout *_rows;
};

} // namespace ui
