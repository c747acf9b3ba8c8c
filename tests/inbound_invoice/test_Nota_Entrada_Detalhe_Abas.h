#pragma once
// The editor's tabs and header groups on a copy of demo invoice 8 (an open services invoice on
// paper, without items), as the demo clerk works them.

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "platform/db/Query.h"
#include "platform/ui/PageControl.h"
#include "support/DemoFixture.h"

#include <QApplication>

#include <functional>

namespace abas_nota {

class AbaNotaTest : public registro::EditorDemoTest {
protected:
    void SetUp() override {
        EditorDemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        nota = NovaNota(8, QStringLiteral("A"), false);
        ASSERT_GT(nota, 0);
    }

    // The invoice moves to a copy of its category with the flags given as "COL = value, ...".
    void CategoriaCom(const QString& flags) {
        const int categoria =
            NovaCategoria(Conta(QStringLiteral("SELECT sequencial_categoria_entrada FROM "
                                               "xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                                    .arg(nota)),
                          flags);
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %2 WHERE "
                           "sequencial_nota_entrada = %1")
                .arg(nota)
                .arg(categoria));
    }

    // Statements separated by ';'.
    void Executa(const QString& sql) {
        for (const QString& comando : sql.split(QLatin1Char(';')))
            Sql(comando);
    }

    // The register made again once the test's rows are in, as the demo clerk works.
    void Entra() {
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        Reabre();
    }

    // The editor shown on the invoice `sequencial` (0: the test's), on the page `aba` when given;
    // `passos` work there; the header's pending changes are dropped and the editor left.
    void NaNota(const std::function<QWidget*()>& aba, const std::function<void(QDialog&)>& passos,
                int sequencial = 0) {
        Altera(sequencial ? sequencial : nota, [&](QDialog& f) {
            f.showNormal();
            if (QWidget* pagina = aba ? aba() : nullptr) {
                editor->PageControl1->SetTabVisible(pagina, true);
                editor->PageControl1->SetActivePage(pagina);
            }
            QApplication::processEvents();
            passos(f);
            if (lista->Q_Nota_Entrada->State() != db::DataSetState::Browse)
                lista->Q_Nota_Entrada->Cancel();
            Sai();
            editor->B_Sair->click();
        });
    }

    // What leaving the editor asks; nothing by default.
    virtual void Sai() {}

    int nota = 0;
};

} // namespace abas_nota
