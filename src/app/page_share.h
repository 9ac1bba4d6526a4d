#pragma once

// The desktop save and share of one page: a hidden child of the page, so its dialogs open over
// the page's window and it lives as long as the page. Made before the page (whose constructor
// takes the share), then given to it with setParent.

#include "data/images/file_share.h"
#include "ui/images/desktop_share_ui.h"

#include <QDir>
#include <QWidget>

namespace app {

class PageShare : public QWidget
{
public:
    explicit PageShare(const QString &tempDir = QDir::tempPath())
        : shareUi(this)
        , share(&shareUi, tempDir)
    {
        hide();
    }

    ui::DesktopShareUi shareUi;
    data::FileShare share;
};

} // namespace app
