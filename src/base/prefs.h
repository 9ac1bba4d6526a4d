#pragma once

// Device preferences: a key-value store that keeps keys byte for byte. Keys hold "/" and "."
// and are case-sensitive, which QSettings would rewrite. Values are JSON (text, numbers,
// booleans, text lists). FilePrefs persists to one JSON file, written atomically on every
// change; MemoryPrefs is its twin for tests. Used on the event-loop thread.

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>

namespace base {

class Prefs
{
public:
    virtual ~Prefs() = default;

    virtual std::optional<Json> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, Json value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual QStringList keys() const = 0;

    bool contains(const QString &key) const { return value(key).has_value(); }
    // As setValue, and true only when the value is kept (for a file, written to disk); when
    // it is not, the key keeps what it had. For values that must not be lost.
    virtual bool setValueChecked(const QString &key, Json value)
    {
        setValue(key, std::move(value));
        return true;
    }

    // Typed getters: a missing key or a value of another kind gives the default.
    QString getString(const QString &key, const QString &def = {}) const;
    std::optional<QString> getStringOpt(const QString &key) const;
    qint64 getInt(const QString &key, qint64 def = 0) const;
    double getDouble(const QString &key, double def = 0.0) const;
    bool getBool(const QString &key, bool def = false) const;
    QStringList getStringList(const QString &key, const QStringList &def = {}) const;

    void setString(const QString &key, const QString &v) { setValue(key, Json(v.toStdString())); }
    void setInt(const QString &key, qint64 v) { setValue(key, Json(v)); }
    void setDouble(const QString &key, double v) { setValue(key, Json(v)); }
    void setBool(const QString &key, bool v) { setValue(key, Json(v)); }
    void setStringList(const QString &key, const QStringList &v);
};

class MemoryPrefs : public Prefs
{
public:
    std::optional<Json> value(const QString &key) const override;
    void setValue(const QString &key, Json value) override;
    void remove(const QString &key) override;
    QStringList keys() const override;

protected:
    std::map<std::string, Json> _values;
};

class FilePrefs final : public MemoryPrefs
{
public:
    // Reads `path` when it exists; an unreadable or malformed file starts empty and is kept
    // aside as "<path>.bad" rather than overwritten.
    explicit FilePrefs(QString path);
    void setValue(const QString &key, Json value) override;
    void remove(const QString &key) override;
    bool setValueChecked(const QString &key, Json value) override;
    const QString &path() const { return _path; }

private:
    bool save();
    QString _path;
};

} // namespace base
