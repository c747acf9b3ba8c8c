/*
 * Builds the bank list's SQL from two column tables and runs the list screen on it. The written
 * columns go into the select, the insert and the update, the others into the select alone, so a
 * column added to a table reaches the right statements together. The constructor creates the
 * query, sets up the form, hooks the row rules and then creates the detail editor, which works on
 * the same query. The new, change and delete buttons run the base class's step and then hand that
 * query to the editor.
 */
#include "banking/Banco/U_Banco.h"

#include "banking/Banco/RegrasBanco.h"
#include "banking/Banco/U_Banco_Detalhe.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"

namespace banking {

namespace {

// The columns the list's insert and update write: what this registry edits, and what it writes
// back as it read it.
const char* const kColunasGravadas[] = {
    "codigo_banco",
    "nome",
    "home_page",
    "banco_correspondente",
    "codigo_ispb",
    "quantidade_cheques",
    "quantidade_linhas",
    "largura",
    "digito_impressora_cheque",
    "impressao_oitavos",
    "linha_valor",
    "coluna_valor",
    "linha_extenso1",
    "coluna_extenso1",
    "linha_extenso2",
    "coluna_extenso2",
    "linha_nominal",
    "coluna_nominal",
    "linha_data",
    "coluna_data",
    "linha_ano",
    "coluna_ano",
    "ano_quantidade_casas",
    "linha_vencimento",
    "coluna_vencimento",
    "descricao_vencimento",
    "coluna_valor_cheque2",
    "coluna_extenso1_cheque2",
    "coluna_extenso2_cheque2",
    "coluna_nominal_cheque2",
    "coluna_data_cheque2",
    "coluna_ano_cheque2",
    "coluna_valor_cheque3",
    "coluna_extenso1_cheque3",
    "coluna_extenso2_cheque3",
    "coluna_nominal_cheque3",
    "coluna_data_cheque3",
    "coluna_ano_cheque3",
    "remessa_pagamento_eletronico",
    "retorno_pagamento_eletronico",
    "leiaute_pagfor",
    "versao_leiaute_arquivo_pagfor",
    "densidade_gravacao_pagfor",
    "numero_inicial_remessa_pagfor",
    "tipo_numeracao_boleto",
    "numero_documento_boleto",
    "taxa",
    "endereco",
    "cidade",
    "cep",
    "sequencial_conta_garantida",
    "incide_fluxo",
    "sequencial_conta_cobranca",
};

// Read by the list and kept by other parts of the system: never written here.
const char* const kColunasLidas[] = {
    "numero_boleto",
    "procedure_imprime_boleto",
    "codigo_empresa_banco",
    "digito_empresa_banco",
    "pos_id_titulo_codigo_barra",
    "tam_id_titulo_codigo_barra",
    "observacao_boleto",
    "local_pagamento",
    "prefixo_boleto",
    "remessa_cobranca_eletronica",
    "retorno_cobranca_eletronica",
    "prefixo_remessa",
    "extensao_remessa",
    "prefixo_retorno",
    "extensao_retorno",
    "versao_leiaute_arquivo",
    "versao_leiaute_lote",
    "densidade_gravacao",
    "sequencial_conta_corrente",
};

// Must match the spelling in the column table, lower case included, since the comparison below is
// exact.
const QLatin1String kRemessa("numero_inicial_remessa_pagfor");

// The value written for a column: the first remittance number is stored as 1 when empty.
QString valorGravado(const QString& coluna) {
    // For example, "nome" gives ":NOME", and the remittance column gives
    // "coalesce(:NUMERO_INICIAL_REMESSA_PAGFOR, 1)".
    const QString parametro = QLatin1Char(':') + coluna.toUpper();
    return coluna == kRemessa ? QStringLiteral("coalesce(%1, 1)").arg(parametro) : parametro;
}

} // namespace

// The inner select is wrapped so that conditions and ordering can use plain output names such as
// codigo_banco or nome_conta_corrente, without the B and C aliases. The left join keeps banks that
// have no current account of their own.
QString SqlListaBancos() {
    QStringList colunas;
    for (const char* c : kColunasGravadas)
        colunas << QStringLiteral("B.") + QLatin1String(c);
    for (const char* c : kColunasLidas)
        colunas << QStringLiteral("B.") + QLatin1String(c);
    return QStringLiteral("SELECT * FROM (\n"
                          "SELECT /*PRG# 3466*/ %1,\n"
                          "       C.numero_conta, C.nome AS nome_conta_corrente\n"
                          "  FROM xelpa_fin.banco B\n"
                          "  LEFT JOIN xelpa_fin.conta_corrente C ON C.sequencial_conta_corrente = "
                          "B.sequencial_conta_corrente\n"
                          ") X\n"
                          "/* Clausula WHERE */\n"
                          "/* Clausula ORDER BY */\n"
                          "ORDER BY codigo_banco")
        .arg(colunas.join(QStringLiteral(", ")));
}

// Names and values are appended in the same pass, so the nth value belongs to the nth column.
QString SqlInsereBanco() {
    QStringList colunas, valores;
    for (const char* c : kColunasGravadas) {
        colunas << QLatin1String(c);
        valores << valorGravado(QLatin1String(c));
    }
    // Both lists go in through one call, which replaces the two markers in a single pass and never
    // rescans inserted text.
    return QStringLiteral("INSERT INTO xelpa_fin.banco (%1)\nVALUES (%2)")
        .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
}

// Rewrites each column of the written table, changed or not, which is why the list must read them
// all first.
QString SqlAlteraBanco() {
    QStringList atribuicoes;
    for (const char* c : kColunasGravadas)
        atribuicoes << QLatin1String(c) + QStringLiteral(" = ") + valorGravado(QLatin1String(c));
    // The code is the key and may change: the row is found by the code it had.
    return QStringLiteral("UPDATE xelpa_fin.banco SET %1\n WHERE codigo_banco = :OLD_CODIGO_BANCO")
        .arg(atribuicoes.join(QStringLiteral(", ")));
}

// As in the update, the row is found by the code it was read with, not by one typed since.
QString SqlExcluiBanco() {
    return QStringLiteral("DELETE FROM xelpa_fin.banco WHERE codigo_banco = :OLD_CODIGO_BANCO");
}

TF_Banco::TF_Banco(QWidget* parent)
    : TF_EntryGrid2(parent) {
    setObjectName(QStringLiteral("F_Banco"));
    Q_Banco = xelpa::CriaConsulta(this, QStringLiteral("Q_Banco"), SqlListaBancos(), SqlInsereBanco(),
                                  SqlAlteraBanco(), SqlExcluiBanco());
    DS_Banco = new db::DataSource(this, Q_Banco);
    DS_Banco->setObjectName(QStringLiteral("DS_Banco"));
    MainTable = Q_Banco;

    // The grid and buttons used below are members of the form class and can be touched only after
    // this set-up.
    SetupClient(static_cast<Ui::TF_Banco&>(*this));
    ui::BindDataControls(this);
    Permisses1->setVisible(false);
    B_Print->setEnabled(true);
    Imprime1->setEnabled(true);
    resize(720, 560);

    // The grid only shows and selects rows; changes go through the detail editor.
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->AddColumn(
        {.fieldName = QStringLiteral("CODIGO_BANCO"), .caption = QStringLiteral("Código"), .width = 70});
    DBGrid1->AddColumn(
        {.fieldName = QStringLiteral("NOME"), .caption = QStringLiteral("Nome"), .width = 360});
    DBGrid1->AddColumn(
        {.fieldName = QStringLiteral("HOME_PAGE"), .caption = QStringLiteral("Home Page"), .width = 220});
    Grid = DBGrid1;

    // Hooked to the query itself, so the two rules apply to whatever inserts or posts a row
    // through it, the detail editor included.
    Q_Banco->AfterInsert += [this](db::DataSet&) {
        Q_BancoAfterInsert();
    };
    Q_Banco->BeforePost += [this](db::DataSet&) {
        Q_BancoBeforePost();
    };

    // Created after the query because the editor's constructor builds its own data source on
    // Q_Banco.
    F_Banco_Detalhe = new TF_Banco_Detalhe(*this);

    ui::Connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    ui::Connect(DBGrid1, &ui::DBGrid::titleClicked, this,
                [this](int coluna) { OnCliqueTitulo(*DBGrid1, coluna); });
}

TF_Banco::~TF_Banco() = default;

void TF_Banco::B_NovoClick() {
    TF_EntryGrid2::B_NovoClick();
    F_Banco_Detalhe->NovoRegistro(*Q_Banco);
}

// The base step runs even when the list is empty; the check after it keeps the editor from opening
// without a current row.
void TF_Banco::B_AlteraClick() {
    TF_EntryGrid2::B_AlteraClick();
    if (Q_Banco->IsEmpty())
        return;
    F_Banco_Detalhe->AlteraRegistro(*Q_Banco);
}

void TF_Banco::B_ExcluiClick() {
    TF_EntryGrid2::B_ExcluiClick();
    if (Q_Banco->IsEmpty())
        return;
    F_Banco_Detalhe->ExcluiRegistro(*Q_Banco);
}

// Going through the button gives a double click the same path as a click, and a disabled button
// ignores it.
void TF_Banco::DBGrid1DblClick() {
    B_Altera->click();
}

// Gives the new row its defaults as soon as it is inserted, before the user types.
void TF_Banco::Q_BancoAfterInsert() {
    PadroesNovoBanco(*Q_Banco);
}

// Catches a number that the user cleared or set below 1. The coalesce in the SQL covers null
// alone; a zero or negative number is corrected here.
void TF_Banco::Q_BancoBeforePost() {
    AjustaNumeroInicialRemessa(*Q_Banco);
}

} // namespace banking
