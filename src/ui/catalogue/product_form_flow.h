#pragma once

// Adding and editing products from the counter and the stock room: the forms are opened, a
// freshly picked picture becomes an embedded JPEG, the product is saved (a stock figure edited
// moves as the change made, never as the figure shown), on the counter a change of a tracked
// stock goes to the stock move log, and a failure of the save is shown in the error dialog
// (what was saved before it stays saved). The new or changed product reaches the lists through
// their live product queries, not through here. Deleting from the edit form asks first. What
// differs between the two screens is in Options. Owned by its screen; event-loop thread.

#include "core/catalogue/category_def.h"
#include "core/catalogue/product.h"
#include "ui/catalogue/product_forms.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace core {
class Perms;
}

namespace data {
class PosRepository;
}

namespace ui {

// A local picture file as "data:image/jpeg;base64,..." (400 px wide, height in proportion,
// JPEG quality 75). Web addresses ("http"), application assets ("assets"), embedded images
// ("data:image"), no picture at all and files that do not decode come back unchanged.
QString uploadImage(const QString &reference);

class ProductFormFlow : public QObject
{
    Q_OBJECT
public:
    // The counter's texts by default.
    struct Options
    {
        bool logStockMoves = true; // the counter's "stock_moves" log of edited stock
        bool storeMakesId = false; // a new product takes the store's id, not the form's
        QString addSaving = QStringLiteral("ກຳລັງອັບໂຫລດຮູບ... ⏳");
        QString editSaving = QStringLiteral("ກຳລັງອັບໂຫລດຮູບແກ້ໄຂ... ⏳");
        QString added = QStringLiteral("ບັນທຶກສຳເລັດ! ✅");
        QString edited = QStringLiteral("ແກ້ໄຂສຳເລັດ! ✅");
        QString addFailed = QStringLiteral("ເກີດຂໍ້ຜິດພາດ");
        QString editFailed = QStringLiteral("ເກີດຂໍ້ຜິດພາດ");
        QString deleteTitle = QStringLiteral("ຢືນຢັນການລົບ?");
        QString deleted; // a message bar once deleted; none when empty
    };
    // What the stock room shows and logs.
    static Options stockRoomOptions();

    // `actingName` gives the name written as the stock move's user; `perms` is asked at each
    // form whether the person at the till may add or edit.
    ProductFormFlow(data::PosRepository &repo, ProductForms &forms, const core::Perms &perms,
            std::function<QString()> actingName, QObject *parent = nullptr);
    ProductFormFlow(data::PosRepository &repo, ProductForms &forms, const core::Perms &perms,
            std::function<QString()> actingName, Options options, QObject *parent = nullptr);

    // Nothing without "product.add". `ingredients`: the products the recipe section offers.
    QCoro::Task<> addProduct(QPointer<QWidget> context, QString defaultCategory,
            QList<core::CategoryDef> categories, QList<core::Product> ingredients);
    // Nothing without "product.edit". The product itself is not offered as its own ingredient.
    QCoro::Task<> editProduct(QPointer<QWidget> context, core::Product product,
            QList<core::CategoryDef> categories, QList<core::Product> ingredients);

private:
    void logMove(const core::Product &saved, const QString &type, qint64 qty,
            const QString &reason);
    void askDelete(QPointer<QWidget> context, core::Product product,
            std::function<void()> closeForm);

    data::PosRepository &_repo;
    ProductForms &_forms;
    const core::Perms &_perms;
    std::function<QString()> _actingName;
    Options _options;
};

} // namespace ui
