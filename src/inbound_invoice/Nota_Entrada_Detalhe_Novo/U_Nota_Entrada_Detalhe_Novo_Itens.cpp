// The invoice's items in the editor: the item record and its writer, the defaults of a new item,
// what follows a post and a delete, the grid's selection, search and delete, and the checks that
// every item passes before it is posted, whoever edits it.
//
// One user action is one unit of work: an applied item post regenerates the tax book and the
// header totals in the same transaction, and a delete removes the item's dependent rows in the
// transaction that deletes the item. Every check runs before anything is written.
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/DetailEditorBase.h"
#include "framework/U_XELPA.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_OC_Novo.h"
#include "invoice_items/BensItemEntrada.h"
#include "invoice_items/LotesItemEntrada.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoice_items/ValidaTributacaoItem.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace xelpa {

namespace {

using core::Decimal;
using invoice_items::EntradaIcms;
using invoice_items::EntradaIpi;
using invoice_items::EntradaPisCofins;
using invoice_items::ResultadoValidacao;
using invoice_items::ValidaBaseCreditoCfop;
using invoice_items::ValidaCfopEntrada;
using invoice_items::ValidaPisCofinsPessoaFisica;
using invoice_items::ValidaSituacaoTributariaIcms;
using invoice_items::ValidaSituacaoTributariaIpi;
using invoice_items::ValidaSituacaoTributariaPisCofins;
using invoice_items::ValidaTipoCreditoCfop;

// Columns of ITEM_ENTRADA written as they are read, on insert and update.
const char* const kColunasItem[] = {"CODIGO_ALMOXARIFADO",
                                    "CODIGO_MATERIAL",
                                    "UTILIZACAO",
                                    "CODIGO_UNIDADE_MEDIDA",
                                    "VALOR_UNITARIO_ITEM",
                                    "PERCENTUAL_DESCONTO_ITEM",
                                    "VALOR_DESCONTO_ITEM",
                                    "UNIDADE_ENTRADA",
                                    "QUANTIDADE_CAIXA",
                                    "APLICACAO_DIRETA",
                                    "DETALHES",
                                    "CODIGO_SITUACAO_TRIBUTARIA",
                                    "CODIGO_NATUREZA_OPERACAO",
                                    "ID_BEM",
                                    "DESCRICAO_BEM",
                                    "COMPLEMENTO_BEM",
                                    "ID_CATEGORIA_BEM",
                                    "ID_MARCA_BEM",
                                    "ID_MODELO_BEM",
                                    "NUMERO_SERIE_BEM",
                                    "VALOR_BASE_DEPRECIACAO_BEM",
                                    "VIDA_UTIL_BEM",
                                    "TAXA_DEPRECIACAO_BEM",
                                    "VALOR_DEPRECIACAO_ACUMULADA",
                                    "CODIGO_OBJETO_CUSTO_BEM",
                                    "ID_LOCAL_BEM",
                                    "RESPONSAVEL_BEM",
                                    "OBSERVACAO_LOCAL_BEM",
                                    "CODIGO_BEM_INICIAL",
                                    "ID_AGREGADO",
                                    "NUMERO_PLACA_REGISTRO",
                                    "GERAR_CIAP_BEM",
                                    "VALOR_BASE_CIAP_BEM",
                                    "NUMERO_PARCELA_CIAP_BEM",
                                    "VALOR_ORIGINAL_CIAP_BEM",
                                    "CREDITA_PIS",
                                    "CREDITA_COFINS",
                                    "ALIQUOTA_PIS",
                                    "ALIQUOTA_COFINS",
                                    "ALIQUOTA_PERCENTUAL_PIS",
                                    "ALIQUOTA_PERCENTUAL_COFINS",
                                    "SITUACAO_TRIBUTARIA_IPI",
                                    "SITUACAO_TRIBUTARIA_PIS",
                                    "SITUACAO_TRIBUTARIA_COFINS",
                                    "BASE_CALCULO_ICMS",
                                    "VALOR_ICMS_NFE",
                                    "BASE_CALCULO_ICMS_ST",
                                    "ALIQUOTA_ICMS_ST",
                                    "ALIQUOTA_REDUCAO_ICMS_ST",
                                    "VALOR_ICMS_ST",
                                    "CREDITA_ICMS_ST",
                                    "FORMATO_ICMS_ST_RETIDO",
                                    "BASE_CALCULO_ICMS_ST_RETIDO",
                                    "ALIQUOTA_ICMS_ST_RETIDO",
                                    "ALIQUOTA_RED_ICMS_ST_RETIDO",
                                    "VALOR_ICMS_ST_RETIDO",
                                    "DIFERENCIAL_ALIQUOTA",
                                    "ALIQUOTA_ICMS_INTERNO",
                                    "BASE_DIFERENCIAL_ALIQUOTA",
                                    "LIBERA_BASE_DIF_ALIQUOTA",
                                    "VALOR_DIFERENCIAL_ALIQUOTA",
                                    "ALIQUOTA_ESTADO_ORIGEM",
                                    "CREDITA_DIFERENCIAL_ALIQUOTA",
                                    "FORMA_CALCULO_DIFAL",
                                    "DIFAL_BASE_ICMS_DESTINO",
                                    "DIFAL_ALIQUOTA_ICMS_DESTINO",
                                    "DIFAL_VALOR_ICMS_DESTINO",
                                    "DIFAL_ALIQUOTA_REDUCAO_DESTINO",
                                    "DIFAL_PERCENTUAL_PARTILHA",
                                    "DIFAL_PERCENTUAL_POBREZA",
                                    "DIFAL_VALOR_COMBATE_POBREZA",
                                    "DIFAL_VALOR_ICMS_INICIO",
                                    "DIFAL_ALIQUOTA_INTERESTADUAL",
                                    "VALOR_FRETE",
                                    "DESPESAS_ACESSORIAS",
                                    "BASE_CALCULO_IPI",
                                    "VALOR_IPI_NFE",
                                    "CODIGO_TIPO_CREDITO",
                                    "CODIGO_BASE_CREDITO",
                                    "CREDITO_PRESUMIDO_PIS_COFINS",
                                    "VALOR_PIS_NFE",
                                    "VALOR_COFINS_NFE",
                                    "BASE_CALCULO_PIS",
                                    "BASE_CALCULO_COFINS",
                                    "VALOR_ISS",
                                    "ALIQUOTA_ISS",
                                    "BASE_CALCULO_ISS",
                                    "NUMERO_DI",
                                    "DATA_REGISTRO_DI",
                                    "TIPO_DI",
                                    "ID_ENTIDADE_EXPORTADOR",
                                    "NUMERO_ACDRAW",
                                    "LOCAL_DESEMBARACO",
                                    "UF_DESEMBARACO",
                                    "DATA_DESEMBARACO",
                                    "BASE_CALCULO_IMPORTACAO",
                                    "DESPESAS_ADUANEIRAS",
                                    "VALOR_IMPOSTO_IMPORTACAO",
                                    "IOF",
                                    "IMPORT_TIPO_INTERMEDIADOR",
                                    "IMPORT_ID_ENTIDADE_INTER",
                                    "IMPORT_VALOR_ADICIONAL_RENOV",
                                    "TPVIA_TRANSPORTE_INTERMEDIARIO",
                                    "TRIBUTACAO_ALTERADA_MANUAL",
                                    "DESTACA_IPI_BASE_CALCULO_ICMS",
                                    "IMPRIME_OBS_LIVROS",
                                    "IMPRIME_OBS_ALIQUOTA_ICMS",
                                    "IMPRIME_OBS_VALOR_ICMS",
                                    "IMPRIME_OBS_BASE_CALCULO_ICMS",
                                    "IMPRIME_OBS_CST_ICMS_NOTA",
                                    "IMPRIME_OBS_ALIQUOTA_REDUCAO",
                                    "IVA_INCISO",
                                    "IVA_CAIXA",
                                    "NCM",
                                    "QUANTIDADE_AUXILIAR",
                                    "NAO_CONSIDERA_DESCONTO",
                                    "PREV_POSSUI_CONTRIBUICAO",
                                    "CODIGO_TIPO_IMPOSTO",
                                    "CODIGO_TIPO_SERVICO",
                                    "PREV_BASE_CALCULO",
                                    "PREV_ALIQUOTA",
                                    "PREV_RETENCAO_SUBCONTRATADO",
                                    "PREV_BASE_15_ANOS",
                                    "PREV_BASE_20_ANOS",
                                    "PREV_BASE_25_ANOS",
                                    "PREV_ALIQUOTA_15_ANOS",
                                    "PREV_ALIQUOTA_20_ANOS",
                                    "PREV_ALIQUOTA_25_ANOS",
                                    "PREV_RETENCAO_PRINCIPAL",
                                    "PREV_RETENCAO_ADICIONAL",
                                    "LIBERA_RETENCAO_PRINCIPAL",
                                    "LIBERA_RETENCAO_ADICIONAL",
                                    "SEQUENCIAL_NOTA_SAIDA",
                                    "ICMS_DIFERIDO",
                                    "ID_PARAMETRO_IMP_ENT_ICMS",
                                    "ID_PARAMETRO_IMP_ENT_IPI",
                                    "ID_PARAMETRO_IMP_ENT_PISCOFINS",
                                    "MOTIVO_DESONERACAO_ICMS",
                                    "COD_AJUSTE_ICMS_DESONERADO",
                                    "VALOR_ICMS_DESTACADO_NFE",
                                    "OPERACAO_ST_DIEF"};

// Columns stored as 0 when Null.
const char* const kColunasZero[] = {"VALOR_TOTAL",
                                    "ICMS",
                                    "IPI",
                                    "QUANTIDADE",
                                    "QUANTIDADE_CONFERIDA",
                                    "VALOR_UNITARIO",
                                    "PERCENTUAL_DESCONTO",
                                    "VALOR_DESCONTO",
                                    "PERCENTUAL_ACRESCIMO",
                                    "VALOR_ACRESCIMO",
                                    "REDUCAO_ICMS",
                                    "CREDITA_ICMS",
                                    "CREDITA_IPI",
                                    "QUANTIDADE_CONVERSAO",
                                    "VALOR_MERCADORIA",
                                    "VALOR_IPI",
                                    "QUANTIDADE_UND",
                                    "ALIQUOTA_DESONERACAO",
                                    "VALOR_DESONERACAO"};

// Unlock flags: stored from the read column of the same name with suffix 1.
const char* const kLiberados[] = {"LIBERADO_VALOR_ICMS_NFE", "LIBERADO_VALOR_IPI_NFE",
                                  "LIBERADO_VALOR_PIS_NFE", "LIBERADO_VALOR_COFINS_NFE",
                                  "LIBERADO_VALOR_ISS"};

// One column of the item's INSERT or UPDATE. valor is not a value but the SQL expression that goes
// into the statement, for example ":NCM" or "COALESCE(:QUANTIDADE, 0)", so it may name a parameter
// other than the column itself.
struct Atribuicao {
    QString coluna, valor;
};

// Builds the one list from which both insercaoItem and alteracaoItem are made, so a column added
// here, or to the arrays above, reaches both statements. With insercao true it also adds the keys
// and DESCONTO_NOTA, and it takes a different source for SITUACAO_TRIBUTARIA_ICMS.
QList<Atribuicao> atribuicoesItem(bool insercao) {
    QList<Atribuicao> a;
    for (const char* c : kColunasItem) {
        // The ST code of the state declaration is written by the update only when it belongs to the
        // item's CFOP; a new item stores the code its CFOP gives too.
        a.append({QLatin1String(c), QLatin1Char(':') + QLatin1String(c)});
    }
    // A Null read from the row is turned into 0 by the statement, not by the dataset: QUANTIDADE
    // becomes "COALESCE(:QUANTIDADE, 0)". The row in memory can therefore still show Null after a
    // save that stored 0.
    for (const char* c : kColunasZero)
        a.append({QLatin1String(c), QStringLiteral("COALESCE(:%1, 0)").arg(QLatin1String(c))});
    // The two invoice rates are copies of ICMS and IPI and have no editing of their own here. They
    // are bound without COALESCE, so a Null ICMS is stored as 0 in ICMS but stays Null in
    // ALIQUOTA_ICMS_NFE.
    a.append({QStringLiteral("ALIQUOTA_ICMS_NFE"), QStringLiteral(":ICMS")});
    a.append({QStringLiteral("ALIQUOTA_IPI_NFE"), QStringLiteral(":IPI")});
    // The parameter carries the suffix and the column does not: LIBERADO_VALOR_ISS is written from
    // :LIBERADO_VALOR_ISS1. Code that sets one of these flags on the row must set the field with
    // the 1, as the defaults of a new item do; a value left in the plain name is not what gets
    // stored.
    for (const char* c : kLiberados)
        a.append({QLatin1String(c), QLatin1Char(':') + QLatin1String(c) + QLatin1Char('1')});
    a.append({QStringLiteral("LIBERA_VALOR_DESONERACAO"),
              QStringLiteral("COALESCE(:LIBERA_VALOR_DESONERACAO1, 0)")});
    // A new item's ICMS situation is its CST; an update keeps the column's own value.
    a.append({QStringLiteral("SITUACAO_TRIBUTARIA_ICMS"), insercao
                                                              ? QStringLiteral(":CODIGO_SITUACAO_TRIBUTARIA")
                                                              : QStringLiteral(":SITUACAO_TRIBUTARIA_ICMS")});
    // Keys are given once, at insertion. The UPDATE leaves out SEQUENCIAL_MATERIAL and
    // DESCONTO_NOTA too, so a change of either made in the row is not stored by saving an existing
    // item through this statement.
    if (insercao) {
        a.append({QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), QStringLiteral(":SEQUENCIAL_ITEM_ENTRADA")});
        a.append({QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral(":SEQUENCIAL_NOTA_ENTRADA")});
        a.append({QStringLiteral("SEQUENCIAL_MATERIAL"), QStringLiteral(":SEQUENCIAL_MATERIAL")});
        a.append({QStringLiteral("DESCONTO_NOTA"), QStringLiteral("COALESCE(:DESCONTO_NOTA, 0)")});
    }
    return a;
}

// Columns and expressions are collected in step from the same list, so the n-th name always meets
// the n-th value. Adding to one list without the other would shift the values that follow.
QString insercaoItem() {
    QStringList colunas, valores;
    for (const Atribuicao& a : atribuicoesItem(true)) {
        colunas << a.coluna;
        valores << a.valor;
    }
    return QStringLiteral("INSERT INTO XELPA_MAT.ITEM_ENTRADA (%1) VALUES (%2)")
        .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
}

// Each pair becomes "COLUMN = expression". The WHERE uses the OLD_ parameter, the key as it was
// read, so the row is found by its original key.
QString alteracaoItem() {
    QStringList sets;
    for (const Atribuicao& a : atribuicoesItem(false))
        sets << a.coluna + QStringLiteral(" = ") + a.valor;
    return QStringLiteral("UPDATE XELPA_MAT.ITEM_ENTRADA SET %1 WHERE SEQUENCIAL_ITEM_ENTRADA = "
                          ":OLD_SEQUENCIAL_ITEM_ENTRADA")
        .arg(sets.join(QStringLiteral(", ")));
}

// A number of the row, Null as 0.
Decimal D(db::Query& q, const char* nome) {
    // A column that the select lacks also reads as 0. Checks written as D(...) <= 0 or IsZero()
    // therefore treat a missing column, a Null and a real zero alike; where the difference matters
    // the field itself has to be asked.
    db::Field* f = q.FindField(QLatin1String(nome));
    return f && !f->IsNull() ? f->AsBCD() : Decimal();
}

// Sets a field if the row has it and otherwise does nothing. This lets the defaults and the
// clearing steps name columns that a given item select may not bring, but a misspelt name also
// passes without a sound.
void Z(db::Query& q, const char* nome, const QVariant& v) {
    if (db::Field* f = q.FindField(QLatin1String(nome)))
        f->SetValue(v);
}

// Blank means missing column, Null or nothing but spaces. A number 0 is not blank, since its text
// is "0"; rules that also refuse zero have to test D(...) besides this.
bool vazio(db::Query& q, const char* nome) {
    db::Field* f = q.FindField(QLatin1String(nome));
    return !f || f->IsNull() || f->AsString().trimmed().isEmpty();
}

// The number in its shortest decimal form.
QString curto(const QVariant& v) {
    // Zeros are trimmed only after a decimal point, so 100 stays "100" while 1.500 becomes "1.5"
    // and 2.000 becomes "2" once its bare point is cut too. The comparison of old and new CFOP
    // relies on this: the same number read with a different scale gives the same text.
    if (auto d = core::DecimalFromVariant(v)) {
        QString s = d->ToString();
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s;
    }
    // What is not a number is returned as its plain text.
    return v.toString();
}

// A validator's answer: a refusal shows its message (raises on a batch's road) and aborts; a
// warning that lets the item pass is shown on the screen only.
void aplica(const ContextoRegras& contexto, const ResultadoValidacao& r) {
    // RecusaItem does not come back, so the lines below are reached by an accepted result only. On
    // a batch an accepted result's message is dropped, because there is no one to read it and the
    // item is valid.
    if (!r.ok)
        RecusaItem(contexto, r.mensagem, r.tipo);
    if (!r.mensagem.isEmpty() && contexto.NaTela())
        ui::MessageDlg(r.mensagem, r.tipo, ui::mbOK);
}

} // namespace

// --- refusals shared by the item rules

void RecusaItem(const ContextoRegras& contexto, const QString& texto, ui::MsgDlgType tipo) {
    // The way out depends on who is editing. A batch gets an exception that carries the text, so
    // the caller can record it; the screen gets a dialog and then a silent abort. Callers count on
    // control not returning: code after a refusal reads rows and values that the refusal has just
    // ruled out.
    if (!contexto.NaTela())
        throw core::Exception(kMultiCteInconsistente + QLatin1Char('\n') + texto);
    // An empty text aborts without a dialog, which suits a rule that has already told the user
    // what is wrong.
    if (!texto.isEmpty())
        ui::MessageDlg(texto, tipo, ui::mbOK);
    ui::Abort();
}

// A warning never stops the post. On a batch it leaves no trace at all, so a condition that a
// batch must report has to go through RecusaItem instead.
void AvisaItem(const ContextoRegras& contexto, const QString& texto) {
    if (contexto.NaTela())
        ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
}

// The item's display formats: money and bases with thousands, quantities with four decimals, unit
// prices and costs with six or seven, rates as plain percentages (the withholding's as well). A
// column the item select lacks is skipped.
const struct {
    // The mask becomes the field's DisplayFormat when the list opens. It changes how the number is
    // shown, not the digits that are held or stored.
    const char* formato;
    // Columns that share the mask. Names may be listed even if a select does not bring them,
    // because the lookup skips what it cannot find.
    std::initializer_list<const char*> campos;
} kFormatosItem[] = {
    {"###,###,##0.00",
     {"VALOR_TOTAL",
      "VALOR_IPI",
      "VALOR_MERCADORIA",
      "ICMS",
      "IPI",
      "PERCENTUAL_DESCONTO",
      "PERCENTUAL_ACRESCIMO",
      "VALOR_DESCONTO",
      "VALOR_ACRESCIMO",
      "VALOR_BASE_DEPRECIACAO_BEM",
      "VALOR_DEPRECIACAO_ACUMULADA",
      "BASE_CALCULO_ICMS_ST",
      "VALOR_ICMS_ST",
      "VALOR_ICMS_NFE",
      "BASE_CALCULO_ICMS",
      "VALOR_FRETE",
      "VALOR_IPI_NFE",
      "BASE_CALCULO_IPI",
      "BASE_CALCULO_PIS",
      "BASE_CALCULO_COFINS",
      "VALOR_PIS_NFE",
      "VALOR_COFINS_NFE",
      "BASE_CALCULO_ISS",
      "VALOR_ISS",
      "DESPESAS_ACESSORIAS",
      "DESPESAS_ADUANEIRAS",
      "IOF",
      "BASE_CALCULO_IMPORTACAO",
      "VALOR_IMPOSTO_IMPORTACAO",
      "BASE_CALCULO_ICMS_ST_RETIDO",
      "DESCONTO_NOTA",
      "VALOR_ICMS_ST_RETIDO",
      "IMPRIME_OBS_VALOR_ICMS",
      "IMPRIME_OBS_BASE_CALCULO_ICMS",
      "DIFAL_BASE_ICMS_DESTINO",
      "DIFAL_VALOR_ICMS_INICIO",
      "DIFAL_VALOR_ICMS_DESTINO",
      "DIFAL_VALOR_COMBATE_POBREZA",
      "BASE_DIFERENCIAL_ALIQUOTA",
      "DIFERENCIAL_ALIQUOTA",
      "VALOR_DESONERACAO",
      "VALOR_ICMS_DESTACADO_NFE",
      "VALOR_DIFERENCIAL_ALIQUOTA",
      "PREV_BASE_CALCULO",
      "PREV_BASE_15_ANOS",
      "PREV_BASE_20_ANOS",
      "PREV_BASE_25_ANOS",
      "PREV_RETENCAO_PRINCIPAL",
      "PREV_RETENCAO_SUBCONTRATADO",
      "PREV_VALOR_PROCESSO_PRINCIPAL",
      "PREV_TOTAL_PRINCIPAL",
      "PREV_RETENCAO_ADICIONAL",
      "PREV_VALOR_PROCESSO_ADICIONAL",
      "PREV_TOTAL_ADICIONAL",
      "PREV_TOTAL_GERAL"}},
    {"###,###,##0.0000", {"QUANTIDADE_CONVERSAO", "REDUCAO_ICMS", "ALIQUOTA_REDUCAO_ICMS_ST"}},
    {",0.0000", {"QUANTIDADE_UND", "ICMS_DIFERIDO"}},
    {"###,##0.0000000", {"VALOR_UNITARIO"}},
    {",0.0000000", {"VALOR_UNITARIO_ITEM"}},
    {"###,##0.000000", {"CUSTO_MEDIO"}},
    {",0.00",
     {"PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "TAXA_DEPRECIACAO_BEM", "VALOR_ORIGINAL_CIAP_BEM"}},
    {",0.000", {"VALOR_BASE_CIAP_BEM"}},
    {"#0.00",
     {"ALIQUOTA_ICMS_ST",
      "CREDITO_PRESUMIDO_PIS_COFINS",
      "ALIQUOTA_ICMS_INTERNO",
      "ALIQUOTA_ISS",
      "ALIQUOTA_ICMS_ST_RETIDO",
      "ALIQUOTA_RED_ICMS_ST_RETIDO",
      "IMPRIME_OBS_ALIQUOTA_ICMS",
      "IMPRIME_OBS_ALIQUOTA_REDUCAO",
      "IMPORT_VALOR_ADICIONAL_RENOV",
      "DIFAL_ALIQUOTA_ICMS_DESTINO",
      "DIFAL_PERCENTUAL_PARTILHA",
      "DIFAL_ALIQUOTA_REDUCAO_DESTINO",
      "DIFAL_ALIQUOTA_INTERESTADUAL",
      "DIFAL_PERCENTUAL_POBREZA",
      "ALIQUOTA_DESONERACAO",
      "ALIQUOTA_ESTADO_ORIGEM",
      "PREV_ALIQUOTA",
      "PREV_ALIQUOTA_15_ANOS",
      "PREV_ALIQUOTA_20_ANOS",
      "PREV_ALIQUOTA_25_ANOS"}},
    {"#0.0000", {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"}},
};

// Hands back a reference, so it is for columns the select must have. For an optional column use
// FindField, or the helpers D, Z and vazio, which put up with its absence.
db::Field& F(db::DataSet& q, const char* nome) {
    return q.FieldByName(QLatin1String(nome));
}

// Reads the rules of an entry category into one value. It is called afresh by the new item's
// defaults, by the checks and by BeforePostItemEntrada, so a change made to the category while the
// editor is open takes effect at the next of these calls.
FlagsCategoriaItem LeFlagsCategoriaItem(const QVariant& categoria) {
    FlagsCategoriaItem c;
    // The flags come back with Null as 0, but the three credit columns are left as they are,
    // because the new item's defaults tell "not defined" from "0". OPERACAO is cut to its first
    // letter, and is Null unless the category controls assets.
    auto q = AbreConsulta(QStringLiteral(R"(
SELECT NVL(ESTOQUE, 0) ESTOQUE, NVL(NOTA_COMPLEMENTO, 0) NOTA_COMPLEMENTO,
       NVL(NOTA_TRANSFERENCIA_ICMS, 0) NOTA_TRANSFERENCIA_ICMS,
       NVL(OBJETO_CUSTO_ITEM_NOTA_ENTRADA, 0) OBJETO_CUSTO_ITEM_NOTA_ENTRADA, NVL(IMPORTACAO, 0) IMPORTACAO,
       NVL(UTILIZA_QUANTIDADE_CAIXA, 0) UTILIZA_QUANTIDADE_CAIXA,
       NVL(INFORMAR_QTDE_AUX_MOV_ESTOQUE, 0) INFORMAR_QTDE_AUX_MOV_ESTOQUE, NVL(RESSARCIMENTO_ST, 0) RESSARCIMENTO_ST,
       NVL(CONTROLE_PATRIMONIAL, 0) CONTROLE_PATRIMONIAL,
       CASE WHEN NVL(CONTROLE_PATRIMONIAL, 0) = 1 THEN SUBSTR(OPERACAO_CONTROLE_PATRIMONIAL, 1, 1) END OPERACAO,
       NVL(SOLICITAR_BOLETIM_OCORRENCIA, 0) SOLICITAR_BOLETIM_OCORRENCIA,
       NVL(REALIZAR_APONTAMENTO_RET_REM, 0) REALIZAR_APONTAMENTO_RET_REM,
       NVL(OBRIGATORIO_ORDEM_COMPRA, 0) OBRIGATORIO_ORDEM_COMPRA, NVL(CONTRATO_DESPESA, 0) CONTRATO_DESPESA,
       CREDITA_ICMS, CREDITA_IPI, CREDITA_DIFERENCIAL_ALIQUOTA
  FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA)"),
                          {{QStringLiteral("CATEGORIA"), categoria}});
    // With no category chosen, or one that is not registered, the flags keep the defaults of the
    // type and existe stays as constructed. A caller to whom a missing category matters must look
    // at existe, as the new item's credits do.
    if (q->IsEmpty())
        return c;
    c.existe = true;
    auto i = [&](const char* n) {
        return q->FieldByName(QLatin1String(n)).AsInteger();
    };
    c.estoque = i("ESTOQUE");
    c.notaComplemento = i("NOTA_COMPLEMENTO");
    c.transferenciaIcms = i("NOTA_TRANSFERENCIA_ICMS");
    c.objetoCustoItem = i("OBJETO_CUSTO_ITEM_NOTA_ENTRADA");
    c.importacao = i("IMPORTACAO");
    c.quantidadeCaixa = i("UTILIZA_QUANTIDADE_CAIXA");
    c.qtdeAuxiliar = i("INFORMAR_QTDE_AUX_MOV_ESTOQUE");
    c.ressarcimentoSt = i("RESSARCIMENTO_ST");
    c.controlePatrimonial = i("CONTROLE_PATRIMONIAL");
    c.operacaoPatrimonial = q->FieldByName(QStringLiteral("OPERACAO")).AsString();
    c.boletimOcorrencia = i("SOLICITAR_BOLETIM_OCORRENCIA");
    c.notaRemessa = i("REALIZAR_APONTAMENTO_RET_REM");
    c.ordemCompra = i("OBRIGATORIO_ORDEM_COMPRA");
    c.contratoDespesa = i("CONTRATO_DESPESA");
    // Kept as variants so that a Null survives. Read through the integer helper above they would
    // lose the difference between an undefined credit and a refused one.
    c.creditaIcms = q->FieldByName(QStringLiteral("CREDITA_ICMS")).Value();
    c.creditaIpi = q->FieldByName(QStringLiteral("CREDITA_IPI")).Value();
    c.creditaDifal = q->FieldByName(QStringLiteral("CREDITA_DIFERENCIAL_ALIQUOTA")).Value();
    return c;
}

// --- construction

void TF_Nota_Entrada_Detalhe_Novo::criaItens() {
    // Wires the items list: its three statements, its events, the buttons, the search and the
    // grid's menu. The statements are built once here from the shared column list, and the
    // handlers stay attached for as long as the dataset lives.
    Upd_Item_Entrada = new db::UpdateSql(this);
    Upd_Item_Entrada->setObjectName(QStringLiteral("Upd_Item_Entrada"));
    Upd_Item_Entrada->InsertSQL.SetText(insercaoItem());
    Upd_Item_Entrada->ModifySQL.SetText(alteracaoItem());
    Upd_Item_Entrada->DeleteSQL.SetText(QStringLiteral(
        "DELETE FROM XELPA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA"));
    // With cached updates a Post changes the row in memory only. The statements above run when the
    // unit of work applies the dataset in GravaItens, and that is why a post that merely marks a
    // row can be kept away from the database.
    Q_Item_Entrada->SetCachedUpdates(true);
    Q_Item_Entrada->SetUpdateObject(Upd_Item_Entrada);
    // The list is read whole, by its statement kept prepared and its generic plan (its one value is the
    // invoice's key): the save that re-apportions the header's discount reads it again, and planning
    // its joins costs more than running them.
    Q_Item_Entrada->SetFetchBlockSize(0);
    Q_Item_Entrada->Prepare(db::PlanChoice::Generic);

    // Starting a real insert or edit switches the selection mode off, so the post that follows is
    // checked and stored. MarcaDesmarcaItens has to raise the flag after its own Edit for the same
    // reason; raised before, it would be lowered again here.
    auto semSelecao = [this](db::DataSet&) {
        vSelecao = false;
    };
    Q_Item_Entrada->BeforeInsert += semSelecao;
    Q_Item_Entrada->BeforeEdit += semSelecao;
    Q_Item_Entrada->AfterOpen += [this](db::DataSet&) {
        Q_Item_EntradaAfterOpen();
    };
    Q_Item_Entrada->AfterInsert += [this](db::DataSet&) {
        Q_Item_EntradaAfterInsert();
    };
    Q_Item_Entrada->BeforePost += [this](db::DataSet&) {
        Q_Item_EntradaBeforePost();
    };
    Q_Item_Entrada->AfterPost += [this](db::DataSet&) {
        Q_Item_EntradaAfterPost();
    };
    Q_Item_Entrada->BeforeDelete += [this](db::DataSet&) {
        Q_Item_EntradaBeforeDelete();
    };
    Q_Item_Entrada->AfterDelete += [this](db::DataSet&) {
        Q_Item_EntradaAfterDelete();
    };

    ui::Connect(b_exclui_item, &QToolButton::clicked, this, [this] { b_exclui_itemClick(); });
    ui::Connect(b_MarcarTodos, &QToolButton::clicked, this, [this] { MarcaDesmarcaItens(1); });
    ui::Connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { MarcaDesmarcaItens(0); });
    ui::Connect(edtPesq, &QLineEdit::textChanged, this, [this] { edtPesqChange(); });
    // Choosing another search column empties the text, since what was typed belonged to the
    // previous column. The clearing fires textChanged as well, and edtPesqChange returns at once
    // on an empty text.
    ui::Connect(cbCampoPesq, qOverload<int>(&QComboBox::activated), this, [this] {
        edtPesq->clear();
        edtPesq->setFocus(Qt::OtherFocusReason);
    });

    // The grid's menu and double click do what the buttons do.
    PopupMenu4 = CriaMenuGrade(
        grd_ItensEntrada, "PopupMenu4",
        {{"Adiciona3", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), b_add_item},
         {"Modifica3", QStringLiteral("Modifica"), QKeySequence(Qt::Key_Return), b_modifica_item},
         {"Exclui3", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), b_exclui_item},
         {"N7", QString(), {}, nullptr},
         {"Seleciona1", QStringLiteral("Seleciona"), {}, nullptr}});
    ui::Connect(grd_ItensEntrada, &QAbstractItemView::doubleClicked, this, [this] {
        if (b_modifica_item->isEnabled())
            b_modifica_item->click();
    });
    Q_Item_Entrada->AfterScroll += [this](db::DataSet&) {
        Q_Item_EntradaAfterScroll();
    };
    // Hidden until a current row is found to have a linked purchase order;
    // AtualizaBotaoHistoricoOC decides that again on each scroll.
    b_Historico_OC->setVisible(false);
    ui::Connect(b_Historico_OC, &QToolButton::clicked, this, [this] { b_Historico_OCClick(); });
    Q_ItensOrdemCompra->AfterScroll += [this](db::DataSet&) {
        Q_ItensOrdemCompraAfterScroll();
    };
}

// Builds a grid's context menu from a short table. An entry with an empty caption becomes a
// separator, and an entry without a button, such as Seleciona1, is created but gets no action
// here; whoever needs it connects it. The buttons are held as plain pointers, so they must live as
// long as the grid that owns the connections.
QMenu* CriaMenuGrade(QWidget* grade, const char* nome, std::initializer_list<ItemMenuGrade> itens) {
    QMenu* menu = CriaPopupMenu(grade, QLatin1String(nome), true);
    for (const ItemMenuGrade& item : itens) {
        if (item.caption.isEmpty()) {
            CriaSeparadorMenu(menu, grade, QLatin1String(item.nome));
            continue;
        }
        QAction* a = CriaItemMenu(menu, grade, QLatin1String(item.nome), item.caption, item.atalho);
        // The shortcut works while the focus is in the grid or one of its children. With a wider
        // context, keys such as Insert and Return would be caught while the user types in other
        // fields of the form.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (QAbstractButton* botao = item.botao)
            ui::Connect(a, &QAction::triggered, grade, [botao] {
                // The entry clicks the button rather than calling the action itself, so the
                // button's state rules both: while b_exclui_item is disabled, Ctrl+Delete does
                // nothing either.
                if (botao->isEnabled())
                    botao->click();
            });
    }
    return menu;
}

// --- the grid's current item

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterScroll() {
    // While rows are being marked in bulk each step scrolls the dataset. Leaving here avoids a
    // text update and a query on the server for every row passed.
    if (vSelecao)
        return;
    db::Query& it = *Q_Item_Entrada;
    // The supplier's code is shown in the item editor's own field and is not bound to the row, so
    // it has to be refreshed by hand; an empty list clears it, or the code of the last item would
    // remain on show.
    editorItem().Edit1->setText(it.IsEmpty() ? QString() : F(it, "CODIGO_MATERIAL_FORNECEDOR").AsString());
    AtualizaBotaoHistoricoOC();
}

// Shows the order history button when an order linked to this invoice contains the current item's
// material. The cheap tests come first, as this runs on each scroll of the list.
void TF_Nota_Entrada_Detalhe_Novo::AtualizaBotaoHistoricoOC() {
    db::Query& it = *Q_Item_Entrada;
    // An invoice without linked orders asks the server nothing.
    if (!it.Active() || it.IsEmpty() ||
        (Q_Ordem_Compra_Entregue->Active() && Q_Ordem_Compra_Entregue->IsEmpty())) {
        b_Historico_OC->setVisible(false);
        return;
    }
    // The match is by material and not by order line, and one row is enough to answer, hence LIMIT
    // 1. If the list of linked orders is closed the question is still asked, because a closed list
    // says nothing about the links.
    auto q = AbreConsulta(QStringLiteral(R"(
SELECT 1 FROM XELPA_MAT.V_ORDEM_COMPRA_ENTREGUE V
  JOIN XELPA_MAT.ITEM_COMPRA IC ON IC.ANO_ORDEM_COMPRA = V.ANO_ORDEM_COMPRA AND IC.NUMERO_ORDEM_COMPRA = V.NUMERO_ORDEM_COMPRA
 WHERE V.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND IC.CODIGO_MATERIAL = :MATERIAL
 LIMIT 1)"),
                          {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                           {QStringLiteral("MATERIAL"), F(it, "CODIGO_MATERIAL").Value()}});
    // The button's visibility is the only result; b_Historico_OCClick relies on it when it opens
    // the order's row without testing for an empty one.
    b_Historico_OC->setVisible(!q->IsEmpty());
}

// Moving between the order's items gives the same answer again for the item that is current in the
// invoice.
void TF_Nota_Entrada_Detalhe_Novo::Q_ItensOrdemCompraAfterScroll() {
    AtualizaBotaoHistoricoOC();
}

void TF_Nota_Entrada_Detalhe_Novo::b_Historico_OCClick() {
    db::Query& oc = *Q_ItensOrdemCompra;
    // The query is closed before its parameters change, so that opening it reads the rows of this
    // invoice and material and not those of the item shown before.
    oc.Close();
    oc.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    oc.ParamByName(QStringLiteral("CODIGO_MATERIAL")).SetValue(F(*Q_Item_Entrada, "CODIGO_MATERIAL").Value());
    oc.Open();
    // The formats are set before the window's panel first shows the row.
    for (const char* valor :
         {"VALOR_UNITARIO", "FRETE", "VALOR_IMPOSTOS", "ACRESCIMO_VALOR", "DESCONTO_VALOR", "VALOR_TOTAL"})
        F(oc, valor).DisplayFormat = QStringLiteral("#,###,###,##0.00");
    for (const char* quantidade : {"QUANTIDADE", "QUANTIDADE_RECEBIDA", "QUANTIDADE_SALDO"})
        F(oc, quantidade).DisplayFormat = QStringLiteral("#,###,###,##0.0000 UN");

    // The window lives on the stack and works on the shared query by reference. It must therefore
    // be shown modally here, before this method ends, and the query must stay open while it is up.
    TF_Nota_Entrada_Detalhe_OC_Novo janela(oc, this);
    F_Nota_Entrada_Detalhe_OC_Novo = &janela;
    janela.AbreNotas(F(oc, "ANO_ORDEM_COMPRA").Value(), F(oc, "NUMERO_ORDEM_COMPRA").Value(),
                     F(oc, "CODIGO_MATERIAL").Value());
    janela.DBText3->setText(F(oc, "CODIGO_DESCRICAO_MATERIAL").AsString());
    ui::ShowModal(&janela);
}

// --- the item record

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterOpen() {
    db::Query& it = *Q_Item_Entrada;
    // Runs on each open and goes through the table of masks, setting those columns that the select
    // brought. An item select that lacks a column is no error.
    for (const auto& [formato, campos] : kFormatosItem)
        for (const char* campo : campos)
            if (db::Field* f = it.FindField(QLatin1String(campo)))
                f->DisplayFormat = QLatin1String(formato);
    // The box count has decimals for a material with a composition and none otherwise. The mask
    // belongs to the column and not to the row: the row that is current at opening decides it for
    // the whole list, and an empty list takes the whole-number mask.
    if (db::Field* caixa = it.FindField(QStringLiteral("QUANTIDADE_CAIXA")))
        caixa->DisplayFormat = !it.IsEmpty() && F(it, "POSSUI_COMPOSICAO").AsInteger() != 0
                                   ? QStringLiteral(",0.00")
                                   : QStringLiteral(",0");
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterInsert() {
    // Fills a new item before the user or a batch touches it. The order matters where a later step
    // overwrites an earlier one: the zeros go in first, then the values taken from the category,
    // the invoice and its last item. The columns named here go through Z, so one that the select
    // lacks is skipped.
    db::Query& it = *Q_Item_Entrada;
    const FlagsCategoriaItem cat = LeFlagsCategoriaItem(campo("SEQUENCIAL_CATEGORIA_ENTRADA"));
    // Credits of the category; ICMS credited when the category is missing.
    Z(it, "CREDITA_ICMS", cat.existe ? cat.creditaIcms : QVariant(1));
    // Without a category IPI is not credited, whereas ICMS is. With a category its own value is
    // used even if it is Null; the statement then stores that Null as 0.
    Z(it, "CREDITA_IPI", cat.existe ? cat.creditaIpi : QVariant(0));
    Z(it, "CREDITA_PIS", 0);
    Z(it, "CREDITA_COFINS", 0);
    // The item's keys.
    Z(it, "SEQUENCIAL_NOTA_ENTRADA", campo("SEQUENCIAL_NOTA_ENTRADA"));
    // The key is drawn when the insert starts and not when it is stored, so the row is already
    // identified while it is edited. A cancelled insert leaves a gap in the sequence, which is
    // harmless: the keys need to be unique and rising, not continuous.
    Z(it, "SEQUENCIAL_ITEM_ENTRADA", ProximaSequencia(QStringLiteral("xelpa_mat.sq_item_entrada")).valor());
    // Values start at zero.
    static const char* const zeros[] = {"VALOR_UNITARIO_ITEM",
                                        "PERCENTUAL_DESCONTO_ITEM",
                                        "VALOR_DESCONTO_ITEM",
                                        "VALOR_MERCADORIA",
                                        "APLICACAO_DIRETA",
                                        "VALOR_BASE_DEPRECIACAO_BEM",
                                        "VIDA_UTIL_BEM",
                                        "TAXA_DEPRECIACAO_BEM",
                                        "VALOR_DEPRECIACAO_ACUMULADA",
                                        "VALOR_BASE_CIAP_BEM",
                                        "VALOR_ORIGINAL_CIAP_BEM",
                                        "GERAR_CIAP_BEM",
                                        "CREDITA_ICMS_ST",
                                        "BASE_CALCULO_ICMS_ST",
                                        "ALIQUOTA_ICMS_ST",
                                        "ALIQUOTA_REDUCAO_ICMS_ST",
                                        "VALOR_ICMS_ST",
                                        "DESPESAS_ACESSORIAS",
                                        "TRIBUTACAO_ALTERADA_MANUAL",
                                        "ALIQUOTA_PERCENTUAL_PIS",
                                        "ALIQUOTA_PERCENTUAL_COFINS",
                                        "CREDITO_PRESUMIDO_PIS_COFINS",
                                        "VALOR_PIS_NFE",
                                        "VALOR_COFINS_NFE",
                                        "BASE_CALCULO_PIS",
                                        "BASE_CALCULO_COFINS",
                                        "VALOR_ISS",
                                        "ALIQUOTA_ISS",
                                        "BASE_CALCULO_ISS",
                                        "BASE_CALCULO_IMPORTACAO",
                                        "VALOR_IMPOSTO_IMPORTACAO",
                                        "DESPESAS_ADUANEIRAS",
                                        "IOF",
                                        "DESTACA_IPI_BASE_CALCULO_ICMS",
                                        "DESCONTO_NOTA",
                                        "VALOR_ICMS_ST_RETIDO",
                                        "IMPRIME_OBS_LIVROS",
                                        "IMPORT_VALOR_ADICIONAL_RENOV",
                                        "NAO_CONSIDERA_DESCONTO",
                                        "LIBERADO_VALOR_ICMS_NFE1",
                                        "LIBERADO_VALOR_IPI_NFE1",
                                        "LIBERADO_VALOR_PIS_NFE1",
                                        "LIBERADO_VALOR_COFINS_NFE1",
                                        "LIBERADO_VALOR_ISS1",
                                        "LIBERA_RETENCAO_PRINCIPAL",
                                        "LIBERA_RETENCAO_ADICIONAL",
                                        "BASE_DIFERENCIAL_ALIQUOTA",
                                        "LIBERA_BASE_DIF_ALIQUOTA",
                                        "ICMS_DIFERIDO",
                                        "ALIQUOTA_DESONERACAO",
                                        "VALOR_DESONERACAO",
                                        "LIBERA_VALOR_DESONERACAO1",
                                        "VALOR_ICMS_DESTACADO_NFE",
                                        "ALIQUOTA_ESTADO_ORIGEM",
                                        "VALOR_DIFERENCIAL_ALIQUOTA"};
    // The names ending in 1 are the read columns of the unlock flags, from which the statements
    // store them; the zero has to go there to reach the table.
    for (const char* c : zeros)
        Z(it, c, 0);
    for (const char* c :
         {"CALCULAR_DEPRECIACAO", "TPVIA_TRANSPORTE_INTERMEDIARIO", "IMPORT_TIPO_INTERMEDIADOR"})
        Z(it, c, 1);
    // The DIFAL credit of the category, Null without one.
    Z(it, "CREDITA_DIFERENCIAL_ALIQUOTA",
      cat.creditaDifal.isValid() ? QVariant(cat.creditaDifal.toInt()) : QVariant());
    // A foreign invoice's IPI situation is 003, except in the IVA country.
    const int paisEmpresa = this->paisEmpresa();
    // Company country and invoice country are different things: CODIGO_PAIS comes from the
    // invoice, paisEmpresa from the company. Both conditions must hold for the code to be set at
    // this point.
    if (campo("CODIGO_PAIS").toInt() != 55 && paisEmpresa != 5860)
        Z(it, "SITUACAO_TRIBUTARIA_IPI", QStringLiteral("003"));
    if (campo("IMPORTACAO").toInt() == 1)
        Z(it, "TIPO_DI", 0);
    // The CFOP and CST of the invoice's last stored item.
    auto ultimo =
        AbreConsulta(QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA "
                                    "FROM XELPA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA "
                                    "ORDER BY SEQUENCIAL_ITEM_ENTRADA DESC LIMIT 1"),
                     {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    // The last item is taken from the table, by the highest key, and not from the grid, so an item
    // posted in memory but not yet applied does not count. CFOP and CST are copied independently:
    // if one of them is Null there, that field is left alone and the other is still copied. The
    // first item of an invoice finds nothing and starts without both.
    if (!ultimo->IsEmpty()) {
        // The CFOP is placed in the row before itemCfopSaida is called, as that step belongs to a
        // row which already has its CFOP.
        if (!F(*ultimo, "CODIGO_NATUREZA_OPERACAO").IsNull()) {
            Z(it, "CODIGO_NATUREZA_OPERACAO", F(*ultimo, "CODIGO_NATUREZA_OPERACAO").Value());
            itemCfopSaida();
        }
        if (!F(*ultimo, "CODIGO_SITUACAO_TRIBUTARIA").IsNull())
            Z(it, "CODIGO_SITUACAO_TRIBUTARIA", F(*ultimo, "CODIGO_SITUACAO_TRIBUTARIA").Value());
    }
    // PIS and COFINS start with situation 70.
    Z(it, "SITUACAO_TRIBUTARIA_PIS", QStringLiteral("70"));
    Z(it, "SITUACAO_TRIBUTARIA_COFINS", QStringLiteral("70"));
    // Together with the earlier test this gives: a company of country 5860 starts its items with
    // 003 whatever the invoice's country, and another company does so only when the invoice's
    // country is not 55.
    if (paisEmpresa == 5860)
        Z(it, "SITUACAO_TRIBUTARIA_IPI", QStringLiteral("003"));
    Z(it, "PREV_POSSUI_CONTRIBUICAO", 0);
}

// Has the database rebuild the tax rows of the whole invoice, not of one item. The routine reads
// the stored items, so GravaItens calls it after the items are applied and in the same
// transaction; called earlier it would work from the previous values.
void TF_Nota_Entrada_Detalhe_Novo::regeneraTributacao(const QVariant& sequencial) {
    // The routine replaces the generated rows itself (the manual ones stay).
    ExecutaSqlPreparada(QStringLiteral("SELECT xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item(:NOTA)"),
                        {{QStringLiteral("NOTA"), sequencial}});
}

// The post records only a change of the selection mark. A new item is never such a post: its mark
// has no old value, and taking it for one skipped the checks and left the item unstored.
bool TF_Nota_Entrada_Detalhe_Novo::soSelecaoAlterada() const {
    // Tells a post that changed the mark from one that must be checked and stored. BeforePost asks
    // it to skip the checks and AfterPost to skip the writing, so both must get the same answer
    // for the same post.
    db::Query& it = *Q_Item_Entrada;
    // Two tests are needed because the question is asked twice. Before the post the row is in the
    // Insert state; after it the state has moved on, but with cached updates the row still counts
    // as Inserted until it is applied.
    if (it.State() == db::DataSetState::Insert || it.GetUpdateStatus() == db::UpdateStatus::Inserted)
        return false;
    const db::Field& sel = F(it, "SELECIONADO");
    // The old value is compared with the present one as integers: 0 before and 1 now gives true, 1
    // and 1 gives false. If either side is Null the answer is false, and the post is treated as a
    // full one.
    return !sel.IsNull() && !db::IsNull(sel.OldValue()) && sel.OldValue().toInt() != sel.AsInteger();
}

// Decides whether a finished post goes to the database. A row without a material, or whose unit
// price or goods value is not above zero, stays in the cache at this point: nothing is applied and
// neither the tax book nor the totals are touched. An item with price 10 and goods value 0 is such
// a case.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterPost() {
    db::Query& it = *Q_Item_Entrada;
    if (soSelecaoAlterada() || vSelecao || F(it, "CODIGO_MATERIAL").IsNull() ||
        D(it, "VALOR_UNITARIO_ITEM") <= Decimal() || D(it, "VALOR_MERCADORIA") <= Decimal())
        return;
    // The items are stored first; the entry date and the series and plate list are brought up to
    // date afterwards, outside the transaction, since they follow from what was stored.
    GravaItens();
    habilitaDataEntrada();
    itemReabreSeriePlaca();
}

// Writes the pending items with everything derived from them. The steps build on each other: the
// applied rows feed the tax routine, and the header's totals come last. If a step throws, the
// exception leaves the unit, so the items are not kept with an old tax book.
void TF_Nota_Entrada_Detalhe_Novo::GravaItens() {
    db::Query& it = *Q_Item_Entrada;
    // One unit of work: the items, the tax book and the header totals are written together.
    db::UnitOfWork::Run([&](db::UnitOfWork& unit) {
        unit.Apply(it);
        // A disabled DBEdit8 means that the discount is not typed in the header but kept by
        // itemConfigurarCampoDesconto. Nothing is leaving the invoice here, so the argument is
        // zero; the delete passes the item's discount with a minus sign. It runs before the tax
        // routine so that the routine finds the discount settled.
        if (!DBEdit8->isEnabled())
            itemConfigurarCampoDesconto(Decimal());
        regeneraTributacao(campo("SEQUENCIAL_NOTA_ENTRADA"));
        // The header's sums and total, written in this unit.
        AtualizaValorNota();
    });
}

// The entry date stays open unless the cost start date is later than it.
void TF_Nota_Entrada_Detalhe_Novo::habilitaDataEntrada() {
    // If either date is missing the field stays open, as there is nothing to compare. Equal dates
    // keep it open too: with a start on 1 March, an entry on 1 March can be changed, while one on
    // 28 February locks the field.
    const QVariant inicio = config("DATA_SISTEMA_CUSTO_NE");
    const QVariant entrada = campo("DATA_ENTRADA");
    DBDateEdit1->setEnabled(db::IsNull(inicio) || db::IsNull(entrada) ||
                            inicio.toDateTime() <= entrada.toDateTime());
}

// Runs before the row leaves the list. Both questions come before the first DELETE, so an answer
// of No on a single item leaves nothing half done. When several items are deleted together the
// abort also leaves their common unit of work, and the items already handled in it are not deleted
// either.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaBeforeDelete() {
    db::Query& it = *Q_Item_Entrada;
    // A delete does not pass through BeforeEdit, so the flag is lowered here; left up, it would
    // keep the scroll to the next row from refreshing the screen.
    vSelecao = false;
    // The key is taken once, while the row is still current, and used for the label check and for
    // the dependent rows.
    const QVariant item = F(it, "SEQUENCIAL_ITEM_ENTRADA").Value();
    auto etiquetas =
        AbreConsulta(QStringLiteral("SELECT COUNT(*) QTDE FROM XELPA_MAT.LOTE_VALIDADE "
                                    "WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM AND ETIQUETA_IMPRESSA = 1"),
                     {{QStringLiteral("ITEM"), item}});
    // COUNT gives one row even when nothing matches, so the field can be read without an emptiness
    // test. Labels not yet printed raise no question.
    if (F(*etiquetas, "QTDE").AsInteger() > 0 &&
        ui::MessageDlg(
            QStringLiteral("Atenção!Existem etiquetas impressas para o lote de validade!Se confirmar a "
                           "exclusão as etiquetas deverão ser substituídas!Deseja continuar?"),
            ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        ui::Abort();
    // The adjustment is looked up by material and invoice, not by the item's key. If the same
    // material stands on two lines of the invoice, the question appears for either line.
    auto ajuste =
        AbreConsulta(QStringLiteral("SELECT COUNT(*) QTDE FROM XELPA_MAT.CONTA_CORRENTE_ESTOQUE_AJUSTE "
                                    "WHERE CODIGO_MATERIAL = :MATERIAL AND SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
                     {{QStringLiteral("MATERIAL"), F(it, "CODIGO_MATERIAL").Value()},
                      {QStringLiteral("NOTA"), F(it, "SEQUENCIAL_NOTA_ENTRADA").Value()}});
    if (F(*ajuste, "QTDE").AsInteger() > 0 &&
        ui::MessageDlg(
            QStringLiteral("Atenção! Este item possui ajuste de recepção física, e caso seja excluído o "
                           "ajuste será excluído também. Deseja Continuar?"),
            ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        ui::Abort();
    // The dependent rows go in the transaction that deletes the item.
    for (const char* tabela :
         {"XELPA_MAT.ITEM_ENTRADA_ADICAO", "XELPA_MAT.ITEM_ENTRADA_BEM", "XELPA_FIS.LOCALIZACAO_BEM",
          "XELPA_MAT.ITEM_ENTRADA_BEM_CIAP", "XELPA_MAT.ITEM_ENTRADA_PROCESSO"})
        ExecutaSql(
            QStringLiteral("DELETE FROM %1 WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM").arg(QLatin1String(tabela)),
            {{QStringLiteral("ITEM"), item}});
    // The discount of the departing item is handed over negated: an item with 25.00 passes -25.00.
    // It has to be read now, as the row is gone once the delete has run.
    if (!DBEdit8->isEnabled())
        itemConfigurarCampoDesconto(-D(it, "VALOR_DESCONTO_ITEM"));
}

// The payable titles belong to the invoice as a whole, so they go when the last item does. While
// an item remains, they are left alone.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterDelete() {
    if (Q_Item_Entrada->IsEmpty())
        ExcluiTitulosPagarDifal(campo("CODIGO_EMPRESA"), campo("SEQUENCIAL_NOTA_ENTRADA"));
}

void TF_Nota_Entrada_Detalhe_Novo::ExcluiTitulosPagarDifal(const QVariant& codigo_empresa,
                                                           const QVariant& sequencial_nota_entrada) {
    // The aggregate returns one row even for a company without parameters, and NVL makes that row
    // 0. Such a company is treated as one that does not generate these titles, and the method ends
    // without deleting.
    auto p = AbreConsulta(
        QStringLiteral("SELECT NVL(MAX(PM.GERAR_TITULO_PAGAR_DIFAL), 0) GERA "
                       "FROM XELPA_MAT.PARAMETRO_MATERIAIS PM WHERE PM.CODIGO_EMPRESA = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), codigo_empresa}});
    if (F(*p, "GERA").AsInteger() != 1)
        return;
    // The titles are reached through the tax rows of the same invoice, so those rows must still
    // exist when this runs; had they been removed first, the subquery would be empty and the
    // titles would stay behind. A title with no such tax row is not touched.
    ExecutaSql(QStringLiteral(R"(
DELETE FROM XELPA_FIN.TITULO_PAGAR TP
 WHERE TP.SEQUENCIAL_NOTA_ENTRADA = :NOTA
   AND TP.SEQUENCIAL_TRIBUTACAO_ENTRADA IN (
       SELECT T.SEQUENCIAL_TRIBUTACAO_ENTRADA FROM XELPA_MAT.TRIBUTACAO_ENTRADA T
        WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND T.CODIGO_TIPO_TRIBUTACAO = 4
          AND T.DIFERENCIAL_ALIQUOTA IS NOT NULL AND T.CODIGO_TIPO_IMPOSTO = 1))"),
               {{QStringLiteral("NOTA"), sequencial_nota_entrada}});
}

// --- the grid: selection, search, delete

void TF_Nota_Entrada_Detalhe_Novo::MarcaDesmarcaItens(int valor) {
    // Sets the mark on each item, 1 to select and 0 to clear, and returns to the row where the
    // user was. The rows change in memory only: with vSelecao up, the post skips the checks and is
    // not applied.
    db::Query& it = *Q_Item_Entrada;
    it.DisableControls();
    const int linha = it.RecNo();
    try {
        // Controls are disabled for the walk, so the grid does not repaint at each row and the
        // user does not see the cursor run through the list.
        for (it.First(); !it.Eof(); it.Next()) {
            it.Edit();
            F(it, "SELECIONADO").SetValue(valor);
            // Raised on each pass and after Edit, because BeforeEdit lowers it. Moved above the
            // loop it would hold for no row, and marking would run the full checks and save each
            // item.
            vSelecao = true;
            it.Post();
        }
    } catch (...) {
        // The same steps as on success, taken before the exception goes on: without them a refused
        // post would leave the grid frozen and the selection mode on, and later scrolls would be
        // ignored. A row number of 0 or less means there was no current row to return to.
        if (linha > 0)
            it.SetRecNo(linha);
        it.EnableControls();
        vSelecao = false;
        throw;
    }
    if (linha > 0)
        it.SetRecNo(linha);
    it.EnableControls();
    // Lowered after the return to the original row, so that this last move is still taken as part
    // of the marking.
    vSelecao = false;
}

int TF_Nota_Entrada_Detalhe_Novo::ContaItensSelecionados() {
    db::Query& it = *Q_Item_Entrada;
    int n = 0;
    // Reads the loaded rows directly and does not move the cursor, so no scroll event fires and an
    // edit in progress is not disturbed. The count is complete because criaItens has the list read
    // whole; with block fetching, rows not yet loaded would be missed. A Null mark counts as not
    // selected.
    for (int r = 0; r < it.LoadedRowCount(); ++r)
        if (it.RowValue(r, F(it, "SELECIONADO").Index()).toInt() == 1)
            ++n;
    return n;
}

void TF_Nota_Entrada_Detalhe_Novo::b_exclui_itemClick() {
    db::Query& it = *Q_Item_Entrada;
    // The shortcut and the menu arrive here as well as the button, so the state is tested again
    // and an empty or closed list ends quietly.
    if (!b_exclui_item->isEnabled() || !it.Active() || it.IsEmpty())
        return;
    // An imported invoice loses its items together or keeps them together: with 10 items and 9
    // marked the request is refused, with 10 marked it goes on. With none marked this message also
    // comes first, before the one about an empty selection.
    if (campo("IMPORTADA").toInt() == 1 && it.RecordCount() != ContaItensSelecionados()) {
        ui::MessageDlg(
            QStringLiteral("Atenção! \nSelecione Todos os itens para realizar a exclusão.\nNão é "
                           "permitido excluir itens individuais quando a Nota Fiscal for importada por XML"),
            ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    if (ContaItensSelecionados() == 0) {
        ui::MessageDlg(QStringLiteral("Não há ítens selecionados!"), ui::mtInformation, ui::mbOK);
        return;
    }
    if (ui::MessageDlg(QStringLiteral("Deseja excluir todos os registros selecionados?"), ui::mtConfirmation,
                       ui::mbYesNo) != ui::mrYes)
        return;
    it.DisableControls();
    try {
        // The selected items go together or not at all.
        db::UnitOfWork::Run([&](db::UnitOfWork&) {
            // After a delete the following row is already current, so the loop moves on only past
            // rows it keeps. Calling Next after a delete as well would skip the row behind each
            // deleted one: with rows 1, 2 and 3 marked, row 2 would survive.
            it.First();
            while (!it.Eof()) {
                if (F(it, "SELECIONADO").AsInteger() == 1)
                    ExcluiRegistroAtual(it, nullptr); // the next row becomes current
                else
                    it.Next();
            }
        });
    } catch (...) {
        // An abort from one of the questions in BeforeDelete also comes through here. The controls
        // are enabled again before it is passed on, or the grid would stay blank to further
        // changes.
        it.EnableControls();
        throw;
    }
    it.EnableControls();
}

void TF_Nota_Entrada_Detalhe_Novo::edtPesqChange() {
    const QString texto = edtPesq->text();
    // The empty text is what remains after a clear, made by the user or by the code, and it must
    // not move the cursor.
    if (texto.isEmpty() || !Q_Item_Entrada->Active())
        return;
    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    if (cbCampoPesq->currentText() == QLatin1String("Código")) {
        bool ok = false;
        const qlonglong codigo = texto.toLongLong(&ok);
        if (!ok) {
            edtPesq->clear();
            return;
        }
        Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA;CODIGO_MATERIAL"),
                               QVariantList{nota, codigo},
                               db::LocateOption::CaseInsensitive | db::LocateOption::PartialKey);
    } else {
        // The search goes with the typing: the name may be incomplete and in either case, so "par"
        // can stop at "PARAFUSO". The invoice's key is part of the search, which keeps the match
        // to this invoice. If nothing matches, the result is ignored and no message is shown.
        Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA;NOME_MATERIAL"),
                               QVariantList{nota, texto},
                               db::LocateOption::CaseInsensitive | db::LocateOption::PartialKey);
    }
}

// --- routines for other areas

void TF_Nota_Entrada_Detalhe_Novo::atualizaDadosCustoMedioUnitario() {
    // Goes through the invoice's items again and posts those whose unit cost has to be recomputed.
    // Each such item passes through the normal post, with its checks and its saving, just as if a
    // user had edited it.
    db::Query& it = *Q_Item_Entrada;
    reabreDaNota(it);
    // Lowered before the loop, since the posts below run the same checks as the editor and would
    // otherwise demand that each material belong to an occurrence report.
    solicita_boletim_ocorrencia = 0;
    // Each item decides for itself whether its unit cost is recomputed.
    auto recalcula = [](db::Query& item) {
        // Three independent subqueries without a common FROM, so one row always returns and a code
        // that is not registered comes back as Null. One of the three being taxed is enough: with
        // IPI 0, ICMS 1 and PIS 0 the cost is recomputed, with three zeros the item is left
        // untouched.
        auto q = AbreConsulta(QStringLiteral(R"(
SELECT (SELECT CASE WHEN S.CODIGO_TIPO_TRIBUTACAO = 1 THEN 1 ELSE 0 END FROM XELPA_FIS.SITUACAO_TRIBUTARIA_IPI S
         WHERE S.CODIGO_SITUACAO_IPI = CAST(:IPI AS varchar)) IPI,
       (SELECT CASE WHEN S.CODIGO_TIPO_TRIBUTACAO = 1 OR S.SUBSTITUICAO_TRIBUTARIA = 1 THEN 1 ELSE 0 END
          FROM XELPA_FIS.SITUACAO_TRIBUTARIA S WHERE S.CODIGO_SITUACAO_TRIBUTARIA = CAST(:ICMS AS varchar)) ICMS,
       (SELECT CASE WHEN S.CODIGO_TIPO_TRIBUTACAO = 1 AND NVL(S.TRIBUTADO_ALIQUOTA_ZERO, 0) <> 1 THEN 1 ELSE 0 END
          FROM XELPA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S WHERE S.CODIGO_SITUACAO_PIS_COFINS = CAST(:PIS AS varchar)) PIS)"),
                              {{QStringLiteral("IPI"), F(item, "SITUACAO_TRIBUTARIA_IPI").Value()},
                               {QStringLiteral("ICMS"), F(item, "CODIGO_SITUACAO_TRIBUTARIA").Value()},
                               {QStringLiteral("PIS"), F(item, "SITUACAO_TRIBUTARIA_PIS").Value()}});
        // A CST that is not registered counts as taxed.
        for (const char* c : {"IPI", "ICMS", "PIS"})
            if (F(*q, c).IsNull() || F(*q, c).AsInteger() == 1)
                return true;
        return false;
    };
    for (it.First(); !it.Eof(); it.Next()) {
        if (!recalcula(it))
            continue;
        it.Edit();
        itemValorUnitario();
        it.Post();
    }
}

// An item counts as composite if its product is flagged for packing by composition, or if the flag
// is 0 and the product has composition rows. A Null flag fits neither half. LIMIT 1 applies to the
// union as a whole, since one such item answers the question.
bool TF_Nota_Entrada_Detalhe_Novo::existemItensCompostos() {
    auto q = AbreConsulta(QStringLiteral(R"(
SELECT 1 FROM XELPA_MAT.ITEM_ENTRADA I JOIN XELPA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = I.CODIGO_MATERIAL
 WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND P.ROMANEIO_COMPOSICAO = 1
UNION ALL
SELECT 1 FROM XELPA_MAT.ITEM_ENTRADA I JOIN XELPA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = I.CODIGO_MATERIAL
 WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND P.ROMANEIO_COMPOSICAO = 0
   AND EXISTS (SELECT 1 FROM XELPA_VEN.COMPOSICAO C WHERE C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)
 LIMIT 1)"),
                          {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    return !q->IsEmpty();
}

// --- checks before an item is posted

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaBeforePost() {
    // Last stop before a row is accepted. The defaults come before the early exits, so a post that
    // only marks a row, or one whose checks are suspended, still gets them. After them the method
    // decides whether the full checks apply.
    db::Query& it = *Q_Item_Entrada;
    // An item without a use takes use 'C'.
    if (vazio(it, "UTILIZACAO"))
        F(it, "UTILIZACAO").SetAsString(QStringLiteral("C"));
    // A foreign supplier's item without an IPI code is stored with "003". Given on the post, not
    // when the row is opened for editing, so that an untouched row stays unchanged.
    if (campo("CODIGO_PAIS").toInt() != 55 && paisEmpresa() != 5860 &&
        F(it, "SITUACAO_TRIBUTARIA_IPI").IsNull())
        F(it, "SITUACAO_TRIBUTARIA_IPI").SetAsString(QStringLiteral("003"));
    // A new item's ICMS situation is stored as its CST; the row holds what is stored.
    if (it.State() == db::DataSetState::Insert)
        F(it, "SITUACAO_TRIBUTARIA_ICMS").SetValue(F(it, "CODIGO_SITUACAO_TRIBUTARIA").Value());
    // A post that only records the selection.
    if (soSelecaoAlterada())
        return;
    // A sub-record dialog that suspended the checks ran them itself.
    if (vSelecao || validacaoItemSuspensa || F(it, "CODIGO_MATERIAL").IsNull())
        return;
    // A refusal in here leaves the post by an exception or an abort, so AfterPost is not reached
    // and nothing is applied.
    checaItemAntesDeGravar();
}

// Runs the whole series of item rules in a fixed order: quantities and tax codes as typed, then
// the recomputed unit value, then BeforePostItemEntrada, which fills derived fields, then the
// rules that need those. The first refusal ends it. The asset is written at the very end, because
// a refusal after that point would leave an asset without its item.
void TF_Nota_Entrada_Detalhe_Novo::checaItemAntesDeGravar() {
    db::Query& it = *Q_Item_Entrada;
    const FlagsCategoriaItem cat = LeFlagsCategoriaItem(campo("SEQUENCIAL_CATEGORIA_ENTRADA"));
    const QVariant cfop = F(it, "CODIGO_NATUREZA_OPERACAO").Value();
    // The stock quantity is demanded when the category moves stock, needs a purchase order or
    // belongs to an expense contract. Complement notes and ICMS transfers are exempt, as they
    // carry values without goods. A Null quantity counts as zero and is refused.
    if (D(it, "QUANTIDADE_UND") <= Decimal() &&
        (cat.estoque != 0 || cat.ordemCompra != 0 || cat.contratoDespesa != 0) && cat.notaComplemento == 0 &&
        cat.transferenciaIcms == 0)
        RecusaItem(
            contextoRegras,
            QStringLiteral(
                "Quantidade de estoque deve ser maior que ZERO!\nVerifique a quantidade de compra ou o "
                "fator de conversão(Cadastro do Material) da unidade de medida informada!"),
            ui::mtError);
    // A Brazilian invoice's CFOP and deferred ICMS.
    if (campo("CODIGO_PAIS").toInt() == 55) {
        // The CFOP rule runs on the screen only; a batch goes straight on to the deferred rate and
        // the credit rules.
        if (contextoRegras.NaTela())
            aplica(contextoRegras, ValidaCfopEntrada(cfop));
        // The limits themselves are valid: 0 and 100 pass, 100.01 and -1 do not. A Null rate reads
        // as 0 and passes.
        const Decimal diferido = D(it, "ICMS_DIFERIDO");
        const QString diferidoTexto =
            diferido > Decimal(100)
                ? QStringLiteral(
                      "Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!")
            : diferido < Decimal() ? QStringLiteral("Atenção! O Porcentagem de ICMS Diferido não pode ser "
                                                    "Menor que 0(zero)%. Por favor verifique!")
                                   : QString();
        if (!diferidoTexto.isEmpty()) {
            // A batch leaves through the exception inside RecusaItem, so the message box below
            // appears on the screen alone.
            if (!contextoRegras.NaTela())
                RecusaItem(contextoRegras, diferidoTexto, ui::mtError);
            ui::MessageBox(diferidoTexto, QStringLiteral("Atenção"), ui::MB_ICONERROR);
            ui::Abort();
        }
        aplica(contextoRegras, ValidaBaseCreditoCfop(cfop, F(it, "CODIGO_BASE_CREDITO").Value()));
        aplica(contextoRegras, ValidaTipoCreditoCfop(cfop, F(it, "CODIGO_TIPO_CREDITO").Value()));
        EntradaIcms icms;
        icms.cst = F(it, "CODIGO_SITUACAO_TRIBUTARIA").AsString();
        // Each validator receives the values of the row as they stand and answers with a result;
        // aplica turns that result into a dialog, an exception or nothing. The ICMS rule also
        // needs the category and its transfer flag, which the other two taxes do without.
        icms.mensagens = true;
        icms.aliquota = F(it, "ICMS").Value();
        icms.valor = F(it, "VALOR_ICMS_NFE").Value();
        icms.transferenciaIcms = cat.transferenciaIcms;
        icms.categoria = campo("SEQUENCIAL_CATEGORIA_ENTRADA").toString();
        aplica(contextoRegras, ValidaSituacaoTributariaIcms(icms));
        EntradaIpi ipi;
        ipi.cst = F(it, "SITUACAO_TRIBUTARIA_IPI").AsString();
        ipi.mensagens = true;
        ipi.aliquota = F(it, "IPI").Value();
        ipi.valor = F(it, "VALOR_IPI_NFE").Value();
        aplica(contextoRegras, ValidaSituacaoTributariaIpi(ipi));
        EntradaPisCofins pis;
        // One situation code is checked for both contributions, because COFINS later takes the
        // code of PIS in BeforePostItemEntrada. The two rates and the two values are still handed
        // over separately.
        pis.cst = F(it, "SITUACAO_TRIBUTARIA_PIS").AsString();
        pis.mensagens = true;
        pis.aliquotaPis = F(it, "ALIQUOTA_PERCENTUAL_PIS").Value();
        pis.valorPis = F(it, "VALOR_PIS_NFE").Value();
        pis.aliquotaCofins = F(it, "ALIQUOTA_PERCENTUAL_COFINS").Value();
        pis.valorCofins = F(it, "VALOR_COFINS_NFE").Value();
        aplica(contextoRegras, ValidaSituacaoTributariaPisCofins(pis));
        aplica(contextoRegras, ValidaPisCofinsPessoaFisica(pis.cst, campo("CODIGO_FORNECEDOR")));
    }
    // A false answer stops the post here without a text of this method's own.
    if (!itemValidaSomaParcelaCIAPBem())
        ui::Abort();
    // The asset is written once every check has passed (below).
    if (F(it, "UF_DESEMBARACO").AsString() == QLatin1String("EX"))
        RecusaItem(contextoRegras, QStringLiteral("UF do desembaraço deve ser diferente de EX!"),
                   ui::mtWarning);
    // Unit value and situation of the item.
    itemValorUnitario();
    // Value and situation are settled before the rules below, which read the results: the
    // distribution compares totals and the negative cost test reads VALOR_UNITARIO.
    itemVerificaSituacao();
    // An item with cost objects (or direct application) must distribute its whole value.
    if ((cat.objetoCustoItem == 1 || F(it, "APLICACAO_DIRETA").AsInteger() == 1) && !Verifica_RateioItem())
        ui::Abort();
    // An unknown aggregate code links the item to no asset.
    invoice_items::AtualizaAgregado(it);
    // Whether the import data is demanded depends on the category's flag, while a new item's
    // default for TIPO_DI looks at the invoice's own IMPORTACAO field.
    if (cat.importacao == 1)
        validaDadosImportacao();
    if (D(it, "VALOR_UNITARIO") < Decimal())
        RecusaItem(
            contextoRegras,
            QStringLiteral(
                "O Custo Médio Unitário não pode ficar negativo!  Por favor, verifique se o o valor de "
                "desconto do item não está maior que o Total de Produtos/Serviços!"),
            ui::mtWarning);
    // Called after the unit value has been recomputed and found not negative. It fills the stock
    // quantity, the asset's ids and the substitution fields, and it can refuse the item itself.
    BeforePostItemEntrada();
    // Reset for each item: the value is a member and would otherwise carry the weight-loss reason
    // of the previous item into the box rule below.
    quebraPeso = 0;
    // The editor's flag: the category's, off while the unit costs are recomputed.
    if (solicita_boletim_ocorrencia == 1) {
        auto q = AbreConsulta(QStringLiteral(R"(
SELECT NVL(M.QUEBRA_PESO, 0) QUEBRA_PESO
  FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV
  JOIN XELPA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO
  LEFT JOIN XELPA_VEN.MOTIVO_DEVOLUCAO_VENDA M
         ON M.CODIGO_MOTIVO_DEVOLUCAO_VENDA = NVL(BI.CODIGO_MOTIVO_DEVOLUCAO_VENDA, B.CODIGO_MOTIVO_DEVOLUCAO_VENDA)
 WHERE B.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND P.CODIGO_MATERIAL = :MATERIAL
 LIMIT 1)"),
                              {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")},
                               {QStringLiteral("MATERIAL"), F(it, "CODIGO_MATERIAL").Value()}});
        // The material has to appear in the occurrence report tied to this invoice. Where the line
        // of the report has no return reason of its own, the query falls back to the reason in the
        // report's header.
        if (q->IsEmpty())
            RecusaItem(contextoRegras,
                       QStringLiteral("O Material deverá pertencer ao Boletim de Ocorrência selecionado! "),
                       ui::mtError);
        quebraPeso = F(*q, "QUEBRA_PESO").AsInteger();
    }
    // Without CIAP the asset's CIAP values are cleared.
    if (F(it, "GERAR_CIAP_BEM").AsInteger() != 1) {
        // This rule runs after BeforePostItemEntrada, which under asset control has already set
        // the base value to 0 for the same flag, so both values agree.
        Z(it, "VALOR_ORIGINAL_CIAP_BEM", 0);
    } else if (cat.controlePatrimonial == 1) {
        // For operations A and R the original value is simply the base value, and whatever was
        // typed is replaced. Operation T brings an asset with a history, so there the user has to
        // state it.
        if (cat.operacaoPatrimonial == QLatin1String("A") || cat.operacaoPatrimonial == QLatin1String("R")) {
            Z(it, "VALOR_ORIGINAL_CIAP_BEM", F(it, "VALOR_BASE_CIAP_BEM").Value());
        } else if (cat.operacaoPatrimonial == QLatin1String("T")) {
            // The original value must exceed the base when fewer than 48 instalments remain, since
            // part has already been taken. With 36 instalments and a base of 900.00, an original
            // of 900.00 is refused and 1,200.00 passes; with 48 instalments the two may be equal.
            if (D(it, "VALOR_ORIGINAL_CIAP_BEM").IsZero())
                RecusaItem(contextoRegras, QStringLiteral("Por Favor Informe o Valor Original do CIAP!"),
                           ui::mtError);
            if (F(it, "NUMERO_PARCELA_CIAP_BEM").AsInteger() < 48 &&
                D(it, "VALOR_BASE_CIAP_BEM") >= D(it, "VALOR_ORIGINAL_CIAP_BEM")) {
                // The rejected value is cleared in the row before the refusal, so the user finds 0
                // in the field and has to enter it again.
                Z(it, "VALOR_ORIGINAL_CIAP_BEM", 0);
                RecusaItem(contextoRegras,
                           QStringLiteral(
                               "O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a "
                               "Quantidade de Parcelas é menor que 48. Por Favor Verifique!"),
                           ui::mtError);
            }
        }
    }
    // Blank is refused but zero is not: a supplier's note with an ICMS value of 0 satisfies the
    // rule once the 0 has been entered.
    if (F(it, "IMPRIME_OBS_LIVROS").AsInteger() == 1 &&
        (vazio(it, "IMPRIME_OBS_CST_ICMS_NOTA") || vazio(it, "IMPRIME_OBS_ALIQUOTA_ICMS") ||
         vazio(it, "IMPRIME_OBS_ALIQUOTA_REDUCAO") || vazio(it, "IMPRIME_OBS_BASE_CALCULO_ICMS") ||
         vazio(it, "IMPRIME_OBS_VALOR_ICMS")))
        RecusaItem(contextoRegras,
                   QStringLiteral(
                       "Após marcar a opção \"Imprime na OBS. dos Livros\" é obrigatório preencher os campos "
                       "referente ao ICMS da nota do fornecedor!"),
                   ui::mtError);
    // Boxes are asked when the category counts them.
    if (quebraPeso == 0 && cat.quantidadeCaixa == 1) {
        // The count is demanded unless the category works with an auxiliary quantity. Then it is
        // demanded only if the occurrence report has an order item with shipping mode L; without
        // one the item passes with zero boxes.
        bool exigeCaixas = true;
        if (cat.qtdeAuxiliar == 1) {
            auto bo = AbreConsulta(QStringLiteral(R"(
SELECT 1 FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV
  JOIN XELPA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = BI.SEQUENCIAL_ITEM_PEDIDO
 WHERE B.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND IP.MODO_EMBARQUE = 'L' LIMIT 1)"),
                                   {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
            exigeCaixas = !bo->IsEmpty();
        }
        if (exigeCaixas && D(it, "QUANTIDADE_CAIXA") <= Decimal())
            RecusaItem(contextoRegras,
                       solicita_boletim_ocorrencia == 1
                           ? QStringLiteral(
                                 "Não é permitido informar \"Quantidade Caixas / Peças\" igual a zero se o "
                                 "Motivo da Devolução informado neste Item do B.O. não estiver configurado "
                                 "como Quebra de Peso! ")
                           : QStringLiteral(
                                 "A quantidade de \"Quantidade Caixas / Peças\" deve ser maior que zero!"),
                       ui::mtError);
    }
    const QString almoxarifado = ValidaAlmoxarifado(
        F(it, "CODIGO_ALMOXARIFADO").Value(), campo("CODIGO_EMPRESA"), F(it, "CODIGO_MATERIAL").Value());
    // An empty name means that the warehouse was refused and the user has already seen why, so the
    // post ends without a second message. On a batch the reason was thrown and this line is not
    // reached.
    if (almoxarifado.isEmpty())
        ui::Abort();
    Z(it, "NOME_ALMOXARIFADO", almoxarifado);
    // Types 2 and 3 act for another party and need its id. Type 1, which a new item starts with,
    // does not.
    const int intermediador = F(it, "IMPORT_TIPO_INTERMEDIADOR").AsInteger();
    if ((intermediador == 2 || intermediador == 3) && F(it, "IMPORT_ID_ENTIDADE_INTER").IsNull())
        RecusaItem(
            contextoRegras,
            QStringLiteral("Campo Intermediador não informado.(Aba Importação / Intermediador) \nPor favor, "
                           "verifique!"),
            ui::mtWarning);
    // A return by shipment note must name the shipment's exit note; otherwise none is kept.
    if (cat.notaRemessa == 1) {
        if (D(it, "SEQUENCIAL_NOTA_SAIDA").IsZero())
            RecusaItem(contextoRegras,
                       QStringLiteral(
                           "Operação não permitida! A Categoria Nota Entrada está configurada para Realizar "
                           "apontamento de Retorno por Nota de Remessa, portanto, torna-se obrigatório o "
                           "preenchimento da Nota Remessa!"),
                       ui::mtError);
    } else {
        // Clears a note left over from a time when the item's category required one, so the item
        // does not go on pointing at a shipment it no longer returns.
        Z(it, "SEQUENCIAL_NOTA_SAIDA", QVariant());
    }
    // The ST code follows a changed CFOP unless the user changed the code too.
    db::Field& cfopCampo = F(it, "CODIGO_NATUREZA_OPERACAO");
    db::Field& stDief = F(it, "OPERACAO_ST_DIEF");
    // Null counts as "0" and numbers lose their trailing zeros, so neither a Null against a 0 nor
    // 1102 against 1102.00 passes for a change.
    const auto nvl0 = [](const QVariant& v) {
        return db::IsNull(v) ? QStringLiteral("0") : curto(v);
    };
    // On a new item the old CFOP is Null: "0" against "1102" is a change, and with the ST code
    // still empty the code is looked up. If the user typed a code in the same edit, the second
    // comparison fails and that code is kept.
    if (nvl0(cfopCampo.OldValue()) != nvl0(cfopCampo.Value()) &&
        nvl0(stDief.OldValue()) == nvl0(stDief.Value())) {
        QVariant codigo;
        BuscaOperacaoStDief(QStringLiteral("'DE','FE'"), codigo, cfopCampo.AsChave(),
                            D(it, "VALOR_ICMS_ST") + D(it, "VALOR_ICMS_ST_RETIDO"));
        stDief.SetValue(codigo);
    }
    // A CST with base reduction needs its rate.
    if (!vazio(it, "CODIGO_SITUACAO_TRIBUTARIA")) {
        // Applies to any country, unlike the ICMS rules above. The code must be registered before
        // its reduction type is read; the refusal for an unknown code is what makes the next read
        // valid. Type 0 or Null asks for no rate, a type above 0 refuses a REDUCAO_ICMS of zero.
        auto cst = AbreConsulta(
            QStringLiteral("SELECT NVL(CODIGO_TIPO_REDUCAO, 0) CODIGO_TIPO_REDUCAO "
                           "FROM XELPA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CST"),
            {{QStringLiteral("CST"), F(it, "CODIGO_SITUACAO_TRIBUTARIA").AsString()}});
        if (cst->IsEmpty())
            RecusaItem(contextoRegras, QStringLiteral("Código Situação Tributária ICMS inválido!"),
                       ui::mtError);
        if (F(*cst, "CODIGO_TIPO_REDUCAO").AsInteger() > 0 && D(it, "REDUCAO_ICMS").IsZero())
            RecusaItem(contextoRegras,
                       QStringLiteral(
                           "Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário "
                           "informar a Aliquota de Redução."),
                       ui::mtError);
    }
    // Form D computes on a double base and divides by the internal rate's complement or similar
    // terms, so the rate cannot be missing. The rule waits until the item has a differential above
    // zero; the form itself is read from the invoice and not from the item's column of the same
    // name.
    if (campo("FORMA_CALCULO_DIFAL").toString() == QLatin1String("D") &&
        D(it, "DIFERENCIAL_ALIQUOTA") > Decimal() && D(it, "ALIQUOTA_ICMS_INTERNO") <= Decimal())
        RecusaItem(contextoRegras,
                   QStringLiteral(
                       "Atenção! Para Forma de Base Calculo Dupla é necessário Informar a Aliquota Interna "
                       "referente ao Diferencial de Alíquota."),
                   ui::mtError);
    // Every check passed: the item's asset is written.
    itemGravaBem(it.State() == db::DataSetState::Insert);
}

// Derives the fields that depend on others and checks them on the way, as the second half of
// checaItemAntesDeGravar. It changes the row itself, so a refusal in the middle leaves the fields
// set so far in a row that is still being edited.
void TF_Nota_Entrada_Detalhe_Novo::BeforePostItemEntrada() {
    db::Query& it = *Q_Item_Entrada;
    const FlagsCategoriaItem cat = LeFlagsCategoriaItem(campo("SEQUENCIAL_CATEGORIA_ENTRADA"));
    // The quantity in the stock unit.
    auto conv =
        AbreConsulta(QStringLiteral("SELECT xelpa_mat_pkg_conta_corrente_estoque.quantidade_convertida("
                                    ":MATERIAL, :QUANTIDADE, :UNIDADE) QTDE"),
                     {{QStringLiteral("MATERIAL"), F(it, "CODIGO_MATERIAL").Value()},
                      {QStringLiteral("QUANTIDADE"), F(it, "QUANTIDADE_UND").Value()},
                      {QStringLiteral("UNIDADE"), F(it, "UNIDADE_ENTRADA").Value()}});
    // The database converts the invoice unit into the stock unit. If it returns nothing or zero,
    // QUANTIDADE takes QUANTIDADE_CONVERSAO: a result of 12 is stored as 12, a result of 0 with a
    // conversion quantity of 10 is stored as 10.
    const Decimal convertida = D(*conv, "QTDE");
    Z(it, "QUANTIDADE",
      convertida > Decimal() ? QVariant::fromValue(convertida) : F(it, "QUANTIDADE_CONVERSAO").Value());
    // Lots must add up to the invoice's stock quantity (both in the material's stock unit), except
    // for the save that the item editor's "Adiciona" makes before the lot it adds.
    const auto* editorLotes = invoice_items::F_Nota_Entrada_Detalhe_Item_Novo;
    // Only an existing item is checked, as a new one has no stored lots to compare yet. The editor
    // pointer may be null when the item is saved from elsewhere, so it is tested before it is
    // asked. The comparison is exact: 10 in the note and 9.5 in the lots is refused.
    if (F(it, "UTILIZA_LOTE_VALIDADE").AsString() == QLatin1String("S") &&
        it.State() == db::DataSetState::Edit && !(editorLotes && editorLotes->GravandoParaAdicionarLote()) &&
        D(it, "QUANTIDADE_UND") != invoice_items::TotalLoteItem(F(it, "SEQUENCIAL_ITEM_ENTRADA").Value()))
        RecusaItem(contextoRegras, QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"),
                   ui::mtError);
    // Brand and model of the asset; the brand's id is bound into the model's lookup.
    if (!vazio(it, "CODIGO_MARCA_BEM")) {
        // The code that the user typed is turned into the id that is stored. The id is put in the
        // row before the test, so after a refusal no id of a former brand remains beside an
        // unknown code.
        const QVariant marca =
            BuscaCampo(QStringLiteral("XELPA_FIS.MARCA_BEM"), QStringLiteral("ID_MARCA_BEM"),
                       QStringLiteral("CODIGO_MARCA_BEM"), QString(), F(it, "CODIGO_MARCA_BEM").Value());
        Z(it, "ID_MARCA_BEM", marca);
        if (db::IsNull(marca))
            RecusaItem(contextoRegras, QStringLiteral("Marca do bem não cadastrada. Por favor verifique!"),
                       ui::mtError);
    }
    // Must follow the brand, because the same model code may exist under several brands and the
    // search is limited to ID_MARCA_BEM as just set. An unknown model is not refused here; the id
    // simply becomes what the search returned.
    if (!vazio(it, "CODIGO_MODELO_BEM"))
        Z(it, "ID_MODELO_BEM",
          BuscaCampo(QStringLiteral("XELPA_FIS.MODELO_BEM"), QStringLiteral("ID_MODELO_BEM"),
                     QStringLiteral("CODIGO_MODELO_BEM"), QStringLiteral("ID_MARCA_BEM = :MARCA"),
                     QVariantMap{{QStringLiteral("MARCA"), F(it, "ID_MARCA_BEM").Value()}},
                     F(it, "CODIGO_MODELO_BEM").Value()));
    // Asset control: depreciation from the asset's category.
    if (cat.controlePatrimonial == 1) {
        // The depreciation flag is read from the asset's category each time, so it replaces the 1
        // that a new item starts with. Without a category the flag keeps its value.
        if (!vazio(it, "ID_CATEGORIA_BEM"))
            Z(it, "CALCULAR_DEPRECIACAO",
              BuscaCampo(QStringLiteral("xelpa_fis.categoria"), QStringLiteral("calcular_depreciacao"),
                         QStringLiteral("id_categoria"), QString(), F(it, "ID_CATEGORIA_BEM").Value()));
        if (F(it, "GERAR_CIAP_BEM").AsInteger() == 0)
            Z(it, "VALOR_BASE_CIAP_BEM", 0);
    }
    // Substitution.
    if (cat.ressarcimentoSt == 0) {
        auto st = AbreConsulta(
            QStringLiteral("SELECT NVL(SUBSTITUICAO_TRIBUTARIA, 0) ST FROM XELPA_FIS.SITUACAO_TRIBUTARIA "
                           "WHERE CODIGO_SITUACAO_TRIBUTARIA = :CST"),
            {{QStringLiteral("CST"), F(it, "CODIGO_SITUACAO_TRIBUTARIA").AsString()}});
        if (!st->IsEmpty() && F(*st, "ST").AsInteger() == 1) {
            // A CST with substitution demands base, rate and value, and stops at the first that is
            // zero or Null.
            if (D(it, "BASE_CALCULO_ICMS_ST").IsZero())
                RecusaItem(contextoRegras, QStringLiteral("Informe Base Calculo ICMS ST "), ui::mtError);
            if (D(it, "ALIQUOTA_ICMS_ST").IsZero())
                RecusaItem(contextoRegras, QStringLiteral("Informe Aliquota ICMS ST "), ui::mtError);
            if (D(it, "VALOR_ICMS_ST").IsZero())
                RecusaItem(contextoRegras, QStringLiteral("Informe Valor ICMS ST "), ui::mtError);
            Z(it, "FORMATO_ICMS_ST_RETIDO", QVariant());
            for (const char* c :
                 {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"})
                Z(it, c, 0);
        } else {
            for (const char* c : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST"})
                Z(it, c, 0);
            // The format tells how the retained ST is known; Null is treated as 0, meaning not
            // informed. Formats 1 and 2 are the two that the rules below accept together with a
            // value.
            const int formato =
                F(it, "FORMATO_ICMS_ST_RETIDO").IsNull() ? 0 : F(it, "FORMATO_ICMS_ST_RETIDO").AsInteger();
            // Must come before the next test: format 2 clears VALOR_ICMS_ST, so the demand for a
            // format concerns a value that was really kept. With a value of 50.00 and no format
            // the item is refused; with format 1 it goes on and needs a retained value as well.
            if (formato == 2 || F(it, "VALOR_ICMS_ST").IsNull())
                Z(it, "VALOR_ICMS_ST", 0);
            if (D(it, "VALOR_ICMS_ST") > Decimal() && formato != 1 && formato != 2)
                RecusaItem(contextoRegras,
                           QStringLiteral(
                               "Quando ICMS ST Sem Aproveitamento de Crédito e for informado o valor de ICMS "
                               "ST, é Obrigatório Informar o Formato!"),
                           ui::mtError);
            // Format 2 needs base and rate here and the value in the next test. Format 1 needs the
            // value alone, so an item with format 1, no base and a retained value of 30.00 passes.
            if (formato == 2 &&
                (D(it, "BASE_CALCULO_ICMS_ST_RETIDO").IsZero() || D(it, "ALIQUOTA_ICMS_ST_RETIDO").IsZero()))
                RecusaItem(contextoRegras,
                           QStringLiteral(
                               "Quando ICMS ST Sem Aproveitamento de Crédito e Formato ICMS/ST Apurado no "
                               "Momento da Entrada no Estabecimento, é Obrigatório Informar Base de Calculo, "
                               "Aliquota e Valor!"),
                           ui::mtError);
            if ((formato == 1 || formato == 2) && D(it, "VALOR_ICMS_ST_RETIDO").IsZero())
                RecusaItem(contextoRegras,
                           QStringLiteral(
                               "Quando ICMS ST Sem Aproveitamento de Crédito e for informado o Formato, é "
                               "Obrigatório Informar o valor de ICMS ST!"),
                           ui::mtError);
        }
    }
    // COFINS follows PIS's situation; the rates come from the percentage fields.
    Z(it, "SITUACAO_TRIBUTARIA_COFINS", F(it, "SITUACAO_TRIBUTARIA_PIS").Value());
    // The stored rates are overwritten on each checked post, so a value put directly into
    // ALIQUOTA_PIS or ALIQUOTA_COFINS does not last; the percentage fields are the ones to change.
    Z(it, "ALIQUOTA_PIS", F(it, "ALIQUOTA_PERCENTUAL_PIS").Value());
    Z(it, "ALIQUOTA_COFINS", F(it, "ALIQUOTA_PERCENTUAL_COFINS").Value());
    // COFINS shares the base of PIS while no highlighted ICMS value is given. Once there is one,
    // the base already in the row is kept.
    if (D(it, "VALOR_ICMS_DESTACADO_NFE").IsZero())
        Z(it, "BASE_CALCULO_COFINS", F(it, "BASE_CALCULO_PIS").Value());
}

// Compares what has been distributed to cost objects with the item's value. A difference in value
// is a warning and still returns true; false is kept for a mismatch with the service orders, which
// makes the caller abort. On a batch the warning is silent and the mismatch throws.
bool TF_Nota_Entrada_Detalhe_Novo::Verifica_RateioItem() {
    db::Query& it = *Q_Item_Entrada;
    const QString mascara = QStringLiteral("##,###,###,##0.00");
    // The aggregates return one row even without a distribution: LINHAS and VALOR are then 0, and
    // the Null QUANTIDADE_OS is read as 0 by D. The rows are found by material, warehouse and
    // invoice, not by the item's key.
    auto rateio = AbreConsulta(QStringLiteral(R"(
SELECT COUNT(*) LINHAS, NVL(SUM(VALOR), 0) VALOR, SUM(NVL(QUANTIDADE_OS_MANUTENCAO, 0)) QUANTIDADE_OS
  FROM XELPA_MAT.OBJETO_CUSTO_ITEM_ENTRADA
 WHERE CODIGO_MATERIAL = :MATERIAL AND CODIGO_ALMOXARIFADO = :ALMOXARIFADO AND SEQUENCIAL_NOTA_ENTRADA = :NOTA)"),
                               {{QStringLiteral("MATERIAL"), F(it, "CODIGO_MATERIAL").Value()},
                                {QStringLiteral("ALMOXARIFADO"), F(it, "CODIGO_ALMOXARIFADO").Value()},
                                {QStringLiteral("NOTA"), F(it, "SEQUENCIAL_NOTA_ENTRADA").Value()}});
    // Both sides are compared as formatted text, which rounds them to two decimals. Fractions that
    // the user cannot see, such as 100.001 against 100.00, therefore do not count as a difference.
    const QString distribuido = text::FormatFloat(mascara, D(*rateio, "VALOR"));
    const auto aviso = [&](const QString& valorItem) {
        AvisaItem(contextoRegras, QStringLiteral("O total do rateio custo ( ") + distribuido +
                                      QStringLiteral(" ) não confere com o \n") +
                                      QStringLiteral("valor da nota ( ") + valorItem +
                                      QStringLiteral(" ) !"));
    };
    // An item without goods value passes; a distribution it has is only warned of.
    if (D(it, "VALOR_MERCADORIA").IsZero()) {
        if (F(*rateio, "LINHAS").AsInteger() > 0)
            aviso(QStringLiteral("0,00"));
        return true;
    }
    // The item's value as the distribution holds it: discount, freight, expenses and retained ST.
    Decimal valor = D(it, "VALOR_TOTAL");
    // With a total of 1,000.00, a discount share of 50.00, freight 30.00, expenses 20.00 and
    // retained ST 10.00, the value is 1,000 - 50 + 30 + 20 + 10 = 1,010.00.
    const Decimal produtos = core::DecimalFromVariant(campo("TOTAL_PRODUTOS")).value_or(Decimal()) +
                             core::DecimalFromVariant(campo("VALOR_SERVICO")).value_or(Decimal());
    // The item's share of the header discount is taken off only while the header still has a
    // discount and a positive total of products and services; a share left in the item from before
    // is otherwise ignored.
    if (core::DecimalFromVariant(campo("DESCONTOS")).value_or(Decimal()) > Decimal() && produtos > Decimal())
        valor -= D(it, "DESCONTO_NOTA");
    valor += D(it, "VALOR_FRETE") + D(it, "DESPESAS_ACESSORIAS");
    // Retained ST is added when the item has no ST value of its own, so that the two are not
    // counted together.
    if (D(it, "VALOR_ICMS_ST") <= Decimal())
        valor += D(it, "VALOR_ICMS_ST_RETIDO");
    // With a total of zero the text stays empty and cannot equal a formatted amount, so such an
    // item always goes to the warning.
    const QString valorItem = D(it, "VALOR_TOTAL").IsZero() ? QString() : text::FormatFloat(mascara, valor);
    if (distribuido != valorItem) {
        aviso(valorItem);
        return true;
    }
    // Direct application: the service orders' quantity must match the item's.
    const Decimal quantidadeOs = D(*rateio, "QUANTIDADE_OS");
    if (D(it, "QUANTIDADE_CONVERSAO") != quantidadeOs &&
        campo("EXIGE_OS_MNT_APLICACAO_DIRETA").toInt() == 1 && situacao() != QLatin1String("F")) {
        const QString texto = QStringLiteral("A quantidade ( ") + curto(QVariant::fromValue(quantidadeOs)) +
                              QStringLiteral(" ) da ordem de serviço na distribuição não confere com a \n") +
                              QStringLiteral("quantidade do item ( ") +
                              curto(F(it, "QUANTIDADE_CONVERSAO").Value()) +
                              QStringLiteral(" ) ! Por Favor verifique!");
        if (!contextoRegras.NaTela())
            RecusaItem(contextoRegras, texto, ui::mtError);
        ui::MessageDlg(texto, ui::mtError, ui::mbOK);
        return false;
    }
    return true;
}

// Returns the warehouse's name when the material may enter it, and an empty text after telling the
// user why not. The name also serves the caller as the value to show in the row, so one query does
// both jobs.
QString TF_Nota_Entrada_Detalhe_Novo::ValidaAlmoxarifado(const QVariant& codigo_almoxarifado,
                                                         const QVariant& codigo_empresa,
                                                         const QVariant& codigo_material) {
    // The join yields a row only if the warehouse belongs to the company and the material has a
    // stock record in it. No row can mean either failure, and so the message names both.
    auto q = AbreConsulta(QStringLiteral(R"(
SELECT A.NOME, E.ATIVO FROM XELPA_MAT.V_ALMOXARIFADO A
  JOIN XELPA_MAT.ESTOQUE E ON E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO
 WHERE A.CODIGO_EMPRESA = :EMPRESA AND E.CODIGO_MATERIAL = :MATERIAL AND A.CODIGO_ALMOXARIFADO = :ALMOXARIFADO)"),
                          {{QStringLiteral("EMPRESA"), codigo_empresa},
                           {QStringLiteral("MATERIAL"), codigo_material},
                           {QStringLiteral("ALMOXARIFADO"), codigo_almoxarifado}});
    QString texto;
    if (q->IsEmpty())
        texto = QStringLiteral("ATENÇÃO: O almoxarifado ") + curto(codigo_almoxarifado) +
                QStringLiteral(" não pertence a empresa ") + curto(codigo_empresa) +
                QStringLiteral(", ou não pertence ao material ") + curto(codigo_material) +
                QStringLiteral("! Por favor, verifique! ");
    else if (!F(*q, "ATIVO").IsNull() && F(*q, "ATIVO").AsInteger() == 0)
        texto = QStringLiteral("Operação não permitida! Almoxarifado ") + curto(codigo_almoxarifado) +
                QStringLiteral(" desativado para o Material ") + curto(codigo_material) +
                QStringLiteral("! Verifique o cadastro de Materiais!");
    else
        return F(*q, "NOME").AsString();
    // A batch gets the same prefix and text as from RecusaItem, but the screen path returns
    // instead of aborting, which leaves the decision to the caller.
    if (!contextoRegras.NaTela())
        throw core::Exception(kMultiCteInconsistente + QLatin1Char('\n') + texto);
    ui::MessageDlg(texto, ui::mtError, ui::mbOK);
    return {};
}

void TF_Nota_Entrada_Detalhe_Novo::validaDadosImportacao() {
    db::Query& it = *Q_Item_Entrada;
    // One required column of an import item: its name, whether a zero counts as missing, and the
    // message for the user.
    struct Regra {
        const char* campo;
        // Set for the import tax base alone. Customs expenses and IOF may truly be 0, and a new
        // item starts them at 0, so those two are refused only when the field has been emptied.
        bool zeroVazio;
        const char* texto;
    };
    static const Regra regras[] = {
        {"TIPO_DI", false, "Para nota de importação é necessário informar o Tipo DI!"},
        {"NUMERO_DI", false, "Para nota de importação é necessário informar o Número DI!"},
        {"DATA_REGISTRO_DI", false, "Para nota de importação é necessário informar a Data Registro DI!"},
        {"ID_ENTIDADE_EXPORTADOR", false, "Código do exportador incorreto ou não informado!"},
        {"UF_DESEMBARACO", false, "Para nota de importação é necessário informar a UF Desembaraço!"},
        {"LOCAL_DESEMBARACO", false, "Para nota de importação é necessário informar o Local Desembaraço!"},
        {"DATA_DESEMBARACO", false, "Para nota de importação é necessário informar a Data Desembaraco!"},
        {"BASE_CALCULO_IMPORTACAO", true,
         "Para nota de importação é necessário informar a base de Cálculo do Imposto de Importação!"},
        {"DESPESAS_ADUANEIRAS", false,
         "Para nota de importação é necessário informar o valor de despesas aduaneiras!"},
        {"IOF", false,
         "Para nota de importação é necessário informar o imposto sobre operações financeiras (IOF)!"},
    };
    // The order of the table is the order of the messages, and the first missing field ends the
    // check, so the user is told of one field at a time.
    for (const Regra& r : regras) {
        const bool falta = vazio(it, r.campo) || (r.zeroVazio && D(it, r.campo).IsZero());
        // The texts are kept as plain bytes with accents, so they are decoded as UTF-8; the
        // Latin-1 wrapper used for column names would garble them.
        if (falta)
            RecusaItem(contextoRegras, QString::fromUtf8(r.texto), ui::mtWarning);
    }
}

} // namespace xelpa
