/*
 * Reads a raw print job against a list of allowed commands and reports either the commands found
 * or the reason for refusing it. checkRawJob runs a RawReader, whose step() handles one command at
 * a time and passes ESC and GS sequences to escape() and group(). Line spacing, character height
 * and the height of the current line carry over between commands, because they decide how much
 * paper a later line feed uses. Paper and runs of blank lines are counted against the limits along
 * the way. The first refusal ends the reading.
 */
#include "core/print/escpos/escpos_check.h"

#include <algorithm>

namespace core::escpos {

namespace {

constexpr int kDefaultSpacing = 30; // ESC 2: about 1/6 inch
constexpr int kFontRows = 24;       // the printer's standard font

// Control bytes and 0x7F are not text; bytes from 0x80 up count as text whatever their encoding.
bool isTextByte(uchar c) { return (c >= 0x20 && c < 0x7F) || c >= 0x80; }

// Reads one job command by command and keeps the paper it moves.
class RawReader
{
public:
    // Keeps a view of the bytes and a reference to the limits, so both must outlive the reader.
    RawReader(QByteArrayView bytes, const RawJobLimits &limits) : _b(bytes), _limits(limits) {}

    // Each accepted command moves _i forward by at least one byte, so the loop ends. The result is
    // moved out, which makes a reader good for one run.
    RawJobCheck run()
    {
        while (_i < _b.size() && _check.accepted())
            step();
        // A refused job reports no commands, so nobody can act on its first part.
        if (!_check.accepted())
            _check.commands.clear();
        return std::move(_check);
    }

private:
    // Gives -1 past the end, which matches no command byte, so a lone 0x1C or 0x10 at the end
    // falls through to a refusal.
    int at(qsizetype k) const { return k < _b.size() ? int(uchar(_b[k])) : -1; }

    // _i still points at the command's first byte here, because it moves on only after the checks.
    void refuse(RawRefusal why, QString detail)
    {
        _check.refusal = why;
        _check.at = _i;
        _check.detail = QStringLiteral("%1 at byte %2").arg(detail).arg(_i);
    }

    // `size` bytes from here must be in the job.
    bool need(qsizetype size, const char *what)
    {
        // The size counts from the command's first byte, opcode included.
        if (_b.size() - _i >= size)
            return true;
        refuse(RawRefusal::Truncated, QStringLiteral("%1 cut short").arg(QLatin1String(what)));
        return false;
    }

    void take(RawOp op, qsizetype size)
    {
        _check.commands.push_back({op, _i, size});
        _i += size;
    }

    // Adds to the total of the whole job. Reaching the limit exactly is still accepted.
    void advance(qint64 dots)
    {
        _check.paperDots += dots;
        if (_check.paperDots > _limits.maxPaperDots)
            refuse(RawRefusal::PaperLength,
                    QStringLiteral("%1 dots of paper, more than %2").arg(_check.paperDots).arg(_limits.maxPaperDots));
    }

    void blankLines(qint64 lines)
    {
        _feedRun += lines;
        if (_feedRun > _limits.maxFeedRun)
            refuse(RawRefusal::FeedRun, QStringLiteral("%1 blank lines in a row").arg(_feedRun));
    }

    // A line takes the larger of the spacing and its tallest content: 24-row text at spacing 30
    // uses 30 dots, double-height text 48. At spacing 0 a 24-dot image stripe uses its own 24.
    void lineFeed()
    {
        const int rows = std::max(_spacing, _lineRows);
        if (_lineRows == 0)
            blankLines(1);
        else
            _feedRun = 0;
        _lineRows = 0;
        // Skipped after a refusal for blank lines, so that a paper refusal can't replace the first
        // reason.
        if (_check.accepted())
            advance(rows);
    }

    // Text and images may share a line, so the tallest counts; any content ends the run of blank
    // lines.
    void content(int rows)
    {
        _lineRows = std::max(_lineRows, rows);
        _feedRun = 0;
    }

    void step()
    {
        const uchar c = uchar(_b[_i]);
        if (isTextByte(c)) {
            // A whole run of text becomes one command.
            qsizetype end = _i + 1;
            while (end < _b.size() && isTextByte(uchar(_b[end])))
                ++end;
            content(kFontRows * _charHeight);
            take(RawOp::Text, end - _i);
            return;
        }
        switch (c) {
        case 0x0A: {
            const qsizetype from = _i;
            // The feed is checked first and recorded only when it passes, with the offset saved
            // above.
            lineFeed();
            if (_check.accepted())
                _check.commands.push_back({RawOp::LineFeed, from, 1});
            ++_i;
            return;
        }
        case 0x0D:
            take(RawOp::CarriageReturn, 1);
            return;
        case 0x1B:
            escape();
            return;
        case 0x1D:
            group();
            return;
        case 0x1C:
            if (at(_i + 1) == 0x2E) {
                take(RawOp::SingleByteMode, 2);
                return;
            }
            break;
        case 0x10:
            // Drawer commands get a refusal of their own, so that message() can name the cause.
            if (at(_i + 1) == 0x14) {
                refuse(RawRefusal::DrawerPulse, QStringLiteral("DLE DC4"));
                return;
            }
            break;
        default:
            break;
        }
        // Whatever was not recognised above ends here, so a new command has to be added to the
        // switch before jobs may use it.
        refuse(RawRefusal::NotAllowed, QStringLiteral("byte %1").arg(c, 2, 16, QLatin1Char('0')));
    }

    void escape()
    {
        if (!need(2, "ESC"))
            return;
        const int op = at(_i + 1);
        switch (op) {
        case 0x61: // ESC a n
            if (!need(3, "ESC a"))
                return;
            // The value may be a number from 0 to 2 or the digits '0' to '2'.
            if (const int n = at(_i + 2); !(n <= 2 || (n >= 0x30 && n <= 0x32))) {
                refuse(RawRefusal::BadParameter, QStringLiteral("ESC a %1").arg(n));
                return;
            }
            take(RawOp::Align, 3);
            return;
        case 0x45: // ESC E n
            if (!need(3, "ESC E"))
                return;
            if (at(_i + 2) > 1) {
                refuse(RawRefusal::BadParameter, QStringLiteral("ESC E %1").arg(at(_i + 2)));
                return;
            }
            take(RawOp::Emphasis, 3);
            return;
        case 0x33: // ESC 3 n
            if (!need(3, "ESC 3"))
                return;
            // Stays in force for later line feeds until another spacing command.
            _spacing = at(_i + 2);
            take(RawOp::LineSpacing, 3);
            return;
        case 0x32: // ESC 2
            _spacing = kDefaultSpacing;
            take(RawOp::DefaultSpacing, 2);
            return;
        case 0x24: // ESC $ nL nH
            if (!need(4, "ESC $"))
                return;
            // The position is low byte first: 128 and 1 make 384, refused on paper of 384 dots,
            // where 383 is the last allowed.
            if (at(_i + 2) + 256 * at(_i + 3) >= _limits.paperDots) {
                refuse(RawRefusal::BadParameter, QStringLiteral("ESC $ beyond the paper"));
                return;
            }
            take(RawOp::Position, 4);
            return;
        case 0x37: // ESC 7 n1 n2 n3: heat, not kept over a power cycle
            if (!need(5, "ESC 7"))
                return;
            take(RawOp::Density, 5);
            return;
        case 0x4A: // ESC J n
            if (!need(3, "ESC J"))
                return;
            // A feed in dots ends the run of blank lines, yet its dots still count as paper.
            _feedRun = 0;
            advance(at(_i + 2));
            if (_check.accepted())
                take(RawOp::FeedDots, 3);
            return;
        case 0x64: { // ESC d n
            if (!need(3, "ESC d"))
                return;
            const int n = at(_i + 2);
            const int rows = std::max(_spacing, _lineRows);
            // With content on the line the first feed only ends it: n = 5 counts 4 blank lines
            // then, and 5 on an empty line.
            blankLines(_lineRows == 0 ? n : std::max(0, n - 1));
            _lineRows = 0;
            // Every line is charged the height of the current one, and at least one dot, so
            // spacing 0 does not make feeds free.
            if (_check.accepted())
                advance(qint64(n) * std::max(rows, 1));
            if (_check.accepted())
                take(RawOp::FeedLines, 3);
            return;
        }
        case 0x2A:
            columnImage();
            return;
        case 0x70:
            refuse(RawRefusal::DrawerPulse, QStringLiteral("ESC p"));
            return;
        default:
            refuse(RawRefusal::NotAllowed, QStringLiteral("ESC %1").arg(op, 2, 16, QLatin1Char('0')));
            return;
        }
    }

    void group()
    {
        if (!need(2, "GS"))
            return;
        const int op = at(_i + 1);
        switch (op) {
        case 0x21: { // GS ! n: width and height 1 to 8 times
            if (!need(3, "GS !"))
                return;
            const int n = at(_i + 2);
            // Bits 3 and 7 belong to neither the height (bits 0 to 2) nor the width (bits 4 to 6),
            // so they must be clear.
            if (n & 0x88) {
                refuse(RawRefusal::BadParameter, QStringLiteral("GS ! %1").arg(n));
                return;
            }
            // 0x11 gives height 2, so text after it counts 48 rows.
            _charHeight = (n & 0x07) + 1;
            take(RawOp::CharSize, 3);
            return;
        }
        case 0x56: { // GS V m [n]
            if (!need(3, "GS V"))
                return;
            const int m = at(_i + 2);
            if (m == 0 || m == 1 || m == 0x30 || m == 0x31) {
                take(RawOp::Cut, 3);
                return;
            }
            // These forms feed before cutting; the fourth byte is the feed and counts as paper.
            if (m == 0x41 || m == 0x42) {
                if (!need(4, "GS V"))
                    return;
                _feedRun = 0;
                advance(at(_i + 3));
                if (_check.accepted())
                    take(RawOp::Cut, 4);
                return;
            }
            refuse(RawRefusal::BadParameter, QStringLiteral("GS V %1").arg(m));
            return;
        }
        case 0x76:
            rasterImage();
            return;
        default:
            refuse(RawRefusal::NotAllowed, QStringLiteral("GS %1").arg(op, 2, 16, QLatin1Char('0')));
            return;
        }
    }

    // ESC * m nL nH, then n columns of one (8-dot modes) or three bytes (24-dot modes). The
    // single-density modes print each column two dots wide.
    void columnImage()
    {
        if (!need(5, "ESC * header"))
            return;
        const int m = at(_i + 2);
        if (m != 0 && m != 1 && m != 32 && m != 33) {
            refuse(RawRefusal::BadParameter, QStringLiteral("ESC * mode %1").arg(m));
            return;
        }
        const qint64 columns = at(_i + 3) + 256 * at(_i + 4);
        // 200 columns in mode 32 print 400 dots wide, too many for 384-dot paper.
        const qint64 dots = columns * ((m == 0 || m == 32) ? 2 : 1);
        if (dots > _limits.paperDots) {
            refuse(RawRefusal::TooWide, QStringLiteral("ESC * of %1 dots").arg(dots));
            return;
        }
        // A full 384-column stripe in mode 33 needs 5 + 1152 bytes.
        if (!need(5 + columns * (m >= 32 ? 3 : 1), "ESC * data"))
            return;
        // Only raises the height of the line; the paper is counted when a line feed follows.
        content(m >= 32 ? 24 : 8);
        take(RawOp::ColumnImage, 5 + columns * (m >= 32 ? 3 : 1));
    }

    // GS v 0 m xL xH yL yH, then x bytes per row for y rows; modes 1 and 3 double the width,
    // 2 and 3 the height (also written 48 to 51).
    void rasterImage()
    {
        if (!need(8, "GS v 0 header"))
            return;
        const int m = at(_i + 3);
        if (at(_i + 2) != 0x30 || !(m <= 3 || (m >= 0x30 && m <= 0x33))) {
            refuse(RawRefusal::BadParameter, QStringLiteral("GS v %1 %2").arg(at(_i + 2)).arg(m));
            return;
        }
        // The low two bits are the same in both spellings: 50 is 0x32 and gives mode 2.
        const int mode = m & 0x03;
        const qint64 rowBytes = at(_i + 4) + 256 * at(_i + 5);
        const qint64 rows = at(_i + 6) + 256 * at(_i + 7);
        // 48 bytes per row fill 384 dots; doubled in width they make 768.
        const qint64 dots = rowBytes * 8 * ((mode & 1) ? 2 : 1);
        const qint64 printedRows = rows * ((mode & 2) ? 2 : 1);
        if (dots > _limits.paperDots) {
            refuse(RawRefusal::TooWide, QStringLiteral("GS v 0 of %1 dots").arg(dots));
            return;
        }
        if (printedRows > _limits.maxImageRows) {
            refuse(RawRefusal::TooTall, QStringLiteral("GS v 0 of %1 rows").arg(printedRows));
            return;
        }
        // The data holds the rows before doubling, so its size uses rows and not printedRows.
        if (!need(8 + rowBytes * rows, "GS v 0 data"))
            return;
        // The picture moves the paper by its own height and ends the line.
        _feedRun = 0;
        _lineRows = 0;
        advance(printedRows);
        if (_check.accepted())
            take(RawOp::RasterImage, 8 + rowBytes * rows);
    }

    QByteArrayView _b;
    const RawJobLimits &_limits;
    RawJobCheck _check;
    qsizetype _i = 0;
    int _spacing = kDefaultSpacing;
    int _charHeight = 1;
    int _lineRows = 0;   // the tallest thing on the line so far
    qint64 _feedRun = 0; // blank lines fed in a row
};

} // namespace

// Paper other than "80mm" gets the narrow width. The remaining limits keep their defaults.
RawJobLimits RawJobLimits::forPaper(const QString &paper)
{
    RawJobLimits limits;
    limits.paperDots = paper == QLatin1String("80mm") ? 576 : 384;
    return limits;
}

// The text for the user tells only drawer commands apart; the exact reason stays in detail.
QString RawJobCheck::message() const
{
    switch (refusal) {
    case RawRefusal::None:
        return {};
    case RawRefusal::DrawerPulse:
        return QStringLiteral("ງານພິມນີ້ມີຄຳສັ່ງເປີດລິ້ນຊັກເງິນ — ບໍ່ພິມ");
    default:
        return QStringLiteral("ງານພິມນີ້ມີຄຳສັ່ງທີ່ສະຖານີພິມບໍ່ຮັບ — ບໍ່ພິມ");
    }
}

RawJobCheck checkRawJob(QByteArrayView bytes, const RawJobLimits &limits)
{
    return RawReader(bytes, limits).run();
}

} // namespace core::escpos
