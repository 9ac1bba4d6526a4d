#pragma once

// The objects the program's pages share beside their services, owned by a test as the
// composition root owns them: a network picture cache with the shop pictures' loader over it,
// the vendor console's and the staff logins' network access, and no position source.

#include "app/app_pages.h"
#include "data/images/image_loader.h"
#include "data/images/net_image_cache.h"

#include <QNetworkAccessManager>

namespace testsupport {

struct OwnPageTools
{
    data::NetImageCache netImages;
    data::ImageLoader shopImages{&netImages};
    QNetworkAccessManager consoleNetwork;
    QNetworkAccessManager staffNetwork;
    app::PageTools tools{netImages, shopImages, consoleNetwork, staffNetwork, nullptr};
};

} // namespace testsupport
