#pragma once

// The view of a network picture: the memory copy at once when there is one, a faint
// placeholder while it loads, the picture when it arrives, and the error view ("ໂຫຼດຮູບບໍ່ໄດ້")
// or the placeholder when it cannot be loaded. Logic lives in data::CachedNetImageModel.

#include "ui/images/image_pane.h"

namespace data {
class CachedNetImageModel;
class NetImageCache;
} // namespace data

namespace ui {

class CachedNetImage : public ImagePane
{
    Q_OBJECT
public:
    // `cache` is borrowed and must outlive the view. An empty `url` waits for setUrl, so the
    // caller can set the fit and error builder first.
    CachedNetImage(data::NetImageCache *cache, const QString &url, QWidget *parent = nullptr);

    void setUrl(const QString &url);
    QString url() const;
    data::CachedNetImageModel *model() const { return _model; }

private:
    void onModelChanged();

    data::CachedNetImageModel *_model;
};

} // namespace ui
