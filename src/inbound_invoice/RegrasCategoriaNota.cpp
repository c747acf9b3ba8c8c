/*
 * Derives from one category row what an invoice takes from it: switches, starting column values,
 * tabs, order group, party side and numbering. The functions read the row through LinhaCategoria,
 * which settles at construction whether there is a row at all. They keep no state and write
 * nothing to the record; the lists of column and value pairs are returned for the caller to apply.
 */
#include "inbound_invoice/RegrasCategoriaNota.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace xelpa {

// A null pointer and an empty dataset both count as no row. The test runs once, here, while values
// are read later through the pointer, so the dataset must outlive this object.
LinhaCategoria::LinhaCategoria(const db::DataSet* linha)
    : m_linha(linha)
    , m_existe(linha && !linha->IsEmpty()) {}

QVariant LinhaCategoria::Valor(const char* coluna) const {
    return m_existe ? m_linha->FieldByName(QLatin1String(coluna)).Value() : QVariant();
}

// Without a row the answer is 0, so a numeric switch reads as off instead of failing on a missing
// record.
int LinhaCategoria::Numero(const char* coluna) const {
    return m_existe ? m_linha->FieldByName(QLatin1String(coluna)).AsInteger() : 0;
}

ChavesCategoria ChavesCategoria::Da(const LinhaCategoria& c) {
    ChavesCategoria k;
    k.produtorRural = c.Numero("NFE_PRODUTOR_RURAL");
    k.registroC100 = c.Numero("EFD_REGISTROC100");
    k.tituloObrigatorio = c.Numero("OBRIGATORIO_TITULO_PAGAR");
    k.apontamentoRetorno = c.Numero("REALIZAR_APONTAMENTO_RET_REM");
    k.quantidadeCaixa = c.Numero("UTILIZA_QUANTIDADE_CAIXA");
    k.validaComissao = c.Sim("VALIDA_COMISSAO");
    k.validaComissaoCompra = c.Sim("VALIDA_COMISSAO_COMPRA");
    k.validaFechamentoFrete = c.Sim("VALIDA_FECHAMENTO_FRETE_COMPRA");
    k.frete = c.Numero("FRETE");
    k.solicitarBoletim = c.Numero("SOLICITAR_BOLETIM_OCORRENCIA");
    return k;
}

// Without a row the three columns are still listed, each with a null value.
EscritasCabecalho FlagsDaNotaNova(const LinhaCategoria& c) {
    return {{"EH_FRETE", c.Valor("FRETE")},
            {"CREDITO_CIAP", c.Valor("CREDITO_CIAP")},
            {"EXIGE_OS_MNT_APLICACAO_DIRETA", c.Valor("EXIGE_OS_MNT_APLICACAO_DIRETA")}};
}

EscritasCabecalho ModeloDaNotaNova(const LinhaCategoria& c) {
    return {{"CODIGO_MODELO_DOCUMENTO", c.Valor("CODIGO_MODELO_DOCUMENTO_EFD")},
            {"DESCRICAO_MODELO_DOCUMENTO", c.Valor("DESC_MODELO_DOCUMENTO_EFD")},
            {"ID_MODELO_DOCUMENTO_EFD", c.Valor("ID_MODELO_DOCUMENTO_EFD")},
            {"SERIE", c.Valor("SERIE_PADRAO")}};
}

int QuantidadeAuxiliar(const LinhaCategoria& c, bool metodoM) {
    return metodoM ? c.Numero("INFORMAR_QTDE_AUX_MOV_ESTOQUE") : 0;
}

AbasCategoria AbasCategoria::Da(const LinhaCategoria& c) {
    AbasCategoria a;
    a.notasDoFisco = c.Numero("NOTA_TRANSFERENCIA_ICMS") == 1;
    a.numeroRecepcao = c.Sim("SOLICITA_NUMERO_RECEPCAO");
    // Either switch gives the taxes tab, but the inner tabs differ: with only CONTA_DEBITO at 1,
    // impostos and outrosImpostos are true and icmsIpi stays false.
    const bool livro = c.Sim("LIVRO_FISCAL");
    const bool debito = c.Numero("CONTA_DEBITO") == 1;
    a.impostos = livro || debito;
    a.icmsIpi = livro || c.Sim("INCLUIR_ESC_PIS_COFINS");
    a.outrosImpostos = debito;
    a.equipamento = c.Sim("INFORMAR_EQUIPAMENTO_ITEM");
    a.invoice = c.Sim("UTILIZA_INVOICE");
    a.documentosRelacionados = c.Sim("RELACIONAR_DOCUMENTOS");
    a.recepcaoFisica = c.Sim("POSSUI_RECEPCAO_FISICA") || c.Sim("SOLICITAR_BOLETIM_OCORRENCIA") ||
                       c.Sim("POSSUI_RECEPCAO_MATERIAL");
    return a;
}

// The order of the tests is the precedence: a category with both EXIGE_ORDEM_ABASTECIMENTO and
// CONTRATO_DESPESA gives Abastecimento. OrdemCompra is the fallback.
GrupoPedido GrupoPedidoDa(const LinhaCategoria& c) {
    if (c.Sim("SOLICITAR_BOLETIM_OCORRENCIA"))
        return GrupoPedido::Boletim;
    if (c.Sim("EXIGE_ORDEM_ABASTECIMENTO"))
        return GrupoPedido::Abastecimento;
    if (c.Sim("CONTRATO_DESPESA"))
        return GrupoPedido::Contrato;
    return GrupoPedido::OrdemCompra;
}

// A single exception makes this false; for estorno only the value 1 counts.
bool SemTransporte(const LinhaCategoria& c, bool modeloDeTransporte, int estorno) {
    return !c.Sim("REGISTRO_88_GRF") && !c.Sim("IMPORTACAO") && !c.Sim("NFE_ESTORNO") &&
           !modeloDeTransporte && estorno != 1;
}

bool ParteCliente(const LinhaCategoria& c) {
    return c.Sim("DEVOLUCAO");
}

bool NumeracaoPropria(const LinhaCategoria& c, int utilizaNfe) {
    return utilizaNfe == 1 && c.Sim("IMPRIME_NOTA_DEVOLUCAO");
}

// Returns column names, not the series and species themselves. One test picks both, so the pair
// cannot mix sides.
std::pair<QString, QString> SerieEspecieDaNumeracaoPropria(const LinhaCategoria& c) {
    return ParteCliente(c)
               ? std::pair{QStringLiteral("SERIE_DEVOLUCAO_SAIDA"), QStringLiteral("ESPECIE_DEVOLUCAO_SAIDA")}
               : std::pair{QStringLiteral("SERIE_MATERIA_PRIMA"), QStringLiteral("ESPECIE_MATERIA_PRIMA")};
}

bool ImportacaoCat108(const LinhaCategoria& c) {
    return c.Sim("IMPORTACAO") && c.Sim("PORTARIA_CAT108_2013");
}

} // namespace xelpa
