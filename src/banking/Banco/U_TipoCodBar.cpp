/*
 * Edits one bar-code type together with the rows of its field map. The type belongs to the bank
 * editor's Q_TipoCodBar and the rows to Q_Config_Boleto, which FormShow opens for the current
 * type. The three buttons go through ChamaCadastroConfigBoleto, which stores a pending type before
 * a row is added or changed and then passes the query to F_Config_Boleto. Inserting a row triggers
 * Q_Config_BoletoAfterInsert for its key and defaults; posting it triggers
 * Q_Config_BoletoBeforePost, which stops a row with an invalid column name.
 */
#include "banking/Banco/U_TipoCodBar.h"

#include "banking/Banco/RegrasBanco.h"
#include "banking/Banco/U_Banco_Detalhe.h"
#include "banking/Banco/U_Config_Boleto.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Questions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"

#include <QToolButton>

namespace banking {

TF_TipoCodBar::TF_TipoCodBar(TF_Banco_Detalhe& banco)
    : TF_DetailGrid2(&banco)
    , F_Banco_Detalhe(banco) {
    setObjectName(QStringLiteral("F_TipoCodBar"));
    auto* dsTipo = new db::DataSource(this, banco.Q_TipoCodBar);
    dsTipo->setObjectName(QStringLiteral("DS_TipoCodBar"));
    // Rows are read from the view, which supplies DESCRICAO_TIPO for the grid, but written to the
    // table, so that column is left out of the insert and the update. Changes find their row by
    // the key's old value, which still matches if the key itself was changed.
    Q_Config_Boleto = xelpa::CriaConsulta(
        this, QStringLiteral("Q_Config_Boleto"),
        QStringLiteral(
            "SELECT /*PRG# 3467*/ sequencial_config_boleto, id_tipo_codbar, codigo_banco, tipo, ordem,\n"
            "       descricao, nome_campo, posicao, tamanho, descricao_tipo\n"
            "  FROM xelpa_fin.v_config_boleto\n"
            " WHERE id_tipo_codbar = :ID_TIPO_CODBAR\n"
            " ORDER BY tipo, ordem"),
        QStringLiteral(
            "INSERT INTO xelpa_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, codigo_banco, "
            "tipo,\n"
            "       ordem, descricao, nome_campo, posicao, tamanho)\n"
            "VALUES (:SEQUENCIAL_CONFIG_BOLETO, :ID_TIPO_CODBAR, :CODIGO_BANCO, :TIPO, :ORDEM, :DESCRICAO,\n"
            "        :NOME_CAMPO, :POSICAO, :TAMANHO)"),
        QStringLiteral(
            "UPDATE xelpa_fin.config_boleto\n"
            "   SET sequencial_config_boleto = :SEQUENCIAL_CONFIG_BOLETO, id_tipo_codbar = :ID_TIPO_CODBAR,\n"
            "       codigo_banco = :CODIGO_BANCO, tipo = :TIPO, ordem = :ORDEM, descricao = :DESCRICAO,\n"
            "       nome_campo = :NOME_CAMPO, posicao = :POSICAO, tamanho = :TAMANHO\n"
            " WHERE sequencial_config_boleto = :OLD_SEQUENCIAL_CONFIG_BOLETO"),
        QStringLiteral("DELETE FROM xelpa_fin.config_boleto WHERE sequencial_config_boleto = "
                       ":OLD_SEQUENCIAL_CONFIG_BOLETO"));
    DS_Config_Boleto = new db::DataSource(this, Q_Config_Boleto);
    DS_Config_Boleto->setObjectName(QStringLiteral("DS_Config_Boleto"));

    SetupClient(static_cast<Ui::TF_TipoCodBar&>(*this));
    ui::BindDataControls(this);
    FirstTabField = dbDescricaoTipo;

    grdCfgBoleto->SetReadOnly(true);
    grdCfgBoleto->SetRowSelect(true);
    // The map's two kinds, bar code and typed line, one after the other.
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {
        {"DESCRICAO_TIPO", "Tipo", 110},       {"ORDEM", "Ordem", 55},     {"NOME_CAMPO", "Campo", 190},
        {"DESCRICAO", "Descrição Campo", 190}, {"POSICAO", "Posição", 60}, {"TAMANHO", "Tamanho", 65},
    };
    for (const auto& c : colunas)
        grdCfgBoleto->AddColumn({.fieldName = QLatin1String(c.campo),
                                 .caption = QString::fromUtf8(c.titulo),
                                 .width = c.largura,
                                 .name = QLatin1String(c.campo)});

    // Created after the query, its data source and the form's controls, since it receives this
    // object and may use them at once.
    F_Config_Boleto = new TF_Config_Boleto(*this);

    Q_Config_Boleto->AfterInsert += [this](db::DataSet&) {
        Q_Config_BoletoAfterInsert();
    };
    Q_Config_Boleto->BeforePost += [this](db::DataSet&) {
        Q_Config_BoletoBeforePost();
    };
    for (QToolButton* b : {bt_Adiciona, bt_Modifica, bt_Exclui})
        ui::Connect(b, &QToolButton::clicked, this, [this, b] { ChamaCadastroConfigBoleto(b); });
    // A double click presses the button rather than calling the handler, so it does nothing while
    // the button is disabled.
    ui::Connect(grdCfgBoleto, &QAbstractItemView::doubleClicked, this, [this] { bt_Modifica->click(); });
}

TF_TipoCodBar::~TF_TipoCodBar() = default;

void TF_TipoCodBar::FormShow() {
    TF_DetailGrid2::FormShow();
    db::Query& q = *Q_Config_Boleto;
    // Closed first so that the map is read anew for the type now current, not kept from an earlier
    // showing.
    q.Close();
    q.ParamByName(QStringLiteral("ID_TIPO_CODBAR"))
        .SetValue(F_Banco_Detalhe.Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR")).Value());
    q.Open();
}

void TF_TipoCodBar::ChamaCadastroConfigBoleto(QToolButton* botao) {
    db::DataSet& tipo = *F_Banco_Detalhe.Q_TipoCodBar;
    db::Query& mapa = *Q_Config_Boleto;
    if (botao == bt_Exclui) {
        if (mapa.IsEmpty())
            return;
        F_Config_Boleto->ExcluiRegistro(mapa);
        // Deleting a row does not save the type first, but puts a browsed type into edit state;
        // one already being edited or inserted stays as it is.
        if (tipo.State() == db::DataSetState::Browse)
            tipo.Edit();
        return;
    }
    // A field row hangs below a stored type.
    if (tipo.State() == db::DataSetState::Insert || tipo.State() == db::DataSetState::Edit)
        Grava();
    // The state is read again because Grava may have changed it: a new type goes from Insert
    // through the save to Browse and then to Edit.
    if (tipo.State() == db::DataSetState::Browse)
        tipo.Edit();
    if (botao == bt_Adiciona) {
        // The parameter follows the type's present key, so that reopening the query below finds
        // the new row.
        mapa.ParamByName(QStringLiteral("ID_TIPO_CODBAR"))
            .SetValue(tipo.FieldByName(QStringLiteral("ID_TIPO_CODBAR")).Value());
        F_Config_Boleto->NovoRegistro(mapa);
    } else {
        if (mapa.IsEmpty())
            return;
        F_Config_Boleto->AlteraRegistro(mapa);
    }
    xelpa::ReabreMantendoPosicao(mapa, QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"));
}

void TF_TipoCodBar::Q_Config_BoletoAfterInsert() {
    db::DataSet& q = *Q_Config_Boleto;
    db::DataSet& tipo = *F_Banco_Detalhe.Q_TipoCodBar;
    const QVariant id = tipo.FieldByName(QStringLiteral("ID_TIPO_CODBAR")).Value();
    q.FieldByName(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"))
        .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_CONFIG_BOLETO")));
    q.FieldByName(QStringLiteral("ID_TIPO_CODBAR")).SetValue(id);
    // The row carries the type's bank, as a copied row does.
    q.FieldByName(QStringLiteral("CODIGO_BANCO"))
        .SetValue(tipo.FieldByName(QStringLiteral("CODIGO_BANCO")).Value());
    // The proposed order is the next one within kind 0, so the kind set here and the 0 passed to
    // ProximaOrdemCampo must stay the same.
    q.FieldByName(QStringLiteral("TIPO")).SetAsInteger(0);
    q.FieldByName(QStringLiteral("ORDEM")).SetAsInteger(ProximaOrdemCampo(id, 0));
}

void TF_TipoCodBar::Q_Config_BoletoBeforePost() {
    bool valido = false;
    try {
        valido = NomeCampoValido(Q_Config_Boleto->FieldByName(QStringLiteral("NOME_CAMPO")).AsString());
    } catch (const core::Exception&) {
        // A check that fails with an error counts as an invalid name, so the row is not stored
        // either way.
        valido = false;
    }
    if (valido)
        return;
    db::Tell([] { ui::MessageDlg(QStringLiteral("Nome de Campo Inválido!"), ui::mtError, ui::mbOK); });
    // Raises the silent abort that cancels the post; the user has already had the message.
    core::Abort();
}

} // namespace banking
