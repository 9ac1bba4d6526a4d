/*
 * Shows the shop's zones in an editor and stores them on request. The zones, the unit word and the
 * table numbers are read from the store's preferences when the page is made; save() sends the
 * editor's zones together with the other two, unchanged. Saving is a coroutine, so the page stays
 * responsive and may even be closed before it ends.
 */
#include "ui/settings/zone_settings_page.h"

#include "core/tables/table_prefs.h"
#include "base/async.h"
#include "base/error.h"
#include "base/prefs.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/tables/table_zones_editor.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

// `store` is copied, not moved, because its preferences are still read below.
ZoneSettingsPage::ZoneSettingsPage(
        QString shopId, data::ZoneSettingsStore store, QString currency, const base::Clock &clock,
        QWidget *parent)
    : QWidget(parent)
    , _shopId(std::move(shopId))
    , _store(store)
    , _unitLabel(core::tablePrefs::unitLabel.read(store.prefs()))
    , _tableNumbers(core::tablePrefs::tableNumbers.read(store.prefs()))
{
    setObjectName(u"zoneSettingsPage"_s);
    kit::setRole(this, u"tintPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const PageBar bar = makePageBar(this, u"zoneSettingsBack"_s, u"ໂຊນ & ໂຕະ/ຫ້ອງ"_s);
    auto *save = kit::makeButton(kit::ButtonKind::Primary, u"ບັນທຶກ"_s, bar.bar);
    save->setObjectName(u"zoneSettingsSave"_s);
    bar.row->addWidget(save);
    layout->addWidget(bar.bar);

    _editor = new TableZonesEditor(
            core::readTablePlan(store.prefs()).zones, std::move(currency), clock, this);
    layout->addWidget(_editor, 1);
    // The editor keeps no list of its own: it shows the one handed back.
    connect(_editor, &TableZonesEditor::zonesChanged, this,
            [this](const QList<core::TableZone> &zones) { _editor->setZones(zones); });
    // A click handler cannot await, so the task is handed to spawn() to run on its own.
    connect(save, &QPushButton::clicked, this,
            [this] { base::spawn(this->save(), u"zone settings: save"_s); });
}

ZoneSettingsPage::~ZoneSettingsPage() = default;

QCoro::Task<> ZoneSettingsPage::save()
{
    // The page can be destroyed while the save is awaited, so members and dialogs are used after
    // it only if this pointer still holds.
    QPointer<ZoneSettingsPage> self(this);
    try {
        auto saving = _store.save(_shopId, _editor->zones(), _unitLabel, _tableNumbers);
        co_await std::move(saving);
    } catch (const std::exception &e) {
        if (self)
            showErrorDialog(self, u"ເກີດຂໍ້ຜິດພາດ"_s, e);
        co_return;
    }
    if (!self)
        co_return;
    showMessageBar(self, u"✅ ບັນທຶກໂຊນແລ້ວ"_s, MessageKind::Success);
    // Emitted only after a successful save.
    Q_EMIT saved();
}

} // namespace ui

#include "moc_zone_settings_page.cpp"
