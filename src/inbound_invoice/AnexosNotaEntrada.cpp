/*
 * Gives a list of attachments its SQL writer and its insert and post events, and then saves,
 * deletes and opens rows of that list. The fields TIPO and ORIGEM decide nothing in the writer:
 * TIPO "N" marks a row that may be changed here, while other rows are only opened. A save checks
 * the row, reads the chosen file, and then writes invoice, row and content in one unit of work, so
 * the order inside Grava matters.
 */
#include "inbound_invoice/AnexosNotaEntrada.h"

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

namespace xelpa {

namespace {

const char* const kInsere =
    "INSERT INTO XELPA_MAT.NOTA_ENTRADA_ANEXOS (DESCRICAO, NOME_ARQUIVO, ID_NOTA_ENTRADA_ANEXOS,"
    " SEQUENCIAL_NOTA_ENTRADA)\nVALUES (:DESCRICAO, :NOME_ARQUIVO, :ID_NOTA_ENTRADA_ANEXOS,"
    " :SEQUENCIAL_NOTA_ENTRADA)";
// The row is found by its old key, and neither the invoice key nor the content is touched by a
// change.
const char* const kAltera = "UPDATE XELPA_MAT.NOTA_ENTRADA_ANEXOS SET DESCRICAO = :DESCRICAO, NOME_ARQUIVO = "
                            ":NOME_ARQUIVO\n WHERE ID_NOTA_ENTRADA_ANEXOS = :OLD_ID_NOTA_ENTRADA_ANEXOS";
const char* const kExclui =
    "DELETE FROM XELPA_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = :OLD_ID_NOTA_ENTRADA_ANEXOS";

} // namespace

// The handlers added here hold this object's address, so it must live as long as the list can
// still insert or post.
AnexosNotaEntrada::AnexosNotaEntrada(db::Query& lista, std::function<QVariant()> nota)
    : m_lista(lista)
    , m_nota(std::move(nota)) {
    auto* escritor = new db::UpdateSql(&lista);
    escritor->setObjectName(QStringLiteral("UPD_NotaEntradaAnexos"));
    escritor->InsertSQL.SetText(QLatin1String(kInsere));
    escritor->ModifySQL.SetText(QLatin1String(kAltera));
    escritor->DeleteSQL.SetText(QLatin1String(kExclui));
    lista.SetCachedUpdates(true);
    lista.SetUpdateObject(escritor);
    // ID_ANEXO repeats the new key, because Abre reads that field for rows of either origin.
    lista.AfterInsert += [this](db::DataSet& ds) {
        const core::Chave id = ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_NOTA_ENTRADA_ANEXOS"));
        ds.FieldByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS")).SetAsChave(id);
        ds.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(m_nota());
        ds.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("N"));
        ds.FieldByName(QStringLiteral("ORIGEM")).SetValue(QStringLiteral("Nota Entrada"));
        ds.FieldByName(QStringLiteral("ID_ANEXO")).SetAsChave(id);
    };
    // The post runs the same check as Grava, so a row posted by another path is checked too.
    lista.BeforePost += [this](db::DataSet&) {
        VerificaGravacao();
    };
}

bool AnexosNotaEntrada::Propria(const db::DataSet& lista) {
    return lista.Active() && !lista.IsEmpty() &&
           lista.FieldByName(QStringLiteral("TIPO")).AsString() == QLatin1String("N");
}

void AnexosNotaEntrada::VerificaGravacao() const {
    const QString recusa = xelpa::AnexoArquivo::RecusaGravacao(m_lista);
    if (recusa.isEmpty())
        return;
    // Shown once the action's units have ended; the action ends with the silent abort.
    db::Tell([recusa] { xelpa::PerguntadorTela().Recusa(recusa, ui::mtError); });
    core::Abort();
}

void AnexosNotaEntrada::Grava(const QString& arquivoAnexado, const std::function<void()>& gravaNota) {
    VerificaGravacao();
    // The file is read before anything is written: one that cannot be read writes nothing.
    const QByteArray conteudo =
        arquivoAnexado.isEmpty() ? QByteArray() : AnexoArquivo::LeArquivo(arquivoAnexado);
    db::UnitOfWork unit(m_lista);
    if (gravaNota) {
        // The invoice may receive its key only in this save, so the attachment's link is set again
        // afterwards. The value set on insert could be the one from before the invoice was stored.
        gravaNota();
        m_lista.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(m_nota());
    }
    const QVariant id = m_lista.FieldByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS")).Value();
    unit.Apply(m_lista);
    // The content goes in after its row has been applied and before the commit, so a failure here
    // takes the row back as well.
    if (!arquivoAnexado.isEmpty())
        AnexoArquivo::GravaConteudo(TabelaAnexo::NotaEntrada, id, conteudo);
    unit.Commit();
}

void AnexosNotaEntrada::Exclui() {
    // On a payable's row, or on an empty list, the call does nothing and raises nothing.
    if (!Propria(m_lista))
        return;
    ExcluiRegistroAtual(m_lista, {});
}

QString AnexosNotaEntrada::Abre(AnexoArquivo& abridor) const {
    const QVariant id = m_lista.FieldByName(QStringLiteral("ID_ANEXO")).Value();
    // The same key field is looked up in a different table depending on the row's origin.
    return abridor.Abre(Propria(m_lista) ? TabelaAnexo::NotaEntrada : TabelaAnexo::TituloPagar, id);
}

} // namespace xelpa
