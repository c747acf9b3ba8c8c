#include "payables/Titulo_Pagar_Anexos/AnexosTituloPagar.h"

#include "framework/AnexoArquivo.h"
#include "framework/DetailEditorBase.h"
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
const char* const kAlteraAnexo =
    "UPDATE XELPA_FIN.TITULO_PAGAR_ANEXOS SET ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS,"
    " SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DESCRICAO = :DESCRICAO, NOME_ARQUIVO = "
    ":NOME_ARQUIVO\n"
    " WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS";
const char* const kExcluiAnexo =
    "DELETE FROM XELPA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS";

const char* const kSqlAnexosDaNota =
    R"SQL(SELECT 'N' AS TIPO, 'Nota Entrada' AS ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO,
       A.ID_NOTA_ENTRADA_ANEXOS AS ID_ANEXO
  FROM XELPA_MAT.NOTA_ENTRADA_ANEXOS A
 WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
UNION ALL
SELECT 'T', 'Título' || ' - ' || T.NUMERO_TITULO, TA.DESCRICAO, TA.NOME_ARQUIVO, TA.ID_TITULO_PAGAR_ANEXOS
  FROM XELPA_FIN.TITULO_PAGAR_ANEXOS TA
  JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = TA.SEQUENCIAL_TITULO_PAGAR
 WHERE (T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
        AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA VN
                         WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
        AND NOT EXISTS (SELECT 1 FROM XELPA_PEC.ACERTO_FORMA_PAGAMENTO AF
                         WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR))
    OR T.SEQUENCIAL_TITULO_PAGAR IN (SELECT VN.SEQUENCIAL_TITULO_PAGAR FROM XELPA_MAT.VENCIMENTOS_NOTA VN
                                      WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
    OR T.SEQUENCIAL_TITULO_PAGAR IN (SELECT AF.SEQUENCIAL_TITULO_PAGAR
                                       FROM XELPA_PEC.ACERTO_FORMA_PAGAMENTO AF
                                       JOIN XELPA_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = AF.ID_ACERTO
                                      WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
 ORDER BY 1, 5)SQL";

[[noreturn]] void recusaAnexo(const QString& texto) {
    db::Tell([texto] { ui::MessageDlg(texto, ui::mtError, ui::mbOK); });
    core::Abort();
}

} // namespace

AnexosTituloPagar::AnexosTituloPagar(ContextoEditorTitulo& contexto)
    : m_contexto(contexto)
    , m_dono(std::make_unique<QObject>()) {
    Q_TituloPagarAnexos = xelpa::CriaConsulta(m_dono.get(), QStringLiteral("Q_TituloPagarAnexos"),
                                              QLatin1String(kSqlAnexos), QLatin1String(kInsereAnexo),
                                              QLatin1String(kAlteraAnexo), QLatin1String(kExcluiAnexo));
    db::Query& q = *Q_TituloPagarAnexos;
    q.AfterInsert += [this](db::DataSet& ds) {
        ds.FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))
            .SetValue(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_TITULO_PAGAR_ANEXOS")));
        ds.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
            .SetValue(m_contexto.Titulo().FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Value());
    };
    q.BeforePost += [this](db::DataSet&) {
        VerificaGravacao();
    };
}

AnexosTituloPagar::~AnexosTituloPagar() = default;

void AnexosTituloPagar::Abre() {
    db::Query& q = *Q_TituloPagarAnexos;
    q.Close();
    q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
        .SetValue(m_contexto.Titulo().FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Value());
    q.Open();
}

void AnexosTituloPagar::VerificaGravacao() const {
    const db::Query& q = *Q_TituloPagarAnexos;
    if (q.FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString().trimmed().isEmpty())
        recusaAnexo(
            QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique."));
    if (q.FieldByName(QStringLiteral("DESCRICAO")).AsString().trimmed().isEmpty())
        recusaAnexo(QStringLiteral(
            "OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique."));
}

void AnexosTituloPagar::Grava(const QString& arquivoAnexado, const std::function<void()>& gravaTitulo) {
    db::Query& q = *Q_TituloPagarAnexos;
    VerificaGravacao();
    // The file is read before anything is written: one that cannot be read writes nothing.
    const QByteArray conteudo =
        arquivoAnexado.isEmpty() ? QByteArray() : xelpa::AnexoArquivo::LeArquivo(arquivoAnexado);
    db::UnitOfWork unit(q);
    if (gravaTitulo) {
        gravaTitulo();
        q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
            .SetValue(m_contexto.Titulo().FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Value());
    }
    const QVariant id = q.FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).Value();
    unit.Apply(q);
    if (!arquivoAnexado.isEmpty())
        xelpa::AnexoArquivo::GravaConteudo(xelpa::TabelaAnexo::TituloPagar, id, conteudo);
    unit.Commit();
}

void AnexosTituloPagar::Exclui() {
    xelpa::ExcluiRegistroAtual(*Q_TituloPagarAnexos, {});
}

QString AnexosTituloPagar::SqlAnexosDaNota() {
    return QString::fromUtf8(kSqlAnexosDaNota);
}

} // namespace payables
