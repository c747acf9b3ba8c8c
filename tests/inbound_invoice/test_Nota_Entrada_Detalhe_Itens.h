#pragma once
// The fixture of the tests of the invoice editor's items, taxes tab and totals: each test works on
// its own copy of the demo installation, on an invoice copied from a demo invoice under a new key,
// whose items may be stocked in their warehouse (the warehouse check needs it).
#include "support/DemoFixture.h"

#include "framework/U_PesquisaGlobal5.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/FormDriver.h"

#include <QToolButton>

namespace itens {

// An exact decimal for a field ('.' text).
inline QVariant Dec(const char* texto) {
    return QVariant::fromValue(core::Decimal::FromString(texto));
}

class ItensTest : public registro::EditorDemoTest {
protected:
    // The demo invoice `modelo` with its items under a new key and number, open ('A'), on paper
    // (no access key to check), its items' materials active in their warehouse.
    int Copia(int modelo) {
        const int chave = Scalar(QStringLiteral("SELECT nextval('xelpa_mat.sq_nota_entrada')")).toInt();
        Sql(QStringLiteral(R"(
INSERT INTO xelpa_mat.nota_entrada
SELECT c.* FROM xelpa_mat.nota_entrada n, LATERAL jsonb_populate_record(n, jsonb_build_object('sequencial_nota_entrada', %1, 'situacao', 'A',
        'nota_entrada', 700000 + %1, 'chave_acesso_nfe', NULL, 'id_nota_fiscal', NULL,
        'data_baixa_divergencia', NULL, 'id_modelo_documento_efd', 1)) c
 WHERE n.sequencial_nota_entrada = %2)")
                .arg(chave)
                .arg(modelo));
        Sql(QStringLiteral(R"(
INSERT INTO xelpa_mat.item_entrada
SELECT c.* FROM xelpa_mat.item_entrada i,
       LATERAL jsonb_populate_record(i, jsonb_build_object('sequencial_item_entrada',
               nextval('xelpa_mat.sq_item_entrada'), 'sequencial_nota_entrada', %1)) c
 WHERE i.sequencial_nota_entrada = %2 ORDER BY i.sequencial_item_entrada)")
                .arg(chave)
                .arg(modelo));
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.estoque (codigo_almoxarifado, codigo_material, ativo) "
                "SELECT DISTINCT codigo_almoxarifado, codigo_material, 1 FROM xelpa_mat.item_entrada "
                "WHERE sequencial_nota_entrada = %1 ON CONFLICT DO NOTHING")
                .arg(chave));
        return chave;
    }

    // Runs statements separated by ';' (none of them holds one in a literal).
    void Roteiro(const QString& sql) {
        for (const QString& comando : sql.split(QLatin1Char(';')))
            if (!comando.trimmed().isEmpty())
                Sql(comando);
    }

    // On the search the button opens: column `coluna` of every row offered, then the row whose
    // column holds `escolha` chosen (none: cancelled). `colunaPesquisada` is the column the
    // search box starts on.
    QStringList Pesquisa5(QToolButton* botao, int coluna, const QString& escolha) {
        QStringList oferecidas;
        modals.Drive(QStringLiteral("F_PesquisaGlobal5"), [&](QDialog& d) {
            auto& pesquisa = static_cast<xelpa::TF_PesquisaGlobal5&>(d);
            colunaPesquisada = pesquisa.ComboBox1->currentText();
            db::Query& q = *pesquisa.Query;
            for (q.First(); !q.Eof(); q.Next())
                oferecidas << q.Fields(coluna).AsString();
            if (escolha.isEmpty()) {
                testsupport::Clica(d, QStringLiteral("B_Cancela"));
                return;
            }
            q.First();
            while (!q.Eof() && q.Fields(coluna).AsString() != escolha)
                q.Next();
            EXPECT_FALSE(q.Eof());
            testsupport::Clica(d, QStringLiteral("B_OK"));
        });
        botao->setEnabled(true);
        botao->click();
        return oferecidas;
    }

    QString colunaPesquisada;

    db::Query& Itens() { return *editor->Q_Item_Entrada; }
    db::Field& Campo(const char* nome) { return Itens().FieldByName(QLatin1String(nome)); }
};

} // namespace itens
