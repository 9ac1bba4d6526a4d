#pragma once

// The page that corrects a storefront order's shipping data: recipient, phone, province,
// district with suggestions, address, courier chips with their logos, branch and note, the
// order's edit history, and the save. It opens over the order sheet and closes with the
// server's updated order, or with nothing when the user leaves. Keys: "edit-<field>",
// "edit-province", "edit-district-<name>", "edit-courier-<code>", "edit-error", "edit-save",
// "edit-back".

#include "base/json.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/page_registry.h"

#include <optional>

class QPushButton;
class QLabel;
class QComboBox;

namespace data {
class StorefrontApi;
}

namespace ui {

class OnlineOrderEditModel;

struct OnlineOrderEditArgs
{
    base::Json order;
    data::StorefrontApi *api = nullptr;
    std::optional<base::Json> storefront; // `config/storefront`, none when the shop has none
};
struct OnlineOrderEditResult
{
    std::optional<base::Json> order; // the server's order after a save
};

class OnlineOrderEditScreen : public ModalDialog
{
    Q_OBJECT
public:
    OnlineOrderEditScreen(const OnlineOrderEditArgs &args, PageDone<OnlineOrderEditResult> done);
    ~OnlineOrderEditScreen() override;

    OnlineOrderEditModel &model() { return *_model; }
    void save();

private:
    void refresh();
    void rebuildChips();
    void finish(std::optional<base::Json> order);

    OnlineOrderEditModel *_model;
    PageDone<OnlineOrderEditResult> _done;
    bool _reported = false;
    QWidget *_districtChips;
    QWidget *_courierChips;
    QComboBox *_province;
    QLabel *_error;
    QPushButton *_save;
};

} // namespace ui
