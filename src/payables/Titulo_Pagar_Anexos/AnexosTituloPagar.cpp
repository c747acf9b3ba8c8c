/*
 * Holds the attachment rows of one payable in a cached-update query and stores them one record at
 * a time. Hooks set in the constructor fill the keys of an inserted row and check a row as it is
 * posted. Abre binds the query to the payable in the editor's context, a caller then edits a row,
 * and Grava or Exclui makes the change permanent.
 */
#include "payables/Titulo_Pagar_Anexos/AnexosTituloPagar.h"

#include "framework/AnexoArquivo.h"
#include "framework/DetailEditorBase.h"
#include "framework/Perguntador.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Questions.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <QObject>

namespace payables {

namespace {

const char* const kSqlAnexos =
    R"SQL(SELECT A.ID_TITULO_PAGAR_ANEXOS, A.SEQUENCIAL_TITULO_PAGAR, A.DESCRICAO, A.NOME_ARQUIVO
  FROM XELPA_FIN.TITULO_PAGAR_ANEXOS A
 WHERE A.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY A.ID_TITULO_PAGAR_ANEXOS)SQL";
const char* const kInsereAnexo =
    "INSERT INTO XELPA_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO,"
    " NOME_ARQUIVO)\nVALUES (:ID_TITULO_PAGAR_ANEXOS, :SEQUENCIAL_TITULO_PAGAR, :DESCRICAO, :NOME_ARQUIVO)";
// The SET list also writes the key, so the WHERE clause takes it from a separate OLD_ parameter.
const char* const kAlteraAnexo =
    "UPDATE XELPA_FIN.TITULO_PAGAR_ANEXOS SET ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS,"
    " SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DESCRICAO = :DESCRICAO, NOME_ARQUIVO = "
    ":NOME_ARQUIVO\n"
    " WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS";
const char* const kExcluiAnexo =
    "DELETE FROM XELPA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS";

} // namespace

AnexosTituloPagar::AnexosTituloPagar(ContextoEditorTitulo& contexto)
    : m_contexto(contexto)
    , m_dono(std::make_unique<QObject>()) {
    Q_TituloPagarAnexos = xelpa::CriaConsulta(m_dono.get(), QStringLiteral("Q_TituloPagarAnexos"),
                                              QLatin1String(kSqlAnexos), QLatin1String(kInsereAnexo),
                                              QLatin1String(kAlteraAnexo), QLatin1String(kExcluiAnexo));
    db::Query& q = *Q_TituloPagarAnexos;
    // The row's key is drawn at insertion, not at saving, so Grava already has it when it stores
    // the content. A cancelled insertion leaves a gap in the sequence.
    q.AfterInsert += [this](db::DataSet& ds) {
        ds.FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))
            .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_TITULO_PAGAR_ANEXOS")));
        ds.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
            .SetValue(m_contexto.Titulo().FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Value());
    };
    q.BeforePost += [this](db::DataSet&) {
        VerificaGravacao();
    };
}

// Defined here because the header only forward-declares QObject, and unique_ptr needs the complete
// type to delete m_dono.
AnexosTituloPagar::~AnexosTituloPagar() = default;

void AnexosTituloPagar::Abre() {
    db::Query& q = *Q_TituloPagarAnexos;
    // Closed first so that Open runs the SELECT with the payable's present key; the tab also calls
    // this to refresh its list.
    q.Close();
    q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
        .SetValue(m_contexto.Titulo().FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Value());
    q.Open();
}

void AnexosTituloPagar::VerificaGravacao() const {
    const QString recusa = xelpa::AnexoArquivo::RecusaGravacao(*Q_TituloPagarAnexos);
    if (recusa.isEmpty())
        return;
    // Shown once the action's units have ended; the action ends with the silent abort.
    db::Tell([recusa] { xelpa::PerguntadorTela().Recusa(recusa, ui::mtError); });
    core::Abort();
}

void AnexosTituloPagar::Grava(const QString& arquivoAnexado, const std::function<void()>& gravaTitulo) {
    db::Query& q = *Q_TituloPagarAnexos;
    // Checked before the unit starts, since the hook on the post would refuse the row only after
    // gravaTitulo had run.
    VerificaGravacao();
    // The file is read before anything is written: one that cannot be read writes nothing.
    const QByteArray conteudo =
        arquivoAnexado.isEmpty() ? QByteArray() : xelpa::AnexoArquivo::LeArquivo(arquivoAnexado);
    db::UnitOfWork unit(q);
    // The row took the payable's key when it was inserted. It is copied again here so that it
    // matches the key the payable was stored with.
    if (gravaTitulo) {
        gravaTitulo();
        q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
            .SetValue(m_contexto.Titulo().FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Value());
    }
    const QVariant id = q.FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).Value();
    unit.Apply(q);
    // The path decides, not the bytes: a chosen file of 0 bytes is still stored. The content
    // follows the row because it is stored under that row's id.
    if (!arquivoAnexado.isEmpty())
        xelpa::AnexoArquivo::GravaConteudo(xelpa::TabelaAnexo::TituloPagar, id, conteudo);
    unit.Commit();
}

// Acts on the current row without asking; the confirmation and the reload are the caller's part.
void AnexosTituloPagar::Exclui() {
    xelpa::ExcluiRegistroAtual(*Q_TituloPagarAnexos, {});
}

} // namespace payables
