// The document model, the series and the stamp number of the invoice: the model exit and lookup,
// the access-key field's enabling, the series formatted by the model's format, the stamp check.
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA.h"
#include "inbound_invoice/RegrasCabecalhoNota.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QFrame>

namespace xelpa {

void TF_Nota_Entrada_Detalhe_Novo::DBEdtModeloDocumentoExit() {
    const QString modelo = campo("CODIGO_MODELO_DOCUMENTO").toString().trimmed();
    if (modelo.isEmpty()) {
        // An empty model clears its description.
        if (cabecalhoEmEdicao()) {
            gravaCampo("DESCRICAO_MODELO_DOCUMENTO", QVariant());
            gravaCampo("ID_MODELO_DOCUMENTO_EFD", QVariant());
        }
    } else {
        auto q = AbreConsulta(QStringLiteral("SELECT DESCRICAO, ID_MODELO_DOCUMENTO_EFD "
                                             "FROM XELPA_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO = :CODIGO"),
                              {{QStringLiteral("CODIGO"), modelo}});
        if (q->IsEmpty()) {
            gravaCampo("DESCRICAO_MODELO_DOCUMENTO", QVariant());
            gravaCampo("ID_MODELO_DOCUMENTO_EFD", QVariant());
            recusaCampo(DBEdtModeloDocumento,
                        QStringLiteral("Modelo do Documento inválido ou não cadastrado!"), ui::mtWarning);
        }
        // The model's description and EFD id.
        gravaCampo("DESCRICAO_MODELO_DOCUMENTO", q->FieldByName(QStringLiteral("DESCRICAO")).Value());
        gravaCampo("ID_MODELO_DOCUMENTO_EFD",
                   q->FieldByName(QStringLiteral("ID_MODELO_DOCUMENTO_EFD")).Value());
        configuraAbaEnergia();
        // Transport documents (and reversals) carry the transport tab; leaving a transport model
        // clears its freight type and transport modality.
        if (modelo != v_codigo_modelo_documento_old) {
            if (!modeloTransporte(modelo) && NFeEstorno != 1) {
                PageControl2->SetTabVisible(tbsTransporte, false);
                if (modeloTransporte(v_codigo_modelo_documento_old))
                    for (const char* c : {"TIPO_FRETE", "CODIGO_MODALIDADE_TRANSPORTE",
                                          "ID_MODALIDADE_TRANSPORTE", "DESCRICAO_MODALIDADE_TRANSP"})
                        gravaCampo(c, QVariant());
            } else {
                PageControl2->SetTabVisible(tbsTransporte, true);
                configuraTransporte();
            }
            exibePageControlInferior();
        }
        sugereTransportadora();
        v_codigo_modelo_documento_old = modelo;
    }
    // The key field and the key check follow the model.
    ExibeChaveAcesso();
    exibeConsultaChaveAcesso();
    if (!PnConsultaChaveAcesso->isHidden()) {
        v_ChaveAcessoNfe.clear();
        ErroChaveAcessoSefaz = QStringLiteral("N");
        ExecutaOnExitDe(DBEdit_ChaveAcessoNFe);
    }
    // Only NF-e keys are checked.
    if (modelo != QLatin1String("55"))
        ErroChaveAcessoSefaz = QStringLiteral("N");
}

// The key is typed for an electronic document the company does not print itself; an invoice the
// company prints gets its key from its own emission.
void TF_Nota_Entrada_Detalhe_Novo::ExibeChaveAcesso() {
    const QVariant eletronico =
        db::IsNull(campo("ID_MODELO_DOCUMENTO_EFD"))
            ? QVariant()
            : BuscaCampo(QStringLiteral("XELPA_FIS.MODELO_DOCUMENTO_EFD"), QStringLiteral("ELETRONICO"),
                         QStringLiteral("ID_MODELO_DOCUMENTO_EFD"), QString(),
                         campo("ID_MODELO_DOCUMENTO_EFD"));
    const bool digitada =
        campo("IMPRIME_NOTA").toInt() == 0 && !db::IsNull(eletronico) && eletronico.toInt() == 1;
    chaveDigitavel = digitada;
    DBEdit_ChaveAcessoNFe->setEnabled(digitada);
    CorCampo(DBEdit_ChaveAcessoNFe, digitada);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit3Exit() {
    const QString serie = campo("SERIE").toString().trimmed();
    if (serie.isEmpty() || !cabecalhoEmEdicao())
        return;
    reabreEspecieSerie();
    if (Q_EspecieSerie->IsEmpty() || Q_EspecieSerie->FieldByName(QStringLiteral("FORMATO_SERIE")).IsNull())
        return;
    // A series that is no number is refused by the database's conversion.
    auto q = AbreConsulta(
        QStringLiteral("SELECT LTRIM(TO_CHAR(CAST(:SERIE AS numeric), CAST(:FORMATO AS varchar))) SERIE"),
        {{QStringLiteral("SERIE"), serie},
         {QStringLiteral("FORMATO"), Q_EspecieSerie->FieldByName(QStringLiteral("FORMATO_SERIE")).Value()}});
    const QString formatada = q->FieldByName(QStringLiteral("SERIE")).AsString();
    gravaCampo("SERIE", formatada);
    DBEdit3->setText(formatada);
}

void TF_Nota_Entrada_Detalhe_Novo::B_ModeloDocumentoClick() {
    DBEdtModeloDocumento->setFocus(Qt::OtherFocusReason);
    const QVariant escolhido =
        PesquisaGlobal(QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\"\n"
                                      "  FROM XELPA_FIS.MODELO_DOCUMENTO_EFD\n"
                                      " WHERE UPPER(DESCRICAO) LIKE :WordSearch\n"
                                      " ORDER BY CODIGO"),
                       {}, 1, true);
    aplicaEscolha(escolhido, "CODIGO_MODELO_DOCUMENTO",
                  &TF_Nota_Entrada_Detalhe_Novo::DBEdtModeloDocumentoExit);
}

void TF_Nota_Entrada_Detalhe_Novo::DBETimbradoExit() {
    if (!cabecalhoEmEdicao())
        return;
    // Without a stamp number no stamp control is kept.
    if (campo("NUMERO_TIMBRADO").toString().trimmed().isEmpty()) {
        gravaCampo("ID_CONTROLE_TIMBRADO", QVariant());
        gravaCampo("DATA_VALIDADE", QVariant());
        return;
    }
    // The company's own establishments need no stamp.
    auto tipo = AbreConsulta(
        QStringLiteral(
            "SELECT E.TIPO_ENTIDADE\n"
            "  FROM XELPA_VEN.ENTIDADE E\n"
            "  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = E.ID_ENTIDADE\n"
            "  LEFT JOIN XELPA_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE\n"
            " WHERE (CAST(:FORNECEDOR AS numeric) IS NOT NULL AND F.CODIGO_FORNECEDOR = :FORNECEDOR)\n"
            "    OR (CAST(:FORNECEDOR AS numeric) IS NULL AND C.CODIGO_CLIENTE = :CLIENTE)\n"
            " LIMIT 1"),
        {{QStringLiteral("FORNECEDOR"), campo("CODIGO_FORNECEDOR")},
         {QStringLiteral("CLIENTE"), campo("CODIGO_CLIENTE")}});
    if (!tipo->IsEmpty() &&
        tipo->FieldByName(QStringLiteral("TIPO_ENTIDADE")).AsString() == QLatin1String("E"))
        return;
    // The stamp number must be a control of the party.
    auto t = BuscaControleTimbrado(campo("NUMERO_TIMBRADO").toString(), campo("CODIGO_FORNECEDOR"),
                                   campo("CODIGO_CLIENTE"));
    if (t->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!"),
                       ui::mtError, ui::mbOK);
        ui::Abort();
    }
    gravaCampo("ID_CONTROLE_TIMBRADO", t->FieldByName(QStringLiteral("ID_CONTROLE_TIMBRADO")).Value());
    gravaCampo("DATA_VALIDADE", t->FieldByName(QStringLiteral("DATA_VALIDADE")).Value());
}

} // namespace xelpa
