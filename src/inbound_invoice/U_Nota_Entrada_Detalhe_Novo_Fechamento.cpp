// Close and reopen of an invoice. Every check runs first and nothing is written until all of them
// passed; the writes (return lots, receptions, observations on the payables, the divergence outcome
// and the header) then go in one transaction with the save, so a refusal or a failure leaves the
// database as it was. The recipient manifest is requested once the close committed.
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/U_XELPA.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/U_Nota_Entrada_Globais.h"
#include "inbound_invoice/U_Nota_Entrada_Novo.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QGroupBox>
#include <QToolButton>

namespace xelpa {

namespace {

const char* const kEstado[] = {"SITUACAO", "DESCRICAO_SITUACAO", "USUARIO_BAIXA_DIVERGENCIA",
                               "DATA_BAIXA_DIVERGENCIA", "JUSTIFICATIVA_BAIXA_DIVERGEN"};

// Shows the text, then aborts the whole click through the exception of ui::Abort. Since it cannot
// return, the checks below need no return after it.
[[noreturn]] void recusa(const QString& texto, ui::MsgDlgType tipo = ui::mtError) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
    ui::Abort();
}

} // namespace

// What a close or reopen learned in its checks and what it must put back after a failed save.
struct TF_Nota_Entrada_Detalhe_Novo::Fechamento {
    bool fechar = false;
    // Set by verificaNotaDevolucao when the linked return invoice has situation "C". Both
    // fechaNota and reabreNota then write 0 to IMPORTADA.
    bool zeraImportada = false;
    QVariantList estado; // the five state columns before the action
    QString especie;     // species and access key when the action began
    QString chave;
};

// The key that the checks and the SQL bind as :S. An invoice generated by import takes it from the
// import's own sequence, any other from the header row.
QVariant TF_Nota_Entrada_Detalhe_Novo::chaveDaNota() const {
    return headless() ? QVariant(SequenceNotaEntradaImportacao) : campo("SEQUENCIAL_NOTA_ENTRADA");
}

// True for an invoice generated by import. It selects the key above, waives the emission date, and
// makes the tax authority and weight checks report without a dialog.
bool TF_Nota_Entrada_Detalhe_Novo::headless() const {
    return NotaGeradaPorImportacao;
}

// Takes what follows the last bar, so "1|X|CANCELADA" gives "CANCELADA" and a trailing bar gives
// an empty text. Without a bar the output argument keeps the value the caller gave it.
void TF_Nota_Entrada_Detalhe_Novo::extraiSituacaoChave(const QString& resposta, QString& situacao) {
    const int barra = resposta.lastIndexOf(QLatin1Char('|'));
    if (barra >= 0)
        situacao = resposta.mid(barra + 1);
}

// Runs the same handler as the button, so the button's caption decides here too whether the
// invoice is closed or reopened.
void TF_Nota_Entrada_Detalhe_Novo::FecharNota() {
    b_conferir_notaClick();
}

// Serves both directions. The checks either return or leave by an exception, so reaching the unit
// of work means that all of them passed.
void TF_Nota_Entrada_Detalhe_Novo::b_conferir_notaClick() {
    // Both flags go back to "N" before the first check, so a refused attempt does not carry over
    // the values of an earlier close or reopen. fechaNota and reabreNota set them again.
    Tipo_Operacao = QStringLiteral("N");
    EnviaWebHooks = QStringLiteral("N");
    Fechamento f;
    // The caption is the switch: only this exact text, ampersand included, means close, and any
    // other text means reopen. A change to the label must be made here as well.
    f.fechar = b_conferir_nota->text() == QLatin1String("&Fechar Nota");
    f.especie = campo("ESPECIE").toString().toUpper();
    f.chave = campo("CHAVE_ACESSO_NFE").toString();

    // --- checks: nothing is written before all of them passed
    if (f.fechar) {
        // Only a close asks for the state at the tax authority and for the weight loss. A reopen
        // skips both.
        verificaSituacaoSefaz(headless());
        if (GroupBox6->isVisible())
            verificaQuebraPeso(headless());
    }
    // This refusal and the one on ORIGEM "A" stand outside the branch on f.fechar, so they stop a
    // close as well as a reopen.
    if (!db::IsNull(campo("IMPORTACAO_TRAMONEL_API")))
        recusa(QStringLiteral("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para "
                              "manutenção utilizar o cadastro de Manutenção Nota Entrada! "));
    verificaRegraFinanceira();
    if (db::IsNull(campo("DATA_EMISSAO")) && !headless())
        recusa(QStringLiteral("Data de Emissão deve ser preenchida! "));
    if (campo("ORIGEM").toString() == QLatin1String("A"))
        recusa(QStringLiteral("Essa Nota de Entrada foi gerada automaticamente pelo sistema e não poderá ser "
                              "reaberta. Por favor Verifique."),
               ui::mtWarning);
    // Must run before the writes, because besides refusing it may set f.zeraImportada, which both
    // write methods read first.
    verificaNotaDevolucao(f);
    if (f.fechar) {
        // verificaInventario has already shown its message when it returns true, so only the abort
        // is left to do here.
        if (verificaInventario(QStringLiteral("Fechar")))
            ui::Abort();
    } else {
        // The second check runs only when the first found nothing, so the user gets one message
        // and not two.
        if (verificaInventario(QStringLiteral("Reabrir")) || verificaApuracaoFechada(chaveDaNota()))
            ui::Abort();
        verificaTitulosAprovados();
    }
    // The refund question is the user's before anything is written.
    if (f.fechar && V_Ressarcimento_Automatico != QLatin1String("N"))
        calculaRessarcimento();

    // --- writes, one unit of work with the save. A refusal or a failure rolls it back: the header
    // is back in edit as the user left it (state columns included) and no webhook is sent.
    {
        db::UnitOfWork unit(cabecalho());
        // reabreNota sets the flag to "S" before the save is known to have worked. This handler
        // takes that back when the unit rolls back.
        unit.OnRollback([this] { EnviaWebHooks = QStringLiteral("N"); });
        // The header may already be in edit, from the user's changes or from calculaRessarcimento,
        // so Edit is called only from Browse.
        if (cabecalho().State() == db::DataSetState::Browse)
            cabecalho().Edit();
        // Has to come before Grava: both methods leave values in header fields that reach the
        // database only with that save.
        f.fechar ? fechaNota(f) : reabreNota(f);
        Grava();
        // After the commit: the confirmation of the operation at the tax authority, requested once
        // per key as it was when the close began, then the divergences and the screen's refresh.
        if (f.fechar) {
            unit.AfterCommit(
                [this, especie = f.especie, chave = f.chave] { pedeConfirmacaoOperacao(especie, chave); });
            unit.AfterCommit([this] { mostraDivergencias(); });
        }
        unit.AfterCommit([this] { atualizaAposFechamento(); });
        unit.Commit();
    }
    cabecalho().Edit();
}

// Applies the same three conditions as verificaSituacaoSefaz: the parameter is 1, the species is
// NFE and the key is not empty. The comparison is case-sensitive and relies on the caller having
// put the species in upper case.
void TF_Nota_Entrada_Detalhe_Novo::pedeConfirmacaoOperacao(const QString& especie, const QString& chave) {
    if (config("VALIDA_SITUACAO_NE_FECHAMENTO").toInt() != 1 || especie != QLatin1String("NFE") ||
        chave.isEmpty())
        return;
    // The close has already committed when this runs, so it needs a transaction of its own, and a
    // failure here no longer undoes the close. The NOT EXISTS leaves the SELECT without a row when
    // the key already has an event '1', so the package function is not called again for an invoice
    // that is closed a second time.
    db::UnitOfWork::Run(*cabecalho().Database(), [&](db::UnitOfWork&) {
        ExecutaSql(
            QStringLiteral("SELECT xelpa_fis_pkg_mde.manifesto_mde_individual('1', :TIPO, :CHAVE, "
                           ":EMPRESA, NULL) WHERE NOT EXISTS (SELECT 1 FROM XELPA_NFE.HISTORICO_MANIFESTO H "
                           "WHERE H.CHAVE_ACESSO = :CHAVE AND H.EVENTO = '1')"),
            {{QStringLiteral("TIPO"), especie},
             {QStringLiteral("CHAVE"), chave},
             {QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")}});
    });
}

// Runs inside the caller's unit of work. It sets no SITUACAO of its own, unlike reabreNota, which
// writes "A".
void TF_Nota_Entrada_Detalhe_Novo::fechaNota(Fechamento& f) {
    const QVariant chave = chaveDaNota();
    // Comes before the IMPORTADA test below, so an invoice whose return has situation "C" is no
    // longer treated as imported and gets no generated item taxes.
    if (f.zeraImportada)
        cabecalho().FieldByName(QStringLiteral("IMPORTADA")).SetValue(0);
    // The statements below work on the rows in the database and not on the screen, so this call
    // has to stay ahead of them.
    gravaPendentes();
    // Two conditions guard the call: the invoice is imported and the database has the routine.
    // Where the routine is absent the step is skipped, so the close does not fail on it.
    if (campo("IMPORTADA").toInt() == 1 &&
        rotinaInstalada(QStringLiteral("xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item")))
        ExecutaSql(QStringLiteral("SELECT xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item(:S)"),
                   {{QStringLiteral("S"), chave}});
    // Ends the return lots of the occurrence reports tied to this invoice. The join keeps only
    // reports whose order has an outbound invoice, so lots of other reports stay as they are. The
    // time is in whole seconds and the user is the database login, not a name from the screen.
    ExecutaSql(QStringLiteral(R"(
UPDATE XELPA_VEN.LOTE_DEVOLUCAO L SET DATA_FIM_PROCESSO = localtimestamp(0), USUARIO_FIM_PROCESSO = upper(session_user)
 WHERE L.ID_BOLETIM_OCORRENCIA_DEV IN (SELECT B.ID_BOLETIM_OCORRENCIA_DEV FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
                                         JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO
                                        WHERE B.SEQUENCIAL_NOTA_ENTRADA = :S))"),
               {{QStringLiteral("S"), chave}});
    apuraDivergencias();
    Tipo_Operacao = QStringLiteral("I");
}

// Takes back what a close recorded and returns the header to its open state. The SQL takes effect
// at once within the transaction, while the header fields wait for Grava.
void TF_Nota_Entrada_Detalhe_Novo::reabreNota(Fechamento& f) {
    const QVariant chave = chaveDaNota();
    const QVariantMap nota{{QStringLiteral("S"), chave}};
    if (f.zeraImportada)
        cabecalho().FieldByName(QStringLiteral("IMPORTADA")).SetValue(0);
    // One SELECT holds the three calls, so the removal of the observation items from the payables
    // stands between switching the replication mode on and off. Their order must be kept.
    ExecutaSql(QStringLiteral("SELECT xelpa_pkg_rpl.enable_replication_mode(), "
                              "xelpa_fin_pkg_titulo_pagar.apagar_itens_obs_titulo(:S), "
                              "xelpa_pkg_rpl.disable_replication_mode()"),
               nota);
    // The counterpart of the update in fechaNota, with the same selection of lots. A change to one
    // subquery belongs in the other too, or a reopen would miss lots that a close had ended.
    ExecutaSql(QStringLiteral(R"(
UPDATE XELPA_VEN.LOTE_DEVOLUCAO L SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL
 WHERE L.ID_BOLETIM_OCORRENCIA_DEV IN (SELECT B.ID_BOLETIM_OCORRENCIA_DEV FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
                                         JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO
                                        WHERE B.SEQUENCIAL_NOTA_ENTRADA = :S))"),
               nota);
    // Clears the end of the physical receptions found by number and series. A null number or
    // series matches no row, because SQL equality with null is not true.
    ExecutaSql(
        QStringLiteral(R"(
UPDATE XELPA_VEN.RECEPCAO_PRODUTO R SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL
 WHERE R.NUMERO_NOTA_ENTRADA = :NUMERO AND R.SERIE = :SERIE)"),
        {{QStringLiteral("NUMERO"), campo("NOTA_ENTRADA")}, {QStringLiteral("SERIE"), campo("SERIE")}});
    // The code and its description are separate columns and must be changed together.
    cabecalho().FieldByName(QStringLiteral("SITUACAO")).SetValue(QStringLiteral("A"));
    cabecalho().FieldByName(QStringLiteral("DESCRICAO_SITUACAO")).SetValue(QStringLiteral("Aberta"));
    // DATA_BAIXA_DIVERGENCIA has to be emptied along with the state: the list of invoices of an
    // order item shows an invoice with that date as FECHADA whatever its SITUACAO is.
    for (const char* c :
         {"USUARIO_BAIXA_DIVERGENCIA", "DATA_BAIXA_DIVERGENCIA", "JUSTIFICATIVA_BAIXA_DIVERGEN"})
        cabecalho().FieldByName(QLatin1String(c)).SetValue(QVariant());
    // With the amount back at zero, calculaRessarcimento asks its question again at the next close
    // when the mode is "P".
    cabecalho().FieldByName(QStringLiteral("VALOR_RESSARCIMENTO")).SetAsBCD(core::Decimal());
    // A close leaves "I" here and a reopen "D". Of the two, only the reopen turns the webhooks on.
    Tipo_Operacao = QStringLiteral("D");
    EnviaWebHooks = QStringLiteral("S");
}

// Asks the database package for the situation of the access key and refuses the close unless the
// answer reports it as authorized. Invoices of another species, without a key, or with the
// parameter off pass without a query.
void TF_Nota_Entrada_Detalhe_Novo::verificaSituacaoSefaz(bool semTela) {
    const QString especie = campo("ESPECIE").toString().toUpper();
    const QString chave = campo("CHAVE_ACESSO_NFE").toString();
    if (config("VALIDA_SITUACAO_NE_FECHAMENTO").toInt() != 1 || especie != QLatin1String("NFE") ||
        chave.isEmpty())
        return;
    auto q =
        abreConsulta(QStringLiteral("SELECT xelpa_fis_pkg_mde.fn_situacao_chave(CAST(:EMPRESA AS varchar), "
                                    ":TIPO, :CHAVE) VV_RETORNO"),
                     {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA").toString()},
                      {QStringLiteral("TIPO"), especie},
                      {QStringLiteral("CHAVE"), chave}});
    const QString resposta = q->FieldByName(QStringLiteral("VV_RETORNO")).AsString();
    // A case-sensitive search anywhere in the answer, not a comparison with the whole of it. An
    // answer that lacks the word, even an empty one, goes on to the refusal.
    if (resposta.contains(QLatin1String("AUTORIZADA")))
        return;
    // Stays empty when the answer has no bar, and the message then ends without naming a
    // situation.
    QString situacaoSefaz;
    extraiSituacaoChave(resposta, situacaoSefaz);
    const QString texto =
        QStringLiteral("Nota de Entrada ") + campo("NOTA_ENTRADA").toString() +
        QStringLiteral(", Chave de Acesso ") + chave +
        QStringLiteral(" não pode ser fechada, pois encontra-se com a situação na sefaz de: ") +
        situacaoSefaz + QStringLiteral("!");
    // An import has nobody to answer a dialog, so the text travels in an exception for the calling
    // code to handle.
    if (semTela)
        throw core::Exception(texto);
    recusa(texto);
}

// Finds a row only when all of this holds: the occurrence report's reason is marked as weight loss
// and creates no physical reception, the company has a limit above zero, and some divergence row
// has a manual adjustment difference of at least 1. A difference of 0.5 passes and so does a
// negative one.
void TF_Nota_Entrada_Detalhe_Novo::verificaQuebraPeso(bool semTela) {
    auto q = abreConsulta(
        QStringLiteral(R"(
SELECT 1 FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.CODIGO_MOTIVO_DEVOLUCAO_VENDA = B.CODIGO_MOTIVO_DEVOLUCAO_VENDA
  JOIN XELPA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = :EMPRESA
 WHERE B.SEQUENCIAL_NOTA_ENTRADA = :S AND NVL(M.GERA_RECEPCAO_FISICA, 0) = 0 AND M.QUEBRA_PESO = 1
   AND P.LIMITE_QUEBRA_PESO > 0
   AND EXISTS (SELECT 1 FROM xelpa_mat_pkg_nota_entrada.ppl_divergencia_nota(:S) R
                WHERE R.DIFERENCA_AJUSTE_MANUAL >= 1)
 LIMIT 1)"),
        {{QStringLiteral("S"), chaveDaNota()}, {QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")}});
    if (q->IsEmpty())
        return;
    // For an import the divergence is only recorded in the flag and the close goes on. On screen
    // the same finding refuses it.
    if (semTela) {
        encontrouDivergencia = true;
        return;
    }
    recusa(QStringLiteral("Existe divergência, por favor verificar na aba conferência, detalhes da recepção "
                          "física (Diferença)!"));
}

// The rule is demanded only when Q_BO has rows and the group for choosing it is visible, so a user
// who cannot see the field is not stopped by it.
void TF_Nota_Entrada_Detalhe_Novo::verificaRegraFinanceira() {
    if (Q_BO->Active() && !Q_BO->IsEmpty() && GRB_RegraFinanceira->isVisible() &&
        db::IsNull(campo("REGRA_FINANCEIRA_DEVOLUCAO")))
        recusa(QStringLiteral("Atenção! Para continuar escolha a Regra Financeira na aba Dados!"),
               ui::mtWarning);
}

// There are four outcomes. No linked return invoice: pass. Return with situation "C": pass, and
// IMPORTADA will be zeroed. Any other return while this invoice is "F": refuse. Any other return
// while this invoice is in another state, as when an open one is being closed: pass.
void TF_Nota_Entrada_Detalhe_Novo::verificaNotaDevolucao(Fechamento& f) {
    auto q = abreConsulta(QStringLiteral(R"(
SELECT NF.SITUACAO SITUACAO_DEVOLUCAO
  FROM XELPA_MAT.ENTRADA_NOTA_DEVOLUCAO E
  JOIN XELPA_MAT.NOTA_DEVOLUCAO D ON D.SEQUENCIAL_NOTA_DEVOLUCAO = E.SEQUENCIAL_NOTA_DEVOLUCAO
  JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA
  JOIN XELPA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL
 WHERE E.SEQUENCIAL_NOTA_ENTRADA = :S
 LIMIT 1)"),
                          {{QStringLiteral("S"), chaveDaNota()}});
    if (q->IsEmpty())
        return;
    const QString s = q->FieldByName(QStringLiteral("SITUACAO_DEVOLUCAO")).AsString();
    if (s == QLatin1String("C")) {
        f.zeraImportada = true;
        return;
    }
    // situacao() is the state of this inbound invoice, whereas s above is the state of the
    // return's fiscal document.
    if (situacao() == QLatin1String("F"))
        recusa(QStringLiteral(
            "Atenção! Não é possivel reabrir a Nota, pois a mesma esta vinculada a uma Nota de "
            "Devolução. \nPor favor, verifique!"));
}

// The argument has two uses: it goes into the message as the verb, and the exact text "Fechar"
// selects the date rules for a close. Any other text selects those for a reopen.
bool TF_Nota_Entrada_Detalhe_Novo::verificaInventario(const QString& operacao) {
    const bool fechar = operacao == QLatin1String("Fechar");
    // Reopening is stricter than closing by one day. With the base date in use and set to 10
    // March, an entry on 10 March may be closed but not reopened, and one on 9 March is refused
    // for both. Without the base date the day the count ended is the limit, and a reopen is also
    // refused on the day the inventory was created. Only inventories with SITUACAO 2 in the
    // company's warehouses count, and only for categories with ATUALIZA_ESTOQUE_ENTRADA 'N'.
    auto q = abreConsulta(QStringLiteral(R"(
SELECT DISTINCT I.ID_INVENTARIO
  FROM XELPA_MAT.ITEM_ENTRADA IE
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = IE.SEQUENCIAL_NOTA_ENTRADA
  JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  JOIN XELPA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = IE.CODIGO_MATERIAL
  JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
  JOIN XELPA_PCP.INVENTARIO_PRODUTO IP ON IP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
  JOIN XELPA_PCP.INVENTARIO I ON I.ID_INVENTARIO = IP.ID_INVENTARIO
  JOIN XELPA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO
  JOIN XELPA_PCP.PARAMETROS PP ON PP.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :S
   AND A.CODIGO_EMPRESA = N.CODIGO_EMPRESA
   AND C.ATUALIZA_ESTOQUE_ENTRADA = 'N'
   AND I.SITUACAO = 2
   AND CASE WHEN NVL(PP.UTILIZA_DATA_BASE_INVENTARIO, 0) = 1 THEN
              CASE WHEN :FECHAR = 1 THEN :ENTRADA < date_trunc('day', I.DATA_BASE_ESTOQUE)
                   ELSE :ENTRADA <= I.DATA_BASE_ESTOQUE END
            ELSE :ENTRADA < date_trunc('day', I.DATA_FIM_CONTAGEM)
                 OR (:FECHAR = 0 AND :ENTRADA = date_trunc('day', I.DATA_CRIACAO)
                     AND I.DATA_CRIACAO <= I.DATA_FIM_CONTAGEM) END
 ORDER BY I.ID_INVENTARIO)"),
                          {{QStringLiteral("S"), chaveDaNota()},
                           {QStringLiteral("FECHAR"), fechar ? 1 : 0},
                           {QStringLiteral("ENTRADA"), campo("DATA_ENTRADA")}});
    if (q->IsEmpty())
        return false;
    // Several inventories may match, but the message names only the first, which the ORDER BY
    // makes the one with the lowest id.
    ui::MessageDlg(QStringLiteral("Atenção! Não é possível ") + operacao +
                       QStringLiteral(" a Nota pois existe o Inventário ") +
                       q->FieldByName(QStringLiteral("ID_INVENTARIO")).AsString() +
                       QStringLiteral(" finalizado com data posterior a data de Entrada da Nota."),
                   ui::mtError, ui::mbOK);
    return true;
}

// Counts the invoice's items that appear in each tax view while a closed assessment of the company
// covers the entry date. The date comes from the stored invoice, not from the header on screen as
// in verificaInventario. Returns true after showing the message, and the caller aborts.
bool TF_Nota_Entrada_Detalhe_Novo::verificaApuracaoFechada(const QVariant& sequencial) {
    auto q = abreConsulta(QStringLiteral(R"(
SELECT (SELECT COUNT(*) FROM XELPA_MAT.ITEM_ENTRADA IE
         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
           AND IE.SEQUENCIAL_ITEM_ENTRADA IN (SELECT V.ID_ITEM_NOTA FROM XELPA_FIS.V_NOTA_ENTRADA_ICMS V)
           AND EXISTS (SELECT 1 FROM XELPA_FIS.APURACAO_ICMS A
                        WHERE A.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND A.DATA_FECHAMENTO IS NOT NULL
                          AND N.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL)) APURACAO_ICMS_IPI,
       (SELECT COUNT(*) FROM XELPA_MAT.ITEM_ENTRADA IE
         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
           AND IE.SEQUENCIAL_ITEM_ENTRADA IN (SELECT V.ID_ITEM_NOTA FROM XELPA_FIS.V_NOTA_ENTRADA_PIS_COFINS V)
           AND EXISTS (SELECT 1 FROM XELPA_FIS.APURACAO_PIS_COFINS A
                        WHERE A.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND A.DATA_FECHAMENTO IS NOT NULL
                          AND N.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL)) APURACAO_PIS_COFINS
  FROM XELPA_MAT.NOTA_ENTRADA N
 WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S)"),
                          {{QStringLiteral("S"), sequencial}});
    if (q->IsEmpty())
        return false;
    const bool icms = q->FieldByName(QStringLiteral("APURACAO_ICMS_IPI")).AsInteger() > 0;
    const bool pis = q->FieldByName(QStringLiteral("APURACAO_PIS_COFINS")).AsInteger() > 0;
    QString texto;
    // The case of both taxes must be tested first, otherwise the ICMS/IPI branch would take it and
    // the user would learn of the second closed period only on the next attempt.
    if (icms && pis)
        texto =
            QStringLiteral("Não é possível reabrir a nota porque as Apurações ICMS/IPI e PIS/COFINS deste "
                           "período já estão fechadas. Por favor, reabra as apurações para prosseguir com a "
                           "reabertura da Nota!");
    else if (icms)
        texto =
            QStringLiteral("Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está "
                           "fechada. Por favor, reabra a apuração para prosseguir com a reabertura da Nota!");
    else if (pis)
        texto =
            QStringLiteral("Não é possível reabrir a nota porque a Apuração PIS/COFINS deste período já está "
                           "fechada. Por favor, reabra a apuração para prosseguir com a reabertura da Nota!");
    else
        return false;
    ui::MessageDlg(texto, ui::mtError, ui::mbOK);
    return true;
}

// Applies only with payment approval switched on and for invoices of origin M, D or R. Others are
// reopened without looking at their payables.
void TF_Nota_Entrada_Detalhe_Novo::verificaTitulosAprovados() {
    const QString origem = campo("ORIGEM").toString();
    if (config("APROVACAO_PAGAMENTO").toInt() != 1 ||
        !(origem == QLatin1String("M") || origem == QLatin1String("D") || origem == QLatin1String("R")))
        return;
    // Payables are taken from the invoice's due dates; the direct link counts only when the
    // invoice has no due dates at all. Those with approval 'C' or origin 'A' or 'T' are left out.
    // Each flag is a maximum over all the payables, so NECESSITA and APROVADO may both be 1
    // because of two different ones.
    auto q = abreConsulta(
        QStringLiteral(R"(
WITH TITULOS AS (
  SELECT T.* FROM XELPA_FIN.TITULO_PAGAR T
   WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM XELPA_MAT.VENCIMENTOS_NOTA V
                                        WHERE V.SEQUENCIAL_NOTA_ENTRADA = :S)
      OR (T.SEQUENCIAL_NOTA_ENTRADA = :S
          AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :S)))
SELECT COUNT(*) QTDE,
       MAX(CASE WHEN NVL(E.NECESSITA_APROVACAO, 0) = 1 THEN 1 ELSE 0 END) NECESSITA,
       MAX(CASE WHEN T.SITUACAO_APROVACAO IN ('V', 'A') THEN 1 ELSE 0 END) APROVADO,
       MAX(CASE WHEN EXISTS (
             SELECT 1 FROM XELPA_GER.TIPO_ALCADA TA
               JOIN XELPA_GER.ALCADA AL ON AL.ID_TIPO_ALCADA = TA.ID_TIPO_ALCADA
               JOIN XELPA_GER.ALCADA_HIERARQUIA H ON H.ID_ALCADA = AL.ID_ALCADA AND H.TIPO IN ('V', 'A')
               JOIN XELPA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = H.CODIGO_FUNCIONARIO
              WHERE TA.ID_TIPO_ALCADA = E.ID_TIPO_ALCADA AND upper(F.USERNAME) = upper(session_user))
           THEN 1 ELSE 0 END) ALCADA,
       MAX(NVL(P.APROVA_TITULO_FECHAMENTO_NOTA, 0)) APROVA_FECHAMENTO,
       MAX(NVL(P.PERMITE_APROVACAO_CRIADOR, 0)) APROVACAO_CRIADOR
  FROM TITULOS T
  LEFT JOIN XELPA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
  LEFT JOIN XELPA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = :EMPRESA
 WHERE NVL(T.SITUACAO_APROVACAO, ' ') <> 'C' AND NVL(T.ORIGEM, ' ') NOT IN ('A', 'T'))"),
        {{QStringLiteral("S"), chaveDaNota()}, {QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")}});
    auto valor = [&q](const char* c) {
        return q->FieldByName(QLatin1String(c)).AsInteger();
    };
    // An aggregate without GROUP BY returns one row even when nothing matched, so the count and
    // not IsEmpty tells that there are no payables. The other columns are null in that case.
    if (valor("QTDE") == 0)
        return;
    const bool aprovado = valor("APROVADO") == 1;
    const bool necessita = valor("NECESSITA") == 1;
    const int fechamento = valor("APROVA_FECHAMENTO");
    const int criador = valor("APROVACAO_CRIADOR");
    bool recusado = false;
    // With all three settings at 0, one approved payable is enough to refuse. With fechamento 0,
    // criador 1, necessita and aprovado true, the reopen is refused only to a user outside the
    // approval hierarchy (ALCADA 0). Every other combination passes, so fechamento 1 is not
    // refused whatever the approvals are.
    if (fechamento == 0 && criador == 0 && !necessita)
        recusado = aprovado;
    else
        recusado = fechamento == 0 && criador == 1 && necessita && aprovado && valor("ALCADA") == 0;
    if (recusado)
        recusa(QStringLiteral("Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor "
                              "efetue o cancelamento da aprovação para depois reabrir a nota!"));
}

// Puts the refund amount into the header before the unit of work starts, and Grava saves it later.
// Mode "P" may ask the user first; other modes except "N" take the balance found without asking.
void TF_Nota_Entrada_Detalhe_Novo::calculaRessarcimento() {
    core::Decimal valor;
    if (V_Ressarcimento_Automatico != QLatin1String("N")) {
        Qr_Ressarcimento->Close();
        Qr_Ressarcimento->ParamByName(QStringLiteral("CGC_FORNECEDOR")).SetValue(campo("CGC_FORNECEDOR"));
        Qr_Ressarcimento->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(campo("CODIGO_EMPRESA"));
        Qr_Ressarcimento->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(chaveDaNota());
        Qr_Ressarcimento->Open();
        // Without a row the amount stays zero, and that zero is still written below in place of
        // whatever the header held.
        if (!Qr_Ressarcimento->IsEmpty())
            valor = Qr_Ressarcimento->FieldByName(QStringLiteral("TOTAL_SALDO_COMPENSAR")).AsBCD();
    }
    const auto atual = core::DecimalFromVariant(campo("VALOR_RESSARCIMENTO"));
    // Asks only when the header has no refund yet and there is a balance to offset. If it already
    // holds an amount, the new balance replaces it without a question.
    if (V_Ressarcimento_Automatico == QLatin1String("P") && (!atual || atual->IsZero()) && !valor.IsZero()) {
        const QString mascara = QStringLiteral("#,###,##0.00");
        const QString pergunta =
            QStringLiteral("O(s) adiantamentos(s) selecionados(s) de (R$ ") +
            text::FormatFloat(mascara,
                              Qr_Ressarcimento->FieldByName(QStringLiteral("SALDO_ADIANTAMENTO")).AsBCD()) +
            QStringLiteral(") ultrapassam o Valor do Acerto (R$ ") +
            text::FormatFloat(mascara,
                              core::DecimalFromVariant(campo("VALOR_TOTAL")).value_or(core::Decimal())) +
            QStringLiteral("), restando um Saldo a Compensar de (R$ ") + text::FormatFloat(mascara, valor) +
            QStringLiteral(").  Deseja gerar um ressarcimento neste valor?");
        // Any answer but Yes, closing the dialog included, means no refund. It does not cancel the
        // close.
        if (ui::MessageDlg(pergunta, ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            valor = core::Decimal();
    }
    if (cabecalho().State() == db::DataSetState::Browse)
        cabecalho().Edit();
    cabecalho().FieldByName(QStringLiteral("VALOR_RESSARCIMENTO")).SetAsBCD(valor);
}

// Runs after the commit of a close or a reopen. The two divergence queries are closed first so
// that their old rows are not shown as the result of this operation.
void TF_Nota_Entrada_Detalhe_Novo::atualizaAposFechamento() {
    Q_DivergenciaRecepcaoFisica->Close();
    Q_DivergenciaRecepcaoFisicaDet->Close();
    // The user did not change the tab, so the handler that loads the active page is called by
    // hand.
    if (PageControl1->ActivePage() == TabSheetConferencia)
        PageControl1Change();
    const QString s = situacao();
    const bool editavel = ehEditavel();
    ativaDesativaTela(editavel);
    // The cost tab is reloaded only after the screen has been enabled or disabled, so it is
    // handled apart from the conference tab above.
    if (PageControl1->ActivePage() == TabSheetCusto)
        PageControl1Change();
    // Only an invoice in state D or V, shown elsewhere as DIVERGÊNCIAS and ADVERTÊNCIAS, offers
    // the write-off button.
    b_baixar->setEnabled(s == QLatin1String("D") || s == QLatin1String("V"));
    exibeConsultaChaveAcesso();
}

} // namespace xelpa
