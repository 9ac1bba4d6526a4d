#pragma once

// QR codes for receipts: the bare module matrix (level L, the smallest version that holds the
// payload) and a crisp picture of it whose modules are whole pixels and whose side is a multiple
// of 8 dots, so the printer's raster command needs no resampling.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QRectF;

namespace core {

struct QrMatrix
{
    int size = 0;           // modules per side
    std::vector<bool> dark; // row by row
    bool at(int row, int col) const { return dark[size_t(row) * size + col]; }
};

// Error correction: L for receipts and documents, M and H for printed materials that may get
// worn or carry a picture in the middle.
enum class QrLevel { L, M, Q, H };

// nullopt when the payload cannot be encoded (empty, or too long for any version).
std::optional<QrMatrix> qrMatrix(const QString &payload, QrLevel level = QrLevel::L);

// The geometry of a crisp QR: module size m, quiet zone q (in modules), content side s, image
// side T (s up to the next multiple of 8) and the offset o that centres the content.
struct CrispQrLayout
{
    int module = 0;
    int quiet = 0;
    int content = 0;
    int side = 0;
    int offset = 0;
};
CrispQrLayout crispQrLayout(int modules, double target);

// A black-and-white QR picture at most `target` wide (unless even 2-pixel modules do not fit);
// nullopt on any failure.
std::optional<QImage> crispQr(const QString &payload, double target);

// Draws the code as black squares filling `box` (no quiet zone), for vector pages.
void paintQr(QPainter &painter, const QrMatrix &matrix, const QRectF &box);

} // namespace core
