#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace testsupport {

// A fresh temporary folder per test, removed afterwards.
class TempDirTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(_dir.isValid()); }
    QString path(const QString &name) const { return QDir(_dir.path()).filePath(name); }
    QString dirPath() const { return _dir.path(); }

private:
    QTemporaryDir _dir;
};

} // namespace testsupport
