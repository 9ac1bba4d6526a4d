/*
 * Implements the typed getters once over the virtual value(), with an in-memory map and a
 * file-backed store beneath them. FilePrefs loads its file into the inherited map when
 * constructed, and reads are then answered from memory. Each change updates the map first and then
 * rewrites the whole file through save().
 */
#include "base/prefs.h"

#include "base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace base {

std::optional<QString> Prefs::getStringOpt(const QString &key) const
{
    auto v = value(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

QString Prefs::getString(const QString &key, const QString &def) const
{
    return getStringOpt(key).value_or(def);
}

qint64 Prefs::getInt(const QString &key, qint64 def) const
{
    auto v = value(key);
    if (!v)
        return def;
    if (v->is_number_integer() || v->is_number_unsigned())
        return v->get<qint64>();
    // A number stored with a fraction is truncated toward zero, so 7.8 gives 7, not the default.
    if (v->is_number_float())
        return qint64(v->get<double>());
    return def;
}

double Prefs::getDouble(const QString &key, double def) const
{
    auto v = value(key);
    if (!v || !v->is_number())
        return def;
    return v->get<double>();
}

bool Prefs::getBool(const QString &key, bool def) const
{
    auto v = value(key);
    if (!v || !v->is_boolean())
        return def;
    return v->get<bool>();
}

QStringList Prefs::getStringList(const QString &key, const QStringList &def) const
{
    auto v = value(key);
    // An empty array passes this check and gives an empty list, not the default.
    if (!v || !v->is_array())
        return def;
    QStringList out;
    for (const auto &e : *v) {
        // One element that is not text rejects the whole list: ["a", 3] gives the default, never a
        // partial ["a"].
        if (!e.is_string())
            return def;
        out << QString::fromStdString(e.get<std::string>());
    }
    return out;
}

void Prefs::setStringList(const QString &key, const QStringList &v)
{
    Json arr = Json::array();
    for (const auto &s : v)
        arr.push_back(s.toStdString());
    // The list goes through the virtual setValue as one value, so a file-backed store saves once,
    // not once per element.
    setValue(key, std::move(arr));
}

std::optional<Json> MemoryPrefs::value(const QString &key) const
{
    auto it = _values.find(key.toStdString());
    if (it == _values.end())
        return std::nullopt;
    return it->second;
}

void MemoryPrefs::setValue(const QString &key, Json value)
{
    _values[key.toStdString()] = std::move(value);
}

void MemoryPrefs::remove(const QString &key)
{
    _values.erase(key.toStdString());
}

// Keys come out in the map's order, sorted by their UTF-8 bytes, not in the order they were set.
QStringList MemoryPrefs::keys() const
{
    QStringList out;
    for (const auto &[k, v] : _values)
        out << QString::fromStdString(k);
    return out;
}

FilePrefs::FilePrefs(QString path) : _path(std::move(path))
{
    QFile f(_path);
    // A missing file is normal on first use, so the store starts empty without a log line.
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("prefs: cannot read %1").arg(_path));
        return;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    auto parsed = tryParseJson(bytes);
    if (!parsed || !parsed->is_object()) {
        logLine(QStringLiteral("prefs: %1 is malformed; kept aside as .bad").arg(_path));
        // QFile::copy refuses to overwrite, so an earlier .bad file has to go first. The copy
        // matters because the next save replaces the file at _path.
        QFile::remove(_path + QStringLiteral(".bad"));
        QFile::copy(_path, _path + QStringLiteral(".bad"));
        return;
    }
    // Fills the map directly; going through setValue would rewrite the file for each key while it
    // is still being loaded.
    for (auto it = parsed->begin(); it != parsed->end(); ++it)
        _values[it.key()] = it.value();
}

void FilePrefs::setValue(const QString &key, Json value)
{
    MemoryPrefs::setValue(key, std::move(value));
    save();
}

void FilePrefs::remove(const QString &key)
{
    MemoryPrefs::remove(key);
    save();
}

bool FilePrefs::setValueChecked(const QString &key, Json value)
{
    // The old value is taken before the change so that a failed save can be undone; none means the
    // key was absent and must be removed again. The calls name MemoryPrefs explicitly because the
    // virtual setValue would save by itself and drop the result.
    const std::optional<Json> before = MemoryPrefs::value(key);
    MemoryPrefs::setValue(key, std::move(value));
    if (save())
        return true;
    if (before)
        MemoryPrefs::setValue(key, *before);
    else
        MemoryPrefs::remove(key);
    return false;
}

bool FilePrefs::save()
{
    Json obj = Json::object();
    for (const auto &[k, v] : _values)
        obj[k] = v;
    QDir().mkpath(QFileInfo(_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a
    // failure leaves the previous file as it was. It also remembers a write error and makes
    // commit() fail, which is why the result of write() is not checked here.
    QSaveFile f(_path);
    if (!f.open(QIODevice::WriteOnly)) {
        logLine(QStringLiteral("prefs: cannot write %1").arg(_path));
        return false;
    }
    f.write(dumpJson(obj));
    if (!f.commit()) {
        logLine(QStringLiteral("prefs: cannot write %1").arg(_path));
        return false;
    }
    return true;
}

} // namespace base
