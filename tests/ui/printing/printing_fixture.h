#pragma once

// A root window whose printing screens print over memory preferences, a stand-in for the
// system's printing and the fixture's relay.

#include "base/prefs.h"
#include "core/print/fake_printing.h"
#include "ui/print_set.h"
#include "ui/printing/printing_services.h"
#include "ui/ui_fixture.h"

#include <QAbstractButton>

namespace uitest {

class PrintingTest : public RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        printingServices = uitest::onThisComputer({.prefs = &prefs, .printing = &printing, .urls = &urls, .clock = &clock, .relay = &printRelay});
    }

    QAbstractButton *button(const char *name) const { return find<QAbstractButton>(name); }
    bool shown(const char *name) const
    {
        QWidget *w = find(name);
        return w && w->isVisible();
    }
    // Queued work runs and closed dialogs go, so finding by name sees only what is shown.
    void settle()
    {
        testsupport::spin();
        flushDeletes();
    }
    void click(const char *name)
    {
        QAbstractButton *b = button(name);
        ASSERT_TRUE(b) << name;
        b->click();
        settle();
    }

    base::MemoryPrefs prefs;
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
};

} // namespace uitest
