#pragma once
// One outbound NF-e of a company of its own, with two items (the first with an import declaration
// and two additions), a referenced return, a listed key, an invoice with two instalments, two
// export places, a contributor note, two parties authorised to download the XML and billing
// e-mails of the recipient and the carrier. Every test starts from it and changes what it looks at.

#include "edocs/tx2/MontaNFe.h"
#include "edocs/tx2/TextoTX2.h"

#include "support/DbFixture.h"
#include "support/Textos.h"

#include <QFile>

namespace tx2test {

inline constexpr qint64 kNota = 880001;
inline constexpr qint64 kItem1 = 880101;
inline constexpr qint64 kItem2 = 880102;
inline const QString kChave = QStringLiteral("41260311222333000181550020000012341000012345");

// A test in a transaction of its own over the states and municipalities (PR, SP; Toledo, São
// Paulo) of every fixture's parties, with the fixture's own rows.
class FixtureTX2 : public testsupport::DbTest {
protected:
    // Sets the database up, begins the transaction, runs the script (statements ended by ";\n").
    void Prepara(const QString& script);
};

class NFeTest : public FixtureTX2 {
protected:
    void SetUp() override;

    // The block of the fixture's NF-e; the log's lines in `log`.
    QStringList Monta(const QString& ambiente = QStringLiteral("Homologação"));
    edocs::tx2::ContextoNFe Contexto(const QString& ambiente);
    // The lines between the first INCLUIRPARTE=grupo and its SALVARPARTE=grupo.
    static QStringList Parte(const QStringList& linhas, const QString& grupo, int qual = 0);
    static int Conta(const QStringList& linhas, const QString& linha) { return int(linhas.count(linha)); }

    QStringList log;
    QDateTime agora = QDateTime(QDate(2026, 3, 10), QTime(11, 0));
};

// The golden file's bytes, from tests/data/edocs_tx2.
QByteArray Golden(const QString& nome);
// Writes what a test produced beside the build, for a look when it differs from its golden file.
void GuardaProduzido(const QString& nome, const QByteArray& texto);

} // namespace tx2test
