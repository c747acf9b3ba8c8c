// The category exit's rules without a screen: an unknown category decides nothing, the order group's
// first match wins, and what carries transport and numbers itself.

#include "inbound_invoice/RegrasCategoriaNota.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataSet.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace xelpa;

namespace {

// One category row with the columns given (every other flag column 0).
class CategoriaDeTeste {
public:
    // Builds the row in dataset order: declare the fields, open, append, write the given flags,
    // post. Flags missing from the map are never written, so the cases rely on an untouched
    // integer field counting as not set.
    explicit CategoriaDeTeste(const std::map<std::string, int>& colunas) {
        // A flag used in a case must also be in this list, because the loop below looks each one
        // up by name among these fields.
        for (const char* c : {"SOLICITAR_BOLETIM_OCORRENCIA", "EXIGE_ORDEM_ABASTECIMENTO", "CONTRATO_DESPESA",
                              "REGISTRO_88_GRF", "IMPORTACAO", "NFE_ESTORNO", "DEVOLUCAO",
                              "IMPRIME_NOTA_DEVOLUCAO", "PORTARIA_CAT108_2013"})
            m_linha.AddField(QLatin1String(c), db::FieldType::Integer);
        m_linha.Open();
        m_linha.Append();
        for (const auto& [coluna, valor] : colunas)
            m_linha.FieldByName(QString::fromStdString(coluna)).SetAsInteger(valor);
        m_linha.Post();
    }
    // The row is built over a pointer to m_linha, so keep the fixture in a named variable for as
    // long as the row is read.
    LinhaCategoria Linha() const { return LinhaCategoria(&m_linha); }

private:
    db::MemDataSet m_linha;
};

} // namespace

TEST(RegrasCategoriaNota, AnUnknownCategoryReadsAsNullAndZero) {
    // A null dataset stands for a category that was not found.
    const LinhaCategoria nenhuma(nullptr);
    EXPECT_FALSE(nenhuma.Existe());
    // The same absent row reads as null through Valor but as 0 through Numero, so only Valor can
    // tell a missing value from a zero.
    EXPECT_TRUE(nenhuma.Valor("OBRIGATORIO_ORDEM_COMPRA").isNull());
    EXPECT_EQ(nenhuma.Numero("FRETE"), 0);
    EXPECT_EQ(QuantidadeAuxiliar(nenhuma, true), 0);
}

TEST(RegrasCategoriaNota, TheOrderGroupTheTransportAndTheNumbering) {
    struct Caso {
        const char* nome;
        std::map<std::string, int> colunas;
        GrupoPedido grupo;
        bool semTransporte; // an NF-e model, not reversed
        bool propria;       // the company uses NF-e
        // Checked in every case, even where propria is false, so it shows the column choice alone:
        // DEVOLUCAO gives SERIE_DEVOLUCAO_SAIDA, the rest SERIE_MATERIA_PRIMA.
        const char* serie;  // the parameters' series column of a self-numbered invoice
        bool cat108;
    };
    // The first cases peel off the precedence one flag at a time: all three flags give Boletim,
    // without the report flag Abastecimento, with the contract flag alone Contrato, and with none
    // OrdemCompra.
    const Caso casos[] = {
        {"plain purchase", {}, GrupoPedido::OrdemCompra, true, false, "SERIE_MATERIA_PRIMA", false},
        {"report wins over all",
         {{"SOLICITAR_BOLETIM_OCORRENCIA", 1}, {"EXIGE_ORDEM_ABASTECIMENTO", 1}, {"CONTRATO_DESPESA", 1}},
         GrupoPedido::Boletim,
         true,
         false,
         "SERIE_MATERIA_PRIMA",
         false},
        {"supply order over contract",
         {{"EXIGE_ORDEM_ABASTECIMENTO", 1}, {"CONTRATO_DESPESA", 1}},
         GrupoPedido::Abastecimento,
         true,
         false,
         "SERIE_MATERIA_PRIMA",
         false},
        {"contract",
         {{"CONTRATO_DESPESA", 1}},
         GrupoPedido::Contrato,
         true,
         false,
         "SERIE_MATERIA_PRIMA",
         false},
        {"a flag of 2 is not set",
         {{"SOLICITAR_BOLETIM_OCORRENCIA", 2}},
         GrupoPedido::OrdemCompra,
         true,
         false,
         "SERIE_MATERIA_PRIMA",
         false},
        {"import under CAT 108",
         {{"IMPORTACAO", 1}, {"PORTARIA_CAT108_2013", 1}},
         GrupoPedido::OrdemCompra,
         false,
         false,
         "SERIE_MATERIA_PRIMA",
         true},
        {"register 88",
         {{"REGISTRO_88_GRF", 1}},
         GrupoPedido::OrdemCompra,
         false,
         false,
         "SERIE_MATERIA_PRIMA",
         false},
        {"printed return",
         {{"DEVOLUCAO", 1}, {"IMPRIME_NOTA_DEVOLUCAO", 1}},
         GrupoPedido::OrdemCompra,
         true,
         true,
         "SERIE_DEVOLUCAO_SAIDA",
         false},
        {"printed purchase",
         {{"IMPRIME_NOTA_DEVOLUCAO", 1}},
         GrupoPedido::OrdemCompra,
         true,
         true,
         "SERIE_MATERIA_PRIMA",
         false},
    };
    for (const Caso& c : casos) {
        // Adds the case name to any failure message, since all cases share the same assertion
        // lines.
        SCOPED_TRACE(c.nome);
        const CategoriaDeTeste categoria(c.colunas);
        const LinhaCategoria linha = categoria.Linha();
        // A failure here leaves the whole test, skipping the remaining cases, while the EXPECT
        // checks below let the loop go on.
        ASSERT_TRUE(linha.Existe());
        EXPECT_EQ(GrupoPedidoDa(linha), c.grupo);
        EXPECT_EQ(SemTransporte(linha, false, 0), c.semTransporte);
        // A freight document's model and a reversal carry transport whatever the category says.
        EXPECT_FALSE(SemTransporte(linha, true, 0));
        // The reversal comes in as the last argument, not from the row: no case sets NFE_ESTORNO.
        EXPECT_FALSE(SemTransporte(linha, false, 1));
        // Both conditions are needed: "printed purchase" is true with 1 for the company and false
        // with 0.
        EXPECT_EQ(NumeracaoPropria(linha, 1), c.propria);
        EXPECT_FALSE(NumeracaoPropria(linha, 0)) << "a company without NF-e numbers nothing itself";
        EXPECT_EQ(SerieEspecieDaNumeracaoPropria(linha).first, QLatin1String(c.serie));
        EXPECT_EQ(ImportacaoCat108(linha), c.cat108);
    }
}
