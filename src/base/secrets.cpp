/*
 * Reads, writes and removes secrets as coroutines, through QtKeychain jobs or an in-memory map.
 * Each keychain call configures a job, starts it, suspends until finished is emitted and then
 * turns the job's error into a result or a SecretStoreError. Keys and values are taken by value so
 * that they live in the coroutine frame across the suspension.
 */
#include "base/secrets.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

namespace base {

KeychainSecretStore::KeychainSecretStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(_service);
    // The job deletes itself through the event loop after finished, so its error and text must be
    // read straight after the await, before anything else suspends.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // A key that was never stored is an ordinary answer, not an error.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecretStoreError(QStringLiteral("ອ່ານຂໍ້ມູນລັບບໍ່ໄດ້"), job->errorString());
    co_return job->textData();
}

QCoro::Task<> KeychainSecretStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw SecretStoreError(QStringLiteral("ບັນທຶກຂໍ້ມູນລັບບໍ່ໄດ້"), job->errorString());
}

QCoro::Task<> KeychainSecretStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // Removing an absent key counts as success, so remove can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecretStoreError(QStringLiteral("ລຶບຂໍ້ມູນລັບບໍ່ໄດ້"), job->errorString());
}

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key)
{
    co_return peek(key);
}

QCoro::Task<> MemorySecretStore::write(QString key, QString value)
{
    // As this is a coroutine, the exception is kept in the task and reaches the caller when it
    // awaits, as with the keychain store.
    if (failWrites)
        throw SecretStoreError(QStringLiteral("ບັນທຶກຂໍ້ມູນລັບບໍ່ໄດ້"));
    _values[key] = value;
    co_return;
}

QCoro::Task<> MemorySecretStore::remove(QString key)
{
    _values.erase(key);
    co_return;
}

std::optional<QString> MemorySecretStore::peek(const QString &key) const
{
    auto it = _values.find(key);
    if (it == _values.end())
        return std::nullopt;
    return it->second;
}

} // namespace base
