#pragma once
// A print's text against its golden file in tests/data/printing; XELPA_GRAVA_GOLDEN=1 writes the
// file instead (only for a change meant to alter what is printed).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace notateste {

inline void ComparaComGolden(const QString& nome, const QByteArray& atual) {
    QFile golden(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/printing/") + nome);
    if (qEnvironmentVariableIsSet("XELPA_GRAVA_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(atual);
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << nome.toStdString();
    EXPECT_EQ(QString::fromUtf8(atual).toStdString(), QString::fromUtf8(golden.readAll()).toStdString())
        << nome.toStdString();
}

} // namespace notateste
