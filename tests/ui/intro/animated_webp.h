#pragma once

// Builds small animated WebP pictures for the intro tests: each frame is encoded losslessly
// by Qt's own WebP writer (which writes single pictures only) and wrapped in the animation
// chunks of the container, so colours and durations come back exactly as given.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>

#include <functional>

namespace introtest {

// An intro worker that decodes in place, on the test's thread: each frame is ready the moment
// the manual clock reaches it.
inline void inPlace(const std::function<void()> &work)
{
    work();
}

inline void putLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

inline QByteArray riffChunk(const QByteArray &fourcc, const QByteArray &data)
{
    QByteArray out = fourcc;
    putLe(out, quint32(data.size()), 4);
    out += data;
    if (data.size() % 2)
        out.append('\0');
    return out;
}

// The image chunks ("VP8L", "VP8 ", "ALPH") of a single-picture WebP file.
inline QByteArray imageChunks(const QImage &image)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(100);
    if (!writer.write(image))
        return {};
    QByteArray out;
    for (qsizetype pos = 12; pos + 8 <= file.size();) {
        const QByteArray fourcc = file.mid(pos, 4);
        const auto *p = reinterpret_cast<const uchar *>(file.constData() + pos + 4);
        const qsizetype size = p[0] | p[1] << 8 | p[2] << 16 | qsizetype(p[3]) << 24;
        if (fourcc == "VP8L" || fourcc == "VP8 " || fourcc == "ALPH")
            out += riffChunk(fourcc, file.mid(pos + 8, size));
        pos += 8 + size + size % 2;
    }
    return out;
}

struct Frame
{
    QImage image;
    int durationMs;
};

// All frames must have the size of the first.
inline QByteArray animatedWebp(const QList<Frame> &frames)
{
    const int width = frames.first().image.width();
    const int height = frames.first().image.height();
    QByteArray vp8x;
    putLe(vp8x, 0x02, 1); // animation
    putLe(vp8x, 0, 3);
    putLe(vp8x, width - 1, 3);
    putLe(vp8x, height - 1, 3);
    QByteArray anim;
    putLe(anim, 0xFFFFFFFF, 4); // background
    putLe(anim, 1, 2); // play once
    QByteArray body = riffChunk("VP8X", vp8x) + riffChunk("ANIM", anim);
    for (const Frame &frame : frames) {
        QByteArray anmf;
        putLe(anmf, 0, 3);
        putLe(anmf, 0, 3);
        putLe(anmf, width - 1, 3);
        putLe(anmf, height - 1, 3);
        putLe(anmf, quint32(frame.durationMs), 3);
        putLe(anmf, 0x02, 1); // no blending, no disposal
        body += riffChunk("ANMF", anmf + imageChunks(frame.image));
    }
    QByteArray file("RIFF");
    putLe(file, quint32(body.size() + 4), 4);
    return file + "WEBP" + body;
}

inline QImage filled(QColor colour, int width = 16, int height = 9)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Frames of one flat colour each, 16 x 9.
inline QByteArray flatFrames(const QList<QColor> &colours, const QList<int> &durations)
{
    QList<Frame> frames;
    for (int i = 0; i < colours.size(); ++i)
        frames.append({filled(colours[i]), durations.value(i)});
    return animatedWebp(frames);
}

} // namespace introtest
