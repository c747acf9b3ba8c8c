// The observations of the selected NF-e, from the load and purchase-order pages: the selection
// check, then the observation dialog on the first selected note.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocObservacao.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QToolButton>

namespace edocs {

using namespace interno;

void TF_eDoc::ligaObservacoes() {
    for (QToolButton* b : {btnObservacoesRomaneio, btnObservacoesCompraGado})
        ui::Connect(b, &QToolButton::clicked, this, [this] { observacoes(); });
}

void TF_eDoc::verificaSelecaoObservacoes(db::DataSet& query) {
    int notas = 0, foraDeDigitacao = 0, canceladas = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        ++notas;
        const QString situacao = texto(query, "SITUACAO");
        if (situacao != u"D")
            ++foraDeDigitacao;
        if (situacao == u"C")
            ++canceladas;
    }
    if (notas == 0) {
        ui::MessageDlg(QStringLiteral("Selecione uma nota para prosseguir!"), ui::mtWarning, ui::mbOK);
        core::Abort();
    }
    // A selection holding a cancelled note opens too (its text read-only when it comes first).
    if (foraDeDigitacao > 0 && canceladas == 0) {
        ui::MessageDlg(
            QStringLiteral("Somente é permitido alterar observações de notas fiscais em digitaçao!"),
            ui::mtWarning, ui::mbOK);
        core::Abort();
    }
}

void TF_eDoc::observacoes() {
    db::Query& selecao = *selecionarNFe();
    verificaSelecaoObservacoes(selecao);
    QList<core::Chave> ids;
    for (selecao.First(); !selecao.Eof(); selecao.Next())
        ids << selecao.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave();
    selecao.First();
    const bool cancelada = texto(selecao, "SITUACAO") == u"C";
    EditarObservacoes(this, TipoObservacaoNFe(*db::Connection::Default(), ids.first()), ids, cancelada);
}

} // namespace edocs
