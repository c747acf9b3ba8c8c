// The trip page's own buttons: the undo of CT-e invoicing and the observations of a CT-e being
// typed.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "framework/EntryGridBase.h"
#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Dialogs.h"

#include <QToolButton>

namespace edocs {

namespace {

// Keeps the trip list in step with the current load and handles two buttons, one undoing the
// invoicing of ticked CT-es and one editing the observations of a CT-e. Scrolling the load list
// looks up the load's trip and, when there is one, gives Q_Viagem a load-filtered text. The lookup
// query stays open, and its state later decides which database function undoes a CT-e. Both button
// handlers take their rows from selecionarCTe and check them before anything is written.
core::Chave idCTe(db::DataSet& d) {
    return d.FieldByName(QStringLiteral("ID_CTE")).AsChave();
}

// The constant false lets a check show its warning and fail in one return statement.
bool aviso(const QString& texto) {
    ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
    return false;
}

} // namespace

// The trip CT-e of a load: the trip orders that hold the load's outbound invoices.
const char* const kSqlVerificaFatNFeCTe = R"(SELECT DISTINCT P.ID_CTE_VIAGEM ID_CTE_VIAGEM
  FROM XELPA_FIS.CTE_VIAGEM_PEDIDO P
  JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = P.SEQUENCIAL_NOTA_SAIDA
  JOIN XELPA_FIS.CTE C ON C.ID_CTE = P.ID_CTE
 WHERE NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
 ORDER BY P.ID_CTE_VIAGEM)";

// This must match the filter in Q_Viagem's text character for character, because replace leaves a
// text without a match unchanged and reports nothing.
const QString kFiltroViagens =
    QStringLiteral("P.ID_CTE_VIAGEM IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 14)");
const QString kFiltroRomaneio =
    QStringLiteral("P.SEQUENCIAL_NOTA_SAIDA IN (SELECT NS.SEQUENCIAL_NOTA_SAIDA FROM XELPA_MAT.NOTA_SAIDA NS "
                   "WHERE NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// Q_Viagem must already have its SQL when this runs, since the load's variant is derived from that
// text here.
void TF_eDoc::ligaViagem() {
    Q_VerificaFat_NFe_CTe = new db::Query(this);
    Q_VerificaFat_NFe_CTe->setObjectName(QStringLiteral("Q_VerificaFat_NFe_CTe"));
    Q_VerificaFat_NFe_CTe->SQL().SetText(QString::fromUtf8(kSqlVerificaFatNFeCTe));
    // The trip list of a load: the trip list's own text, filtered by the load's invoices.
    m_sqlViagemCteNfe = Q_Viagem->SQL().Text().replace(kFiltroViagens, kFiltroRomaneio);
    // The event fires on row moves, so the last load read is remembered and landing on it again
    // costs no query.
    Q_Romaneio->AfterScroll += [this](db::DataSet& d) {
        if (d.IsEmpty())
            return;
        const int romaneio = d.FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).AsInteger();
        if (romaneio == v_sequencial_romaneio_viagem_lida)
            return;
        // Stored before the lookups, so a nested scroll event on the same load stops at the test
        // above.
        v_sequencial_romaneio_viagem_lida = romaneio;
        verificarViagemRomaneio(romaneio);
        verificarFaturamentoViaMDFe(romaneio, core::Chave());
    };
    ui::Connect(btnAverbarSeguroManual, &QToolButton::clicked, this, [this] { btnAverbarSeguroClick(); });
    ui::Connect(btnDesfazerFaturamentoCTe, &QToolButton::clicked, this,
                [this] { btnDesfazerFaturamentoCTeClick(); });
    ui::Connect(btnObservacoesViagem, &QToolButton::clicked, this, [this] { btnObservacoesViagemClick(); });
}

void TF_eDoc::verificarViagemRomaneio(int sequencial_romaneio) {
    Q_VerificaFat_NFe_CTe->Close();
    Q_VerificaFat_NFe_CTe->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
        .SetAsInteger(sequencial_romaneio);
    Q_VerificaFat_NFe_CTe->Open();
    if (Q_VerificaFat_NFe_CTe->IsEmpty())
        return;
    // The query sorts by trip, so a load spread over trips 7 and 12 takes 7.
    v_id_viagem_romaneio = Q_VerificaFat_NFe_CTe->FieldByName(QStringLiteral("ID_CTE_VIAGEM")).AsInteger();
    // A nonzero value makes configurarPaginaAtiva rebuild the load's trip list when the trip page
    // is opened.
    v_sequencial_romaneio_viagem = sequencial_romaneio;
    habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

// The new text stays in Q_Viagem after the call, so later reopenings list the load's trips too.
// The tab is only ever shown here; an empty result leaves its visibility as it was.
void TF_eDoc::habilitaEdoc_Nfe_Cte(int sequencial_romaneio) {
    Q_Viagem->Close();
    Q_Viagem->SQL().SetText(m_sqlViagemCteNfe);
    Q_Viagem->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).SetAsInteger(sequencial_romaneio);
    Q_Viagem->Open();
    if (!Q_Viagem->IsEmpty())
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheetViagem), true);
}

// One unsuitable row rejects the whole selection. The walk moves the cursor, leaving it on the
// rejected row or past the last one.
bool TF_eDoc::verificaSelecaoFaturamentoCTe(db::DataSet& selecao) {
    if (selecao.IsEmpty())
        return aviso(QStringLiteral("Selecione um CTe para prosseguir!"));
    for (selecao.First(); !selecao.Eof(); selecao.Next()) {
        const bool digitacao = selecao.FieldByName(QStringLiteral("SITUACAO")).AsString() == u"D";
        const bool importado = selecao.FieldByName(QStringLiteral("CTE_IMPORTADO_TERCEIRO")).AsInteger() == 1;
        // Either condition is enough: a CT-e whose SITUACAO is not D still passes when
        // CTE_IMPORTADO_TERCEIRO is 1.
        if (!digitacao && !importado)
            return aviso(QStringLiteral("Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!"));
    }
    return true;
}

void TF_eDoc::btnDesfazerFaturamentoCTeClick() {
    // No result is tested here, so a refusal can stop the handler only by throwing.
    xelpa::VerificaPermissaoCTe();
    db::Query& selecao = *selecionarCTe();
    if (!verificaSelecaoFaturamentoCTe(selecao))
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"),
                       ui::mtConfirmation, ui::mbYes | ui::mbNo) != ui::mrYes)
        return;
    habilitaBotoes(false, false);
    db::DataSet* lista = documentoAtual();
    try {
        // The trip is read once, before the work starts; without a current trip row a default key
        // is passed on.
        const core::Chave viagem = Q_Viagem->Active() && !Q_Viagem->IsEmpty()
                                       ? Q_Viagem->FieldByName(QStringLiteral("ID_CTE_VIAGEM")).AsChave()
                                       : core::Chave();
        // The keys are collected first, so the database calls do not depend on the list's cursor
        // or on its ticks staying unchanged.
        QList<core::Chave> marcados;
        if (lista)
            for (lista->First(); !lista->Eof(); lista->Next())
                if (lista->FieldByName(QStringLiteral("SEL")).AsInteger() == 1)
                    marcados << idCTe(*lista);
        // The first exception ends the loop: with 10, 11 and 12 ticked and 11 failing, 12 is not
        // attempted.
        for (core::Chave id : marcados)
            desfaturarCTe(viagem, id);
    } catch (...) {
        // The buttons come back before the re-ticking, so an error in the latter cannot leave them
        // disabled. The exception then goes on to the caller.
        habilitaBotoes(true, false);
        remarcarSelecao(*selecionarCTe());
        throw;
    }
    ui::MessageDlg(QStringLiteral("Processamento Concluído!"), ui::mtInformation, ui::mbOK);
    remarcarSelecionados(selecao);
    habilitaBotoes(true, false);
}

void TF_eDoc::desfaturarCTe(core::Chave id_viagem, core::Chave id_cte) {
    // Each CT-e is undone on its own: the ones before a failure stay undone.
    db::UnitOfWork unidade(conexao());
    db::Query q(nullptr, &conexao());
    // A row in the last load lookup selects the load's function, which gets 0 as its first
    // argument; id_viagem is used only in the other branch.
    if (Q_VerificaFat_NFe_CTe->Active() && !Q_VerificaFat_NFe_CTe->IsEmpty()) {
        q.SQL().SetText(QStringLiteral("SELECT xelpa_fis_pkg_cte.desfaturar_cte_romaneio(0, :ID_CTE)"));
    } else {
        q.SQL().SetText(QStringLiteral("SELECT xelpa_fis_pkg_cte.desfaturar_cte(:ID_VIAGEM, :ID_CTE)"));
        q.ParamByName(QStringLiteral("ID_VIAGEM")).SetAsChave(id_viagem);
    }
    q.ParamByName(QStringLiteral("ID_CTE")).SetAsChave(id_cte);
    // The function is called through a SELECT, so the query is opened to run it; the returned
    // value is not read.
    q.Open();
    unidade.Commit();
}

// Stricter than the check for undoing invoicing: an imported CT-e gets no exemption here.
bool TF_eDoc::verificaSelecaoObservacoesCTe(db::DataSet& selecao) {
    if (selecao.IsEmpty())
        return aviso(QStringLiteral("Selecione um conhecimento para prosseguir!"));
    for (selecao.First(); !selecao.Eof(); selecao.Next())
        if (selecao.FieldByName(QStringLiteral("SITUACAO")).AsString() != u"D")
            return aviso(QStringLiteral(
                "Somente é permitido alterar observações de conhecimento de transporte em digitaçao!"));
    return true;
}

void TF_eDoc::btnObservacoesViagemClick() {
    db::Query& selecao = *selecionarCTe();
    if (!verificaSelecaoObservacoesCTe(selecao))
        return;
    if (!editarObservacaoCTe) {
        ui::MessageDlg(xelpa::kRecursoIndisponivel, ui::mtInformation, ui::mbOK);
        return;
    }
    // The check above left the cursor past the last row. Only the first CT-e is edited, even when
    // several were selected.
    selecao.First();
    const core::Chave id = idCTe(selecao);
    db::Query q(nullptr, &conexao());
    q.SQL().SetText(QStringLiteral("SELECT OBSERVACOES_GERAIS FROM XELPA_FIS.CTE WHERE ID_CTE = :ID_CTE"));
    q.ParamByName(QStringLiteral("ID_CTE")).SetAsChave(id);
    q.Open();
    QString observacao =
        q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("OBSERVACOES_GERAIS")).AsString();
    if (!editarObservacaoCTe(observacao))
        return;
    // Begun after the editor has closed, so no transaction stays open while the user types.
    db::UnitOfWork unidade(conexao());
    db::Query grava(nullptr, &conexao());
    // Clearing the text stores NULL instead of an empty string; the cast gives the parameter a
    // definite type inside NULLIF.
    grava.SQL().SetText(QStringLiteral("UPDATE XELPA_FIS.CTE SET OBSERVACOES_GERAIS = NULLIF(CAST(:OBS AS "
                                       "varchar), '') WHERE ID_CTE = :ID_CTE"));
    grava.ParamByName(QStringLiteral("OBS")).SetAsString(observacao);
    grava.ParamByName(QStringLiteral("ID_CTE")).SetAsChave(id);
    grava.ExecSQL();
    unidade.Commit();
}

} // namespace edocs
