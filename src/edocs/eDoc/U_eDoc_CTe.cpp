// The CT-e and trip pages: the console opened on the company's own CT-e (IN-list key 15) or on the
// CT-e of trips (key 14), their lists and grids, the selection of ticked CT-e every CT-e action
// starts from, and the row's state transitions the road applies.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/cte/ChecagensCTe.h"
#include "edocs/cte/EnvioCTe.h"
#include "edocs/cte/SituacaoCTe.h"
#include "framework/ColunasGrade.h"
#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QToolButton>

namespace edocs {

using namespace interno;

namespace {

// The IN-list key of the selection.
constexpr int kChaveSelecao = 1;

// The columns of a CT-e list. SEL ticks the CT-e that may be sent or resolved; ID_NOTA_FISCAL is the
// CT-e again (the console finds a page's rows by it).
const char* const kColunasCTe =
    R"(SELECT CASE WHEN C.SITUACAO IN ('P', 'D') AND COALESCE(K.DOCUMENTO_MANUAL, 0) = 0
            THEN 1 ELSE 0 END SEL,
       C.ID_CTE, C.ID_CTE ID_NOTA_FISCAL, C.CODIGO_EMPRESA, C.MODELO_DOCUMENTO_FISCAL, C.ESPECIE, C.SERIE,
       C.NUMERO_DOCUMENTO, C.CHAVE_ACESSO, C.DATA_EMISSAO, C.SITUACAO, C.FECHADO, C.FORMA_EMISSAO, C.TIPO_CTE,
       C.VERSAO_MODAL, C.TOMADOR_PAPEL, C.DESTINATARIO_ID_ENTIDADE, C.DESTINATARIO_RAZAO_SOCIAL,
       C.USUARIO_CRIACAO, C.VALOR_TOTAL_CARGA,
       SUBSTR(xelpa_fis_pkg_cte.descricao_situacao(C.SITUACAO), 1, 100) SITUACAO_NOTA,
       CASE C.TIPO_CTE WHEN 0 THEN 'Normal' WHEN 1 THEN 'Complemento de Valores'
            WHEN 2 THEN 'Anulação de Valores' WHEN 3 THEN 'Substitutivo' END DESCRICAO_TIPO_CTE,
       SUBSTR(xelpa_fis_pkg_cte.descricao_forma_emissao(C.FORMA_EMISSAO), 1, 100) MODO,
       C.NUMERO_PROTOCOLO || ' - ' || TO_CHAR(C.DATA_AUTORIZACAO, 'dd/mm/yyyy HH24:MI:SS') PROTOCOLO,
       C.NUMERO_PROTOCOLO_CANCELAMENTO || ' - ' ||
         TO_CHAR(C.DATA_CANCELAMENTO, 'dd/mm/yyyy HH24:MI:SS') PROTOCOLO_CANCELAMENTO,
       E.CPF_CNPJ CNPJ, E.NOME,
       COALESCE(C.VALOR_PRESTACAO_SERVICO_TOTAL, 0) VALOR_PRESTACAO_SERVICO_TOTAL,
       COALESCE(C.VALOR_PRESTACAO_SERVICO_TOTAL, 0) VALOR_PREST_SERVICO_TOTAL,
       K.DOCUMENTO_MANUAL, S.NUMERO_AVERBACAO,
       CASE S.SITUACAO_AVERBACAO WHEN 'A' THEN 'Aut' WHEN 'P' THEN 'Proc' WHEN 'C' THEN 'Canc' END SITUACAO_AVERBACAO,
       CAST('' AS varchar) LINHA_DIGITAVEL, COALESCE(C.CTE_IMPORTADO_TERCEIRO, 0) CTE_IMPORTADO_TERCEIRO)";

// The issuer, the category and the first insurance the company itself takes out (responsible 4).
const char* const kJuncoesCTe = R"(
  JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE
  JOIN XELPA_FIS.CATEGORIA_CTE K ON K.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE
  LEFT JOIN XELPA_FIS.CTE_SEGURO S ON S.ID_CTE_SEGURO =
       (SELECT MIN(S2.ID_CTE_SEGURO) FROM XELPA_FIS.CTE_SEGURO S2
         WHERE S2.ID_CTE = C.ID_CTE AND S2.RESPONSAVEL_SEGURO = 4))";

// The column text ends inside the select list, without FROM, so that each list can add its own
// columns and source. The issuer and category joins are inner: a CT-e lacking either is not
// listed. The insurance is joined on the lowest ID, so a CT-e with insurances 7 and 9 of
// responsible 4 still gives one row, with 7.
QString sqlCTe() {
    return QString::fromUtf8(kColunasCTe) + QStringLiteral("\n  FROM XELPA_FIS.CTE C") +
           QString::fromUtf8(kJuncoesCTe) +
           QStringLiteral("\n WHERE C.ID_CTE IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 15)"
                          "\n   AND C.FECHADO = 1\n ORDER BY C.NUMERO_DOCUMENTO, C.ID_CTE");
}

// Same columns plus the trip. The join gives one row for each matching CTE_VIAGEM_PEDIDO row, so a
// CT-e tied to two of the listed trips appears under both.
QString sqlViagem() {
    return QString::fromUtf8(kColunasCTe) + QStringLiteral(", P.ID_CTE_VIAGEM\n  FROM XELPA_FIS.CTE C") +
           QString::fromUtf8(kJuncoesCTe) +
           QStringLiteral(
               "\n  JOIN XELPA_FIS.CTE_VIAGEM_PEDIDO P ON P.ID_CTE = C.ID_CTE"
               "\n WHERE P.ID_CTE_VIAGEM IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 14)"
               "\n   AND C.FECHADO = 1\n ORDER BY P.ID_CTE_VIAGEM, C.NUMERO_DOCUMENTO, C.ID_CTE");
}

// The CT-e of the selection with what every CT-e action reads of them.
const char* const kSqlCTeSelecionado = R"(SELECT C.ID_CTE, C.ID_CTE ID_NOTA_FISCAL, C.CODIGO_EMPRESA, C.SERIE,
       C.NUMERO_DOCUMENTO, C.SITUACAO, C.CHAVE_ACESSO, C.FECHADO, C.FORMA_EMISSAO, C.TOMADOR_PAPEL, C.ESPECIE,
       SUBSTR(xelpa_fis_pkg_cte.descricao_situacao(C.SITUACAO), 1, 100) SITUACAO_NOTA,
       SUBSTR(xelpa_fis_pkg_cte.descricao_forma_emissao(C.FORMA_EMISSAO), 1, 100) MODO,
       C.REMETENTE_ID_ENTIDADE, C.REMETENTE_RAZAO_SOCIAL, C.EXPEDIDOR_ID_ENTIDADE, C.EXPEDIDOR_RAZAO_SOCIAL,
       C.RECEBEDOR_ID_ENTIDADE, C.RECEBEDOR_RAZAO_SOCIAL, C.DESTINATARIO_ID_ENTIDADE,
       C.DESTINATARIO_RAZAO_SOCIAL, C.TOMADOR_ID_ENTIDADE, C.TOMADOR_RAZAO_SOCIAL,
       F.SEQUENCIAL_CARTA_FRETE,
       CASE WHEN EXISTS (SELECT 1 FROM XELPA_FIS.CTE_CARTA_FRETE_EMISSAO FE
                          WHERE FE.ID_CTE_CARTA_FRETE = F.SEQUENCIAL_CARTA_FRETE) THEN 1 ELSE 0 END IMPRESSA,
       COALESCE(K.DOCUMENTO_MANUAL, 0) DOCUMENTO_MANUAL, CAST('' AS varchar) LINHA_DIGITAVEL,
       COALESCE(C.CTE_IMPORTADO_TERCEIRO, 0) CTE_IMPORTADO_TERCEIRO,
       COALESCE(K.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) DOCUMENTO_EMITIDO_FORA_SISTEMA
  FROM XELPA_FIS.CTE C
  LEFT JOIN XELPA_FIS.CATEGORIA_CTE K ON K.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE
  LEFT JOIN XELPA_FIS.CTE_CARTA_FRETE F ON F.SEQUENCIAL_CARTA_FRETE =
       (SELECT MIN(F2.SEQUENCIAL_CARTA_FRETE) FROM XELPA_FIS.CTE_CARTA_FRETE F2 WHERE F2.ID_CTE = C.ID_CTE)
 WHERE C.ID_CTE IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 1)
 ORDER BY C.NUMERO_DOCUMENTO, C.ID_CTE)";

// The 'FA' addresses of one entity; ID_ENTIDADE must be set before each opening.
const char* const kSqlEmail =
    R"(SELECT DISTINCT M.ID_ENTIDADE, M.EMAIL, M.TIPO_MAIL, M.ID_ENTIDADE_EMAIL ID_CLIENTE_MAIL
  FROM XELPA_VEN.ENTIDADE_EMAIL M
 WHERE M.ID_ENTIDADE = :ID_ENTIDADE AND M.TIPO_MAIL = 'FA'
 ORDER BY M.ID_ENTIDADE_EMAIL)";

// Builds the query with its name and SQL but does not open it; the IN-lists and parameters have to
// be filled before that.
db::Query* novaLista(QObject* dono, const char* nome, const QString& sql) {
    auto* q = new db::Query(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    return q;
}

} // namespace

// Creates the queries, sources and grid columns of both pages once, with nothing opened yet. The
// queries come first because the data sources and the selection register take their pointers.
void TF_eDoc::criaCTe() {
    Q_Cte = novaLista(this, "Q_Cte", sqlCTe());
    Q_Viagem = novaLista(this, "Q_Viagem", sqlViagem());
    for (db::Query* lista : {Q_Cte, Q_Viagem}) {
        // The ticks live in the list; nothing is written back.
        lista->SetCachedUpdates(true);
        // Attached to both lists before their first opening, so the number formats are set at
        // every open, including the reopening after an action.
        lista->AfterOpen += [this](db::DataSet& d) {
            Q_CteAfterOpen(d);
        };
    }
    DS_CTe = new db::DataSource(this, Q_Cte);
    DS_CTe->setObjectName(QStringLiteral("DS_CTe"));
    DS_Viagem = new db::DataSource(this, Q_Viagem);
    DS_Viagem->setObjectName(QStringLiteral("DS_Viagem"));
    // This register is what marcaPagina searches, so the select, clear and invert buttons work on
    // a page only once its list is entered here.
    RegistraListaSelecao(TabSheetCTe, Q_Cte);
    RegistraListaSelecao(TabSheetViagem, Q_Viagem);
    Q_CTeSelecionado = novaLista(this, "Q_CTeSelecionado", QString::fromUtf8(kSqlCTeSelecionado));
    Q_email = novaLista(this, "Q_email", QString::fromUtf8(kSqlEmail));
    Q_DacteTransportador = novaLista(this, "Q_DacteTransportador", cte::SqlDacteTransportador());

    // One column set serves both grids, because both lists start from the same select columns; a
    // field named here must exist there. SEL is the column explicitly made editable, as a check
    // box. The two ID columns are created but not shown.
    const std::initializer_list<xelpa::ColunaGrade> colunas{
        {.campo = "SEL", .titulo = " ", .largura = 24, .somenteLeitura = false, .caixa = true},
        {"MODELO_DOCUMENTO_FISCAL", "Mod", 35},
        {"ESPECIE", "Esp", 40},
        {"SERIE", "Série", 40},
        {"NUMERO_DOCUMENTO", "Documento", 70},
        {"SITUACAO_NOTA", "Situação", 100},
        {"MODO", "Modo", 60},
        {"DESCRICAO_TIPO_CTE", "Tipo Cte", 90},
        {"NUMERO_AVERBACAO", "Averbação", 90},
        {"SITUACAO_AVERBACAO", "Sit", 40},
        {"DESTINATARIO_ID_ENTIDADE", "Destinatário", 80},
        {"DESTINATARIO_RAZAO_SOCIAL", "Razão Social", 220},
        {"DATA_EMISSAO", "Emissão", 80, "dd/mm/yyyy"},
        {"VALOR_PRESTACAO_SERVICO_TOTAL", "Valor Total", 90, "#,0.00"},
        {"USUARIO_CRIACAO", "Usuário Criação", 100},
        {.campo = "ID_NOTA_FISCAL", .titulo = "ID", .largura = 60, .visivel = false},
        {.campo = "ID_CTE", .titulo = "ID CTe", .largura = 60, .visivel = false},
        {"CHAVE_ACESSO", "Chave Acesso", 300}};
    xelpa::ColunasGrade(*cxGridDBTCTeAvulso, colunas);
    xelpa::ColunasGrade(*cxGridDBTViagem, colunas);
}

void TF_eDoc::ligaCTe() {
    ligaViagemSeguro();
}

void TF_eDoc::Q_CteAfterOpen(db::DataSet& lista) {
    for (const char* campo :
         {"VALOR_PREST_SERVICO_TOTAL", "VALOR_PRESTACAO_SERVICO_TOTAL", "VALOR_TOTAL_CARGA"})
        if (db::Field* f = lista.FindField(QString::fromLatin1(campo)))
            f->DisplayFormat = QStringLiteral("#,0.00");
}

// ------------------------------------------------------------------ the entries

bool TF_eDoc::paginaCTeAtiva() const {
    // A page counts only when its tab is shown and it is also the current one, so at most one of
    // the first two arguments below is true.
    const auto visivel = [this](QWidget* pagina) {
        return PageControl1->isTabVisible(PageControl1->indexOf(pagina)) &&
               PageControl1->currentWidget() == pagina;
    };
    // The third argument is the trip page's plain widget visibility, without the test on the tab;
    // cte::paginaCTeAtiva combines the three.
    return cte::paginaCTeAtiva(visivel(TabSheetCTe), visivel(TabSheetViagem), TabSheetViagem->isVisible());
}

// Sets the shared console's buttons and label for CT-e. Both prepare methods call it before
// opening their list, so it has taken effect even when the list turns out empty.
void TF_eDoc::botoesCTe() {
    btnExportaRomaneioExcel->setVisible(false);
    Panel4->setVisible(true);
    btnDocumentos->setVisible(true);
    for (QWidget* some :
         std::initializer_list<QWidget*>{BtnCertificados, btnTermoCompromisso, btnComprovante})
        some->setVisible(false);
    LblDanfeDacte->setText(QStringLiteral("DACTE"));
}

// Reopens the list and sets the console up for its issuer: manager, certificate check, contingency
// reasons and issue modes. It returns false for an empty list before changing any of these, and
// the caller then gives the message.
bool TF_eDoc::abreListaCTe(db::Query& lista) {
    lista.Close();
    lista.Open();
    if (lista.IsEmpty())
        return false;
    m_dfe = false;
    GroupCancelamento->setVisible(false);
    Panel1->setVisible(true);
    Pnl_Impressao->setVisible(false);
    // The manager of the CT-e's issuer.
    m_managerConfigurado = false;
    try {
        abreParametros();
        // The issuer is taken from the list's current row just after opening; the manager is
        // configured once for the whole list, not for each CT-e.
        manager.configurarParametrosEDoc(*Q_Parametros, xelpa::SoNumeros(texto(lista, "CNPJ")));
        m_managerConfigurado = true;
    } catch (const core::Exception& erro) {
        // A failed configuration is only a warning: the method goes on and returns true, so the
        // console still opens and the documents can be seen.
        ui::MessageDlg(erro.Message(), ui::mtWarning, ui::mbOK);
    }
    // The certificate check is left out when the manager could not be configured.
    if (m_managerConfigurado)
        VerificaVencimentoCertificado(QStringLiteral("cte"));
    // abreParametros may have failed above, so the parameters are tested again; without them an
    // empty reasons text is passed.
    carregarMotivosContingencia(Q_Parametros->Active() && !Q_Parametros->IsEmpty()
                                    ? texto(*Q_Parametros, "EDOC_MOTIVOS_CONTINGENCIA")
                                    : QString());
    vPermiteContigenciaFSDA = permiteContingenciaFSDA(empresaAtual());
    carregarModosCTe();
    return true;
}

// Opens the page without showing the console; gerenciarCTe adds the modal run. False means that
// the user has already been told there is nothing to manage.
bool TF_eDoc::preparaCTe() {
    mostraSoAPagina(TabSheetCTe);
    botoesCTe();
    if (!abreListaCTe(*Q_Cte)) {
        ui::MessageDlg(kNenhumDocumento, ui::mtWarning, ui::mbOK);
        return false;
    }
    return true;
}

// The trip counterpart of preparaCTe, on Q_Viagem.
bool TF_eDoc::preparaViagem() {
    mostraSoAPagina(TabSheetViagem);
    botoesCTe();
    if (!abreListaCTe(*Q_Viagem)) {
        ui::MessageDlg(QStringLiteral("Nenhum documento eletrônico a ser gerenciado"), ui::mtWarning,
                       ui::mbOK);
        return false;
    }
    return true;
}

void TF_eDoc::gerenciarCTe() {
    if (preparaCTe())
        ui::ShowModal(this);
}

void TF_eDoc::gerenciarViagem() {
    if (preparaViagem())
        ui::ShowModal(this);
}

// ------------------------------------------------------------------ the selection

db::Query* TF_eDoc::selecionarCTe() {
    // The IN-list is emptied first, otherwise the CT-e of the previous selection would be read
    // again with the new ones.
    xelpa::LimpaClausulaIn(kChaveSelecao);
    // A current page other than TabSheetCTe is taken as the trip page, so this must be called only
    // from one of the two.
    db::Query& lista = PageControl1->currentWidget() == TabSheetCTe ? *Q_Cte : *Q_Viagem;
    linhasMarcadas(lista, [](db::DataSet& l, bool marcada) {
        // With CT-e 101 and 105 ticked, two numbers go in under key 1 and the query returns these
        // two by document number. A CT-e ticked on two trip rows still comes back once, as the
        // query tests it with IN.
        if (marcada)
            xelpa::InsereClausulaIn(kChaveSelecao, l.FieldByName(QStringLiteral("ID_CTE")).AsChave());
    });
    // Closed and opened again because the SQL is the same each time and only the IN-list changed.
    // With nothing ticked the result is an empty dataset, not a null pointer, and the same object
    // is returned at every call, so a new selection replaces the one a caller still holds.
    Q_CTeSelecionado->Close();
    Q_CTeSelecionado->Open();
    return Q_CTeSelecionado;
}

// Runs an action on the selection and reopens and re-ticks the page's list however it ends:
// normally, by an abort or by an error. The abort handler stands first and is silent; other core
// exceptions end in the log and do not reach the caller.
void TF_eDoc::naSelecaoCTe(db::DataSet& selecao, const std::function<void()>& acao) {
    try {
        acao();
        remarcarSelecao(selecao);
    } catch (const core::EAbort&) {
        remarcarSelecao(selecao);
    } catch (const core::Exception& erro) {
        // The list is refreshed before the error is logged. remarcarSelecionados logs its own core
        // exceptions, so a failure there does not replace the original error.
        remarcarSelecao(selecao);
        exibirLog(erro.Message(), kCorFalha);
    }
}

void TF_eDoc::remarcarSelecao(db::DataSet& selecao) {
    // The selection carries the CT-e as ID_NOTA_FISCAL too, so the page's rows are found by it.
    remarcarSelecionados(selecao);
}

// ------------------------------------------------------------------ the row's states

void TF_eDoc::setarSituacaoCTeAutorizada(const TRetornoManager& retorno) {
    // This and the next three methods only lend the console's connection; the transitions
    // themselves are in the cte functions. This one takes the manager's whole reply, the others
    // just the CT-e's ID.
    cte::setarSituacaoCTeAutorizada(conexao(), retorno);
}

void TF_eDoc::setarSituacaoCTeDenegado(core::Chave id_cte) {
    cte::setarSituacaoCTeDenegado(conexao(), id_cte);
}

void TF_eDoc::setarSituacaoCTeDigitacao(core::Chave id_cte) {
    cte::setarSituacaoCTeDigitacao(conexao(), id_cte);
}

void TF_eDoc::setarSituacaoCTeProcessamento(core::Chave id_cte) {
    cte::setarSituacaoCTeProcessamento(conexao(), id_cte);
}

void TF_eDoc::setarSituacaoCTeCancelado(core::Chave id_cte, const QString& chave_acesso,
                                        const QString& tipo) {
    // The cancellation date and XML are given as callbacks, so the console's lookups run only if
    // the transition asks for them.
    cte::ConsultaCancelamentoCTe consulta;
    consulta.dataCancelamento = [this, id_cte](const QString& chave) {
        // A fresh reply for each query, so no field of an earlier consultation is carried over.
        TRetornoManager r;
        consultarCTe(chave, r, id_cte);
        return r.dataCancelamento;
    };
    consulta.xmlCancelamento = [this](const QString& chave) {
        QString xml;
        buscarXMLCancelamentoCTe(chave, xml);
        return xml;
    };
    cte::setarSituacaoCTeCancelado(conexao(), id_cte, chave_acesso, tipo, consulta);
}

// Gathers the manager's delimiter, the justification and a log callback, lets the cte function
// judge the reply and returns its text. The last message is also copied to
// ultimaMensagemCancelamentoCTe.
QString TF_eDoc::validaRetornoCancelamentoCTe(const QString& retorno, core::Chave id_cte,
                                              const QString& justificativa) {
    cte::CancelamentoCTe c;
    c.delimitador = manager.delimitador();
    c.justificativa = justificativa;
    c.logSucesso = [this](const QString& linha) {
        exibirLog(linha, kCorSucesso);
    };
    // The reason is kept also when the reply is refused.
    struct Guarda {
        QString& destino;
        cte::CancelamentoCTe& c;
        // Runs on return and on an exception alike. `c` is declared before the guard and so
        // destroyed after it, which keeps the reference valid here.
        ~Guarda() { destino = c.ultimaMensagem; }
    } guarda{ultimaMensagemCancelamentoCTe, c};
    return cte::validaRetornoCancelamentoCTe(conexao(), retorno, id_cte, c);
}

// ------------------------------------------------------------------ the checks

bool TF_eDoc::validarTagsCTe(const QString& numero, core::Chave id_cte) {
    // The check reports through a callback with its own colour codes, turned here into the
    // console's: failure and success have theirs, any other code gets the progress colour.
    return cte::validarTagsCTe(conexao(), numero, id_cte, [this](const QString& linha, tx2::CorLog cor) {
        exibirLog(linha, cor == tx2::CorLog::Falha     ? kCorFalha
                         : cor == tx2::CorLog::Sucesso ? kCorSucesso
                                                       : kCorProgresso);
    });
}

bool TF_eDoc::UFValida(const QString& uf) {
    return cte::UFValida(uf);
}

bool TF_eDoc::documentoVinculadoMDFe(core::Chave id_cte, core::Chave id_nota_fiscal) {
    // Cleared first, so that the description of a document checked earlier does not remain when
    // this one yields none.
    descricaoSituacaoMDFeVinculado.clear();
    return cte::documentoVinculadoMDFe(conexao(), id_cte, id_nota_fiscal, &descricaoSituacaoMDFeVinculado);
}

bool TF_eDoc::cteComTituloRecebido(core::Chave id_cte) {
    return cte::cteComTituloRecebido(conexao(), id_cte);
}

int TF_eDoc::documentoEmitidoForaSistema(core::Chave id_cte) {
    return cte::documentoEmitidoForaSistema(conexao(), id_cte);
}

bool TF_eDoc::titulosReceberBaixados() {
    return cte::titulosReceberBaixados(conexao());
}

void TF_eDoc::ppDetailBand4BeforePrint(const db::DataSet& conferencia) {
    // The query is closed, given the CT-e of the current `conferencia` row and opened again, so it
    // must run for each row before the carrier data is read. `conferencia` must have the field
    // ID_CTE.
    Q_DacteTransportador->Close();
    Q_DacteTransportador->ParamByName(QStringLiteral("ID_CTE"))
        .SetAsChave(conferencia.FieldByName(QStringLiteral("ID_CTE")).AsChave());
    Q_DacteTransportador->Open();
}

} // namespace edocs
