#pragma once

// The check a print station runs over raw printer bytes that another device relayed to it.
// Any account of the shop can write a print job, so the bytes are outside input: they pass
// only when every command in them is one of the few this system's own streams use (text, line
// feeds, alignment, emphasis and character size, line spacing, heat, the column and raster
// images, paper feed and cut) with parameters in range, image sizes that fit the station's
// paper, and a bounded length of paper. Anything else, a cash-drawer pulse or a memory switch
// behind an image header included, refuses the whole job; nothing of it reaches a printer.
// Pure functions; any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace core::escpos {

struct RawJobLimits
{
    int paperDots = 576;          // dots across the paper: 576 on 80 mm, 384 on 58 mm
    int maxImageRows = 2400;      // rows of one raster picture (30 cm)
    int maxFeedRun = 30;          // blank lines fed in a row
    qint64 maxPaperDots = 12000;  // paper one job may use (1.5 m at 8 dots per mm)

    static RawJobLimits forPaper(const QString &paper);
};

enum class RawOp
{
    Text,           // printable bytes, one run
    LineFeed,       // LF
    CarriageReturn, // CR
    Align,          // ESC a n
    Emphasis,       // ESC E n
    CharSize,       // GS ! n
    LineSpacing,    // ESC 3 n
    DefaultSpacing, // ESC 2
    Position,       // ESC $ nL nH
    Density,        // ESC 7 n1 n2 n3
    SingleByteMode, // FS .
    ColumnImage,    // ESC * m nL nH and its data
    RasterImage,    // GS v 0 m xL xH yL yH and its data
    FeedDots,       // ESC J n
    FeedLines,      // ESC d n
    Cut,            // GS V m (and n for the feed-and-cut forms)
};

struct RawCommand
{
    RawOp op;
    qsizetype offset;
    qsizetype size;
};

enum class RawRefusal
{
    None,
    DrawerPulse,    // ESC p or DLE DC4
    NotAllowed,     // a byte or command not on the list
    BadParameter,   // a listed command with a parameter out of its range
    Truncated,      // a command or image cut short by the end of the job
    TooWide,        // an image wider than the paper
    TooTall,        // a raster picture above the height cap
    FeedRun,        // too many blank lines in a row
    PaperLength,    // the job would use more paper than allowed
};

struct RawJobCheck
{
    RawRefusal refusal = RawRefusal::None;
    qsizetype at = 0;   // where the refused command starts
    QString detail;     // for the log
    std::vector<RawCommand> commands; // all of them when accepted
    qint64 paperDots = 0;             // the paper the job uses, as far as read

    bool accepted() const { return refusal == RawRefusal::None; }
    // The text the station shows for a refused job.
    QString message() const;
};

RawJobCheck checkRawJob(QByteArrayView bytes, const RawJobLimits &limits);

} // namespace core::escpos
