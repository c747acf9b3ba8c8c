/*
 * Cancels one printed invoice directly in the database and maps the panel's two buttons to the
 * reprint flag. A single read of the invoice supplies the state to check, the date and the stored
 * reason; the write then goes through edocs::cancelarNFeBanco.
 */
#include "printing/layoutnota/CancelamentoNotaImpressa.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Dialogs.h"

namespace printing::layoutnota {

int ReimpressaoDoCancelamento(bool formulario) {
    return formulario ? 1 : 0;
}

void cancelarNotaImpressa(qint64 idNota, const edocs::DadosCancelamento& dados) {
    // A cancellation date already on the invoice is kept; otherwise the server's local time, cut
    // to whole seconds, is used instead of this machine's clock.
    auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT id_nota_fiscal, numero_documento, serie, situacao, justificativa_cancelamento,\n"
            "       data_emissao, coalesce(data_cancelamento, localtimestamp(0)) AS data_cancelamento_nfe\n"
            "  FROM xelpa_nfe.nota_fiscal\n"
            " WHERE id_nota_fiscal = :ID"),
        {{QStringLiteral("ID"), idNota}});
    // A missing invoice takes the same exit as one in another state, and the row is read only once
    // it is known to exist.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("SITUACAO")).AsString() != QLatin1String("A")) {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na "
                                      "situação \"Impressa\"!"),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    if (!dados.cancelamento_nota)
        return;
    try {
        db::UnitOfWork unit;
        // The two ids go in as null unless above 0: 0 becomes an empty QVariant, 12 stays 12.
        edocs::cancelarNFeBanco(
            core::Chave(idNota), q->FieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE")).AsDateTime(),
            edocs::justificativaCancelamento(
                dados.justificativa, q->FieldByName(QStringLiteral("JUSTIFICATIVA_CANCELAMENTO")).Value()),
            dados, dados.id_recepcao_produto > 0 ? QVariant(dados.id_recepcao_produto) : QVariant(),
            dados.sequencial_pedido_destino > 0 ? QVariant(dados.sequencial_pedido_destino) : QVariant());
        unit.Commit();
    } catch (const core::Exception&) {
        // The unit of work is destroyed on leaving the try block, so no transaction stays open
        // while the box waits for the user.
        if (xelpa::BuscaConfig(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() != 5860)
            ui::MessageBox(
                QStringLiteral("Ocorreu um erro durante o cancelamento da Nota.\rVerifique a mensagem "
                               "destacada em vermelho no campo \"Progresso\" !"),
                QStringLiteral("Erro"), ui::MB_ICONERROR);
        throw;
    }
}

} // namespace printing::layoutnota
