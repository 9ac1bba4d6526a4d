#pragma once

// A root window over a fresh SQLite store of shop "s1", with device preferences in memory, for
// pages that read and write the shop's documents. The repositories record in the fixture's
// change log, off until a test configures it.

#include "base/prefs.h"
#include "base/random.h"
#include "data/audit/audit_log.h"
#include "data/store/pos_repository.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTemporaryDir>

#include <memory>

namespace uitest {

class StorePageTest : public RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        data::PosRepository::Services services{&clock, &random};
        services.audit = &audit;
        device = testsupport::run(data::PosRepository::open(services, dir.filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("s1"));
    }
    void TearDown() override
    {
        RootTest::TearDown();
        device.reset();
    }
    void settle()
    {
        testsupport::spin();
        flushDeletes();
    }
    void click(const char *name)
    {
        auto *button = find<QAbstractButton>(name);
        ASSERT_TRUE(button) << name;
        button->click();
        settle();
    }

    QTemporaryDir dir;
    base::SeededRandom random{7};
    base::MemoryPrefs prefs;
    data::AuditLog audit{{&clock, nullptr, nullptr, &random, nullptr, &staff.cashier}};
    std::unique_ptr<data::PosRepository> device;
    data::PosRepository *shop = nullptr;
};

} // namespace uitest
