#include "ui/shopconfig/location_source.h"

#include <gtest/gtest.h>

namespace {

// The device's service comes from the position module beside the program, which grants what
// Qt 6.4 cannot ask; without the module the service would read as refused.
TEST(PlatformLocation, ComesFromTheModuleBesideTheProgram)
{
    const std::unique_ptr<ui::LocationSource> location = ui::LocationSource::platform();
    EXPECT_EQ(location->permission(), ui::LocationSource::Permission::Granted);
    EXPECT_EQ(location->requestPermission(), ui::LocationSource::Permission::Granted);
}

} // namespace
