// The configuration page's actions that open dialogs of their own: the base currency switch
// with its conversion preview, the later conversion of a baht shop's catalogue, and the
// kitchen station editor.

#include "ui/shopconfig/shop_config_dialog.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/common/num_input.h"
#include "core/money/currency_prefs.h"
#include "core/money/thousands_formatter.h"
#include "core/print/transport/system_printing.h"
#include "core/shop/shop_location.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/dialogs/styled_dialog.h"
#include "ui/shopconfig/location_source.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Rounds to a whole number before grouping, so a stored rate of 699.6 appears in the rate field as
// 700.
QString grouped(double v)
{
    return core::groupThousands(QString::number(qRound64(v)));
}

} // namespace

// Reads the baht rate as it stands in the field, saved or not. Blank or unreadable text, zero and
// negative numbers all come back as 0, so callers need one test, rate > 0, to know whether there
// is a usable rate.
double ShopConfigDialog::thbRateNow() const
{
    const double rate = core::tryParseDouble(core::stripThousands(_rates[0]->text().trimmed())).value_or(0);
    return rate > 0 ? rate : 0;
}

// Changes the form held by the dialog and writes nothing to the book. A pending conversion is kept
// only for a currency other than LAK: going back to kip drops it, and so does passing nullopt.
// Multi-currency is switched off when leaving LAK and is not switched on again on return.
void ShopConfigDialog::setBaseCurrency(const QString &code, std::optional<core::BahtConversion> pending)
{
    // Comes first so that the values assigned below are the ones that remain in the form.
    readFields();
    _form.baseCurrency = code;
    if (code != u"LAK")
        _form.multiCurrency = false;
    _form.pendingBaht = code == u"LAK" ? std::nullopt : pending;
    // setChecked emits toggled when the state flips; the flag marks that change as the dialog's
    // own.
    _showing = true;
    _multiCurrency->setChecked(_form.multiCurrency);
    _showing = false;
    refresh();
}

// Takes one of three routes. The current currency again just refreshes the view. Going from kip to
// baht with products in the book opens the conversion preview. Any other change asks a plain
// question and leaves the numbers alone, so a price of 100 is then read as 100 in the new
// currency. In the last two the form changes only after the user agrees.
void ShopConfigDialog::pickBaseCurrency(const QString &code)
{
    if (code == _form.baseCurrency) {
        refresh(); // the chip shows the current one again
        return;
    }
    QPointer<ShopConfigDialog> self(this);
    if (code == u"THB" && _form.baseCurrency == u"LAK" && _book) {
        QList<base::Json> products;
        try {
            products = _book->productDocs();
        } catch (const std::exception &e) {
            // A failed read is logged and leaves the list empty, so the user still gets the plain
            // question below instead of the preview.
            base::logLine(QStringLiteral("shop configuration: products not read: ") + errorText(e));
        }
        if (!products.isEmpty()) {
            // The chosen conversion is only stored in the form as pending; fixBahtPrices, by
            // contrast, converts the book as soon as the user confirms.
            bahtConvertDialog(products, QStringLiteral("ປ່ຽນເປັນບາດ"), [self](core::BahtConversion result) {
                if (self)
                    self->setBaseCurrency(QStringLiteral("THB"), result);
            });
            // Nothing has been decided yet, so the view goes back to the currency still in the
            // form while the preview is open.
            refresh();
            return;
        }
    }
    const QString word = code == u"THB" ? QStringLiteral("ບາດ") : QStringLiteral("ກີບ");
    const QString other = code == u"THB" ? QStringLiteral("ກີບ") : QStringLiteral("ບາດ");
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ປ່ຽນເປັນ") + word;
    options.closeLabel = QStringLiteral("ຍົກເລີກ");
    const QString text = QStringLiteral("ແອັບບໍ່ແປງຕົວເລກໃຫ້ — ລາຄາ 100 ຈະອ່ານເປັນ 100 ") + word
            + QStringLiteral(" ທັນທີ ລວມທັງບິນ ແລະ ລາຍງານເກົ່າ.\n\nເໝາະກັບຮ້ານໃໝ່ ຫຼື ຮ້ານທີ່ໃສ່ລາຄາເປັນ") + word
            + QStringLiteral("ມາແຕ່ຕົ້ນ. ຖ້າມີລາຄາເປັນ") + other
            + QStringLiteral("ຢູ່ແລ້ວ ຕ້ອງແກ້ລາຄາສິນຄ້າເອງ.\n\nກົດ ບັນທຶກ ຢູ່ລຸ່ມສຸດ ຈຶ່ງມີຜົນກັບທຸກເຄື່ອງ.");
    ActionDialog *question = showActionDialog(this, QStringLiteral("currency_exchange"), text,
            QStringLiteral("ປ່ຽນເປັນຂາຍເປັນ") + word + u'?', options);
    refresh();
    if (!question)
        return;
    question->setObjectName(QStringLiteral("ccy-question"));
    connect(question, &ModalDialog::finished, this, [self, code](bool yes) {
        // No conversion goes along, which also clears one left pending by an earlier choice.
        if (self && yes)
            self->setBaseCurrency(code, std::nullopt);
    });
}

// Opens a preview of the catalogue's conversion to baht and returns at once, before the user has
// answered. The caller's callback gets the tick and the rate on confirm and is not called on
// cancel. Nothing is converted here; what happens with the result is up to the caller, which is
// why the confirm label is a parameter.
ModalDialog *ShopConfigDialog::bahtConvertDialog(const QList<base::Json> &products, const QString &confirmLabel,
        std::function<void(core::BahtConversion)> done)
{
    // A rate typed on the configuration page takes precedence over the stored one, even before it
    // is saved.
    double startRate = thbRateNow();
    if (!(startRate > 0))
        startRate = core::currencyPrefs::rateThb.read(_prefs);
    // A trial plan with conversion switched on supplies the first state of the tick box; the user
    // can still change it.
    const bool startTick = core::BahtConvertPlan::of(products, true, startRate).looksKip;

    auto *content = new QWidget;
    content->setMinimumWidth(420);
    auto *col = new QVBoxLayout(content);
    QLabel *bahtLine = kit::makeNote(QString(), content, QStringLiteral("strong"));
    bahtLine->setObjectName(QStringLiteral("baht-convert-own"));
    col->addWidget(bahtLine);
    auto *tick = new QCheckBox(content);
    tick->setObjectName(QStringLiteral("baht-convert-kip"));
    tick->setChecked(startTick);
    col->addWidget(tick);
    col->addWidget(kit::makeNote(QStringLiteral("ບໍ່ຕິກ ຖ້າພິມລາຄາເປັນຕົວເລກບາດມາແຕ່ຕົ້ນ (ເຊັ່ນ 50 ໝາຍເຖິງ 50 ບາດ)"), content,
            QStringLiteral("muted")));
    QLabel *rateLabel = kit::makeNote(QStringLiteral("ເລດ: 1 ບາດ = ? ກີບ"), content, QStringLiteral("muted"));
    col->addWidget(rateLabel);
    auto *rate = new QLineEdit(content);
    rate->setObjectName(QStringLiteral("baht-convert-rate"));
    rate->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, rate));
    // Without a usable rate the field starts blank rather than showing 0.
    rate->setText(startRate > 0 ? grouped(startRate) : QString());
    col->addWidget(rate);
    QLabel *samples = kit::makeNote(QString(), content, QStringLiteral("body"));
    samples->setObjectName(QStringLiteral("baht-convert-samples"));
    col->addWidget(samples);
    col->addWidget(kit::makeNote(
            QStringLiteral("⚠️ ບິນ ລາຍງານ ແລະ ໜີ້ ເກົ່າ ບໍ່ແປງ — ຕົວເລກກ່ອນມື້ນີ້ຍັງເປັນກີບ. ແນະນຳໃຫ້ປິດກະກ່ອນປ່ຽນ."), content,
            QStringLiteral("muted")));

    auto *confirm = kit::makeButton(kit::ButtonKind::Primary, confirmLabel, nullptr);
    confirm->setObjectName(QStringLiteral("baht-convert-confirm"));
    auto *cancel = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ຍົກເລີກ"), nullptr);
    cancel->setObjectName(QStringLiteral("baht-convert-cancel"));
    StyledDialog *dialog = styledDialog(content, QStringLiteral("currency_exchange"), confirm,
            QStringLiteral("ປ່ຽນເປັນຂາຍເປັນບາດ"), cancel);
    dialog->setObjectName(QStringLiteral("baht-convert"));

    // Blank or unreadable text gives 0. The same reader serves the preview and the confirm button,
    // so the rate handed on is the one last previewed.
    const auto readRate = [rate] {
        return core::tryParseDouble(core::stripThousands(rate->text().trimmed())).value_or(0);
    };
    // Recomputes the whole plan and brings the rows, the samples and the confirm button in line
    // with it. It runs after this function has returned, so it captures by copy; the product list
    // is implicitly shared and its copy is cheap.
    const auto rebuild = [=] {
        const double r = readRate();
        const core::BahtConvertPlan plan = core::BahtConvertPlan::of(products, tick->isChecked(), r);
        bahtLine->setVisible(plan.bahtPriced > 0);
        bahtLine->setText(QStringLiteral("✅ ສິນຄ້າທີ່ຕັ້ງເປັນບາດ ") + QString::number(plan.bahtPriced)
                + QStringLiteral(" ລາຍການ → ໃຊ້ລາຄາບາດເດີມໃຫ້ເອງ"));
        tick->setVisible(plan.kipPriced > 0);
        tick->setText(QStringLiteral("ແປງສິນຄ້າລາຄາກີບ ") + QString::number(plan.kipPriced) + QStringLiteral(" ລາຍການ ÷ ເລດ"));
        // The rate matters only when there are kip prices and they are to be divided, so its label
        // and field are shown under exactly that condition.
        rateLabel->setVisible(plan.kipPriced > 0 && tick->isChecked());
        rate->setVisible(plan.kipPriced > 0 && tick->isChecked());
        QStringList lines;
        if (!plan.samples.isEmpty())
            lines << QStringLiteral("ຕົວຢ່າງ (ເກົ່າ → ໃໝ່):");
        for (const core::BahtConvertPlan::Sample &s : plan.samples)
            lines << QStringLiteral("• ") + s.name + QStringLiteral(": ") + s.oldPrice.format() + QStringLiteral(" → ")
                            + s.newPrice.format() + QStringLiteral(" ບາດ");
        samples->setText(lines.join(u'\n'));
        samples->setVisible(!lines.isEmpty());
        // A ticked box needs a rate above 0: blank text reads as 0 and disables the button, 700
        // enables it. With the box unticked no rate is needed. The negated form also rejects a
        // value that is not a number.
        confirm->setEnabled(!(tick->isChecked() && !(r > 0)));
        // Rows have appeared or gone and the sample text may have changed length, so the dialog
        // must be measured again.
        dialog->relayout();
    };
    connect(tick, &QCheckBox::toggled, dialog, rebuild);
    connect(rate, &QLineEdit::textChanged, dialog, rebuild);
    // The first tick and rate were set before the signals were connected, so this call fills in
    // the texts and the button state.
    rebuild();
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    connect(confirm, &QPushButton::clicked, dialog, [dialog, tick, readRate, done] {
        // The fields are read before the dialog closes, and the result is a local value that no
        // longer depends on them. dialog->done closes the dialog, while the plain done is the
        // caller's callback.
        const core::BahtConversion result{tick->isChecked(), readRate()};
        dialog->done(true);
        done(result);
    });
    dialog->open(this);
    return dialog;
}

// Converts the prices of products already in the book, straight after the confirmation and without
// waiting for the page to be saved. If the products cannot be read it reports the error and stops,
// since there is no other route to offer here.
void ShopConfigDialog::fixBahtPrices()
{
    if (!_book)
        return;
    QList<base::Json> products;
    try {
        products = _book->productDocs();
    } catch (const std::exception &e) {
        showErrorDialog(this, QStringLiteral("ແປງລາຄາບໍ່ໄດ້"), e);
        return;
    }
    QPointer<ShopConfigDialog> self(this);
    bahtConvertDialog(products, QStringLiteral("ແປງລາຄາ"), [self](core::BahtConversion result) {
        if (!self)
            return;
        try {
            // The returned count goes into the success message; an exception leads to the error
            // dialog instead.
            const int count = self->_book->convertToBaht(result);
            showMessageBar(self, QStringLiteral("✅ ແປງລາຄາເປັນບາດແລ້ວ ") + QString::number(count) + QStringLiteral(" ລາຍການ"),
                    MessageKind::Success);
        } catch (const std::exception &e) {
            showErrorDialog(self, QStringLiteral("ແປງລາຄາບໍ່ໄດ້"), e);
        }
    });
}

// Empties the list and builds one card per station from the form. Call it after each change to the
// form's stations, because the buttons on the cards remember positions in that list.
void ShopConfigDialog::rebuildStations()
{
    while (QLayoutItem *item = _stationList->takeAt(0)) {
        // This can run from a click on a card's own delete button, so the card must outlive that
        // click; deleteLater removes it once control is back in the event loop. The layout item
        // has no such tie, and takeAt has made it ours to delete.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // A layout not yet installed on a widget has no parent widget; the dialog then stands in.
    QWidget *parent = _stationList->parentWidget();
    if (!parent)
        parent = this;
    if (_form.stations.isEmpty()) {
        QLabel *none = kit::makeNote(QStringLiteral("— ຍັງບໍ່ມີສະຖານີ —"), parent, QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("stations-empty"));
        _stationList->addWidget(none);
        return;
    }
    for (int i = 0; i < _form.stations.size(); ++i) {
        const base::Json &station = _form.stations[i];
        auto *card = new QFrame(parent);
        card->setObjectName(QStringLiteral("station-") + QString::number(i));
        kit::setRole(card, QStringLiteral("card"));
        auto *row = new QHBoxLayout(card);
        auto *titles = new QVBoxLayout;
        // A missing name, or one that is not a string, gives a blank title; get must not be called
        // on another type.
        const auto name = station.find("name");
        titles->addWidget(kit::makeNote(name != station.end() && name->is_string()
                                             ? QString::fromStdString(name->get<std::string>())
                                             : QString(),
                card, QStringLiteral("strong")));
        QLabel *cats = kit::makeNote(core::stations::categoriesLine(_form.categories, station), card, QStringLiteral("muted"));
        cats->setObjectName(QStringLiteral("station-cats-") + QString::number(i));
        titles->addWidget(cats);
        row->addLayout(titles, 1);
        auto *edit = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ແກ້ໄຂ"), card);
        edit->setObjectName(QStringLiteral("station-edit-") + QString::number(i));
        auto *remove = kit::makeButton(kit::ButtonKind::Danger, QStringLiteral("ລົບ"), card);
        remove->setObjectName(QStringLiteral("station-delete-") + QString::number(i));
        row->addWidget(edit);
        row->addWidget(remove);
        // The index is copied when the card is built and stays right only until the list changes;
        // deleting here and saving in editStation both rebuild the cards for that reason.
        connect(edit, &QPushButton::clicked, this, [this, i] { editStation(i); });
        connect(remove, &QPushButton::clicked, this, [this, i] {
            // The bounds check turns an index beyond the end of the list into a plain rebuild.
            if (i < _form.stations.size())
                _form.stations.removeAt(i);
            rebuildStations();
            refresh();
        });
        _stationList->addWidget(card);
    }
}

// Edits the station at the index, or a new one when the index is absent or out of range. The work
// is done on a copy and a separate selection, so cancelling leaves the form as it was; saving
// changes the form but not the book.
void ShopConfigDialog::editStation(std::optional<int> index)
{
    std::optional<base::Json> existing;
    if (index && *index >= 0 && *index < _form.stations.size())
        existing = _form.stations[*index];
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->addWidget(kit::makeNote(QStringLiteral("ຊື່ສະຖານີ (ເຊ່ນ ຄຣັວທອດ, ບາຣ໌ນ້ຳ)"), content, QStringLiteral("muted")));
    auto *name = new QLineEdit(content);
    name->setObjectName(QStringLiteral("station-name"));
    if (existing) {
        const auto it = existing->find("name");
        if (it != existing->end() && it->is_string())
            name->setText(QString::fromStdString(it->get<std::string>()));
    }
    col->addWidget(name);
    col->addWidget(kit::makeNote(QStringLiteral("ຮັບຫມວດໃດແດ່:"), content, QStringLiteral("strong")));
    // The selection in ticking order; values no longer listed stay as they were.
    auto selection = std::make_shared<QStringList>(existing ? core::stations::categoriesOf(*existing) : QStringList());
    for (const core::CategoryDef &cat : _form.categories) {
        auto *box = new QCheckBox(buttonText(cat.label()), content);
        box->setObjectName(QStringLiteral("station-cat-") + cat.value());
        box->setChecked(selection->contains(cat.value()));
        const QString value = cat.value();
        // The handlers share one list through the pointer, which stays alive as long as any of
        // them does. With A selected, ticking C and then B gives A, C, B; unticking A and ticking
        // it again gives C, B, A.
        connect(box, &QCheckBox::toggled, content, [selection, value](bool on) {
            if (on) {
                if (!selection->contains(value))
                    selection->append(value);
            } else {
                selection->removeAll(value);
            }
        });
        col->addWidget(box);
    }
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), nullptr);
    save->setObjectName(QStringLiteral("station-save"));
    auto *cancel = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ຍົກເລີກ"), nullptr);
    cancel->setObjectName(QStringLiteral("station-cancel"));
    StyledDialog *dialog = styledDialog(content, QStringLiteral("soup_kitchen"), save,
            existing ? QStringLiteral("ແກ້ໄຂສະຖານີ") : QStringLiteral("ເພິ່ມສຖານີ"), cancel);
    dialog->setObjectName(QStringLiteral("station-dialog"));
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QPointer<ShopConfigDialog> self(this);
    connect(save, &QPushButton::clicked, dialog, [self, dialog, name, selection, existing] {
        if (!self)
            return;
        const std::optional<base::Json> station =
                core::stations::edited(existing, name->text(), *selection, self->_clock.nowMs());
        if (!station)
            return; // a blank name keeps the dialog open
        // The station is already a local value here, so closing the dialog first does not affect
        // it.
        dialog->done(true);
        core::stations::put(self->_form.stations, *station);
        self->rebuildStations();
        self->refresh();
    });
    dialog->open(this);
}

// Adds sample car wash services to the book, but only after the user agrees. The write happens at
// once rather than when the page is saved, and the message shows the number the book returned.
void ShopConfigDialog::seedCarWash()
{
    if (!_book)
        return;
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ເພິ່ມເລຢ");
    options.closeLabel = QStringLiteral("ຍົກເລີກ");
    ActionDialog *question = showActionDialog(this, QStringLiteral("playlist_add"),
            QStringLiteral("ຈະເພິ່ມຫມວດ (ລ້າງລົດ/ດູດຝຸ່ນ/ເຄລືອບ/ເສຣິມ) + 10 ບຣິກາຣຕັວອຢ່າງ (ຣາຄາແກ້ເອງພາຢຫລັງໄດ້) · ຂອງເດິມໄມ່ຫາຢ"),
            QStringLiteral("ເພິ່ມບຣິກາຣລ້າງຣຖຕັວອຢ່າງ?"), options);
    if (!question)
        return;
    question->setObjectName(QStringLiteral("carwash-seed-question"));
    QPointer<ShopConfigDialog> self(this);
    connect(question, &ModalDialog::finished, this, [self](bool yes) {
        if (!self || !yes)
            return;
        try {
            const int added = self->_book->seedCarWash();
            showMessageBar(self, QStringLiteral("✅ ເພິ່ມບຣິກາຣລ້າງຣຖຕັວອຢ່າງ ") + QString::number(added) + QStringLiteral(" ລາຍກາຣແລ້ວ"),
                    MessageKind::Success, 4000);
        } catch (const std::exception &e) {
            showErrorDialog(self, QStringLiteral("ເພິ່ມໄມ່ໄດ້"), e);
        }
    });
}

// Puts the device's position into the location field in three steps: the service must be on, the
// permission granted, and a position found. The first two failures each open a dialog that leads
// to the matching settings page. _locating blocks a second start meanwhile, so a path that ends
// the attempt has to go through finish, or the action would stay blocked.
void ShopConfigDialog::useCurrentLocation()
{
    if (_locating)
        return;
    _locating = true;
    refresh();
    QPointer<ShopConfigDialog> self(this);
    // Checks the pointer itself, because the position may arrive after the dialog has been
    // deleted.
    const auto finish = [self] {
        if (self) {
            self->_locating = false;
            self->refresh();
        }
    };
    LocationSource *source = _tools.location;
    // No source at all is treated like a service that is switched off, which is why the handler
    // below checks the source again before using it.
    if (!source || !source->servicesOn()) {
        ActionDialogOptions options;
        options.actionLabel = QStringLiteral("ເປີດ GPS");
        ActionDialog *off = showActionDialog(this, QStringLiteral("location_off"),
                QStringLiteral("ເປີດ \"ຕຳແໜ່ງ (Location)\" ໃນເຄື່ອງກ່ອນ ຈຶ່ງປັກຕຳແໜ່ງຮ້ານໄດ້"), QStringLiteral("GPS ປິດຢູ່"),
                options);
        if (off) {
            off->setObjectName(QStringLiteral("geo-off"));
            connect(off, &ModalDialog::finished, off, [source](bool yes) {
                if (yes && source)
                    source->openLocationSettings();
            });
        }
        // The attempt ends while the dialog is still open, so the user can turn the service on and
        // simply try again.
        finish();
        return;
    }
    LocationSource::Permission permission = source->permission();
    // Only a plain refusal is asked about again. DeniedForever skips the request and goes to the
    // dialog that offers the app's settings.
    if (permission == LocationSource::Permission::Denied)
        permission = source->requestPermission();
    if (permission != LocationSource::Permission::Granted) {
        ActionDialogOptions options;
        options.actionLabel = QStringLiteral("ເປີດຕັ້ງຄ່າແອັບ");
        ActionDialog *denied = showActionDialog(this, QStringLiteral("location_disabled"),
                QStringLiteral("ເຂົ້າຕັ້ງຄ່າເຄື່ອງ → ແອັບ Vexlo POS → ອະນຸຍາດ \"ຕຳແໜ່ງ\""),
                QStringLiteral("ແອັບຍັງບໍ່ໄດ້ຮັບອະນຸຍາດຕຳແໜ່ງ"), options);
        if (denied) {
            denied->setObjectName(QStringLiteral("geo-denied"));
            // The source cannot be null on this path, unlike above, since the services check has
            // already passed.
            connect(denied, &ModalDialog::finished, denied, [source](bool yes) {
                if (yes)
                    source->openAppSettings();
            });
        }
        finish();
        return;
    }
    // The answer may come later or within this very call, as when the position module could not be
    // loaded. Until it comes _locating stays set.
    source->currentPosition(this, [self, finish](std::optional<GeoFix> fix, const QString &error) {
        if (!self)
            return;
        if (fix) {
            const QString text = core::pinText(fix->lat, fix->lng);
            // Only the field's text changes here; on failure the field keeps what it had.
            self->_location->setText(text);
            showMessageBar(self, QStringLiteral("✅ ປັກຕຳແຫນ່ງຣ້ານແລ້ວ: ") + text, MessageKind::Success);
        } else {
            ActionDialogOptions options;
            options.detail = error;
            options.help = QStringLiteral("ລອງອອກໄປບ່ອນເປີດໂລ່ງ ຫຼື ໃກ້ປ່ອງຢ້ຽມ ແລ້ວກົດອີກຄັ້ງ");
            showActionDialog(self, QStringLiteral("error_outline"),
                    QStringLiteral("ລອງອອກໄປບ່ອນເປີດໂລ່ງ ຫຼື ໃກ້ປ່ອງຢ້ຽມ ແລ້ວກົດອີກຄັ້ງ"),
                    QStringLiteral("ດຶງຕຳແໜ່ງບໍ່ໄດ້"), options);
        }
        finish();
    });
}

// Opens the map at the coordinates found in the location field, including text not saved yet. When
// the text holds none, it offers to fetch the current position instead; that fills the field, and
// the map has to be asked for again.
void ShopConfigDialog::openShopOnMap()
{
    const std::optional<core::CoordinateText> pair = core::coordinatesIn(_location->text());
    if (!pair) {
        ActionDialogOptions options;
        options.actionLabel = QStringLiteral("ໃຊ້ຕຳແໜ່ງຕອນນີ້");
        ActionDialog *none = showActionDialog(this, QStringLiteral("location_searching"),
                QStringLiteral("ຢືນຢູ່ຮ້ານ ແລ້ວກົດປຸ່ມລຸ່ມນີ້ — ແອັບຈະປັກຕຳແໜ່ງໃຫ້ເອງ"), QStringLiteral("ຍັງບໍ່ມີພິກັດຮ້ານ"),
                options);
        if (none) {
            none->setObjectName(QStringLiteral("geo-none"));
            QPointer<ShopConfigDialog> self(this);
            connect(none, &ModalDialog::finished, this, [self](bool yes) {
                if (self && yes)
                    self->useCurrentLocation();
            });
        }
        return;
    }
    // The map's host is read from the preferences at each call, and without a URL opener nothing
    // happens.
    if (_tools.urls)
        _tools.urls->openUrl(core::mapSearchUrl(core::shopPrefs::mapHost.read(_prefs), *pair)); // a failure is ignored
}

} // namespace ui
