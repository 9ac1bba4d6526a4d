#pragma once

// The shop's permanent storefront link as printed and shared material: the link with its QR
// and copy button, the three editable texts, and the tent card, poster, box stickers and story
// picture, each shown scaled and printed (one A5 or A4 page; one 48 × 29 mm page per sticker)
// or shared as a PNG rendered at its canvas × scale. One print or share runs at a time; the
// texts are stored (trimmed) when one starts.

#include "core/print/pages/page_document.h"
#include "core/print/transport/print_compat_io.h"
#include "core/render/store_qr_materials.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace data {
class ImageLoader;
class PosRepository;
} // namespace data

namespace ui {

// How the materials leave the program; the page's opener provides them.
struct StoreQrOutputs
{
    std::function<QCoro::Task<core::PdfOutcome>(core::PageDocument doc)> print;
    std::function<QCoro::Task<>(QByteArray bytes, QString name, QString text)> share;
};

class StoreQrModel
{
public:
    static constexpr int kMaxStickers = 50;

    StoreQrModel(data::PosRepository &repo, QString qrUrl, QColor brand);

    QString headline, subline, footer; // as typed
    core::StoreQrTexts texts() const;
    void setPictures(QImage logo, QImage cover);
    QString logoRef() const;
    QString coverRef() const;

    int stickers() const { return _stickers; }
    void stepStickers(int delta);
    const QString &qrUrl() const { return _qrUrl; }

    // The three texts, trimmed, merged into config/storefront.
    void rememberTexts();
    // One page of `format`'s size with no margins, the picture fitted and centred; `count`
    // pages for the stickers.
    core::PageDocument pages(const QString &id, int count = 1) const;
    static QSizeF pageSizeOf(const QString &id);

private:
    data::PosRepository &_repo;
    QString _qrUrl;
    QColor _brand;
    base::Json _sf;
    QString _shopName;
    QString _logoRef;
    QImage _logo;
    QImage _cover;
    int _stickers = 1;
};

class StoreQrScreen : public QWidget
{
    Q_OBJECT
public:
    StoreQrScreen(data::PosRepository &repo, QString qrUrl, QColor brand, StoreQrOutputs outputs,
            data::ImageLoader *images = nullptr, QWidget *parent = nullptr);

    StoreQrModel &model() { return _model; }
    bool isBusy() const { return _busy; }
    QCoro::Task<> loadPictures();
    QCoro::Task<> printPage(QString id);
    QCoro::Task<> printStickers();
    QCoro::Task<> share(QString id);
    const QString &lastMessage() const { return _lastMessage; }

private:
    QCoro::Task<> run(QString failLabel, std::function<QCoro::Task<>()> action);
    void refresh();
    void say(const QString &text, bool error);

    StoreQrModel _model;
    StoreQrOutputs _outputs;
    data::ImageLoader *_images;
    bool _busy = false;
    QString _lastMessage;
    QList<QWidget *> _previews;
    QList<QPushButton *> _actions;
    QPushButton *_minus = nullptr;
    QPushButton *_plus = nullptr;
    QLabel *_count = nullptr;
};

} // namespace ui
