#pragma once

// The operating system's protected credential store (Windows Credential Manager, the Secret
// Service, the macOS keychain) through QtKeychain, behind a seam with an in-memory twin for
// tests. The library's insecure plain-file fallback is never used: where no store exists,
// writes fail with SecretStoreError and nothing is kept in the clear.

#include "base/error.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <map>
#include <optional>

namespace base {

class SecretStoreError : public Error
{
public:
    using Error::Error;
};

class SecretStore
{
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Vexlo Plondi POS"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString _service;
};

class MemorySecretStore final : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // For tests: what is held, without awaiting.
    std::optional<QString> peek(const QString &key) const;
    bool failWrites = false;

private:
    std::map<QString, QString> _values;
};

} // namespace base
