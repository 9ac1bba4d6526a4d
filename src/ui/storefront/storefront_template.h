#pragma once

// The template part of the storefront settings' decoration card: four painted sketches to
// choose the page's layout from, the cover of the layouts that have one, and the pictures of
// the category circles. Every change goes to the settings' working copy through `set`;
// nothing is written until the settings are saved.

#include "base/json.h"
#include "core/catalogue/product.h"

#include <QCoro/QCoroTask>

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace ui {

// A small painting of how a layout arranges the page; an unknown id paints as "basic".
class StoreTemplatePreview : public QWidget
{
public:
    StoreTemplatePreview(QString id, QColor brand, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _id;
    QColor _brand;
};

struct StoreTemplateHooks
{
    std::function<base::Json()> copy;                // the working copy
    std::function<void(const char *, base::Json)> set; // merges one key into it
    std::function<QCoro::Task<std::optional<QString>>(int width)> pickImage;
    std::vector<core::Product> products;
    base::Json shopConfig; // config/main
    QColor brand;
};

class StoreTemplateSection : public QWidget
{
    Q_OBJECT
public:
    explicit StoreTemplateSection(StoreTemplateHooks hooks, QWidget *parent = nullptr);
    void rebuild();
    QCoro::Task<> pickCover();
    QCoro::Task<> pickCategory(QString value);

private:
    void setCatImage(const QString &value, const std::optional<QString> &image);

    StoreTemplateHooks _hooks;
    QVBoxLayout *_column;
};

} // namespace ui
