// The trip page's "Averbar Seguro": the cargo-insurance registration run over the CT-e selection
// and then over the cancelled CT-e whose registration cancellation is pending.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/seguro/RegistroAverbacao.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <QToolButton>

namespace edocs {

using namespace interno;

// The button is connected last, after the set-up calls that this page's parts share. The lambda
// captures this and passes it as the context object.
void TF_eDoc::ligaViagemSeguro() {
    criaViagemCartaFrete();
    ligaViagem();
    ligaViagemMDFe();
    ui::Connect(btnAverbarSeguro, &QToolButton::clicked, this, [this] { btnAverbarSeguroClick(); });
}

// The check comes before the log is cleared, so a refused click leaves the earlier log in place.
void TF_eDoc::btnAverbarSeguroClick() {
    if (FSemControle) {
        ui::MessageDlg(QStringLiteral("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! "
                                      "Processo sem Controle."),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    RichProgresso->clear();
    exibirLog(QStringLiteral("Iniciando processo de Averbação Seguro CTe..."), kCorProgresso);
    // What fails outside the run (the selection itself) reaches the user as a message.
    averbarCTe(*selecionarCTe());
}

// Two passes run in order, the selection first and then the pending cancellations, and the second
// is reached only if the first did not raise. atual follows the dataset in use, so remarcarSelecao
// gets the right one on every exit; if the pending query itself raises, it is still the first
// selection.
void TF_eDoc::averbarCTe(db::DataSet& selecao) {
    db::DataSet* atual = &selecao;
    try {
        // An empty selection skips only the service status check; the pending cancellations are
        // still handled below.
        if (!selecao.IsEmpty())
            statusServicoCTe();
        processarAverbacao(selecao);
        atual = selecionarCTeAverbacaoPendente();
        processarAverbacao(*atual);
        remarcarSelecao(*atual);
    } catch (const core::EAbort&) {
        // An abort ends the run quietly, without a log line, unlike the handler below.
        remarcarSelecao(*atual);
    } catch (const core::Exception& erro) {
        remarcarSelecao(*atual);
        exibirLog(erro.Message(), kCorFalha);
    }
}

// The rows are copied into a list before the run starts, so the registration works from the list
// and not from the cursor, which is left at the end.
void TF_eDoc::processarAverbacao(db::DataSet& selecao) {
    QList<seguro::CTeAverbacao> lista;
    for (selecao.First(); !selecao.Eof(); selecao.Next())
        lista.append({selecao.FieldByName(QStringLiteral("ID_CTE")).AsLargeInt(),
                      selecao.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString(),
                      selecao.FieldByName(QStringLiteral("SITUACAO")).AsString()});
    seguro::processarAverbacao(conexao(), lista,
                               [this](const QString& texto, const QColor& cor) { exibirLog(texto, cor); });
}

db::Query* TF_eDoc::selecionarCTeAverbacaoPendente() {
    const QList<qint64> pendentes = seguro::cteAverbacaoPendente(conexao());
    // Clause list 1 is emptied first, otherwise keys from an earlier selection would stay beside
    // the pending ones. Closing and reopening then runs the query again with the new keys.
    xelpa::LimpaClausulaIn(1);
    for (qint64 id : pendentes)
        xelpa::InsereClausulaIn(1, core::Chave(id));
    Q_CTeSelecionado->Close();
    Q_CTeSelecionado->Open();
    return Q_CTeSelecionado;
}

} // namespace edocs
