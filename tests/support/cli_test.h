#pragma once
// Tests that run the built tracto-cli (TRACTO_CLI, defined by the test program) in a
// temporary folder of their own.

#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_support {

class cli_test : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& content) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    run_result run(const QStringList& arguments) const
    {
        return run_program(QStringLiteral(TRACTO_CLI), arguments, dir.path());
    }
    QTemporaryDir dir;
};

}  // namespace test_support
