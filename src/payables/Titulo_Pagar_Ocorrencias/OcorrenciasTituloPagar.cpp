/*
 * Keeps a payable's occurrences in one cached query and guards what may be added to it or removed
 * from it. Abre binds the query to the payable of the editor's context; a new row gets its
 * defaults from the insert handler, is checked by VerificaGravacao and stored by Grava. Deleting
 * takes VerificaPermissaoExclusao for the user's rights and Exclui for the rules and the delete
 * itself. The checks read the query's current row, so it must stand on the occurrence concerned. A
 * refusal leaves by an exception, so code after a check runs only when it passed.
 */
#include "payables/Titulo_Pagar_Ocorrencias/OcorrenciasTituloPagar.h"

#include "framework/DetailEditorBase.h"
#include "framework/U_XELPA_Banco.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Questions.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Dialogs.h"

#include <QObject>

namespace payables {

namespace {

// The left join keeps an occurrence whose type row is not found, with null type columns.
// OBSERVACAO_MOSTRAR is only a 250-character extract; the full OBSERVACAO is read beside it
// because the update writes that one. MAX gives null when no logistics occurrence points at the
// row.
const char* const kSqlHistorico =
    R"SQL(SELECT H.ID_HISTORICO_OCORRENCIA, H.ID_OCORRENCIA_PAGAR, H.SEQUENCIAL_TITULO_PAGAR, H.DATA,
       H.USUARIO, H.COMPLEMENTO, H.OBSERVACAO, H.DATA_CRIACAO, H.SEQUENCIAL_NOTA_ENTRADA, H.ORIGEM,
       O.DESCRICAO AS DESCRICAO_OCORRENCIA, O.CAMPO_MODIFICACAO, O.ATUALIZA_TITULO,
       CAST(SUBSTR(H.OBSERVACAO, 1, 250) AS VARCHAR) AS OBSERVACAO_MOSTRAR,
       (SELECT MAX(L.ID_OCORRENCIA_LOGISTICA) FROM XELPA_FIN.OCORRENCIA_LOGISTICA L
         WHERE L.ID_HISTORICO_OCORRENCIA = H.ID_HISTORICO_OCORRENCIA) AS ID_OCORRENCIA_LOGISTICA
  FROM XELPA_FIN.HISTORICO_OCORRENCIA H
  LEFT JOIN XELPA_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR
 WHERE H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY H.DATA_CRIACAO, H.SEQUENCIAL_TITULO_PAGAR, H.ID_HISTORICO_OCORRENCIA)SQL";

const char* const kInsereHistorico =
    "INSERT INTO XELPA_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR,"
    " SEQUENCIAL_TITULO_PAGAR, DATA, USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO)\n"
    "VALUES (:ID_HISTORICO_OCORRENCIA, :ID_OCORRENCIA_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :DATA, :USUARIO,"
    " :COMPLEMENTO, :OBSERVACAO, :DATA_CRIACAO)";
// DATA_CRIACAO is not among the columns set, so an update keeps the moment by which
// VerificaExclusao orders deletions.
const char* const kAlteraHistorico =
    "UPDATE XELPA_FIN.HISTORICO_OCORRENCIA SET ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR,"
    " SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DATA = :DATA, USUARIO = :USUARIO,"
    " COMPLEMENTO = :COMPLEMENTO, OBSERVACAO = :OBSERVACAO\n"
    " WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA";
const char* const kExcluiHistorico =
    "DELETE FROM XELPA_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA";

// The lambda holds copies of the text and of `foco`, because the message may run after this
// function has left through the abort. Callers rely on it not returning: they go on to the next
// test without an else.
[[noreturn]] void recusa(const QString& texto, ui::MsgDlgType tipo, std::function<void()> foco = {}) {
    db::Tell([texto, tipo, foco] {
        ui::MessageDlg(texto, tipo, ui::mbOK);
        if (foco)
            foco();
    });
    core::Abort();
}

QString semPermissaoNoTipo(const QString& descricao) {
    return QStringLiteral("Operação não permitida! Usuário: \"") + xelpa::UsuarioAtual().trimmed() +
           QStringLiteral("\", não tem permissão na oocorrencia a pagar: \"") + descricao +
           QStringLiteral("\".  Por favor, verifique!");
}

} // namespace

OcorrenciasTituloPagar::OcorrenciasTituloPagar(ContextoEditorTitulo& contexto)
    : m_contexto(contexto)
    , m_dono(std::make_unique<QObject>()) {
    Q_HistoricoOcorrencia = xelpa::CriaConsulta(
        m_dono.get(), QStringLiteral("Q_HistoricoOcorrencia"), QLatin1String(kSqlHistorico),
        QLatin1String(kInsereHistorico), QLatin1String(kAlteraHistorico), QLatin1String(kExcluiHistorico));
    db::Query& q = *Q_HistoricoOcorrencia;
    // The new occurrence's defaults: its key, the payable, the user, the server's day and time.
    q.AfterInsert += [this](db::DataSet& ds) {
        // One reading of the server's clock serves both dates, so DATA, cut to midnight, and
        // DATA_CRIACAO name the same day even for an insert made around midnight.
        const QDateTime agora = xelpa::DataHoraServidor();
        ds.FieldByName(QStringLiteral("ID_HISTORICO_OCORRENCIA"))
            .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_HISTORICO_OCORRENCIA")));
        ds.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(valorDoTitulo());
        ds.FieldByName(QStringLiteral("USUARIO")).SetValue(xelpa::UsuarioAtual().trimmed());
        ds.FieldByName(QStringLiteral("DATA")).SetValue(QDateTime(agora.date(), QTime(0, 0)));
        ds.FieldByName(QStringLiteral("DATA_CRIACAO")).SetValue(agora);
    };
}

OcorrenciasTituloPagar::~OcorrenciasTituloPagar() = default;

QVariant OcorrenciasTituloPagar::valorDoTitulo() const {
    return m_contexto.Titulo().FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Value();
}

QVariant OcorrenciasTituloPagar::valor(const char* campo) const {
    return Q_HistoricoOcorrencia->FieldByName(QLatin1String(campo)).Value();
}

// The query is closed before the key is bound, so a second call reads the rows anew instead of
// keeping the open result.
void OcorrenciasTituloPagar::Abre() {
    db::Query& q = *Q_HistoricoOcorrencia;
    q.Close();
    q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(valorDoTitulo());
    q.Open();
}

// A null, blank, non-numeric or unknown code gives the default TipoOcorrencia, with `existe`
// false. Its atualiza_titulo of 0 is what lets VerificaExclusao use the result without testing
// `existe`.
TipoOcorrencia OcorrenciasTituloPagar::LeTipo(const QVariant& idOcorrenciaPagar) {
    TipoOcorrencia tipo;
    if (db::IsNull(idOcorrenciaPagar) || idOcorrenciaPagar.toString().trimmed().isEmpty())
        return tipo;
    // The flag tells a failed conversion from a real zero: "12a" would otherwise be looked up as
    // code 0.
    bool numero = false;
    const qlonglong id = idOcorrenciaPagar.toString().trimmed().toLongLong(&numero);
    if (!numero)
        return tipo;
    auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT O.DESCRICAO, O.COMPLEMENTO, O.TIPO_COMPLEMENTO, O.CAMPO_MODIFICACAO, O.ATUALIZA_TITULO,"
            " XELPA_FIN_PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(O.ID_OCORRENCIA_PAGAR) AS PERMISSAO_USUARIO"
            "  FROM XELPA_FIN.OCORRENCIA_PAGAR O WHERE O.ID_OCORRENCIA_PAGAR = CAST(:ID AS numeric)"),
        {{QStringLiteral("ID"), id}});
    if (q->IsEmpty())
        return tipo;
    tipo.existe = true;
    tipo.descricao = q->FieldByName(QStringLiteral("DESCRICAO")).AsString();
    tipo.complemento = q->FieldByName(QStringLiteral("COMPLEMENTO")).AsInteger();
    tipo.tipo_complemento = q->FieldByName(QStringLiteral("TIPO_COMPLEMENTO")).AsString();
    tipo.campo_modificacao = q->FieldByName(QStringLiteral("CAMPO_MODIFICACAO")).AsString();
    tipo.atualiza_titulo = q->FieldByName(QStringLiteral("ATUALIZA_TITULO")).AsInteger();
    tipo.permissao_usuario = q->FieldByName(QStringLiteral("PERMISSAO_USUARIO")).AsInteger();
    return tipo;
}

// The code must stay the second column: b_ocorrenciaClick passes 2 to the search and stores what
// it returns as ID_OCORRENCIA_PAGAR.
QString OcorrenciasTituloPagar::SqlPesquisaTipos() {
    return QStringLiteral(
        "SELECT O.DESCRICAO \"Descrição\", O.ID_OCORRENCIA_PAGAR \"Código\"\n"
        "  FROM XELPA_FIN.OCORRENCIA_PAGAR O\n"
        " WHERE UPPER(O.DESCRICAO) LIKE UPPER(:WORDSEARCH)\n"
        "   AND XELPA_FIN_PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(O.ID_OCORRENCIA_PAGAR) = 1\n"
        " ORDER BY O.DESCRICAO");
}

void OcorrenciasTituloPagar::VerificaGravacao(const std::function<void()>& foco) const {
    const TipoOcorrencia tipo = LeTipo(valor("ID_OCORRENCIA_PAGAR"));
    if (tipo.existe && tipo.permissao_usuario == 0)
        recusa(semPermissaoNoTipo(tipo.descricao), ui::mtError, foco);
    // The "." that the dialog writes for types without a typed complement passes this test.
    if (valor("COMPLEMENTO").toString().isEmpty())
        recusa(QStringLiteral("Por Favor informe o Complemento!"), ui::mtWarning, foco);
}

// The checks run before the unit of work opens, so a refusal there writes nothing. Inside it the
// payable goes first, because the occurrence refers to its key; an exception from the save or from
// Apply skips the Commit.
void OcorrenciasTituloPagar::Grava(const std::function<void()>& gravaTitulo) {
    db::Query& q = *Q_HistoricoOcorrencia;
    VerificaGravacao();
    db::UnitOfWork unit(q);
    if (gravaTitulo) {
        gravaTitulo();
        // A payable stored only now gives the occurrence its key.
        q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(valorDoTitulo());
    }
    unit.Apply(q);
    unit.Commit();
}

// One query answers two rights: the delete flag on the employee and the right to the type of the
// current occurrence. The first test that fails ends the action, so the user sees one message.
void OcorrenciasTituloPagar::VerificaPermissaoExclusao() const {
    auto f = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT F.PERMITE_EXCLUIR_OCORRENCIA,"
            " XELPA_FIN_PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(CAST(:ID AS numeric)) AS PERMISSAO_USUARIO"
            "  FROM XELPA_RH.FUNCIONARIO F WHERE F.USERNAME = :USUARIO"),
        {{QStringLiteral("ID"), valor("ID_OCORRENCIA_PAGAR")},
         {QStringLiteral("USUARIO"), xelpa::UsuarioAtual().trimmed()}});
    // No employee row for the session's user counts as no permission; testing IsEmpty first also
    // keeps the flag from being read without a row.
    if (f->IsEmpty() || f->FieldByName(QStringLiteral("PERMITE_EXCLUIR_OCORRENCIA")).AsInteger() == 0)
        recusa(QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !"), ui::mtInformation);
    if (f->FieldByName(QStringLiteral("PERMISSAO_USUARIO")).AsInteger() == 0)
        recusa(QStringLiteral("Operação não permitida! Usuário: \"") + xelpa::UsuarioAtual().trimmed() +
                   QStringLiteral("\", não tem permissão na Ocorrência à pagar.  Por favor, verifique!"),
               ui::mtError);
    const QVariant logistica = valor("ID_OCORRENCIA_LOGISTICA");
    if (!db::IsNull(logistica) && logistica.toLongLong() > 0)
        recusa(QStringLiteral("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (") +
                   logistica.toString() +
                   QStringLiteral("). Por favor, efetue a exclusão pela tela de Ocorrência de Logística."),
               ui::mtInformation);
}

void OcorrenciasTituloPagar::VerificaExclusao() const {
    // The three marks must hold together: an invoice key, origin "A" and an observation starting
    // with "(CVF)". With one of them missing, the occurrence goes on to the next rule.
    if (!db::IsNull(valor("SEQUENCIAL_NOTA_ENTRADA")) && valor("ORIGEM").toString() == QLatin1String("A") &&
        valor("OBSERVACAO").toString().startsWith(QLatin1String("(CVF)")))
        recusa(QStringLiteral(
                   "Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de "
                   "Vencimento em dias Fixo. Por favor verifique."),
               ui::mtError);
    if (LeTipo(valor("ID_OCORRENCIA_PAGAR")).atualiza_titulo != 1)
        return;
    // The newest of the payable's updating occurrences as stored, not as the list shows them.
    auto ultima = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT MAX(H.DATA_CRIACAO) AS DATA_CRIACAO FROM XELPA_FIN.HISTORICO_OCORRENCIA H"
            "  JOIN XELPA_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR"
            " WHERE H.SEQUENCIAL_TITULO_PAGAR = CAST(:CHAVE AS numeric) AND O.ATUALIZA_TITULO = 1"),
        {{QStringLiteral("CHAVE"), valor("SEQUENCIAL_TITULO_PAGAR")}});
    // MAX without GROUP BY returns one row even when nothing matches; its null then passes. With
    // updating occurrences created at 10:00, 11:00 and 12:00, deleting the one of 11:00 is refused
    // until the one of 12:00 is gone.
    const db::Field& data = ultima->FieldByName(QStringLiteral("DATA_CRIACAO"));
    if (!data.IsNull() &&
        data.AsDateTime() != Q_HistoricoOcorrencia->FieldByName(QStringLiteral("DATA_CRIACAO")).AsDateTime())
        recusa(QStringLiteral(
                   "Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do "
                   "titulo devem ser excluídas de acordo com a ordem de criação das mesmas, a última "
                   "criada deverá ser a primeira a ser excluída."),
               ui::mtError);
}

// Only the rules of VerificaExclusao run here; the user's rights are a separate call,
// VerificaPermissaoExclusao, to be made before. The payable's save and the delete share the unit,
// so they are committed together.
void OcorrenciasTituloPagar::Exclui(const std::function<void()>& gravaTitulo) {
    db::Query& q = *Q_HistoricoOcorrencia;
    VerificaExclusao();
    db::UnitOfWork unit(q);
    if (gravaTitulo)
        gravaTitulo();
    xelpa::ExcluiRegistroAtual(q, {});
    unit.Commit();
}

} // namespace payables
