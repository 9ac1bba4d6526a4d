#include "ui/shopconfig/location_source.h"

#include "support/system_services.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The device's service comes from the position module beside the program, which grants what
// Qt 6.4 cannot ask; without the module the service reads as off and refused.
TEST(PlatformLocation, ComesFromTheModuleBesideTheProgram)
{
    const std::unique_ptr<ui::LocationSource> location = ui::LocationSource::platform(testsupport::programModules());
    EXPECT_EQ(location->permission(), ui::LocationSource::Permission::Granted);
    EXPECT_EQ(location->requestPermission(), ui::LocationSource::Permission::Granted);

    QTemporaryDir empty;
    const std::unique_ptr<ui::LocationSource> none = ui::LocationSource::platform(base::Modules(empty.path()));
    EXPECT_FALSE(none->servicesOn());
    EXPECT_EQ(none->permission(), ui::LocationSource::Permission::Denied);
}

} // namespace
