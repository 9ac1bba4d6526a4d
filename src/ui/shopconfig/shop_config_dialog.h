#pragma once

// The shop configuration page: the settings every device of the shop shares, loaded from
// the device's preference copy and then the shop's document, with a notice while anything
// differs from what was loaded. A search over the five sections (shop, money, sales, online,
// special modes) opens what it shows. Leaving with unsaved changes (the back arrow, Escape or
// "ຍົກເລີກ") asks first: the navigator asks the page. Saving writes the preferences, then the
// document with any repricing or baht conversion of the catalogue in one transaction; a failed
// write shows the error and keeps the page and its edits. The settings' rules live in
// core::ShopConfigForm and core::ShopConfigView. Event-loop thread.

#include "core/shopconfig/shop_config_form.h"
#include "core/shopconfig/shop_config_sections.h"
#include "data/shop/shop_config_book.h"
#include "ui/kit/pages/navigator.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace base {
class Clock;
class Prefs;
}

namespace core {
class ShopFinance;
class UrlOpener;
}

namespace data {
class ImagePicker;
class NetImageCache;
class PosRepository;
}

namespace ui {

class LocationSource;
class ModalDialog;
class TableZonesEditor;

// What the page reaches outside the program; none given: no position source, links not opened.
struct ShopConfigTools
{
    LocationSource *location = nullptr;
    core::UrlOpener *urls = nullptr;
    // A picture chooser for the logo and the payment QR picture, made per pick.
    std::function<std::unique_ptr<data::ImagePicker>(QWidget *page)> pickers;
    ShopArgs args; // handed on to the tax screen
    // The program's web pictures: a logo held as a web address is loaded through it; none, such
    // a logo is left out of the job ticket's preview.
    data::NetImageCache *images = nullptr;
};

class ShopConfigDialog : public QWidget, public LeaveGuard
{
    Q_OBJECT
public:
    // `repo` is the shop's store, null without a shop (then only the preferences are used).
    ShopConfigDialog(base::Prefs &prefs, data::PosRepository *repo, const base::Clock &clock,
            core::ShopFinance &finance, ShopConfigTools tools = {}, QWidget *parent = nullptr);

    const core::ShopConfigForm &form() const { return _form; }
    bool isDirty() const { return _baseline.isDirty(_form); }
    // A back step: asks before leaving with unsaved changes; leaves at once otherwise.
    void requestLeave();
    bool mayLeave() override;
    void save();

    // The base currency switch: nothing for the current one; kip to baht with products asks
    // for the conversion; otherwise the plain question.
    void pickBaseCurrency(const QString &code);
    // The later conversion of a baht shop's catalogue.
    void fixBahtPrices();
    // Opens the station editor for `index`, or for a new station with none.
    void editStation(std::optional<int> index);
    // Asks, then adds the car-wash categories and ten sample services at once.
    void seedCarWash();
    // Fills the position field from the device; one request at a time.
    void useCurrentLocation();
    // Opens the web map at the position field's pair, or offers the device position.
    void openShopOnMap();
    bool isLocating() const { return _locating; }
    // The sample job ticket in the chosen style, in a dialog of its own.
    void previewHoldA5();

Q_SIGNALS:
    void saved();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Section
    {
        QWidget *frame = nullptr;
        QLabel *summary = nullptr;
        QLabel *arrow = nullptr;
        QWidget *body = nullptr;
        QVBoxLayout *layout = nullptr;
    };

    void load();
    void showForm();
    void readFields();
    void refresh();
    void askToLeave();
    void leave();
    void buildShop(QVBoxLayout *body);
    void buildMoney(QVBoxLayout *body);
    void buildSales(QVBoxLayout *body);
    void buildOnline(QVBoxLayout *body);
    void buildModes(QVBoxLayout *body);
    void rebuildStations();
    // The conversion dialog; `done` hears the owner's choice and rate.
    ModalDialog *bahtConvertDialog(const QList<base::Json> &products, const QString &confirmLabel,
            std::function<void(core::BahtConversion)> done);
    double thbRateNow() const;
    // Picks the logo (`qr` false: 300 wide, quality 82) or the payment QR picture (500, 88).
    QCoro::Task<> pickPicture(bool qr);
    QCoro::Task<> showHoldA5Preview();
    QCoro::Task<> scanBankQr();
    void showPictures();
    void setBaseCurrency(const QString &code, std::optional<core::BahtConversion> pending);

    base::Prefs &_prefs;
    data::PosRepository *_repo;
    std::optional<data::ShopConfigBook> _book;
    const base::Clock &_clock;
    core::ShopFinance &_finance; // the shop's money settings the tax line shows
    ShopConfigTools _tools;
    core::ShopConfigForm _form;
    core::ShopConfigBaseline _baseline;
    core::ShopConfigView _view;
    bool _showing = false;
    bool _saving = false;
    bool _zonesAsked = false;
    bool _locating = false;

    QHash<QString, Section> _sections;
    QLineEdit *_search;
    QLabel *_noMatch;
    QPushButton *_logoBox;
    QPushButton *_qrBox;
    QLineEdit *_name;
    QLineEdit *_address;
    QLineEdit *_phone;
    QLineEdit *_emv;
    QLabel *_emvStatus;
    QPlainTextEdit *_holdTerms;
    QLineEdit *_washers;
    QLineEdit *_commission;
    QLabel *_commissionLabel;
    QLineEdit *_location;
    QLineEdit *_radius;
    std::array<QLineEdit *, 3> _rates;
    QWidget *_rateRows;
    QLabel *_ccyNote;
    QHash<QString, QPushButton *> _ccyChips;
    QLabel *_taxLine;
    QPushButton *_fixBaht;
    QLabel *_bahtPending;
    QCheckBox *_multiCurrency;
    QCheckBox *_agriMode;
    QCheckBox *_tableOrders;
    QCheckBox *_holdBills;
    QWidget *_holdBlock;
    QHash<QString, QPushButton *> _holdKindChips;
    QLabel *_holdJobs;
    QHash<QString, QPushButton *> _a5Chips;
    QCheckBox *_negativeStock;
    QWidget *_zonesBlock;
    TableZonesEditor *_zones;
    QPushButton *_zonesAsk;
    QVBoxLayout *_stationList;
    QCheckBox *_webOrders;
    QLabel *_webOrdersNote;
    QCheckBox *_cod;
    QHash<QString, QPushButton *> _menuChips;
    QCheckBox *_carWash;
    QWidget *_carWashBlock;
    QCheckBox *_geofence;
    QWidget *_geoBlock;
    QPushButton *_geoUse;
    QLabel *_unsaved;
    QPushButton *_save;
};

} // namespace ui
