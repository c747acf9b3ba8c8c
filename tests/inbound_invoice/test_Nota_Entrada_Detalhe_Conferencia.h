#pragma once
// What the tests of the divergences, the conference tab, the close and the reopen share: the
// editor shown on a copy of a demo invoice, rows of the tables those actions read and write, and
// a picture of every row they may change, to prove that a refused action changed nothing.

#include "support/DemoFixture.h"

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "support/RowPicture.h"

#include <functional>

namespace conferencia {

class ConferenciaTest : public registro::EditorDemoTest {
protected:
    // A copy of demo invoice 8 (a service invoice on paper, with items) under a new key and number.
    int NovaNota(const QString& situacao);
    // One divergence of the invoice: tipo 'O'/'A', situacao 'P'/'R'.
    void Divergencia(int nota, const char* tipo, const char* situacao, const char* origem = "XX");
    // One payable of the invoice.
    int Titulo(int nota, const QString& origem, const QString& valor = QStringLiteral("150.00"));
    // Runs statements separated by ';' (a dollar-quoted body keeps its own).
    void Comandos(const QString& sql);
    // The server refuses, with `mensagem`, an update of the invoice's header row whose new values
    // meet `condicao` (a trigger named `nome`).
    void RecusaNoServidor(const char* nome, int nota, const char* condicao, const char* mensagem);
    // A column of the invoice's header row.
    QString Coluna(int nota, const char* coluna);
    // Every row the close and the reopen may change: EXPECT_TRUE(antes.Unchanged()) afterwards.
    testsupport::RowPicture Foto();
    // Shows the editor on the invoice; `driver` works on it while it is open and leaves it.
    using EditorDemoTest::Altera;
    void Altera(int nota, const std::function<void()>& driver);
    // Leaves the editor without saving.
    void Sai();
};

} // namespace conferencia
